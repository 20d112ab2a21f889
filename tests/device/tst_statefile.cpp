// The simulator's state file: round trip, owner-only atomic replacement, a missing file as a first start,
// and damaged files refused with the line at fault and the state handed in left untouched.

#include <sys/stat.h>

#include <QtTest>

#include "device/SimulatedProcessor.h"
#include "device/StateFile.h"
#include "link/FrameCodec.h"

using namespace sonexa;
using namespace sonexa::device;

namespace {

// Drives SaveStateFile and LoadStateFile against real files, each test in a temporary folder that
// is deleted when the test ends. EditedState builds the state to save, mostly by feeding link
// frames to a SimulatedProcessor and taking its state. The damage tests instead serialize that
// state to text, spoil one detail, write it with WriteAll and expect the load to refuse it.
// ReadAll then shows whether the load changed the file.
std::string ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

// QVERIFY returns from the enclosing function on failure, so this helper must return void. The
// file is closed, and its data flushed, when f goes out of scope, so the caller can load it
// straight away.
void WriteAll(const QString& path, const std::string& text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.data(), qint64(text.size()));
}

// A state in which every part differs from the factory one.
ProcessorState EditedState() {
  SimulatedProcessor p;
  p.receive(EncodeWordWrite(0x0010, 3));
  p.receive(EncodeWordWrite(0x1D08, 84));
  p.receive(EncodeWordWrite(AdminModeRegister, 1));
  p.receive(EncodePresetSave(7, "MY MODE 7"));
  // The space after \xFE belongs to the name and also ends the escape; without it the B would be
  // read as another hex digit.
  p.receive(EncodePresetSave(9, "A\x01\xFE B"));  // odd bytes in a name survive
  p.receive(EncodeTextWrite(SystemPasswordRegister, "010203"));
  p.receive(EncodeTextWrite(PanelPasswordRegister, "0099"));
  ProcessorState s = p.state();
  // These two parts are set on the copied state directly, not through frames. The id includes a
  // zero byte, and 65535 is the largest 16-bit word.
  s.deviceId = {0xDE, 0xAD, 0x00, 0x01};
  s.memory[kControlBlock][40] = 65535;
  return s;
}

}  // namespace

class TestStateFile : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.state");
    const ProcessorState saved = EditedState();
    std::string error;
    QVERIFY2(SaveStateFile(path.toStdString(), saved, error), error.c_str());

    ProcessorState loaded;
    QCOMPARE(LoadStateFile(path.toStdString(), loaded, error), LoadResult::Loaded);
    QVERIFY(loaded == saved);
    // The equality above would also hold if the odd bytes had been lost before saving, so the name
    // is checked against the literal too.
    QCOMPARE(loaded.presets[9].name, std::string("A\x01\xFE B"));

    // Holds passwords: owner only. No temporary file is left behind.
    struct stat st {};
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &st), 0);
    // The mask removes the file type bits that st_mode also carries.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"sim.state"});
  }

  void saveReplacesAnOlderFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.state");
    std::string error;
    ProcessorState first = InitialState({});
    QVERIFY(SaveStateFile(path.toStdString(), first, error));
    // The second state differs from the first, so a save that kept the old content would show up
    // in the comparison.
    const ProcessorState second = EditedState();
    QVERIFY(SaveStateFile(path.toStdString(), second, error));
    ProcessorState loaded;
    QCOMPARE(LoadStateFile(path.toStdString(), loaded, error), LoadResult::Loaded);
    QVERIFY(loaded == second);
  }

  void missingFileIsAFirstStart() {
    QTemporaryDir dir;
    ProcessorState s;
    std::string error;
    // Missing is a result distinct from Corrupt, so a caller can tell a first start from a damaged
    // file.
    QCOMPARE(LoadStateFile(dir.filePath("none.state").toStdString(), s, error), LoadResult::Missing);
  }

  void saveIntoMissingFolderFails() {
    QTemporaryDir dir;
    std::string error;
    // Saving does not create parent folders; it fails and explains why in error.
    QVERIFY(!SaveStateFile(dir.filePath("no/such/folder/sim.state").toStdString(), InitialState({}), error));
    QVERIFY(!error.empty());
  }

  // Damaged files are refused with the line at fault, and the state handed in stays as it was.
  void corruptFileIsRefused_data() {
    // The edit column selects one of the changes in corruptFileIsRefused. A word that matches none
    // leaves the file intact, and the row then fails because the load succeeds.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << "empty"
                           << "empty file";
    QTest::newRow("cut off") << "cut"
                             << "end line";
    QTest::newRow("other format") << "magic"
                                  << "not a simulator state";
    QTest::newRow("future version") << "version"
                                    << "version";
    QTest::newRow("word out of range") << "word"
                                       << "line 5:";
    QTest::newRow("short row") << "short"
                               << "line 5:";
    QTest::newRow("missing block") << "dropblock"
                                   << "memory block 1 missing";
    QTest::newRow("letters in password") << "password"
                                         << "line 2:";
    QTest::newRow("unknown entry") << "unknown"
                                   << "unknown entry";
    QTest::newRow("name too long") << "longname"
                                   << "preset name";
  }
  void corruptFileIsRefused() {
    QFETCH(QString, edit);
    QFETCH(QString, why);
    std::string text = SerializeState(EditedState());
    QStringList lines = QString::fromStdString(text).split('\n');
    if (edit == "empty") lines.clear();
    // Keeping the first half of the lines loses the closing end line, which is how a truncated
    // file is recognised.
    if (edit == "cut") lines = lines.mid(0, lines.size() / 2);
    // The header holds a format name and a version. This edit spoils only the name and the next
    // only the version, so each check is reached separately.
    if (edit == "magic") lines[0] = "something-else 1";
    if (edit == "version") lines[0] = "sonexa-sim-state 2";
    if (edit == "word") lines[4].replace(QRegularExpression(" \\d+$"), " 65536");
    if (edit == "short") lines[4].replace(QRegularExpression(" \\d+$"), "");
    // Index 5 is the row of memory block 1, right after the block 0 row edited above.
    if (edit == "dropblock") lines.removeAt(5);
    // Still six characters long, so the letter is the only fault.
    if (edit == "password") lines[1] = "system-password 12a456";
    if (edit == "unknown") lines.insert(3, "colour blue");
    // The name is written as hex pairs, so 21 times 41 stands for a name of 21 letters A.
    if (edit == "longname") lines[35] = "preset-name 0 " + QString("41").repeated(21);
    text = lines.join('\n').toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("sim.state");
    WriteAll(path, text);
    ProcessorState s = InitialState({});
    const ProcessorState before = s;
    std::string error;
    QCOMPARE(LoadStateFile(path.toStdString(), s, error), LoadResult::Corrupt);
    QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
    QVERIFY(QString::fromStdString(error).startsWith(path));
    // Even when the fault lies far down the file, nothing from the good lines before it may reach
    // the caller's state.
    QVERIFY(s == before);
    QCOMPARE(ReadAll(path), text);
  }
};

QTEST_MAIN(TestStateFile)
#include "tst_statefile.moc"
