// The network API as a phone or a control panel uses it: the headless server run as a program against
// the simulated processor, reached over real sockets. Every endpoint and error status, writes reaching
// the processor's memory, changes arriving on the events socket from other clients and from the window,
// the panel lock refusing writes, and a server open beyond the loopback refusing requests without its
// token.

#include <sys/stat.h>

#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "RemoteRig.h"
#include "device/qt/SimulatorHost.h"
#include "model/Registers.h"
#include "remote/qt/RemoteServer.h"
#include "remote/qt/RemoteToken.h"
#include "ui/LanguageTable.h"
#include "ui/Program.h"
#include "ui/remote/RemoteDialog.h"

using namespace sonexa;
using namespace remotee2e;
using sonexa::device::SimulatedProcessor;
using sonexa::device::SimulatorHost;
using sonexa::device::SimulatorSettings;

namespace {

// Drives the network server in two ways and compares what clients are told with the simulated
// processor's memory. Most tests start the server program as a child process through ServerRig,
// which hands it the pseudo-terminal of the simulator and a free TCP port. The window and token
// tests build the server inside the test process instead, so that it shares a model and a link
// driver with the code under test. Requests are answered over HTTP while the serial line works on
// its own time, so a test first waits for the link and then polls the memory until a write shows
// up.
constexpr int kMusicVolume = 29 * 256 + 1;

// Splits a packed address into block and word: 29 * 256 + 1 = 7425 gives 7425 >> 8 = 29 and 7425 &
// 0xFF = 1, the word that other tests read as word(29, 1).
int Word(SimulatorHost& host, int address) { return host.processor().word(address >> 8, address & 0xFF); }

// The processor on its line and sonexa-server searching only that line.
struct ServerRig {
  // Members are initialised in the order of their declaration, not of this list, so port has to
  // stay declared ahead of http, which is built from it. With no ports given, the server searches
  // the simulator's own line; a list given here replaces that line entirely.
  explicit ServerRig(const SimulatorSettings& settings = {}, const QStringList& ports = {})
      : host(settings), port(FreePort()), http(port) {
    // QVERIFY would only return from the constructor and let the test go on with half a rig, so a
    // missing pseudo-terminal ends the whole program.
    if (!host.start()) qFatal("pseudo-terminal: %s", qPrintable(host.errorString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SONEXA_FAST_TIMERS"), QStringLiteral("1"));
    // The child keeps its configuration in a directory of this rig alone, so nothing carries over
    // between tests or from the user's own settings. Both variables must be set before start(),
    // since a process receives its environment at launch.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    server.setProcessEnvironment(env);
    QStringList args;
    // Each path becomes its own pair of arguments, so two ports would give --port A --port B. The
    // conditional yields a temporary list, which the range-for keeps alive until the loop ends.
    for (const QString& p : ports.isEmpty() ? QStringList{host.slavePath()} : ports) args << QStringLiteral("--port") << p;
    args << QStringLiteral("--no-system-ports") << QStringLiteral("--listen")
         << QStringLiteral("127.0.0.1:%1").arg(port);
    server.start(QStringLiteral(SONEXA_SERVER_PATH), args);
    server.waitForStarted(5000);
    // A first line of output counts as the sign that the server is up. An early exit ends the wait
    // too, so a server that can't start doesn't cost the full kWaitMs.
    QTest::qWaitFor([this] { return server.canReadLine() || server.state() == QProcess::NotRunning; }, kWaitMs);
  }
  // Runs before any member is destroyed, so the child still has its serial line and configuration
  // directory while it shuts down. It gets five seconds to end by itself; after that it is killed,
  // and the last wait collects the finished process.
  ~ServerRig() {
    server.terminate();
    QTest::qWaitFor([this] { return server.state() == QProcess::NotRunning; }, 5000);
    if (server.state() != QProcess::NotRunning) server.kill();
    server.waitForFinished(1000);
  }
  // Asks the server repeatedly until it reports the link as online. An answer without that field
  // reads as false, so it counts as not online yet and the polling goes on until kWaitMs has
  // passed.
  bool waitOnline() {
    return QTest::qWaitFor([this] { return http.get(QStringLiteral("/api/v1/device")).object()[QStringLiteral("online")].toBool(); },
                           kWaitMs);
  }
  SimulatedProcessor& proc() { return host.processor(); }

  // Destruction runs upwards from http, so the directory is removed last, after the process object
  // and the simulator are gone. Keep it first.
  QTemporaryDir config;
  SimulatorHost host;
  quint16 port;
  QProcess server;
  Http http;
};

// Body for a value written the way a user would type it, such as "-3.0dB"; Raw() below carries the
// processor's own number instead. A request takes one or the other: the error table expects 400
// when both are present.
QJsonObject Value(const char* text) { return {{QStringLiteral("value"), QString::fromUtf8(text)}}; }
QJsonObject Raw(int raw) { return {{QStringLiteral("raw"), raw}}; }

}  // namespace

// QtTest runs the private slots in order of declaration. A test that needs a processor builds its
// own, so none depends on memory another one changed; only the rows of the error table share a
// server.
class TestRemoteEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  // The same word is read by three routes, as raw number, as text and through the volumes summary,
  // and all must agree on the 25 put into memory.
  void readsShowTheProcessor() {
    ServerRig rig;
    rig.proc().setWord(29, 1, 25);
    QVERIFY(rig.waitOnline());
    const QJsonObject device = rig.http.get(QStringLiteral("/api/v1/device")).object();
    QCOMPARE(device[QStringLiteral("link")].toString(), QStringLiteral("online"));
    QCOMPARE(device[QStringLiteral("model")].toString(), QStringLiteral("PX471 1.2.9"));
    // Word 2 of block 30 holds the current preset counted from zero, so it indexes the preset list
    // directly. The stored name is trimmed before it is compared with the one in the answer.
    QCOMPARE(device[QStringLiteral("preset")][QStringLiteral("name")].toString(),
             QString::fromStdString(rig.proc().state().presets[rig.proc().word(30, 2)].name).trimmed());

    const QString music = rig.http.idOf(QStringLiteral("system"), QStringLiteral("SysMusNormalVolBar"));
    QVERIFY(!music.isEmpty());
    const Reply one = rig.http.get(QStringLiteral("/api/v1/parameters/") + music);
    QCOMPARE(one.status, 200);
    QCOMPARE(one.object()[QStringLiteral("raw")].toInt(), 25);
    QCOMPARE(one.object()[QStringLiteral("text")].toString(), QStringLiteral("25"));
    QCOMPARE(rig.http.get(QStringLiteral("/api/v1/volumes")).object()[QStringLiteral("music")][QStringLiteral("raw")].toInt(), 25);

    const QJsonArray all = rig.http.get(QStringLiteral("/api/v1/parameters")).json().array();
    QVERIFY(all.size() > 1000);
    const QJsonArray presets = rig.http.get(QStringLiteral("/api/v1/presets")).json().array();
    QCOMPARE(presets.size(), 22);
    // Index 16 is the seventeenth entry, yet its label is MF1 and not 17. That matches the error
    // table, where loading preset 17 is an unknown path, and leaves 22 - 16 = 6 entries from MF1
    // on.
    QCOMPARE(presets[16].toObject()[QStringLiteral("label")].toString(), QStringLiteral("MF1"));

    const Reply page = rig.http.get(QStringLiteral("/"));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("id=\"music\""));
    const Reply openapi = rig.http.get(QStringLiteral("/api/v1/openapi.json"));
    QCOMPARE(openapi.status, 200);
    QVERIFY(openapi.object().contains(QStringLiteral("paths")));
  }

  // The steps build on each other: later checks compare against the gain and microphone values
  // written earlier, so the order of the blocks matters.
  void writesReachTheProcessor() {
    ServerRig rig;
    QVERIFY(rig.waitOnline());
    Http& http = rig.http;
    const QString gain = http.idOf(QStringLiteral("music"), QStringLiteral("MusGainEdit1"));
    QVERIFY(!gain.isEmpty());

    // As typed in the window, and raw.
    Reply r = http.put(QStringLiteral("/api/v1/parameters/") + gain, Value("-3.0dB"));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.object()[QStringLiteral("text")].toString(), QStringLiteral("-3.0dB"));
    const int raw = r.object()[QStringLiteral("raw")].toInt();
    // The HTTP answer doesn't show that the bytes have crossed the serial line, so the memory is
    // polled and not compared once.
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(0, 12), raw, kWaitMs);
    // Two steps above the first value, so the next poll can't be satisfied by what the earlier
    // write left in memory.
    QCOMPARE(http.put(QStringLiteral("/api/v1/parameters/") + gain, Raw(raw + 2)).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(0, 12), raw + 2, kWaitMs);

    // Several in one request; one bad entry and nothing at all is written.
    const QString mic = http.idOf(QStringLiteral("system"), QStringLiteral("SysMicNormalVolBar"));
    // Puts the gain back from raw + 2 to raw, so both entries are visible changes. The microphone
    // entry also shows that "value" takes a plain number as well as a text.
    const QJsonArray both{QJsonObject{{QStringLiteral("id"), gain}, {QStringLiteral("raw"), raw}},
                          QJsonObject{{QStringLiteral("id"), mic}, {QStringLiteral("value"), 12}}};
    QCOMPARE(http.post(QStringLiteral("/api/v1/parameters"), {{QStringLiteral("parameters"), both}}).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(29, 0), 12, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(0, 12), raw, kWaitMs);
    // The valid entry comes first on purpose: a server that wrote entries while still checking the
    // list would leave the microphone at 20 by the time it met 99dB. It must still read 12.
    const QJsonArray badSecond{QJsonObject{{QStringLiteral("id"), mic}, {QStringLiteral("value"), 20}},
                               QJsonObject{{QStringLiteral("id"), gain}, {QStringLiteral("value"), "99dB"}}};
    QCOMPARE(http.post(QStringLiteral("/api/v1/parameters"), {{QStringLiteral("parameters"), badSecond}}).status, 400);
    QCOMPARE(http.get(QStringLiteral("/api/v1/parameters/") + mic).object()[QStringLiteral("raw")].toInt(), 12);

    // Volumes stay within their maximum; mute sets every output's mute of the current mode.
    rig.proc().setWord(29, 6, 60);
    QCOMPARE(http.put(QStringLiteral("/api/v1/volumes/music"), Raw(50)).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(29, 1), 50, kWaitMs);
    Reply mute = http.post(QStringLiteral("/api/v1/mute"), {{QStringLiteral("muted"), true}});
    QCOMPARE(mute.status, 200);
    QCOMPARE(mute.object()[QStringLiteral("muted")].toBool(), true);
    // Both output blocks must show the mute at the same moment, so they are polled as one
    // condition. The unmute below checks the same two words for 0, which proves that the request
    // works in both directions.
    QTRY_VERIFY_WITH_TIMEOUT(rig.proc().word(6, 11) == 1 && rig.proc().word(9, 11) == 1, kWaitMs);
    QCOMPARE(http.get(QStringLiteral("/api/v1/volumes")).object()[QStringLiteral("muted")].toBool(), true);
    QCOMPARE(http.post(QStringLiteral("/api/v1/mute"), {{QStringLiteral("muted"), false}}).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(rig.proc().word(6, 11) == 0 && rig.proc().word(9, 11) == 0, kWaitMs);

    // A preset load answers at once; the processor's memory comes back afterwards.
    r = http.post(QStringLiteral("/api/v1/presets/3/load"));
    // 202 means accepted but not finished. The path counts presets from one and the processor from
    // zero, so loading 3 leaves 2 in memory, and the device answer below gives that same
    // zero-based number.
    QCOMPARE(r.status, 202);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(30, 2), 2, kWaitMs);
    // The link leaves the online state while a preset loads, so the device answer is read only
    // once it has returned. The counter then shows that one request caused exactly one load.
    QVERIFY(rig.waitOnline());
    QCOMPARE(http.get(QStringLiteral("/api/v1/device")).object()[QStringLiteral("preset")][QStringLiteral("number")].toInt(), 2);
    QCOMPARE(rig.proc().counters().presetLoads, 1);
  }

  // QtTest calls this function first because of its _data name, then runs the test below once for
  // each row. Values must be streamed in column order and with the column's type; a plain literal
  // goes in as a QString, hence the explicit QByteArray for the others.
  void errorsHaveAStatusAndAMessage_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("extraHeader");  // "Name: value"
    QTest::addColumn<int>("status");
    QTest::newRow("not JSON") << QByteArray("PUT") << "/api/v1/volumes/music" << QByteArray("{raw") << QByteArray() << 400;
    QTest::newRow("value out of range") << QByteArray("PUT") << "/api/v1/volumes/music" << QByteArray("{\"raw\":999}") << QByteArray() << 400;
    QTest::newRow("value and raw at once") << QByteArray("PUT") << "/api/v1/volumes/music" << QByteArray("{\"raw\":1,\"value\":\"1\"}") << QByteArray() << 400;
    QTest::newRow("a text for a number") << QByteArray("PUT") << "/api/v1/volumes/music" << QByteArray("{\"value\":\"loud\"}") << QByteArray() << 400;
    QTest::newRow("mute without a state") << QByteArray("POST") << "/api/v1/mute" << QByteArray("{}") << QByteArray() << 400;
    QTest::newRow("unknown parameter") << QByteArray("GET") << "/api/v1/parameters/no.such.id" << QByteArray() << QByteArray() << 404;
    QTest::newRow("unknown parameter written") << QByteArray("PUT") << "/api/v1/parameters/no.such.id" << QByteArray("{\"raw\":1}") << QByteArray() << 404;
    QTest::newRow("unknown page") << QByteArray("GET") << "/api/v1/parameters?page=kitchen" << QByteArray() << QByteArray() << 404;
    QTest::newRow("unknown volume") << QByteArray("PUT") << "/api/v1/volumes/bass" << QByteArray("{\"raw\":1}") << QByteArray() << 404;
    // The presets with a number end before 17, so the path names nothing and the answer is 404,
    // not a refused value.
    QTest::newRow("unknown preset") << QByteArray("POST") << "/api/v1/presets/17/load" << QByteArray() << QByteArray() << 404;
    QTest::newRow("unknown path") << QByteArray("GET") << "/api/v1/nothing" << QByteArray() << QByteArray() << 404;
    QTest::newRow("wrong method") << QByteArray("DELETE") << "/api/v1/device" << QByteArray() << QByteArray() << 405;
    // The rig uses default simulator settings, under which saving is forbidden. The administrator
    // test sends the same kind of request with the mode switched on and expects 202.
    QTest::newRow("preset save in user mode") << QByteArray("POST") << "/api/v1/presets/4/save" << QByteArray("{\"name\":\"ROCK\"}") << QByteArray() << 403;
    // Here and in the next row the path and body would be accepted on their own, so the refusal
    // can come only from the extra header.
    QTest::newRow("a page of another origin") << QByteArray("POST") << "/api/v1/mute" << QByteArray("{\"muted\":true}") << QByteArray("Origin: http://evil.example") << 403;
    QTest::newRow("not declared as JSON") << QByteArray("POST") << "/api/v1/mute" << QByteArray("{\"muted\":true}") << QByteArray("Content-Type: text/plain") << 415;
    // 70000 spaces are not valid JSON either, so 413 instead of 400 shows that the size is judged
    // before the content. Keep this row last: the test shuts the shared server down after it.
    QTest::newRow("a body too large") << QByteArray("PUT") << "/api/v1/volumes/music" << QByteArray(70000, ' ') << QByteArray() << 413;
  }
  void errorsHaveAStatusAndAMessage() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, extraHeader);
    QFETCH(int, status);
    // QtTest enters the function anew for each row, so a plain local would start a server 16
    // times. Sharing one works because each row is a request that must be refused and so leaves
    // nothing behind for the next.
    static std::unique_ptr<ServerRig> rig;  // one server for the whole table
    if (!rig) {
      rig = std::make_unique<ServerRig>();
      QVERIFY(rig->waitOnline());
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!extraHeader.isEmpty()) {
      // Cuts at the first colon only, so a value with colons of its own stays whole.
      // "Content-Type: text/plain" has it at 12: left(12) is the name, and mid(13) loses its
      // leading space to trimmed().
      const int colon = extraHeader.indexOf(':');
      headers.append({extraHeader.left(colon), extraHeader.mid(colon + 1).trimmed()});
    }
    const Reply r = rig->http.send(method, path, body, headers);
    QVERIFY2(r.status == status, r.explain());
    // The status alone isn't enough: every error must also carry a text under "error" for the
    // client to show.
    QVERIFY2(!r.object()[QStringLiteral("error")].toString().isEmpty(), r.explain());
    // A static would otherwise be destroyed after main has ended and the application object is
    // gone, while the rig's destructor still needs an event loop to wait for its process.
    if (QTest::currentDataTag() == QByteArray("a body too large")) rig.reset();
  }

  // The simulator runs here as well, but the server is given only a path that doesn't exist, so
  // the link can never come up. Both writes are valid in themselves, which leaves the missing link
  // as the sole reason for 409.
  void writesWaitForTheLink() {
    // No processor on the only port: reads answer, writes are refused with 409.
    ServerRig rig({}, {QStringLiteral("/nonexistent/tty")});
    const Reply device = rig.http.get(QStringLiteral("/api/v1/device"));
    QCOMPARE(device.status, 200);
    QCOMPARE(device.object()[QStringLiteral("online")].toBool(), false);
    const Reply r = rig.http.put(QStringLiteral("/api/v1/volumes/music"), Raw(10));
    QVERIFY2(r.status == 409, r.explain());
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/presets/2/load")).status, 409);
  }

  void theLockRefusesWritesUntilThePanelPassword() {
    SimulatorSettings settings;
    settings.panelLock = 1;
    ServerRig rig(settings);
    QVERIFY(rig.waitOnline());
    // The lock state may become known later than the link itself, so it is polled before any write
    // is tried; a write sent too early could still be accepted.
    QTRY_VERIFY_WITH_TIMEOUT(rig.http.get(QStringLiteral("/api/v1/device")).object()[QStringLiteral("locked")].toBool(), kWaitMs);
    const int before = rig.proc().word(29, 1);
    QCOMPARE(rig.http.put(QStringLiteral("/api/v1/volumes/music"), Raw(5)).status, 423);
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/mute"), {{QStringLiteral("muted"), true}}).status, 423);
    QCOMPARE(rig.http.get(QStringLiteral("/api/v1/volumes")).status, 200);  // reading stays allowed
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/unlock"), {{QStringLiteral("password"), "1235"}}).status, 403);
    // The right password with one digit too many, so comparing only the beginning would let it
    // through. The line before differs in the last digit alone.
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/unlock"), {{QStringLiteral("password"), "12345"}}).status, 403);
    // Compared after all the refusals, so it covers the volume write as well as the failed
    // passwords. The same volume request succeeds after the unlock, which ties the 423 to the
    // lock.
    QCOMPARE(rig.proc().word(29, 1), before);
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/unlock"), {{QStringLiteral("password"), "1234"}}).status, 200);
    QCOMPARE(rig.http.put(QStringLiteral("/api/v1/volumes/music"), Raw(5)).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(rig.proc().word(29, 1), 5, kWaitMs);
  }

  void administratorModeLetsAPresetBeSaved() {
    SimulatorSettings settings;
    settings.adminMode = 1;
    ServerRig rig(settings);
    QVERIFY(rig.waitOnline());
    // Administrator mode doesn't open every preset: those with an MF label stay closed to saving,
    // while numbered ones are allowed.
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/presets/MF2/save"), {{QStringLiteral("name"), "DISCO"}}).status, 403);
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/presets/5/save"), {{QStringLiteral("name"), "ROCK"}}).status, 202);
    // Preset 5 in the path is entry 4 in memory. The server's own list is polled separately below,
    // because it may learn of the new name later than the processor does.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(rig.proc().state().presets[4].name).trimmed(), QStringLiteral("ROCK"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.http.get(QStringLiteral("/api/v1/presets")).json().array()[4][QStringLiteral("name")].toString(),
                              QStringLiteral("ROCK"), kWaitMs);
  }

  // Two sockets on one server: the phone keeps receiving every change, while the panel narrows its
  // own. A state message must have arrived on both before anything is changed, so later messages
  // are known to be reactions.
  void clientsSeeEachOthersChanges() {
    ServerRig rig;
    QVERIFY(rig.waitOnline());
    EventClient phone(rig.port);
    EventClient panel(rig.port);
    QVERIFY(phone.waitForState());
    QVERIFY(panel.waitForState());
    const QJsonObject state = phone.messages.first();
    QCOMPARE(state[QStringLiteral("device")][QStringLiteral("link")].toString(), QStringLiteral("online"));
    QVERIFY(state[QStringLiteral("parameters")].toArray().size() > 1000);

    const QString music = rig.http.idOf(QStringLiteral("system"), QStringLiteral("SysMusNormalVolBar"));
    const QString mic = rig.http.idOf(QStringLiteral("system"), QStringLiteral("SysMicNormalVolBar"));
    const int before = rig.proc().word(29, 1);
    // Picks a target that differs from the present value, 4 if it is 3 and otherwise 3, so that
    // the write is a real change with a "before" unlike its new value.
    const int after = before == 3 ? 4 : 3;
    // The panel narrows its changes to the microphone.
    panel.socket.sendTextMessage(QStringLiteral("{\"subscribe\": [\"%1\"]}").arg(mic));
    // The filter has to be confirmed before the music volume changes. Without this wait the event
    // could reach the panel while it still receives everything.
    QTRY_VERIFY_WITH_TIMEOUT(panel.messages.last()[QStringLiteral("type")].toString() == QStringLiteral("subscribed"), kWaitMs);

    QCOMPARE(rig.http.put(QStringLiteral("/api/v1/volumes/music"), Raw(after)).status, 200);
    const QJsonObject change = phone.waitForChange(music, after);
    QCOMPARE(change[QStringLiteral("before")].toInt(), before);
    QCOMPARE(change[QStringLiteral("text")].toString(), QString::number(after));
    QCOMPARE(change[QStringLiteral("cause")].toString(), QStringLiteral("remote"));
    QCOMPARE(rig.http.put(QStringLiteral("/api/v1/volumes/mic"), Raw(7)).status, 200);
    // The microphone event doubles as a marker: the music write was made earlier, so once this
    // event is in, a music event meant for the panel would have arrived too. Only then does its
    // absence below prove anything.
    QVERIFY(!panel.waitForChange(mic, 7).isEmpty());
    QVERIFY(!panel.sawChange(music));

    // A preset load arrives as a fresh state, then the link comes back.
    QCOMPARE(rig.http.post(QStringLiteral("/api/v1/presets/2/load")).status, 202);
    // Searches the whole history, since "loading" may already be followed by newer messages when
    // the poll looks. The next check uses the last message instead, because there the link must
    // have ended up online.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(phone.messages.begin(), phone.messages.end(),
                                         [](const QJsonObject& m) {
                                           return m[QStringLiteral("type")].toString() == QStringLiteral("link") &&
                                                  m[QStringLiteral("link")].toString() == QStringLiteral("loading");
                                         }),
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(phone.messages.last()[QStringLiteral("type")].toString() == QStringLiteral("link") &&
                                 phone.messages.last()[QStringLiteral("online")].toBool(),
                             kWaitMs);

    // Nonsense from a client is answered, not obeyed.
    phone.socket.sendTextMessage(QStringLiteral("{\"subscribe\": [\"no.such.id\"]}"));
    QTRY_VERIFY_WITH_TIMEOUT(phone.messages.last()[QStringLiteral("type")].toString() == QStringLiteral("error"), kWaitMs);
  }

  // Window, server and simulator live in this one process and share its event loop. The server
  // works on the program's own model and driver, so a change made by either side is visible to the
  // other without a second serial link.
  void aChangeInTheWindowArrivesAsAnEvent() {
    QTemporaryDir config;
    // Has to be set before the Program is created, so that it already finds the temporary
    // directory. It is removed again at the end so later tests don't inherit a path that no longer
    // exists.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    SimulatorHost host;
    QVERIFY(host.start());
    host.processor().setWord(29, 1, 40);
    ui::Program program;
    program.link.serialPort().setListSystemPorts(false);
    program.setExtraPorts({host.slavePath()});
    // Shorter intervals bring the link up quickly. The driver in the token test receives the same
    // three figures, 200, 25 and 10.
    program.link.searchTimer()->setInterval(200);
    program.link.sequencerTimer()->setInterval(25);
    program.link.holdTimer()->setInterval(10);
    const quint16 port = FreePort();
    // Marked as a loopback address and given an empty token, so the requests below pass without
    // one. The token test uses the same host with the mark set to false.
    remote::RemoteServer server(program.model, program.link.driver(),
                                {remote::ListenAddress{"127.0.0.1", port, true}, {}, false});
    QVERIFY(server.start());
    program.window.show();
    QTRY_VERIFY_WITH_TIMEOUT(program.link.controller().Online(), kWaitMs);

    Http http(port);
    EventClient phone(port);
    QVERIFY(phone.waitForState());
    const QString music = http.idOf(QStringLiteral("system"), QStringLiteral("SysMusNormalVolBar"));
    auto* bar = program.window.findChild<QSlider*>(QStringLiteral("SysMusNormalVolBar"));
    QVERIFY(bar);
    // Shows that the window has taken over the processor's 40 before the change, which makes 40
    // the expected "before" of the event.
    QCOMPARE(bar->value(), 40);

    // The user lowers the music volume in the window: the phone hears of it, as an edit.
    bar->setValue(30);
    const QJsonObject change = phone.waitForChange(music, 30);
    QCOMPARE(change[QStringLiteral("before")].toInt(), 40);
    QCOMPARE(change[QStringLiteral("cause")].toString(), QStringLiteral("edit"));
    QTRY_COMPARE_WITH_TIMEOUT(Word(host, kMusicVolume), 30, kWaitMs);

    // The phone sets it: the processor and the window's bar follow.
    QCOMPARE(http.put(QStringLiteral("/api/v1/volumes/music"), Raw(20)).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(Word(host, kMusicVolume), 20, kWaitMs);
    // Compared without polling: by the time the processor holds the new value, the window must
    // already show it.
    QCOMPARE(bar->value(), 20);
    program.link.driver().closeRequest();
    qunsetenv("XDG_CONFIG_HOME");
  }

  void theRemoteDialogGivesTheAddressWithTheToken() {
    ui::Language language;
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    ui::RemoteDialog open(language, QStringLiteral("http://192.168.1.5:8080/"), token);
    // The token follows a #, and browsers keep that part of an address to themselves, so it isn't
    // sent with the request for the page. Without a token, both the fragment and the token field
    // are left out.
    QCOMPARE(open.pageAddress(), QStringLiteral("http://192.168.1.5:8080/#token=") + token);
    QCOMPARE(open.findChild<QLineEdit*>(QStringLiteral("RemoteTokenEdit"))->text(), token);
    ui::RemoteDialog local(language, QStringLiteral("http://127.0.0.1:8080/"), {});
    QCOMPARE(local.pageAddress(), QStringLiteral("http://127.0.0.1:8080/"));
    QVERIFY(!local.findChild<QLineEdit*>(QStringLiteral("RemoteTokenEdit")));
    open.show();
    QVERIFY(open.grab().toImage().save(QStringLiteral(SONEXA_TEST_OUTPUT "/remote-dialog.png")));
  }

  void beyondTheLoopbackTheTokenIsNeeded() {
    // Listening on 127.0.0.1 but treated as an open address: the same checks as on a LAN address,
    // without sending anything beyond this machine.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    bool created = false;
    // The first call has to create the token and say so; the second must return the same text and
    // set the flag back to false. A token renewed on each call would lock out clients that already
    // hold one.
    const QString token = remote::RemoteToken(&created);
    QVERIFY(created);
    QCOMPARE(token.size(), 32);
    QCOMPARE(remote::RemoteToken(&created), token);  // kept
    QVERIFY(!created);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(remote::RemoteSettingsFile()).constData(), &info), 0);
    // The mask keeps the nine permission bits and drops the file type. 0600 lets only the owner
    // read or write the file that holds the token.
    QCOMPARE(int(info.st_mode & 0777), 0600);

    SimulatorHost host;
    QVERIFY(host.start());
    ParameterModel model;
    // The driver reports to a view, but this test has no window, so each callback is an empty
    // override. The model and view are declared ahead of the driver, and the driver ahead of the
    // server, so each outlives what was built on it.
    struct QuietView : link::LinkView {
      void SetStatus(link::LinkStatus) override {}
      void SetStatusColour(link::Rgb) override {}
      void SetLinkButtonLinked(bool) override {}
      void ShowStatusDialog(const link::StatusDialogState&) override {}
      void ShowMessage(link::LinkMessage) override {}
      void ShowMainWindow() override {}
    } view;
    link::LinkDriver driver(model, view);
    driver.serialPort().setListSystemPorts(false);
    driver.serialPort().setExtraPorts({host.slavePath()});
    driver.setIntervals(200, 25, 10);
    const quint16 port = FreePort();
    remote::RemoteServer server(model, driver,
                                {remote::ListenAddress{"127.0.0.1", port, false}, token.toStdString(), true});
    QVERIFY(server.start());
    // There is no window here to begin the search, so the link is started by hand.
    driver.LinkBtnClick();
    QTRY_VERIFY_WITH_TIMEOUT(driver.controller().Online(), kWaitMs);

    Http http(port);
    // Three cases are told apart: no token gives 401, a wrong one of the right length gives 403,
    // and the right one gives 200. The write is tried without a token as well, so reading isn't
    // the only thing guarded.
    QCOMPARE(http.get(QStringLiteral("/api/v1/device")).status, 401);
    QCOMPARE(http.put(QStringLiteral("/api/v1/volumes/music"), Raw(3)).status, 401);
    http.token = "0123456789abcdef0123456789abcdef";
    QCOMPARE(http.get(QStringLiteral("/api/v1/device")).status, 403);
    http.token = token.toLatin1();
    QCOMPARE(http.get(QStringLiteral("/api/v1/device")).status, 200);
    QCOMPARE(http.put(QStringLiteral("/api/v1/volumes/music"), Raw(3)).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(Word(host, kMusicVolume), 3, kWaitMs);
    http.token.clear();
    QCOMPARE(http.get(QStringLiteral("/")).status, 200);  // the page itself holds no secret

    // The events socket: closed without the token, open with it in the query.
    EventClient stranger(port);
    QTRY_VERIFY_WITH_TIMEOUT(stranger.closed, kWaitMs);
    // Being closed isn't enough: the socket must not have delivered the state, or any other
    // message, before it shut.
    QVERIFY(stranger.messages.isEmpty());
    // The query carries the token because a browser page can't add headers of its own when it
    // opens a WebSocket.
    EventClient phone(port, QStringLiteral("?token=") + token);
    QVERIFY(phone.waitForState());
    driver.closeRequest();
    qunsetenv("XDG_CONFIG_HOME");
  }
};

QTEST_MAIN(TestRemoteEndToEnd)
#include "tst_remote.moc"
