// The network API on Qt's HTTP server and WebSockets: the one place that speaks those modules (their API
// changes between Qt versions). Requests become plain requests for RemoteApi, the events socket at
// /api/v1/events is fed by the EventHub, and the link's steps are passed on to both.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

#include "link/qt/LinkDriver.h"
#include "model/ParameterModel.h"
#include "remote/RemoteAccess.h"
#include "remote/RemoteApi.h"
#include "remote/RemoteEvents.h"

class QWebSocket;

namespace sonexa::remote {

struct RemoteServerOptions {
  ListenAddress listen;
  // Needed unless the address is a loopback one (see RemoteToken.h).
  std::string token;
  bool ownsStartupLock = false;
};

class RemoteServer : public QObject {
  Q_OBJECT

 public:
  RemoteServer(ParameterModel& model, link::LinkDriver& driver, RemoteServerOptions options,
               QObject* parent = nullptr);
  ~RemoteServer() override;

  // Starts listening; false with `error` when the address cannot be taken.
  bool start(QString* error = nullptr);
  quint16 port() const { return port_; }
  // "http://127.0.0.1:8080/"
  QString url() const;

  RemoteApi& api() { return api_; }
  EventHub& events() { return events_; }
  const AccessGuard& guard() const { return guard_; }

 private:
  class Http;

  void onNewWebSocket();

  ParameterModel& model_;
  link::LinkDriver& driver_;
  RemoteServerOptions options_;
  AccessGuard guard_;
  RemoteApi api_;
  EventHub events_;
  std::unique_ptr<Http> http_;
  std::map<int, QPointer<QWebSocket>> sockets_;
  quint16 port_ = 0;
};

}  // namespace sonexa::remote
