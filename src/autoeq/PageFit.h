// The automatic EQ on one EQ page of the processor: the page's bands as a fit starts from them (flat or
// bypassed bands free, the others protected) and the words that make the page hold a fit's result.
// Everything here is at page addresses (template block * 256 + index); the window and the console tool
// turn them into device addresses of the channel they work on.
#pragma once

#include <vector>

#include "autoeq/AutoEq.h"
#include "presets/EqImport.h"

namespace sonexa::autoeq {

// Every EQ band of the page bound at `pageBlock`, read through `readWord` (page address -> raw value),
// each free when it is flat or bypassed. Empty for a block that is no EQ page.
template <typename ReadWord>
std::vector<FitBand> PageBands(int pageBlock, ReadWord&& readWord) {
  std::vector<FitBand> bands;
  const presets::EqPage* page = presets::FindEqPage(pageBlock);
  if (!page) return bands;
  for (int band = 0; band < page->bandCount(); ++band) {
    FitBand b;
    b.values.type = readWord(page->bandAddress(band, kEqType));
    b.values.frequency = readWord(page->bandAddress(band, kEqFrequency));
    b.values.gain = readWord(page->bandAddress(band, kEqGain));
    b.values.peakQ = readWord(page->bandAddress(band, kEqPeakQ));
    b.values.shelfQ = readWord(page->bandAddress(band, kEqShelfQ));
    b.free = IsFlat(b.values);
    bands.push_back(b);
  }
  return bands;
}

// The words that turn `before` (the bands the fit started from) into the result's bands: every field of
// every band that changed, at page addresses, in ascending address order.
std::vector<presets::EqWrite> PageFitWrites(int pageBlock, const std::vector<FitBand>& before,
                                            const FitResult& result);

}  // namespace sonexa::autoeq
