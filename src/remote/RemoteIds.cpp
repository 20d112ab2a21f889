// The API's parameter table and readings; see RemoteIds.h.
//
// Ids are the released parameter ids; texts and typed values are the window's own, through the console
// tool's reading of a parameter as the window shows it.
#include "remote/RemoteIds.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "model/ParameterIds.h"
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
    for (const ParameterIdInfo& info : ParameterIdTable()) {
      t.byId.emplace(info.id, t.entries.size());
      t.byAddress.emplace(info.deviceAddress, t.entries.size());
      t.entries.push_back({info.id, info.deviceAddress, info.control, info.channel, info.choices});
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
  if (!parameter.choices.empty() && value.raw >= 0 && value.raw < int(parameter.choices.size())) {
    value.text = parameter.choices[static_cast<std::size_t>(value.raw)];
  } else if (lookup.ref) {
    const ParameterImage pulled = cli::PulledFor(image, lookup.ref->selection);
    value.text = cli::ReadParameter(*lookup.ref, pulled, stores).text;
  } else {
    value.text = std::to_string(value.raw);
  }
  return value;
}

bool OnPage(const RemoteParameter& parameter, std::string_view page) {
  // "out.sub" takes in every mode of the subwoofer, "out" every output.
  return page.empty() || parameter.page == page ||
         (parameter.page.size() > page.size() && parameter.page.starts_with(page) && parameter.page[page.size()] == '.');
}

std::vector<ParameterValue> ReadValues(const ParameterImage& image, const DeviceStores& stores,
                                       std::string_view page) {
  // The window's texts of every named parameter in one pass; the rest one by one.
  std::map<ParamAddress, std::string> texts;
  for (const cli::Reading& r : cli::ReadAllNamed(image, stores)) texts.emplace(r.address, r.text);
  std::vector<ParameterValue> values;
  for (const RemoteParameter& parameter : RemoteParameterTable()) {
    if (!OnPage(parameter, page)) continue;
    const auto text = texts.find(parameter.deviceAddress);
    if (text != texts.end() && parameter.choices.empty())
      values.push_back({&parameter, image.deviceAt(parameter.deviceAddress), text->second});
    else
      values.push_back(ReadValue(parameter, image, stores));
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
