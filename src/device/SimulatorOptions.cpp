// Parsing the simulator tool's options into SimulatorSettings; see SimulatorOptions.h.
// Every valued option takes its value either as "--name value" or as "--name=value".

#include "device/SimulatorOptions.h"

#include <charconv>
#include <functional>
#include <map>

namespace sonexa::device {
namespace {

// Turns the argument list into settings by looking each option up in a table that pairs a storing
// function with a description of the values it takes. Plain switches are handled directly in the
// loop of ParseSimulatorOptions; the rest get their value from the text after "=" or from the next
// argument. The helpers here accept a value only when the whole string fits, so "12x" or an empty
// string is no number. Parsing stops at the first failure, and whatever earlier arguments stored
// stays in the options, so a caller should use them only after true is returned.
bool ToInt(const std::string& s, long min, long max, long& value) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, value);
  return !s.empty() && ec == std::errc() && p == end && value >= min && value <= max;
}

// Passwords are checked as text and kept as text, so leading zeros survive: "001234" passes for n
// = 6, while "1234" and "12 456" do not.
bool Digits(const std::string& s, std::size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// The ranges and defaults in this text are written by hand. Changing a limit in the table below or
// a default in SimulatorSettings means changing it here too.
std::string SimulatorHelpText() {
  return R"(Usage: sonexa-sim [options]

Simulated audio processor on a pseudo-terminal. Prints the port name (e.g. /dev/pts/7) as the
first line of output, then serves until interrupted (Ctrl+C or SIGTERM).

State:
  --state FILE            keep memory, presets, names, passwords and registers in FILE: loaded at
                          start (if it exists), saved at exit. A damaged file stops the simulator
                          and is left untouched.

Factory settings (used when there is no state file yet):
  --system-password DDDDDD  system password, 6 digits (default 888888)
  --panel-password DDDD     panel-lock password, 4 digits (default 1234)
  --panel-lock 0|1          panel lock enabled (default 0)
  --admin 0|1               administrator mode (default 0, user mode)
  --input-level 0..2        music input level (default 0)
  --input-select 0..3       input select: 0 Auto, 1 IN1, 2 IN2, 3 OPTI (default 0)
  --preset 0..21            current preset: 0..15 modes 1..16, 16..21 MF1..MF6 (default 0)
  --preset-name N=TEXT      name of preset N (0..21), at most 20 characters; may be repeated
  --device-id HHHHHHHH      device identity, 4 bytes in hexadecimal (default 50470471)

Network (instead of the pseudo-terminal; prints tcp://ADDRESS:PORT as the first line):
  --tcp [ADDRESS:]PORT    serve on TCP, as a serial device server does: one client at a time, the
                          others wait their turn. ADDRESS defaults to 127.0.0.1 (this machine only);
                          PORT 0 takes any free port
  --rfc2217               on TCP, speak Telnet with COM port control (prints rfc2217://...)

Line:
  --max-words 1..125      words per block data frame (default 125)
  --baud N                line speed: bytes travel no faster than N baud allow, 10 bits a byte
                          (default 115200; 0 = as fast as the pseudo-terminal goes)
  --ack-aa                acknowledge with EE AA instead of EE BB

Faults (0 = off):
  --drop-ack N            leave out every Nth acknowledgement
  --corrupt N             spoil one byte of every Nth data frame sent
  --silent-after N        answer nothing after N received frames (a pulled cable)
  --unplugged             answer nothing at all (a port without a processor)
  --delay MS              hold every answer back MS milliseconds
  --chunk N               send answers in random pieces of 1..N bytes
  --chunk-gap MS          pause between pieces (default 2)
  --seed N                seed of the piece sizes (default 1)

Other:
  --verbose               log every frame in and out on stderr
  --help                  show this text
)";
}

bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions& o, std::string& error) {
  SimulatorSettings& s = o.settings;
  // Builds the storing function for a plain numeric option. The limits are captured by copy
  // because they are parameters that end when this call returns; the target is captured by
  // reference and names a settings field that outlives the table.
  auto number = [&](long min, long max, auto& target) {
    return [&target, min, max](const std::string& v) {
      long n = 0;
      if (!ToInt(v, min, max, n)) return false;
      // The target may be an int or an unsigned 32-bit field, so the cast takes its type from the
      // field itself. The limits passed in must fit that type.
      target = static_cast<std::remove_reference_t<decltype(target)>>(n);
      return true;
    };
  };
  using Setter = std::function<bool(const std::string&)>;
  // Maps each option name to its storing function and the phrase used in the error message. The
  // functions hold references to this call's options, so the table must not outlive the call.
  const std::map<std::string, std::pair<Setter, std::string>> valued{
      {"--state",
       {[&](const std::string& v) {
          o.statePath = v;
          return !v.empty();
        },
        "a file name"}},
      {"--system-password",
       {[&](const std::string& v) {
          if (!Digits(v, 6)) return false;
          s.systemPassword = v;
          return true;
        },
        "6 digits"}},
      {"--panel-password",
       {[&](const std::string& v) {
          if (!Digits(v, 4)) return false;
          s.panelPassword = v;
          return true;
        },
        "4 digits"}},
      {"--panel-lock", {number(0, 1, s.panelLock), "0 or 1"}},
      {"--admin", {number(0, 1, s.adminMode), "0 or 1"}},
      {"--input-level", {number(0, 2, s.inputLevel), "0..2"}},
      {"--input-select", {number(0, 3, s.inputSelect), "0..3"}},
      {"--preset", {number(0, kPresetCount - 1, s.currentPreset), "0..21"}},
      {"--preset-name",
       {[&](const std::string& v) {
          // Splits at the first "=", so "3=A=B" names preset 3 "A=B", and "3=" gives it an empty
          // name. A repeated number overwrites the earlier name.
          const auto eq = v.find('=');
          long n = 0;
          if (eq == std::string::npos || !ToInt(v.substr(0, eq), 0, kPresetCount - 1, n)) return false;
          const std::string name = v.substr(eq + 1);
          // The length is counted in bytes, so a name with multi-byte characters reaches the limit
          // sooner.
          if (name.size() > kPresetNameLength) return false;
          s.presetNames[n] = name;
          return true;
        },
        "N=TEXT with N 0..21 and at most 20 characters"}},
      {"--device-id",
       {[&](const std::string& v) {
          // The fixed length is what keeps the pointer arithmetic below inside the string: four
          // pairs of two digits.
          if (v.size() != 8) return false;
          for (int i = 0; i < 4; ++i) {
            unsigned b = 0;
            auto [p, ec] = std::from_chars(v.data() + 2 * i, v.data() + 2 * i + 2, b, 16);
            // Both digits of a pair must be consumed; "5G" stops after the 5 and is refused.
            // "50470471" gives the bytes 0x50, 0x47, 0x04, 0x71.
            if (ec != std::errc() || p != v.data() + 2 * i + 2) return false;
            s.deviceId[i] = static_cast<std::uint8_t>(b);
          }
          return true;
        },
        "8 hexadecimal digits"}},
      {"--tcp",
       {[&](const std::string& v) {
          // [ADDRESS:]PORT, the address an IPv4 one, a name or an IPv6 one in brackets.
          const auto colon = v.rfind(':');
          // The last colon separates the port, so "[::1]:7000" gives port 7000 and address
          // "[::1]", which loses its brackets below. A bare "7000" has no colon and keeps the
          // address already set.
          const std::string port = colon == std::string::npos ? v : v.substr(colon + 1);
          long n = 0;
          if (!ToInt(port, 0, 65535, n)) return false;
          if (colon != std::string::npos) {
            std::string address = v.substr(0, colon);
            if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
              address = address.substr(1, address.size() - 2);
            // Refuses ":7000" and "[]:7000". Nothing has been stored yet at this point, so a
            // refused value leaves the TCP settings as they were.
            if (address.empty()) return false;
            o.tcpAddress = address;
          }
          o.tcp = true;
          o.tcpPort = static_cast<int>(n);
          return true;
        },
        "[ADDRESS:]PORT with PORT 0..65535"}},
      {"--max-words", {number(1, 125, s.maxWordsPerFrame), "1..125"}},
      {"--baud",
       {[&](const std::string& v) {
          long n = 0;
          // Zero is let through separately because it switches the line model off; 1 to 299 is
          // refused.
          if (!ToInt(v, 0, 4000000, n) || (n != 0 && n < 300)) return false;
          s.baud = static_cast<int>(n);
          return true;
        },
        "0 or 300..4000000"}},
      {"--drop-ack", {number(0, 1000000, s.faults.dropAckEvery), "a count"}},
      {"--corrupt", {number(0, 1000000, s.faults.corruptEvery), "a count"}},
      {"--silent-after", {number(0, 100000000, s.faults.silentAfterFrames), "a count"}},
      {"--delay", {number(0, 60000, s.faults.replyDelayMs), "0..60000 ms"}},
      {"--chunk", {number(0, 4096, s.faults.chunkMaxBytes), "0..4096 bytes"}},
      {"--chunk-gap", {number(0, 10000, s.faults.chunkGapMs), "0..10000 ms"}},
      {"--seed", {number(0, 4294967295L, s.faults.randomSeed), "a number"}},
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool hasValue = false;
    // Only arguments that begin with "--" are split, at their first "=". "--preset-name=3=ROCK"
    // therefore becomes the name "--preset-name" and the value "3=ROCK".
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      // Recorded apart from the value so that "--state=" counts as an empty value, which its
      // setter refuses, instead of taking the next argument.
      hasValue = true;
    }
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--verbose" || name == "-v") {
      o.verbose = true;
    } else if (name == "--rfc2217") {
      o.rfc2217 = true;
    } else if (name == "--unplugged") {
      o.unplugged = true;
    } else if (name == "--ack-aa") {
      s.ackSecondByte = kShortAckAA;
    } else if (auto it = valued.find(name); it != valued.end()) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          error = name + " needs a value: " + it->second.second;
          return false;
        }
        // Advancing the index here keeps the loop from reading the value as an option of its own.
        value = args[++i];
      }
      if (!it->second.first(value)) {
        // For example "--panel-lock 2: expected 0 or 1".
        error = name + " " + value + ": expected " + it->second.second;
        return false;
      }
    } else {
      // Quotes the argument as typed, since the name may already have lost its "=value" part.
      error = "unknown option " + args[i] + " (see --help)";
      return false;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (o.rfc2217 && !o.tcp) {
    error = "--rfc2217 needs --tcp";
    return false;
  }
  return true;
}

}  // namespace sonexa::device
