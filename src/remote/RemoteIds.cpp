// The API's parameter table and readings; see RemoteIds.h.
//
// Ids are built from the console tool's catalogue of named parameters: the page and the control that
// shows the value, with the output mode for the output pages, which exist once per mode.
#include "remote/RemoteIds.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/ParameterMap.h"
#include "model/Registers.h"

namespace sonexa::remote {
namespace {

struct Table {
  std::vector<RemoteParameter> entries;
  std::unordered_map<std::string, std::size_t> byId;
  std::map<ParamAddress, std::size_t> byAddress;
};

const Table& TheTable() {
  static const Table table = [] {
    Table t;
    const std::vector<cli::Reading> readings = cli::ReadAllNamed(ParameterImage(), DeviceStores());
    std::map<std::string, int> seen;
    for (const cli::Reading& r : readings) {
      if (r.name.empty()) continue;
      std::string id = r.page + "." + r.name;
      // The same control on the pages of the three output modes: told apart by the mode's block.
      if (const int n = seen[id]++; n > 0) id += "." + std::to_string(n + 1);
      t.byId.emplace(id, t.entries.size());
      t.byAddress.emplace(r.address, t.entries.size());
      t.entries.push_back({id, r.address, r.name, r.page});
    }
    return t;
  }();
  return table;
}

WritePlan Refuse(std::string error, bool forbidden = false) {
  WritePlan plan;
  plan.error = std::move(error);
  plan.forbidden = forbidden;
  return plan;
}

// Registers of the control block the network may not set: the preset register has its own request,
// the passwords and the user/administrator switch stay with the window.
bool NetworkMaySet(ParamAddress device) {
  return AddressBlock(device) != kControlBlock || device == InputLevelRegister || device == InputSelectRegister;
}

}  // namespace

const std::vector<RemoteParameter>& RemoteParameterTable() { return TheTable().entries; }

const RemoteParameter* FindRemoteParameter(std::string_view id) {
  const Table& t = TheTable();
  const auto it = t.byId.find(std::string(id));
  return it == t.byId.end() ? nullptr : &t.entries[it->second];
}

const RemoteParameter* FindRemoteParameter(ParamAddress deviceAddress) {
  const Table& t = TheTable();
  const auto it = t.byAddress.find(deviceAddress);
  return it == t.byAddress.end() ? nullptr : &t.entries[it->second];
}

ParameterValue ReadValue(const RemoteParameter& parameter, const ParameterImage& image,
                         const DeviceStores& stores) {
  const cli::Lookup lookup = cli::FindByAddress(parameter.deviceAddress);
  ParameterValue value{&parameter, image.device(AddressBlock(parameter.deviceAddress),
                                                AddressIndex(parameter.deviceAddress)),
                       {}};
  if (lookup.ref) {
    const ParameterImage pulled = cli::PulledFor(image, lookup.ref->selection);
    value.text = cli::ReadParameter(*lookup.ref, pulled, stores).text;
  } else {
    value.text = std::to_string(value.raw);
  }
  return value;
}

std::vector<ParameterValue> ReadValues(const ParameterImage& image, const DeviceStores& stores,
                                       std::string_view page) {
  std::vector<ParameterValue> values;
  const std::vector<cli::Reading> readings = cli::ReadAllNamed(image, stores);
  for (const cli::Reading& r : readings) {
    if (!page.empty() && r.page != page) continue;
    const RemoteParameter* parameter = FindRemoteParameter(r.address);
    if (!parameter) continue;
    values.push_back({parameter, r.raw, r.text});
  }
  return values;
}

WritePlan PlanTyped(const RemoteParameter& parameter, std::string_view typed, const ParameterImage& image) {
  if (!NetworkMaySet(parameter.deviceAddress))
    return Refuse(parameter.id + " cannot be set over the network", true);
  const cli::Lookup lookup = cli::FindByAddress(parameter.deviceAddress);
  if (!lookup.ref) return Refuse("unknown parameter " + parameter.id);
  const ParameterImage pulled = cli::PulledFor(image, lookup.ref->selection);
  const cli::ValuePlan plan = cli::PlanValue(*lookup.ref, typed, pulled);
  if (!plan.raw) return Refuse(plan.error);
  WritePlan result;
  result.write = PlannedWrite{cli::DeviceAddressOf(*lookup.ref, pulled), *plan.raw};
  return result;
}

WritePlan PlanRaw(const RemoteParameter& parameter, long long raw, const ParameterImage& image) {
  if (raw < -100000 || raw > 100000) return Refuse("raw value " + std::to_string(raw) + " is out of range");
  return PlanTyped(parameter, "raw:" + std::to_string(raw), image);
}

}  // namespace sonexa::remote
