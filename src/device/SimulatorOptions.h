// The simulator tool's command line (--state, factory settings, line and fault options) and its help text.
// Parsing stops at the first unknown option or bad value and names it in `error`.
#pragma once

#include <string>
#include <vector>

#include "device/SimulatorSettings.h"

namespace sonexa::device {

// The simulator tool's command line, turned into settings.
struct SimulatorOptions {
  SimulatorOptions() { settings.baud = kSimulatorLineBaud; }
  SimulatorSettings settings;  // the tool runs at line speed unless --baud says otherwise
  std::string statePath;   // --state: empty for a processor that forgets everything at exit
  bool verbose = false;    // --verbose: every frame in and out on stderr
  bool help = false;       // --help
  bool unplugged = false;  // --unplugged: answers nothing at all (a port with no processor)
  // --tcp [ADDRESS:]PORT: serve on TCP instead of a pseudo-terminal (port 0: any free port)
  bool tcp = false;
  std::string tcpAddress = "127.0.0.1";
  int tcpPort = 0;
  bool rfc2217 = false;  // --rfc2217: on TCP, speak Telnet with COM port control
};

// Parses the arguments after the program name. False when an option is unknown or its value is
// not acceptable; `error` then names the option and what it takes.
bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions& options,
                           std::string& error);

// The text --help prints.
std::string SimulatorHelpText();

}  // namespace sonexa::device
