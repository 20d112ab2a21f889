// What the end-to-end tests of a misbehaving or vanishing processor share: how the PC's image is compared
// with the processor's memory, a log of the program's edits, the music page's gain bars dragged in bulk,
// and the processor made to fall silent or lose its line after a number of frames.
#pragma once

#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "ProgramRig.h"
#include "model/EqDefaults.h"

namespace faulte2e {

using namespace sonexa;
using e2e::ProgramRig;

using Write = QPair<int, int>;  // device address, raw value

// The first few places where the PC's device image and stores differ from the processor (data blocks,
// the registers a download reads, preset names, passwords); empty when they agree.
inline QString Differences(const ParameterImage& image, const DeviceStores& stores,
                    const device::SimulatedProcessor& proc) {
  QStringList out;
  for (int b = 0; b < kDataBlockCount; ++b)
    for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
      if (image.device(b, i) != proc.word(b, i))
        out << QStringLiteral("block %1 index %2: PC %3, processor %4")
                   .arg(b)
                   .arg(i)
                   .arg(image.device(b, i))
                   .arg(proc.word(b, i));
  for (int r : {1, 2, 3, 4, 8, 20})
    if (image.device(kControlBlock, r) != proc.word(kControlBlock, r))
      out << QStringLiteral("register %1: PC %2, processor %3")
                 .arg(r)
                 .arg(image.device(kControlBlock, r))
                 .arg(proc.word(kControlBlock, r));
  for (int k = 0; k < kPresetCount; ++k)
    if (stores.PresetNames[static_cast<std::size_t>(k)] != proc.preset(k).name)
      out << QStringLiteral("preset name %1: PC \"%2\", processor \"%3\"")
                 .arg(k)
                 .arg(QString::fromStdString(stores.PresetNames[static_cast<std::size_t>(k)]),
                      QString::fromStdString(proc.preset(k).name));
  if (stores.SystemPassword != proc.systemPassword() || stores.PanelPassword != proc.panelPassword())
    out << QStringLiteral("passwords");
  if (out.size() > 5) out = out.mid(0, 5) << QStringLiteral("...");
  return out.join(QStringLiteral("; "));
}

inline QString StartFailure(ProgramRig& rig) {
  const auto& c = rig.processor().counters();
  return rig.messages.join(QLatin1Char(';')) +
         QStringLiteral(" connects %1 acks %2 frames %3 port %4 open %5")
             .arg(c.connects)
             .arg(c.acksSent)
             .arg(c.framesReceived)
             .arg(rig.program->link.serialPort().portName())
             .arg(rig.program->link.serialPort().IsOpen());
}

// An EQ reset stores its EQ as one group and writes every word of it, changed or not: the words it will
// send, in order, for the EQ the page shows.
inline void ExpectReset(QList<Write>& edits, const ParameterModel& model) {
  const SelectionState& s = model.selection();
  for (const WordValue& w : EqResetWords(EqChannelBlock(model.page().PageBlock, s), s))
    edits.append({w.at, w.value});
}

inline QString Differences(ProgramRig& rig) {
  return Differences(rig.program->model.image(), rig.program->model.stores(), rig.processor());
}

// Every write the program makes through its write path, as the device address and value stored.
class EditLog {
 public:
  explicit EditLog(ParameterModel& model) : model_(model) {
    id_ = model.Subscribe([this](const ModelChange& c) {
      if (c.kind == ChangeKind::Parameter)
        edits.append({DeviceAddress(c.address, model_.selection()), c.value});
    });
  }
  ~EditLog() { model_.Unsubscribe(id_); }
  EditLog(const EditLog&) = delete;
  EditLog& operator=(const EditLog&) = delete;

  QList<Write> edits;

 private:
  ParameterModel& model_;
  int id_ = 0;
};

// The writes with immediate repeats of the same frame (a write sent again for a lost acknowledgement)
// left out.
inline QList<Write> WithoutRepeats(const QList<Write>& writes) {
  QList<Write> out;
  for (const Write& w : writes)
    if (out.isEmpty() || out.last() != w) out.append(w);
  return out;
}

// The music page's EQ gain bars, band 1 first.
inline QList<QSlider*> GainBars(ProgramRig& rig) {
  rig.press("FormMusTabBtn");
  QList<QSlider*> bars;
  const QRegularExpression name(QStringLiteral("^MusEQGainBar(\\d+)$"));
  for (QSlider* bar : rig.program->window.findChildren<QSlider*>())
    if (name.match(bar->objectName()).hasMatch()) bars.append(bar);
  std::sort(bars.begin(), bars.end(), [&](QSlider* a, QSlider* b) {
    return name.match(a->objectName()).captured(1).toInt() < name.match(b->objectName()).captured(1).toInt();
  });
  return bars;
}

// Drags the music gain bars `count` times, band after band, each time to a value the bar does not hold.
inline void DragGainBars(const QList<QSlider*>& bars, int count) {
  for (int k = 0; k < count; ++k) {
    QSlider* bar = bars[k % bars.size()];
    const int span = bar->maximum() - bar->minimum() + 1;
    int value = bar->minimum() + (k * 37 + 11) % span;
    if (value == bar->value()) value = bar->minimum() + (value - bar->minimum() + 1) % span;
    bar->setValue(value);
  }
}

// What the window showed when the first message box came up: the message, the status label and whether
// the link still counted as online.
struct LossReport {
  QString message;
  QString label;
  bool online = true;
};

// Records the first message box of the program together with the state around it.
inline std::shared_ptr<LossReport> WatchFirstMessage(ProgramRig& rig) {
  auto report = std::make_shared<LossReport>();
  auto* label = rig.find<QLabel>("LinkLabel");
  rig.program->dialogs.informSink = [&rig, report, label](const QString& text, const QString&) {
    if (rig.messages.isEmpty()) *report = {text, label->text(), rig.online()};
    rig.messages.append(text);
  };
  return report;
}

// How the processor is lost: it falls silent, or its line (the pseudo-terminal) goes away.
enum class Fault { Silence, LineClosed };

// Makes the processor fall silent, or closes its line, once it has taken `frames` more frames from now.
inline void StrikeAfter(ProgramRig& rig, Fault fault, int frames) {
  device::SimulatorHost* host = rig.host.get();
  const int at = host->processor().counters().framesReceived + frames;
  if (fault == Fault::Silence) {
    host->processor().faults().silentAfterFrames = at;
    return;
  }
  auto done = std::make_shared<bool>(false);
  QObject::connect(host, &device::SimulatorHost::bytesReceived, host, [host, at, done] {
    if (*done || host->processor().counters().framesReceived < at) return;
    *done = true;
    // Not from inside the host's own read handler.
    QTimer::singleShot(0, host, [host] { host->stop(); });
  });
}


}  // namespace faulte2e

Q_DECLARE_METATYPE(faulte2e::Fault)
