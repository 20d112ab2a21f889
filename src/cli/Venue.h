// A venue's processors for commands that run on each of them: rooms named in a venue file (one
// "NAME URL" per line) or with --port NAME=URL, and the file a room's backup goes to. Room names become
// file names, so they are plain words: no path separators, no leading dot, no control characters. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonexa::cli {

struct Room {
  std::string name;  // may be empty for a port given without a name
  std::string port;  // a serial port path, tcp://HOST:PORT or rfc2217://HOST:PORT
};

struct VenueRead {
  std::vector<Room> rooms;
  std::string error;  // "line 3: ...", empty when the text was read
};

// Reads a venue file's text: one room per line, its NAME and its URL separated by spaces or tabs; blank
// lines and lines starting with # are skipped. A line without exactly two words, a name that cannot be a
// file name, a name given twice or a malformed tcp:// or rfc2217:// URL is refused with its line number.
VenueRead ParseVenue(std::string_view text);

// Why `name` cannot name a room (and its files), or empty when it can.
std::string RoomNameProblem(std::string_view name);

// Splits --port NAME=URL; a value without a name (no '=' before the first '/' or ':') is all URL.
Room RoomFromPortOption(const std::string& value);

// The word a room's files are named by: its name, or for a port without one the port with every
// character other than letters, digits, '.', '_' and '-' turned into '-' (tcp-10.0.0.5-4001).
std::string RoomFileStem(const Room& room);

}  // namespace sonexa::cli
