// Building every frame the PC sends, and the checksum both directions share; see FrameCodec.h.
// Block 0 is too long for one frame and always travels as two, split at parameter 112.

#include "link/FrameCodec.h"

#include <algorithm>

namespace sonexa {

// The last byte is skipped, so its value doesn't matter: the same sum serves a frame still being
// built and one that arrived with its checksum. For F5 B1 04 B0 1E 01 xx it adds F5 + B0 + 1E + 01
// = 1C4 and returns C4.
uint8_t FrameChecksum(std::span<const uint8_t> frame) {
  if (frame.empty()) return 0;
  unsigned sum = frame[0];
  // Written as i + 1 < size so that short frames can't underflow; below five bytes only byte 0
  // counts.
  for (std::size_t i = 3; i + 1 < frame.size(); ++i) sum += frame[i];
  return static_cast<uint8_t>(sum & 0xFF);
}

Bytes EncodeFrame(uint8_t command, ParamAddress address, std::span<const uint8_t> payload) {
  // 251 + 4 = 255 still fits the length byte; a payload of 252 would wrap it to 0.
  // LinkController::Send refuses the empty result.
  if (payload.size() > kMaxPayload) return {};
  Bytes frame;
  frame.reserve(payload.size() + kFrameOverhead);
  frame.push_back(kFrameMark);
  frame.push_back(kFrameMark2);
  frame.push_back(static_cast<uint8_t>(payload.size() + 4));
  frame.push_back(command);
  frame.push_back(static_cast<uint8_t>((address >> 8) & 0xFF));
  frame.push_back(static_cast<uint8_t>(address & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  // The placeholder must be in place before the sum is taken, because FrameChecksum leaves out the
  // last byte, which would otherwise be payload or address.
  frame.push_back(0);
  frame.back() = FrameChecksum(frame);
  return frame;
}

Bytes EncodeWordWrite(ParamAddress address, int value) {
  // Negative values travel as two's complement: -2 becomes FE FF.
  const uint8_t payload[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
  return EncodeFrame(CmdWrite, address, payload);
}

Bytes EncodeLinkControl(uint8_t code) {
  return EncodeWordWrite(LinkControlRegister, code);
}

Bytes EncodeBlockRead(int block) {
  const uint8_t payload[2] = {static_cast<uint8_t>(block & 0xFF), 0};
  return EncodeFrame(CmdRead, BlockReadRegister, payload);
}

Bytes EncodeRegisterRead(ParamAddress address) {
  return EncodeFrame(CmdRead, address, {});
}

Bytes EncodeNameRead(int number) {
  const uint8_t payload[2] = {static_cast<uint8_t>(number & 0xFF), 0};
  return EncodeFrame(CmdRead, NameRegister, payload);
}

namespace {

// Block write payload: start byte then parameters [first, last) of the block's device row as words.
Bytes BlockPayload(int block, uint8_t start, int first, int last, const ParameterImage& image) {
  // Does no range check of its own; EncodeBlockWrite has checked the block before calling.
  Bytes payload;
  payload.reserve(static_cast<std::size_t>(2 * (last - first) + 2));
  payload.push_back(static_cast<uint8_t>(block));
  payload.push_back(start);
  const ParameterImage::Row& row = image.deviceRow(block);
  for (int i = first; i < last; ++i) {
    const int32_t v = row[static_cast<std::size_t>(i)];
    payload.push_back(static_cast<uint8_t>(v & 0xFF));
    payload.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return payload;
}

}  // namespace

std::vector<Bytes> EncodeBlockWrite(int block, const ParameterImage& image) {
  std::vector<Bytes> frames;
  // Must come before the size table is indexed.
  if (block < 0 || block >= kDataBlockCount) return frames;
  const int size = BlockSizeTable[static_cast<std::size_t>(block)];
  if (block == 0) {
    // The start byte is an offset in bytes, not an index: the second frame begins at parameter
    // 112, hence 224 = E0. SendStep sends the frames in this order and expects one acknowledgement
    // for each.
    frames.push_back(
        EncodeFrame(CmdWrite, BlockWriteRegister, BlockPayload(0, 0, 0, kBlock0SplitIndex, image)));
    frames.push_back(EncodeFrame(CmdWrite, BlockWriteRegister,
                                 BlockPayload(0, kBlock0SecondStart, kBlock0SplitIndex, size, image)));
  } else {
    frames.push_back(EncodeFrame(CmdWrite, BlockWriteRegister, BlockPayload(block, 0, 0, size, image)));
  }
  return frames;
}

Bytes EncodePresetSave(int number, std::string_view name) {
  // Filling with spaces first pads short names without a further step: a 5-byte name leaves 15
  // spaces.
  Bytes payload(2 + kPresetNameLength, 0x20);
  payload[0] = static_cast<uint8_t>(number & 0xFF);
  payload[1] = 0;
  const std::size_t n = std::min(name.size(), kPresetNameLength);
  for (std::size_t i = 0; i < n; ++i) payload[2 + i] = static_cast<uint8_t>(name[i]);
  return EncodeFrame(CmdWrite, SavePresetRegister, payload);
}

Bytes EncodeTextWrite(ParamAddress address, std::string_view text) {
  // Only a view of the caller's text; EncodeFrame copies the bytes before returning.
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  return EncodeFrame(CmdWrite, address, std::span<const uint8_t>(data, text.size()));
}

std::string HexDump(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The separator goes before each byte but the first, so no space trails and empty input gives
    // an empty string.
    if (i) text.push_back(' ');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace sonexa
