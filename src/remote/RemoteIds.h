// The parameters the network API names, by id: one table from id to device address, and readings of
// them from the model in the window's own words. Everything in the API that turns an id into a place in
// the processor's memory goes through the three functions here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ParameterAccess.h"
#include "model/DeviceStores.h"
#include "model/ParameterImage.h"

namespace sonexa::remote {

struct RemoteParameter {
  std::string id;               // readable id
  ParamAddress deviceAddress;   // where the value lives in the processor
  std::string control;          // the window's control that shows it
  std::string page;             // the id's channel ("music", "mic-a", "out.sub.sing", "system")
  std::vector<std::string> choices;  // words for the raw values of a switch no control shows
};

// Every parameter the API names, in device-address order.
const std::vector<RemoteParameter>& RemoteParameterTable();
const RemoteParameter* FindRemoteParameter(std::string_view id);
const RemoteParameter* FindRemoteParameter(ParamAddress deviceAddress);

// A parameter's value as the window shows it.
struct ParameterValue {
  const RemoteParameter* parameter = nullptr;
  int raw = 0;
  std::string text;
};
ParameterValue ReadValue(const RemoteParameter& parameter, const ParameterImage& image,
                         const DeviceStores& stores);
// Whether the parameter belongs to `page`: its channel, or a channel below it ("out.sub" holds
// "out.sub.sing"); an empty page holds everything.
bool OnPage(const RemoteParameter& parameter, std::string_view page);
// Every parameter, or those of one page (empty: all), read in one pass.
std::vector<ParameterValue> ReadValues(const ParameterImage& image, const DeviceStores& stores,
                                       std::string_view page = {});

// Where and what to write for a value typed as in the window ("-3.0dB") or given raw.
struct PlannedWrite {
  ParamAddress deviceAddress = 0;
  int raw = 0;
};
struct WritePlan {
  std::optional<PlannedWrite> write;
  std::string error;
  bool forbidden = false;  // a register the network may not set (as opposed to a bad value)
};
WritePlan PlanTyped(const RemoteParameter& parameter, std::string_view typed, const ParameterImage& image);
WritePlan PlanRaw(const RemoteParameter& parameter, long long raw, const ParameterImage& image);

}  // namespace sonexa::remote
