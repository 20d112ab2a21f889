// Fuzz target for the parameter-file loader: a file is applied whole (every entry inside the image and in
// 0..65535, the device image then equal to the entries laid over what it held) or not at all (both images
// unchanged). An input starting "@N" (or "@N!") puts its "address value" lines before data line N of a valid
// file (or in place of it) and fixes up the line numbers, count and checksum, so short inputs get past them.

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "presets/ParameterFile.h"

using namespace sonexa;
using namespace sonexa::presets;

namespace {

// Address and value of every data line of a file holding `image`, in file order, input select last.
std::vector<FileEntry> EntriesOf(const ParameterImage& image) {
  std::vector<FileEntry> entries;
  for (int b = 0; b < kFileBlockCount; ++b)
    for (int i = 0; i <= BlockSizeTable[b]; ++i) entries.push_back({MakeAddress(b, i), image.device(b, i)});
  entries.push_back({0x1E14, image.device(kControlBlock, AddressIndex(0x1E14))});
  return entries;
}

// A recognisable image for files to be made from and applied to: every cell its own 16-bit value.
void Fill(ParameterImage& image) {
  for (int b = 0; b < kBlockCount; ++b) {
    for (int i = 0; i < kRowCells; ++i) {
      image.setDevice(b, i, (b * 7919 + i * 104729) & 0xFFFF);
      image.setView(b, i, (b * 31 + i * 17) & 0xFFFF);
    }
  }
}

// One data line of the splice: two integers, or any text taken as it is.
struct SpliceLine {
  bool numbers = false;
  long long address = 0, value = 0;
  std::string text;
};

std::optional<SpliceLine> Numbers(std::string_view line) {
  SpliceLine s;
  s.numbers = true;
  const char* end = line.data() + line.size();
  auto [p, ec] = std::from_chars(line.data(), end, s.address);
  if (ec != std::errc() || p == end || *p != ' ') return std::nullopt;
  auto [q, ec2] = std::from_chars(p + 1, end, s.value);
  if (ec2 != std::errc() || q != end) return std::nullopt;
  return s;
}

// The stored file an "@N" input stands for, and whether every data line it ended up with is two integers
// naming a cell of the image and a value of 0..65535 (so the file must be accepted).
std::string SplicedFile(std::string_view input, bool& mustAccept) {
  const std::size_t eol = std::min(input.find('\n'), input.size());
  const std::string_view head = input.substr(1, eol - 1);
  std::size_t at = 0;
  const auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), at);
  const bool replace = p != head.data() + head.size() && *p == '!';

  static const std::vector<FileEntry> base = [] {
    ParameterImage image;
    Fill(image);
    return EntriesOf(image);
  }();
  std::vector<SpliceLine> inserted;
  for (std::size_t start = eol + 1; start < input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string_view line = input.substr(start, end - start);
    std::optional<SpliceLine> numbers = Numbers(line);
    inserted.push_back(numbers ? *numbers : SpliceLine{false, 0, 0, std::string(line)});
    start = end + 1;
  }
  at = std::min(at, base.size());

  std::vector<SpliceLine> data;
  for (std::size_t i = 0; i <= base.size(); ++i) {
    if (i == at) data.insert(data.end(), inserted.begin(), inserted.end());
    if (i < base.size() && !(replace && i == at)) data.push_back({true, base[i].address, base[i].value, {}});
  }

  // Plain lines with the line index k folded into both numbers, then the count and checksum lines.
  std::vector<std::string> plain = {"W7 " + std::to_string(kFileMark ^ HeaderMask),
                                    "Torvu " + std::to_string(kFileFormat ^ HeaderMask)};
  long long sum = 0;
  mustAccept = !data.empty();
  for (const SpliceLine& d : data) {
    const long long k = static_cast<long long>(plain.size());
    if (d.numbers) {
      plain.push_back(std::to_string(d.address ^ k) + " " + std::to_string(d.value ^ k));
      sum += d.value;
      mustAccept = mustAccept && d.address >= 0 && d.address <= 0x7FFF &&
                   ParameterImage::Contains(AddressBlock(static_cast<int>(d.address)),
                                            AddressIndex(static_cast<int>(d.address))) &&
                   d.value >= 0 && d.value <= 65535;
    } else {
      plain.push_back(d.text);
      mustAccept = false;
    }
  }
  plain.push_back("Intoal: " + std::to_string(plain.size()));
  plain.push_back("CCCCK: " + std::to_string(FileChecksum(sum)));

  std::string file;
  for (const std::string& line : plain) file += EncodeFileLine(line) + "\r\n";
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool mustAccept = false;
  const std::string file =
      !input.empty() && input[0] == '@' ? SplicedFile(input, mustAccept) : std::string(input);

  const ParsedFile parsed = ParseParameterFile(file);
  // Kept in storage that stays put: fresh pages for every run cost more than a short run.
  static std::optional<ParameterImage> image, before;
  Fill(image.emplace());
  before.emplace(*image);
  const bool applied = ApplyParameterFile(parsed, *image);

  if (!parsed.ok()) {
    FUZZ_CHECK(!mustAccept);
    FUZZ_CHECK(!applied);
    FUZZ_CHECK(image->deviceRows() == before->deviceRows());
    FUZZ_CHECK(image->viewRows() == before->viewRows());
    return 0;
  }
  FUZZ_CHECK(applied);
  for (const FileEntry& e : parsed.entries) {
    FUZZ_CHECK(ParameterImage::Contains(AddressBlock(e.address), AddressIndex(e.address)));
    FUZZ_CHECK(e.value >= 0 && e.value <= 65535);
    before->setDeviceAt(e.address, e.value);
  }
  FUZZ_CHECK(image->deviceRows() == before->deviceRows());
  // Loading a file never touches what the pages show.
  Fill(before.emplace());
  FUZZ_CHECK(image->viewRows() == before->viewRows());
  return 0;
}
