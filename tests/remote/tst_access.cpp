// Who may talk to the network API: listen addresses, tokens, and the checks made before any request is
// handled (token, Host, Origin, body size and type, and the slowing down of wrong attempts).

#include <QtTest>
#include <set>

#include "remote/RemoteAccess.h"
#include "remote/ServerOptions.h"

using namespace sonexa::remote;

namespace {

HttpRequest Request(std::string method, std::string path, std::map<std::string, std::string> headers = {},
                    std::string body = {}) {
  HttpRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  r.headers = std::move(headers);
  if (!r.headers.contains("host")) r.headers["host"] = "127.0.0.1:8080";
  r.body = std::move(body);
  r.peer = "192.168.1.20";
  return r;
}

// 32 hexadecimal digits, which is 128 bits. It starts with 0, which the equality test relies on
// when it swaps the first character for 1.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// A guard listening on all IPv4 addresses; the false marks the address as not loopback, so API
// requests have to carry kToken.
AccessGuard Open() { return AccessGuard(ListenAddress{"0.0.0.0", 8080, false}, kToken); }

}  // namespace

// Exercises the network API's entry checks as plain function calls, with no socket opened.
// Addresses, tokens and command lines are parsed or compared directly, while the admission tests
// hand a built request and a time to an AccessGuard and read the refusal, if there is one. The
// guard keeps a record of failures between calls, so a test makes its own guard and the order of
// calls within it matters.
class TestRemoteAccess : public QObject {
  Q_OBJECT

 private slots:
  void listenAddresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("loopback");
    // With no host in the text, the loopback address is filled in, so a bare port does not open
    // the API to the network.
    QTest::newRow("a port alone listens on 127.0.0.1") << "8080" << true << "127.0.0.1" << 8080 << true;
    QTest::newRow("another loopback address") << "127.0.0.2:9000" << true << "127.0.0.2" << 9000 << true;
    QTest::newRow("every address needs the token") << "0.0.0.0:80" << true << "0.0.0.0" << 80 << false;
    QTest::newRow("a LAN address needs the token") << "192.168.1.5:8080" << true << "192.168.1.5" << 8080 << false;
    // The brackets separate the address's own colons from the one before the port; the parsed host
    // comes back without them.
    QTest::newRow("IPv6 loopback") << "[::1]:8080" << true << "::1" << 8080 << true;
    QTest::newRow("IPv6 any") << "[::]:8080" << true << "::" << 8080 << false;
    QTest::newRow("port 0 is refused") << "0" << false << "" << 0 << false;
    QTest::newRow("port above 65535") << "70000" << false << "" << 0 << false;
    QTest::newRow("a host name") << "example.org:80" << false << "" << 0 << false;
    QTest::newRow("a broken address") << "300.1.1.1:80" << false << "" << 0 << false;
    QTest::newRow("nothing") << "" << false << "" << 0 << false;
  }
  void listenAddresses() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    std::string error;
    const std::optional<ListenAddress> a = ParseListenAddress(text.toStdString(), &error);
    QCOMPARE(a.has_value(), valid);
    // A refused text must come with a message. The return is needed because the optional is empty,
    // and the host, port and loopback columns of such rows are only fillers.
    if (!valid) {
      QVERIFY(!error.empty());
      return;
    }
    // QTEST reads the column as the type of its first argument, so the std::string has to become a
    // QString to match the column.
    QTEST(QString::fromStdString(a->host), "host");
    QTEST(a->port, "port");
    QTEST(a->loopback, "loopback");
  }

  void tokensAre128RandomBits() {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
      const std::string token = GenerateToken();
      QVERIFY(LooksLikeToken(token));
      // insert reports false in second when the token is already in the set, so a repeat among the
      // 50 fails here.
      QVERIFY(seen.insert(token).second);
    }
  }

  void constantTimeEqualityIsEquality() {
    QVERIFY(ConstantTimeEquals(kToken, kToken));
    // A prefix must not pass as equal, whichever side is the shorter one; hence both orders.
    QVERIFY(!ConstantTimeEquals(kToken, kToken.substr(0, 31)));
    QVERIFY(!ConstantTimeEquals(kToken.substr(0, 31), kToken));
    QVERIFY(!ConstantTimeEquals(kToken, "1" + kToken.substr(1)));
    QVERIFY(!ConstantTimeEquals("", kToken));
    QVERIFY(ConstantTimeEquals("", ""));
  }

  void admission_data() {
    QTest::addColumn<bool>("open");  // listening beyond the loopback, with the token
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<int>("status");  // 0: admitted
    const QString bearer = QStringLiteral("Bearer ") + QString::fromStdString(kToken);
    QTest::newRow("loopback needs no token") << false << "GET" << "/api/v1/device" << "" << "127.0.0.1:8080" << "" << "" << 0 << 0;
    QTest::newRow("loopback, name pointed here by a foreign DNS") << false << "GET" << "/api/v1/device" << "" << "evil.example:8080" << "" << "" << 0 << 403;
    QTest::newRow("localhost is the loopback") << false << "GET" << "/api/v1/device" << "" << "localhost:8080" << "" << "" << 0 << 0;
    QTest::newRow("a page of this server may act") << false << "PUT" << "/api/v1/mute" << "" << "127.0.0.1:8080" << "http://127.0.0.1:8080" << "application/json" << 10 << 0;
    QTest::newRow("a page elsewhere may not") << false << "POST" << "/api/v1/mute" << "" << "127.0.0.1:8080" << "http://evil.example" << "application/json" << 10 << 403;
    QTest::newRow("a form post is not JSON") << false << "POST" << "/api/v1/mute" << "" << "127.0.0.1:8080" << "" << "text/plain" << 10 << 415;
    // One byte past the limit, the smallest body that must be refused. The cast matches the int
    // column.
    QTest::newRow("a body over the limit") << false << "PUT" << "/api/v1/parameters/x" << "" << "127.0.0.1:8080" << "" << "application/json" << int(kMaxBodyBytes + 1) << 413;
    // A missing token gives 401, a wrong one 403 as in the next row.
    QTest::newRow("open: no token") << true << "GET" << "/api/v1/device" << "" << "192.168.1.5:8080" << "" << "" << 0 << 401;
    QTest::newRow("open: wrong token") << true << "GET" << "/api/v1/device" << "Bearer 00000000000000000000000000000000" << "192.168.1.5:8080" << "" << "" << 0 << 403;
    QTest::newRow("open: the token") << true << "GET" << "/api/v1/device" << bearer << "192.168.1.5:8080" << "" << "" << 0 << 0;
    // The page has to load without a token, while paths under /api/v1 ask for one.
    QTest::newRow("open: the page itself needs none") << true << "GET" << "/" << "" << "192.168.1.5:8080" << "" << "" << 0 << 0;
  }
  void admission() {
    QFETCH(bool, open);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, authorization);
    QFETCH(QString, host);
    QFETCH(QString, origin);
    QFETCH(QString, contentType);
    QFETCH(int, bodyBytes);
    QFETCH(int, status);
    AccessGuard guard = open ? Open() : AccessGuard(ListenAddress{}, "");
    std::map<std::string, std::string> headers{{"host", host.toStdString()}};
    // An empty column means the header is left out altogether, not sent with an empty value.
    if (!authorization.isEmpty()) headers["authorization"] = authorization.toStdString();
    if (!origin.isEmpty()) headers["origin"] = origin.toStdString();
    if (!contentType.isEmpty()) headers["content-type"] = contentType.toStdString();
    // The body is a run of x characters, which is not JSON, yet the same-site PUT row is admitted:
    // the guard judges the declared type and the size, not the content. The last argument is the
    // current time in milliseconds.
    const std::optional<HttpResponse> refused = guard.admit(
        Request(method.toStdString(), path.toStdString(), headers, std::string(std::size_t(bodyBytes), 'x')), 0);
    // No response means admitted, written as status 0 in the table.
    QCOMPARE(refused ? refused->status : 0, status);
  }

  void theTokenMayComeInTheQuery() {
    AccessGuard guard = Open();
    HttpRequest r = Request("GET", "/api/v1/events");
    // There is no authorization header here, so the query alone has to satisfy the guard.
    r.query["token"] = kToken;
    QVERIFY(!guard.admit(r, 0));
  }

  void wrongTokensAreAnsweredEverMoreSlowlyThenRefused() {
    AccessGuard guard = Open();
    HttpRequest wrong = Request("GET", "/api/v1/device", {{"authorization", "Bearer nope"}});
    HttpRequest right = Request("GET", "/api/v1/device", {{"authorization", "Bearer " + kToken}});
    // The clock is a plain number passed to admit, so the test covers the whole lockout without
    // waiting. After the loop, now holds the time of the last failure, from which the later times
    // are counted.
    std::int64_t now = 1000;
    int previous = 0;
    for (int i = 0; i < kFailuresBeforeLockout; ++i) {
      const std::optional<HttpResponse> refused = guard.admit(wrong, now += 10);
      QVERIFY(refused);
      QCOMPARE(refused->status, 403);
      QVERIFY2(refused->delayMs >= previous && refused->delayMs <= kMaxFailureDelayMs, "the delay grows");
      previous = refused->delayMs;
    }
    // The growing delay must have reached its cap by the last failure before the lockout.
    QCOMPARE(previous, kMaxFailureDelayMs);
    // Locked out now, even with the right token, but only that peer and only for a while.
    QCOMPARE(guard.admit(right, now + 10)->status, 429);
    // Failures are counted by peer: the same request from another address is admitted while the
    // first one is locked out.
    HttpRequest other = right;
    other.peer = "192.168.1.21";
    QVERIFY(!guard.admit(other, now + 10));
    // The attempt answered with 429 at now + 10 must not prolong the lockout, or it would still
    // hold at this moment.
    QVERIFY(!guard.admit(right, now + kLockoutMs + 1));
    // After the pause the count starts again from the first, short delay.
    QCOMPARE(guard.admit(wrong, now + kLockoutMs + 2)->delayMs, kFailureDelayMs);
  }

  void serverCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");
    QTest::newRow("listen and a port") << QStringList{"--port", "/dev/ttyUSB0", "--listen", "8080"} << true;
    QTest::newRow("demo") << QStringList{"--demo", "--listen", "0.0.0.0:8080"} << true;
    // Leaving out the listen address is an error, not a reason to fall back on a default.
    QTest::newRow("listen is needed") << QStringList{"--demo"} << false;
    QTest::newRow("listen needs a value") << QStringList{"--listen"} << false;
    QTest::newRow("a bad address") << QStringList{"--listen", "nowhere:1"} << false;
    QTest::newRow("unknown option") << QStringList{"--listen", "8080", "--fast"} << false;
  }
  void serverCommandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, valid);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    // The result holds either the options or another alternative for failure; only which of the
    // two is checked, not the parsed values.
    const auto parsed = ParseServerOptions(list);
    QCOMPARE(std::holds_alternative<ServerOptions>(parsed), valid);
  }
};

// No application object is needed: the guard reports its delays in delayMs, and the test only
// reads them.
QTEST_APPLESS_MAIN(TestRemoteAccess)
#include "tst_access.moc"
