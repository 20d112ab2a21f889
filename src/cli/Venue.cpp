// Reading venue files and room names; see Venue.h.
#include "cli/Venue.h"

#include <cctype>
#include <set>
#include <sstream>

#include "cli/JsonText.h"

namespace sonexa::cli {
namespace {

// Parses venue text into rooms and derives the word a room's files are named by. ParseVenue splits
// each line into words and passes them through RoomNameProblem, a duplicate check and PortProblem;
// a check answers with an empty string when all is well, and the first failure ends the reading.
// RoomFromPortOption only splits its value and runs none of these checks. PlainCharacter is shared
// by the name check and RoomFileStem, so a change to it alters both.
constexpr std::size_t kMaxRoomName = 64;

bool PlainCharacter(char c) {
  // A plain char may be negative for UTF-8 bytes, and isalnum is undefined for negative values
  // other than EOF.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '.' || c == '_' || c == '-';
}

// Network URLs are checked here as the link reads them; the rest are serial port paths.
std::string PortProblem(const std::string& port) {
  const auto starts = [&](std::string_view scheme) {
    if (port.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(port[i])) != scheme[i]) return false;
    return true;
  };
  if (!starts("tcp://") && !starts("rfc2217://")) return {};
  const std::string rest = port.substr(port.find("://") + 3);
  // The last colon parts host and port: "host:4001" gives colon 4 and the number "4001". An empty
  // host or an empty port is refused.
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size())
    return "a network port is tcp://HOST:PORT or rfc2217://HOST:PORT";
  const std::string number = rest.substr(colon + 1);
  // The length and digit tests come first so that stol can neither throw nor overflow; 65536
  // passes them and fails the range test.
  if (number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos ||
      std::stol(number) < 1 || std::stol(number) > 65535)
    return "a PORT is a number 1..65535";
  return {};
}

}  // namespace

std::string RoomNameProblem(std::string_view name) {
  if (name.empty()) return "a room needs a name";
  if (name.size() > kMaxRoomName) return "a room name has at most 64 characters";
  if (name.front() == '.') return "a room name cannot start with '.'";
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Letters of any language (UTF-8 bytes from 0x80 up) are welcome; separators and controls are not.
    if (u < 0x80 && !PlainCharacter(c))
      return "a room name has letters, digits, '.', '_' and '-' only: " + JsonString(name);
  }
  return {};
}

VenueRead ParseVenue(std::string_view text) {
  VenueRead read;
  std::set<std::string> names;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string name, port, extra;
    // Skipped lines have already been counted, so error messages give the line number an editor
    // shows. Leading blanks are dropped by >>, so an indented # also starts a comment.
    if (!(words >> name) || name.front() == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!(words >> port)) {
      read.error = where + "a room needs a NAME and a URL";
      break;
    }
    if (words >> extra) {
      read.error = where + "one NAME and one URL per line; " + JsonString(extra) + " is one word too many";
      break;
    }
    if (const std::string problem = RoomNameProblem(name); !problem.empty()) {
      read.error = where + problem;
      break;
    }
    // Names are compared byte for byte, so "Bar" and "bar" count as two rooms.
    if (!names.insert(name).second) {
      read.error = where + "the room " + JsonString(name) + " is named twice";
      break;
    }
    if (const std::string problem = PortProblem(port); !problem.empty()) {
      read.error = where + problem;
      break;
    }
    read.rooms.push_back({name, port});
  }
  // Rooms from lines before the faulty one are dropped, so a caller gets the whole venue or none
  // of it.
  if (!read.error.empty()) read.rooms.clear();
  return read;
}

Room RoomFromPortOption(const std::string& value) {
  const std::size_t equals = value.find('=');
  const std::size_t special = value.find_first_of("/:");
  if (equals == std::string::npos || equals == 0 || (special != std::string::npos && special < equals))
    return {{}, value};
  return {value.substr(0, equals), value.substr(equals + 1)};
}

std::string RoomFileStem(const Room& room) {
  if (!room.name.empty()) return room.name;
  std::string stem;
  for (char c : room.port) stem += PlainCharacter(c) ? c : '-';
  while (!stem.empty() && (stem.front() == '-' || stem.front() == '.')) stem.erase(stem.begin());
  std::string squeezed;
  for (char c : stem)
    if (!(c == '-' && !squeezed.empty() && squeezed.back() == '-')) squeezed += c;
  return squeezed.empty() ? "port" : squeezed;
}

}  // namespace sonexa::cli
