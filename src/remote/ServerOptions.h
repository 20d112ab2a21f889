// The command line of the headless server: sonexa-server [--port SERIAL ...] [--no-system-ports] [--demo]
// --listen [ADDRESS:]PORT.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "remote/RemoteAccess.h"

namespace sonexa::remote {

struct ServerOptions {
  std::vector<std::string> ports;  // searched after the system's own
  bool systemPorts = true;
  bool demo = false;
  ListenAddress listen;
  bool help = false;
};
struct ServerUsageError {
  std::string message;
};

std::variant<ServerOptions, ServerUsageError> ParseServerOptions(const std::vector<std::string>& args);
std::string ServerHelpText();

}  // namespace sonexa::remote
