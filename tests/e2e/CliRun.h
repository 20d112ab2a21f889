// Runs the built sonexa-cli from an end-to-end test: the test's own event loop keeps serving the
// simulated processors it hosts while the tool runs, and the run's exit status and output come back
// whole. The test names the program with SONEXA_CLI_PATH.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace clie2e {

// Long enough for a search, a download and an upload at the test timers, with room to spare.
constexpr int kRunTimeoutMs = 30000;

struct Run {
  int exitCode = -1;  // -1: did not start, crashed or timed out
  QByteArray out;
  QString err;
  QJsonDocument json() const { return QJsonDocument::fromJson(out); }
  QJsonObject object() const { return json().object(); }
};

// Names the failure of a run in a test's message.
inline QByteArray Explain(const Run& run) {
  return "exit " + QByteArray::number(run.exitCode) + ", stderr: " + run.err.toUtf8() +
         ", stdout: " + run.out.left(400);
}

// Runs the tool with `args` at the link's test timers and serves this process's event loop until it has
// ended.
inline Run RunCli(const QStringList& args) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SONEXA_FAST_TIMERS"), QStringLiteral("1"));
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(SONEXA_CLI_PATH), args);
  Run result;
  if (!tool.waitForStarted(5000)) return result;
  if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, kRunTimeoutMs)) {
    tool.kill();
    tool.waitForFinished();
    return result;
  }
  result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  result.out = tool.readAllStandardOutput();
  result.err = QString::fromUtf8(tool.readAllStandardError());
  return result;
}

// The arguments that make the tool search only `port`.
inline QStringList OnlyPort(const QString& port) {
  return {QStringLiteral("--port"), port, QStringLiteral("--no-system-ports")};
}

}  // namespace clie2e
