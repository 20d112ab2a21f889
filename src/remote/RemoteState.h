// The processor's state as the network API shows it: the link, the device, parameters, presets, the
// volumes of the page for phones and their mute, as JSON values shared by the HTTP answers and the events.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "link/LinkController.h"
#include "model/ParameterModel.h"
#include "remote/RemoteIds.h"

namespace sonexa::remote {

// "online", "searching", "linking", "offline", "loading", "saving", "uploading", "reconnecting", "none".
std::string LinkStateName(link::LinkStatus status);

// The volumes a phone shows: the three master volumes (each capped by its maximum volume) and the echo
// level.
struct VolumeInfo {
  const char* name;                      // "music", "mic", "effect", "echo"
  ParamAddress current;                  // device address of the volume
  std::optional<ParamAddress> maximum;   // device address of its maximum volume, if it has one
};
const std::vector<VolumeInfo>& Volumes();
const VolumeInfo* FindVolume(std::string_view name);

// Device addresses of the mute buttons of the outputs of the processor's current output mode; the
// processor counts as muted while all of them are on.
std::vector<ParamAddress> MuteAddresses(const ParameterImage& image);
bool Muted(const ParameterImage& image);

nlohmann::json ValueJson(const ParameterValue& value);
nlohmann::json DeviceJson(const ParameterModel& model, const link::LinkController& link, bool locked);
nlohmann::json PresetsJson(const ParameterModel& model);
nlohmann::json VolumesJson(const ParameterModel& model);

}  // namespace sonexa::remote
