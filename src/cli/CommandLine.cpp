// Reading the console tool's command line and its help texts; see CommandLine.h.
#include "cli/CommandLine.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "cli/JsonText.h"
#include "cli/ParameterAccess.h"
#include "cli/Venue.h"
#include "model/Registers.h"
#include "presets/PresetNames.h"

namespace sonexa::cli {
namespace {

// Turns the console tool's argument words into a Command, or into a UsageError with the help topic
// it belongs to, and holds the help texts. ParseCommandLine first sorts the words into options and
// plain words, so options may stand anywhere, then checks how the options fit together, reads the
// command and checks that command's own arguments. Options that suit only some commands are judged
// after the command is known, which is why those of eq fit stay typed text until ReadFitOptions.
// The first mistake found ends the parse. NeedsProcessor answers from the finished Command.
constexpr std::string_view kOverview = R"(Usage: sonexa-cli [OPTIONS] COMMAND [ARGUMENTS]

Backs up, restores, inspects and sets the PX471 processor from scripts. Each call finds the processor,
reads its whole memory, does its work, says goodbye to the processor and exits.

Commands:
  get [--page PAGE] PARAMETER         show one parameter
  set [--page PAGE] PARAMETER VALUE   write one parameter
  dump                                show every parameter that has an id
  list [--page PAGE] [--markdown]     list the parameter ids (no processor needed)
  backup FILE                         save the processor's memory as a parameter file
  restore FILE                        write a parameter file to the processor
  presets                             list the 22 presets
  preset load PRESET                  make the processor load a preset
  preset save PRESET NAME             store the current settings as a user preset
  eq export PAGE FILE                 write the EQ of a page as filter text
  eq import PAGE FILE                 set the EQ of a page from filter text
  diff FILE_A [FILE_B]                list the parameters two parameter files (or a file and the
                                      processor) set differently
  eq fit PAGE MEASUREMENT [OPTIONS]   fit the free EQ bands of a page to a target
  help [COMMAND]                      this text, or the help of one command

Options:
  --port PATH          also search the port PATH, after the system's own ports (may be given more
                       than once). PATH is a serial port (/dev/ttyUSB0) or a serial device server on
                       the network: tcp://HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet COM port
                       control, which also sets the server's line to 115200 8N1)
  --no-system-ports    search only the --port paths
  --classic-pacing     send each download or upload step on the link's 100 ms tick after the previous
                       answer instead of at once (also the window's setting link/pacing=tick)
  --json               print the result of every command as JSON (queries always do)

Many processors at once:
  --each               run the command on every --port at the same time, each port one processor
                       (the system's own ports are not searched); prints one line per processor,
                       "NAME (PORT): result" or "NAME (PORT): exit N: error", in the order given, or
                       with --json one array of {"port","name","exit","result","error"}
  --port NAME=PATH     names the processor on PATH (a room); its files are named after it
  --venue FILE         the rooms of a venue, one "NAME PATH" per line (# starts a comment); implies
                       --each
  --jobs N             at most N processors at a time (default 8)
  With --each, backup FOLDER and eq export PAGE FOLDER write one file per room into the existing
  FOLDER (NAME.Nddt, NAME.txt); restore and eq import take FOLDER/NAME.Nddt (NAME.txt) when given a
  folder, or the same FILE for every room. The exit status is 0 only if every processor succeeded,
  otherwise the highest status among them.
  -h, --help           this text; COMMAND --help for the help of one command

PARAMETER is its id (music.eq1.gain, mic-a.hpf.freq, out.sub.sing.lpf.freq; see "list"), the name of
the control that shows it in the window (MusGainEdit1, MicHPFreBar) or its address BLOCK.INDEX (0.12)
or 0xBBII (0x000C).
PAGE is a channel as the window's pages show it: music, music-r (the right EQ bank), deq (dynamic EQ),
mic-a, mic-b, echo-a, echo-b, reverb, main-l, main-r, surround-l, surround-r, centre, sub (outputs, in
the processor's output mode), hidden, hidden-mic-a, hidden-mic-b (hidden EQs), system (volumes and
registers).
PRESET is 1..16 (user presets) or MF1..MF6 (factory presets).

Exit status: 0 done; 1 command line or value refused (nothing was sent), or a preset save refused in
user mode; 2 no processor found, or the link was lost; 3 a file missing, damaged, unsuitable or not
writable. Errors go to standard error as one line "sonexa-cli: ...". The progress of downloads and
uploads shows on standard error while that is a terminal.

Test aid: with SONEXA_FAST_TIMERS=1 in the environment the link's timers run faster (search 400 ms,
sequencer 25 ms, hold 10 ms) with every tick count unchanged; for tests against the simulated
processor only.
)";

constexpr std::string_view kDiffHelp = R"(Usage: sonexa-cli diff FILE_A [FILE_B]

Lists every parameter that the parameter file FILE_A sets differently from FILE_B, or, without FILE_B,
from the processor's memory (which is read first; nothing is written). One line per parameter: page,
control, the value in A and the value in B, separated by tabs. With --json:
  {"same":false,"differences":[{"page":"music","control":"MusGainEdit3","address":"0x0014",
   "a":"-3.0dB","b":"0.0dB","rawA":105,"rawB":120}]}
Exit status 0 when the setups are the same, 4 when they differ; 3 for a missing or damaged file.
)";

// The sample numbers agree with each other: gains are stored in 0.2 dB steps with raw 120 as 0 dB,
// so raw 105 is (105 - 120) * 0.2 = -3.0 dB, and the raw range 0 to 180 spans -24.0 to 12.0 dB.
constexpr std::string_view kGetHelp = R"(Usage: sonexa-cli get [--page PAGE] PARAMETER

Shows one parameter as JSON:
  {"id":"music.eq1.gain","name":"MusGainEdit1","page":"music","address":"0x000C","raw":105,
   "text":"-3.0dB","unit":"dB","range":"-24.0dB..12.0dB","rawRange":[0,180]}
id is the parameter's id, name the control that shows it in the window, page the page (channel) that
reaches it, address its place in the processor's memory, raw the stored number, text what the window
shows, unit and range what it takes ("choices":[...] in place of "range" for lists and switches, the
raw values counting from 0), rawRange the raw numbers it takes. An address without a control of its
own gives "name":null, "page":null and the raw number as text; one without an id "id":null.

An id names one place in the processor's memory; an output id may leave out its sound mode
(out.sub.hpf.freq), which then is the processor's. A name reaches the channel of PAGE, by default the first page that shows the control (music, mic-a,
echo-a, main-l, hidden, ...); the output pages follow the processor's output mode. A Q edit
(MusQEdit1) shows the peaking or the shelf Q, as its band's type decides. An address is absolute;
--page does not apply to it. PAGE is one of:
  @PAGES@.
)";

// The refusals described here come from PlanValue, which ParseCommandLine asks before it accepts a
// set command.
constexpr std::string_view kSetHelp = R"(Usage: sonexa-cli set [--page PAGE] PARAMETER VALUE

Writes one parameter, waits for the processor's acknowledgement and prints the new value (JSON as
"get" shows it with --json). PARAMETER and --page are those of "get". VALUE is typed as in the window:
  edits            a number, with or without the unit: -3, -3dB, 1000, 1000Hz, 0.71; converted as the
                   window converts typed text (frequency and Q to the nearest step of their tables,
                   gains to 0.2 dB steps)
  track bars       a number as the pane beside the bar shows it: 40, 40%, -20dB, 12.5ms (the nearest
                   value the pane can show)
  combo boxes      an item (PEQ, 12dB Butterworth, IN1) or its number counted from 0
  buttons          0 or 1, off or on
  other addresses  a whole number
  raw:N            the raw number N itself, within the control's range
Unlike the window, which clamps what is typed, a number outside what the control can show and a raw
value outside its range are refused, and nothing is sent; so is anything that is not a value. The
current preset (see "preset load") and the control block's registers other than the input level and
the input select cannot be set.
)";

constexpr std::string_view kDumpHelp = R"(Usage: sonexa-cli dump

Prints every parameter that has an id, on every channel and output mode, as one JSON array, one object
per line, in the order of "list"; the objects are those of "get".
)";

// Expand replaces the page mark near the end. The mark has to keep its two-space indent, because
// Wrapped counts on it for the width of the first line.
constexpr std::string_view kListHelp = R"(Usage: sonexa-cli list [--page PAGE] [--json | --markdown]

Lists the parameter ids without asking the processor: one line per id with its address, the control
that shows it in the window, its values (range with unit, or the choices by raw number) and its meaning
in English and Chinese. --page keeps the ids a page shows (in any output mode); --json prints a JSON
array of {"id","address","control","english","chinese","unit","range" or "choices","rawRange"};
--markdown prints the document docs/parameters.md is made of. PAGE is one of:
  @PAGES@.
)";

constexpr std::string_view kBackupHelp = R"(Usage: sonexa-cli backup FILE

Reads the processor's memory and saves it as a parameter file in the format of the window's files
(blocks 0..24 and the input select). FILE is written exactly as given, no extension added, and
atomically: afterwards it is complete or as it was. Its folder must exist.
)";

constexpr std::string_view kRestoreHelp = R"(Usage: sonexa-cli restore FILE

Checks FILE completely first: a missing or damaged file is refused and nothing at all is sent. Then
reads the processor's memory, lays the file's blocks 0..24 and input select over it and writes blocks
0..29 and the input select to the processor; blocks 25..29 go back as the processor had them.
)";

constexpr std::string_view kPresetsHelp = R"(Usage: sonexa-cli presets

Prints the 22 presets as a JSON array of {"number":"1","name":"KTV","current":true}: numbers 1..16
are the user presets, MF1..MF6 the factory presets, "current" marks the processor's current preset.
)";

// The limits in this text are written by hand. ParseCommandLine checks the preset number, the
// length of the name and its characters, so a change to those checks has to be repeated here and
// in its messages.
constexpr std::string_view kPresetHelp = R"(Usage: sonexa-cli preset load PRESET
       sonexa-cli preset save PRESET NAME

load: the processor loads PRESET (1..16 or MF1..MF6); its memory is read again and the preset now
current is printed.
save: stores the processor's current settings as user preset PRESET (1..16) named NAME (1 to 20
printable ASCII characters) and waits for the processor's acknowledgement. Only in administrator mode
(register 0x1E08 holds 1); in user mode it is refused with "user mode cannot save presets" (exit
status 1). Factory presets cannot be saved from here.
)";

// The numbers quoted here are plain text: 20,500 Hz, 3 dB and 0.15 dB repeat constants of
// autoeq/AutoEq.h, and 10 to 20000 Hz repeats the check in ReadFitOptions. They have to be changed
// together.
constexpr std::string_view kEqHelp = R"(Usage: sonexa-cli eq export PAGE FILE
       sonexa-cli eq import PAGE FILE
       sonexa-cli eq fit PAGE MEASUREMENT [--target FILE | --house BASS_DB@HZ,TREBLE_DB_PER_OCT@HZ]
                 [--range LO,HI] [--bands N] [--max-boost DB] [--output FILTERS.txt] [--apply] [--json]

export: writes the EQ of PAGE as filter text, one line per band, then the high-pass and low-pass
filters where the page has them ("Filter  1: ON  PK  Fc 63.7 Hz  Gain -3.6 dB  Q 4.00"); FILE is
written atomically.
import: reads filter text as room-measurement programs write it and makes it the EQ of PAGE: each ON
filter sets the next band, the bands left over become flat, HP and LP set the crossover filters. The
writes go out one per acknowledgement; each filter is then printed as read and as the processor holds
it. A text the page cannot take (more filters than bands, a crossover filter the page does not have, an
unreadable line) is refused before anything is sent (exit status 3).
fit: fits EQ bands of PAGE so that the measured response (a measurement file: text export, FRD or CSV,
smoothed to 1/12 octave) meets a target, on the processor's own frequency, 0.2 dB gain and Q steps.
The target is flat at the measurement's mean level in the range, a house curve (--house 6@120,1@1000:
a bass rise of 6 dB below 120 Hz, a treble fall of 1 dB per octave above 1000 Hz) or a target file read
like a measurement (--target). The overall level is left to the volume: the error is what remains of
the difference to the target once its mean in the range is taken out, so the target sits at the
measurement's mean before the fit and at the corrected response's mean after it. A band is kept only
where it lowers the error by at least 0.15 dB. --range
(default 20,500 Hz; 10 to 20000) is where the error counts, --bands the most bands used (default: all
free bands), --max-boost the highest the new bands may lift the response, alone or together (default
3 dB; cuts go down to the band's range). Prints the bands set (band, type, frequency, gain, Q as the
processor holds them), rms_before and rms_after in dB over the range and the largest deviation left;
--output also writes the bands as filter text that eq import reads.
Without --apply no processor is needed: every band of the page counts as free and flat. With --apply
the processor's memory is read, the bands of PAGE that are flat or bypassed are free (bands in use are
never changed; the measurement is taken with them in place), and the changed words are written one
per acknowledgement. Exit status 1 for a bad option, 3 for a file that cannot be read or written or a
measurement that does not cover the range.
PAGE is one of:
  @EQPAGES@.
)";

// A comma-separated list broken into indented lines of at most 100 characters.
std::string Wrapped(std::string_view list) {
  constexpr std::size_t kWidth = 100;
  constexpr std::string_view kIndent = "  ";
  std::string out;
  // The first line starts at column 2 as well, because the marks in the help texts stand after two
  // spaces. That indent is already in the text and is not part of the result.
  std::size_t column = kIndent.size();
  while (!list.empty()) {
    const std::size_t comma = list.find(", ");
    // The comma stays with its item and only the space after it is dropped, so a broken line ends
    // in a comma. From "music, deq" the first round takes "music," and leaves "deq"; the last item
    // has no comma and empties the list.
    const std::string_view item = list.substr(0, comma == std::string_view::npos ? list.size() : comma + 1);
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 2);
    // The extra 1 is the space that would join the item to the line. An item wider than a whole
    // line is not split, and the first item causes no break because out is still empty.
    if (!out.empty() && column + 1 + item.size() > kWidth) {
      out += "\n" + std::string(kIndent);
      column = kIndent.size();
    } else if (!out.empty()) {
      out += ' ';
      ++column;
    }
    out += item;
    column += item.size();
  }
  return out;
}

// The help text with its page lists filled in.
std::string Expand(std::string_view text) {
  std::string out(text);
  for (const auto& [mark, list] :
       {std::pair<std::string, std::string_view>{"@PAGES@", PageNameList(false)},
        std::pair<std::string, std::string_view>{"@EQPAGES@", PageNameList(true)}}) {
    // The search starts again from the front after each replacement, so a page list must not
    // contain a mark itself, or the loop would not end. "@PAGES@" does not match inside
    // "@EQPAGES@", where a Q and not an @ stands before PAGES, so the order of the two marks does
    // not matter.
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark))
      out.replace(at, mark.size(), Wrapped(list));
  }
  return out;
}

// Typed words go into messages as JsonString gives them (quoted, with quotes, backslashes and control
// characters escaped), so that a message stays one line and sends nothing but text to the terminal. An
// option name goes in without the quotes.
std::string Escaped(std::string_view word) {
  const std::string quoted = JsonString(word);
  // Relies on JsonString putting one quote at each end; these two characters are cut off and the
  // escapes inside stay.
  return quoted.substr(1, quoted.size() - 2);
}

// The topic is a word HelpText knows, naming the command the mistake belongs to. It stays empty
// when the mistake is not tied to one command, as with an unknown option.
UsageError Refuse(std::string message, std::string topic = {}) {
  return UsageError{std::move(message), std::move(topic)};
}

// Options are words starting with "--", and "-h"; "-3" and "-.5" are values.
bool LooksLikeOption(const std::string& word) {
  // A lone "-" is a plain word. So is "--" by this test, which is why ParseCommandLine looks for
  // that separator before it asks here.
  if (word.size() < 2 || word[0] != '-') return false;
  if (word[1] == '-') return word.size() > 2;
  // The cast is needed because isdigit is undefined for negative values, and char may be signed,
  // so a byte above 0x7F could arrive as one.
  return !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

bool PrintableAscii(std::string_view text) {
  for (char c : text) {
    // Bytes above 0x7F are refused whether char is signed or not: signed they are negative and
    // fall below 0x20, unsigned they lie above 0x7E. UTF-8 text beyond ASCII therefore fails as
    // well.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The parameter a typed name or address stands for; output pages are judged in output mode 0 (every mode
// offers the same controls).
Lookup FindTarget(const std::string& target, const std::optional<Page>& page,
                  std::optional<UsageError>& error) {
  // The forms are tried from the strictest to the loosest: address, id, then the name of a
  // control. A page given with an address or an id sets error, but the Lookup is returned all the
  // same, so the caller has to test error first.
  if (const std::optional<ParamAddress> address = ParseAddress(target)) {
    if (page) error = Refuse("--page applies to names, not to addresses", "get");
    return FindByAddress(*address);
  }
  if (IsParameterId(target)) {
    if (page) error = Refuse("--page applies to names, not to ids", "get");
    return FindById(target, kModeSing);
  }
  // A word that starts with a digit and did not parse as an address is taken for a mistyped one,
  // so the message shows the address forms instead of reporting an unknown name.
  if (!target.empty() && std::isdigit(static_cast<unsigned char>(target[0]))) {
    Lookup lookup;
    lookup.error = JsonString(target) + " is not an address: BLOCK.INDEX (0.12) or 0xBBII (0x000C)";
    return lookup;
  }
  return FindByName(target, page, kModeSing);
}

// The options of eq fit that take a value.
bool IsFitOption(const std::string& name) {
  // --apply is missing on purpose, as it takes no value; ParseCommandLine handles it in a branch
  // of its own. An option added here is stored as typed, but it has no effect until ReadFitOptions
  // reads it.
  return name == "--target" || name == "--house" || name == "--range" || name == "--bands" ||
         name == "--max-boost" || name == "--output";
}

// A whole decimal number ("12", "-3.5", "1e3" is not one): digits with an optional sign and point.
std::optional<double> ParseNumber(std::string_view text) {
  // At most 32 characters keeps the result finite. The scan below lets through only what strtod
  // reads in full as a plain decimal, since strtod alone would also take "1e3", "inf", "nan" or
  // "0x10". "-3.5" passes with its sign skipped and one point; "+." fails for want of a digit.
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (std::isdigit(static_cast<unsigned char>(text[k]))) {
      digits = true;
    } else if (text[k] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // The copy gives strtod the terminating zero it needs; a string_view into the middle of "6@120"
  // has none.
  return std::strtod(std::string(text).c_str(), nullptr);
}

// "A,B" as two numbers.
std::optional<std::pair<std::string_view, std::string_view>> SplitPair(std::string_view text, char separator) {
  // Exactly one separator is required, so "1,2,3" is refused rather than cut short. The parts come
  // back as text and may be empty, which ParseNumber then refuses. They are views into the
  // caller's string and must not outlive it.
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos || text.find(separator, at + 1) != std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + 1)};
}

// "DB@HZ" as two numbers, the level within 24 dB and the frequency within 10 Hz .. 20 kHz.
std::optional<std::pair<double, double>> ParseLevelAt(std::string_view text) {
  const auto parts = SplitPair(text, '@');
  if (!parts) return std::nullopt;
  const std::optional<double> db = ParseNumber(parts->first);
  const std::optional<double> hz = ParseNumber(parts->second);
  // The level may be negative, so a house curve can also lower the bass. The same limits serve the
  // bass level in dB and the treble fall in dB per octave. "6@120" gives 6 and 120; "6@5" is
  // refused for its frequency.
  if (!db || !hz || std::fabs(*db) > 24 || *hz < 10 || *hz > 20000) return std::nullopt;
  return std::pair{*db, *hz};
}

// Fills the fit options from what was typed; the reason when one is refused.
std::optional<std::string> ReadFitOptions(const std::map<std::string, std::string>& typed, Page page,
                                          EqFitOptions& fit) {
  // A null pointer means that the option was not typed, while an empty string means that it was
  // typed with an empty value. The checks below depend on this difference, and --apply is stored
  // with an empty string.
  auto get = [&](const char* name) -> const std::string* {
    const auto it = typed.find(name);
    return it == typed.end() ? nullptr : &it->second;
  };
  if (get("--target") && get("--house")) return std::string("--target and --house exclude each other");
  if (const std::string* target = get("--target")) {
    if (target->empty()) return std::string("--target needs a FILE");
    fit.targetFile = *target;
  }
  if (const std::string* house = get("--house")) {
    // "6@120,1@1000" is split at the comma into "6@120" and "1@1000", and each half at its @,
    // giving a bass rise of 6 dB at 120 Hz and a treble fall of 1 dB per octave from 1000 Hz. If
    // any part is wrong the whole option is refused, so fit never holds half a curve.
    const auto parts = SplitPair(*house, ',');
    const auto bass = parts ? ParseLevelAt(parts->first) : std::nullopt;
    const auto treble = parts ? ParseLevelAt(parts->second) : std::nullopt;
    if (!bass || !treble)
      return "--house takes BASS_DB@HZ,TREBLE_DB_PER_OCT@HZ (6@120,1@1000), levels within 24 dB and corners "
             "from 10 to 20000 Hz, not " +
             Escaped(*house);
    fit.house = true;
    fit.bassDb = bass->first;
    fit.bassHz = bass->second;
    fit.trebleDbPerOctave = treble->first;
    fit.trebleHz = treble->second;
  }
  if (const std::string* range = get("--range")) {
    const auto parts = SplitPair(*range, ',');
    const auto low = parts ? ParseNumber(parts->first) : std::nullopt;
    const auto high = parts ? ParseNumber(parts->second) : std::nullopt;
    // Both outer limits are allowed, so 10,20000 is the widest range, but LO must lie strictly
    // below HI.
    if (!low || !high || !(*low >= 10) || !(*high <= 20000) || !(*low < *high))
      return "--range takes LO,HI in hertz with 10 <= LO < HI <= 20000, not " + Escaped(*range);
    fit.lowHz = *low;
    fit.highHz = *high;
  }
  if (const std::string* bands = get("--bands")) {
    // The upper limit is the page's own band count, looked up by its template block. This is why
    // the options can be read only once the PAGE argument is known.
    const int most = EqBandCountTable[static_cast<std::size_t>(InfoOf(page).templateBlock)];
    const std::optional<double> n = ParseNumber(*bands);
    // The number is parsed as a double, so "3.0" counts as 3 and "2.5" is refused. The limits also
    // make the cast to int below well defined.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > most)
      return "--bands takes a whole number from 1 to " + std::to_string(most) + " (the bands of " +
             std::string(InfoOf(page).name) + "), not " + Escaped(*bands);
    fit.bands = static_cast<int>(*n);
  }
  if (const std::string* boost = get("--max-boost")) {
    const std::optional<double> db = ParseNumber(*boost);
    if (!db || *db < 0 || *db > 12) return "--max-boost takes decibels from 0 to 12, not " + Escaped(*boost);
    fit.maxBoostDb = *db;
  }
  if (const std::string* output = get("--output")) {
    if (output->empty()) return std::string("--output needs a FILE");
    fit.output = *output;
  }
  // The presence of the name alone switches it on. NeedsProcessor later reads this flag to decide
  // whether the fit needs a processor at all.
  fit.apply = get("--apply") != nullptr;
  return std::nullopt;
}

}  // namespace

// Answers for the command word alone. Diff and eq fit count as needing a processor here, though
// their arguments can make it unnecessary; the overload for a whole Command settles those two.
bool NeedsProcessor(Verb verb) {
  return verb != Verb::Help && verb != Verb::List;
}

bool NeedsProcessor(const Command& command) {
  // An empty otherFile means that file A is compared with the processor's memory, so the parser
  // must not let a typed but empty FILE_B through.
  if (command.verb == Verb::Diff) return command.otherFile.empty();
  return command.verb == Verb::EqFit ? command.fit.apply : NeedsProcessor(command.verb);
}

std::string HelpText(std::string_view topic) {
  if (topic == "get") return Expand(kGetHelp);
  if (topic == "set") return Expand(kSetHelp);
  if (topic == "dump") return Expand(kDumpHelp);
  if (topic == "list") return Expand(kListHelp);
  if (topic == "backup") return Expand(kBackupHelp);
  if (topic == "restore") return Expand(kRestoreHelp);
  if (topic == "presets") return Expand(kPresetsHelp);
  if (topic == "preset") return Expand(kPresetHelp);
  if (topic == "eq") return Expand(kEqHelp);
  if (topic == "diff") return Expand(kDiffHelp);
  // An empty topic, "help" and a word that is no command all end here, so asking for help on
  // something unknown shows the overview instead of failing.
  return Expand(kOverview);
}

// The arguments must come without the program's own name, as the first plain word is taken for the
// command.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Command command;
  bool help = false;
  bool jobsGiven = false;
  std::optional<std::string> pageText;
  std::map<std::string, std::string> fitOptions;  // eq fit's options by name, as typed
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Only the first "--" is dropped. After it each word is plain, a second "--" included, so an
    // argument that begins with a dash, such as a file name, can still be given.
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !LooksLikeOption(word)) {
      words.push_back(word);
      continue;
    }
    // The split is at the first equals sign, so "--port=NAME=PATH" leaves "NAME=PATH" as the
    // attached value. Without an equals sign, substr up to npos gives the whole word.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string::npos) attached = word.substr(equals + 1);
    // Has to be called at most once per option, because without an attached value it moves i on to
    // the next word. That word is taken whatever it looks like, so "--max-boost -3" reads -3 as
    // the value and the range check refuses it later. Nothing is returned when the words have run
    // out.
    auto value = [&]() -> std::optional<std::string> {
      if (attached) return attached;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    if (name == "--port") {
      const std::optional<std::string> path = value();
      if (!path || path->empty()) return Refuse("--port needs a PATH");
      const Room room = RoomFromPortOption(*path);
      if (room.port.empty()) return Refuse("--port needs a PATH after NAME=");
      // Ports without a name are not compared with each other, so several of them may be given;
      // only typed names must differ.
      if (!room.name.empty()) {
        if (const std::string problem = RoomNameProblem(room.name); !problem.empty()) return Refuse(problem);
        for (const std::string& known : command.portNames)
          if (known == room.name) return Refuse("the room " + JsonString(room.name) + " is named twice");
      }
      // ports and portNames grow together, with an empty name for a port without one, so that the
      // same index in both means the same processor.
      command.ports.push_back(room.port);
      command.portNames.push_back(room.name);
    } else if (name == "--jobs") {
      const std::optional<std::string> jobs = value();
      // The length and digit tests stand before stoi, which would throw on an empty or non-numeric
      // text and on a number too large for an int. Three digits at most cannot overflow.
      if (!jobs || jobs->empty() || jobs->size() > 3 || jobs->find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(*jobs) < 1 || std::stoi(*jobs) > 256)
        return Refuse("--jobs needs a number 1..256");
      command.jobs = std::stoi(*jobs);
      jobsGiven = true;
    } else if (name == "--venue") {
      const std::optional<std::string> file = value();
      if (!file || file->empty()) return Refuse("--venue needs a FILE");
      command.venueFile = *file;
      command.each = true;
    } else if (name == "--page") {
      pageText = value();
      // Only the text is kept for now; a later --page replaces an earlier one. The name is
      // resolved below, after it is known that the command takes a page.
      if (!pageText) return Refuse("--page needs a PAGE");
    } else if (IsFitOption(name)) {
      const std::optional<std::string> given = value();
      if (!given) return Refuse(name + " needs a value", "eq");
      // Unlike --page, a repeated fit option is refused rather than replaced.
      if (fitOptions.count(name)) return Refuse(name + " given twice", "eq");
      fitOptions[name] = *given;
    } else if (name == "--apply" && !attached) {
      fitOptions[name] = "";
    } else if (attached) {
      return Refuse(Escaped(name) + " takes no value");
    } else if (name == "--no-system-ports") {
      command.systemPorts = false;
    } else if (name == "--json") {
      command.json = true;
    } else if (name == "--each") {
      command.each = true;
    } else if (name == "--classic-pacing") {
      command.classicPacing = true;
    } else if (name == "--markdown") {
      command.markdown = true;
    } else if (name == "--help" || name == "-h") {
      help = true;
    } else {
      return Refuse("unknown option " + Escaped(name));
    }
  }
  if (!command.systemPorts && command.ports.empty() && command.venueFile.empty())
    return Refuse("--no-system-ports leaves nothing to search without a --port");
  // Whether --jobs was typed is remembered separately, because the number alone cannot show it
  // when it equals the default.
  if (jobsGiven && !command.each) return Refuse("--jobs applies to --each");
  if (command.each && command.ports.empty() && command.venueFile.empty())
    return Refuse("--each needs the processors: --port PATH (one per processor) or --venue FILE");
  // With --each every given port stands for one processor, so the system's own ports are left out.
  // It is done after the checks above because the flag is also that of --no-system-ports: set
  // earlier, a bare --each would be refused with that option's message.
  if (command.each) command.systemPorts = false;

  if (words.empty()) {
    // The command goes back with the verb it was created with and an empty topic. Help without a
    // command is a valid request, while no words at all is a mistake.
    if (help) return command;
    return Refuse("no command given");
  }
  const std::string& verb = words[0];
  std::size_t first = 1;  // first argument after the command word(s)
  if (verb == "help") {
    if (words.size() > 2) return Refuse("help takes at most one COMMAND");
    // The topic is not checked here, since HelpText answers an unknown one with the overview.
    // Options for particular commands, such as --page, are not judged either, because the function
    // returns before those checks.
    command.helpTopic = words.size() > 1 ? words[1] : std::string();
    return command;
  }
  if (verb == "diff") {
    command.verb = Verb::Diff;
  } else if (verb == "get" || verb == "set" || verb == "dump" || verb == "backup" || verb == "restore" ||
             verb == "presets" || verb == "list") {
    // The condition above admits only these seven words, so the last branch can stand for
    // "presets" without testing it. A new word has to be added in both places.
    command.verb = verb == "get"       ? Verb::Get
                   : verb == "set"     ? Verb::Set
                   : verb == "dump"    ? Verb::Dump
                   : verb == "list"    ? Verb::List
                   : verb == "backup"  ? Verb::Backup
                   : verb == "restore" ? Verb::Restore
                                       : Verb::Presets;
  } else if (verb == "preset" || verb == "eq") {
    // "eq --help" has no second word and has to be answered before the check below, which would
    // refuse the missing subcommand.
    if (help && words.size() < 2) {
      command.helpTopic = verb;
      return command;
    }
    const std::string sub = words.size() > 1 ? words[1] : std::string();
    if (verb == "preset" && (sub == "load" || sub == "save")) {
      command.verb = sub == "load" ? Verb::PresetLoad : Verb::PresetSave;
    } else if (verb == "eq" && (sub == "export" || sub == "import" || sub == "fit")) {
      command.verb = sub == "export" ? Verb::EqExport : sub == "import" ? Verb::EqImport : Verb::EqFit;
    } else {
      // Also reached when the second word is missing, as sub is then empty.
      return Refuse(verb == "preset" ? "preset needs load or save" : "eq needs export, import or fit", verb);
    }
    first = 2;
  } else {
    return Refuse("unknown command " + JsonString(verb));
  }
  // Help is answered before the arguments are counted, so "get --help" works without a PARAMETER.
  // The verb has to be put back to Help, since the code above has already set it to the command's
  // own; for "eq fit --help" the topic is "eq".
  if (help) {
    command.helpTopic = verb;
    command.verb = Verb::Help;
    return command;
  }

  // For a two-word command first is 2, so rest begins after the subcommand: "eq fit music m.txt"
  // leaves "music" and "m.txt". The two-word branch accepts only a known second word, so words[1]
  // below exists whenever first is 2.
  const std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(first), words.end());
  const std::string topic = verb;
  const std::string commandName = first == 2 ? verb + " " + words[1] : verb;
  // Demands an exact number of arguments. When there are too many, the message names the first one
  // beyond the wanted count, which rest[wanted] then holds.
  auto count = [&](std::size_t wanted, const char* what) -> std::optional<UsageError> {
    if (rest.size() < wanted) return Refuse(commandName + " needs " + what, topic);
    if (rest.size() > wanted) return Refuse("unexpected argument " + JsonString(rest[wanted]), topic);
    return std::nullopt;
  };
  if (pageText && command.verb != Verb::Get && command.verb != Verb::Set && command.verb != Verb::List)
    return Refuse("--page applies to get, set and list only", topic);
  if (command.markdown && command.verb != Verb::List) return Refuse("--markdown applies to list only", topic);
  if (command.markdown && command.json) return Refuse("list takes --json or --markdown, not both", topic);
  // The map is sorted by name, so the option reported is the first in alphabetical order and not
  // the first typed: with --range and --bands it is --bands.
  if (!fitOptions.empty() && command.verb != Verb::EqFit)
    return Refuse(fitOptions.begin()->first + " applies to eq fit only", topic);
  // Only get, set and list reach this point with a page text. The eq commands take their page as
  // an argument and store it in the same field, so the two sources cannot meet.
  if (pageText) {
    command.page = PageFromName(*pageText);
    if (!command.page)
      return Refuse("unknown page " + JsonString(*pageText) + "; pages: " + std::string(PageNameList(false)),
                    topic);
  }

  switch (command.verb) {
    case Verb::Get:
    case Verb::Set: {
      if (auto wrong = count(command.verb == Verb::Get ? 1 : 2,
                             command.verb == Verb::Get ? "a PARAMETER" : "a PARAMETER and a VALUE"))
        return *wrong;
      command.target = rest[0];
      // A page given with an address or an id is reported before the lookup's own result. Only the
      // message is taken over, as FindTarget always names "get" as the topic and the command may
      // be set.
      std::optional<UsageError> error;
      const Lookup lookup = FindTarget(command.target, command.page, error);
      if (error) return Refuse(error->message, topic);
      if (!lookup.ref) return Refuse(lookup.error, topic);
      if (command.verb == Verb::Set) {
        command.value = rest[1];
        // Judged against an empty image: every range that depends on the image is at its widest there
        // (a Q band counts as peaking); the narrower ones are judged again once the memory is read.
        const ParameterImage empty;
        const ValuePlan plan = PlanValue(*lookup.ref, command.value, PulledFor(empty, lookup.ref->selection));
        // Only the refusal counts here. The plan itself is dropped and command.value keeps the
        // text as typed, because the processor's memory may still change the answer.
        if (!plan.raw) return Refuse(plan.error, topic);
      }
      break;
    }
    case Verb::Dump:
    case Verb::Presets:
    case Verb::List:
      if (auto wrong = count(0, "")) return *wrong;
      break;
    case Verb::Backup:
    case Verb::Restore:
      if (auto wrong = count(1, "a FILE")) return *wrong;
      command.file = rest[0];
      // A quoted empty argument counts as one word and passes the count, so the empty name has to
      // be caught separately.
      if (command.file.empty()) return Refuse(verb + " needs a FILE", topic);
      break;
    case Verb::PresetLoad:
    case Verb::PresetSave: {
      const bool save = command.verb == Verb::PresetSave;
      if (auto wrong = count(save ? 2 : 1, save ? "a PRESET and a NAME" : "a PRESET")) return *wrong;
      const std::optional<int> number = ParsePresetNumber(rest[0]);
      if (!number) return Refuse(JsonString(rest[0]) + " is not a preset: 1..16 or MF1..MF6", topic);
      command.preset = *number;
      if (save) {
        // The user presets come first in the numbering, so a number from kUserPresetCount upwards
        // is a factory preset. Those can be loaded but not saved.
        if (*number >= presets::kUserPresetCount)
          return Refuse("factory presets cannot be saved from here", topic);
        command.presetName = rest[1];
        // The length is counted in bytes, which equals characters here because only ASCII passes
        // the last test.
        if (command.presetName.empty() || command.presetName.size() > kPresetNameLength ||
            !PrintableAscii(command.presetName))
          return Refuse("a preset NAME has 1 to 20 printable ASCII characters", topic);
      }
      break;
    }
    case Verb::EqExport:
    case Verb::EqImport: {
      if (auto wrong = count(2, "a PAGE and a FILE")) return *wrong;
      const std::optional<Page> page = PageFromName(rest[0]);
      // A name can be a valid page and still be refused, as not every page has an EQ; the message
      // therefore lists the EQ pages only.
      if (!page || !HasEq(*page))
        return Refuse(JsonString(rest[0]) + " is not an EQ page; pages: " + std::string(PageNameList(true)),
                      topic);
      command.page = page;
      command.file = rest[1];
      if (command.file.empty()) return Refuse("eq needs a FILE", topic);
      break;
    }
    case Verb::Diff:
      // Diff takes one or two files, so the exact count used for the other commands does not fit.
      if (rest.empty()) return Refuse("diff needs a FILE_A", topic);
      if (rest.size() > 2) return Refuse("unexpected argument " + JsonString(rest[2]), topic);
      command.file = rest[0];
      if (rest.size() == 2) command.otherFile = rest[1];
      // An empty second name must be refused and not stored quietly: NeedsProcessor reads an empty
      // otherFile as a comparison with the processor.
      if (command.file.empty() || (rest.size() == 2 && command.otherFile.empty()))
        return Refuse("diff needs file names", topic);
      break;
    case Verb::EqFit: {
      if (auto wrong = count(2, "a PAGE and a MEASUREMENT")) return *wrong;
      const std::optional<Page> page = PageFromName(rest[0]);
      if (!page || !HasEq(*page))
        return Refuse(JsonString(rest[0]) + " is not an EQ page; pages: " + std::string(PageNameList(true)),
                      topic);
      command.page = page;
      command.fit.measurement = rest[1];
      if (command.fit.measurement.empty()) return Refuse("eq fit needs a MEASUREMENT file", topic);
      // The options are read last, when the page that limits --bands is known. A refusal may leave
      // command.fit partly filled, which does no harm because the command is then not returned.
      if (auto wrong = ReadFitOptions(fitOptions, *page, command.fit)) return Refuse(*wrong, topic);
      break;
    }
    // Not reached, since each way of asking for help has returned above.
    case Verb::Help:
      break;
  }
  return command;
}

}  // namespace sonexa::cli
