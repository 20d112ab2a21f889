// Fuzz target for the receive side: the input's bytes, cut and timed as its header says, go through the
// FrameAssembler and FrameDispatcher into a ParameterImage. Nothing may land outside the device image, the
// stores stay well-formed, a calm stream gives the same result however it is cut, and a valid frame arriving
// after a quiet spell is always taken.

#include <algorithm>
#include <array>
#include <optional>

#include "FuzzSupport.h"
#include "link/FrameCodec.h"
#include "link/ReceiveSide.h"

using namespace sonexa;
using sonexa::fuzz::Schedule;

namespace {

// Counts the DataFrames the assembler took whole: each leaves one buffer-count line.
class BodyCountLog : public DiagnosticLog {
 public:
  void appendLine(const std::string& line) override {
    if (line.rfind("缓存长度K:C:L=", 0) == 0) ++bodies;
  }
  long bodies = 0;
};

class CheckedIdentity : public DeviceIdentitySink {
 public:
  FUZZ_NO_COVERAGE void showDeviceIdentity(const std::string& hexText) override {
    FUZZ_CHECK(hexText.size() == 8);
    FUZZ_CHECK(std::all_of(hexText.begin(), hexText.end(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }));
    last = hexText;
    ++shown;
  }
  std::string last;
  long shown = 0;
};

using Receiver = linktest::ReceiveSide<BodyCountLog, CheckedIdentity>;

// The receive side between two guard areas: a write past either end of the images would show there.
struct GuardedReceiver {
  static constexpr uint32_t kGuard = 0xA5A5A5A5;
  std::array<uint32_t, 64> before;
  Receiver side;
  std::array<uint32_t, 64> after;

  GuardedReceiver() {
    before.fill(kGuard);
    after.fill(kGuard);
  }
  bool GuardsIntact() const {
    const auto intact = [](uint32_t v) { return v == kGuard; };
    return std::all_of(before.begin(), before.end(), intact) &&
           std::all_of(after.begin(), after.end(), intact);
  }
};

FUZZ_NO_COVERAGE void CheckAssembler(const Receiver& r) {
  FUZZ_CHECK(r.assembler.RxPhase() >= 0 && r.assembler.RxPhase() <= 2);
  FUZZ_CHECK(r.assembler.RxBuffer().size() <= 4);
  // Only the body of one message may wait, and a length byte describes at most 254 bytes after it.
  FUZZ_CHECK(r.assembler.PendingBytes() < 255);
  FUZZ_CHECK(r.link.SyncSignal >= 0 && r.link.SyncSignal <= 2);
  FUZZ_CHECK(r.link.DeviceAnswered == 0 || r.link.DeviceAnswered == 1);
}

FUZZ_NO_COVERAGE void CheckImageAndStores(const GuardedReceiver& g) {
  const Receiver& r = g.side;
  FUZZ_CHECK(g.GuardsIntact());
  for (const auto& row : r.image.deviceRows())
    for (int32_t v : row) FUZZ_CHECK(v >= 0 && v <= 65535);
  // The receive side never writes the view image.
  for (const auto& row : r.image.viewRows())
    for (int32_t v : row) FUZZ_CHECK(v == 0);
  for (const std::string& name : r.stores.PresetNames) {
    FUZZ_CHECK(name.size() <= kPresetNameLength);
    for (char c : name)
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 30 && static_cast<unsigned char>(c) <= 127);
  }
  FUZZ_CHECK(r.stores.PanelPassword.size() <= kMaxPayload);
  FUZZ_CHECK(r.stores.SystemPassword.size() <= kMaxPayload);
}

FUZZ_NO_COVERAGE bool SameOutcome(const Receiver& a, const Receiver& b) {
  return a.image.deviceRows() == b.image.deviceRows() && a.stores.PresetNames == b.stores.PresetNames &&
         a.stores.PanelPassword == b.stores.PanelPassword &&
         a.stores.SystemPassword == b.stores.SystemPassword && a.identity.last == b.identity.last &&
         a.identity.shown == b.identity.shown && a.log.bodies == b.log.bodies &&
         a.link.DeviceAnswered == b.link.DeviceAnswered && a.link.AckReceived == b.link.AckReceived &&
         a.link.SyncSignal == b.link.SyncSignal && a.assembler.RxPhase() == b.assembler.RxPhase() &&
         a.assembler.RxBuffer() == b.assembler.RxBuffer() &&
         a.assembler.PendingBytes() == b.assembler.PendingBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::span<const uint8_t> stream(data, size);
  Schedule schedule(stream);
  const bool calm = schedule.Calm();

  // Built afresh for every input, in storage that stays put: fresh pages for every run cost more than the
  // run.
  static std::optional<GuardedReceiver> guarded, whole;
  guarded.emplace();
  Receiver& r = guarded->side;
  r.nameCounter = static_cast<int>(schedule.Draw(26));  // 0 and 23..25: no name request has that number

  int64_t now = 0;
  std::size_t pos = 0;
  while (pos < stream.size()) {
    const std::size_t len = schedule.NextChunk(stream.size() - pos);
    now += schedule.NextStep();
    r.assembler.OnBytesReceived(stream.subspan(pos, len), now);
    pos += len;
    CheckAssembler(r);
    if (schedule.NextReset()) r.assembler.Reset();
    if (!calm && schedule.Draw(8) == 0) r.nameCounter = static_cast<int>(schedule.Draw(26));
  }
  CheckImageAndStores(*guarded);

  if (calm) {
    // In time and without resets, the cuts must not matter: the same bytes in one piece give the same.
    whole.emplace();
    whole->side.nameCounter = r.nameCounter;
    whole->side.assembler.OnBytesReceived(stream, 0);
    FUZZ_CHECK(SameOutcome(r, whole->side));
  }

  // Whatever the stream left behind, a frame arriving after a quiet spell is taken, even in two pieces.
  const int32_t probe = static_cast<int32_t>((size * 40503u) & 0xFFFF);
  const uint8_t payload[2] = {static_cast<uint8_t>(probe & 0xFF), static_cast<uint8_t>(probe >> 8)};
  const Bytes frame = EncodeFrame(CmdWrite, MakeAddress(28, 36), payload);
  now += 60000;
  r.link.SyncSignal = 0;
  const std::size_t cut = 1 + schedule.Draw(static_cast<uint32_t>(frame.size()));
  r.assembler.OnBytesReceived(std::span<const uint8_t>(frame).first(cut), now);
  if (cut < frame.size()) r.assembler.OnBytesReceived(std::span<const uint8_t>(frame).subspan(cut), now + 5);
  FUZZ_CHECK(r.link.SyncSignal == 2);
  FUZZ_CHECK(r.image.device(28, 36) == probe);
  FUZZ_CHECK(r.assembler.RxPhase() == 0 && r.assembler.PendingBytes() == 0);
  FUZZ_CHECK(guarded->GuardsIntact());
  // Everything allocated in a run is freed in it, or libFuzzer suspects a leak and runs the input again.
  guarded.reset();
  whole.reset();
  return 0;
}
