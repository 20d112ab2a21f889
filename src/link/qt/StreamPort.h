// A link port that hands the processor's bytes to the link as Qt signals. The serial port is one;
// a port on another transport (a network line) derives from it the same way and the driver works it alike.
#pragma once

#include <QByteArray>
#include <QObject>

#include "link/LinkPort.h"

namespace sonexa::link {

class StreamPort : public QObject, public LinkPort {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Waits (at most `timeoutMs`) until everything written has left, e.g. before the program ends.
  virtual void Drain(int timeoutMs = 200) = 0;

 signals:
  // Bytes from the processor with their arrival time in ms on a monotonic clock.
  void bytesReceived(const QByteArray& bytes, qint64 nowMs);
  // The open port stopped working (unplugged adapter, closed pseudo-terminal, dropped connection).
  // Emitted from the event loop, never from inside a write.
  void portFailed();
};

}  // namespace sonexa::link
