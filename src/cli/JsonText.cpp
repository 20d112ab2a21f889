// JSON text of the console tool's results; see JsonText.h.
#include "cli/JsonText.h"

#include <cstdio>

#include "model/Registers.h"

namespace sonexa::cli {

// Builds JSON by joining strings, without a document tree. JsonString quotes and escapes a text,
// while JsonObject quotes only the keys and inserts each value as finished JSON, so callers quote
// texts themselves and pass numbers, null and nested arrays as they are. The reading and preset
// functions are built on these two.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, bytes of 0x80 and above are negative and would pass the `< 0x20` test;
    // the cast lets UTF-8 through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Members keep their given order, and repeated keys are not merged.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = "{";
  for (const auto& [key, value] : members) {
    if (out.size() > 1) out += ',';
    out += JsonString(key) + ':' + value;
  }
  return out + "}";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (const std::string& text : texts) out += (out.size() > 1 ? "," : "") + JsonString(text);
  return out + "]";
}

// Returns a fragment with a leading comma, to be appended to an open object that already has a
// member. It carries either "choices" or "range", never both.
std::string ValueSpaceMembers(const ValueSpace& values) {
  std::string out = ",\"unit\":" + JsonString(values.unit);
  if (!values.choices.empty()) {
    out += ",\"choices\":" + JsonStrings(values.choices);
  } else {
    out += ",\"range\":" + JsonString(values.range);
  }
  return out + ",\"rawRange\":[" + std::to_string(values.rawMinimum) + "," +
         std::to_string(values.rawMaximum) + "]";
}

std::string ReadingJson(const Reading& reading) {
  const bool named = !reading.name.empty();
  std::string object = JsonObject({{"id", reading.id.empty() ? "null" : JsonString(reading.id)},
                                   {"name", named ? JsonString(reading.name) : "null"},
                                   {"page", named ? JsonString(reading.page) : "null"},
                                   {"address", JsonString(AddressText(reading.address))},
                                   {"raw", std::to_string(reading.raw)},
                                   {"text", JsonString(reading.text)}});
  // Drops the closing brace so that the value space members join the same object.
  object.pop_back();
  return object + ValueSpaceMembers(reading.values) + "}";
}

// No readings still give a valid empty array.
std::string ReadingsJson(const std::vector<Reading>& readings) {
  std::string out = "[";
  for (std::size_t i = 0; i < readings.size(); ++i) out += (i ? ",\n" : "\n") + ReadingJson(readings[i]);
  return out + "\n]";
}

// A currentPreset outside 0..kPresetCount-1 marks no preset as current.
std::string PresetsJson(const DeviceStores& stores, int currentPreset) {
  std::string out = "[";
  for (int k = 0; k < kPresetCount; ++k) {
    out += (k ? ",\n" : "\n") +
           JsonObject({{"number", JsonString(PresetDisplayNumber(k))},
                       {"name", JsonString(stores.PresetNames[static_cast<std::size_t>(k)])},
                       {"current", k == currentPreset ? "true" : "false"}});
  }
  return out + "\n]";
}

}  // namespace sonexa::cli
