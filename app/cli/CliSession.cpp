// The console tool's run of one command; see CliSession.h.
#include "CliSession.h"

#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/JsonText.h"
#include "cli/ParameterAccess.h"
#include "cli/SetupDiff.h"
#include "model/PageSelection.h"
#include "model/Registers.h"
#include "presets/EqImport.h"
#include "link/qt/PacingChoice.h"
#include "presets/ParameterFile.h"

namespace sonexa::cli {
namespace {

namespace fs = std::filesystem;

// Intervals of the search, sequencer and hold timers under SONEXA_FAST_TIMERS. A port has one search
// interval to answer the connect request: 400 ms leaves room for a test process that serves the simulated
// processor between building windows of its own under the sanitizers.
constexpr int kFastSearchMs = 400;
constexpr int kFastSequencerMs = 25;
constexpr int kFastHoldMs = 10;

// Why a file to be written cannot be: its folder is missing, or the path is a folder. Empty when it can
// be tried.
std::string UnwritableReason(const std::string& file) {
  std::error_code ec;
  const fs::path path(file);
  if (fs::is_directory(path, ec)) return file + " is a folder";
  // A bare name such as room.txt has no parent path, so the current folder is tested in its place;
  // out/room.txt tests out.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return file + ": the folder " + folder.string() + " does not exist";
  return {};
}

// A lost link is named as such whatever was going on. Other messages are told apart by the last
// activity, which the view keeps through Offline and None, so the text still names the work that
// was cut short.
std::string FailureText(link::LinkMessage message, link::LinkStatus activity) {
  if (message == link::LinkMessage::LinkLost) return "the link to the processor was lost";
  switch (activity) {
    case link::LinkStatus::Searching:
      return "no processor found";
    case link::LinkStatus::Uploading:
      return "the processor stopped answering during the upload";
    default:
      return "the processor stopped answering while its memory was read";
  }
}

}  // namespace

// The driver takes the model and the view, so both have to be declared before it in the class:
// members are built in declaration order and destroyed in reverse.
CliSession::CliSession(const Command& command, const SessionOptions& options, QObject* parent)
    : QObject(parent),
      command_(command),
      options_(options),
      view_(options.showProgress),
      driver_(model_, view_) {}

// When a check fails, finish() has already scheduled the signal, and start() leaves without
// touching the link. Otherwise ports, intervals and pacing are set before the click that begins
// the search.
void CliSession::start() {
  if (!checkBeforeConnecting()) return;
  link::SerialLinkPort& port = driver_.serialPort();
  port.setListSystemPorts(command_.systemPorts);
  QStringList extra;
  for (const std::string& path : command_.ports) extra.append(QString::fromStdString(path));
  port.setExtraPorts(extra);
  if (options_.fastTimers) driver_.setIntervals(kFastSearchMs, kFastSequencerMs, kFastHoldMs);
  driver_.setPacing(link::ChoosePacing(command_.classicPacing));
  // Connected before the click so that no step of the link goes unseen; each one makes the pending
  // wait test its condition again.
  connect(&driver_, &link::LinkDriver::stepped, this, &CliSession::onLinkStepped);
  driver_.LinkBtnClick();
  await([this] { return driver_.controller().Online(); }, [this] { onOnline(); });
}

// Works from the command and its files alone. What it reads is kept in restoreFile_, filterText_
// and fitFiles_ for the steps after the download, so those steps do not read the files again.
bool CliSession::checkBeforeConnecting() {
  switch (command_.verb) {
    case Verb::Diff:
    case Verb::Restore:
      // A damaged file is refused before the processor hears anything, not even a connect.
      restoreFile_ = presets::ReadParameterFileAt(command_.file);
      if (restoreFile_.status != presets::LoadStatus::Loaded) {
        finish(kExitFile, "restore refused, nothing sent: " + restoreFile_.detail);
        return false;
      }
      return true;
    case Verb::Backup:
    case Verb::EqExport:
      if (const std::string why = UnwritableReason(command_.file); !why.empty()) {
        finish(kExitFile, why);
        return false;
      }
      return true;
    case Verb::EqImport: {
      std::string text;
      if (const int error = presets::ReadWholeFile(command_.file, text); error != 0) {
        finish(kExitFile, command_.file + ": " + std::generic_category().message(error));
        return false;
      }
      filterText_ = presets::ReadFilterText(text);
      if (!filterText_.ok()) {
        finish(kExitFile, command_.file + ": " + presets::DescribeError(*filterText_.error));
        return false;
      }
      // Whether the page can take the text does not depend on the processor's memory.
      const presets::EqImportResult plan = presets::PlanEqImport(
          filterText_.text.filters, InfoOf(*command_.page).templateBlock, ParameterImage());
      // Tested against a default image, and the plan itself is dropped: only a refusal matters
      // here. eqImport() plans again from the processor's memory, and the writes come from that
      // plan.
      if (!plan.ok()) {
        finish(kExitFile, command_.file + ": " + presets::DescribeImportError(*plan.error));
        return false;
      }
      return true;
    }
    case Verb::EqFit: {
      // The files, the options and whether the measurement covers the range are judged before the
      // processor hears anything.
      EqFitFilesRead read = ReadEqFitFiles(command_.fit);
      if (!read.files) {
        finish(kExitFile, read.error);
        return false;
      }
      if (!command_.fit.output.empty()) {
        if (const std::string why = UnwritableReason(command_.fit.output); !why.empty()) {
          finish(kExitFile, why);
          return false;
        }
      }
      const int block = InfoOf(*command_.page).templateBlock;
      // The null image means the trial knows nothing of bands already in use; eqFit() builds the
      // request again with the real memory.
      autoeq::FitRequest trial = BuildFitRequest(command_.fit, *read.files, block, nullptr);
      trial.settings.maxBands = 1;  // only the checks: one band is quick
      const autoeq::FitResult checked = autoeq::FitEq(trial);
      if (!checked.ok()) {
        finish(FitRefusalStatus(*checked.error),
               command_.fit.measurement + ": " + autoeq::DescribeFitError(*checked.error) + "; nothing sent");
        return false;
      }
      fitFiles_ = std::move(read.files);
      return true;
    }
    default:
      return true;
  }
}

// Holds one wait at a time: a new call replaces the pending one. The condition is tested at once,
// so next may run before await() returns, and callers therefore make it their last act.
void CliSession::await(std::function<bool()> condition, std::function<void()> next) {
  condition_ = std::move(condition);
  next_ = std::move(next);
  onLinkStepped();
}

// Runs for each step of the link and for each new wait. A failure is looked at before the
// condition, so a broken link ends the session with kExitLink and the waiting step does not run on
// it.
void CliSession::onLinkStepped() {
  if (done_) return;
  if (view_.failure()) {
    std::string text = FailureText(*view_.failure(), view_.lastActivity());
    // A network port says why it gave nothing: refused, no answer from the host, or a dropped connection.
    std::string why;
    // With two ports that both report a problem, the text becomes for example: no processor found
    // (A: x; B: y). Ports without a problem add nothing, and with none at all the brackets are
    // left out.
    for (const std::string& port : command_.ports) {
      const std::string problem = driver_.serialPort().problemWith(port);
      if (!problem.empty()) why += (why.empty() ? "" : "; ") + port + ": " + problem;
    }
    if (!why.empty()) text += " (" + why + ")";
    finish(kExitLink, text);
    return;
  }
  if (condition_ && condition_()) {
    // Both members are emptied before the step runs, since the step often calls await() and sets
    // them anew; emptying them afterwards would wipe out that new wait. The local copy keeps the
    // running function alive while next_ is overwritten.
    condition_ = nullptr;
    std::function<void()> next = std::move(next_);
    next_ = nullptr;
    next();
  }
}

// An empty queue is not enough: the frame sent last may still lack its acknowledgement, which
// AckReceived covers. Online rules out the time when a download or upload is running.
bool CliSession::lineFree() {
  return driver_.controller().Online() && driver_.controller().linkSignals().AckReceived &&
         driver_.pipeline().Queue().Empty();
}

// On a line already free, next runs before this returns. Called right after queuing writes, it
// serves as the wait for their acknowledgement.
void CliSession::whenLineFree(std::function<void()> next) {
  await([this] { return lineFree(); }, std::move(next));
}

void CliSession::print(const std::string& text) {
  view_.endProgress();
  if (options_.output) return options_.output(text);
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The first call decides the exit code and later ones return at once, so finished is emitted once
// per session. done_ is set before the goodbye, so link steps raised by it start nothing.
void CliSession::finish(int exitCode, const std::string& error) {
  if (done_) return;
  done_ = true;
  condition_ = nullptr;
  next_ = nullptr;
  view_.endProgress();
  if (!error.empty() && options_.errorOutput) {
    options_.errorOutput(error);
  } else if (!error.empty()) {
    std::fprintf(stderr, "sonexa-cli: %s\n", error.c_str());
  }
  link::LinkController& link = driver_.controller();
  if (link.Online()) {
    // Goodbye to the processor, and make sure the frame has left before the program ends.
    driver_.UnlinkClick();
    driver_.serialPort().Drain();
  } else {
    // Without a link there is no goodbye to send, but a search or transfer may be under way;
    // stopping the timers keeps it from going on after the result.
    for (link::LinkTimer timer :
         {link::LinkTimer::Search, link::LinkTimer::Sequencer, link::LinkTimer::Hold})
      link.StopTimer(timer);
  }
  // Emitted from the event loop, not from here: finish() can run inside start(), before exec(),
  // when a call to exit() would have no effect. The delay also lets the calling step return first.
  QTimer::singleShot(0, this, [this, exitCode] { emit finished(exitCode); });
}

void CliSession::showPage(const SelectionState& selection) {
  model_.selection() = selection;
  model_.pullView(selection.OutputMode);
}

// The target is tried as an address first, then as an id, and whatever is left is looked up as a
// name. Id and name lookups use outputMode_, so this has to run after onOnline() has read it. On
// nullopt the session is finished and the caller just returns.
std::optional<ParameterRef> CliSession::showTarget() {
  const std::optional<ParamAddress> address = ParseAddress(command_.target);
  const Lookup lookup = address ? FindByAddress(*address)
                        : IsParameterId(command_.target)
                            ? FindById(command_.target, outputMode_)
                            : FindByName(command_.target, command_.page, outputMode_);
  if (!lookup.ref) {
    finish(kExitUsage, lookup.error);
    return std::nullopt;
  }
  showPage(lookup.ref->selection);
  return lookup.ref;
}

std::string CliSession::presetText(int number) const {
  const std::string& name = model_.stores().PresetNames[static_cast<std::size_t>(number)];
  if (command_.json)
    return JsonObject({{"number", JsonString(PresetDisplayNumber(number))}, {"name", JsonString(name)}});
  return "preset " + PresetDisplayNumber(number) + ": " + name;
}

void CliSession::onOnline() {
  view_.endProgress();
  // Taken from the processor before any verb runs, because target lookups and page selections
  // depend on it.
  outputMode_ = OutputModeFromImage(model_.image().device(0, kOutputModeIndex));
  switch (command_.verb) {
    case Verb::Get:
      return get();
    case Verb::Set:
      return set();
    case Verb::Dump:
      print(ReadingsJson(ReadAllIds(model_.image(), model_.stores())));
      return finish(kExitDone);
    case Verb::Backup:
      return backup();
    case Verb::Restore:
      return restore();
    case Verb::Presets:
      print(PresetsJson(model_.stores(), model_.image().device(kControlBlock, AddressIndex(PresetRegister))));
      return finish(kExitDone);
    case Verb::PresetLoad:
      return presetLoad();
    case Verb::PresetSave:
      return presetSave();
    case Verb::EqExport:
      return eqExport();
    case Verb::EqImport:
      return eqImport();
    case Verb::Diff: {
      // The file over the processor's memory (its blocks 25..29 stay the processor's) against the memory.
      const ParameterImage file = ImageWithWords(model_.image(), presets::FileWords(restoreFile_.file.entries));
      const std::vector<Difference> differences = DiffSetups(file, model_.image(), model_.stores());
      std::string text = command_.json ? DifferencesJson(differences) : DifferencesText(differences);
      // The text form can bring its own line end and print() adds one, so one is taken off. If
      // nothing is left to print, the exit code alone gives the answer.
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (!text.empty()) print(text);
      return finish(differences.empty() ? kExitDone : kExitDifferent);
    }
    case Verb::EqFit:
      return eqFit();
    case Verb::Help:
    case Verb::List:
      return finish(kExitDone);
  }
}

void CliSession::get() {
  const std::optional<ParameterRef> ref = showTarget();
  if (!ref) return;
  print(ReadingJson(ReadParameter(*ref, model_.image(), model_.stores())));
  finish(kExitDone);
}

// Three stages: plan the value, write it once the line is free, then wait until the line is free
// again, which means the write was acknowledged. Only then is the reading printed, taken from the
// model's image.
void CliSession::set() {
  const std::optional<ParameterRef> target = showTarget();
  if (!target) return;
  const ParameterRef ref = *target;
  // Judged again against the processor's memory (a shelf band's Q has the narrower range).
  const ValuePlan plan = PlanValue(ref, command_.value, model_.image());
  // An unset raw means a refusal; the raw value 0 is a proper value and passes.
  if (!plan.raw) return finish(kExitUsage, plan.error + "; nothing sent");
  const ParamAddress slot = SlotAddress(ref, model_.image());
  const int raw = *plan.raw;
  whenLineFree([this, ref, slot, raw] {
    // Paced: the line counts as busy until the processor acknowledges this write.
    driver_.pipeline().SetParameterPaced(slot, raw);
    whenLineFree([this, ref] {
      const Reading reading = ReadParameter(ref, model_.image(), model_.stores());
      print(command_.json ? ReadingJson(reading)
                          : (!reading.id.empty()    ? reading.id
                             : reading.name.empty() ? AddressText(reading.address)
                                                    : reading.name) +
                                " = " + reading.text + " (raw " + std::to_string(reading.raw) + ", " +
                                AddressText(reading.address) + ")");
      finish(kExitDone);
    });
  });
}

void CliSession::backup() {
  const presets::SaveResult saved =
      presets::WriteFileAtomically(command_.file, presets::SerializeParameterFile(model_.image()));
  if (saved.status != presets::SaveStatus::Saved)
    return finish(kExitFile, "backup not saved: " + saved.detail);
  print(command_.json ? JsonObject({{"backup", JsonString(command_.file)}}) : "saved " + command_.file);
  finish(kExitDone);
}

void CliSession::restore() {
  // The processor's blocks 25..29 are in the image from the download; the file's blocks 0..24 and input
  // select go over it, then everything goes up.
  model_.storeGroup(presets::FileWords(restoreFile_.file.entries), ChangeCause::FileLoad);
  driver_.controller().UploadAll();
  // The condition is tested at once, so this relies on UploadAll() having taken the controller out
  // of Online when it returns; Online comes back when the upload is complete.
  await([this] { return driver_.controller().Online(); },
        [this] {
          print(command_.json ? JsonObject({{"restored", JsonString(command_.file)}})
                              : "restored " + command_.file);
          finish(kExitDone);
        });
}

// The line has to be free first: a load still in the queue would leave the controller Online, and
// the wait below would end with the old preset in memory.
void CliSession::presetLoad() {
  whenLineFree([this] {
    // On a free line the load goes out at once and its acknowledgement starts a fresh download.
    model_.selection() = SelectionState();
    driver_.pipeline().SetParameter(PresetRegister, command_.preset);
    await([this] { return driver_.controller().Online(); },
          [this] {
            print(presetText(model_.image().device(kControlBlock, AddressIndex(PresetRegister))));
            finish(kExitDone);
          });
  });
}

void CliSession::presetSave() {
  if (model_.image().device(kControlBlock, kAdministratorIndex) != 1)
    return finish(kExitUsage, "user mode cannot save presets");
  whenLineFree([this] {
    // The save completes with the processor's acknowledgement of the save frame itself.
    driver_.controller().linkSignals().AckReceived = false;
    driver_.pipeline().SendPresetSave(command_.preset, command_.presetName);
    model_.stores().PresetNames[static_cast<std::size_t>(command_.preset)] = command_.presetName;
    // presetSaved() is not reset by the view, which is enough because a session saves one preset.
    await([this] { return view_.presetSaved() && driver_.controller().Online(); },
          [this] {
            print(presetText(command_.preset));
            finish(kExitDone);
          });
  });
}

void CliSession::eqExport() {
  const Page page = *command_.page;
  showPage(SelectionFor(page, outputMode_));
  const std::vector<presets::HeldFilter> filters =
      presets::ExportPageEq(InfoOf(page).templateBlock, model_.image());
  const presets::SaveResult saved =
      presets::WriteFileAtomically(command_.file, presets::WriteFilterText(filters));
  if (saved.status != presets::SaveStatus::Saved)
    return finish(kExitFile, "filter text not saved: " + saved.detail);
  print(command_.json ? JsonObject({{"page", JsonString(InfoOf(page).name)},
                                    {"file", JsonString(command_.file)},
                                    {"filters", std::to_string(filters.size())}})
                      : "wrote " + std::to_string(filters.size()) + " filters of " +
                            std::string(InfoOf(page).name) + " to " + command_.file);
  finish(kExitDone);
}

void CliSession::eqImport() {
  const Page page = *command_.page;
  showPage(SelectionFor(page, outputMode_));
  // This second plan, made from the processor's memory, can still be refused, and that happens
  // before the first write.
  const presets::EqImportResult result =
      presets::PlanEqImport(filterText_.text.filters, InfoOf(page).templateBlock, model_.image());
  if (!result.ok())
    return finish(kExitFile, command_.file + ": " + presets::DescribeImportError(*result.error));
  const presets::EqImportPlan plan = result.plan;
  whenLineFree([this, plan, page] {
    // The first write leaves at once, the others one per acknowledgement.
    for (const presets::EqWrite& write : plan.writes)
      driver_.pipeline().SetParameterPaced(write.address, write.value);
    // With three writes the first is out and two are queued, so the line is free again only after
    // the third acknowledgement; the report therefore speaks of finished writes.
    whenLineFree([this, plan, page] {
      if (command_.json) {
        std::string filters = "[";
        for (const presets::FilterOutcome& outcome : plan.filters)
          filters += (filters.size() > 1 ? "," : "") + JsonString(presets::DescribeOutcome(outcome));
        print(JsonObject({{"page", JsonString(InfoOf(page).name)},
                          {"filters", filters + "]"},
                          {"writes", std::to_string(plan.writes.size())}}));
      } else {
        for (const presets::FilterOutcome& outcome : plan.filters) print(presets::DescribeOutcome(outcome));
      }
      finish(kExitDone);
    });
  });
}

// Fits again what the trial only checked, now with the processor's memory, so a page without a
// free band can be refused here although the trial passed.
void CliSession::eqFit() {
  const Page page = *command_.page;
  showPage(SelectionFor(page, outputMode_));
  const int block = InfoOf(page).templateBlock;
  // The bands the page uses stay as they are; the measurement was taken with them in place.
  const autoeq::FitRequest request = BuildFitRequest(command_.fit, *fitFiles_, block, &model_.image());
  const autoeq::FitResult result = autoeq::FitEq(request);
  if (!result.ok()) {
    if (result.error->problem == autoeq::FitProblem::NoFreeBand)
      return finish(kExitUsage, "no band of " + std::string(InfoOf(page).name) +
                                    " is flat or bypassed, and bands in use are never changed; nothing sent");
    return finish(FitRefusalStatus(*result.error),
                  command_.fit.measurement + ": " + autoeq::DescribeFitError(*result.error) + "; nothing sent");
  }
  // The text is saved before the writes, so a failed save leaves the processor's filters as they
  // were.
  if (!command_.fit.output.empty()) {
    const presets::SaveResult saved =
        presets::WriteFileAtomically(command_.fit.output, FitFilterText(result));
    if (saved.status != presets::SaveStatus::Saved)
      return finish(kExitFile, "filter text not saved, nothing sent: " + saved.detail);
  }
  const std::vector<presets::EqWrite> writes = FitWrites(block, request, result);
  whenLineFree([this, writes, result, page] {
    // The first write leaves at once, the others one per acknowledgement.
    for (const presets::EqWrite& write : writes) driver_.pipeline().SetParameterPaced(write.address, write.value);
    whenLineFree([this, writes, result, page] {
      print(FitReport(page, command_.fit, result, command_.json, static_cast<int>(writes.size())));
      finish(kExitDone);
    });
  });
}

}  // namespace sonexa::cli
