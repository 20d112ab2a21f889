// Applying received data frames to the device image and the stores; see FrameDispatcher.h.
// Nothing is ever written outside the image's rows, a frame with a wrong checksum changes nothing, and
// password bytes are masked in the checksum report.

#include "link/FrameDispatcher.h"

#include <algorithm>
#include <string>
#include <vector>

#include "link/FrameCodec.h"

namespace sonexa {

namespace {

// Hex dump for the checksum report; the payload of a password frame is shown as "**" per byte.
std::string ReportDump(std::span<const uint8_t> frame) {
  // Reads bytes 4 and 5 unguarded, so the caller must have checked the minimum frame length first.
  const int block = frame[4];
  const int index = frame[5];
  const ParamAddress address = MakeAddress(block, index);
  if (address != PanelPasswordRegister && address != SystemPasswordRegister) return HexDump(frame);
  std::string text = HexDump(frame.first(6));
  // Stops one short of the end because the last byte is the checksum, which is dumped in clear. A
  // 10-byte frame gives three "**", for bytes 6 to 8.
  for (std::size_t i = 6; i + 1 < frame.size(); ++i) text += " **";
  text += ' ';
  text += HexDump(frame.last(1));
  return text;
}

}  // namespace

FrameDispatcher::FrameDispatcher(ParameterModel& model) : model_(model), stores_(model.stores()) {}

void FrameDispatcher::setNameCounter(const int* counter) {
  if (counter) {
    // Captures the pointer rather than its value, so each name frame sees the counter as it stands
    // on arrival.
    nameCounter_ = [counter] { return *counter; };
  } else {
    nameCounter_ = nullptr;
  }
}

void FrameDispatcher::log(const std::string& line) {
  if (log_) log_->appendLine(line);
}

FrameDispatcher::Outcome FrameDispatcher::DispatchFrame(std::span<const uint8_t> b) {
  Outcome outcome;
  const std::size_t n = b.size();
  if (n < kFrameOverhead) {
    log("short frame ignored: " + std::to_string(n) + " bytes");
    return outcome;
  }
  const int len = b[2];
  const int block = b[4];
  const int index = b[5];
  // Payload p = b[6] .. b[n - 2]. The length byte names LEN - 4 payload bytes; never read past the frame.
  const std::size_t available = n - kFrameOverhead;
  // A length byte below 4 counts as no payload; the subtraction would otherwise go negative and
  // wrap to a huge size. With n = 12 and len = 10, 5 bytes are available and 6 declared, so 5 are
  // used.
  const std::size_t declared = len >= 4 ? static_cast<std::size_t>(len - 4) : 0;
  const std::size_t payloadSize = std::min(available, declared);
  const std::span<const uint8_t> p = b.subspan(6, payloadSize);

  const uint8_t sum = FrameChecksum(b);
  if (sum != b[n - 1]) {
    log(std::to_string(block) + "********************");
    log("校验数据匹配不一致:" + std::to_string(sum) + "得到的验证数据：" + std::to_string(b[n - 1]));
    log("接收到的错误数据：" + ReportDump(b));
    return outcome;
  }
  // Set before the block is looked at, so frames dropped further down for their block, index or
  // size still count as taken.
  outcome.taken = true;

  if (block < kControlBlock) {
    // Integer division leaves out an odd trailing byte: 5 payload bytes make 2 words.
    const std::size_t words = payloadSize / 2;
    std::size_t stored = 0;
    std::vector<WordValue> received;
    received.reserve(words);
    for (std::size_t k = 0; k < words; ++k) {
      // Low byte first: 0x34, 0x12 gives 52 + 256 * 18 = 4660.
      const int value = p[2 * k] + 256 * p[2 * k + 1];
      // The index only grows, so once one word is past the row end the rest are too. Four words
      // from index 163 store 163 and 164 and drop two.
      if (!ParameterImage::Contains(block, index + static_cast<int>(k))) break;
      received.push_back({MakeAddress(block, index + static_cast<int>(k)), value});
      ++stored;
    }
    model_.storeReceived(received);
    if (stored < words) {
      log("block " + std::to_string(block) + " data from index " + std::to_string(index) + ": " +
          std::to_string(words - stored) + " of " + std::to_string(words) +
          " words past the row end dropped");
    }
    // Set even when no word fitted, so words, not block, tells whether anything was stored.
    outcome.block = block;
    outcome.firstIndex = index;
    outcome.words = static_cast<int>(stored);
    return outcome;
  }
  if (block > kControlBlock) {
    log("frame for block " + std::to_string(block) + " dropped (no such block)");
    return outcome;
  }

  switch (index) {
    case 0: {  // preset name
      const std::size_t take = payloadSize > kPresetNameLength + 1 ? kPresetNameLength : payloadSize;
      std::string name;
      name.reserve(take);
      for (std::size_t i = 0; i < take; ++i) {
        const uint8_t c = p[i];
        // Replaced one for one, so the name keeps its length and character positions.
        name.push_back(c < 30 || c > 127 ? '?' : static_cast<char>(c));
      }
      const int counter = nameCounter_ ? nameCounter_() : 0;
      // The counter has already moved past the name being answered: the request for name 0 leaves
      // it at 1, hence slot counter - 1. At 0 no slot matches and the name is dropped.
      if (name.size() <= kPresetNameLength && counter >= 1 && counter <= kPresetCount) {
        stores_.PresetNames[static_cast<std::size_t>(counter - 1)] = name;
      }
      return outcome;
    }
    case 5:
      // Replaces the whole password, so an empty payload leaves it empty.
      stores_.PanelPassword.assign(p.begin(), p.end());
      return outcome;
    case 7:
      stores_.SystemPassword.assign(p.begin(), p.end());
      return outcome;
    // Taken without effect. Without these cases the indexes below 48 would reach the register
    // store at the end.
    case 11:
    case 12:
    case 15:
    case 16:
    case 48:
      return outcome;
    case 64: {
      // first(4) needs four bytes to be there; bytes beyond the fourth are not shown.
      if (p.size() < 4) {
        log("device identity with " + std::to_string(p.size()) + " bytes ignored");
        return outcome;
      }
      std::string hex = HexDump(p.first(4));
      hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
      if (identity_) identity_->showDeviceIdentity(hex);
      return outcome;
    }
    default:
      break;
  }
  // Other indexes from 48 up fall through and change nothing.
  if (index < 48) {
    if (p.size() < 2) {
      log("register " + std::to_string(index) + " frame without a word ignored");
      return outcome;
    }
    // Only the first two bytes count. The outcome keeps block -1, since this is a register and not
    // block data.
    const WordValue word{MakeAddress(kControlBlock, index), p[0] + 256 * p[1]};
    model_.storeReceived(std::span<const WordValue>(&word, 1));
  }
  return outcome;
}

}  // namespace sonexa
