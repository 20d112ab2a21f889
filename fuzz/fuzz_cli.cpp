// Fuzz target for sonexa-cli's command-line parser: the input is the argument list, arguments separated by
// NUL bytes as in /proc/<pid>/cmdline. A refusal is one line naming a help topic; an accepted command holds
// only what its verb needs, names a parameter that lies inside the image and a value the parameter takes,
// and written out again in a canonical form it reads back as the same command.

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FuzzSupport.h"
#include "cli/CommandLine.h"
#include "cli/ParameterAccess.h"
#include "presets/PresetNames.h"

using namespace sonexa;
using namespace sonexa::cli;

namespace {

// Cuts the input at each NUL, and the piece after the last NUL counts too. No bytes give no
// arguments, "get\0" gives "get" and an empty argument, and a lone NUL gives two empty ones, so
// empty arguments reach the parser as well.
std::vector<std::string> Arguments(std::string_view input) {
  std::vector<std::string> args;
  if (input.empty()) return args;
  for (std::size_t start = 0;;) {
    // With no further NUL, find returns npos; the min turns that into the input's size, which
    // makes the last piece run to the end and stops the loop.
    const std::size_t end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    if (end == input.size()) break;
    start = end + 1;
  }
  return args;
}

// The match is exact, and the empty string counts as a topic, so a refusal need not point at one
// command.
FUZZ_NO_COVERAGE bool IsTopic(const std::string& topic) {
  for (const char* known :
       {"", "get", "set", "dump", "list", "backup", "restore", "presets", "preset", "eq", "diff"})
    if (topic == known) return true;
  return false;
}

// One line of text: nothing that moves the cursor or starts a terminal's escape sequence.
FUZZ_NO_COVERAGE bool OneLine(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    // The casts matter where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // count as below 0x20. Cast, it passes.
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  });
}

// Compares the numbers exactly, without a tolerance, which works because Decimal writes each so
// that it reads back as the same double. A field added to the options has to be added here, or
// losing it on the way through Canonical goes unnoticed.
FUZZ_NO_COVERAGE bool SameFit(const EqFitOptions& a, const EqFitOptions& b) {
  return a.measurement == b.measurement && a.targetFile == b.targetFile && a.house == b.house &&
         a.bassDb == b.bassDb && a.bassHz == b.bassHz && a.trebleDbPerOctave == b.trebleDbPerOctave &&
         a.trebleHz == b.trebleHz && a.lowHz == b.lowHz && a.highHz == b.highHz && a.bands == b.bands &&
         a.maxBoostDb == b.maxBoostDb && a.output == b.output && a.apply == b.apply;
}

// The fit options are compared for every verb, though Canonical writes them only for EqFit. Under
// another verb they must therefore hold what a parse without those options leaves in them.
FUZZ_NO_COVERAGE bool SameCommand(const Command& a, const Command& b) {
  return a.verb == b.verb && a.ports == b.ports && a.portNames == b.portNames && a.each == b.each &&
         a.jobs == b.jobs && a.venueFile == b.venueFile && a.systemPorts == b.systemPorts && a.json == b.json &&
         a.classicPacing == b.classicPacing && a.markdown == b.markdown && a.helpTopic == b.helpTopic &&
         a.target == b.target && a.page == b.page && a.value == b.value && a.file == b.file &&
         a.otherFile == b.otherFile && a.preset == b.preset && a.presetName == b.presetName &&
         SameFit(a.fit, b.fit);
}

// A number as the shortest decimal that reads back as the same double.
FUZZ_NO_COVERAGE std::string Decimal(double value) {
  char text[64];
  // The fixed format keeps exponents out: 100000 is written as "100000", not "1e+05".
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

FUZZ_NO_COVERAGE bool SameParsed(const ParsedCommandLine& a, const ParsedCommandLine& b) {
  // Once the indexes agree, the std::get calls below cannot throw, because b holds the same
  // alternative as a.
  if (a.index() != b.index()) return false;
  if (const auto* error = std::get_if<UsageError>(&a)) {
    const auto& other = std::get<UsageError>(b);
    return error->message == other.message && error->helpTopic == other.helpTopic;
  }
  return SameCommand(std::get<Command>(a), std::get<Command>(b));
}

// The command as a canonical argument list: options first, then "--" and the command's words.
FUZZ_NO_COVERAGE std::vector<std::string> Canonical(const Command& c) {
  std::vector<std::string> args;
  // portNames runs parallel to ports; CheckCommand has compared the two sizes before this runs. A
  // port without a name is written bare, one with a name as "name=port".
  for (std::size_t i = 0; i < c.ports.size(); ++i)
    args.insert(args.end(), {"--port", c.portNames[i].empty() ? c.ports[i] : c.portNames[i] + "=" + c.ports[i]});
  if (!c.venueFile.empty()) args.insert(args.end(), {"--venue", c.venueFile});
  if (c.each) args.push_back("--each");
  // A count of 8 is left out, so the second parse has to arrive at 8 by itself. Without --each no
  // count is written at all, and any other number would show up as a difference in SameCommand.
  if (c.each && c.jobs != 8) args.insert(args.end(), {"--jobs", std::to_string(c.jobs)});
  // CheckCommand demands that --each comes with systemPorts off, so the second parse must get that
  // from --each alone.
  if (!c.systemPorts && !c.each) args.push_back("--no-system-ports");
  if (c.classicPacing) args.push_back("--classic-pacing");
  if (c.json) args.push_back("--json");
  if (c.markdown) args.push_back("--markdown");
  // The eq verbs have a page too, but it is one of their words after the "--" and is not repeated
  // as an option.
  if (c.page && (c.verb == Verb::Get || c.verb == Verb::Set || c.verb == Verb::List))
    args.insert(args.end(), {"--page", std::string(InfoOf(*c.page).name)});
  if (c.verb == Verb::EqFit) {
    const EqFitOptions& f = c.fit;
    if (!f.targetFile.empty()) args.insert(args.end(), {"--target", f.targetFile});
    // With 4 dB at 105 Hz and -0.8 dB per octave at 2000 Hz this gives "4@105,-0.8@2000". Without
    // a house curve the four numbers are not written, yet SameFit still compares them.
    if (f.house)
      args.insert(args.end(), {"--house", Decimal(f.bassDb) + "@" + Decimal(f.bassHz) + "," +
                                               Decimal(f.trebleDbPerOctave) + "@" + Decimal(f.trebleHz)});
    args.insert(args.end(), {"--range", Decimal(f.lowHz) + "," + Decimal(f.highHz)});
    // A negative count means none was given; CheckCommand allows only -1 for that.
    if (f.bands >= 0) args.insert(args.end(), {"--bands", std::to_string(f.bands)});
    args.insert(args.end(), {"--max-boost", Decimal(f.maxBoostDb)});
    if (!f.output.empty()) args.insert(args.end(), {"--output", f.output});
    if (f.apply) args.push_back("--apply");
  }
  // Words after "--" are not read as options, so a value like "-3" or a file name with a leading
  // dash survives the second parse.
  args.push_back("--");
  auto add = [&](std::initializer_list<std::string> words) { args.insert(args.end(), words); };
  switch (c.verb) {
    case Verb::Help:
      add({"help"});
      if (!c.helpTopic.empty()) add({c.helpTopic});
      break;
    case Verb::Get:
      add({"get", c.target});
      break;
    case Verb::Set:
      add({"set", c.target, c.value});
      break;
    case Verb::Dump:
      add({"dump"});
      break;
    case Verb::List:
      add({"list"});
      break;
    case Verb::Backup:
      add({"backup", c.file});
      break;
    case Verb::Restore:
      add({"restore", c.file});
      break;
    case Verb::Presets:
      add({"presets"});
      break;
    case Verb::PresetLoad:
      add({"preset", "load", PresetDisplayNumber(c.preset)});
      break;
    case Verb::PresetSave:
      add({"preset", "save", PresetDisplayNumber(c.preset), c.presetName});
      break;
    case Verb::EqExport:
    case Verb::EqImport:
      // The page can be dereferenced here because CheckCommand requires one for each eq verb.
      add({"eq", c.verb == Verb::EqExport ? "export" : "import", std::string(InfoOf(*c.page).name), c.file});
      break;
    case Verb::EqFit:
      add({"eq", "fit", std::string(InfoOf(*c.page).name), c.fit.measurement});
      break;
    case Verb::Diff:
      add({"diff", c.file});
      // An empty second file means only one was given; adding it as an empty word would change the
      // number of arguments.
      if (!c.otherFile.empty()) add({c.otherFile});
      break;
  }
  return args;
}

// The parameter a Get or Set names, found as the parser finds it.
Lookup Target(const Command& c) {
  // The order decides: text that reads as an address is never tried as an id or a name. Only the
  // search by name takes the page into account.
  if (const auto address = ParseAddress(c.target)) return FindByAddress(*address);
  if (IsParameterId(c.target)) return FindById(c.target, kModeSing);
  return FindByName(c.target, c.page, kModeSing);
}

// Holds the rules for an accepted command. It has to run before Canonical, which indexes portNames
// by port and dereferences the page on the strength of these checks.
FUZZ_NO_COVERAGE void CheckCommand(const Command& c) {
  FUZZ_CHECK(c.systemPorts || !c.ports.empty() || !c.venueFile.empty());
  FUZZ_CHECK(c.portNames.size() == c.ports.size());
  for (const std::string& port : c.ports) FUZZ_CHECK(!port.empty());
  FUZZ_CHECK(!c.each || !c.systemPorts);
  FUZZ_CHECK(c.jobs >= 1 && c.jobs <= 256);
  if (c.verb != Verb::Help) FUZZ_CHECK(c.helpTopic.empty());
  // This overload judges by the verb alone and so says yes for EqFit; the one taking the whole
  // command, used further down, also looks at --apply.
  FUZZ_CHECK(NeedsProcessor(c.verb) == (c.verb != Verb::Help && c.verb != Verb::List));
  // --markdown belongs to list; a request for help shows the help whatever else was given.
  FUZZ_CHECK(!c.markdown || c.verb == Verb::Help || (c.verb == Verb::List && !c.json));

  const bool hasTarget = c.verb == Verb::Get || c.verb == Verb::Set;
  const bool hasFile = c.verb == Verb::Backup || c.verb == Verb::Restore || c.verb == Verb::EqExport ||
                       c.verb == Verb::EqImport || c.verb == Verb::Diff;
  const bool hasPreset = c.verb == Verb::PresetLoad || c.verb == Verb::PresetSave;
  const bool eq = c.verb == Verb::EqExport || c.verb == Verb::EqImport || c.verb == Verb::EqFit;
  // Comparing with == tests both directions: a get without a target fails, and so does a dump that
  // carries one. The file, value, preset and measurement checks work the same way.
  FUZZ_CHECK(hasTarget == !c.target.empty());
  FUZZ_CHECK((c.verb == Verb::Set) == !c.value.empty());
  FUZZ_CHECK(hasFile == !c.file.empty());
  FUZZ_CHECK(c.verb == Verb::Diff || c.otherFile.empty());
  // A negative preset means none; 0 is a real one.
  FUZZ_CHECK(hasPreset == (c.preset >= 0));
  FUZZ_CHECK((c.verb == Verb::PresetSave) == !c.presetName.empty());
  FUZZ_CHECK(!c.page || hasTarget || eq || c.verb == Verb::List);
  if (eq) FUZZ_CHECK(c.page && HasEq(*c.page));
  FUZZ_CHECK((c.verb == Verb::EqFit) == !c.fit.measurement.empty());
  if (c.verb == Verb::EqFit) {
    // Ranges as the fit takes them; only eq fit --apply talks to the processor.
    FUZZ_CHECK(c.fit.lowHz >= 10 && c.fit.lowHz < c.fit.highHz && c.fit.highHz <= 20000);
    FUZZ_CHECK(c.fit.maxBoostDb >= 0 && c.fit.maxBoostDb <= 12);
    FUZZ_CHECK(c.fit.bands == -1 || (c.fit.bands >= 1 && c.fit.bands <= 20));
    FUZZ_CHECK(!(c.fit.house && !c.fit.targetFile.empty()));
    FUZZ_CHECK(NeedsProcessor(c) == c.fit.apply);
  }

  if (hasPreset) {
    FUZZ_CHECK(c.preset < kPresetCount);
    FUZZ_CHECK(ParsePresetNumber(PresetDisplayNumber(c.preset)) == c.preset);
  }
  if (c.verb == Verb::PresetSave) {
    // Saving has its own, separate limit: the preset must be a user preset, while loading is held
    // only to kPresetCount.
    FUZZ_CHECK(c.preset < presets::kUserPresetCount);
    FUZZ_CHECK(c.presetName.size() <= kPresetNameLength);
    for (char ch : c.presetName) FUZZ_CHECK(ch >= 0x20 && ch <= 0x7E);
  }

  if (hasTarget) {
    const Lookup lookup = Target(c);
    FUZZ_CHECK(lookup.ref.has_value());
    const ParameterImage pulled = PulledFor(ParameterImage(), lookup.ref->selection);
    const ParamAddress device = DeviceAddressOf(*lookup.ref, pulled);
    // The sign is tested first, so a negative address is never split into block and index.
    FUZZ_CHECK(device >= 0 && ParameterImage::Contains(AddressBlock(device), AddressIndex(device)));
    const Reading reading = ReadParameter(*lookup.ref, pulled, DeviceStores());
    // ReadParameter must arrive at the same address as DeviceAddressOf, given the same reference
    // and image.
    FUZZ_CHECK(reading.address == device);
    if (c.verb == Verb::Set) {
      // The typed value and the raw number it stands for are taken alike.
      const ValuePlan plan = PlanValue(*lookup.ref, c.value, pulled);
      FUZZ_CHECK(plan.raw && *plan.raw >= 0 && *plan.raw <= 65535);
      // If the typed value plans to 300, "raw:300" must plan to 300 as well.
      const ValuePlan raw = PlanValue(*lookup.ref, "raw:" + std::to_string(*plan.raw), pulled);
      FUZZ_CHECK(raw.raw == plan.raw);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> args =
      Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
  const ParsedCommandLine parsed = ParseCommandLine(args);
  // Parsing the same arguments twice shows up any result that depends on something left over from
  // an earlier call.
  FUZZ_CHECK(SameParsed(parsed, ParseCommandLine(args)));

  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    FUZZ_CHECK(OneLine(error->message));
    FUZZ_CHECK(IsTopic(error->helpTopic));
    return 0;
  }
  const Command& command = std::get<Command>(parsed);
  CheckCommand(command);
  // The round trip compares commands, not argument lists, since the input may give its options in
  // another order or spell out defaults.
  const ParsedCommandLine again = ParseCommandLine(Canonical(command));
  // Tested before the std::get below, which would throw if the canonical form had been refused.
  FUZZ_CHECK(std::holds_alternative<Command>(again));
  FUZZ_CHECK(SameCommand(command, std::get<Command>(again)));
  if (command.verb == Verb::Help) {
    const std::string help = HelpText(command.helpTopic);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    FUZZ_CHECK(help.rfind("Usage: sonexa-cli ", 0) == 0 && help.find("PAGES@") == std::string::npos);
  }
  return 0;
}
