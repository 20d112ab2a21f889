// Fuzz target for the parameter-file loader: a file is applied whole (every entry inside the image and in
// 0..65535, the device image then equal to the entries laid over what it held) or not at all (both images
// unchanged), through the parser and, for one input in eight, through the folder on disk too. An input
// starting "@" holds plain "address value" lines; the target folds in the line numbers, scrambles them and
// adds header, count and checksum, so short inputs get past all of them. The input is also a typed name.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "presets/ParameterFile.h"
#include "presets/ParameterFolder.h"

using namespace sonexa;
using namespace sonexa::presets;

namespace {

// A recognisable image for files to be applied to: every cell its own 16-bit value.
void Fill(ParameterImage& image) {
  for (int b = 0; b < kBlockCount; ++b) {
    for (int i = 0; i < kRowCells; ++i) {
      image.setDevice(b, i, (b * 7919 + i * 104729) & 0xFFFF);
      image.setView(b, i, (b * 31 + i * 17) & 0xFFFF);
    }
  }
}

// "address value" as two integers, or nothing.
std::optional<std::pair<long long, long long>> Numbers(std::string_view line) {
  long long address = 0, value = 0;
  const char* end = line.data() + line.size();
  const auto [p, ec] = std::from_chars(line.data(), end, address);
  if (ec != std::errc() || p == end || *p != ' ') return std::nullopt;
  const auto [q, ec2] = std::from_chars(p + 1, end, value);
  if (ec2 != std::errc() || q != end) return std::nullopt;
  return std::make_pair(address, value);
}

// The stored file an "@" input stands for: its lines as the data lines, "address value" lines with the line
// index folded in, other lines as they are, between the header lines and a count and checksum line that
// match. `mustAccept` says whether every data line names a cell of the image and a value of 0..65535.
std::string FileOfLines(std::string_view lines, bool& mustAccept) {
  std::vector<std::string> plain = {"W7 " + std::to_string(kFileMark ^ HeaderMask),
                                    "Torvu " + std::to_string(kFileFormat ^ HeaderMask)};
  std::uint64_t sum = 0;  // wraps; the checksum keeps only its low byte
  mustAccept = !lines.empty();
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    const std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    const long long k = static_cast<long long>(plain.size());
    const auto numbers = Numbers(line);
    if (!numbers) {
      plain.emplace_back(line);
      mustAccept = false;
      continue;
    }
    const auto [address, value] = *numbers;
    plain.push_back(std::to_string(address ^ k) + " " + std::to_string(value ^ k));
    sum += static_cast<std::uint64_t>(value);
    mustAccept = mustAccept && address >= 0 && address < 0x10000 &&
                 ParameterImage::Contains(AddressBlock(static_cast<int>(address)),
                                          AddressIndex(static_cast<int>(address))) &&
                 value >= 0 && value <= 65535;
  }
  plain.push_back("Intoal: " + std::to_string(plain.size()));
  plain.push_back("CCCCK: " + std::to_string(FileChecksum(static_cast<std::int64_t>(sum & 0xFFFFFFFF))));

  std::string file;
  for (const std::string& line : plain) file += EncodeFileLine(line) + "\r\n";
  return file;
}

// A folder of its own for the files written here (in memory where /dev/shm is there), removed when the
// process ends. The path is never destroyed, so that the removal at exit still has it.
const std::filesystem::path& Folder() {
  static const std::filesystem::path& folder = *[] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = base && *base                               ? std::string(base)
                          : std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm")
                                                                      : std::string("/tmp");
    pattern += "/sonexa-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) sonexa::fuzz::Fail("mkdtemp", __FILE__, __LINE__);
    return new std::filesystem::path(pattern);
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ec;
                                      std::filesystem::remove_all(folder, ec);
                                    }) == 0;
  (void)removedAtExit;
  return folder;
}

// The input as a name typed into the file box: a name that passes the check stays a plain file name in the
// folder, one that fails opens nothing and changes nothing.
FUZZ_NO_COVERAGE void CheckName(std::string_view name, ParameterImage& image) {
  const std::filesystem::path& folder = Folder();
  const std::string fileName = std::string(name) + std::string(kParameterFileExtension);
  FUZZ_CHECK(FileStem(fileName) == name);
  const std::string stem = FileStem(name);
  FUZZ_CHECK(name.substr(0, stem.size()) == stem);

  const std::array<ParameterImage::Row, kBlockCount> before = image.deviceRows();
  const LoadResult load = LoadParameterFile(folder, name, image);
  if (ValidateFileName(name) != NameCheck::Ok) {
    FUZZ_CHECK(load.status == LoadStatus::InvalidName);
    FUZZ_CHECK(SaveParameterFile(folder, name, image).status == SaveStatus::InvalidName);
  } else {
    const std::filesystem::path path = ParameterFilePath(folder, name);
    FUZZ_CHECK(path.parent_path() == folder && path.filename() == fileName);
    // Only the files written below live in the folder.
    if (name != "fuzz" && name != "saved")
      FUZZ_CHECK(load.status == LoadStatus::NotFound || load.status == LoadStatus::Unreadable);
  }
  if (load.status != LoadStatus::Loaded) FUZZ_CHECK(image.deviceRows() == before);
}

// The same file through the folder: written to disk, loaded by name with the parser's verdict, and an
// accepted image saved again leaves a file that loads back with the image's values and nothing else behind.
FUZZ_NO_COVERAGE void CheckOnDisk(const std::string& file, const ParsedFile& parsed,
                                  const ParameterImage& applied) {
  const std::filesystem::path& folder = Folder();
  {
    std::ofstream out(folder / "fuzz.Nddt", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    FUZZ_CHECK(out.good());
  }
  static std::optional<ParameterImage> image;
  Fill(image.emplace());
  const LoadResult load = LoadParameterFile(folder, "fuzz", *image);
  const LoadStatus expected = parsed.ok()                            ? LoadStatus::Loaded
                              : parsed.error == FileError::Corrupted ? LoadStatus::Corrupted
                                                                     : LoadStatus::FormatError;
  FUZZ_CHECK(load.status == expected);
  FUZZ_CHECK(load.entries == (parsed.ok() ? parsed.entries : std::vector<FileEntry>()));
  FUZZ_CHECK(image->deviceRows() == applied.deviceRows());
  if (!parsed.ok()) return;

  FUZZ_CHECK(SaveParameterFile(folder, "saved", *image).status == SaveStatus::Saved);
  const ReadResult read = ReadParameterFileAt(folder / "saved.Nddt");
  FUZZ_CHECK(read.status == LoadStatus::Loaded);
  for (const FileEntry& e : read.file.entries) FUZZ_CHECK(e.value == (image->deviceAt(e.address) & 0xFFFF));
  FUZZ_CHECK(ListParameterFiles(folder) == (std::vector<std::string>{"fuzz.Nddt", "saved.Nddt"}));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  FUZZ_CHECK(files == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  bool mustAccept = false;
  const std::string file =
      !input.empty() && input[0] == '@' ? FileOfLines(input.substr(1), mustAccept) : std::string(input);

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
  } else {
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
  }

  // Disk access is slow next to parsing.
  if (fuzz::OneInEight(input)) CheckOnDisk(file, parsed, *image);
  CheckName(input, *before);
  return 0;
}
