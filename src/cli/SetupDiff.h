// The differences between two setups, parameter by parameter, as the window names and shows them: for
// each differing word of the setup (what a parameter file holds) the page, the control and both value
// texts. Used by `sonexa-cli diff` and by the window's "Compare with current…".
#pragma once

#include <string>
#include <vector>

#include "model/DeviceStores.h"
#include "model/ParameterImage.h"
#include "model/ParameterModel.h"

namespace sonexa::cli {

struct Difference {
  ParamAddress address = 0;  // device address
  std::string page;          // the page name as typed ("music", "mic-b"), empty for an unnamed word
  std::string control;       // the control's name, or the address ("0x1C05") for an unnamed word
  int rawA = 0;
  int rawB = 0;
  std::string textA;  // as the window shows the value of A
  std::string textB;
};

// Every word of a setup that differs between `a` and `b`, in address order.
std::vector<Difference> DiffSetups(const ParameterImage& a, const ParameterImage& b, const DeviceStores& stores);

// One line per difference: page, control, A's text and B's text, separated by tabs.
std::string DifferencesText(const std::vector<Difference>& differences);
// {"same":bool,"differences":[{"page":..,"control":..,"address":"0x000C","a":..,"b":..,"rawA":..,"rawB":..}]}
std::string DifferencesJson(const std::vector<Difference>& differences);

// An image that holds the entries of a parameter file over `base` (the file's blocks 0..24 and input select).
ParameterImage ImageWithWords(const ParameterImage& base, const std::vector<WordValue>& words);

}  // namespace sonexa::cli
