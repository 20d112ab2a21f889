// Fuzz target for the simulator's state-file parser. A text is either refused, with a line number and the
// state left untouched, or loaded; a loaded state saved again loads back equal and saves to the same text
// (checked for one input in eight: the saved text is a quarter of a megabyte).
// Inputs starting "@N" splice their lines into a valid file (StateFileSplice.h), so short inputs reach every
// part of a file that is otherwise a quarter of a megabyte long.

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "StateFileSplice.h"
#include "device/StateFile.h"

using namespace sonexa;
using namespace sonexa::device;

namespace {

FUZZ_NO_COVERAGE std::size_t LineCount(const std::string& text) {
  const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

FUZZ_NO_COVERAGE bool AllDigits(const std::string& s, std::size_t count) {
  return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Parses `text` and checks the verdict; a loaded state is saved and loaded again when `roundTrip` is set.
// Returns the line a refusal names (0 for an empty text), 0 for a loaded file.
std::size_t Check(const std::string& text, bool roundTrip) {
  // Kept in storage that stays put: fresh pages for every run cost more than a short run.
  static const ProcessorState untouched = [] {
    ProcessorState s;
    s.memory[7][7] = 7;
    s.presets[3].name = "untouched";
    return s;
  }();
  static std::optional<ProcessorState> kept, again;
  ProcessorState& state = kept.emplace(untouched);
  // Everything allocated in a run is freed in it, or libFuzzer suspects a leak and runs the input again.
  struct Release {
    ~Release() {
      kept.reset();
      again.reset();
    }
  } release;
  std::string error;
  if (!ParseState(text, state, error)) {
    FUZZ_CHECK(state == untouched);
    // "line N: why", N at most the number of lines the text has.
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
    std::size_t line = 0;
    const auto [p, ec] = std::from_chars(error.data() + 5, error.data() + error.size(), line);
    const std::string_view why(p, static_cast<std::size_t>(error.data() + error.size() - p));
    FUZZ_CHECK(ec == std::errc() && why.size() > 2 && why.substr(0, 2) == ": ");
    FUZZ_CHECK(line <= LineCount(text));
    return line;
  }

  FUZZ_CHECK(AllDigits(state.systemPassword, 6));
  FUZZ_CHECK(AllDigits(state.panelPassword, 4));
  for (const Preset& preset : state.presets) {
    FUZZ_CHECK(preset.name.size() <= kPresetNameLength);
    // Presets keep blocks 0..29 only.
    for (std::uint16_t v : preset.memory[kControlBlock]) FUZZ_CHECK(v == 0);
  }

  if (!roundTrip) return 0;
  const std::string saved = SerializeState(state);
  ProcessorState& reloaded = again.emplace(untouched);
  FUZZ_CHECK(ParseState(saved, reloaded, error));
  FUZZ_CHECK(reloaded == state);
  FUZZ_CHECK(SerializeState(reloaded) == saved);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!fuzz::IsStateSplice(input)) {
    // A loaded state saves to a quarter of a megabyte: the round trip is for one input in eight.
    Check(std::string(input), fuzz::OneInEight(input));
    return 0;
  }
  // The spliced lines are parsed alone first. A line refused there is refused inside the valid file too
  // (entries do not depend on each other); only a refusal at the end, for what is missing or follows the end
  // line, leaves the whole file worth parsing.
  const fuzz::StateSplice splice = fuzz::ReadStateSplice(input);
  const std::string alone = fuzz::SpliceAlone(splice);
  if (Check(alone, fuzz::OneInEight(input)) == LineCount(alone) && fuzz::WholeFileChecked(input))
    Check(fuzz::SpliceWhole(splice), true);
  return 0;
}
