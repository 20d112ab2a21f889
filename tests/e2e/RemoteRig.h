// Real sockets to the network API: an HTTP client and events-socket clients that wait by serving the
// test's event loop (the simulated processor answers from it), and the headless server run as a program
// against the simulated processor on a pseudo-terminal.
#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>
#include <memory>

namespace remotee2e {

constexpr int kWaitMs = 30000;

// A port nobody listens on right now.
inline quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

struct Reply {
  int status = 0;
  QByteArray body;
  QJsonDocument json() const { return QJsonDocument::fromJson(body); }
  QJsonObject object() const { return json().object(); }
  QByteArray explain() const { return QByteArray::number(status) + " " + body.left(300); }
};

// One HTTP client against http://127.0.0.1:port.
struct Http {
  explicit Http(quint16 port) : base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

  Reply send(const QByteArray& method, const QString& path, const QByteArray& body = {},
             const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
    QNetworkRequest request(QUrl(base + path));
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    Reply result;
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, kWaitMs)) {
      reply->abort();
      reply->deleteLater();
      return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
  }
  Reply get(const QString& path) { return send("GET", path); }
  Reply put(const QString& path, const QJsonObject& body) {
    return send("PUT", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
  }
  Reply post(const QString& path, const QJsonObject& body = {}) {
    return send("POST", path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
  }

  // The id of the parameter the window shows in `control` on `page`.
  QString idOf(const QString& page, const QString& control) {
    for (const QJsonValue& v : get(QStringLiteral("/api/v1/parameters?page=") + page).json().array())
      if (v[QStringLiteral("control")].toString() == control) return v[QStringLiteral("id")].toString();
    return {};
  }

  QString base;
  QByteArray token;
  QNetworkAccessManager manager;
};

// A client of the events socket that keeps every message it was sent.
struct EventClient {
  explicit EventClient(quint16 port, const QString& query = {}) {
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
      messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
    QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/events%2").arg(port).arg(query)));
  }
  bool waitForState() {
    return QTest::qWaitFor([this] { return !messages.isEmpty() || closed; }, kWaitMs) && !messages.isEmpty() &&
           messages.first()[QStringLiteral("type")].toString() == QStringLiteral("state");
  }
  // The first change of `id` (with `after`, when given) among the messages, waiting for it.
  QJsonObject waitForChange(const QString& id, int after = -1) {
    QJsonObject found;
    QTest::qWaitFor(
        [&] {
          for (const QJsonObject& m : messages)
            if (m[QStringLiteral("type")].toString() == QStringLiteral("change") &&
                m[QStringLiteral("id")].toString() == id &&
                (after < 0 || m[QStringLiteral("after")].toInt() == after)) {
              found = m;
              return true;
            }
          return false;
        },
        kWaitMs);
    return found;
  }
  bool sawChange(const QString& id) const {
    for (const QJsonObject& m : messages)
      if (m[QStringLiteral("type")].toString() == QStringLiteral("change") && m[QStringLiteral("id")].toString() == id)
        return true;
    return false;
  }

  QWebSocket socket;
  QList<QJsonObject> messages;
  bool closed = false;
};

}  // namespace remotee2e
