// sonexa-measure: the audio side of `sonexa-cli measure` (sonexa-cli runs it, so the console tool itself
// links no multimedia library). `devices` lists the PC's audio outputs and inputs; `sweep` measures the
// path from an output to an input with exponential sweeps and writes the response as text. No processor
// is needed. A missing audio server or device is one line on stderr, a non-zero exit and no file.

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "measure/MeasurementFile.h"
#include "measure/qt/AudioDevices.h"
#include "measure/qt/SweepMeasurement.h"

using namespace sonexa::measure;

namespace {

// Each kind of failure has its own exit status, so a calling script can tell a bad command line
// (1) from a file problem (3), an audio problem (4) and a refused level (5) without reading the
// message.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFile = 3;
constexpr int kExitAudio = 4;  // no audio server, no such device, or the device failed
constexpr int kExitLevel = 5;  // the level check refused the measurement

const char* kUsage =
    "usage: sonexa-cli measure devices\n"
    "       sonexa-cli measure sweep [--output DEVICE] [--input DEVICE] [--length S] [--level DBFS]\n"
    "                                [--averages N] [--calibration FILE] OUT.txt\n"
    "  Plays exponential sweeps (20 Hz - 20 kHz) on the output while recording the input at 48 kHz and\n"
    "  writes the measured response (frequency in Hz and magnitude in dB, 96 points per octave).\n"
    "  --length S       sweep length in seconds, 1 to 8 (default 4)\n"
    "  --level DBFS     sweep level, -60 to 0 dBFS (default -12)\n"
    "  --averages N     sweeps averaged into one, 1 to 16 (default 1)\n"
    "  --calibration F  microphone calibration file, taken off the measurement\n"
    "  DEVICE           a name from 'sonexa-cli measure devices'; default: the system's default device\n";

// Returns the status as well as printing, so a caller can report and leave main in one statement,
// `return Usage(...)`.
int Usage(const std::string& why) {
  std::fprintf(stderr, "sonexa-cli measure: %s (see sonexa-cli measure --help)\n", why.c_str());
  return kExitUsage;
}

std::string FileErrorText(const FileError& e) {
  std::string why;
  // There is no default case: a FileProblem value added without a case here would leave the reason
  // empty.
  switch (e.problem) {
    case FileProblem::None:
      why = "no error";
      break;
    case FileProblem::CannotOpen:
      why = "cannot be read";
      break;
    case FileProblem::NoPoints:
      why = "holds no points";
      break;
    case FileProblem::NotANumber:
      why = "'" + e.detail + "' is not a number";
      break;
    case FileProblem::MissingColumn:
      why = "a frequency and a level are needed";
      break;
    case FileProblem::NoFrequencyColumn:
      why = "the header names no frequency column";
      break;
    case FileProblem::NoMagnitudeColumn:
      why = "the header names no level column";
      break;
    case FileProblem::FrequencyNotPositive:
      why = "frequency " + e.detail + " is not above 0";
      break;
    case FileProblem::FrequencyNotRising:
      why = "frequency " + e.detail + " does not rise above the one before";
      break;
    case FileProblem::CannotWrite:
      why = "cannot be written";
      break;
  }
  return e.line > 0 ? "line " + std::to_string(e.line) + ": " + why : why;
}

int ListDevices() {
  const auto outputs = OutputDevices();
  const auto inputs = InputDevices();
  // Only two empty lists count as a failure. With outputs but no inputs, or the reverse, the empty
  // list still prints its heading and the status is 0.
  if (outputs.isEmpty() && inputs.isEmpty()) {
    std::fprintf(stderr, "sonexa-cli measure: no audio devices (is an audio server running?)\n");
    return kExitAudio;
  }
  // The fields are separated by tabs, with the device name first; the "(default)" field is there
  // only for the default device.
  const auto print = [](const char* title, const QList<AudioDeviceEntry>& list) {
    std::printf("%s:\n", title);
    for (const AudioDeviceEntry& d : list)
      std::printf("  %s\t%s%s\n", qPrintable(d.name), qPrintable(d.description),
                  d.isDefault ? "\t(default)" : "");
  };
  print("outputs", outputs);
  print("inputs", inputs);
  return kExitDone;
}

// Both limits are inclusive: with 1 and 8, "8" is accepted and "8.5" gives nothing, as does text
// that does not parse. The caller words the error, since only it knows the option.
std::optional<double> Number(const QString& text, double lo, double hi) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || v < lo || v > hi) return std::nullopt;
  return v;
}

// Qt's own warnings (an audio server that cannot be reached, say) would add lines to the one-line errors
// of this program; they are shown only with SONEXA_MEASURE_DEBUG=1.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // A fatal message is always printed, because Qt ends the program after it and the reason would
  // otherwise be lost. An unset or non-numeric variable reads as 0, which keeps the rest quiet.
  if (type == QtFatalMsg || qEnvironmentVariableIntValue("SONEXA_MEASURE_DEBUG") == 1)
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

// Parses the command line, reads the calibration, and then lets the signals of SweepMeasurement
// drive the rest: its finished or failed handler settles the exit status and ends the event loop.
int main(int argc, char** argv) {
  // Installed before the application object, so that messages from its construction are filtered
  // too.
  qInstallMessageHandler(QuietMessages);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("sonexa-measure"));
  QStringList args = QCoreApplication::arguments().mid(1);
  // Help that was asked for goes to stdout with status 0; a call without arguments gets the same
  // text on stderr with status 1.
  if (args.isEmpty() || args.front() == QLatin1String("--help") || args.front() == QLatin1String("help")) {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? kExitUsage : kExitDone;
  }
  const QString verb = args.takeFirst();
  // Looked for before the verb and the other options are checked, so --help wins even on a command
  // line that is otherwise wrong.
  if (args.contains(QLatin1String("--help"))) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (verb == QLatin1String("devices")) {
    if (!args.isEmpty()) return Usage("'devices' takes no arguments");
    return ListDevices();
  }
  if (verb != QLatin1String("sweep")) return Usage("unknown measure command '" + verb.toStdString() + "'");

  SweepRequest request;
  QString outPath;
  QString calibrationPath;
  // Arguments starting with "--" are options and use up two entries, the name and its value;
  // anything else is the output file. A repeated option overwrites the earlier value, while a
  // second file is an error.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(QLatin1String("--"))) {
      if (!outPath.isEmpty()) return Usage("one output file only");
      outPath = a;
      continue;
    }
    // Every option here takes a value, so this is checked before the name is: an unknown option in
    // last place is reported as lacking a value.
    if (i + 1 >= args.size()) return Usage(a.toStdString() + " needs a value");
    // The value is taken whatever it starts with, which is what lets a negative level such as
    // `--level -12` through.
    const QString value = args[++i];
    if (a == QLatin1String("--output")) {
      request.output = value;
    } else if (a == QLatin1String("--input")) {
      request.input = value;
    } else if (a == QLatin1String("--length")) {
      const auto v = Number(value, 1, 8);
      if (!v) return Usage("--length takes 1 to 8 seconds");
      request.sweep.seconds = *v;
    } else if (a == QLatin1String("--level")) {
      const auto v = Number(value, -60, 0);
      if (!v) return Usage("--level takes -60 to 0 dBFS");
      request.sweep.levelDbfs = *v;
    } else if (a == QLatin1String("--averages")) {
      const auto v = Number(value, 1, 16);
      // The range check alone would let fractions through: 2.5 becomes 2 when cast, differs from
      // the original and is refused, while "4.0" passes as 4.
      if (!v || *v != static_cast<int>(*v)) return Usage("--averages takes a whole number from 1 to 16");
      request.averages = static_cast<int>(*v);
    } else if (a == QLatin1String("--calibration")) {
      calibrationPath = value;
    } else {
      return Usage("unknown option " + a.toStdString());
    }
  }
  if (outPath.isEmpty()) return Usage("the output file is missing");
  // Read before any audio is started, so an unusable calibration file ends the run without playing
  // a sweep.
  if (!calibrationPath.isEmpty()) {
    const auto cal = ReadCalibrationFile(calibrationPath.toStdString());
    if (!cal.ok()) {
      std::fprintf(stderr, "sonexa-cli measure: %s: %s\n", qPrintable(calibrationPath),
                   FileErrorText(cal.error).c_str());
      return kExitFile;
    }
    request.calibration = *cal.measurement;
  }
  // Drops the directory and only the last suffix: "out/room.left.txt" gives the name "room.left".
  request.name = QFileInfo(outPath).completeBaseName();

  // The handlers below capture this and the request by reference. Both are declared before the
  // measurement, so they outlive it.
  int code = kExitDone;
  SweepMeasurement measurement;
  // Progress goes to stderr, leaving stdout without output during a sweep. All three connections
  // must be made before start(), which can fail before it returns.
  QObject::connect(&measurement, &SweepMeasurement::sweepStarted,
                   [](int n, int of) { std::fprintf(stderr, "sweep %d of %d\n", n, of); });
  QObject::connect(&measurement, &SweepMeasurement::finished, [&](const Measurement& m) {
    // The file is written only here, after a completed measurement, so the failure paths never
    // create or replace it. If writing fails, the status changes to kExitFile before the loop is
    // told to stop.
    const FileError e = WriteMeasurementFile(outPath.toStdString(), m);
    if (e.problem != FileProblem::None) {
      std::fprintf(stderr, "sonexa-cli measure: %s: %s\n", qPrintable(outPath), FileErrorText(e).c_str());
      code = kExitFile;
    }
    QCoreApplication::exit(code);
  });
  QObject::connect(&measurement, &SweepMeasurement::failed, [&](SweepFailure f, const LevelReport& r) {
    std::string why;
    // Most failures are audio failures, so that status is set first; the two level refusals,
    // Clipping and NearNoiseFloor, replace it in their own cases.
    code = kExitAudio;
    switch (f) {
      case SweepFailure::NoOutputDevice:
        // An empty name means the default device was wanted, so the message asks about the audio
        // server; otherwise it repeats the name that was not found.
        why = request.output.isEmpty() ? "no audio output (is an audio server running?)"
                                       : "no audio output named '" + request.output.toStdString() + "'";
        break;
      case SweepFailure::NoInputDevice:
        why = request.input.isEmpty() ? "no audio input (is an audio server running?)"
                                      : "no audio input named '" + request.input.toStdString() + "'";
        break;
      case SweepFailure::OutputFailed:
        why = "the audio output could not play 48 kHz";
        break;
      case SweepFailure::InputFailed:
        why = "the audio input could not record 48 kHz in 16 or 32 bits";
        break;
      case SweepFailure::NothingPlayed:
        why = "the audio output played nothing";
        break;
      case SweepFailure::Stopped:
        why = "stopped";
        break;
      case SweepFailure::Clipping:
        code = kExitLevel;
        why = "the input clips: lower the sweep level or the input gain; nothing was kept";
        break;
      case SweepFailure::NearNoiseFloor: {
        code = kExitLevel;
        char buf[200];
        // The only case that uses the level report: it shows both measured levels with one
        // decimal, so the user can see how far apart they are.
        std::snprintf(buf, sizeof buf,
                      "the input during the sweep (%.1f dBFS) is within 10 dB of its noise floor (%.1f "
                      "dBFS): raise the level; nothing was kept",
                      r.signalDbfs, r.noiseDbfs);
        why = buf;
        break;
      }
    }
    std::fprintf(stderr, "sonexa-cli measure: %s\n", why.c_str());
    QCoreApplication::exit(code);
  });
  measurement.start(request);
  // When start() fails at once, the handler's call to exit() came before there was a loop to end
  // and had no effect. Entering exec() then would wait with nothing left to stop it.
  if (!measurement.running()) return code;  // failed at once, already reported
  const int exitCode = app.exec();
  // The streams were handed to deleteLater as the measurement ended, just before the loop stopped: close
  // them now, while the audio service's connection is still there. Left open until the process ends, the
  // service's client library can abort in its own thread as the connection goes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return exitCode;
}
