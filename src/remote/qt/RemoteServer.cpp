// The network API on Qt's HTTP server and WebSockets; see RemoteServer.h.
#include "remote/qt/RemoteServer.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

// Resources of a static library are registered by name, outside any namespace.
static void InitRemoteResources() { Q_INIT_RESOURCE(remote); }

namespace sonexa::remote {
namespace {

// Milliseconds since the first call, not a time of day, so values compare only within this
// process. HTTP requests and WebSocket handshakes both take their time here, which gives the guard
// one scale for the two.
std::int64_t NowMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer c;
    c.start();
    return c;
  }();
  return clock.elapsed();
}

std::string MethodName(QHttpServerRequest::Method method) {
  switch (method) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Head:
      return "HEAD";
    case QHttpServerRequest::Method::Options:
      return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    // Methods without a case, such as CONNECT, reach the API under this one word.
    default:
      return "OTHER";
  }
}

// A key given twice keeps its last value: "page=a&page=b" gives "b".
std::map<std::string, std::string> QueryOf(const QUrl& url) {
  std::map<std::string, std::string> query;
  for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
    query[key.toStdString()] = value.toStdString();
  return query;
}

// An IPv4 client on a dual-stack socket appears as an IPv6 address with the prefix ::ffff:.
// Writing it in IPv4 form gives a client the same name however it connected.
std::string PeerOf(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4).toString().toStdString() : address.toString().toStdString();
}

// The files of the page for phones and the OpenAPI description, from the program's resources.
void AddPageFiles(RemoteApi& api) {
  const struct {
    const char* path;
    const char* resource;
    const char* type;
  } files[] = {
      {"/", ":/remote/index.html", "text/html; charset=utf-8"},
      {"/app.js", ":/remote/app.js", "text/javascript; charset=utf-8"},
      {"/style.css", ":/remote/style.css", "text/css; charset=utf-8"},
      {"/api/v1/openapi.json", ":/remote/openapi.json", "application/json"},
  };
  for (const auto& f : files) {
    QFile file(QString::fromLatin1(f.resource));
    // A resource that does not open is left out, and the others are still added.
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    api.addFile(f.path, f.type, bytes.toStdString());
  }
}

}  // namespace

// Qt's server, handing every request to the API.
class RemoteServer::Http : public QAbstractHttpServer {
 public:
  explicit Http(RemoteApi& api) : api_(api) {}

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    // A WebSocket handshake is taken without an answer: Qt 6.4 then hands the socket to its WebSocket
    // side (newWebSocketConnection), where the same checks are made.
    if (request.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) == 0)
      return true;
    HttpRequest plain;
    plain.method = MethodName(request.method());
    plain.path = request.url().path(QUrl::FullyDecoded).toStdString();
    plain.query = QueryOf(request.url());
    // The map compares names by case, so they are lowercased here as on the WebSocket side;
    // lookups must use lower case, such as "host".
    for (const auto& [name, value] : request.headers())
      plain.headers[name.toLower().toStdString()] = value.toStdString();
    plain.body = request.body().toStdString();
    plain.peer = PeerOf(request.remoteAddress());

    const HttpResponse answer = api_.handle(plain, NowMs());
    QHttpServerResponse response(QByteArray::fromStdString(answer.contentType),
                                 QByteArray::fromStdString(answer.body),
                                 static_cast<QHttpServerResponse::StatusCode>(answer.status));
    for (const auto& [name, value] : answer.headers)
      response.addHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    // Tells browsers to keep to the declared content type instead of guessing one from the body.
    response.addHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    if (answer.delayMs <= 0) {
      response.write(makeResponder(request, socket));
      return true;
    }
    // A failed attempt: the answer is held back, without holding up anything else.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto held = std::make_shared<QHttpServerResponse>(std::move(response));
    // Turns null if the socket is destroyed during the wait; the callback then skips the write
    // instead of using a dead socket.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(answer.delayMs, this, [responder, held, alive] {
      if (alive) held->write(std::move(*responder));
    });
    return true;
  }

  // Qt calls this when handleRequest returns false. The one above returns true on every path, so
  // this is mainly the override the base class demands.
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
  }

 private:
  RemoteApi& api_;
};

// Members are built in the order the header declares them, and this list depends on it: guard_
// reads options_ after the move, api_ takes guard_, and http_ takes api_. In reverse, http_ is
// destroyed before the API it refers to.
RemoteServer::RemoteServer(ParameterModel& model, link::LinkDriver& driver, RemoteServerOptions options,
                           QObject* parent)
    : QObject(parent),
      model_(model),
      driver_(driver),
      options_(std::move(options)),
      guard_(options_.listen, options_.listen.loopback ? std::string() : options_.token),
      api_(model, driver.controller(), guard_, RemoteApiOptions{options_.ownsStartupLock}),
      events_(model, driver.controller(), [this] { return api_.locked(); }),
      http_(std::make_unique<Http>(api_)) {
  // Must come before AddPageFiles, which can open the resources only once they are registered.
  InitRemoteResources();
  AddPageFiles(api_);
  api_.setEvents(&events_);
  api_.setBeforeWrite([this] { driver_.wake(); });
  // The hub knows clients by number only. A message for a client that has left, or whose socket is
  // already destroyed, is dropped here.
  events_.setSender([this](int client, const std::string& message) {
    const auto it = sockets_.find(client);
    if (it != sockets_.end() && it->second) it->second->sendTextMessage(QString::fromStdString(message));
  });
  connect(&driver_, &link::LinkDriver::stepped, this, [this] {
    api_.onLinkStepped();
    events_.onLinkStepped();
  });
  connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, this, &RemoteServer::onNewWebSocket);
}

// The sockets are children of this object, so QObject's destructor deletes them after events_ and
// sockets_ are gone. Disconnecting first keeps a late "disconnected" signal from running a handler
// that uses both.
RemoteServer::~RemoteServer() {
  for (auto& [client, socket] : sockets_)
    if (socket) socket->disconnect(this);
}

bool RemoteServer::start(QString* error) {
  // QHostAddress reads numeric addresses and looks up no names, so "localhost" is translated by
  // hand and any other host name ends in the error below.
  const QHostAddress address(QString::fromStdString(options_.listen.host == "localhost" ? "127.0.0.1"
                                                                                          : options_.listen.host));
  if (address.isNull()) {
    if (error) *error = QStringLiteral("%1 is not an address").arg(QString::fromStdString(options_.listen.host));
    return false;
  }
  // Checked before a socket is opened, so without a token nothing listens beyond the loopback even
  // for a moment.
  if (!options_.listen.loopback && options_.token.empty()) {
    if (error) *error = QStringLiteral("listening beyond the loopback needs a token");
    return false;
  }
  auto* tcp = new QTcpServer(http_.get());
  if (!tcp->listen(address, static_cast<quint16>(options_.listen.port))) {
    if (error)
      *error = QStringLiteral("cannot listen on %1:%2: %3")
                   .arg(address.toString())
                   .arg(options_.listen.port)
                   .arg(tcp->errorString());
    // Otherwise the failed server would stay a child of http_, and each further attempt would add
    // one.
    delete tcp;
    return false;
  }
  http_->bind(tcp);
  // Read back from the socket because for port 0 the system picks a free one. Until start()
  // succeeds, port_ stays 0 and url() has no usable port.
  port_ = tcp->serverPort();
  return true;
}

QString RemoteServer::url() const {
  QString host = QString::fromStdString(options_.listen.host);
  // Brackets keep the colons of an IPv6 host apart from the one before the port: "::1" becomes
  // "[::1]".
  if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
  return QStringLiteral("http://%1:%2/").arg(host).arg(port_);
}

void RemoteServer::onNewWebSocket() {
  // Takes all waiting connections, since more than one may be pending when the signal is handled.
  // Each socket passes from its unique_ptr to this object as parent.
  while (http_->hasPendingWebSocketConnections()) {
    QWebSocket* socket = http_->nextPendingWebSocketConnection().release();
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(kMaxBodyBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxBodyBytes);
    // handleRequest lets upgrades through unchecked, so the handshake is rebuilt as a plain
    // request for the guard to judge here. The method is fixed because a WebSocket handshake is a
    // GET.
    HttpRequest plain;
    plain.method = "GET";
    plain.path = socket->requestUrl().path(QUrl::FullyDecoded).toStdString();
    plain.query = QueryOf(socket->requestUrl());
    const QNetworkRequest handshake = socket->request();
    for (const QByteArray& name : handshake.rawHeaderList())
      plain.headers[name.toLower().toStdString()] = handshake.rawHeader(name).toStdString();
    if (!plain.headers.contains("host")) plain.headers["host"] = socket->requestUrl().authority().toStdString();
    if (!socket->origin().isEmpty()) plain.headers["origin"] = socket->origin().toStdString();
    plain.peer = PeerOf(socket->peerAddress());

    // The guard comes before the path check, so only admitted clients learn that a path is wrong.
    std::optional<HttpResponse> refused = guard_.admit(plain, NowMs());
    if (!refused && plain.path != "/api/v1/events")
      refused = ErrorResponse(404, "the events socket is /api/v1/events");
    if (refused) {
      // The handshake is already complete and no HTTP answer can follow, so the status travels in
      // the close reason, for example "404 refused".
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                    QString::number(refused->status) + QStringLiteral(" refused"));
      socket->deleteLater();
      continue;
    }
    const int client = events_.addClient();
    // The sender finds sockets through this map, so the entry must exist before greet() or
    // anything sent to the new client would be dropped.
    sockets_[client] = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, [this, client](const QString& text) {
      if (text.size() > static_cast<int>(kMaxBodyBytes)) return;
      events_.clientMessage(client, text.toStdString());
    });
    // Removes the client from the hub and the map together, so neither keeps a number the other
    // has lost. The socket is still emitting this signal, hence deleteLater rather than delete.
    connect(socket, &QWebSocket::disconnected, this, [this, client, socket] {
      events_.removeClient(client);
      sockets_.erase(client);
      socket->deleteLater();
    });
    events_.greet(client);
  }
}

}  // namespace sonexa::remote
