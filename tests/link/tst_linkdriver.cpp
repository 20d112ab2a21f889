// The link driver: its timers follow the link controller, the serial port's bytes reach the assembler,
// and the diagnostic log and device identity go where the driver is told.

#include <QtTest>

#include "link/FrameCodec.h"
#include "link/qt/LinkDriver.h"
#include "link/tst_linkcontroller_fakes.h"
#include "model/ParameterModel.h"

using namespace sonexa;
using namespace sonexa::link;

namespace {

class RecordingLog : public DiagnosticLog {
 public:
  void appendLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class RecordingIdentity : public DeviceIdentitySink {
 public:
  void showDeviceIdentity(const std::string& hexText) override { shown = hexText; }
  std::string shown;
};

}  // namespace

class TestLinkDriver : public QObject {
  Q_OBJECT

 private slots:
  void timersAsDesigned() {
    ParameterModel model;
    linktest::RecordingView view;
    LinkDriver form(model, view);
    QCOMPARE(form.searchTimer()->interval(), 1000);
    QCOMPARE(form.sequencerTimer()->interval(), 100);
    QCOMPARE(form.holdTimer()->interval(), 20);
    for (QTimer* t : {form.searchTimer(), form.sequencerTimer(), form.holdTimer()}) QVERIFY(!t->isActive());
  }

  // The timers run exactly while the controller says so.
  void timersFollowTheController() {
    ParameterModel model;
    linktest::RecordingView view;
    linktest::RecordingPort port;
    LinkDriver form(model, view, &port);
    form.LinkBtnClick();
    QVERIFY(form.searchTimer()->isActive());
    QCOMPARE(view.status, LinkStatus::Searching);
    form.controller().SearchTick();  // no ports: the search fails at once
    QVERIFY(!form.searchTimer()->isActive());
    QCOMPARE(view.messages, std::vector<LinkMessage>{LinkMessage::ConnectFailed});
    port.Open("COM1");
    form.controller().SyncComplete();
    QVERIFY(form.holdTimer()->isActive());
    form.UnlinkClick();
    for (QTimer* t : {form.searchTimer(), form.sequencerTimer(), form.holdTimer()}) QVERIFY(!t->isActive());
    QCOMPARE(view.status, LinkStatus::Offline);
  }

  // Online and quiet, the hold timer sleeps through the ticks that only count: the same frames leave as
  // with a tick every 20 ms, each within a tick of its time, also when a write comes in the middle of a
  // sleep and when the processor stops answering; answered, the timer wakes a few times a second.
  void holdTimerSleepsWhileQuiet_data() {
    QTest::addColumn<bool>("processorAnswers");
    QTest::newRow("answered keep-alives") << true;
    QTest::newRow("silent processor: link lost") << false;
  }
  void holdTimerSleepsWhileQuiet() {
    QFETCH(bool, processorAnswers);
    struct Line {
      ParameterModel model;
      linktest::RecordingView view;
      linktest::RecordingPort port;
      LinkDriver form{model, view, &port};
      std::vector<std::pair<qint64, Bytes>> frames;  // (ms, frame)
      void record(qint64 now, bool answer) {
        for (const linktest::SentFrame& f : port.Take()) {
          frames.push_back({now, f.bytes});
          if (answer) form.controller().linkSignals().AckReceived = true;
        }
      }
    };
    Line sleeping, ticking;
    qint64 now = 0;
    sleeping.form.setClock([&now] { return now; });
    for (Line* line : {&sleeping, &ticking}) {
      line->port.Open("COM1");
      line->form.controller().SyncComplete();
      line->form.controller().linkSignals().AckReceived = true;
      line->port.Take();
    }
    const ParamAddress address = MakeAddress(0, 3);
    // The sleeping form's timer, run by hand: it fires when its interval has passed since it last started.
    qint64 due = sleeping.form.holdTimer()->interval();
    int firings = 0;
    for (now = 1; now <= 7000; ++now) {
      if (now == 1730) {
        for (Line* line : {&sleeping, &ticking}) line->form.pipeline().SetParameter(address, 7);
        if (sleeping.form.holdTimerSleepTicks() == 0)
          due = now + sleeping.form.holdTimer()->interval();
      }
      if (now % 20 == 0 && ticking.form.controller().TimerRunning(LinkTimer::Hold))
        ticking.form.controller().HoldTick();
      if (now == due && sleeping.form.holdTimer()->isActive()) {
        sleeping.form.holdTimerFired();
        ++firings;
        due = now + sleeping.form.holdTimer()->interval();
      }
      sleeping.record(now, processorAnswers);
      ticking.record(now, processorAnswers);
    }
    QVERIFY(ticking.frames.size() >= (processorAnswers ? 7u : 2u));
    if (!processorAnswers) QCOMPARE(ticking.view.messages, std::vector<LinkMessage>{LinkMessage::LinkLost});
    QCOMPARE(sleeping.frames.size(), ticking.frames.size());
    for (std::size_t i = 0; i < ticking.frames.size(); ++i) {
      QCOMPARE(sleeping.frames[i].second, ticking.frames[i].second);
      QVERIFY2(std::abs(sleeping.frames[i].first - ticking.frames[i].first) < 20,
               qPrintable(QStringLiteral("frame %1 at %2 ms, with ticks at %3 ms")
                              .arg(i)
                              .arg(sleeping.frames[i].first)
                              .arg(ticking.frames[i].first)));
    }
    QCOMPARE(sleeping.view.status, ticking.view.status);
    QCOMPARE(sleeping.view.messages, ticking.view.messages);
    // Answered, it sleeps between keep-alives; unanswered, a write waits and the timer ticks.
    if (processorAnswers) QVERIFY2(firings < 40, qPrintable(QString::number(firings)));
  }

  void logAndIdentityGoWhereTheFormIsTold() {
    ParameterModel model;
    linktest::RecordingView view;
    LinkDriver form(model, view);
    RecordingLog log;
    RecordingIdentity identity;
    form.setDiagnosticLog(&log);
    form.setDeviceIdentitySink(&identity);

    form.assembler().OnBytesReceived(EncodeFrame(CmdRead, DeviceIdRegister, Bytes{0x0A, 0x1B, 0x2C, 0x3D}),
                                     10);
    QCOMPARE(identity.shown, std::string("0A1B2C3D"));

    Bytes spoilt = EncodeFrame(CmdRead, MakeAddress(5, 3), Bytes{1, 0});
    spoilt.back() ^= 0xFF;
    form.assembler().OnBytesReceived(spoilt, 20);
    bool reported = false;
    for (const std::string& line : log.lines) reported = reported || line.find("校验数据匹配不一致:") == 0;
    QVERIFY(reported);
    QCOMPARE(model.image().device(5, 3), 0);  // reported and dropped
    form.setDiagnosticLog(nullptr);
    form.setDeviceIdentitySink(nullptr);
  }
};

QTEST_MAIN(TestLinkDriver)
#include "tst_linkdriver.moc"
