// Setup differences; see SetupDiff.h.
#include "cli/SetupDiff.h"

#include "cli/JsonText.h"
#include "cli/ParameterAccess.h"

namespace sonexa::cli {

// Turns two device images into a list of differing words and renders that list as tab-separated
// lines or JSON. DiffSetups takes the addresses from DifferingWords, looks each up with
// FindByAddress and reads both images as the window would show them; the two writers only format
// what it collected. ImageWithWords lays a word list over a copy of a base image, so the result
// can be compared the same way.
std::vector<Difference> DiffSetups(const ParameterImage& a, const ParameterImage& b, const DeviceStores& stores) {
  std::vector<Difference> differences;
  for (const WordValue& word : DifferingWords(a, b)) {
    Difference d;
    d.address = word.at;
    d.rawA = a.deviceAt(word.at);
    d.rawB = b.deviceAt(word.at);
    const Lookup lookup = FindByAddress(word.at);
    if (lookup.ref && lookup.ref->named()) {
      // ReadParameter reads from a pulled view, not from the device image, so each image needs its
      // own view. Both use the one selection found for the address.
      const Reading readA = ReadParameter(*lookup.ref, PulledFor(a, lookup.ref->selection), stores);
      const Reading readB = ReadParameter(*lookup.ref, PulledFor(b, lookup.ref->selection), stores);
      d.page = readA.page;
      d.control = readA.name;
      d.textA = readA.text;
      d.textB = readB.text;
    } else {
      // Without a named control there is no window text: page stays empty and the address and raw
      // numbers stand in, so index 12 of block 0 is listed as 0x000C.
      d.control = AddressText(word.at);
      d.textA = std::to_string(d.rawA);
      d.textB = std::to_string(d.rawB);
    }
    differences.push_back(std::move(d));
  }
  return differences;
}

std::string DifferencesText(const std::vector<Difference>& differences) {
  std::string text;
  for (const Difference& d : differences)
    text += (d.page.empty() ? "-" : d.page) + "\t" + d.control + "\t" + d.textA + "\t" + d.textB + "\n";
  return text;
}

std::string DifferencesJson(const std::vector<Difference>& differences) {
  std::string items;
  for (const Difference& d : differences) {
    // The comma goes in front of each item but the first, so an empty list gives [].
    if (!items.empty()) items += ",";
    items += JsonObject({{"page", JsonString(d.page)},
                         {"control", JsonString(d.control)},
                         {"address", JsonString(AddressText(d.address))},
                         {"a", JsonString(d.textA)},
                         {"b", JsonString(d.textB)},
                         {"rawA", std::to_string(d.rawA)},
                         {"rawB", std::to_string(d.rawB)}});
  }
  return JsonObject({{"same", differences.empty() ? "true" : "false"}, {"differences", "[" + items + "]"}});
}

ParameterImage ImageWithWords(const ParameterImage& base, const std::vector<WordValue>& words) {
  ParameterImage image = base;
  for (const WordValue& w : words) image.setDeviceAt(w.at, w.value);
  return image;
}

}  // namespace sonexa::cli
