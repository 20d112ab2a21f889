// Writing and strictly parsing the simulator's state file; see StateFile.h.
// Every block, preset and password must appear and the "end" line must be last, so a cut-off file is refused.

#include "device/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace sonexa::device {
namespace {

// Converts the complete processor state to line-based text and back, and moves that text to and
// from disk. SerializeState and ParseState must agree on every keyword and word count, so a change
// to one needs the same change in the other. Parsing fills a local state and hands it over only
// once everything has been seen, so a refused file leaves the caller's state alone. Saving writes
// a temporary file and renames it over the old one, so a failed write does not damage the previous
// state.
constexpr const char* kMagic = "sonexa-sim-state";
// Must match exactly when read. Raising it makes files written with the former number unreadable
// unless ParseState learns to accept both.
constexpr int kVersion = 1;

// Writing names as hexadecimal keeps one with spaces or line breaks a single word in the file:
// "KTV" becomes 4B5456. The loop variable is unsigned so that a byte above 7F prints as two digits
// instead of a sign-extended number.
std::string Hex(const std::string& bytes) {
  std::string s;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    s += buf;
  }
  return s;
}

// Each value brings its own leading space, so callers write the key and indexes without a trailing
// one.
void WriteRow(std::ostringstream& out, const std::array<std::uint16_t, kRowCells>& row) {
  for (std::uint16_t v : row) out << ' ' << v;
  out << '\n';
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// An empty string fails inside from_chars. The value may be overwritten even when the range check
// fails, so use it only after true.
bool ToInt(const std::string& s, long min, long max, long& value) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, value);
  return ec == std::errc() && p == end && value >= min && value <= max;
}

// Reads pairs of digits, so an odd length is refused first; that also keeps the two-character
// reads in bounds. An empty string succeeds with no bytes.
bool FromHex(const std::string& s, std::string& bytes) {
  if (s.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    if (ec != std::errc() || p != s.data() + i + 2) return false;
    bytes.push_back(static_cast<char>(v));
  }
  return true;
}

bool IsDigits(const std::string& s, std::size_t count) {
  return s.size() == count && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string SerializeState(const ProcessorState& state) {
  std::ostringstream out;
  out << kMagic << ' ' << kVersion << '\n';
  out << "system-password " << state.systemPassword << '\n';
  out << "panel-password " << state.panelPassword << '\n';
  // Passes the length explicitly because an identity byte may be zero, which would otherwise end
  // the string early.
  out << "device-id "
      << Hex(std::string(reinterpret_cast<const char*>(state.deviceId.data()), state.deviceId.size()))
      << '\n';
  for (int b = 0; b < kBlockCount; ++b) {
    out << "memory " << b;
    WriteRow(out, state.memory[b]);
  }
  for (int n = 0; n < kPresetCount; ++n) {
    // An empty name leaves just the number and a trailing space on the line; the parser reads
    // those two words back as an empty name.
    out << "preset-name " << n << ' ' << Hex(state.presets[n].name) << '\n';
    for (int b = 0; b < kDataBlockCount; ++b) {
      out << "preset " << n << ' ' << b;
      WriteRow(out, state.presets[n].memory[b]);
    }
  }
  out << "end\n";
  return out.str();
}

bool ParseState(const std::string& text, ProcessorState& result, std::string& error) {
  ProcessorState s;
  // These flags record which entries were seen, since a missing one would otherwise silently keep
  // its default. A repeated entry is accepted and the later one wins.
  std::vector<bool> memorySeen(kBlockCount, false);
  std::vector<bool> nameSeen(kPresetCount, false);
  std::vector<std::vector<bool>> presetSeen(kPresetCount, std::vector<bool>(kDataBlockCount, false));
  bool systemSeen = false, panelSeen = false, idSeen = false, ended = false;

  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  // The argument first is the count of words before the values: 2 for "memory 0 ...", 3 for
  // "preset 4 0 ...". The exact word count is checked before any indexing.
  auto readRow = [&](const std::vector<std::string>& w, std::size_t first,
                     std::array<std::uint16_t, kRowCells>& row) {
    if (w.size() != first + kRowCells) return false;
    for (int i = 0; i < kRowCells; ++i) {
      long v = 0;
      if (!ToInt(w[first + i], 0, 65535, v)) return false;
      row[i] = static_cast<std::uint16_t>(v);
    }
    return true;
  };

  while (std::getline(in, line)) {
    ++lineNo;
    // Accepts files with CRLF line endings, as getline removes only the line feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ended) {
      if (line.find_first_not_of(" \t") != std::string::npos) return fail("text after the end line");
      continue;
    }
    const std::vector<std::string> w = Split(line);
    if (lineNo == 1) {
      long version = 0;
      if (w.size() != 2 || w[0] != kMagic) return fail("not a simulator state file");
      if (!ToInt(w[1], 0, 1000000, version) || version != kVersion)
        return fail("unsupported version " + w[1]);
      continue;
    }
    if (w.empty()) continue;
    const std::string& key = w[0];
    long a = 0, b = 0;
    // An "end" with further words does not match here and is refused as an unknown entry.
    if (key == "end" && w.size() == 1) {
      ended = true;
    } else if (key == "system-password") {
      if (w.size() != 2 || !IsDigits(w[1], 6)) return fail("system password must be 6 digits");
      s.systemPassword = w[1];
      systemSeen = true;
    } else if (key == "panel-password") {
      if (w.size() != 2 || !IsDigits(w[1], 4)) return fail("panel password must be 4 digits");
      s.panelPassword = w[1];
      panelSeen = true;
    } else if (key == "device-id") {
      std::string bytes;
      // The size check must precede the memcpy, which copies exactly 4 bytes.
      if (w.size() != 2 || !FromHex(w[1], bytes) || bytes.size() != 4)
        return fail("device id must be 4 hex bytes");
      std::memcpy(s.deviceId.data(), bytes.data(), 4);
      idSeen = true;
    } else if (key == "memory") {
      // The word count is tested first so that w[1] exists, and the range check keeps the index
      // valid for both the memory and its flag.
      if (w.size() < 2 || !ToInt(w[1], 0, kBlockCount - 1, a)) return fail("bad block number");
      if (!readRow(w, 2, s.memory[a])) return fail("memory block needs 165 words of 0..65535");
      memorySeen[a] = true;
    } else if (key == "preset-name") {
      if (w.size() < 2 || w.size() > 3 || !ToInt(w[1], 0, kPresetCount - 1, a))
        return fail("bad preset number");
      std::string name;
      if (w.size() == 3 && (!FromHex(w[2], name) || name.size() > kPresetNameLength)) {
        return fail("preset name must be at most 20 bytes in hexadecimal");
      }
      s.presets[a].name = name;
      nameSeen[a] = true;
    } else if (key == "preset") {
      if (w.size() < 3 || !ToInt(w[1], 0, kPresetCount - 1, a) || !ToInt(w[2], 0, kDataBlockCount - 1, b)) {
        return fail("bad preset or block number");
      }
      if (!readRow(w, 3, s.presets[a].memory[b])) return fail("preset block needs 165 words of 0..65535");
      presetSeen[a][b] = true;
    } else {
      return fail("unknown entry '" + key + "'");
    }
  }
  if (lineNo == 0) return fail("empty file");
  if (!ended) return fail("file ends without its end line (cut off?)");
  if (!systemSeen || !panelSeen || !idSeen) return fail("passwords or device id missing");
  for (int i = 0; i < kBlockCount; ++i) {
    if (!memorySeen[i]) return fail("memory block " + std::to_string(i) + " missing");
  }
  for (int n = 0; n < kPresetCount; ++n) {
    if (!nameSeen[n]) return fail("name of preset " + std::to_string(n) + " missing");
    for (int i = 0; i < kDataBlockCount; ++i) {
      if (!presetSeen[n][i])
        return fail("preset " + std::to_string(n) + " block " + std::to_string(i) + " missing");
    }
  }
  result = s;
  return true;
}

// Missing is kept apart from Corrupt so a caller can start fresh only when there is no file.
// Corrupt also covers a file that exists but cannot be opened or read.
LoadResult LoadStateFile(const std::string& path, ProcessorState& state, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (errno == ENOENT) return LoadResult::Missing;
    error = path + ": " + std::strerror(errno);
    return LoadResult::Corrupt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    error = path + ": read error";
    return LoadResult::Corrupt;
  }
  if (!ParseState(text.str(), state, error)) {
    error = path + ": " + error;
    return LoadResult::Corrupt;
  }
  return LoadResult::Loaded;
}

bool SaveStateFile(const std::string& path, const ProcessorState& state, std::string& error) {
  const std::string text = SerializeState(state);
  std::string temp = path + ".XXXXXX";
  // mkstemp replaces the X characters in place, so it needs a writable, zero-terminated buffer.
  // The temporary file sits beside the target because rename cannot cross file systems.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());  // created with mode 0600
  if (fd < 0) {
    error = path + ": cannot create a temporary file: " + std::strerror(errno);
    return false;
  }
  temp = name.data();
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    // A write may take only part of the data, so the loop continues from what was done; an
    // interrupted call is simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushes the data to disk before the rename; otherwise a power loss could leave the final name
  // on incomplete contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  const int writeErrno = errno;
  if (::close(fd) != 0 && ok) ok = false;
  if (!ok) {
    error = path + ": cannot write: " + std::strerror(writeErrno);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename replaces an existing file in one step, so a reader finds either the old state or
  // the new one. If it fails, the old file remains.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot replace: " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace sonexa::device
