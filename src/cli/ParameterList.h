// The list of parameter ids for people and scripts: every id with its address, the control that shows
// it, its meaning in English and Chinese, its unit and its range or choices, as text, JSON or Markdown
// (docs/parameters.md is this Markdown). Needs no processor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/PageNames.h"
#include "cli/ParameterAccess.h"
#include "model/ParameterIds.h"

namespace sonexa::cli {

struct ListedParameter {
  const ParameterIdInfo* info = nullptr;
  ValueSpace values;
};

// Every id, or those a page shows (on any sound mode for the output pages), in the id table's order.
std::vector<ListedParameter> ListParameters(std::optional<Page> page);

// One line per id: id, address, control, values with unit, meaning in both languages.
std::string ListText(const std::vector<ListedParameter>& list);
// A JSON array, one object per line: {"id","address","control","english","chinese","unit",
// "range" or "choices","rawRange"}.
std::string ListJson(const std::vector<ListedParameter>& list);
// The Markdown document: the naming scheme, then one table per channel.
std::string ListMarkdown(const std::vector<ListedParameter>& list);

}  // namespace sonexa::cli
