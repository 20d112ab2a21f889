// Parameter files on disk, through POSIX calls so that a save can be flushed and renamed atomically.
// Typed names are UTF-8 and are checked before they become a path; file names are compared as bytes.

#include "presets/ParameterFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "model/AppInfo.h"

namespace sonexa::presets {
namespace fs = std::filesystem;
namespace {

// A parameter file is some 50 KB; anything far larger is not one and is not read into memory.
constexpr off_t kMaxFileBytes = 4 * 1024 * 1024;

// UTF-8 continuation bytes have the top bits 10, so 0xA9 masks to 0x80 and is one, while ASCII and
// lead bytes such as 0xC3 are not. The cast keeps the test independent of whether char is signed.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CodePointCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// A failed load or save with what went wrong.
template <typename Result>
Result Failure(decltype(Result::status) status, std::string detail) {
  Result result;
  result.status = status;
  result.detail = std::move(detail);
  return result;
}

std::string NotAName(std::string_view name) {
  return "not a file name: \"" + std::string(name) + "\"";
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  // Two copies would close the same number twice, and by then the second close could hit a file
  // opened elsewhere.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now; false (errno set) when the close reports an error.
  bool close() {
    const int fd = fd_;
    // Given up before the close, so the destructor does not close the number again, even when
    // ::close reports an error.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// write() may take only part of the text; the loop drops what went out and offers the rest. On
// false, errno still holds the reason, which WriteFileAtomically reports.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Creates a new, empty temporary file in the folder; its name never matches the list mask.
int CreateTemporaryFile(const fs::path& folder, fs::path& temporary) {
  static std::atomic<unsigned> counter{0};
  const auto now =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder / (".sonexa-save-" + std::to_string(::getpid()) + "-" +
                          std::to_string(now % 1000000007) + "-" + std::to_string(counter++));
    // O_EXCL makes open fail with EEXIST instead of taking over a file that is already there, and
    // the next attempt uses a new counter value. After 100 such clashes the caller gets -1 with
    // errno still EEXIST.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes the folder's entry list, so that the rename survives a power cut; failures change nothing.
void SyncFolder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

bool IsWritableFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// The first failing check names the result: "../a" gives PathSeparator, not DotDot. Two dots in a
// row are refused anywhere, so "a..b" fails too.
NameCheck ValidateFileName(std::string_view name) {
  if (name.empty()) return NameCheck::Empty;
  if (name.find_first_of("/\\") != std::string_view::npos) return NameCheck::PathSeparator;
  if (name.find("..") != std::string_view::npos) return NameCheck::DotDot;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters are 0x80 or higher and pass. A zero byte is caught here,
    // which matters because c_str() would end the path at it.
    if (byte < 0x20 || byte == 0x7F) return NameCheck::ControlCharacter;
  }
  if (CodePointCount(name) > static_cast<std::size_t>(kMaxFileNameLength)) return NameCheck::TooLong;
  return NameCheck::Ok;
}

std::string FileStem(std::string_view fileName) {
  // Only a dot with exactly four characters after it can qualify: the fifth character from the end.
  int charactersAfter = 0;
  // Walks back from the end; charactersAfter tells how many characters follow the one at i.
  // "ROCK.Nddt" reaches its dot with 4 counted and i = 4, giving "ROCK". A name of fewer than five
  // characters runs out of the loop and comes back whole.
  for (std::size_t i = fileName.size(); i-- > 0;) {
    if (IsContinuationByte(fileName[i])) continue;
    if (charactersAfter == 4)
      return std::string(fileName.substr(0, fileName[i] == '.' ? i : fileName.size()));
    ++charactersAfter;
  }
  return std::string(fileName);
}

std::vector<std::string> ListParameterFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code forms, a folder that cannot be opened or an error halfway ends the loop
  // without an exception; the names gathered so far are kept.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that one entry whose type cannot be read is skipped instead of
    // ending the listing.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (name.find(kParameterFileExtension) != std::string::npos) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool IsInstalledProgramFolder(const fs::path& programDir) {
  fs::path dir = programDir.lexically_normal();
  if (!dir.has_filename()) dir = dir.parent_path();  // "/usr/bin/" names the same folder as "/usr/bin"
  if (dir.filename() != "bin") return false;
  std::error_code ec;
  const fs::path entry =
      dir.parent_path() / "share" / "applications" / (std::string(kDesktopEntryName) + ".desktop");
  return fs::is_regular_file(entry, ec);
}

fs::path ChooseFileFolder(const fs::path& programDir, const fs::path& userDataDir) {
  std::error_code ec;
  if (!IsInstalledProgramFolder(programDir)) {
    const fs::path beside = programDir / "Mode" / "KMode";
    fs::create_directories(beside, ec);
    // The outcome of create_directories is not enough: the folder may have existed before and be
    // read-only, so the folder itself is tested.
    if (IsWritableFolder(beside)) return beside;
  }
  const fs::path personal = userDataDir / "Mode" / "KMode";
  fs::create_directories(personal, ec);
  return personal;
}

// The extension is added to whatever was typed: "ROCK.Nddt" becomes "ROCK.Nddt.Nddt". An absolute
// name would make operator/ drop the folder, which is why ValidateFileName has to come first.
fs::path ParameterFilePath(const fs::path& folder, std::string_view name) {
  std::string fileName(name);
  fileName += kParameterFileExtension;
  return folder / fs::path(fileName);
}

int ReadWholeFile(const fs::path& path, std::string& text) {
  // Non-blocking open, so that a named pipe in the folder cannot stall the program.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return errno;
  struct stat info {};
  // Asks the open descriptor, not the path, so that type and size belong to the very file that is
  // read.
  if (::fstat(fd.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  if (info.st_size > kMaxFileBytes) return EFBIG;
  text.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    // The file can grow after fstat, so the limit is applied again to what was read; text then
    // keeps the part already read.
    if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) return EFBIG;
  }
  return 0;
}

ReadResult ReadParameterFileAt(const fs::path& path) {
  std::string text;
  if (const int error = ReadWholeFile(path, text); error != 0) {
    return Failure<ReadResult>(
        error == ENOENT || error == ENOTDIR ? LoadStatus::NotFound : LoadStatus::Unreadable,
        path.string() + ": " + std::strerror(error));
  }
  ReadResult result;
  result.file = ParseParameterFile(text);
  if (!result.file.ok()) {
    result.status =
        result.file.error == FileError::Corrupted ? LoadStatus::Corrupted : LoadStatus::FormatError;
    result.detail = path.string() + ": " + result.file.diagnostic;
  }
  return result;
}

LoadResult ReadParameterFile(const fs::path& folder, std::string_view name) {
  if (ValidateFileName(name) != NameCheck::Ok)
    return Failure<LoadResult>(LoadStatus::InvalidName, NotAName(name));
  ReadResult read = ReadParameterFileAt(ParameterFilePath(folder, name));
  if (read.status != LoadStatus::Loaded) return Failure<LoadResult>(read.status, std::move(read.detail));
  LoadResult result;
  result.entries = std::move(read.file.entries);
  return result;
}

LoadResult LoadParameterFile(const fs::path& folder, std::string_view name, ParameterImage& image) {
  LoadResult result = ReadParameterFile(folder, name);
  if (result.status != LoadStatus::Loaded) return result;
  for (const FileEntry& entry : result.entries) image.setDeviceAt(entry.address, entry.value);
  return result;
}

SaveResult SaveParameterFile(const fs::path& folder, std::string_view name, const ParameterImage& image) {
  if (ValidateFileName(name) != NameCheck::Ok)
    return Failure<SaveResult>(SaveStatus::InvalidName, NotAName(name));
  return WriteFileAtomically(ParameterFilePath(folder, name), SerializeParameterFile(image));
}

SaveResult WriteFileAtomically(const fs::path& path, std::string_view text) {
  auto fail = [&](int error) {
    return Failure<SaveResult>(SaveStatus::Failed, path.string() + ": " + std::strerror(error));
  };
  // rename() replaces a file atomically only within one filesystem, so the temporary file goes
  // into the target's own folder. A bare "a.txt" has no parent path and uses ".".
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");

  fs::path temporary;
  FileDescriptor fd(CreateTemporaryFile(folder, temporary));
  if (fd.get() < 0) return fail(errno);
  // The order matters: the contents reach the disk before the name moves, otherwise a power cut
  // could leave the final name on an incomplete file. The chain stops at the first failure, so the
  // rename runs only after a successful write, flush and close.
  if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.close() ||
      ::rename(temporary.c_str(), path.c_str()) != 0) {
    // Saved first, because unlink may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(error);
  }
  SyncFolder(folder);
  return {};
}

}  // namespace sonexa::presets
