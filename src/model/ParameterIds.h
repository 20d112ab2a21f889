// Readable, stable names of the processor's parameters ("music.eq3.gain", "mic-a.limiter.ratio",
// "out.sub.sing.hpf.freq", "system.volume.music"): one id for every device address that a page of the
// window reaches on any channel, built from the parameter map's slots and the address transforms.
// Released ids never change; tests hold the whole list against a checked-in copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ParameterImage.h"

namespace sonexa {

// One parameter with its id.
struct ParameterIdInfo {
  std::string id;
  ParamAddress deviceAddress = 0;
  std::string control;  // objectName of the control that shows it (an alias); empty when none does

  // Where the window reaches it: a page address and a selection of the pages under which that page
  // address lands on deviceAddress.
  ParamAddress pageAddress = 0;
  SelectionState selection;
  // The id's channel part ("music", "mic-a", "out.main-l.sing", "system") and its field ("eq3.gain").
  std::string channel;
  std::string field;
  // What it is, in English and Chinese ("Mic A: limiter ratio").
  std::string english;
  std::string chinese;
  // Words for the raw values 0, 1, ... of a switch that no value control shows ("off", "on"); empty
  // for everything else.
  std::vector<std::string> choices;
};

// Every id, grouped by channel in a fixed order (music, music-r, deq, mic-a, ..., system) and by address
// within a channel.
const std::vector<ParameterIdInfo>& ParameterIdTable();
// The entry of an id or of a device address, or nullptr.
const ParameterIdInfo* FindParameterId(std::string_view id);
const ParameterIdInfo* ParameterIdAt(ParamAddress deviceAddress);

std::optional<ParamAddress> DeviceAddressForId(std::string_view id);
// Empty when the address has no id.
std::string IdForDeviceAddress(ParamAddress deviceAddress);

// Output ids name their sound mode ("out.sub.disco.hpf.freq"); scripts may leave it out
// ("out.sub.hpf.freq") to mean the mode given. Returns the full id, or the id unchanged.
std::string IdWithOutputMode(std::string_view id, int outputMode);

// Names of the sound modes in ids, 0..2: "sing", "disco", "decode".
std::string_view OutputModeIdName(int mode);

}  // namespace sonexa
