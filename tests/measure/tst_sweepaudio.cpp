// `sonexa-cli measure` end to end on the suite's private PulseAudio: the sweep is played into a LADSPA
// low-pass sink (the SDK's example filter, a known response) whose null sink's monitor is recorded, and
// the measured magnitude must match the filter's own response within 1 dB from 50 Hz to 15 kHz. The
// filter's response is taken by running the same plugin here on an impulse. Without a PulseAudio server
// (or without the plugin) the test skips. Also: a missing device or server and a failed level check give
// one line, a non-zero exit and no file.

#include <dlfcn.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <complex>
#include <numbers>

#if __has_include(<ladspa.h>)
#include <ladspa.h>
#define SONEXA_HAVE_LADSPA 1
#endif

#include "measure/MeasurementFile.h"

using namespace sonexa::measure;

namespace {

constexpr double kCutoffHz = 2000;
const char* kPlugin = "/usr/lib/ladspa/filter.so";

struct Run {
  int exitCode = -1;
  QString err;
};

Run RunCli(const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SONEXA_CLI_PATH), args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromLocal8Bit(p.readAllStandardError())};
}

QString Pactl(const QStringList& args, bool* ok = nullptr) {
  QProcess p;
  p.start(QStringLiteral("pactl"), args);
  const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (ok) *ok = done;
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

#ifdef SONEXA_HAVE_LADSPA
// The plugin's impulse response, run here at 48 kHz, as dB at each frequency.
std::optional<std::vector<double>> PluginResponse(const std::vector<double>& frequencies) {
  void* lib = dlopen(kPlugin, RTLD_NOW);
  if (!lib) return std::nullopt;
  auto descriptorOf = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(lib, "ladspa_descriptor"));
  const LADSPA_Descriptor* d = nullptr;
  for (unsigned long i = 0; descriptorOf && (d = descriptorOf(i)); ++i)
    if (std::string(d->Label) == "lpf") break;
  if (!d) return std::nullopt;
  LADSPA_Handle h = d->instantiate(d, 48000);
  constexpr unsigned long n = 65536;
  std::vector<LADSPA_Data> in(n, 0.0f), out(n, 0.0f);
  in[0] = 1.0f;
  LADSPA_Data cutoff = kCutoffHz;
  for (unsigned long port = 0; port < d->PortCount; ++port) {
    const auto kind = d->PortDescriptors[port];
    if (LADSPA_IS_PORT_CONTROL(kind))
      d->connect_port(h, port, &cutoff);
    else if (LADSPA_IS_PORT_INPUT(kind))
      d->connect_port(h, port, in.data());
    else
      d->connect_port(h, port, out.data());
  }
  if (d->activate) d->activate(h);
  d->run(h, n);
  d->cleanup(h);
  std::vector<double> db;
  for (double f : frequencies) {
    std::complex<double> sum = 0, step = std::polar(1.0, -2 * std::numbers::pi * f / 48000), w = 1;
    for (unsigned long i = 0; i < n; ++i, w *= step) sum += static_cast<double>(out[i]) * w;
    db.push_back(20 * std::log10(std::abs(sum)));
  }
  return db;
}
#endif

}  // namespace

class SweepAudioTest : public QObject {
  Q_OBJECT

 private:
  QStringList modules_;
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    bool ok = false;
    Pactl({QStringLiteral("info")}, &ok);
    if (!ok) QSKIP("no PulseAudio server: the sweep is not measured end to end (run under scripts/test.sh)");
#ifndef SONEXA_HAVE_LADSPA
    QSKIP("no LADSPA header (Debian ladspa-sdk): the known filter cannot be run");
#else
    if (!QFile::exists(QString::fromLatin1(kPlugin))) QSKIP("no LADSPA example filter (Debian ladspa-sdk)");
    // A 48 kHz null sink, the low-pass in front of it, and its monitor as an ordinary recording source.
    for (const QStringList& args :
         {QStringList{"load-module", "module-null-sink", "sink_name=sonexa_measure_null", "rate=48000",
                      "channels=1"},
          QStringList{"load-module", "module-ladspa-sink", "sink_name=sonexa_measure_eq",
                      "sink_master=sonexa_measure_null", "plugin=filter", "label=lpf",
                      QStringLiteral("control=%1").arg(kCutoffHz)},
          QStringList{"load-module", "module-remap-source", "source_name=sonexa_measure_mic",
                      "master=sonexa_measure_null.monitor"}}) {
      const QString index = Pactl(args, &ok);
      QVERIFY2(ok, qPrintable(args.join(' ')));
      modules_.prepend(index);
    }
#endif
  }

  void cleanupTestCase() {
    for (const QString& m : modules_) Pactl({QStringLiteral("unload-module"), m});
  }

  void devicesListsTheFilterAndTheMicrophone() {
    QProcess p;
    p.start(QStringLiteral(SONEXA_CLI_PATH), {"measure", "devices"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(out.contains("sonexa_measure_eq") && out.contains("sonexa_measure_mic"), qPrintable(out));
  }

  void sweepThroughAKnownFilterMeasuresItsResponse() {
#ifdef SONEXA_HAVE_LADSPA
    const QString file = dir_.filePath("lpf.txt");
    const Run run =
        RunCli({"measure", "sweep", "--output", "sonexa_measure_eq", "--input", "sonexa_measure_mic",
                "--length", "2", "--level", "-12", "--averages", "2", file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const auto read = ReadMeasurementFile(file.toStdString());
    QVERIFY(read.ok());
    const Measurement& m = *read.measurement;
    QCOMPARE(m.name, std::string("lpf"));
    // At least 48 points per octave over 20 Hz .. 20 kHz.
    QVERIFY(m.frequencyHz.size() >= 48 * 10);
    const auto known = PluginResponse(m.frequencyHz);
    QVERIFY(known);
    double worst = 0;
    double at = 0;
    for (std::size_t i = 0; i < m.frequencyHz.size(); ++i) {
      if (m.frequencyHz[i] < 50 || m.frequencyHz[i] > 15000) continue;
      const double error = std::fabs(m.magnitudeDb[i] - (*known)[i]);
      if (error > worst) worst = error, at = m.frequencyHz[i];
    }
    qInfo("largest difference from the filter's response, 50 Hz .. 15 kHz: %.2f dB at %.0f Hz", worst, at);
    QVERIFY2(worst <= 1.0, qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(worst).arg(at)));
#endif
  }

  void refusalsKeepNoFile_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("noServer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("no such output") << QStringList{"--output", "no_such_sink"} << false << 4
                                    << "no audio output named";
    QTest::newRow("no such input") << QStringList{"--input", "no_such_source"} << false << 4
                                   << "no audio input named";
    QTest::newRow("no audio server") << QStringList{} << true << 4 << "no audio output";
    // The sine source plays the same before and during the sweep: the level check refuses it.
    QTest::newRow("input within 10 dB of its noise floor")
        << QStringList{"--output", "sonexa_measure_null", "--input", "sonexa_sine", "--length", "1"} << false
        << 5 << "within 10 dB of its noise floor";
  }
  void refusalsKeepNoFile() {
    QFETCH(QStringList, args);
    QFETCH(bool, noServer);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (noServer) env.insert("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    const QString file = dir_.filePath("refused.txt");
    const Run run = RunCli(QStringList{"measure", "sweep"} + args + QStringList{file}, env);
    // The standard error goes with a wrong exit: a crash of the measuring program shows there.
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit code %1, expected %2; standard error:\n%3")
                                                      .arg(run.exitCode)
                                                      .arg(exitCode)
                                                      .arg(run.err)));
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QCOMPARE(run.err.trimmed().split('\n').filter(QStringLiteral("sonexa-cli")).size(), 1);
    QVERIFY(!run.err.trimmed().split('\n').last().isEmpty());
    QVERIFY(!QFile::exists(file));
  }

  void badCommandLinesAreRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("length too long") << QStringList{"sweep", "--length", "9", "x.txt"};
    QTest::newRow("averages not whole") << QStringList{"sweep", "--averages", "1.5", "x.txt"};
    QTest::newRow("level above full scale") << QStringList{"sweep", "--level", "3", "x.txt"};
    QTest::newRow("no file") << QStringList{"sweep"};
    QTest::newRow("unknown option") << QStringList{"sweep", "--speed", "2", "x.txt"};
    QTest::newRow("unknown command") << QStringList{"noise"};
  }
  void badCommandLinesAreRefused() {
    QFETCH(QStringList, args);
    const Run run = RunCli(QStringList{"measure"} + args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.trimmed().count('\n'), 0);
  }
};

QTEST_GUILESS_MAIN(SweepAudioTest)
#include "tst_sweepaudio.moc"
