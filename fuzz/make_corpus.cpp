// Writes the seed corpora of the fuzz targets into <folder>/<target>/: whole downloads answered by the
// simulated processor, what the PC sends for a download, an upload and edits, edge frames and state files.
// Receive and simulator seeds begin with the four schedule bytes the targets read first (FuzzSupport.h).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "StateFileSplice.h"
#include "device/ProcessorState.h"
#include "device/SimulatedProcessor.h"
#include "device/StateFile.h"
#include "link/FrameCodec.h"
#include "presets/ParameterFile.h"

using namespace sonexa;
using namespace sonexa::device;
namespace fs = std::filesystem;

namespace {

using Schedule = sonexa::fuzz::Schedule;

// Set once by main from the command line before the first seed is written. Write puts every target
// folder under it.
fs::path gRoot;

// Creates the target's folder on demand, so no caller prepares it, and replaces a seed of the same
// name. Binary mode matters: text mode on Windows would turn each 0x0A into two bytes, shifting
// the frames and changing the line ends that some text seeds are about.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(gRoot / target);
  std::ofstream out(gRoot / target / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& target, const std::string& name, const std::string& text) {
  Write(target, name, Bytes(text.begin(), text.end()));
}

// Joins the parts in order. The list holds copies of its parts, so a caller may write r = Cat({r,
// more}): the old r is copied before the result is assigned to it.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Schedule header: shape byte and seed.
Bytes Header(uint8_t shape, uint32_t seed = 1) {
  // Only the low 24 bits of the seed fit, highest byte first: 4242 is 0x1092 and is stored as 00
  // 10 92.
  return {shape, static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 8),
          static_cast<uint8_t>(seed)};
}

// The simulator target's settings bytes after the schedule header.
Bytes SimulatorSettingsBytes(int maxWords, bool ackAA, int dropAckEvery, int corruptEvery, int silentAfter) {
  // The inverse of SettingsFrom in fuzz_simulator.cpp, so the two must change together. Words are
  // stored less one because the target adds one; each fault count has three bits and must stay
  // within 0..7. For 50 words, ack BB, faults 3 and 4 and silence after 40 the bytes are 49, 0x46
  // and 40; the target reads 0x46 back as 3 in bits 1..3 and 4 in bits 4..6. No silence is stored
  // as 0xFF, since the target takes 64 and above as 0.
  return {static_cast<uint8_t>(maxWords - 1),
          static_cast<uint8_t>((ackAA ? 1 : 0) | (dropAckEvery << 1) | (corruptEvery << 4)),
          static_cast<uint8_t>(silentAfter == 0 ? 0xFF : silentAfter)};
}

// Settings for a processor run here, while the corpus is made; SimulatorSettingsBytes instead
// encodes settings for the target to decode. silentAfterFrames keeps its default.
SimulatorSettings Settings(int maxWords, bool ackAA, int dropAckEvery, int corruptEvery) {
  SimulatorSettings s;
  s.maxWordsPerFrame = maxWords;
  s.ackSecondByte = ackAA ? kShortAckAA : kShortAckBB;
  s.faults.dropAckEvery = dropAckEvery;
  s.faults.corruptEvery = corruptEvery;
  return s;
}

// What the PC sends for a whole download, in the link controller's order.
Bytes DownloadRequests() {
  Bytes r = EncodeLinkControl(LinkConnect);
  for (int b = 0; b < kDataBlockCount; ++b) r = Cat({r, EncodeBlockRead(b)});
  for (int n = 0; n < kPresetCount; ++n) r = Cat({r, EncodeNameRead(n)});
  // The registers are deliberately not in ascending order: this is the sequence of a real
  // download, and sorting it would give a different stream.
  for (ParamAddress a : {0x1E01, 0x1E02, 0x1E03, 0x1E04, 0x1E08, 0x1E07, 0x1E05, 0x1E14})
    r = Cat({r, EncodeRegisterRead(a)});
  return Cat({r, EncodeRegisterRead(DeviceIdRegister), EncodeLinkControl(LinkKeepAlive)});
}

// What the PC sends for an upload of the factory memory.
Bytes UploadRequests() {
  ParameterImage image;
  const MemoryImage factory = FactoryMemory();
  // Copies the control block too, while the write loop further down stops at kDataBlockCount and
  // so leaves that block out.
  for (int b = 0; b < kBlockCount; ++b)
    for (int i = 0; i < kRowCells; ++i) image.setDevice(b, i, factory[b][i]);
  image.setDevice(kControlBlock, AddressIndex(InputSelectRegister), 2);
  Bytes r = EncodeLinkControl(LinkConnect);
  for (int b = 0; b < kDataBlockCount; ++b)
    for (const Bytes& f : EncodeBlockWrite(b, image)) r = Cat({r, f});
  // The input choice lies in the control block, which the block writes do not cover, so it goes as
  // a word write of its own.
  return Cat({r, EncodeWordWrite(InputSelectRegister, 2), EncodeLinkControl(LinkDisconnect)});
}

// Each call starts a new processor, so no seed depends on the memory or fault counters left by
// another. The requests go in as one piece and the answers come back as one stream, which the
// receive target cuts up again by its own schedule.
Bytes Answers(const SimulatorSettings& settings, const Bytes& requests) {
  SimulatedProcessor sim(settings);
  return sim.receive(requests);
}

// Changes only the last byte, which is the checksum, modulo 256. A delta that is not a multiple of
// 256 therefore spoils the sum while marks, length and payload stay right. The frame must not be
// empty.
Bytes WithSum(Bytes frame, int delta) {
  frame.back() = static_cast<uint8_t>(frame.back() + delta);
  return frame;
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The first four seeds are answers to the same download requests under different word limits, ack
// bytes, faults and cuts; the rest are small hand-picked streams, each aimed at one case.
void ReceiveSeeds() {
  const Bytes download = DownloadRequests();
  Write("receive", "download-whole",
        Cat({Header(Schedule::kWhole), Answers(Settings(125, false, 0, 0), download)}));
  Write("receive", "download-bytewise-aa",
        Cat({Header(0x00, 7), Answers(Settings(40, true, 0, 0), download)}));
  Write("receive", "download-pieces-7-words",
        Cat({Header(0x0F, 99), Answers(Settings(7, false, 0, 0), download)}));
  Write("receive", "download-faults-resets-gaps",
        Cat({Header(Schedule::kResets | Schedule::kGaps | 0x1F, 4242),
             Answers(Settings(125, false, 3, 5), download)}));

  // Eight bytes, three of them unprintable: 0x01, 0x7F and 0x1D. The space after \x01 ends the
  // escape; without it the A would be read as another hex digit.
  const Bytes name8 = EncodeTextWrite(NameRegister, std::string("KTV\x01 A\x7F", 7) + "\x1d");
  const Bytes name21 = EncodeTextWrite(NameRegister, "ABCDEFGHIJKLMNOPQRSTU");
  const Bytes name22 = EncodeTextWrite(NameRegister, "ABCDEFGHIJKLMNOPQRSTUV");
  const uint8_t pieces[] = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00};
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D};
  const uint8_t tenWords[20] = {0x34, 0x12};
  // Written out byte by byte, so it does not depend on EncodeFrame. The length 0x0A counts what
  // follows it: command, two address bytes, six payload bytes and the checksum, which makes 13
  // bytes in all.
  Bytes example = {0xF5, 0xB1, 0x0A, 0xB7, 0x05, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xBA};

  const uint8_t calm = 0x03;  // pieces of 1..4 bytes
  Write("receive", "name-8-bytes", Cat({Header(calm, 1), name8}));
  Write("receive", "name-21-bytes", Cat({Header(calm, 2), name21}));
  Write("receive", "name-22-bytes", Cat({Header(calm, 3), name22}));
  Write("receive", "register-1E08-and-1E30",
        Cat({Header(calm, 4), EncodeWordWrite(AdminModeRegister, 1),
             EncodeWordWrite(LinkControlRegister, 0x66)}));
  Write("receive", "block-5-three-words",
        Cat({Header(calm, 5), EncodeFrame(CmdWrite, MakeAddress(5, 3), pieces)}));
  Write("receive", "block-frame-example", Cat({Header(Schedule::kWhole), example}));
  Write("receive", "checksum-error",
        Cat({Header(calm, 6), WithSum(EncodeWordWrite(MakeAddress(4, 9), 300), 1)}));
  // Ten words from index 160 reach index 169.
  Write("receive", "past-row-end",
        Cat({Header(calm, 7), EncodeFrame(CmdWrite, MakeAddress(0, 160), tenWords)}));
  // Block 31 is the first number after the control block, which is block 30.
  Write("receive", "block-31", Cat({Header(calm, 8), EncodeWordWrite(MakeAddress(31, 2), 9)}));
  // The identity is four bytes long. The second frame carries only the first two under the read
  // command, so a short identity follows a complete one.
  Write("receive", "identity",
        Cat({Header(calm, 9), EncodeFrame(CmdWrite, DeviceIdRegister, id),
             EncodeFrame(CmdRead, DeviceIdRegister, std::span(id).first(2))}));
  // Six digits, then a panel password that is both too short and holds a byte that is not a digit.
  Write("receive", "passwords",
        Cat({Header(calm, 10), EncodeTextWrite(SystemPasswordRegister, "888888"),
             EncodeTextWrite(PanelPasswordRegister, "12\xFF")}));
  // The smallest valid length is 4: command, two address bytes and checksum. Here it is 3, and
  // stray bytes come before the ack, which the receiver has to find again by itself.
  Write("receive", "length-below-4-then-ack",
        Cat({Header(calm, 11), Bytes{0xF5, 0xB1, 0x03, 0xB7, 0x1E, 0x08}, Bytes{0x00, 0x13, 0xEE, 0xBB}}));
  Write(
      "receive", "bad-marks",
      Cat({Header(calm, 12), Bytes{0xF5, 0xB2, 0x06, 0xB7, 0xEE, 0x11, 0xF5, 0xB1, 0x06, 0xB5, 0xEE, 0xAA}}));
  // The length promises 254 more bytes and four arrive, so the input ends with the frame still
  // open.
  Write("receive", "body-left-waiting",
        Cat({Header(Schedule::kGaps | 0x07, 13), Bytes{0xF5, 0xB1, 0xFE, 0xB0, 0x01, 0x02, 0x03}}));
}

void SimulatorSeeds() {
  const Bytes plain = SimulatorSettingsBytes(125, false, 0, 0, 0);
  Write("simulator", "download", Cat({Header(Schedule::kWhole), plain, DownloadRequests()}));
  Write("simulator", "download-bytewise-7-words-aa",
        Cat({Header(0x00, 5), SimulatorSettingsBytes(7, true, 0, 0, 0), DownloadRequests()}));
  Write("simulator", "download-faults",
        Cat({Header(0x1F, 77), SimulatorSettingsBytes(50, false, 3, 4, 40), DownloadRequests()}));
  Write("simulator", "upload", Cat({Header(0x3E, 3), plain, UploadRequests()}));
  // The same requests as the upload seed, but the target toggles the unplugged state whenever the
  // schedule calls for a reset.
  Write("simulator", "upload-unplugged-now-and-then",
        Cat({Header(Schedule::kResets | 0x3E, 11), plain, UploadRequests()}));

  // The order matters: preset 3 is saved before its name is read, and the system password is
  // written before its register is read, so both reads follow a change.
  const Bytes edits = Cat(
      {EncodeLinkControl(LinkConnect), EncodeWordWrite(MakeAddress(0, 12), 215),
       EncodeWordWrite(MakeAddress(1, 60), 10), EncodeWordWrite(PresetRegister, 4),
       EncodePresetSave(3, "MY MODE"), EncodeNameRead(3), EncodeTextWrite(SystemPasswordRegister, "123456"),
       EncodeTextWrite(PanelPasswordRegister, "4321"), EncodeWordWrite(InputLevelRegister, 2),
       EncodeWordWrite(PanelLockRegister, 1), EncodeWordWrite(AdminModeRegister, 1),
       EncodeWordWrite(InputSelectRegister, 3), EncodeRegisterRead(SystemPasswordRegister),
       EncodeLinkControl(LinkKeepAlive), EncodeLinkControl(LinkDisconnect)});
  Write("simulator", "edits", Cat({Header(0x07, 21), plain, edits}));

  const uint8_t oddStart[] = {3, 1, 0x10, 0x00};
  const uint8_t pastSize[] = {29, 16, 1, 0, 2, 0};
  // Errors of several kinds in one stream, so that each is met in the state the one before it
  // left. The loose bytes end in two F5 just ahead of a real F5 B1 pair, and the length 2 after
  // that pair is below the minimum of 4. The password "12a456" has the right length but holds a
  // letter.
  const Bytes wrongs = Cat(
      {WithSum(EncodeWordWrite(MakeAddress(2, 4), 7), 3), Bytes{0x00, 0x13, 0xF5, 0xF5},
       Bytes{0xF5, 0xB1, 0x02, 0xB7, 0xF5, 0xB1, 0x06, 0xB5, 0x1E}, EncodeWordWrite(MakeAddress(31, 0), 1),
       EncodeWordWrite(MakeAddress(0, 166), 1), EncodeFrame(CmdWrite, BlockWriteRegister, oddStart),
       EncodeFrame(CmdWrite, BlockWriteRegister, pastSize), EncodePresetSave(22, "X"),
       EncodeTextWrite(SystemPasswordRegister, "12a456"), EncodeWordWrite(PresetRegister, 22),
       EncodeWordWrite(InputSelectRegister, 4), EncodeLinkControl(0x12),
       EncodeFrame(CmdRead, BlockReadRegister, Text("\x1E")), EncodeNameRead(22),
       EncodeRegisterRead(MakeAddress(30, 49)), EncodeBlockRead(30)});
  Write("simulator", "protocol-errors", Cat({Header(0x05, 31), plain, wrongs}));
}

// Puts a space before every value, the first included, so the result can be appended straight to
// an entry such as "memory 0".
std::string Row(const std::array<std::uint16_t, kRowCells>& row) {
  std::string s;
  for (std::uint16_t v : row) s += ' ' + std::to_string(v);
  return s;
}

// A splice seed meant to load: padded with blank lines until it is one the target parses as a whole file,
// and checked to load.
void LoadingStateSeed(const std::string& name, std::string seed) {
  while (!fuzz::WholeFileChecked(seed)) seed += '\n';
  ProcessorState state;
  std::string error;
  // Parses the splice inside the valid file, as the target does. A seed that no longer loads stops
  // the program with status 1, so a change of the file format cannot quietly turn these seeds into
  // refused ones.
  if (!ParseState(fuzz::SpliceWhole(fuzz::ReadStateSplice(seed)), state, error)) {
    std::fprintf(stderr, "state seed %s does not load: %s\n", name.c_str(), error.c_str());
    std::exit(1);
  }
  // The padded text must be the one stored: the padding decides whether the target goes on to the
  // whole file.
  WriteText("statefile", name, seed);
}

// Seeds passed to LoadingStateSeed must load. Those written with WriteText are not checked here,
// and the last two have no "@", so the target parses them as complete texts.
void StateSeeds() {
  const MemoryImage factory = FactoryMemory();
  LoadingStateSeed("valid-small", "@0");
  LoadingStateSeed("factory-rows", "@4\nmemory 0" + Row(factory[0]) + "\nmemory 1" + Row(factory[1]) +
                                       "\nmemory 30" + Row(factory[30]) + "\n");
  std::array<std::uint16_t, kRowCells> extremes{};
  // Even cells hold their own index and odd cells the largest 16-bit value: 0, 65535, 2, 65535 and
  // so on. A value that slips by one cell is then noticed.
  for (int i = 0; i < kRowCells; ++i) extremes[i] = static_cast<std::uint16_t>(i % 2 ? 65535 : i);
  // The hex digits spell "MY MODE"; the name of preset 5 is left empty.
  LoadingStateSeed("preset-at-the-end",
                   "@690\npreset-name 4 4D59204D4F4445\npreset 4 12" + Row(extremes) + "\npreset-name 5\n");
  LoadingStateSeed("replaced-passwords-crlf", "@1!\r\nsystem-password 123456\r\npanel-password 0000\r\n");
  LoadingStateSeed("device-id-lower-case", "@3!\ndevice-id 0a1b2c3d\n");
  WriteText("statefile", "missing-line", "@2!");
  WriteText("statefile", "text-after-end", "@9999\nend\nmemory 1 2\n");
  WriteText("statefile", "name-21-bytes", "@5\npreset-name 7 414243444546474849505152535455565758596061\n");
  WriteText("statefile", "bare-header", "sonexa-sim-state 1\nend\n");
  WriteText("statefile", "wrong-version", "sonexa-sim-state 2\n");
}

// The plain lines of a stored file, and the file made of them again.
std::vector<std::string> PlainLines(const std::string& stored) {
  // The text must end with CRLF and every line must decode. Without a last line end, find returns
  // npos, and npos + 2 wraps round to 1 instead of ending the loop.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < stored.size();) {
    const std::size_t end = stored.find("\r\n", start);
    lines.push_back(*presets::DecodeFileLine(stored.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

// Encodes each line again, so an edited file still decodes line by line and only its content or
// line ends differ.
std::string StoredFile(const std::vector<std::string>& plain, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : plain) text += presets::EncodeFileLine(line) + lineEnd;
  return text;
}

// Most seeds edit a copy of the factory file's plain lines and encode it again, so each differs
// from a good file in one respect.
void ParameterFileSeeds() {
  ParameterImage image;
  const MemoryImage factory = FactoryMemory();
  for (int b = 0; b < kBlockCount; ++b)
    for (int i = 0; i < kRowCells; ++i) image.setDevice(b, i, factory[b][i]);
  const std::string file = presets::SerializeParameterFile(image);
  WriteText("paramfile", "factory-file", file);

  std::vector<std::string> plain = PlainLines(file);
  std::string lower = StoredFile(plain, "\n");
  // Lowers the encoded text, not the plain lines. The cast to unsigned char is needed because
  // tolower is undefined for negative values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  WriteText("paramfile", "lower-case-lf", lower + "F");  // a last unpaired character is ignored
  std::vector<std::string> tags = plain;
  tags[0].replace(0, 2, "X9");
  tags[1].replace(0, 5, "Other");
  WriteText("paramfile", "header-tags-altered", StoredFile(tags));
  std::vector<std::string> shorter = plain;
  // Every later line moves up by one, away from the line number its numbers were combined with.
  shorter.erase(shorter.begin() + 100);
  WriteText("paramfile", "data-line-deleted", StoredFile(shorter));
  std::vector<std::string> changed = plain;
  changed[40] = std::to_string(MakeAddress(0, 38) ^ 40) + " " + std::to_string((factory[0][38] + 1) ^ 40);
  WriteText("paramfile", "value-changed", StoredFile(changed));
  // Adding 256 leaves the low byte as it was, so a comparison of low bytes alone would miss this
  // change.
  changed[40] = std::to_string(MakeAddress(0, 38) ^ 40) + " " + std::to_string((factory[0][38] + 256) ^ 40);
  WriteText("paramfile", "value-changed-by-256", StoredFile(changed));

  // Address 2563 is block 10, index 3, and comes twice with different values; 7700 is 0x1E14 in
  // the control block.
  WriteText("paramfile", "plain-entries", "@2563 120\n7700 3\n0 65535\n2563 7\n");
  // 7936 is 31 * 256, the start of block 31, just past the last block, and 70000 does not fit in
  // 16 bits.
  WriteText("paramfile", "plain-outside", "@7936 1\n300 70000\n");
  WriteText("paramfile", "plain-not-numbers", "@12 x\n\n-5 -5\n");
  WriteText("paramfile", "name", "Rock 2 (live)");
}

// Arguments separated by NUL bytes, as fuzz_cli reads them.
void CliSeed(const std::string& name, std::initializer_list<std::string> args) {
  std::string text;
  bool first = true;
  for (const std::string& a : args) {
    // A flag rather than a test for empty text: an empty first argument leaves the text empty, yet
    // still needs its separator.
    if (!first) text += '\0';
    text += a;
    first = false;
  }
  WriteText("cli", name, text);
}

// Covers each command with its spellings of names, addresses, units and options; the seeds named
// "refused" are wrong on purpose.
void CliSeeds() {
  CliSeed("get-name", {"get", "MusGainEdit1"});
  CliSeed("get-id", {"get", "music.eq3.gain"});
  CliSeed("set-id-without-mode", {"set", "out.sub.hpf.freq", "40Hz"});
  CliSeed("set-switch-word", {"set", "mic-b.eq.pass", "on"});
  CliSeed("list-page-markdown", {"list", "--page", "main-r", "--markdown"});
  CliSeed("get-address-options",
          {"--port", "/dev/pts/7", "--port=/dev/pts/9", "--no-system-ports", "--json", "get", "0.12"});
  CliSeed("get-page", {"get", "--page", "mic-b", "MicGainEdit3"});
  CliSeed("get-hex-address", {"get", "0x1E14"});
  CliSeed("set-negative", {"set", "MusGainEdit1", "-3"});
  CliSeed("set-frequency", {"set", "MusFreEdit1", "1000Hz"});
  CliSeed("set-q", {"set", "MusQEdit1", "0.71"});
  CliSeed("set-pane", {"set", "EchoTimeBar", "120ms"});
  CliSeed("set-subwoofer-level", {"set", "--page=sub", "MainMusLevelBar", "200%"});
  CliSeed("set-raw", {"set", "0x000C", "raw:105"});
  CliSeed("set-item", {"set", "SysInputBox", "IN2"});
  CliSeed("set-button", {"set", "--page", "main-r", "PhaseBtn", "on"});
  CliSeed("dump-json", {"dump", "--json", "--port", "/dev/a"});
  CliSeed("presets", {"presets"});
  // The "--" ends the options, so "-X-" is taken as the preset name.
  CliSeed("preset-save", {"preset", "save", "3", "--", "-X-"});
  CliSeed("preset-load-factory", {"preset", "load", "mf2"});
  CliSeed("backup", {"backup", "/tmp/a b.Nddt"});
  CliSeed("restore", {"restore", "Rock.Nddt"});
  CliSeed("eq-import", {"eq", "import", "surround-r", "room.txt"});
  CliSeed("eq-export", {"eq", "export", "hidden-mic-a", "out.txt"});
  CliSeed("help", {"--help"});
  CliSeed("help-preset", {"preset", "save", "-h"});
  CliSeed("help-eq", {"help", "eq"});
  CliSeed("refused-page-address", {"get", "--page", "mic-b", "0.12"});
  CliSeed("refused-out-of-range", {"set", "MusGainEdit1", "-30"});
  CliSeed("refused-register", {"set", "0x1E08", "1"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus <corpus folder>\n");
    return 2;
  }
  // Has to come before the seed functions, which all write below this folder.
  gRoot = argv[1];
  ReceiveSeeds();
  SimulatorSeeds();
  StateSeeds();
  ParameterFileSeeds();
  CliSeeds();
  return 0;
}
