// Fuzz target for the simulated processor: the input's bytes, cut as its header says, go into
// SimulatedProcessor::receive under settings and faults taken from the input. It answers only a piece of
// the stream in which a valid frame ends (marks, command, length and checksum right), every answer is a
// well-formed ShortFrame or DataFrame (a spoilt checksum only where the fault asks for one), memory,
// registers, passwords and counters stay consistent, and a stream gives the same result however it is cut.

#include <algorithm>
#include <optional>

#include "FuzzSupport.h"
#include "device/DeviceAnswers.h"
#include "device/SimulatedProcessor.h"
#include "link/FrameCodec.h"

using namespace sonexa;
using namespace sonexa::device;
using sonexa::fuzz::Schedule;

namespace {

// After the schedule header: words per frame, ack byte and faults, silent-after count.
constexpr std::size_t kSettingsSize = 3;

SimulatorSettings SettingsFrom(std::span<const uint8_t>& input) {
  uint8_t b[kSettingsSize] = {};
  const std::size_t n = std::min(input.size(), kSettingsSize);
  std::copy_n(input.begin(), n, b);
  input = input.subspan(n);
  SimulatorSettings s;
  s.maxWordsPerFrame = 1 + b[0] % 125;
  s.ackSecondByte = (b[1] & 1) ? kShortAckAA : kShortAckBB;
  s.faults.dropAckEvery = (b[1] >> 1) & 7;
  s.faults.corruptEvery = (b[1] >> 4) & 7;
  s.faults.silentAfterFrames = b[2] < 64 ? b[2] : 0;
  return s;
}

FUZZ_NO_COVERAGE bool AllDigits(const std::string& s, std::size_t count) {
  return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

FUZZ_NO_COVERAGE int Actions(const ProcessorCounters& c) {
  return c.connects + c.keepAlives + c.disconnects + c.wordWrites + c.blockWrites + c.blockReads +
         c.nameReads + c.registerReads + c.presetLoads + c.presetSaves + c.passwordWrites;
}

FUZZ_NO_COVERAGE int AckedActions(const ProcessorCounters& c) {
  return c.connects + c.keepAlives + c.disconnects + c.wordWrites + c.blockWrites + c.presetLoads +
         c.presetSaves + c.passwordWrites;
}

// Whether a valid frame ends in stream[from, to): F5 B1 LEN CMD (B0 or B7, LEN at least 4), LEN - 1 more
// bytes, the last one the checksum. Checked here on its own, not with the simulator's parser.
FUZZ_NO_COVERAGE bool ValidFrameEndsIn(std::span<const uint8_t> stream, std::size_t from, std::size_t to) {
  const std::size_t longest = 255 + 3;
  for (std::size_t s = from > longest ? from - longest : 0; s + 3 < to; ++s) {
    if (stream[s] != kFrameMark || stream[s + 1] != kFrameMark2) continue;
    const std::size_t length = stream[s + 2];
    const uint8_t command = stream[s + 3];
    const std::size_t last = s + length + 2;
    if (length < 4 || (command != CmdWrite && command != CmdRead) || last < from || last >= to) continue;
    if (FrameChecksum(stream.subspan(s, length + 3)) == stream[last]) return true;
  }
  return false;
}

// One answer, split as the PC would: well-formed messages only, every data frame shaped like a reply.
FUZZ_NO_COVERAGE void CheckAnswer(const std::vector<uint8_t>& out, const SimulatedProcessor& sim,
                                  const ProcessorCounters& before) {
  const ProcessorCounters& now = sim.counters();
  const test::DeviceAnswers a = test::SplitAnswers(out);
  FUZZ_CHECK(a.wellFormed);
  FUZZ_CHECK(a.acks == now.acksSent - before.acksSent);
  std::size_t at = 0;
  for (char kind : a.order) {
    if (kind == 'A') FUZZ_CHECK(out[at + 1] == sim.settings().ackSecondByte);
    at += kind == 'A' ? 2 : out[at + 2] + 3u;
  }
  FUZZ_CHECK(static_cast<int>(a.frames.size()) == now.dataFramesSent - before.dataFramesSent);
  const int spoilt = static_cast<int>(std::count_if(
      a.frames.begin(), a.frames.end(), [](const test::DeviceFrame& f) { return !f.checksumOk; }));
  FUZZ_CHECK(spoilt == now.framesCorrupted - before.framesCorrupted);
  for (const test::DeviceFrame& f : a.frames) {
    FUZZ_CHECK(f.block <= kControlBlock);
    if (f.block < kDataBlockCount) {
      FUZZ_CHECK(f.payload.size() % 2 == 0 && !f.payload.empty());
      FUZZ_CHECK(f.payload.size() / 2 <= static_cast<std::size_t>(sim.settings().maxWordsPerFrame));
      FUZZ_CHECK(f.index + f.payload.size() / 2 <= static_cast<std::size_t>(BlockSizeTable[f.block]));
    } else if (f.index == AddressIndex(NameRegister)) {
      FUZZ_CHECK(f.payload.size() <= kPresetNameLength);
    } else if (f.index == AddressIndex(PanelPasswordRegister)) {
      // A frame spoilt on purpose (line noise) carries a changed byte; only an intact one must hold digits.
      FUZZ_CHECK(!f.checksumOk || AllDigits(f.text(), 4));
    } else if (f.index == AddressIndex(SystemPasswordRegister)) {
      FUZZ_CHECK(!f.checksumOk || AllDigits(f.text(), 6));
    } else if (f.index == AddressIndex(DeviceIdRegister)) {
      FUZZ_CHECK(f.payload.size() == 4);
    } else {
      FUZZ_CHECK(f.index <= AddressIndex(LinkControlRegister) && f.payload.size() == 2);
    }
  }
}

// Registers that hold a word, with their largest value; every other register cell stays 0.
constexpr std::pair<int, int> kWordRegisters[] = {
    {1, kPresetCount - 1}, {2, kPresetCount - 1}, {3, 2}, {4, 1}, {8, 1}, {20, 3}};

FUZZ_NO_COVERAGE void CheckState(const SimulatedProcessor& sim) {
  const ProcessorState& s = sim.state();
  for (int b = 0; b < kDataBlockCount; ++b) {
    // Nothing lives past a block's size, bar the shelf Q one word after it.
    for (int i = BlockSizeTable[b] + 1; i < kRowCells; ++i) FUZZ_CHECK(s.memory[b][i] == 0);
  }
  for (int i = 0; i < kRowCells; ++i) {
    int largest = 0;
    for (const auto& [index, max] : kWordRegisters)
      if (index == i) largest = max;
    FUZZ_CHECK(s.memory[kControlBlock][i] <= largest);
  }
  // Presets change only by a save, which copies blocks 0..29 of the memory checked above.
  if (sim.counters().presetSaves > 0) {
    for (const Preset& p : s.presets) {
      for (int b = 0; b < kDataBlockCount; ++b)
        for (int i = BlockSizeTable[b] + 1; i < kRowCells; ++i) FUZZ_CHECK(p.memory[b][i] == 0);
      for (std::uint16_t v : p.memory[kControlBlock]) FUZZ_CHECK(v == 0);
    }
  }
  FUZZ_CHECK(AllDigits(s.systemPassword, 6));
  FUZZ_CHECK(AllDigits(s.panelPassword, 4));
  for (const Preset& p : s.presets) FUZZ_CHECK(p.name.size() <= kPresetNameLength);

  const ProcessorCounters& c = sim.counters();
  // Every accepted frame did exactly one thing, and every write that was done is acknowledged or dropped.
  FUZZ_CHECK(c.framesAccepted == Actions(c));
  FUZZ_CHECK(c.acksSent + c.acksDropped == AckedActions(c));
  // A received frame is accepted, has a wrong checksum or is rejected with a reason.
  const int rejected = c.framesReceived - c.framesAccepted - c.checksumErrors;
  FUZZ_CHECK(rejected >= 0 && rejected <= c.malformedFrames + c.unknownAddresses);
  FUZZ_CHECK(c.strayBytes >= 0 && c.framesIgnoredSilent >= 0);
  FUZZ_CHECK(c.framesCorrupted <= c.dataFramesSent);
  FUZZ_CHECK(c.dataFramesSent >= c.blockReads + c.nameReads + c.registerReads);
  FUZZ_CHECK(sim.problems().size() <= 200);
}

FUZZ_NO_COVERAGE bool SameCounters(const ProcessorCounters& a, const ProcessorCounters& b) {
  return a.framesReceived == b.framesReceived && a.framesAccepted == b.framesAccepted &&
         a.checksumErrors == b.checksumErrors && a.malformedFrames == b.malformedFrames &&
         a.unknownAddresses == b.unknownAddresses && a.strayBytes == b.strayBytes &&
         a.acksSent == b.acksSent && a.acksDropped == b.acksDropped && a.dataFramesSent == b.dataFramesSent &&
         a.framesCorrupted == b.framesCorrupted && a.framesIgnoredSilent == b.framesIgnoredSilent &&
         Actions(a) == Actions(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::span<const uint8_t> stream(data, size);
  Schedule schedule(stream);
  const SimulatorSettings settings = SettingsFrom(stream);

  // Built afresh for every input, in storage that stays put: fresh pages for every run cost more than the
  // run.
  static std::optional<SimulatedProcessor> sim, whole;
  sim.emplace(settings);
  std::vector<uint8_t> answers;
  bool unplugged = false;
  std::size_t pos = 0;
  while (pos < stream.size()) {
    const std::size_t len = schedule.NextChunk(stream.size() - pos);
    const bool silent = sim->silent();
    const ProcessorCounters before = sim->counters();
    const std::vector<uint8_t> out = sim->receive(stream.subspan(pos, len));
    if (silent) FUZZ_CHECK(out.empty());
    if (!out.empty()) FUZZ_CHECK(ValidFrameEndsIn(stream, pos, pos + len));
    pos += len;
    CheckAnswer(out, *sim, before);
    answers.insert(answers.end(), out.begin(), out.end());
    if (schedule.NextReset()) sim->setUnplugged(unplugged = !unplugged);
  }
  CheckState(*sim);

  if (schedule.Calm()) {
    // The processor parses byte by byte: the same bytes in one piece give the same answers and state.
    whole.emplace(settings);
    FUZZ_CHECK(whole->receive(stream) == answers);
    FUZZ_CHECK(whole->state() == sim->state());
    FUZZ_CHECK(whole->connected() == sim->connected());
    FUZZ_CHECK(SameCounters(whole->counters(), sim->counters()));
  }
  // Everything allocated in a run is freed in it, or libFuzzer suspects a leak and runs the input again.
  sim.reset();
  whole.reset();
  return 0;
}
