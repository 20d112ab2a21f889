// The simulated processor's frame parser and command handlers; see SimulatedProcessor.h.
// A malformed or out-of-range frame is counted, logged as a problem and left unanswered, never applied.

#include "device/SimulatedProcessor.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace sonexa::device {
namespace {

// Register indexes of the control block.
constexpr int kNameRegister = AddressIndex(NameRegister);
constexpr int kSavePresetRegister = AddressIndex(SavePresetRegister);
constexpr int kPresetRegister = AddressIndex(PresetRegister);
constexpr int kInputLevelRegister = AddressIndex(InputLevelRegister);
constexpr int kPanelLockRegister = AddressIndex(PanelLockRegister);
constexpr int kPanelPasswordRegister = AddressIndex(PanelPasswordRegister);
constexpr int kSystemPasswordRegister = AddressIndex(SystemPasswordRegister);
constexpr int kAdminModeRegister = AddressIndex(AdminModeRegister);
constexpr int kBlockWriteRegister = AddressIndex(BlockWriteRegister);
constexpr int kBlockReadRegister = AddressIndex(BlockReadRegister);
constexpr int kInputSelectRegister = AddressIndex(InputSelectRegister);
constexpr int kLinkControlRegister = AddressIndex(LinkControlRegister);
constexpr int kDeviceIdRegister = AddressIndex(DeviceIdRegister);

// The problem log keeps the newest 200 entries; flushStray and reject drop older ones from the
// front.
constexpr std::size_t kMaxProblems = 200;
// The length byte counts the payload plus four bytes (see receive): 125 words are 250 bytes and
// give 254, while 126 words would give 256 and no longer fit in a byte.
constexpr int kMaxWordsPerFrame = 125;

// Block first, then index, two hexadecimal digits each: block 30, index 2 gives "1E02".
std::string Addr(int block, int index) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X", block & 0xFF, index & 0xFF);
  return buf;
}

// True for an empty span as well, so the caller checks the length itself.
bool AllDigits(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

}  // namespace

SimulatedProcessor::SimulatedProcessor(const SimulatorSettings& settings)
    : settings_(settings), state_(InitialState(settings)) {
  // handleRead steps by this value: 0 would keep its loop from advancing, and more than 125 would
  // overflow the length byte.
  settings_.maxWordsPerFrame = std::clamp(settings_.maxWordsPerFrame, 1, kMaxWordsPerFrame);
}

// With silentAfterFrames at 3, three frames are handled and the fourth is ignored; 0 turns the
// fault off.
bool SimulatedProcessor::silent() const {
  return unplugged_ ||
         (settings_.faults.silentAfterFrames > 0 && framesSeen_ >= settings_.faults.silentAfterFrames);
}

// framesSeen_, acksConsidered_ and framesConsidered_ are not reset, so the configured faults keep
// their rhythm across a reset.
void SimulatedProcessor::resetCounters() {
  counters_ = {};
  problems_.clear();
}

// phase_, frame_ and expected_ outlive the call, so a frame may arrive in pieces over several
// calls. Several frames in one call are answered in order, all into the one returned buffer.
std::vector<std::uint8_t> SimulatedProcessor::receive(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  // Bytes of a header that turned out not to be one are examined again, so a frame that starts
  // inside rubbish is still found.
  std::deque<std::uint8_t> pending(bytes.begin(), bytes.end());
  while (!pending.empty()) {
    const std::uint8_t b = pending.front();
    pending.pop_front();
    switch (phase_) {
      case Phase::Hunt:
        if (b == kFrameMark) {
          flushStray();
          frame_.assign(1, b);
          phase_ = Phase::Header;
        } else {
          ++strayRun_;
        }
        break;
      case Phase::Header:
        frame_.push_back(b);
        // The header is judged only once all four bytes are there: two marks, length and command.
        if (frame_.size() == 4) {
          const std::uint8_t len = frame_[2], cmd = frame_[3];
          std::string why;
          if (frame_[1] != kFrameMark2) {
            why = "second mark is not B1";
          } else if (cmd != CmdWrite && cmd != CmdRead) {
            why = "command is neither B7 nor B0";
          } else if (len < 4) {
            // The length counts what follows it: command, block, index, payload and checksum. So 4
            // means an empty payload, and less would make the payload size in handleFrame wrap
            // around.
            why = "length byte below 4";
          }
          if (!why.empty()) {
            reject(counters_.malformedFrames, "bad header " + HexDump(frame_) + ": " + why);
            // Three bytes go back to the front of the queue, but not the first mark. That one byte
            // is used up each time, so the search moves on.
            pending.insert(pending.begin(), frame_.begin() + 1, frame_.end());
            frame_.clear();
            phase_ = Phase::Hunt;
            // If none of the three is a mark, they bring the count back to 0 and nothing is
            // reported. If one is, flushStray sees a count below 1 and just resets it.
            strayRun_ = -3;  // the re-examined bytes are already reported with the header
          } else {
            // Two marks and the length byte itself are added: a word write has length 6 and is 9
            // bytes long.
            expected_ = static_cast<std::size_t>(len) + 3;
            phase_ = Phase::Body;
          }
        }
        break;
      case Phase::Body:
        frame_.push_back(b);
        if (frame_.size() == expected_) {
          // The parser is back in its starting state before the handler runs, so a refused frame
          // does not disturb the next one.
          phase_ = Phase::Hunt;
          std::vector<std::uint8_t> complete;
          complete.swap(frame_);
          handleFrame(complete, out);
        }
        break;
    }
  }
  // Rubbish at the end of the input is reported now, not at the next mark. A frame still
  // incomplete is no problem yet and waits for the next call.
  if (phase_ == Phase::Hunt) flushStray();
  return out;
}

// A run of zero or less is not reported, but the count is reset in either case.
void SimulatedProcessor::flushStray() {
  if (strayRun_ > 0) {
    counters_.strayBytes += strayRun_;
    problems_.push_back(std::to_string(strayRun_) + " byte(s) outside any frame");
    while (problems_.size() > kMaxProblems) problems_.pop_front();
  }
  strayRun_ = 0;
}

// The caller picks the counter by reference. No answer buffer is passed in, so a refusal cannot
// send anything; the sender notices it by the missing answer.
void SimulatedProcessor::reject(int& counter, const std::string& what) {
  ++counter;
  problems_.push_back(what);
  while (problems_.size() > kMaxProblems) problems_.pop_front();
}

void SimulatedProcessor::handleFrame(const std::vector<std::uint8_t>& frame, std::vector<std::uint8_t>& out) {
  if (silent()) {
    ++counters_.framesIgnoredSilent;
    return;
  }
  // Frames with a bad checksum count here too, and so bring silentAfterFrames closer.
  ++framesSeen_;
  ++counters_.framesReceived;
  const std::uint8_t sum = FrameChecksum(frame);
  if (sum != frame.back()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ": checksum %02X, expected %02X", frame.back(), sum);
    reject(counters_.checksumErrors, "frame " + HexDump(frame) + buf);
    return;
  }
  const int block = frame[4], index = frame[5];
  // Six bytes precede the payload and one checksum follows it: a 9-byte word write leaves 2.
  // receive lets through no frame shorter than 7 bytes, so the size cannot go below zero.
  const std::span<const std::uint8_t> payload(frame.data() + 6, frame.size() - 7);
  // The handlers return nothing, so a refusal is recognised by a change in the error count. A
  // counter passed to reject must therefore be part of protocolErrors(), or the refused frame
  // would count as accepted.
  const int before = counters_.protocolErrors();
  if (frame[3] == CmdWrite) {
    handleWrite(block, index, payload, out);
  } else {
    handleRead(block, index, payload, out);
  }
  if (counters_.protocolErrors() == before) {
    ++counters_.framesAccepted;
  } else {
    // The refusal was the last problem logged, so the frame's bytes are added to that entry.
    problems_.back() += " [" + HexDump(frame) + "]";
  }
}

void SimulatedProcessor::handleWrite(int block, int index, std::span<const std::uint8_t> payload,
                                     std::vector<std::uint8_t>& out) {
  // Blocks below the control block hold plain words. In the control block some registers take
  // longer payloads and are sorted out first; the rest go the way of a word.
  if (block < kControlBlock) return handleWordWrite(block, index, payload, out);
  if (block != kControlBlock) {
    return reject(counters_.unknownAddresses, "write to unknown block at " + Addr(block, index));
  }
  switch (index) {
    case kBlockWriteRegister:
      return handleBlockWrite(payload, out);
    case kSavePresetRegister:
      return handlePresetSave(payload, out);
    case kPanelPasswordRegister:
    case kSystemPasswordRegister:
      return handleTextWrite(index, payload, out);
    default:
      return handleWordWrite(block, index, payload, out);
  }
}

void SimulatedProcessor::handleWordWrite(int block, int index, std::span<const std::uint8_t> payload,
                                         std::vector<std::uint8_t>& out) {
  if (payload.size() != 2) {
    return reject(counters_.malformedFrames, "word write at " + Addr(block, index) + " with " +
                                                 std::to_string(payload.size()) + " payload bytes");
  }
  // The low byte comes first: 34 12 is 0x1234.
  const std::uint16_t value = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
  if (block == kControlBlock) return handleRegisterWrite(index, value, out);
  // A band's shelf Q may sit one word past the transferred block size; beyond that nothing lives.
  if (index > BlockSizeTable[block] || index >= kRowCells) {
    return reject(counters_.unknownAddresses, "word write past the end of block at " + Addr(block, index));
  }
  // Only the current memory changes; the preset it was loaded from stays as it was until a preset
  // save.
  state_.memory[block][index] = value;
  ++counters_.wordWrites;
  sendAck(out);
}

void SimulatedProcessor::handleRegisterWrite(int index, std::uint16_t value, std::vector<std::uint8_t>& out) {
  auto& reg = state_.memory[kControlBlock];
  // Refuses the value itself and returns true, so a case only has to return. The value is
  // unsigned, so the upper limit is the only one to test.
  auto outOfRange = [&](int max) {
    if (value <= max) return false;
    reject(counters_.malformedFrames,
           "register " + Addr(kControlBlock, index) + " value " + std::to_string(value) + " out of range");
    return true;
  };
  switch (index) {
    case kLinkControlRegister:
      // Connecting and disconnecting set connected_ and a counter. The handlers here do not test
      // connected_, so a write is also answered before a connect.
      if (value == LinkConnect) {
        connected_ = true;
        ++counters_.connects;
      } else if (value == LinkKeepAlive) {
        ++counters_.keepAlives;
      } else if (value == LinkDisconnect) {
        connected_ = false;
        ++counters_.disconnects;
      } else {
        return reject(counters_.malformedFrames, "unknown link code " + std::to_string(value));
      }
      return sendAck(out);
    case kPresetRegister: {
      if (outOfRange(kPresetCount - 1)) return;
      const Preset& p = state_.presets[value];
      // Only the data blocks are copied. The control block keeps its registers, so input level,
      // panel lock and input select survive a preset load.
      std::copy(p.memory.begin(), p.memory.begin() + kDataBlockCount, state_.memory.begin());
      reg[kPresetRegister] = value;
      ++counters_.presetLoads;
      return sendAck(out);
    }
    case kInputLevelRegister:
      if (outOfRange(2)) return;
      break;
    case kPanelLockRegister:
    case kAdminModeRegister:
      if (outOfRange(1)) return;
      break;
    case kInputSelectRegister:
      if (outOfRange(3)) return;
      break;
    // Registers that are not single writable words, such as the name or the device identity, end
    // up here and are refused.
    default:
      return reject(counters_.unknownAddresses, "word write to register " + Addr(kControlBlock, index));
  }
  reg[index] = value;
  ++counters_.wordWrites;
  sendAck(out);
}

void SimulatedProcessor::handleBlockWrite(std::span<const std::uint8_t> payload,
                                          std::vector<std::uint8_t>& out) {
  // The payload is a block number, a start byte and then whole words, so it is even and has at
  // least 4 bytes.
  if (payload.size() < 4 || payload.size() % 2 != 0) {
    return reject(counters_.malformedFrames,
                  "block write with " + std::to_string(payload.size()) + " payload bytes");
  }
  const int block = payload[0];
  if (block >= kDataBlockCount) {
    return reject(counters_.unknownAddresses, "block write of block " + std::to_string(block));
  }
  // The start byte is twice the index of the first word carried.
  if (payload[1] % 2 != 0) {
    return reject(counters_.malformedFrames,
                  "block write start byte " + std::to_string(payload[1]) + " is odd");
  }
  const int start = payload[1] / 2;
  const int words = static_cast<int>(payload.size() - 2) / 2;
  // Start byte 20 with a 10-byte payload means words 10..13 and needs a block of at least 14. The
  // test comes before the first store, so a refused write changes nothing. The extra word
  // handleWordWrite accepts past the size is not accepted here.
  if (start + words > BlockSizeTable[block]) {
    return reject(counters_.malformedFrames, "block write of block " + std::to_string(block) + " words " +
                                                 std::to_string(start) + ".." +
                                                 std::to_string(start + words - 1) + " past its size " +
                                                 std::to_string(BlockSizeTable[block]));
  }
  for (int k = 0; k < words; ++k) {
    state_.memory[block][start + k] =
        static_cast<std::uint16_t>(payload[2 + 2 * k] | (payload[3 + 2 * k] << 8));
  }
  ++counters_.blockWrites;
  sendAck(out);
}

void SimulatedProcessor::handlePresetSave(std::span<const std::uint8_t> payload,
                                          std::vector<std::uint8_t>& out) {
  // Two bytes of preset number, low byte first, then the name at its full padded length: 2 + 20 =
  // 22.
  if (payload.size() != 2 + kPresetNameLength) {
    return reject(counters_.malformedFrames,
                  "preset save with " + std::to_string(payload.size()) + " payload bytes, expected 22");
  }
  const int number = payload[0];
  if (number >= kPresetCount || payload[1] != 0) {
    return reject(counters_.malformedFrames, "preset save of number " + std::to_string(number));
  }
  std::string name(payload.begin() + 2, payload.end());
  // For a name of spaces only, find_last_not_of returns npos; adding 1 wraps to 0 and the whole
  // name is erased.
  name.erase(name.find_last_not_of(' ') + 1);  // the PC pads with spaces
  Preset& p = state_.presets[number];
  // The current data blocks become the preset; its own control block row is not touched.
  std::copy(state_.memory.begin(), state_.memory.begin() + kDataBlockCount, p.memory.begin());
  p.name = name;
  // Notes the number just saved. The current preset register stays unchanged, so saving to another
  // number does not switch to it.
  state_.memory[kControlBlock][kSavePresetRegister] = static_cast<std::uint16_t>(number);
  ++counters_.presetSaves;
  sendAck(out);
}

void SimulatedProcessor::handleTextWrite(int index, std::span<const std::uint8_t> payload,
                                         std::vector<std::uint8_t>& out) {
  // The system password has six digits, the panel password four. They arrive as ASCII characters
  // and are kept as strings outside the word memory.
  const std::size_t digits = index == kSystemPasswordRegister ? 6 : 4;
  if (payload.size() != digits || !AllDigits(payload)) {
    return reject(counters_.malformedFrames, "password write at " + Addr(kControlBlock, index) + " is not " +
                                                 std::to_string(digits) + " digits");
  }
  std::string& target = index == kSystemPasswordRegister ? state_.systemPassword : state_.panelPassword;
  target.assign(payload.begin(), payload.end());
  ++counters_.passwordWrites;
  sendAck(out);
}

// A read is answered with data frames and gets no acknowledgement; the data itself is the
// confirmation.
void SimulatedProcessor::handleRead(int block, int index, std::span<const std::uint8_t> payload,
                                    std::vector<std::uint8_t>& out) {
  if (block != kControlBlock) {
    return reject(counters_.unknownAddresses, "read request at " + Addr(block, index));
  }
  if (index == kBlockReadRegister) {
    // The block number is a low-byte-first word, so its high byte must be zero.
    if (payload.size() != 2 || payload[1] != 0 || payload[0] >= kDataBlockCount) {
      return reject(counters_.malformedFrames, "block read request with payload " + HexDump(payload));
    }
    const int b = payload[0];
    ++counters_.blockReads;
    // A block of 100 words with a limit of 40 goes out as three frames starting at 0, 40 and 80,
    // the last with 20 words. Each frame carries the index of its first word, so the receiver can
    // place it.
    for (int start = 0; start < BlockSizeTable[b]; start += settings_.maxWordsPerFrame) {
      const int end = std::min(BlockSizeTable[b], start + settings_.maxWordsPerFrame);
      std::vector<std::uint8_t> data;
      for (int i = start; i < end; ++i) {
        data.push_back(static_cast<std::uint8_t>(state_.memory[b][i] & 0xFF));
        data.push_back(static_cast<std::uint8_t>(state_.memory[b][i] >> 8));
      }
      sendFrame(b, start, data, out);
    }
    return;
  }
  if (index == kNameRegister) {
    if (payload.size() != 2 || payload[1] != 0 || payload[0] >= kPresetCount) {
      return reject(counters_.malformedFrames, "name read request with payload " + HexDump(payload));
    }
    ++counters_.nameReads;
    const std::string& name = state_.presets[payload[0]].name;
    // The name goes out without padding and under the name register's address. The answer does not
    // tell the preset number, so the requester has to remember which one it asked for.
    return sendFrame(kControlBlock, kNameRegister, std::vector<std::uint8_t>(name.begin(), name.end()), out);
  }
  // The remaining registers are named by their address alone, so a payload makes the request
  // malformed.
  if (!payload.empty()) {
    return reject(counters_.malformedFrames, "register read at " + Addr(block, index) + " carries a payload");
  }
  std::vector<std::uint8_t> answer;
  if (index == kPanelPasswordRegister) {
    answer.assign(state_.panelPassword.begin(), state_.panelPassword.end());
  } else if (index == kSystemPasswordRegister) {
    answer.assign(state_.systemPassword.begin(), state_.systemPassword.end());
  } else if (index == kDeviceIdRegister) {
    answer.assign(state_.deviceId.begin(), state_.deviceId.end());
  } else if (index <= kLinkControlRegister) {
    // Passwords and device identity were picked out above because they do not live in the word
    // memory. What is left up to the link control register is read as a word, low byte first.
    const std::uint16_t v = state_.memory[kControlBlock][index];
    answer = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
  } else {
    return reject(counters_.unknownAddresses, "register read at " + Addr(block, index));
  }
  ++counters_.registerReads;
  sendFrame(kControlBlock, index, answer, out);
}

// Called after a write has been applied. A dropped acknowledgement therefore leaves the change in
// place, and a sender that repeats the write stores the same value again.
void SimulatedProcessor::sendAck(std::vector<std::uint8_t>& out) {
  ++acksConsidered_;
  const int n = settings_.faults.dropAckEvery;
  // With dropAckEvery at 3, the third, sixth and ninth acknowledgements are left out; 0 drops
  // none.
  if (n > 0 && acksConsidered_ % n == 0) {
    ++counters_.acksDropped;
    return;
  }
  out.push_back(kShortMark);
  out.push_back(settings_.ackSecondByte);
  ++counters_.acksSent;
}

void SimulatedProcessor::sendFrame(int block, int index, const std::vector<std::uint8_t>& payload,
                                   std::vector<std::uint8_t>& out) {
  // Answers carry the write command, so they have the same form as a write from the other side.
  std::vector<std::uint8_t> f = EncodeFrame(CmdWrite, MakeAddress(block, index), payload);
  ++framesConsidered_;
  // Data frames have their own count, so acknowledgements do not shift which frame is spoilt.
  const int n = settings_.faults.corruptEvery;
  if (n > 0 && framesConsidered_ % n == 0) {
    // Line noise: the last payload byte (the checksum itself when there is no payload) arrives changed,
    // so the data is wrong and the checksum no longer matches it.
    const std::size_t spoilt = payload.empty() ? f.size() - 1 : f.size() - 2;
    // XOR with a nonzero value changes the byte whatever it was, so the damage cannot cancel out.
    f[spoilt] = static_cast<std::uint8_t>(f[spoilt] ^ 0x5A);
    ++counters_.framesCorrupted;
  }
  out.insert(out.end(), f.begin(), f.end());
  // A spoilt frame counts as sent too, since its bytes do go out.
  ++counters_.dataFramesSent;
}

}  // namespace sonexa::device
