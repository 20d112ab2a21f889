// Random and mutated byte streams through the receive side: no crash, nothing written outside the device
// image's rows, no frame lost from a well-formed stream, and recovery for the next valid frame.

#include <QtTest>
#include <random>

#include "ReceiveSide.h"
#include "link/FrameAssembler.h"

using namespace sonexa;

namespace {

// Counts lines instead of keeping them: the fuzz loop produces millions.
class CountingLog : public DiagnosticLog {
 public:
  void appendLine(const std::string& line) override {
    ++lines;
    if (line.rfind("缓存长度K:C:L=", 0) == 0) ++bodies;
  }
  long lines = 0;
  long bodies = 0;  // one per DataFrame taken whole
};

class CountingIdentity : public DeviceIdentitySink {
 public:
  void showDeviceIdentity(const std::string& hexText) override {
    ++shown;
    if (hexText.size() != 8) ++malformed;
  }
  long shown = 0;
  long malformed = 0;
};

using Receiver = linktest::ReceiveSide<CountingLog, CountingIdentity>;

using Rng = std::mt19937;

int Pick(Rng& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

Bytes RandomBytes(Rng& rng, int count, bool markRich) {
  static constexpr uint8_t kInteresting[] = {0xF5, 0xB1, 0xEE, 0xBB, 0xAA, 0xB7,
                                             0xB0, 0x1E, 0x00, 0x03, 0xFF};
  Bytes bytes(static_cast<std::size_t>(count));
  for (auto& b : bytes) {
    b = markRich && Pick(rng, 0, 2) == 0 ? kInteresting[Pick(rng, 0, std::size(kInteresting) - 1)]
                                         : static_cast<uint8_t>(Pick(rng, 0, 255));
  }
  return bytes;
}

std::string RandomText(Rng& rng, int count) {
  const Bytes bytes = RandomBytes(rng, count, false);
  return std::string(bytes.begin(), bytes.end());
}

// One well-formed message of any kind the processor sends, including ones naming places the image lacks.
// `frames` counts the DataFrames among them.
Bytes ValidMessage(Rng& rng, int& frames) {
  const uint8_t command = Pick(rng, 0, 1) ? CmdWrite : CmdRead;
  ++frames;
  switch (Pick(rng, 0, 6)) {
    case 0:
      --frames;
      return {kShortMark, Pick(rng, 0, 1) ? kShortAckBB : kShortAckAA};
    case 1:
      return EncodeWordWrite(MakeAddress(Pick(rng, 0, 40), Pick(rng, 0, 255)), Pick(rng, 0, 65535));
    case 2: {
      const Bytes payload = RandomBytes(rng, 2 * Pick(rng, 0, 125), false);
      return EncodeFrame(command, MakeAddress(Pick(rng, 0, 33), Pick(rng, 0, 255)), payload);
    }
    case 3:
      return EncodeTextWrite(NameRegister, RandomText(rng, Pick(rng, 0, 25)));
    case 4:
      return EncodeTextWrite(Pick(rng, 0, 1) ? PanelPasswordRegister : SystemPasswordRegister,
                             RandomText(rng, Pick(rng, 0, 8)));
    case 5:
      return EncodeFrame(command, DeviceIdRegister, RandomBytes(rng, Pick(rng, 0, 6), false));
    default:
      return EncodeRegisterRead(MakeAddress(30, Pick(rng, 0, 255)));
  }
}

void Mutate(Rng& rng, Bytes& s) {
  const int kind = Pick(rng, 0, 6);
  const auto at = [&](std::size_t extra) {
    return static_cast<std::size_t>(Pick(rng, 0, int(s.size() + extra) - 1));
  };
  if (s.empty()) {
    s.push_back(kFrameMark);
    return;
  }
  switch (kind) {
    case 0:
      s[at(0)] ^= static_cast<uint8_t>(1u << Pick(rng, 0, 7));
      break;
    case 1:
      s[at(0)] = static_cast<uint8_t>(Pick(rng, 0, 255));
      break;
    case 2: {
      static constexpr uint8_t kInsert[] = {kFrameMark, kShortMark, kFrameMark2, 0x00, 0xFF, 0x03};
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(at(1)), kInsert[Pick(rng, 0, 5)]);
      break;
    }
    case 3:
      s.erase(s.begin() + static_cast<std::ptrdiff_t>(at(0)));
      break;
    case 4:
      s.resize(at(0));
      break;
    case 5: {  // a length byte that lies
      for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == kFrameMark) {
          s[i + 2] = static_cast<uint8_t>(Pick(rng, 0, 255));
          break;
        }
      }
      break;
    }
    default: {  // repeat a slice
      const std::size_t from = at(0);
      const std::size_t len =
          std::min<std::size_t>(s.size() - from, static_cast<std::size_t>(Pick(rng, 1, 16)));
      const Bytes slice(s.begin() + static_cast<std::ptrdiff_t>(from),
                        s.begin() + static_cast<std::ptrdiff_t>(from + len));
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(at(1)), slice.begin(), slice.end());
      break;
    }
  }
}

bool ViewImageUntouched(const ParameterImage& image) {
  for (const auto& row : image.viewRows())
    for (int32_t v : row)
      if (v != 0) return false;
  return true;
}

}  // namespace

class TestFrameFuzz : public QObject {
  Q_OBJECT
 private slots:
  // Random and mutated streams, cut into random chunks with random gaps: nothing crashes, nothing lands
  // outside the rows or in the view image, the assembler never holds more than one message's worth of
  // bytes, well-formed streams lose no frame, and after any stream the next valid frame is taken.
  void randomStreams() {
    Rng rng(20261213);
    Receiver r;
    const int kStreams = 300000;
    int64_t now = 0;
    long cleanStreams = 0;

    for (int n = 0; n < kStreams; ++n) {
      r.nameCounter = Pick(rng, 0, 25);
      int frames = 0;
      Bytes stream;
      const int style = Pick(rng, 0, 9);
      if (style == 0) {
        stream = RandomBytes(rng, Pick(rng, 0, 300), Pick(rng, 0, 1) == 0);
      } else {
        for (int m = Pick(rng, 1, 4); m > 0; --m) {
          const Bytes message = ValidMessage(rng, frames);
          stream.insert(stream.end(), message.begin(), message.end());
        }
        if (style >= 4) {
          for (int m = Pick(rng, 1, 4); m > 0; --m) Mutate(rng, stream);
        }
      }
      const bool clean = style >= 1 && style <= 3;

      const long bodiesBefore = r.log.bodies;
      std::size_t pos = 0;
      while (pos < stream.size()) {
        const std::size_t len = static_cast<std::size_t>(Pick(rng, 1, static_cast<int>(stream.size() - pos)));
        if (clean) {
          now += Pick(rng, 0, 30);
        } else {
          now += Pick(rng, 0, 19) == 0 ? Pick(rng, 500, 3000) : Pick(rng, 0, 30);
        }
        r.assembler.OnBytesReceived(std::span<const uint8_t>(stream).subspan(pos, len), now);
        pos += len;
        QVERIFY(r.assembler.RxPhase() >= 0 && r.assembler.RxPhase() <= 2);
        QVERIFY(r.assembler.PendingBytes() < 255);
        QVERIFY(r.assembler.RxBuffer().size() <= 4);
        if (!clean && Pick(rng, 0, 199) == 0) r.assembler.Reset();
      }
      if (clean) {
        QCOMPARE(r.assembler.RxPhase(), 0);
        QCOMPARE(r.log.bodies - bodiesBefore, long{frames});
        ++cleanStreams;
      }

      // Whatever the stream left behind, a frame arriving after a quiet spell is taken.
      const int32_t probe = n & 0xFFFF;
      const uint8_t payload[2] = {static_cast<uint8_t>(probe & 0xFF), static_cast<uint8_t>(probe >> 8)};
      const Bytes frame = EncodeFrame(CmdWrite, MakeAddress(28, 36), payload);
      now += 60000;
      r.link.SyncSignal = 0;
      const std::size_t cut = static_cast<std::size_t>(Pick(rng, 1, static_cast<int>(frame.size())));
      r.assembler.OnBytesReceived(std::span<const uint8_t>(frame).first(cut), now);
      if (cut < frame.size())
        r.assembler.OnBytesReceived(std::span<const uint8_t>(frame).subspan(cut), now + 5);
      QCOMPARE(r.link.SyncSignal, 2);
      QCOMPARE(r.image.device(28, 36), probe);

      if (n % 2000 == 0) QVERIFY(ViewImageUntouched(r.image));
    }

    QVERIFY(ViewImageUntouched(r.image));
    for (const auto& row : r.image.deviceRows())
      for (int32_t v : row) QVERIFY(v >= 0 && v <= 65535);
    for (const std::string& name : r.stores.PresetNames) {
      QVERIFY(name.size() <= kPresetNameLength);
      for (char c : name)
        QVERIFY(static_cast<unsigned char>(c) >= 30 && static_cast<unsigned char>(c) <= 127);
    }
    QCOMPARE(r.identity.malformed, 0L);
    // The streams did reach every kind of outcome.
    QVERIFY(cleanStreams > kStreams / 5);
    QVERIFY(r.identity.shown > 0);
    QVERIFY(r.log.lines > r.log.bodies);  // checksum reports, cuts, drops
  }
};

QTEST_MAIN(TestFrameFuzz)
#include "tst_framefuzz.moc"
