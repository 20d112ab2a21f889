// The console tool's command line: `sonexa-cli [--port [NAME=]PATH]... [--no-system-ports] [--json]
// [--each [--jobs N] [--venue FILE]] COMMAND ...`
// read into a Command, or refused with the reason. Everything that can be judged without the processor
// (names, addresses, pages, preset numbers, typed values) is judged here, so a refused command line
// never opens a port. Pure; safe for any input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/PageNames.h"

namespace sonexa::cli {

// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;  // a refused command line or value; also a save refused in user mode
inline constexpr int kExitLink = 2;   // no processor found, or the link was lost
inline constexpr int kExitFile = 3;   // a file missing, damaged, unsuitable or unwritable

enum class Verb {
  Help,
  Get,
  Set,
  Dump,
  Backup,
  Restore,
  Presets,
  PresetLoad,
  PresetSave,
  EqExport,
  EqImport,
  List,
};

struct Command {
  Verb verb = Verb::Help;
  std::vector<std::string> ports;  // --port, in the order given; searched after the system's ports
  std::vector<std::string> portNames;  // the room NAME of each --port NAME=URL, empty where none
  bool each = false;               // --each (or --venue): the command runs on every port at once
  int jobs = 8;                    // --jobs: at most this many processors at a time
  std::string venueFile;           // --venue: the rooms' NAME URL lines
  bool systemPorts = true;         // false with --no-system-ports
  bool json = false;               // --json: results of every command as JSON (queries always are)
  bool classicPacing = false;      // --classic-pacing: transfer steps on the sequencer's tick
  bool markdown = false;           // List: --markdown
  std::string helpTopic;           // Help: the command asked about ("get", "preset", ...), empty: all
  std::string target;              // Get, Set: the parameter id, name or address as typed
  std::optional<Page> page;        // Get, Set, List: --page; EqExport, EqImport: the EQ page
  std::string value;               // Set: the value as typed
  std::string file;                // Backup, Restore, EqExport, EqImport
  int preset = -1;                 // PresetLoad, PresetSave: 0..21
  std::string presetName;          // PresetSave
};

struct UsageError {
  std::string message;    // one line, without the program name
  std::string helpTopic;  // the command whose help applies, empty for the overview
};

using ParsedCommandLine = std::variant<Command, UsageError>;

// Reads the arguments after the program name. Options may stand before or after the command; "--" ends
// the options (so a value may start with "--"). A lone "-" followed by a digit or "." is a value ("-3").
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The help text for a command ("get", "set", "dump", "list", "backup", "restore", "presets", "preset", "eq"),
// or the overview for an empty or unknown topic.
std::string HelpText(std::string_view topic);

// True for the commands that talk to the processor.
bool NeedsProcessor(Verb verb);

}  // namespace sonexa::cli
