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
inline constexpr int kExitDifferent = 4;  // diff: the two setups differ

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
  Diff,
  EqFit,
};

// What `eq fit` asks for, as typed values checked for form and range.
struct EqFitOptions {
  std::string measurement;  // MEASUREMENT file
  std::string targetFile;   // --target, empty for none
  bool house = false;       // --house BASS_DB@HZ,TREBLE_DB_PER_OCT@HZ
  double bassDb = 0, bassHz = 0, trebleDbPerOctave = 0, trebleHz = 0;
  double lowHz = 20, highHz = 500;  // --range LO,HI
  int bands = -1;                   // --bands N, -1 for every free band
  double maxBoostDb = 3;            // --max-boost DB
  std::string output;               // --output FILTERS.txt, empty for none
  bool apply = false;               // --apply: write the fit to the processor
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
  std::string file;                // Backup, Restore, EqExport, EqImport, Diff (FILE_A)
  std::string otherFile;           // Diff: FILE_B; empty: the processor's memory
  int preset = -1;                 // PresetLoad, PresetSave: 0..21
  std::string presetName;          // PresetSave
  EqFitOptions fit;                // EqFit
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

// True for the commands that may talk to the processor.
bool NeedsProcessor(Verb verb);
// True when this command talks to the processor: all but help, a diff of two files, and eq fit only
// with --apply.
bool NeedsProcessor(const Command& command);

}  // namespace sonexa::cli
