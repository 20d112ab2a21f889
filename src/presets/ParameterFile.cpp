// Parameter file format: building, scrambling and verifying the lines of a stored device image.
// A line's index k (from 0) is part of its data: data fields are XORed with it, so lines cannot be
// moved without being noticed by the count line or the checksum.

#include "presets/ParameterFile.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "model/Registers.h"

namespace sonexa::presets {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kMarkTag = "W7 ";
constexpr std::string_view kFormatTag = "Torvu ";
constexpr std::string_view kCountTag = "Intoal: ";
constexpr std::string_view kChecksumTag = "CCCCK: ";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A plain decimal integer: an optional minus sign and digits, nothing else, within 64 bits.
std::optional<std::int64_t> ParseDecimal(std::string_view field) {
  std::int64_t value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, ec] = std::from_chars(field.data(), end, value);
  if (field.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Splits a line at its one blank; false when it has no blank or more than one.
bool SplitAtBlank(std::string_view line, std::string_view& first, std::string_view& second) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  first = line.substr(0, blank);
  second = line.substr(blank + 1);
  return second.find(' ') == std::string_view::npos;
}

// The number of a header line "tag number"; the tag plays no part.
std::optional<std::int64_t> NumberAfterTag(std::string_view line) {
  std::string_view tag, number;
  if (!SplitAtBlank(line, tag, number)) return std::nullopt;
  return ParseDecimal(number);
}

// Whether a line is a count or checksum line: its tag is the one written. This is what tells the count line
// of a file cut short from a data line that happens to hold the right number.
bool HasTag(std::string_view line, std::string_view tagWithBlank) {
  return line.substr(0, tagWithBlank.size()) == tagWithBlank;
}

// The two numbers of a data line "first second".
struct Fields {
  std::int64_t first = 0;
  std::int64_t second = 0;
};

std::optional<Fields> NumberPair(std::string_view line) {
  std::string_view first, second;
  if (!SplitAtBlank(line, first, second)) return std::nullopt;
  const auto a = ParseDecimal(first);
  const auto b = ParseDecimal(second);
  if (!a || !b) return std::nullopt;
  return Fields{*a, *b};
}

std::string DataLine(std::int64_t address, std::int64_t value, std::int64_t k) {
  return std::to_string(address ^ k) + ' ' + std::to_string(value ^ k);
}

// Stored lines of a text: split at LF, a CR before the LF dropped; text after the last LF is a line only
// when it is not empty.
std::vector<std::string_view> SplitStoredLines(std::string_view contents) {
  std::vector<std::string_view> lines;
  while (!contents.empty()) {
    const std::size_t end = std::min(contents.find('\n'), contents.size());
    std::string_view line = contents.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    contents.remove_prefix(std::min(end + 1, contents.size()));
  }
  return lines;
}

ParsedFile Refuse(FileError error, std::string diagnostic) {
  ParsedFile result;
  result.error = error;
  result.diagnostic = std::move(diagnostic);
  return result;
}

// Refusal for something wrong on line index `index` (reported counting from 1).
ParsedFile Refuse(FileError error, std::size_t index, const std::string& why) {
  return Refuse(error, "line " + std::to_string(index + 1) + ": " + why);
}

}  // namespace

std::string EncodeFileLine(std::string_view plain) {
  std::string stored;
  stored.reserve(plain.size() * 2);
  for (std::size_t p = 0; p < plain.size(); ++p) {
    const auto byte = static_cast<std::uint8_t>(static_cast<std::uint8_t>(plain[p]) ^ FileLineKey[p % 8]);
    stored += kHexDigits[byte >> 4];
    stored += kHexDigits[byte & 0x0F];
  }
  return stored;
}

std::optional<std::string> DecodeFileLine(std::string_view stored) {
  std::string plain;
  plain.reserve(stored.size() / 2);
  for (std::size_t j = 0; j + 1 < stored.size(); j += 2) {
    const int high = HexValue(stored[j]);
    const int low = HexValue(stored[j + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    plain += static_cast<char>((high << 4 | low) ^ FileLineKey[(j / 2) % 8]);
  }
  return plain;
}

int FileChecksum(std::int64_t valueSum) {
  return static_cast<int>(((valueSum ^ 0xFFFF) + 1) & 0xFF);
}

std::vector<std::string> BuildPlainLines(const ParameterImage& image) {
  std::vector<std::string> lines;
  lines.push_back(std::string(kMarkTag) + std::to_string(kFileMark ^ HeaderMask));
  lines.push_back(std::string(kFormatTag) + std::to_string(kFileFormat ^ HeaderMask));
  std::int64_t sum = 0;
  auto addData = [&](ParamAddress address) {
    const std::int64_t value = image.deviceAt(address) & 0xFFFF;
    sum += value;
    lines.push_back(DataLine(address, value, static_cast<std::int64_t>(lines.size())));
  };
  for (int block = 0; block < kFileBlockCount; ++block) {
    for (int index = 0; index <= BlockSizeTable[static_cast<std::size_t>(block)]; ++index) {
      addData(MakeAddress(block, index));
    }
  }
  addData(InputSelectRegister);
  lines.push_back(std::string(kCountTag) + std::to_string(lines.size()));
  lines.push_back(std::string(kChecksumTag) + std::to_string(FileChecksum(sum)));
  return lines;
}

std::string SerializeParameterFile(const ParameterImage& image) {
  std::string text;
  for (const std::string& line : BuildPlainLines(image)) {
    text += EncodeFileLine(line);
    text += "\r\n";
  }
  return text;
}

ParsedFile ParseParameterFile(std::string_view contents) {
  const std::vector<std::string_view> stored = SplitStoredLines(contents);
  std::vector<std::string> plain;
  plain.reserve(stored.size());
  for (std::size_t k = 0; k < stored.size(); ++k) {
    std::optional<std::string> line = DecodeFileLine(stored[k]);
    if (!line) return Refuse(FileError::FormatError, k, "not hexadecimal text");
    plain.push_back(std::move(*line));
  }
  if (plain.size() < static_cast<std::size_t>(kMinimumFileLines)) {
    return Refuse(FileError::FormatError, std::to_string(plain.size()) +
                                              " lines, a parameter file has at least " +
                                              std::to_string(kMinimumFileLines));
  }

  const auto mark = NumberAfterTag(plain[0]);
  if (!mark || (*mark ^ HeaderMask) != kFileMark) return Refuse(FileError::FormatError, 0, "wrong file mark");
  const auto format = NumberAfterTag(plain[1]);
  if (!format || (*format ^ HeaderMask) != kFileFormat) {
    return Refuse(FileError::FormatError, 1, "unknown format number");
  }

  const std::size_t checksumLine = plain.size() - 1;
  const std::size_t countLine = checksumLine - 1;
  if (!HasTag(plain[countLine], kCountTag) || !HasTag(plain[checksumLine], kChecksumTag)) {
    return Refuse(FileError::Corrupted, countLine,
                  "the last two lines are not the count and checksum lines (file cut short or extended?)");
  }
  const auto count = NumberAfterTag(plain[countLine]);
  if (!count) return Refuse(FileError::FormatError, countLine, "the line count is not a decimal number");
  if (*count != static_cast<std::int64_t>(countLine)) {
    return Refuse(FileError::Corrupted, countLine,
                  "the count line says " + std::to_string(*count) + " lines come before it, there are " +
                      std::to_string(countLine));
  }

  ParsedFile result;
  result.entries.reserve(countLine - 2);
  std::int64_t sum = 0;
  for (std::size_t k = 2; k < countLine; ++k) {
    const auto fields = NumberPair(plain[k]);
    if (!fields) return Refuse(FileError::FormatError, k, "not two decimal numbers");
    const std::int64_t key = static_cast<std::int64_t>(k);
    const std::int64_t address = fields->first ^ key;
    const std::int64_t value = fields->second ^ key;
    if (address < 0 || address / 256 >= kBlockCount || address % 256 >= kRowCells) {
      return Refuse(FileError::FormatError, k,
                    "address " + std::to_string(address) + " is outside the image");
    }
    if (value < 0 || value > 0xFFFF) {
      return Refuse(FileError::FormatError, k, "value " + std::to_string(value) + " is not a 16-bit value");
    }
    sum += value;
    result.entries.push_back({static_cast<ParamAddress>(address), static_cast<std::int32_t>(value)});
  }

  const auto checksum = NumberAfterTag(plain[checksumLine]);
  if (!checksum) return Refuse(FileError::FormatError, checksumLine, "the checksum is not a decimal number");
  if (*checksum != FileChecksum(sum)) {
    return Refuse(FileError::Corrupted, checksumLine,
                  "checksum " + std::to_string(*checksum) + " does not match the values (" +
                      std::to_string(FileChecksum(sum)) + ")");
  }
  return result;
}

bool ApplyParameterFile(const ParsedFile& file, ParameterImage& image) {
  if (!file.ok()) return false;
  for (const FileEntry& entry : file.entries) image.setDeviceAt(entry.address, entry.value);
  return true;
}

std::vector<WordValue> FileWords(const std::vector<FileEntry>& entries) {
  std::vector<WordValue> words;
  words.reserve(entries.size());
  for (const FileEntry& entry : entries) words.push_back({entry.address, entry.value});
  return words;
}

}  // namespace sonexa::presets
