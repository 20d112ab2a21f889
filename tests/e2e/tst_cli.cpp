// The console tool as installers run it: the built sonexa-cli against the simulated processor on a
// pseudo-terminal served by this test. Reads show what the processor holds in the window's words, writes
// reach the processor one acknowledged word at a time, files round-trip, and refusals send nothing.

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "CliRun.h"
#include "LinkRig.h"
#include "device/Pty.h"
#include "device/qt/SimulatorHost.h"
#include "link/FrameCodec.h"
#include "model/PageSelection.h"
#include "presets/ParameterFile.h"
#include "presets/ParameterFolder.h"
#include "ui/Program.h"

using namespace sonexa;
using sonexa::device::SimulatedProcessor;
using sonexa::device::SimulatorHost;
using sonexa::device::SimulatorSettings;

using namespace clie2e;

namespace {

// Device words set in a file: (device address, value).
using WordList = QList<QPair<int, int>>;

// Keeps the frames in the order they were sent. Tests compare the whole returned list, so an
// extra, repeated or reordered write fails them just as a wrong value does.
std::vector<Bytes> WordWrites(const QByteArray& stream) {
  std::vector<Bytes> writes;
  for (const Bytes& f : linke2e::SplitFrames(stream))
    if (linke2e::IsWordWrite(f)) writes.push_back(f);
  return writes;
}

// The simulated processor on its line, and the tool run against it.
struct CliRig {
  explicit CliRig(const SimulatorSettings& settings = {}) : host(settings) {
    // qFatal ends the whole test program: without a line to serve, no test using a rig could say
    // anything about the tool.
    if (!host.start()) qFatal("pseudo-terminal: %s", qPrintable(host.errorString()));
    // Records only the bytes coming from the PC, not the processor's answers. The callback holds
    // `this`, so a rig has to stay at the address where it was built.
    host.setTrace([this](bool incoming, const std::vector<std::uint8_t>& bytes) {
      if (incoming)
        fromPc.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    });
  }

  SimulatedProcessor& proc() { return host.processor(); }

  // Runs sonexa-cli with the arguments, searching only `port` (the processor's line by default), and
  // serves the line until the tool has ended.
  Run run(const QStringList& args, const QString& port = {}) {
    // An empty port means the rig's own line. The search is always narrowed to one port, so serial
    // devices attached to the test machine are left out of it.
    return RunCli(OnlyPort(port.isEmpty() ? host.slavePath() : port) + args);
  }

  SimulatorHost host;
  // Grows over all runs of the same rig. A test that judges only its last run clears it first; an
  // empty array means that not even a connect was sent.
  QByteArray fromPc;
};

QString TempPath(const QTemporaryDir& dir, const char* name) {
  return dir.filePath(QString::fromLatin1(name));
}

// The whole program, searching the simulated processor's line only.
struct Window : ui::Program {
  explicit Window(SimulatorHost& host) {
    // With the system's ports left out and one extra port given, the window can find nothing but
    // the simulated processor.
    link.serialPort().setListSystemPorts(false);
    setExtraPorts({host.slavePath()});
    link.searchTimer()->setInterval(200);
    link.sequencerTimer()->setInterval(25);
    link.holdTimer()->setInterval(10);
  }
  bool online() { return link.controller().Online(); }
  // The text a control shows: an edit's text, a pane's caption, a combo box's item.
  QString shown(const QString& name) {
    // A name that matches nothing gives null, and each qobject_cast then gives null too, so the
    // lookup falls through to the marker text. The comparison then fails with the control's name
    // in its message.
    QWidget* w = window.findChild<QWidget*>(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
    return QStringLiteral("<no control %1>").arg(name);
  }
  void press(const char* name) { window.findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); }
};

}  // namespace

// Each test builds its own CliRig, so memory, counters and recorded traffic start fresh for every
// data row. The exit codes checked here are 0 for done, 1 for a refused request, 2 for no
// processor, 3 for an unusable file and 4 for a diff that found differences.
class TestCliEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void getShowsTheProcessorInTheWindowsWords() {
    CliRig rig;
    SimulatedProcessor& proc = rig.proc();
    // The output mode decides which block an output page reads. In disco mode the subwoofer's
    // music level is the word in block 22 set below, so the mode has to be in place before the
    // tool runs.
    proc.setWord(0, kOutputModeIndex, kModeDisco);
    proc.setWord(0, 12, 105);  // music band 1 gain
    proc.setWord(0, 10, 3);    // music band 1 high shelf ...
    // A music band takes five words from index 10 on: type, frequency, gain, peak Q, shelf Q. Band
    // 1 is a shelf here, so its Q edit must show index 14 and not index 13.
    proc.setWord(0, 14, 10);   // ... with its shelf Q
    proc.setWord(3, 0, 31);    // microphone B input level
    proc.setWord(3, 16, 204);  // microphone B band 1 frequency
    proc.setWord(22, 0, 90);   // subwoofer music level, disco mode
    proc.setWord(24, 5, 100);  // echo B delay

    // By name and by address: the same parameter, as the processor holds it.
    const Run byName = rig.run({QStringLiteral("get"), QStringLiteral("MusGainEdit1")});
    QVERIFY2(byName.exitCode == 0, Explain(byName));
    const Run byAddress = rig.run({QStringLiteral("get"), QStringLiteral("0.12")});
    QVERIFY2(byAddress.exitCode == 0, Explain(byAddress));
    // Compares the printed bytes, so both ways of asking must agree in every field and in the
    // layout.
    QCOMPARE(byAddress.out, byName.out);
    const QJsonObject gain = byName.json().object();
    // The block is the high byte of an address and the index the low byte: 0.12 is 0x000C, and
    // 24.5 is 0x1805.
    QCOMPARE(gain.value(QStringLiteral("address")).toString(), QStringLiteral("0x000C"));
    QCOMPARE(gain.value(QStringLiteral("raw")).toInt(), int(proc.word(0, 12)));

    const Run dump = rig.run({QStringLiteral("dump")});
    QVERIFY2(dump.exitCode == 0, Explain(dump));
    // Keyed by the device address, read back from its hexadecimal text; base 16 accepts the 0x
    // prefix.
    QHash<int, QJsonObject> byDevice;
    for (const QJsonValue& v : dump.json().array()) {
      const QJsonObject o = v.toObject();
      byDevice.insert(o.value(QStringLiteral("address")).toString().toInt(nullptr, 16), o);
    }
    // Compares whole objects: an entry of dump must carry the same fields and values as a single
    // get.
    QCOMPARE(byDevice.value(0x000C), gain);
    for (int address : {0x000A, 0x000E, 0x0300, 0x0310, 0x1600, 0x1805})
      QCOMPARE(byDevice.value(address).value(QStringLiteral("raw")).toInt(),
               int(proc.word(AddressBlock(address), AddressIndex(address))));

    // The window, on the same processor afterwards, shows the same texts on each channel's page.
    Window window(rig.host);
    window.window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.online(), kRunTimeoutMs);
    // QCOMPARE returns from the lambda only. A mismatch is recorded as a failure, but the lines
    // after the call still run.
    auto sameText = [&](int address, const QString& control) {
      const QJsonObject o = byDevice.value(address);
      QCOMPARE(o.value(QStringLiteral("text")).toString(), window.shown(control));
    };
    // No tab is pressed for these three, so they also rely on the window opening on the music
    // page.
    sameText(0x000C, QStringLiteral("MusGainEdit1"));
    sameText(0x000A, QStringLiteral("MusModeBox1"));
    sameText(0x000E, QStringLiteral("MusQEdit1"));
    // The microphone controls are shared between channels, so the tab has to be chosen before
    // their texts are read.
    window.press("FormMICBTabBtn");
    sameText(0x0300, QStringLiteral("MicInputGainPane"));
    sameText(0x0310, QStringLiteral("MicFreEdit1"));
    window.press("FormSUBTabBtn");
    sameText(0x1600, QStringLiteral("MainMusLevelPane"));
    window.press("FormEFFTabBtn");
    // The effects page needs this second choice: its delay pane serves both echoes, and block 24
    // belongs to echo B.
    window.press("EchoBToolButton");
    sameText(0x1805, QStringLiteral("EchoTimePane"));
    // A fixed text for raw 90. The comparisons above would still pass if the tool and the window
    // shared the same wrong conversion; this one would not.
    QCOMPARE(byDevice.value(0x1600).value(QStringLiteral("text")).toString(), QStringLiteral("180%"));
    window.link.closeRequest();
  }

  // An id and the control name of the same parameter give the same reading; an output id without its
  // sound mode takes the processor's.
  void idsReadWhatNamesRead_data() {
    QTest::addColumn<QStringList>("byName");
    QTest::addColumn<QString>("id");
    QTest::newRow("music band 1 gain") << QStringList{"MusGainEdit1"} << "music.eq1.gain";
    QTest::newRow("echo B delay") << QStringList{"--page", "echo-b", "EchoTimeBar"} << "echo-b.delay";
    // The name gets its page from --page, while the id names no mode. Both have to arrive at block
    // 22 through the mode word the test sets.
    QTest::newRow("subwoofer music level, mode left out")
        << QStringList{"--page", "sub", "MainMusLevelBar"} << "out.sub.music.level";
  }
  void idsReadWhatNamesRead() {
    QFETCH(QStringList, byName);
    QFETCH(QString, id);
    CliRig rig;
    rig.proc().setWord(0, kOutputModeIndex, kModeDisco);
    rig.proc().setWord(0, 12, 105);
    rig.proc().setWord(24, 5, 100);
    rig.proc().setWord(22, 0, 90);
    const Run name = rig.run(QStringList{QStringLiteral("get")} + byName);
    QVERIFY2(name.exitCode == 0, Explain(name));
    const Run byId = rig.run({QStringLiteral("get"), id});
    QVERIFY2(byId.exitCode == 0, Explain(byId));
    QCOMPARE(byId.out, name.out);
    // Only the first two parts are compared, because the id printed may be fuller than the one
    // asked for. For out.sub.music.level the answer must start with out.sub; echo-b.delay has just
    // two parts and is compared whole.
    QVERIFY2(byId.json()
                 .object()
                 .value(QStringLiteral("id"))
                 .toString()
                 .startsWith(id.section(QLatin1Char('.'), 0, 1)),
             byId.out.constData());
  }

  void setByIdWritesWhatSetByNameWrites() {
    // Two separate rigs, so both commands start from the same processor state and neither stream
    // contains the other's frames.
    CliRig byName;
    const Run name = byName.run({QStringLiteral("set"), QStringLiteral("MicGainEdit2"),
                                 QStringLiteral("--page"), QStringLiteral("mic-b"), QStringLiteral("-3dB")});
    QVERIFY2(name.exitCode == 0, Explain(name));
    CliRig byId;
    const Run id =
        byId.run({QStringLiteral("set"), QStringLiteral("mic-b.eq2.gain"), QStringLiteral("-3dB")});
    QVERIFY2(id.exitCode == 0, Explain(id));
    QCOMPARE(WordWrites(byId.fromPc), WordWrites(byName.fromPc));
    // Gain is stored as (dB + 24) x 5, so -3 dB becomes 105. Band 2's gain is index 22 of
    // microphone B's block 3, which is address 0x0316.
    QCOMPARE(WordWrites(byId.fromPc), std::vector<Bytes>{EncodeWordWrite(MakeAddress(3, 22), 105)});
    QCOMPARE(id.out, QByteArray("mic-b.eq2.gain = -3.0dB (raw 105, 0x0316)\n"));
    // A switch without a control of its own, by its word.
    CliRig pass;
    const Run on = pass.run({QStringLiteral("set"), QStringLiteral("echo-b.eq.pass"), QStringLiteral("on")});
    QVERIFY2(on.exitCode == 0, Explain(on));
    QCOMPARE(int(pass.proc().word(24, 13)), 1);
  }

  // docs/parameters.md is what the tool prints, and listing never opens the line.
  void listMarkdownIsTheDocument() {
    // The rig is here only to show that its line stays silent.
    CliRig rig;
    const Run run = rig.run({QStringLiteral("list"), QStringLiteral("--markdown")});
    QVERIFY2(run.exitCode == 0, Explain(run));
    // Opened without text mode, so the comparison is byte for byte and includes the line endings.
    QFile doc(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../docs/parameters.md"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    QVERIFY2(run.out == doc.readAll(), "docs/parameters.md is not what sonexa-cli list --markdown prints");
    QVERIFY(rig.fromPc.isEmpty());
  }

  void setWritesExactlyOneWord() {
    CliRig rig;
    const Run run = rig.run({QStringLiteral("set"), QStringLiteral("MusGainEdit1"), QStringLiteral("-3")});
    QVERIFY2(run.exitCode == 0, Explain(run));
    // (-3 + 24) x 5 = 105.
    QCOMPARE(int(rig.proc().word(0, 12)), 105);
    QCOMPARE(WordWrites(rig.fromPc), std::vector<Bytes>{EncodeWordWrite(0x000C, 105)});
    // Said goodbye after the acknowledgement.
    QCOMPARE(linke2e::SplitFrames(rig.fromPc).back(), EncodeLinkControl(LinkDisconnect));
    QCOMPARE(rig.proc().counters().protocolErrors(), 0);
  }

  // Values the tool refuses: nothing reaches the processor, not even a connect.
  void refusedValuesSendNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("rubbish") << QStringList{"set", "MusGainEdit1", "loud"};
    // By the gain scale -30 dB would be (-30 + 24) x 5 = -30, which no device word can hold.
    QTest::newRow("below the range") << QStringList{"set", "MusGainEdit1", "-30"};
    QTest::newRow("unknown name") << QStringList{"set", "MusLoudness", "3"};
  }

  void refusedValuesSendNothing() {
    QFETCH(QStringList, args);
    CliRig rig;
    const Run run = rig.run(args);
    QCOMPARE(run.exitCode, 1);
    // One newline in all: the message is a single line, with no usage text or second error after
    // it.
    QVERIFY2(run.err.startsWith(QStringLiteral("sonexa-cli: ")) && run.err.count(QLatin1Char('\n')) == 1,
             qPrintable(run.err));
    QVERIFY(rig.fromPc.isEmpty());
  }

  void backupAndRestoreRoundTrip() {
    CliRig rig;
    SimulatedProcessor& proc = rig.proc();
    // Gives every block its own value at index 1, from 1 in block 0 to 25 in block 24, so a block
    // restored to the wrong place shows up.
    for (int b = 0; b < 25; ++b) proc.setWord(b, 1, static_cast<uint16_t>(b + 1));
    QTemporaryDir dir;
    const QString file = TempPath(dir, "install.Nddt");
    const Run backup = rig.run({QStringLiteral("backup"), file});
    QVERIFY2(backup.exitCode == 0, Explain(backup));
    // Hidden files are listed too, so a temporary file left beside the backup would fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("install.Nddt")});
    // A copy, unaffected by the changes made below.
    const device::MemoryImage saved = proc.memory();

    // The installation changes: blocks of the file, the input select, and a block the file leaves out.
    proc.setWord(0, 12, 150);
    proc.setWord(6, 30, 7);
    proc.setWord(24, 0, 99);
    proc.setWord(kControlBlock, 20, 3);
    // Changed after the backup and not held in the file, so the restore has to leave 77 here
    // rather than bring back the earlier word.
    proc.setWord(27, 3, 77);
    const Run restore = rig.run({QStringLiteral("restore"), file});
    QVERIFY2(restore.exitCode == 0, Explain(restore));
    // The size table bounds each block, so only indexes that a block really has are compared.
    for (int b = 0; b < 25; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        QVERIFY2(proc.word(b, i) == saved[b][i],
                 qPrintable(QStringLiteral("block %1 index %2").arg(b).arg(i)));
    QCOMPARE(proc.word(kControlBlock, 20), saved[kControlBlock][20]);
    // Blocks 25..29 went back as the processor had them.
    QCOMPARE(int(proc.word(27, 3)), 77);
    QCOMPARE(proc.counters().protocolErrors(), 0);
  }

  // Files that cannot be used: refused before the processor hears anything.
  void unusableFilesSendNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("contents");  // empty: no file at all
    QByteArray damaged = QByteArray::fromStdString(presets::SerializeParameterFile(ParameterImage()));
    // Cuts out the second line with its line end. In "ab\r\ncde\r\n" the line ends are at 2 and 7,
    // so 7 - 2 = 5 bytes go from position 4, which is "cde\r\n".
    damaged.remove(damaged.indexOf("\r\n") + 2,
                   damaged.indexOf("\r\n", damaged.indexOf("\r\n") + 2) - damaged.indexOf("\r\n"));
    QTest::newRow("restore, a line missing") << "restore" << damaged;
    QTest::newRow("restore, not a parameter file") << "restore" << QByteArray("hello\r\n");
    QTest::newRow("restore, no file") << "restore" << QByteArray();
    // Each of the eleven lines is well formed, so only their number can be the reason for the
    // refusal.
    QByteArray eleven;
    for (int n = 1; n <= 11; ++n)
      eleven += "Filter " + QByteArray::number(n) + ": ON PK Fc 100 Hz Gain -1 dB Q 1.0\n";
    QTest::newRow("eq import, more filters than bands") << "eq-import" << eleven;
    QTest::newRow("eq import, an unreadable line")
        << "eq-import" << QByteArray("Filter 1: ON XX Fc 100 Hz\n");
  }

  void unusableFilesSendNothing() {
    QFETCH(QString, command);
    QFETCH(QByteArray, contents);
    CliRig rig;
    QTemporaryDir dir;
    const QString file = TempPath(dir, "input");
    // For an empty row nothing is written, and the path handed to the tool names a file that does
    // not exist.
    if (!contents.isEmpty()) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(contents);
    }
    // "eq-import" is this test's own word; the tool takes it as two arguments followed by the
    // channel.
    const QStringList args =
        command == QLatin1String("restore")
            ? QStringList{QStringLiteral("restore"), file}
            : QStringList{QStringLiteral("eq"), QStringLiteral("import"), QStringLiteral("main-l"), file};
    const Run run = rig.run(args);
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.startsWith(QStringLiteral("sonexa-cli: ")) && run.err.count(QLatin1Char('\n')) == 1,
             qPrintable(run.err));
    QVERIFY(rig.fromPc.isEmpty());
    // Checks the processor's side as well: the trace shows no bytes sent and the counter no frame
    // taken in.
    QCOMPARE(rig.proc().counters().framesReceived, 0);
  }

  // diff of two parameter files needs no processor: one line per differing parameter, exit 0 or 4.
  void diffOfTwoFiles_data() {
    // Expected lines hold page, control, text in file A and text in file B, parted by tabs.
    QTest::addColumn<WordList>("changed");  // (device address, value) set in file B
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("the same") << WordList{} << 0 << QStringList{};
    // Index 22 is band 3's gain, 12 + 2 x 5. Raw 120 reads 120 / 5 - 24 = 0.0dB and raw 105 reads
    // -3.0dB.
    QTest::newRow("one field") << WordList{{MakeAddress(0, 22), 105}} << 4
                               << QStringList{"music\tMusGainEdit3\t0.0dB\t-3.0dB"};
    WordList page;
    QStringList pageLines;
    // The lines are expected in band order. Raw 110 reads 110 / 5 - 24 = -2.0dB.
    for (int band = 0; band < 15; ++band) {
      page.append({MakeAddress(0, 12 + band * 5), 110});
      pageLines << QStringLiteral("music\tMusGainEdit%1\t0.0dB\t-2.0dB").arg(band + 1);
    }
    QTest::newRow("every gain of the music page") << page << 4 << pageLines;
  }
  void diffOfTwoFiles() {
    QFETCH(WordList, changed);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    ParameterImage a;
    // Puts every music gain at 0 dB, so the left-hand text is the same on each expected line.
    for (int band = 0; band < 15; ++band) a.setDevice(0, 12 + band * 5, 120);
    // B starts as a copy of A, so the files differ in the words of the row and nowhere else.
    ParameterImage b = a;
    for (const auto& [address, value] : changed) b.setDeviceAt(address, value);
    QTemporaryDir dir;
    // The name is given without its ending; the saved file is a.Nddt, as the paths below expect.
    QVERIFY(presets::SaveParameterFile(dir.path().toStdString(), "a", a).status ==
            presets::SaveStatus::Saved);
    QVERIFY(presets::SaveParameterFile(dir.path().toStdString(), "b", b).status ==
            presets::SaveStatus::Saved);
    CliRig rig;
    const QStringList files{TempPath(dir, "a.Nddt"), TempPath(dir, "b.Nddt")};
    const Run run = rig.run(QStringList{QStringLiteral("diff")} + files);
    QVERIFY2(run.exitCode == exitCode, Explain(run));
    // Dropping empty parts removes the piece after the last newline, and turns the empty output of
    // equal files into an empty list.
    QStringList out = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(out, lines);
    const Run json = rig.run(QStringList{QStringLiteral("diff"), QStringLiteral("--json")} + files);
    // The exit code must not depend on the output format, so scripts can rely on it either way.
    QCOMPARE(json.exitCode, exitCode);
    QCOMPARE(json.json()[QStringLiteral("same")].toBool(), lines.isEmpty());
    QCOMPARE(json.json()[QStringLiteral("differences")].toArray().size(), lines.size());
    // A file never needs the processor.
    QCOMPARE(rig.proc().counters().framesReceived, 0);
  }

  // Without FILE_B the file is compared with the processor's memory, which is only read.
  void diffAgainstTheProcessor() {
    CliRig rig;
    for (int band = 0; band < 15; ++band) rig.proc().setWord(0, 12 + band * 5, 120);
    QTemporaryDir dir;
    const QString file = TempPath(dir, "venue.Nddt");
    QVERIFY2(rig.run({QStringLiteral("backup"), file}).exitCode == 0, "backup");
    QCOMPARE(rig.run({QStringLiteral("diff"), file}).exitCode, 0);
    // Index 17 is band 2's gain; 130 / 5 - 24 gives the 2.0dB expected below.
    rig.proc().setWord(0, 17, 130);
    // Forgets the traffic of the backup and the first diff, so the check for writes covers the
    // next run alone.
    rig.fromPc.clear();
    const Run run = rig.run({QStringLiteral("diff"), file});
    QVERIFY2(run.exitCode == 4, Explain(run));
    QCOMPARE(QString::fromUtf8(run.out).trimmed(), QStringLiteral("music\tMusGainEdit2\t0.0dB\t2.0dB"));
    QVERIFY(WordWrites(rig.fromPc).empty());
    QCOMPARE(rig.proc().word(0, 17), 130);
  }

  // A missing or damaged file ends with 3 and one line on the error output.
  void diffOfAnUnreadableFile_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: no file
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("not a parameter file") << QByteArray("hello\r\n");
  }
  void diffOfAnUnreadableFile() {
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    QVERIFY(presets::SaveParameterFile(dir.path().toStdString(), "good", ParameterImage()).status ==
            presets::SaveStatus::Saved);
    const QString bad = TempPath(dir, "bad.Nddt");
    if (!contents.isEmpty()) {
      QFile f(bad);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(contents);
    }
    CliRig rig;
    // The bad file is tried in both places, so reading the good one first must not lead to any
    // output.
    for (const QStringList& files :
         {QStringList{bad, TempPath(dir, "good.Nddt")}, QStringList{TempPath(dir, "good.Nddt"), bad}}) {
      const Run run = rig.run(QStringList{QStringLiteral("diff")} + files);
      QVERIFY2(run.exitCode == 3, Explain(run));
      QVERIFY2(run.err.startsWith(QStringLiteral("sonexa-cli: ")) && run.err.count(QLatin1Char('\n')) == 1,
               qPrintable(run.err));
      QVERIFY(run.out.isEmpty());
    }
  }

  void noProcessorEndsWithTwo_data() {
    QTest::addColumn<bool>("unplugged");
    QTest::newRow("a line nobody answers") << false;
    QTest::newRow("the processor's cable pulled") << true;
  }

  void noProcessorEndsWithTwo() {
    QFETCH(bool, unplugged);
    CliRig rig;
    // Opened but served by nobody: the port exists and can be opened, yet no answer ever comes.
    device::Pty silent;
    QVERIFY(silent.open());
    rig.proc().setUnplugged(unplugged);
    const QString port = unplugged ? rig.host.slavePath() : QString::fromStdString(silent.slavePath());
    const Run run = rig.run({QStringLiteral("get"), QStringLiteral("MusGainEdit1")}, port);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QStringLiteral("sonexa-cli: no processor found\n"));
    QVERIFY(run.out.isEmpty());
  }

  void presetsListTheProcessorsNames() {
    SimulatorSettings settings;
    settings.currentPreset = 17;
    CliRig rig(settings);
    const Run run = rig.run({QStringLiteral("presets")});
    QVERIFY2(run.exitCode == 0, Explain(run));
    const QJsonArray list = run.json().array();
    QCOMPARE(list.size(), kPresetCount);
    // Presets are counted from 0 here, while the tool prints its own labels: index 0 is "1" and
    // index 17 is "MF2". Just one entry may be marked current.
    for (int k = 0; k < kPresetCount; ++k) {
      const QJsonObject p = list[k].toObject();
      QCOMPARE(p.value(QStringLiteral("name")).toString().toStdString(), rig.proc().preset(k).name);
      QCOMPARE(p.value(QStringLiteral("current")).toBool(), k == 17);
    }
    QCOMPARE(list[0].toObject().value(QStringLiteral("number")).toString(), QStringLiteral("1"));
    QCOMPARE(list[17].toObject().value(QStringLiteral("number")).toString(), QStringLiteral("MF2"));
  }

  void presetLoadMakesThePresetCurrent() {
    CliRig rig;
    // --json stands before the command here and after it in the diff tests; both places must work.
    const Run run = rig.run(
        {QStringLiteral("--json"), QStringLiteral("preset"), QStringLiteral("load"), QStringLiteral("MF3")});
    QVERIFY2(run.exitCode == 0, Explain(run));
    // MF3 follows MF2, which is index 17.
    QCOMPARE(rig.proc().currentPreset(), 18);
    QCOMPARE(run.json().object().value(QStringLiteral("name")).toString().toStdString(),
             rig.proc().preset(18).name);
    QCOMPARE(rig.proc().counters().presetLoads, 1);
  }

  void presetSaveNeedsAdministratorMode_data() {
    QTest::addColumn<int>("adminMode");
    QTest::newRow("user mode") << 0;
    QTest::newRow("administrator mode") << 1;
  }

  void presetSaveNeedsAdministratorMode() {
    QFETCH(int, adminMode);
    SimulatorSettings settings;
    settings.adminMode = adminMode;
    CliRig rig(settings);
    // Preset "5" on the command line is index 4. The name is copied before the run so that a
    // refused save can be shown to have changed nothing.
    const std::string before = rig.proc().preset(4).name;
    const Run run = rig.run(
        {QStringLiteral("preset"), QStringLiteral("save"), QStringLiteral("5"), QStringLiteral("STAGE")});
    if (adminMode == 0) {
      QCOMPARE(run.exitCode, 1);
      QCOMPARE(run.err, QStringLiteral("sonexa-cli: user mode cannot save presets\n"));
      QCOMPARE(rig.proc().preset(4).name, before);
      QCOMPARE(rig.proc().counters().presetSaves, 0);
    } else {
      QVERIFY2(run.exitCode == 0, Explain(run));
      QCOMPARE(rig.proc().preset(4).name, std::string("STAGE"));
      QCOMPARE(rig.proc().counters().presetSaves, 1);
    }
    // Either way the processor heard goodbye.
    QCOMPARE(rig.proc().counters().disconnects, 1);
  }

  void eqExportThenImportLeavesTheMemory() {
    CliRig rig;
    SimulatedProcessor& proc = rig.proc();
    // The main output of the current mode with a few bands in use.
    for (int band = 0; band < 3; ++band) {
      // Bands 0 and 1 get type 1 and band 2 type 2, with gains 100, 110 and 120. Different values
      // per band would expose bands swapped on the way through the file.
      proc.setWord(6, EqBandAddress(21, band, kEqType), band == 2 ? 2 : 1);
      proc.setWord(6, EqBandAddress(21, band, kEqGain), static_cast<uint16_t>(100 + 10 * band));
      proc.setWord(6, EqBandAddress(21, band, kEqPeakQ), static_cast<uint16_t>(20 + band));
    }
    // Band 2 is a shelf, so the Q that counts is its shelf Q, a word apart from the peak Q set in
    // the loop.
    proc.setWord(6, EqBandAddress(21, 2, kEqShelfQ), 12);
    QTemporaryDir dir;
    const QString file = TempPath(dir, "main-l.txt");
    const Run exported =
        rig.run({QStringLiteral("eq"), QStringLiteral("export"), QStringLiteral("main-l"), file});
    QVERIFY2(exported.exitCode == 0, Explain(exported));
    const device::MemoryImage before = proc.memory();

    const Run imported =
        rig.run({QStringLiteral("eq"), QStringLiteral("import"), QStringLiteral("main-l"), file});
    QVERIFY2(imported.exitCode == 0, Explain(imported));
    // Without this the memory comparison would also pass for an import that wrote nothing.
    QVERIFY(proc.counters().wordWrites > 0);
    // The whole memory must match: every raw word has to survive the trip through text, and
    // nothing outside the equalizer may change.
    QVERIFY(proc.memory() == before);
    QVERIFY2(imported.out.startsWith("Filter 1 (PK, band 1): "), imported.out.left(100));
    QCOMPARE(proc.counters().protocolErrors(), 0);
  }
};

// With Qt Widgets in the build this creates a QApplication, which must exist before the test that
// opens the window makes any widget.
QTEST_MAIN(TestCliEndToEnd)
#include "tst_cli.moc"
