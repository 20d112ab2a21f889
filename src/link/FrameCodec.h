// Byte layout of the messages on the serial line to the processor.
//
// DataFrame: F5 B1 LEN CMD ADDR_HI ADDR_LO payload... SUM, where LEN = payload size + 4 (the bytes after
// the length byte) and SUM is the low byte of F5 + CMD + ADDR_HI + ADDR_LO + every payload byte.
// ShortFrame: EE BB or EE AA, the processor's acknowledgement. Addresses travel high byte first,
// 16-bit values inside a payload low byte first. Every function here is pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/ParameterImage.h"
#include "model/Registers.h"

namespace sonexa {

using Bytes = std::vector<uint8_t>;

// Frame marks.
inline constexpr uint8_t kFrameMark = 0xF5;       // first byte of a DataFrame
inline constexpr uint8_t kFrameMark2 = 0xB1;      // second byte of a DataFrame
inline constexpr uint8_t kShortMark = 0xEE;       // first byte of a ShortFrame
inline constexpr uint8_t kShortAckBB = 0xBB;      // second byte of a ShortFrame
inline constexpr uint8_t kShortAckAA = 0xAA;      // second byte of a ShortFrame, same meaning
inline constexpr std::size_t kFrameOverhead = 7;  // bytes of a DataFrame besides its payload
inline constexpr std::size_t kMaxPayload = 251;   // largest payload a length byte can describe
inline constexpr std::size_t kWordFrameSize = 9;  // size of a WordWrite, link control or block read request

// Command codes.
inline constexpr uint8_t CmdWrite = 0xB7;  // store what the frame carries
inline constexpr uint8_t CmdRead = 0xB0;   // send something back

// Link codes written to LinkControlRegister.
inline constexpr uint8_t LinkConnect = 0x11;
inline constexpr uint8_t LinkKeepAlive = 0x66;
inline constexpr uint8_t LinkDisconnect = 0xAA;

// Serial line: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS on.
inline constexpr int kBaudRate = 115200;
// A read waits at most this long plus kReadTimeoutPerByteMs for each byte it waits for.
inline constexpr int kReadTimeoutBaseMs = 1000;
inline constexpr int kReadTimeoutPerByteMs = 100;

// Byte 2 of the second frame of a block 0 write: twice the index of its first parameter (112).
inline constexpr uint8_t kBlock0SecondStart = 0xE0;
inline constexpr int kBlock0SplitIndex = 112;

// Checksum of a whole DataFrame (first mark to checksum byte): low byte of the sum of byte 0 and bytes 3
// up to the one before the last. The second mark and the length byte are not summed.
uint8_t FrameChecksum(std::span<const uint8_t> frame);

// Any DataFrame; empty when the payload is longer than kMaxPayload (nothing sensible can be sent).
Bytes EncodeFrame(uint8_t command, ParamAddress address, std::span<const uint8_t> payload);
// Write of one parameter or register: 9 bytes, value low byte first (only its low 16 bits travel).
Bytes EncodeWordWrite(ParamAddress address, int value);
// Link control (LinkConnect, LinkKeepAlive, LinkDisconnect): 9 bytes.
Bytes EncodeLinkControl(uint8_t code);
// Request for the processor's block `block`: 9 bytes.
Bytes EncodeBlockRead(int block);
// Request for one register: 7 bytes, empty payload.
Bytes EncodeRegisterRead(ParamAddress address);
// Request for preset name `number` (0..21): 9 bytes.
Bytes EncodeNameRead(int number);
// Write of block `block` (0..29) from the device image: one frame, two for block 0 (to be sent 2 ms
// apart). Empty for any other block.
std::vector<Bytes> EncodeBlockWrite(int block, const ParameterImage& image);
// Saves the current settings as preset `number` (0..21) named `name` (bytes; cut or padded with spaces
// to 20): 29 bytes.
Bytes EncodePresetSave(int number, std::string_view name);
// Writes a text (a password) to a register, one byte per character, no terminator; empty when too long.
Bytes EncodeTextWrite(ParamAddress address, std::string_view text);

// Every byte as two upper-case hexadecimal digits, separated by single spaces ("F5 B1 06").
std::string HexDump(std::span<const uint8_t> bytes);

}  // namespace sonexa
