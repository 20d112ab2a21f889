// One run of the console tool: checks what can be checked without the processor, finds the processor and
// reads its memory, does the command's work through the window's own link and write path, says goodbye
// with the disconnect frame while the link is up, and reports an exit code. Results go to standard
// output, errors to standard error as one line.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "ConsoleLinkView.h"
#include "cli/CommandLine.h"
#include "cli/EqFit.h"
#include "cli/ParameterAccess.h"
#include "link/qt/LinkDriver.h"
#include "model/ParameterModel.h"
#include "presets/FilterText.h"
#include "presets/ParameterFolder.h"

namespace sonexa::cli {

struct SessionOptions {
  bool showProgress = false;  // standard error is a terminal
  bool fastTimers = false;    // SONEXA_FAST_TIMERS: shorter link timer intervals, same tick counts
  // Where results and the error line go instead of standard output and standard error (one session of
  // many keeps them for the summary); the error comes without the "sonexa-cli: " in front.
  std::function<void(const std::string& line)> output;
  std::function<void(const std::string& error)> errorOutput;
};

class CliSession : public QObject {
  Q_OBJECT

 public:
  CliSession(const Command& command, const SessionOptions& options, QObject* parent = nullptr);

  // Starts the work; `finished` follows from the event loop.
  void start();

 signals:
  void finished(int exitCode);

 private:
  // Checks made before any port is opened; false when the session has already finished.
  bool checkBeforeConnecting();
  void onLinkStepped();
  // Runs `next` as soon as `condition` holds (checked now and after everything the link handles).
  void await(std::function<bool()> condition, std::function<void()> next);
  void whenLineFree(std::function<void()> next);
  bool lineFree();
  void finish(int exitCode, const std::string& error = {});
  void print(const std::string& text);

  void onOnline();
  void get();
  void set();
  void backup();
  void restore();
  void presetLoad();
  void presetSave();
  void eqExport();
  void eqImport();
  void eqFit();

  // Makes the window's selection that of `selection` and pulls the view image for it.
  void showPage(const SelectionState& selection);
  // The parameter the command names, with its page shown; nothing (the session finished) without one.
  std::optional<ParameterRef> showTarget();
  std::string presetText(int number) const;

  Command command_;
  SessionOptions options_;
  ParameterModel model_;
  ConsoleLinkView view_;
  link::LinkDriver driver_;
  std::function<bool()> condition_;
  std::function<void()> next_;
  bool done_ = false;
  int outputMode_ = 0;
  presets::ReadResult restoreFile_;
  presets::FilterTextRead filterText_;
  std::optional<EqFitFiles> fitFiles_;
};

}  // namespace sonexa::cli
