// The folder of parameter files on the PC: choosing it, listing it, and loading and saving one file by the
// name the user typed. A typed name is checked before it becomes a path, so the window never reads or
// writes outside the folder (the console tool uses the exact-path forms); a save replaces the old file
// only once the new one is safely on disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/ParameterImage.h"
#include "presets/ParameterFile.h"

namespace sonexa::presets {

inline constexpr std::string_view kParameterFileExtension = ".Nddt";
inline constexpr int kMaxFileNameLength = 100;  // characters (UTF-8 code points) of a typed name

// Whether a typed name can be the name of a parameter file.
enum class NameCheck {
  Ok,
  Empty,
  PathSeparator,     // holds '/' or '\'
  DotDot,            // holds ".."
  ControlCharacter,  // holds a character below 0x20 or 0x7F
  TooLong,           // more than kMaxFileNameLength characters
};
NameCheck ValidateFileName(std::string_view name);

// The file name cut at the first "." that is followed by exactly four more characters; a name without
// such a dot is returned whole ("ROCK.Nddt" -> "ROCK", "ROCK.Nddtx" -> "ROCK.Nddtx").
std::string FileStem(std::string_view fileName);

// Names of the plain files in the folder whose names hold ".Nddt", in byte order. A missing or unreadable
// folder gives an empty list.
std::vector<std::string> ListParameterFiles(const std::filesystem::path& folder);

// Whether programDir is the program folder of an installation: a folder named "bin" whose prefix holds
// the menu entry, share/applications/sonexa.desktop (/usr/bin, /usr/local/bin, /opt/sonexa/bin).
bool IsInstalledProgramFolder(const std::filesystem::path& programDir);

// The folder for parameter files. An installed program keeps them in userDataDir/Mode/KMode and never
// writes beside itself. Otherwise (a build folder, an unpacked copy) programDir/Mode/KMode when it exists
// or can be created and is writable, else userDataDir/Mode/KMode. The chosen folder is created when
// missing; a failure shows later as a failed save.
std::filesystem::path ChooseFileFolder(const std::filesystem::path& programDir,
                                       const std::filesystem::path& userDataDir);

// Path of the parameter file for a typed name: folder / (name + ".Nddt"). The name must have passed
// ValidateFileName.
std::filesystem::path ParameterFilePath(const std::filesystem::path& folder, std::string_view name);

enum class LoadStatus {
  Loaded,
  InvalidName,  // the name fails ValidateFileName; nothing was opened
  NotFound,     // "文件不存在" / "File not find!"
  Unreadable,   // there, but cannot be read (permissions, a folder, too large)
  FormatError,  // see FileError
  Corrupted,    // see FileError
};

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  std::string detail;              // for the diagnostic log: the system's reason or the parser's diagnostic
  std::vector<FileEntry> entries;  // what was written into the device image, in file order
};

// Reads, verifies and applies the file for `name`. Only a file that passes every check changes the device
// image; the view image is never touched.
LoadResult LoadParameterFile(const std::filesystem::path& folder, std::string_view name,
                             ParameterImage& image);
// Reads and verifies the file for `name` without applying it: `entries` holds what a load would store.
LoadResult ReadParameterFile(const std::filesystem::path& folder, std::string_view name);

// A file read and verified but not applied yet: `file` holds its entries when `status` is Loaded.
struct ReadResult {
  LoadStatus status = LoadStatus::Loaded;
  std::string detail;  // the system's reason or the parser's diagnostic, with the path
  ParsedFile file;
};
// Reads and verifies the parameter file at exactly `path` (any name, any extension); nothing is applied.
ReadResult ReadParameterFileAt(const std::filesystem::path& path);

// Reads a whole regular file of at most a few megabytes into `text`. Returns 0, or the system's error
// number (ENOENT for a missing file, EISDIR, EFBIG for one far too large, ...).
int ReadWholeFile(const std::filesystem::path& path, std::string& text);

enum class SaveStatus { Saved, InvalidName, Failed };

struct SaveResult {
  SaveStatus status = SaveStatus::Saved;
  std::string detail;  // why it failed, for the user: the file's path and the system's error text
};

// Writes the device image to the file for `name`: a temporary file in the same folder is written, flushed
// to disk, then renamed over the old file. On any failure the old file stays as it was and the temporary
// file is removed. The folder is not created.
SaveResult SaveParameterFile(const std::filesystem::path& folder, std::string_view name,
                             const ParameterImage& image);

// Writes `text` to exactly `path` the same atomic way (a temporary file beside it, flushed, then renamed
// over it); on any failure the old file stays as it was and nothing else is left behind. The folder must
// exist.
SaveResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace sonexa::presets
