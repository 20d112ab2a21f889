// Parameter files on disk: typed names, the folder listing, the choice of folder, and loads and saves that
// never lose the old file or touch anything outside the folder.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <random>

#include "model/Registers.h"
#include "presets/ParameterFolder.h"
#include "presets/VariedImage.h"

using namespace sonexa;
using namespace sonexa::presets;
namespace fs = std::filesystem;

// Exercises saving, loading, listing and the choice of folder against real files in temporary
// directories. Names are checked first, then SaveParameterFile and LoadParameterFile turn a bare
// name into a file inside the given folder. Tests provoke failures through a file size limit,
// folder permissions, a named pipe or an obstacle in the way, then look at what is left on disk
// and in the image. Entries and ReadFile provide that look, so a stray temporary file or a
// half-written one shows up.
Q_DECLARE_METATYPE(sonexa::presets::NameCheck)
Q_DECLARE_METATYPE(sonexa::presets::LoadStatus)

namespace {

// The directory is deleted together with the QTemporaryDir object, so the path is good for no
// longer than that object lives.
fs::path TempPath(const QTemporaryDir& dir) {
  return fs::path(dir.path().toStdString());
}

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as an empty string, the
// same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Names of everything in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  // Hidden files and subfolders are included, so a leftover temporary file is seen whatever its
  // name. The iterator gives no fixed order, hence the sort.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Root passes the permission checks on folders, so tests that rely on a read-only folder skip
// themselves when this is true.
bool RunningAsRoot() {
  return ::geteuid() == 0;
}

// Lets a process write at most `bytes` bytes into any one file while it lives; a longer write fails.
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write fails with an error instead. The limit covers the whole process, test
  // output to a file included, so keep the object's scope small.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Lowers the soft limit alone. The hard limit stays, so the destructor may raise the soft one
    // again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the signal handler, so no write can meet the low limit while the
  // signal would end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_{};
};

}  // namespace

// Tests that touch the disk create their own temporary directory, so they do not depend on each
// other or on their order.
class TestParameterFolder : public QObject {
  Q_OBJECT

 private slots:
  void fileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameCheck>("expected");
    QTest::newRow("plain") << "ROCK" << NameCheck::Ok;
    QTest::newRow("blanks and dots") << "My mode v1.2" << NameCheck::Ok;
    QTest::newRow("chinese") << QString::fromUtf8("卡拉OK 模式") << NameCheck::Ok;
    // The limit counts characters, not bytes: this one takes three bytes in UTF-8, so a name of
    // 300 bytes still passes.
    QTest::newRow("100 chinese characters") << QString(100, QChar(0x6A21)) << NameCheck::Ok;
    QTest::newRow("101 characters") << QString(101, 'a') << NameCheck::TooLong;
    QTest::newRow("101 chinese characters") << QString(101, QChar(0x6A21)) << NameCheck::TooLong;
    QTest::newRow("empty") << "" << NameCheck::Empty;
    QTest::newRow("slash") << "a/b" << NameCheck::PathSeparator;
    QTest::newRow("backslash") << "a\\b" << NameCheck::PathSeparator;
    QTest::newRow("parent folder") << ".." << NameCheck::DotDot;
    // Two dots in a row are refused anywhere in the name, not just as the name of the parent
    // folder.
    QTest::newRow("two dots inside") << "a..b" << NameCheck::DotDot;
    QTest::newRow("tab") << "a\tb" << NameCheck::ControlCharacter;
    QTest::newRow("line feed") << "a\nb" << NameCheck::ControlCharacter;
    QTest::newRow("delete") << "a\x7F" << NameCheck::ControlCharacter;
  }

  void fileNames() {
    QFETCH(QString, name);
    QFETCH(NameCheck, expected);
    QCOMPARE(ValidateFileName(name.toStdString()), expected);
  }

  // The stem drops the last five characters when the first of them is a dot, whatever the other
  // four are. In "ROCK.Nddtx" the fifth character from the end is N, so the name stays whole.
  void fileStem_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("stem");
    QTest::newRow("parameter file") << "ROCK.Nddt"
                                    << "ROCK";
    QTest::newRow("dots in the name") << "a.b.Nddt"
                                      << "a.b";
    QTest::newRow("one character too many") << "ROCK.Nddtx"
                                            << "ROCK.Nddtx";
    QTest::newRow("any four characters") << "ROCK.abcd"
                                         << "ROCK";
    QTest::newRow("three characters") << "ROCK.abc"
                                      << "ROCK.abc";
    QTest::newRow("chinese name") << QString::fromUtf8("模式.Nddt") << QString::fromUtf8("模式");
    // Four characters but twelve bytes follow the dot; counting bytes from the end would miss it.
    QTest::newRow("chinese extension counts characters") << QString::fromUtf8("a.模式模式") << "a";
    QTest::newRow("extension only") << ".Nddt"
                                    << "";
    QTest::newRow("short") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
  }

  void fileStem() {
    QFETCH(QString, fileName);
    QFETCH(QString, stem);
    QCOMPARE(QString::fromStdString(FileStem(fileName.toStdString())), stem);
  }

  // A name counts when it contains ".Nddt" with the dot and in this letter case, even with more
  // after it. That leaves out "x.nddt" and "Nddt" but takes "ROCK.Nddtx".
  void listingTakesPlainFilesHoldingTheExtensionInByteOrder() {
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir);
    for (const char* name : {"b.Nddt", "B.Nddt", "a.Nddt", "ROCK.Nddtx", "x.nddt", "notes.txt", "Nddt"})
      WriteFile(folder / name, "x");
    fs::create_directory(folder / "folder.Nddt");
    // A link is judged by what it leads to, here an ordinary file, so it is listed even though the
    // target's own name is not.
    fs::create_symlink(folder / "notes.txt", folder / "link.Nddt");

    // Byte order puts capital letters before small ones, so "ROCK.Nddtx" comes ahead of "a.Nddt".
    const std::vector<std::string> expected = {"B.Nddt", "ROCK.Nddtx", "a.Nddt", "b.Nddt", "link.Nddt"};
    QCOMPARE(ListParameterFiles(folder), expected);
    QVERIFY(ListParameterFiles(folder / "missing").empty());
  }

  void listingHasNoCap() {
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir);
    // Starting at 1000 gives the numbers four digits throughout, so byte order equals number order
    // and m1249 is last.
    for (int i = 0; i < 250; ++i) WriteFile(folder / ("m" + std::to_string(1000 + i) + ".Nddt"), "x");
    const std::vector<std::string> names = ListParameterFiles(folder);
    QCOMPARE(names.size(), std::size_t(250));
    QCOMPARE(names.back(), std::string("m1249.Nddt"));
  }

  void folderBesideTheProgramWhenWritable() {
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    fs::create_directory(root / "program");
    const fs::path chosen = ChooseFileFolder(root / "program", root / "user");
    QCOMPARE(chosen, root / "program" / "Mode" / "KMode");
    QVERIFY(fs::is_directory(chosen));
    // The fallback folder must not be created when it is not needed.
    QVERIFY(!fs::exists(root / "user"));
  }

  void folderInUserDataWhenTheProgramFolderIsNotUsable() {
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    // No folder can be made below an ordinary file, not even by root, so this case also works
    // where the read-only one is skipped.
    WriteFile(root / "program", "a file where a folder should be");
    const fs::path chosen = ChooseFileFolder(root / "program", root / "user");
    QCOMPARE(chosen, root / "user" / "Mode" / "KMode");
    QVERIFY(fs::is_directory(chosen));
  }

  void folderInUserDataWhenTheProgramFolderIsReadOnly() {
    if (RunningAsRoot()) QSKIP("permissions do not bind root");
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    // The folder is already there, so creating it cannot fail. The choice has to find out whether
    // it can be written to.
    fs::create_directories(root / "program" / "Mode" / "KMode");
    fs::permissions(root / "program" / "Mode" / "KMode", fs::perms::owner_read | fs::perms::owner_exec);
    QCOMPARE(ChooseFileFolder(root / "program", root / "user"), root / "user" / "Mode" / "KMode");
    fs::permissions(root / "program" / "Mode" / "KMode", fs::perms::owner_all);
  }

  // Where a program keeps its files depends on where it runs from: an installed one (a "bin" folder whose
  // prefix holds the menu entry) never writes beside itself, even when it could, as root can in /usr/bin.
  void folderOfAnInstalledProgram_data() {
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("menuEntry");  // a file created under share/applications, below the prefix
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("installed");
    QTest::newRow("the package's /usr/bin keeps files per user") << "usr/bin"
                                                                 << "sonexa.desktop"
                                                                 << "usr" << true;
    // The slash at the end makes the last component of the path empty in std::filesystem, so the
    // check for "bin" must cope with that.
    QTest::newRow("a prefix in /opt keeps files per user") << "opt/sonexa/bin/"
                                                           << "sonexa.desktop"
                                                           << "opt/sonexa" << true;
    QTest::newRow("a bin folder without the menu entry is no installation")
        << "build/bin" << QString() << "build" << false;
    QTest::newRow("another program's menu entry does not count") << "usr/bin"
                                                                 << "other.desktop"
                                                                 << "usr" << false;
    QTest::newRow("the entry beside a folder not named bin does not count") << "build/app"
                                                                            << "sonexa.desktop"
                                                                            << "build" << false;
  }

  void folderOfAnInstalledProgram() {
    QFETCH(QString, programDir);
    QFETCH(QString, menuEntry);
    QFETCH(QString, prefix);
    QFETCH(bool, installed);
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    const fs::path program = root / programDir.toStdString();
    fs::create_directories(program);
    // A row without a menu entry gets no share/applications folder either, so the check also meets
    // a missing folder.
    if (!menuEntry.isEmpty()) {
      const fs::path applications = root / prefix.toStdString() / "share" / "applications";
      fs::create_directories(applications);
      WriteFile(applications / menuEntry.toStdString(), "[Desktop Entry]\n");
    }

    QCOMPARE(IsInstalledProgramFolder(program), installed);
    const fs::path chosen = ChooseFileFolder(program, root / "user");
    // root / "program" is writable in these rows, so the user folder can be chosen for no other
    // reason than the installation.
    QCOMPARE(chosen, installed ? root / "user" / "Mode" / "KMode" : program / "Mode" / "KMode");
    QVERIFY(fs::is_directory(chosen));
    QCOMPARE(fs::exists(program / "Mode"), !installed);  // nothing is left beside an installed program
  }

  void saveThenLoadGivesTheImageBack() {
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir);
    const ParameterImage saved = VariedImage(1);
    // The dot and the characters of several bytes are there to show that the extension is added to
    // the full name and does not replace ".v2".
    const std::string name = "卡拉OK.v2";
    const SaveResult save = SaveParameterFile(folder, name, saved);
    QVERIFY2(save.status == SaveStatus::Saved, save.detail.c_str());
    QCOMPARE(Entries(folder), std::vector<std::string>{name + ".Nddt"});  // no temporary file left
    QCOMPARE(ReadFile(folder / (name + ".Nddt")), SerializeParameterFile(saved));

    ParameterImage loaded;
    const LoadResult load = LoadParameterFile(folder, name, loaded);
    QVERIFY2(load.status == LoadStatus::Loaded, load.detail.c_str());
    QCOMPARE(load.entries.size(), std::size_t(1879));
    for (int b = 0; b < 25; ++b)
      for (int i = 0; i <= BlockSizeTable[std::size_t(b)]; ++i)
        QCOMPARE(loaded.device(b, i), saved.device(b, i));
    QCOMPARE(loaded.deviceAt(InputSelectRegister), saved.deviceAt(InputSelectRegister));
    // Block 25 is not in the file, and the image started out with zeros, so this cell keeps its 0.
    QCOMPARE(loaded.device(25, 0), 0);
  }

  void saveReplacesTheOldFile() {
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir);
    QVERIFY(SaveParameterFile(folder, "ROCK", VariedImage(1)).status == SaveStatus::Saved);
    // The second image differs from the first, so a save that left the old content in place would
    // fail the comparison below.
    QVERIFY(SaveParameterFile(folder, "ROCK", VariedImage(2)).status == SaveStatus::Saved);
    QCOMPARE(ReadFile(folder / "ROCK.Nddt"), SerializeParameterFile(VariedImage(2)));
    QCOMPARE(Entries(folder), std::vector<std::string>{"ROCK.Nddt"});
  }

  void failedWriteKeepsTheOldFile() {
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir);
    QVERIFY(SaveParameterFile(folder, "ROCK", VariedImage(1)).status == SaveStatus::Saved);
    const std::string old = ReadFile(folder / "ROCK.Nddt");

    // Declared outside the block so that the checks run after the limit is lifted; otherwise their
    // output could hit the limit too.
    SaveResult result;
    {
      // The text has 1883 lines, far more than 1000 bytes, so the write is sure to break off
      // partway.
      const FileSizeLimit limit(1000);  // the new file breaks off after 1000 bytes
      result = SaveParameterFile(folder, "ROCK", VariedImage(2));
    }
    QCOMPARE(result.status, SaveStatus::Failed);
    QVERIFY(!result.detail.empty());
    QCOMPARE(ReadFile(folder / "ROCK.Nddt"), old);
    QCOMPARE(Entries(folder), std::vector<std::string>{"ROCK.Nddt"});
  }

  void saveFailsWhereNoFileCanBeWritten() {
    QTemporaryDir dir;
    const fs::path root = TempPath(dir);
    WriteFile(root / "afile", "x");
    // One path is a file and the other does not exist. A save reports failure for both and does
    // not create the missing folder.
    for (const fs::path& folder : {root / "afile", root / "missing"}) {
      const SaveResult result = SaveParameterFile(folder, "ROCK", VariedImage(1));
      QCOMPARE(result.status, SaveStatus::Failed);
      QVERIFY(result.detail.find("ROCK.Nddt") != std::string::npos);
    }
    QVERIFY(!fs::exists(root / "missing"));
    // A folder in the way of the file: the rename fails and the temporary file goes.
    fs::create_directories(root / "kmode" / "ROCK.Nddt" / "inside");
    // The folder "inside" keeps ROCK.Nddt from being empty, so it could not be replaced by a
    // simple remove either.
    QCOMPARE(SaveParameterFile(root / "kmode", "ROCK", VariedImage(1)).status, SaveStatus::Failed);
    QCOMPARE(Entries(root / "kmode"), std::vector<std::string>{"ROCK.Nddt"});
  }

  void saveIntoReadOnlyFolderKeepsTheOldFile() {
    if (RunningAsRoot()) QSKIP("permissions do not bind root");
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir) / "kmode";
    fs::create_directory(folder);
    QVERIFY(SaveParameterFile(folder, "ROCK", VariedImage(1)).status == SaveStatus::Saved);
    const std::string old = ReadFile(folder / "ROCK.Nddt");
    // The old file stays writable itself; just the folder refuses new entries. A save that fell
    // back to overwriting the file in place would succeed here and lose the old content.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const SaveResult result = SaveParameterFile(folder, "ROCK", VariedImage(2));
    // Comes before the checks because a failed QCOMPARE leaves the function at once, and the
    // folder must be writable again for its content to be deleted.
    fs::permissions(folder, fs::perms::owner_all);
    QCOMPARE(result.status, SaveStatus::Failed);
    QVERIFY(!result.detail.empty());
    QCOMPARE(ReadFile(folder / "ROCK.Nddt"), old);
  }

  void badNamesWriteAndReadNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../escape";
    // Appending an absolute path with the / operator of std::filesystem discards the folder on the
    // left, so this name would leave the folder without any "..".
    QTest::newRow("absolute") << "/tmp/escape";
    QTest::newRow("empty") << "";
  }

  void badNamesWriteAndReadNothing() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    // One level below the temporary directory, so "../escape" would land in a place the test can
    // look at.
    const fs::path folder = TempPath(dir) / "kmode";
    fs::create_directory(folder);
    QCOMPARE(SaveParameterFile(folder, name.toStdString(), VariedImage(1)).status, SaveStatus::InvalidName);
    QVERIFY(Entries(folder).empty());
    QCOMPARE(Entries(TempPath(dir)), std::vector<std::string>{"kmode"});
    ParameterImage image;
    QCOMPARE(LoadParameterFile(folder, name.toStdString(), image).status, LoadStatus::InvalidName);
  }

  void loadFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<LoadStatus>("expected");
    QTest::newRow("no such file") << "JAZZ" << LoadStatus::NotFound;
    // A load adds ".Nddt" to the name it is given, so it looks for "ROCK.Nddtx.Nddt", although the
    // listing shows "ROCK.Nddtx".
    QTest::newRow("listed name with a character after the extension") << "ROCK.Nddtx" << LoadStatus::NotFound;
    QTest::newRow("a folder") << "folder" << LoadStatus::Unreadable;
    // A plain open for reading would wait until some process opens the pipe for writing, so the
    // load has to turn it away without waiting.
    QTest::newRow("a named pipe") << "pipe" << LoadStatus::Unreadable;
    QTest::newRow("far too large") << "huge" << LoadStatus::Unreadable;
    QTest::newRow("checksum does not match") << "damaged" << LoadStatus::Corrupted;
    QTest::newRow("not a parameter file") << "notes" << LoadStatus::FormatError;
  }

  void loadFailures() {
    QFETCH(QString, name);
    QFETCH(LoadStatus, expected);
    QTemporaryDir dir;
    const fs::path folder = TempPath(dir);
    WriteFile(folder / "ROCK.Nddtx", SerializeParameterFile(VariedImage(1)));
    fs::create_directory(folder / "folder.Nddt");
    QCOMPARE(::mkfifo((folder / "pipe.Nddt").c_str(), 0600), 0);
    // Zeros are valid hex digits, so the size is what has to stop this file.
    WriteFile(folder / "huge.Nddt", std::string(5 * 1024 * 1024, '0'));
    std::string damaged = SerializeParameterFile(VariedImage(1));
    // The text ends in a digit, CR and LF, which puts the last hex digit third from the end.
    // Flipping the low bit turns one decimal digit into its neighbour, such as 8 into 9, so the
    // line still reads as a number and the verdict is Corrupted, not FormatError.
    char& lastDigit = damaged[damaged.size() - 3];  // low bit of the checksum's last digit
    lastDigit = "0123456789ABCDEF"[QByteArray(1, lastDigit).toInt(nullptr, 16) ^ 1];
    WriteFile(folder / "damaged.Nddt", damaged);
    WriteFile(folder / "notes.Nddt", "just some notes\r\n");

    // Starts from varied content rather than zeros, so a load that cleared the image before
    // failing would be noticed.
    const ParameterImage before = VariedImage(2);
    ParameterImage image = before;
    const LoadResult result = LoadParameterFile(folder, name.toStdString(), image);
    QCOMPARE(result.status, expected);
    QVERIFY(!result.detail.empty());
    QVERIFY(result.entries.empty());
    QVERIFY(image.deviceRows() == before.deviceRows());
  }
};

QTEST_APPLESS_MAIN(TestParameterFolder)
#include "tst_parameterfolder.moc"
