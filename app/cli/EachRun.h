// One command on many processors at once (--each): a session per port, at most --jobs of them running at
// a time on the one event loop, each with its own link, and one result per processor printed in the order
// the ports were given, as soon as every one before it is done (or one JSON array at the end).
#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "CliSession.h"
#include "cli/CommandLine.h"
#include "cli/Venue.h"

namespace sonexa::cli {

class EachRun : public QObject {
  Q_OBJECT

 public:
  EachRun(const Command& command, std::vector<Room> rooms, const SessionOptions& options,
          QObject* parent = nullptr);
  ~EachRun() override;

  // Checks the files, then starts the first sessions; `finished` follows from the event loop.
  void start();

 signals:
  void finished(int exitCode);

 private:
  struct Result {
    bool done = false;
    int exitCode = -1;
    std::vector<std::string> output;
    std::string error;
  };

  // The command as one room's session runs it: its port alone and its own file.
  Command commandFor(const Room& room) const;
  void startNext();
  void onSessionFinished(std::size_t index, int exitCode);
  void printReady();
  std::string resultLine(std::size_t index) const;
  std::string resultJson(std::size_t index) const;
  void finishAll(int exitCode, const std::string& error = {});

  Command command_;
  std::vector<Room> rooms_;
  SessionOptions options_;
  std::vector<Result> results_;
  std::vector<std::unique_ptr<CliSession>> sessions_;
  bool folder_ = false;  // the command's FILE is a folder: one file per room
  std::size_t nextToStart_ = 0;
  std::size_t nextToPrint_ = 0;
  int running_ = 0;
};

}  // namespace sonexa::cli
