#pragma once

// The "@N" inputs of the state-file fuzz target, shared with the corpus generator: "@N" puts the input's
// further lines before line N of a small valid state file, "@N!" puts them in place of line N. Such a whole
// file takes about 0.1 s to parse with the sanitizers, so only one splice in eight is parsed whole.

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "device/StateFile.h"

namespace sonexa::fuzz {

inline constexpr std::string_view kStateFirstLine = "sonexa-sim-state 1\n";

// A valid file of a small state (zero memory, default passwords, a few names), line by line.
inline const std::vector<std::string>& BaseStateLines() {
  static const std::vector<std::string> lines = [] {
    device::ProcessorState s;
    s.systemPassword = "888888";
    s.panelPassword = "1234";
    s.deviceId = {0x50, 0x47, 0x04, 0x71};
    s.presets[0].name = "KTV";
    s.presets[21].name = "DEFAULT";
    std::vector<std::string> out;
    const std::string text = device::SerializeState(s);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  }();
  return lines;
}

struct StateSplice {
  std::size_t at = 1;
  bool replace = false;
  std::string lines;  // each ending in a line break
};

inline bool IsStateSplice(std::string_view input) {
  return !input.empty() && input[0] == '@';
}

inline StateSplice ReadStateSplice(std::string_view input) {
  StateSplice s;
  const std::size_t eol = std::min(input.find('\n'), input.size());
  const std::string_view head = input.substr(1, eol - 1);
  const auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), s.at);
  (void)ec;  // a failed parse leaves the 1
  s.replace = p != head.data() + head.size() && *p == '!';
  // Never before the first line: a file starts with its magic line.
  s.at = std::clamp<std::size_t>(s.at, 1, BaseStateLines().size());
  if (eol < input.size()) s.lines = input.substr(eol + 1);
  if (!s.lines.empty() && s.lines.back() != '\n') s.lines += '\n';
  return s;
}

// The spliced lines alone, between a magic line and an end line.
inline std::string SpliceAlone(const StateSplice& s) {
  return std::string(kStateFirstLine) + s.lines + "end\n";
}

// The whole valid file with the lines spliced in.
inline std::string SpliceWhole(const StateSplice& s) {
  const std::vector<std::string>& base = BaseStateLines();
  std::string text;
  text.reserve(256 * 1024);
  for (std::size_t i = 0; i <= base.size(); ++i) {
    if (i == s.at) text += s.lines;
    if (i < base.size() && !(s.replace && i == s.at)) text += base[i] + '\n';
  }
  return text;
}

// Whether a splice whose lines pass alone is also parsed as a whole file.
inline bool WholeFileChecked(std::string_view input) {
  return OneInEight(input);
}

}  // namespace sonexa::fuzz
