// The headless server's command line; see ServerOptions.h.
#include "remote/ServerOptions.h"

namespace sonexa::remote {

// Reads the arguments from left to right into ServerOptions and stops at the first problem with a
// message for the user. The list must not hold the program's name, since an argument it does not
// know is an error. Repeated --port options add up, while the last --listen wins.
std::variant<ServerOptions, ServerUsageError> ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  bool listenGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the following argument and moves the loop's own index past it: for {"--port", "X"}, i
    // goes from 0 to 1 here and the loop goes on at 2. At the end of the list it returns false and
    // leaves i alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // Returns ahead of the check for --listen, so callers must test help before they use the
    // address.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    } else if (arg == "--port") {
      if (!value(v)) return ServerUsageError{"--port needs a serial port"};
      options.ports.push_back(v);
    } else if (arg == "--no-system-ports") {
      options.systemPorts = false;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--listen") {
      if (!value(v)) return ServerUsageError{"--listen needs [ADDRESS:]PORT"};
      std::string error;
      const std::optional<ListenAddress> listen = ParseListenAddress(v, &error);
      if (!listen) return ServerUsageError{"--listen: " + error};
      options.listen = *listen;
      listenGiven = true;
    } else {
      return ServerUsageError{"unknown option " + arg};
    }
  }
  if (!listenGiven) return ServerUsageError{"--listen [ADDRESS:]PORT is needed"};
  return options;
}

std::string ServerHelpText() {
  return "Usage: sonexa-server [--port SERIAL ...] [--no-system-ports] [--demo] --listen [ADDRESS:]PORT\n"
         "Serves the processor's network API (/api/v1) and the page for phones (/) without a window.\n\n"
         "  --listen [ADDRESS:]PORT  where to listen; 127.0.0.1 unless an address is given. Any other\n"
         "                           address needs the token, which is printed once when it is made.\n"
         "  --port SERIAL            also search this serial port (may be given more than once)\n"
         "  --no-system-ports        search only the ports given with --port\n"
         "  --demo                   run a built-in simulated processor and connect to it\n";
}

}  // namespace sonexa::remote
