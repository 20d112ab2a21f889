// Fuzz target for sonexa-cli's command-line parser: the input is the argument list, arguments separated by
// NUL bytes as in /proc/<pid>/cmdline. A refusal is one line naming a help topic; an accepted command holds
// only what its verb needs, names a parameter that lies inside the image and a value the parameter takes,
// and written out again in a canonical form it reads back as the same command.

#include <algorithm>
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

std::vector<std::string> Arguments(std::string_view input) {
  std::vector<std::string> args;
  if (input.empty()) return args;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    args.emplace_back(input.substr(start, end - start));
    if (end == input.size()) break;
    start = end + 1;
  }
  return args;
}

FUZZ_NO_COVERAGE bool IsTopic(const std::string& topic) {
  for (const char* known : {"", "get", "set", "dump", "list", "backup", "restore", "presets", "preset", "eq"})
    if (topic == known) return true;
  return false;
}

// One line of text: nothing that moves the cursor or starts a terminal's escape sequence.
FUZZ_NO_COVERAGE bool OneLine(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  });
}

FUZZ_NO_COVERAGE bool SameCommand(const Command& a, const Command& b) {
  return a.verb == b.verb && a.ports == b.ports && a.systemPorts == b.systemPorts && a.json == b.json &&
         a.markdown == b.markdown && a.helpTopic == b.helpTopic && a.target == b.target && a.page == b.page &&
         a.value == b.value && a.file == b.file && a.preset == b.preset && a.presetName == b.presetName;
}

FUZZ_NO_COVERAGE bool SameParsed(const ParsedCommandLine& a, const ParsedCommandLine& b) {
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
  for (const std::string& port : c.ports) args.insert(args.end(), {"--port", port});
  if (!c.systemPorts) args.push_back("--no-system-ports");
  if (c.json) args.push_back("--json");
  if (c.markdown) args.push_back("--markdown");
  if (c.page && (c.verb == Verb::Get || c.verb == Verb::Set || c.verb == Verb::List))
    args.insert(args.end(), {"--page", std::string(InfoOf(*c.page).name)});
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
      add({"eq", c.verb == Verb::EqExport ? "export" : "import", std::string(InfoOf(*c.page).name), c.file});
      break;
  }
  return args;
}

// The parameter a Get or Set names, found as the parser finds it.
Lookup Target(const Command& c) {
  if (const auto address = ParseAddress(c.target)) return FindByAddress(*address);
  if (IsParameterId(c.target)) return FindById(c.target, kModeSing);
  return FindByName(c.target, c.page, kModeSing);
}

FUZZ_NO_COVERAGE void CheckCommand(const Command& c) {
  FUZZ_CHECK(c.systemPorts || !c.ports.empty());
  for (const std::string& port : c.ports) FUZZ_CHECK(!port.empty());
  if (c.verb != Verb::Help) FUZZ_CHECK(c.helpTopic.empty());
  FUZZ_CHECK(NeedsProcessor(c.verb) == (c.verb != Verb::Help && c.verb != Verb::List));
  FUZZ_CHECK(!c.markdown || (c.verb == Verb::List && !c.json));

  const bool hasTarget = c.verb == Verb::Get || c.verb == Verb::Set;
  const bool hasFile = c.verb == Verb::Backup || c.verb == Verb::Restore || c.verb == Verb::EqExport ||
                       c.verb == Verb::EqImport;
  const bool hasPreset = c.verb == Verb::PresetLoad || c.verb == Verb::PresetSave;
  const bool eq = c.verb == Verb::EqExport || c.verb == Verb::EqImport;
  FUZZ_CHECK(hasTarget == !c.target.empty());
  FUZZ_CHECK((c.verb == Verb::Set) == !c.value.empty());
  FUZZ_CHECK(hasFile == !c.file.empty());
  FUZZ_CHECK(hasPreset == (c.preset >= 0));
  FUZZ_CHECK((c.verb == Verb::PresetSave) == !c.presetName.empty());
  FUZZ_CHECK(!c.page || hasTarget || eq || c.verb == Verb::List);
  if (eq) FUZZ_CHECK(c.page && HasEq(*c.page));

  if (hasPreset) {
    FUZZ_CHECK(c.preset < kPresetCount);
    FUZZ_CHECK(ParsePresetNumber(PresetDisplayNumber(c.preset)) == c.preset);
  }
  if (c.verb == Verb::PresetSave) {
    FUZZ_CHECK(c.preset < presets::kUserPresetCount);
    FUZZ_CHECK(c.presetName.size() <= kPresetNameLength);
    for (char ch : c.presetName) FUZZ_CHECK(ch >= 0x20 && ch <= 0x7E);
  }

  if (hasTarget) {
    const Lookup lookup = Target(c);
    FUZZ_CHECK(lookup.ref.has_value());
    const ParameterImage pulled = PulledFor(ParameterImage(), lookup.ref->selection);
    const ParamAddress device = DeviceAddressOf(*lookup.ref, pulled);
    FUZZ_CHECK(device >= 0 && ParameterImage::Contains(AddressBlock(device), AddressIndex(device)));
    const Reading reading = ReadParameter(*lookup.ref, pulled, DeviceStores());
    FUZZ_CHECK(reading.address == device);
    if (c.verb == Verb::Set) {
      // The typed value and the raw number it stands for are taken alike.
      const ValuePlan plan = PlanValue(*lookup.ref, c.value, pulled);
      FUZZ_CHECK(plan.raw && *plan.raw >= 0 && *plan.raw <= 65535);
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
  FUZZ_CHECK(SameParsed(parsed, ParseCommandLine(args)));

  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    FUZZ_CHECK(OneLine(error->message));
    FUZZ_CHECK(IsTopic(error->helpTopic));
    return 0;
  }
  const Command& command = std::get<Command>(parsed);
  CheckCommand(command);
  const ParsedCommandLine again = ParseCommandLine(Canonical(command));
  FUZZ_CHECK(std::holds_alternative<Command>(again));
  FUZZ_CHECK(SameCommand(command, std::get<Command>(again)));
  if (command.verb == Verb::Help) {
    const std::string help = HelpText(command.helpTopic);
    FUZZ_CHECK(help.rfind("Usage: sonexa-cli ", 0) == 0 && help.find('@') == std::string::npos);
  }
  return 0;
}
