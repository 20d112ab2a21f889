// The hidden link form: its timers follow the link controller, the serial port's bytes reach the
// assembler, and the diagnostic log and device identity go where the form is told.

#include <QtTest>

#include "link/FrameCodec.h"
#include "link/qt/LinkForm.h"
#include "link/tst_linkcontroller_fakes.h"
#include "model/ParameterModel.h"

using namespace sonexa;
using namespace sonexa::link;

namespace {

// Keeps the log lines in arrival order, so a test can search them after the bytes have been fed
// in.
class RecordingLog : public DiagnosticLog {
 public:
  void appendLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// Holds the last identity text it was given; an earlier one is overwritten.
class RecordingIdentity : public DeviceIdentitySink {
 public:
  void showDeviceIdentity(const std::string& hexText) override { shown = hexText; }
  std::string shown;
};

}  // namespace

// Works on the real form with a recording view. Ticks are called by hand on the controller, so no
// test waits for a timer to fire.
class TestSerialLinkForm : public QObject {
  Q_OBJECT

 private slots:
  // The 20 ms hold interval makes 50 hold ticks a second, the rate on which the keep-alive and
  // silence counts rest. No timer may run before a click.
  void formAsDesigned() {
    ParameterModel model;
    linktest::RecordingView view;
    LinkForm form(model, view);
    QCOMPARE(form.objectName(), QStringLiteral("TForm3"));
    QCOMPARE(form.windowTitle(), QStringLiteral("系统"));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.timer1()->interval(), 1000);
    QCOMPARE(form.timer2()->interval(), 100);
    QCOMPARE(form.holdTimer()->interval(), 20);
    for (QTimer* t : {form.timer1(), form.timer2(), form.holdTimer()}) QVERIFY(!t->isActive());
  }

  // The timers run exactly while the controller says so.
  void timersFollowTheController() {
    ParameterModel model;
    linktest::RecordingView view;
    linktest::RecordingPort port;
    LinkForm form(model, view, &port);
    form.LinkBtnClick();
    QVERIFY(form.timer1()->isActive());
    QCOMPARE(view.status, LinkStatus::Searching);
    form.controller().Timer1Tick();  // no ports: the search fails at once
    QVERIFY(!form.timer1()->isActive());
    QCOMPARE(view.messages, std::vector<LinkMessage>{LinkMessage::ConnectFailed});
    port.Open("COM1");
    // Puts the controller online without a search or a download; the hold timer must start from
    // the state change alone.
    form.controller().Transition(SyncComplete);
    QVERIFY(form.holdTimer()->isActive());
    form.UnlinkClick();
    for (QTimer* t : {form.timer1(), form.timer2(), form.holdTimer()}) QVERIFY(!t->isActive());
    QCOMPARE(view.status, LinkStatus::Offline);
  }

  void logAndIdentityGoWhereTheFormIsTold() {
    ParameterModel model;
    linktest::RecordingView view;
    LinkForm form(model, view);
    RecordingLog log;
    RecordingIdentity identity;
    form.setDiagnosticLog(&log);
    form.setDeviceIdentitySink(&identity);

    // The four data bytes must reach the sink in frame order as upper-case hex, with the leading
    // zero of 0x0A kept.
    form.assembler().OnBytesReceived(EncodeFrame(CmdRead, DeviceIdRegister, Bytes{0x0A, 0x1B, 0x2C, 0x3D}),
                                     10);
    QCOMPARE(identity.shown, std::string("0A1B2C3D"));

    Bytes spoilt = EncodeFrame(CmdRead, MakeAddress(5, 3), Bytes{1, 0});
    // Inverting the last byte makes the frame fail its check. The data {1, 0} mean value 1, low
    // byte first, so a 0 left at block 5, index 3 shows that nothing was stored.
    spoilt.back() ^= 0xFF;
    form.assembler().OnBytesReceived(spoilt, 20);
    bool reported = false;
    // Other lines may be logged as well, so one line starting with this text is enough.
    for (const std::string& line : log.lines) reported = reported || line.find("校验数据匹配不一致:") == 0;
    QVERIFY(reported);
    QCOMPARE(model.image().device(5, 3), 0);  // reported and dropped
    // The log and the identity sink are declared after the form and so destroyed before it. Taking
    // them back here keeps the form from holding dangling pointers while it is torn down.
    form.setDiagnosticLog(nullptr);
    form.setDeviceIdentitySink(nullptr);
  }
};

QTEST_MAIN(TestSerialLinkForm)
#include "tst_seriallinkform.moc"
