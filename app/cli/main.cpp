// sonexa-cli: backs up, restores, inspects and sets the processor from scripts, one command per call,
// on the same link, write path and file formats as the window.

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "CliSession.h"
#include "EachRun.h"
#include "cli/CommandLine.h"
#include "cli/Venue.h"
#include "presets/ParameterFolder.h"
#include "cli/ParameterList.h"

using namespace sonexa::cli;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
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

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("sonexa-cli"));
  SessionOptions options;
  options.showProgress = ::isatty(STDERR_FILENO) == 1;
  const char* fast = std::getenv("SONEXA_FAST_TIMERS");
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
    for (std::size_t i = 0; i < command.ports.size(); ++i) {
      const Room room{command.portNames[i], command.ports[i]};
      for (const Room& known : rooms) {
        if (!room.name.empty() && known.name == room.name) {
          std::fprintf(stderr, "sonexa-cli: the room %s is named twice\n", room.name.c_str());
          return kExitUsage;
        }
      }
      rooms.push_back(room);
    }
    EachRun run(command, std::move(rooms), options);
    QObject::connect(&run, &EachRun::finished, &app, [](int code) { QCoreApplication::exit(code); });
    run.start();
    return app.exec();
  }

  CliSession session(command, options);
  QObject::connect(&session, &CliSession::finished, &app, [](int code) { QCoreApplication::exit(code); });
  session.start();
  return app.exec();
}
