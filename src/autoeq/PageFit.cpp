// The words of a fit on one EQ page; see PageFit.h.
#include "autoeq/PageFit.h"

namespace sonexa::autoeq {

// Turns a fit's outcome into a list of writes: the five stored fields of each band are compared
// before and after, and only those that differ are written, so a protected band, which the fit
// hands back as it was, yields nothing.
std::vector<presets::EqWrite> PageFitWrites(int pageBlock, const std::vector<FitBand>& before,
                                            const FitResult& result) {
  std::vector<presets::EqWrite> writes;
  const presets::EqPage* page = presets::FindEqPage(pageBlock);
  if (!page) return writes;
  for (std::size_t band = 0; band < result.bands.size() && band < before.size(); ++band) {
    const EqBand& from = before[band].values;
    const EqBand& to = result.bands[band];
    // The row order must match the field numbers that bandAddress takes, since the row index is
    // passed on as the field.
    const int fields[kEqFieldCount][2] = {{from.type, to.type},
                                          {from.frequency, to.frequency},
                                          {from.gain, to.gain},
                                          {from.peakQ, to.peakQ},
                                          {from.shelfQ, to.shelfQ}};
    for (int field = 0; field < kEqFieldCount; ++field) {
      if (fields[field][0] != fields[field][1])
        writes.push_back({page->bandAddress(static_cast<int>(band), field), fields[field][1]});
    }
  }
  return writes;
}

}  // namespace sonexa::autoeq
