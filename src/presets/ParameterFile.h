// Parameter files: the scrambled, line-oriented text that keeps a whole device image on the PC.
// Parsing verifies the header, the line count, every field and the checksum before it hands out a
// single value, so a damaged file never changes the image. Nothing here touches the disk.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ParameterImage.h"
#include "model/ParameterModel.h"

namespace sonexa::presets {

// Scrambles every character of a line: the character at position p is XORed with FileLineKey[p mod 8];
// the key position restarts on every line.
inline constexpr std::array<std::uint8_t, 8> FileLineKey = {0x5A, 0xC3, 0x17, 0x8E, 0x3B, 0xF2, 0x64, 0xA9};
// Applied to the two numbers of the header lines.
inline constexpr std::uint8_t HeaderMask = 0x6D;

inline constexpr int kFileMark = 177;        // first header number, the frame mark 0xB1
inline constexpr int kFileFormat = 1;        // second header number, the format number
inline constexpr int kFileBlockCount = 25;   // blocks 0..24 are stored, BlockSizeTable[b] + 1 cells each
inline constexpr int kMinimumFileLines = 5;  // two header lines, a data line, the count and checksum lines

// Stored form of one plain line: upper-case hexadecimal pairs, twice as long as the plain line.
std::string EncodeFileLine(std::string_view plain);
// Plain form of one stored line: pairs from the start, either letter case; a last unpaired character is
// ignored. Empty when a pair is not two hexadecimal digits.
std::optional<std::string> DecodeFileLine(std::string_view stored);

// The checksum line's number for a sum of stored values: ((sum XOR 0xFFFF) + 1) mod 256.
int FileChecksum(std::int64_t valueSum);

// The plain lines of a file holding the device image: "W7 " and "Torvu " header lines, one line per cell
// of blocks 0..24 ("A^k V^k", k being the line's index), the input-select register, the "Intoal: " count
// line and the "CCCCK: " checksum line. Cells keep 16-bit raw values; the file stores their low 16 bits.
std::vector<std::string> BuildPlainLines(const ParameterImage& image);
// The whole stored file: every plain line encoded and followed by CR LF.
std::string SerializeParameterFile(const ParameterImage& image);

// Why a file was refused. The dialogs word them as
//   FormatError: "文件格式错误!" / "File format error!"
//   Corrupted:   "数据文件损坏!" / "Data file is corrupted!"
enum class FileError {
  None,
  FormatError,  // wrong header numbers, too few lines, a line that is not hexadecimal or not two plain
                // decimal fields, an address outside the image, a value outside 0..65535
  Corrupted,    // the count line or the checksum does not match the data
};

// One value the file holds for the device image.
struct FileEntry {
  ParamAddress address = 0;
  std::int32_t value = 0;
  bool operator==(const FileEntry&) const = default;
};

// A parsed file: either every entry in file order (input select included) or the reason it was refused.
struct ParsedFile {
  FileError error = FileError::None;
  std::string diagnostic;  // for the diagnostic log: what was wrong and on which line (counted from 1)
  std::vector<FileEntry> entries;

  bool ok() const { return error == FileError::None; }
};

// Parses and verifies a stored file (lines end in CR LF or LF; an empty text after the last line end is no
// line). Never throws and never reads outside `contents`, whatever bytes it holds.
ParsedFile ParseParameterFile(std::string_view contents);

// Writes the entries of an accepted file into the device image (never the view image); does nothing and
// returns false for a refused one.
bool ApplyParameterFile(const ParsedFile& file, ParameterImage& image);

// The entries of a file as device words, to store through the model as one group.
std::vector<WordValue> FileWords(const std::vector<FileEntry>& entries);

}  // namespace sonexa::presets
