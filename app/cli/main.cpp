// sonexa-cli: backs up, restores, inspects and sets the processor from scripts, one command per call,
// on the same link, write path and file formats as the window.

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "CliSession.h"
#include "EachRun.h"
#include "cli/CommandLine.h"
#include "cli/EqFit.h"
#include "cli/Venue.h"
#include "presets/ParameterFolder.h"
#include "cli/ParameterList.h"
#include "cli/SetupDiff.h"
#include "presets/ParameterFile.h"
#include "presets/ParameterFolder.h"

using namespace sonexa::cli;

// `sonexa-cli measure ...` is carried out by sonexa-measure, beside this program (or on the PATH), which
// holds the audio side; this program links no multimedia library. Returns only when it cannot be run.
int RunMeasure(char** argv) {
  std::error_code ec;
  // Resolves the link to this program's own file; if that fails, ec is set and the neighbour is
  // not tried.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path beside = self.parent_path() / "sonexa-measure";
  std::vector<char*> args{const_cast<char*>("sonexa-measure")};
  // Skips the program name and the word measure: sonexa-cli measure a b becomes sonexa-measure a
  // b. The list ends in a null pointer, as exec requires.
  for (char** a = argv + 2; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  // execv returns only on failure, so reaching the next call means no neighbour was run and the
  // PATH is searched.
  if (!ec) ::execv(beside.c_str(), args.data());
  ::execvp("sonexa-measure", args.data());
  // errno here is the one left by the PATH attempt, the last call made.
  std::fprintf(stderr, "sonexa-cli: measure: sonexa-measure cannot be run (%s)\n", std::strerror(errno));
  return kExitUsage;
}

namespace {

// Commands that work on files alone: a diff of two parameter files.
int RunOffline(const Command& command) {
  // Both files are laid over the same default image, so an entry that neither file has compares as
  // equal.
  sonexa::ParameterImage images[2];
  const std::string files[2] = {command.file, command.otherFile};
  for (int i = 0; i < 2; ++i) {
    const sonexa::presets::ReadResult read = sonexa::presets::ReadParameterFileAt(files[i]);
    if (read.status != sonexa::presets::LoadStatus::Loaded) {
      std::fprintf(stderr, "sonexa-cli: %s\n", read.detail.c_str());
      return kExitFile;
    }
    images[i] = ImageWithWords(images[i], sonexa::presets::FileWords(read.file.entries));
  }
  const std::vector<Difference> differences = DiffSetups(images[0], images[1], sonexa::DeviceStores{});
  // The JSON form needs a line end added; the text form is printed as it comes.
  const std::string out = command.json ? DifferencesJson(differences) + "\n" : DifferencesText(differences);
  std::fputs(out.c_str(), stdout);
  return differences.empty() ? kExitDone : kExitDifferent;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Handed over before parsing, so the arguments of measure are not judged by this program's own
  // rules.
  if (!args.empty() && args.front() == "measure") return RunMeasure(argv);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    // An error in a topic named eq points to sonexa-cli eq --help; without a topic it points to
    // sonexa-cli --help.
    std::fprintf(stderr, "sonexa-cli: %s (see sonexa-cli %s--help)\n", error->message.c_str(),
                 error->helpTopic.empty() ? "" : (error->helpTopic + " ").c_str());
    return kExitUsage;
  }
  const Command& command = std::get<Command>(parsed);
  if (command.verb == Verb::Help) {
    std::fputs(HelpText(command.helpTopic).c_str(), stdout);
    return kExitDone;
  }
  if (command.verb == Verb::List) {
    const std::vector<ListedParameter> list = ListParameters(command.page);
    const std::string text = command.markdown ? ListMarkdown(list)
                             : command.json   ? ListJson(list)
                                              : ListText(list);
    std::fputs(text.c_str(), stdout);
    return kExitDone;
  }
  if (command.verb == Verb::EqFit && !command.fit.apply) {
    // eq fit without --apply: the files alone, no port opened.
    std::string report;
    std::string error;
    const int status = FitOffline(command, report, error);
    if (status != kExitDone) {
      std::fprintf(stderr, "sonexa-cli: %s\n", error.c_str());
    } else {
      std::puts(report.c_str());
    }
    return status;
  }

  if (!NeedsProcessor(command)) return RunOffline(command);

  // From here on an event loop is needed; the commands handled before this point finish without
  // one.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("sonexa-cli"));
  SessionOptions options;
  // Progress rewrites one line with control codes, so it is drawn only when standard error is a
  // terminal.
  options.showProgress = ::isatty(STDERR_FILENO) == 1;
  const char* fast = std::getenv("SONEXA_FAST_TIMERS");
  // The value has to be exactly 1; unset or different, the normal intervals stay.
  options.fastTimers = fast && std::string(fast) == "1";
  if (command.each) {
    // The rooms: the venue file's, then those of --port, in the order given.
    std::vector<Room> rooms;
    if (!command.venueFile.empty()) {
      std::string text;
      if (const int error = sonexa::presets::ReadWholeFile(command.venueFile, text); error != 0) {
        std::fprintf(stderr, "sonexa-cli: %s: %s\n", command.venueFile.c_str(),
                     std::generic_category().message(error).c_str());
        return kExitFile;
      }
      VenueRead venue = ParseVenue(text);
      if (!venue.error.empty()) {
        std::fprintf(stderr, "sonexa-cli: %s: %s\n", command.venueFile.c_str(), venue.error.c_str());
        return kExitFile;
      }
      rooms = std::move(venue.rooms);
    }
    // portNames runs parallel to ports, with an empty entry where no name was given.
    for (std::size_t i = 0; i < command.ports.size(); ++i) {
      const Room room{command.portNames[i], command.ports[i]};
      // Names are compared with the venue's rooms and the earlier ports; unnamed ports are left
      // out, so several may stand side by side.
      for (const Room& known : rooms) {
        if (!room.name.empty() && known.name == room.name) {
          std::fprintf(stderr, "sonexa-cli: the room %s is named twice\n", room.name.c_str());
          return kExitUsage;
        }
      }
      rooms.push_back(room);
    }
    // Declared after app, so it is destroyed first, while the application its Qt objects depend on
    // still exists.
    EachRun run(command, std::move(rooms), options);
    QObject::connect(&run, &EachRun::finished, &app, [](int code) { QCoreApplication::exit(code); });
    run.start();
    return app.exec();
  }

  CliSession session(command, options);
  QObject::connect(&session, &CliSession::finished, &app, [](int code) { QCoreApplication::exit(code); });
  // start() only sets the work going; even an early refusal reaches exit() through the event loop,
  // so exec() has to follow.
  session.start();
  return app.exec();
}
