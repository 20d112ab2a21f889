// JSON of the processor's state for the network API; see RemoteState.h.
#include "remote/RemoteState.h"

#include "cli/PageNames.h"
#include <algorithm>

#include "model/AppInfo.h"
#include "model/PageSelection.h"
#include "model/ParameterIds.h"
#include "model/Registers.h"

namespace sonexa::remote {
namespace {

// Builds JSON answers from the parameter image, the stores and the link status, without changing
// any of them. An address is a block times 256 plus an index, so At(29, 6) is 7424 + 6 = 7430;
// Word splits it again to read the raw value. VolumesJson joins the volume table, the parameter
// table and the mute state, while DeviceJson and PresetsJson both name a current preset only once
// the stores are downloaded.
constexpr ParamAddress At(int block, int index) { return static_cast<ParamAddress>(block * 256 + index); }

int Word(const ParameterImage& image, ParamAddress a) { return image.device(AddressBlock(a), AddressIndex(a)); }

const char* OutputModeName(int mode) {
  switch (mode) {
    case kModeDisco:
      return "dance";
    case kModeDecode:
      return "decode";
    // Modes other than the two above read as "sing", so the field is filled for every raw value.
    default:
      return "sing";
  }
}

}  // namespace

std::string LinkStateName(link::LinkStatus status) {
  using link::LinkStatus;
  switch (status) {
    case LinkStatus::Searching:
      return "searching";
    case LinkStatus::Linking:
      return "linking";
    case LinkStatus::Online:
      return "online";
    case LinkStatus::Offline:
      return "offline";
    case LinkStatus::Loading:
      return "loading";
    case LinkStatus::Saving:
      return "saving";
    case LinkStatus::Uploading:
      return "uploading";
    case LinkStatus::Reconnecting:
      return "reconnecting";
    // None leaves the switch for the shared return, as would a value outside the enum. With no
    // default label, a compiler that checks enum switches can point out a state added later.
    case LinkStatus::None:
      break;
  }
  return "none";
}

const std::vector<VolumeInfo>& Volumes() {
  static const std::vector<VolumeInfo> volumes = {
      {"music", At(29, 1), At(29, 6)},
      {"mic", At(29, 0), At(29, 4)},
      {"effect", At(29, 2), At(29, 8)},
      {"echo", At(4, 0), std::nullopt},
  };
  return volumes;
}

// Matches the exact name, case included. The pointer leads into the static table, so it stays
// valid for the life of the program; an unknown name gives null.
const VolumeInfo* FindVolume(std::string_view name) {
  for (const VolumeInfo& v : Volumes())
    if (name == v.name) return &v;
  return nullptr;
}

// Picks the mutes by channel name: for mode "sing", "out.sub.sing" passes both tests. The dot
// before the mode keeps a longer last word with the same ending from matching.
std::vector<ParamAddress> MuteAddresses(const ParameterImage& image) {
  const std::string mode(OutputModeIdName(OutputModeFromImage(image.device(0, kOutputModeIndex))));
  std::vector<ParamAddress> addresses;
  for (const ParameterIdInfo& info : ParameterIdTable())
    if (info.field == "mute" && info.channel.starts_with("out.") && info.channel.ends_with("." + mode))
      addresses.push_back(info.deviceAddress);
  return addresses;
}

bool Muted(const ParameterImage& image) {
  const std::vector<ParamAddress> addresses = MuteAddresses(image);
  // Without this check an empty list would pass the loop untouched and count as muted.
  if (addresses.empty()) return false;
  for (ParamAddress a : addresses)
    if (Word(image, a) != 1) return false;
  return true;
}

// Reads through value.parameter, which is null in a default-made ParameterValue, so the caller
// must have set it.
nlohmann::json ValueJson(const ParameterValue& value) {
  return {{"id", value.parameter->id}, {"raw", value.raw}, {"text", value.text}};
}

nlohmann::json DeviceJson(const ParameterModel& model, const link::LinkController& link, bool locked) {
  const ParameterImage& image = model.image();
  const int preset = Word(image, PresetRegister);
  nlohmann::json device = {
      {"model", kModelCaption},
      {"link", LinkStateName(link.Status())},
      {"online", link.Online()},
      {"downloaded", model.stores().Downloaded},
      {"locked", locked},
      {"administrator", Word(image, AdminModeRegister) == 1},
      {"outputMode", OutputModeName(OutputModeFromImage(image.device(0, kOutputModeIndex)))},
  };
  // The range check guards the index into PresetNames. When it fails, "preset" is an explicit
  // null, so clients find the key in both cases.
  if (model.stores().Downloaded && preset >= 0 && preset < kPresetCount)
    device["preset"] = {{"number", preset},
                        {"label", cli::PresetDisplayNumber(preset)},
                        {"name", model.stores().PresetNames[static_cast<std::size_t>(preset)]}};
  else
    device["preset"] = nullptr;
  return device;
}

nlohmann::json PresetsJson(const ParameterModel& model) {
  // Before the download this number is not relied on: every entry then has "current" false.
  const int current = Word(model.image(), PresetRegister);
  nlohmann::json list = nlohmann::json::array();
  for (int n = 0; n < kPresetCount; ++n)
    list.push_back({{"number", n},
                    {"label", cli::PresetDisplayNumber(n)},
                    {"name", model.stores().PresetNames[static_cast<std::size_t>(n)]},
                    {"factory", n >= 16},
                    {"current", model.stores().Downloaded && n == current}});
  return list;
}

nlohmann::json VolumesJson(const ParameterModel& model) {
  nlohmann::json volumes = nlohmann::json::object();
  for (const VolumeInfo& v : Volumes()) {
    // A volume whose address has no entry in the parameter table is still listed, with its raw
    // value but no "id" or "text".
    const RemoteParameter* parameter = FindRemoteParameter(v.current);
    nlohmann::json entry = parameter ? ValueJson(ReadValue(*parameter, model.image(), model.stores()))
                                     : nlohmann::json{{"raw", Word(model.image(), v.current)}};
    // The cap is the raw word now in the image, so it follows changes on the processor; the echo
    // has no cap register and gets a fixed 100.
    entry["max"] = v.maximum ? Word(model.image(), *v.maximum) : 100;
    volumes[v.name] = entry;
  }
  volumes["muted"] = Muted(model.image());
  return volumes;
}

}  // namespace sonexa::remote
