// The simulator tool run as a separate process: it names its port, serves, saves its state on SIGTERM,
// and refuses a damaged state file or a bad option before serving.

#include <signal.h>

#include <QProcess>
#include <QSerialPort>
#include <QtTest>

#include "DeviceAnswers.h"
#include "device/StateFile.h"
#include "link/FrameCodec.h"

using namespace sonexa;
using namespace sonexa::device;
using sonexa::device::test::Concat;

namespace {

// The tool sits next to the tests in the build tree.
QString ToolPath() {
  return QCoreApplication::applicationDirPath() + "/../app/sonexa-sim";
}

QByteArray Qb(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

}  // namespace

class TestSimTool : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(QFileInfo(ToolPath()).isExecutable(), qPrintable("sonexa-sim not built at " + ToolPath()));
  }

  // Serves on the port it names first, and keeps what the program changed when told to stop.
  void servesAndSavesOnTermination() {
    QTemporaryDir dir;
    const QString state = dir.filePath("sim.state");
    QProcess tool;
    tool.start(ToolPath(), {"--state", state, "--admin", "1"});
    QVERIFY(tool.waitForStarted());
    QVERIFY(tool.waitForReadyRead(10000));
    const QString path = QString::fromUtf8(tool.readLine()).trimmed();
    QVERIFY2(path.startsWith("/dev/"), qPrintable(path));

    QSerialPort port(path);
    port.setBaudRate(QSerialPort::Baud115200);
    QVERIFY(port.open(QIODevice::ReadWrite));
    port.write(
        Qb(Concat({EncodeLinkControl(LinkConnect), EncodeTextWrite(SystemPasswordRegister, "314159")})));
    QByteArray got;
    QDeadlineTimer deadline(5000);
    while (got.size() < 4 && !deadline.hasExpired() && port.waitForReadyRead(100)) got += port.readAll();
    QCOMPARE(got, QByteArray("\xEE\xBB\xEE\xBB"));
    port.close();

    ::kill(pid_t(tool.processId()), SIGTERM);
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);

    ProcessorState saved;
    std::string error;
    QCOMPARE(LoadStateFile(state.toStdString(), saved, error), LoadResult::Loaded);
    QCOMPARE(saved.systemPassword, std::string("314159"));
    QCOMPARE(int(saved.memory[kControlBlock][AddressIndex(AdminModeRegister)]), 1);
  }

  // A damaged state file stops the tool before it serves, and is left exactly as it was.
  void refusesACorruptStateFile() {
    QTemporaryDir dir;
    const QString state = dir.filePath("sim.state");
    QFile f(state);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("sonexa-sim-state 1\nsystem-password 123456\n");
    f.close();
    QProcess tool;
    tool.start(ToolPath(), {"--state", state});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(state));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("sonexa-sim-state 1\nsystem-password 123456\n"));
  }

  void refusesABadOption() {
    QProcess tool;
    tool.start(ToolPath(), {"--drop-ack", "many"});
    QVERIFY(tool.waitForFinished(10000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains("--drop-ack"));
  }
};

QTEST_MAIN(TestSimTool)
#include "tst_simtool.moc"
