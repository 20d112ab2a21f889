// Measures the network API against a running server: the round trip of a PUT (median and 99th
// percentile over 200 requests, one at a time), and the change events delivered per second to 20
// events-socket clients while writes of 50 parameters at a time arrive. Run by scripts/measure-remote.sh.
//
//   remote_load http://127.0.0.1:8080

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <functional>
#include <vector>

namespace {

// Everything runs on one thread: HTTP replies and socket messages are handled only while WaitFor
// pumps the event loop, so Send blocks its caller and still lets the events clients count what
// arrives. The PUTs are timed first, before any client is connected. The clients are then opened
// and greeted, and batches are posted while their shared counter runs. A status other than 200, a
// missing greeting or too few events makes the exit code 1.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

int Send(QNetworkAccessManager& manager, const QString& url, const QByteArray& method, const QByteArray& body) {
  QNetworkRequest request{QUrl(url)};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
  WaitFor([reply] { return reply->isFinished(); }, 10000);
  // If no status has arrived after 10 s, the attribute is an invalid QVariant and toInt() gives 0,
  // which both callers report as a failure.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  reply->deleteLater();
  return status;
}

// Takes a copy, so sorting leaves the caller's order alone; values must not be empty, or size() -
// 1 wraps round.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank without interpolating: for 200 values, p = 0.5 gives index 100 and
  // p = 0.99 gives 197.
  const std::size_t i = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
  return values[i];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("http://127.0.0.1:8080");
  QNetworkAccessManager manager;

  // PUT round trips, one at a time, values alternating so that every one is a change.
  std::vector<double> trips;
  for (int i = 0; i < 200; ++i) {
    QElapsedTimer t;
    t.start();
    const int status = Send(manager, base + QStringLiteral("/api/v1/volumes/music"), "PUT",
                            QByteArrayLiteral("{\"raw\": ") + QByteArray::number(20 + i % 2) + "}");
    trips.push_back(t.nsecsElapsed() / 1e6);
    if (status != 200) {
      std::fprintf(stderr, "PUT answered %d\n", status);
      return 1;
    }
  }
  std::printf("PUT round trip over 200: median %.2f ms, p99 %.2f ms\n", Percentile(trips, 0.5), Percentile(trips, 0.99));

  // 20 events clients; each change of 50 parameters reaches every one of them.
  std::vector<std::unique_ptr<QWebSocket>> clients;
  long received = 0;
  int greeted = 0;
  QString ws = base;
  ws.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
  for (int i = 0; i < 20; ++i) {
    auto socket = std::make_unique<QWebSocket>();
    QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [&](const QString& text) {
      // Matches raw text instead of parsing it, so it relies on JSON without spaces. The change
      // test comes first, so a change that also mentions a state is not taken for a greeting.
      if (text.startsWith(QStringLiteral("{\"after\"")) || text.contains(QStringLiteral("\"type\":\"change\"")))
        ++received;
      else if (text.contains(QStringLiteral("\"type\":\"state\"")))
        ++greeted;
    });
    socket->open(QUrl(ws + QStringLiteral("/api/v1/events")));
    clients.push_back(std::move(socket));
  }
  // Waiting for every greeting keeps connection setup out of the timed part and posts nothing
  // before all clients are listening.
  if (!WaitFor([&] { return greeted == 20; }, 20000)) {
    std::fprintf(stderr, "the events clients were not greeted\n");
    return 1;
  }
  const int rounds = 20;
  const int perRound = 50;
  QElapsedTimer clock;
  clock.start();
  for (int round = 0; round < rounds; ++round) {
    QJsonArray entries;
    const struct {
      const char* channel;
      int bands;
    } eqs[] = {{"music", 15}, {"music-r", 15}, {"mic-a", 20}};
    // The bands add up to perRound (15 + 15 + 20 = 50), which the expected total relies on; raw
    // alternates between 100 and 101, so consecutive rounds always differ.
    for (const auto& eq : eqs)
      for (int band = 1; band <= eq.bands; ++band)
        entries.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("%1.eq%2.gain").arg(QLatin1String(eq.channel)).arg(band)},
                                   {QStringLiteral("raw"), 100 + round % 2}});
    const int status = Send(manager, base + QStringLiteral("/api/v1/parameters"), "POST",
                            QJsonDocument(QJsonObject{{QStringLiteral("parameters"), entries}}).toJson(QJsonDocument::Compact));
    if (status != 200) {
      std::fprintf(stderr, "POST answered %d\n", status);
      return 1;
    }
  }
  // One event per parameter and client: 20 x 50 x 20 = 20000.
  const long expected = long(rounds) * perRound * 20;
  WaitFor([&] { return received >= expected; }, 60000);
  // Covers the POSTs as well as the wait for the last events; after a timeout, the rate counts
  // only what arrived.
  const double seconds = clock.nsecsElapsed() / 1e9;
  std::printf("events to 20 clients: %ld of %ld in %.3f s = %.0f events/s\n", received, expected, seconds,
              received / seconds);
  return received >= expected ? 0 : 1;
}
