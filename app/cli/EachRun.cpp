// Running one command on every given processor; see EachRun.h.
#include "EachRun.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "cli/JsonText.h"

namespace sonexa::cli {
namespace {

namespace fs = std::filesystem;

// The extension of a room's file, by command.
const char* RoomFileExtension(Verb verb) {
  return verb == Verb::EqExport || verb == Verb::EqImport ? ".txt" : ".Nddt";
}

bool WritesFiles(Verb verb) {
  return verb == Verb::Backup || verb == Verb::EqExport;
}

bool ReadsFiles(Verb verb) {
  return verb == Verb::Restore || verb == Verb::EqImport;
}

std::string Joined(const std::vector<std::string>& lines, const char* separator) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
  return text;
}

}  // namespace

EachRun::EachRun(const Command& command, std::vector<Room> rooms, const SessionOptions& options,
                 QObject* parent)
    : QObject(parent), command_(command), rooms_(std::move(rooms)), options_(options) {
  options_.showProgress = false;  // many transfers at once: the summary says how each went
  // Both lists get their full size here and are addressed by the room's index, so callbacks and
  // printing agree however the sessions overlap.
  results_.resize(rooms_.size());
  sessions_.resize(rooms_.size());
}

EachRun::~EachRun() = default;

// Refusals come before the first session, so a bad folder or a clash of names leaves each
// processor untouched.
void EachRun::start() {
  if (rooms_.empty()) return finishAll(kExitUsage, "no processors to run on");
  std::error_code ec;
  folder_ = fs::is_directory(fs::path(command_.file), ec);
  if (WritesFiles(command_.verb) && !folder_)
    return finishAll(kExitFile, "with --each the files go into a folder: " + command_.file +
                                    " is not an existing folder");
  if (folder_ && (WritesFiles(command_.verb) || ReadsFiles(command_.verb))) {
    // Each room's file is named from its stem, so equal stems would make two rooms use one file.
    // The set's insert reports the second one.
    std::set<std::string> stems;
    for (const Room& room : rooms_)
      if (!stems.insert(RoomFileStem(room)).second)
        return finishAll(kExitUsage, "two processors would share the file " + RoomFileStem(room) +
                                         RoomFileExtension(command_.verb) + "; name them with --port NAME=PATH");
  }
  startNext();
}

// Clears each and systemPorts and leaves one port, so the session works on that room's port and no
// other.
Command EachRun::commandFor(const Room& room) const {
  Command command = command_;
  command.each = false;
  command.ports = {room.port};
  command.portNames = {room.name};
  command.systemPorts = false;
  // With FILE as a folder, the room gets folder/stem plus extension; otherwise restore and import
  // give each room the same file.
  if (folder_ && (WritesFiles(command.verb) || ReadsFiles(command.verb)))
    command.file = (fs::path(command_.file) / (RoomFileStem(room) + RoomFileExtension(command.verb))).string();
  return command;
}

// Fills the free places. With jobs at 2 and five rooms, the first call starts 0 and 1, and each
// finished session then lets one more start.
void EachRun::startNext() {
  while (running_ < command_.jobs && nextToStart_ < rooms_.size()) {
    const std::size_t index = nextToStart_++;
    SessionOptions options = options_;
    options.output = [this, index](const std::string& line) { results_[index].output.push_back(line); };
    options.errorOutput = [this, index](const std::string& error) { results_[index].error = error; };
    sessions_[index] = std::make_unique<CliSession>(commandFor(rooms_[index]), options);
    connect(sessions_[index].get(), &CliSession::finished, this,
            [this, index](int exitCode) { onSessionFinished(index, exitCode); });
    // Counted before the start. A session that fails its checks at once still emits finished from
    // the event loop, so this loop is not entered again from within.
    ++running_;
    sessions_[index]->start();
  }
}

void EachRun::onSessionFinished(std::size_t index, int exitCode) {
  results_[index].done = true;
  results_[index].exitCode = exitCode;
  --running_;
  // The session is still on the call stack: it goes once the event loop has it back.
  sessions_[index].release()->deleteLater();
  printReady();
  // A place has just become free, so at least one session starts, and the summary has to wait for
  // it.
  if (nextToStart_ < rooms_.size()) return startNext();
  if (running_ > 0) return;
  int worst = kExitDone;
  // The run's exit code is the highest of all sessions, so one failure shows even when the rest
  // went well.
  for (const Result& result : results_) worst = std::max(worst, result.exitCode);
  if (command_.json) {
    std::string array = "[";
    for (std::size_t i = 0; i < results_.size(); ++i) array += (i ? ",\n" : "\n") + resultJson(i);
    std::fputs((array + "\n]\n").c_str(), stdout);
    std::fflush(stdout);
  }
  finishAll(worst);
}

void EachRun::printReady() {
  if (command_.json) return;  // one array at the end
  // Stops at the first room not yet done. If 0 and 2 are done, 0 is printed; once 1 is done, 1 and
  // 2 follow together.
  while (nextToPrint_ < results_.size() && results_[nextToPrint_].done) {
    std::fputs((resultLine(nextToPrint_) + "\n").c_str(), stdout);
    ++nextToPrint_;
  }
  std::fflush(stdout);
}

std::string EachRun::resultLine(std::size_t index) const {
  const Room& room = rooms_[index];
  const Result& result = results_[index];
  const std::string who = room.name.empty() ? room.port : room.name + " (" + room.port + ")";
  if (result.exitCode == kExitDone) return who + ": " + Joined(result.output, "; ");
  // A result without an error text, such as a diff that found differences, shows its output
  // instead.
  return who + ": exit " + std::to_string(result.exitCode) + ": " +
         (result.error.empty() ? Joined(result.output, "; ") : result.error);
}

std::string EachRun::resultJson(std::size_t index) const {
  const Room& room = rooms_[index];
  const Result& result = results_[index];
  // Results that are JSON already go in as they are; text goes in as a string.
  std::string value = "null";
  if (!result.output.empty()) {
    const std::string text = Joined(result.output, "\n");
    // The first character decides: { or [ marks text that is put in unquoted, so it has to be
    // valid JSON by itself.
    const bool json = !text.empty() && (text.front() == '{' || text.front() == '[');
    value = json ? text : JsonString(text);
  }
  return JsonObject({{"port", JsonString(room.port)},
                     {"name", room.name.empty() ? std::string("null") : JsonString(room.name)},
                     {"exit", std::to_string(result.exitCode)},
                     {"result", value},
                     {"error", result.error.empty() ? std::string("null") : JsonString(result.error)}});
}

void EachRun::finishAll(int exitCode, const std::string& error) {
  if (!error.empty()) std::fprintf(stderr, "sonexa-cli: %s\n", error.c_str());
  // Put off to the event loop, because start() can end up here before exec() is running.
  QTimer::singleShot(0, this, [this, exitCode] { emit finished(exitCode); });
}

}  // namespace sonexa::cli
