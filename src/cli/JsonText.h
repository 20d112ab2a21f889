// The console tool's JSON output: parameters, preset lists and small result objects, written by hand so
// that the core stays free of libraries. Texts are passed through as UTF-8; quotes, backslashes and
// control characters are escaped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/ParameterAccess.h"
#include "model/DeviceStores.h"

namespace sonexa::cli {

// A JSON string literal with its quotes.
std::string JsonString(std::string_view text);
// {"id":"music.eq1.gain","name":"MusGainEdit1","page":"music","address":"0x000C","raw":105,
//  "text":"-3.0dB","unit":"dB","range":"-24.0dB..12.0dB","rawRange":[0,180]}; "choices":[...] in place of
// "range" for lists and switches. id is null for an address without an id, name and page for an address
// without a control.
std::string ReadingJson(const Reading& reading);
// ,"unit":...,"range" or "choices":...,"rawRange":[min,max] (the members after the text).
std::string ValueSpaceMembers(const ValueSpace& values);
// ["a","b"].
std::string JsonStrings(const std::vector<std::string>& texts);
// An array with one reading per line.
std::string ReadingsJson(const std::vector<Reading>& readings);
// [{"number":"1","name":"KTV","current":true}, ...]: the 22 presets, numbered as users count them.
std::string PresetsJson(const DeviceStores& stores, int currentPreset);
// {"key":value,...} from keys and values that are JSON already.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace sonexa::cli
