// Import plans and exports of one EQ page. Values are quantised with the processor's own tables and
// ranges, so a plan writes exactly what the page will then show and an export reads back unchanged.

#include "presets/EqImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"
#include "model/ValueTables.h"

namespace sonexa::presets {

namespace {

// A Q table entry as the decimal its text shows (the float rounded back to two decimals).
double qEntry(int index) {
  // The float is widened to double first, and its nearest binary value is slightly off the
  // decimal. Rounding to two decimals lets it be compared with a typed Q such as 1.60 without a
  // false difference. The index isn't clamped here, so callers must pass 0..100.
  return std::round(static_cast<double>(QTable[static_cast<std::size_t>(index)].value) * 100.0) / 100.0;
}

// A frequency table entry as the decimal its text shows.
double frequencyEntry(int index) {
  // One decimal is enough, since no frequency text carries more. frequencyHz clamps the index.
  return std::round(static_cast<double>(frequencyHz(index)) * 10.0) / 10.0;
}

// A pass filter would fall into the default and come back as peaking, so PlanEqImport calls this
// only after isEqKind.
int bandTypeFor(FilterKind kind) {
  switch (kind) {
    case FilterKind::LowShelf:
      return kBandLowShelf;
    case FilterKind::HighShelf:
      return kBandHighShelf;
    default:
      return kBandPeaking;
  }
}

// Bypass (0) also ends as Peaking. ExportPageEq keeps the difference in the filter's on flag.
FilterKind kindForBandType(int type) {
  if (type == kBandLowShelf) return FilterKind::LowShelf;
  if (type >= kBandHighShelf) return FilterKind::HighShelf;  // the type box shows anything above as HSEQ
  return FilterKind::Peaking;
}

// Shortest text that reads back as the number ("61.9", "-3.5", "1000").
std::string numberText(double value) {
  // The shortest form of a double needs at most 24 characters, so the buffer can't run out and the
  // error code isn't checked.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

const char* destinationText(const FilterOutcome& o) {
  switch (o.destination) {
    case FilterDestination::HighPass:
      return "high-pass";
    case FilterDestination::LowPass:
      return "low-pass";
    default:
      return "";
  }
}

}  // namespace

// The sonexa:: qualifier is needed: inside the class the member's own name hides the free
// function.
int EqPage::gainFloor() const {
  return sonexa::gainFloor(MakeAddress(block, 0));
}

// The block indexes EqBaseTable unchecked, so the page must be one with a table entry, as those in
// EqPages() are.
ParamAddress EqPage::bandAddress(int band, int field) const {
  return MakeAddress(block, EqBandAddress(EqBaseTable[static_cast<std::size_t>(block)], band, field));
}

const std::vector<EqPage>& EqPages() {
  // Each row gives block, high-pass type, high-pass frequency, low-pass type and low-pass
  // frequency. On music these are indexes 4, 5, 6 and 7 of block 0. The vector is built once and
  // not changed afterwards, so pointers from FindEqPage stay valid.
  static const std::vector<EqPage> pages = {
      {0, 4, 5, 6, 7},       // music
      {1, -1, -1, -1, -1},   // dynamic EQ
      {2, 9, 10, 11, 12},    // microphone
      {4, 9, 10, 11, 12},    // echo
      {5, 6, 7, 8, 9},       // reverb
      {6, 16, 17, 18, 19},   // outputs
      {25, -1, -1, -1, -1},  // hidden EQ
  };
  return pages;
}

const EqPage* FindEqPage(int block) {
  const auto& pages = EqPages();
  const auto it =
      std::find_if(pages.begin(), pages.end(), [block](const EqPage& p) { return p.block == block; });
  return it == pages.end() ? nullptr : &*it;
}

int QuantiseFrequency(double hz) {
  return static_cast<int>(TextToRaw(kKindEqFrequency, hz));
}

// The margin keeps the end entries themselves inside. A frequency of 20300 Hz is held as index 361
// but isn't outside, because the table reaches 20600 Hz.
bool FrequencyOutsideTable(double hz) {
  return hz < frequencyEntry(0) - 1e-9 || hz > frequencyEntry(kFrequencyMaxIndex) + 1e-9;
}

int QuantiseGain(double db, int gainFloor) {
  const double raw = TextToRaw(kKindEqGain, db);
  const ValueRange range = kindRange(kKindEqGain);
  // Clamping happens while the value is still a double, so a huge typed gain can't overflow the
  // conversion to int. For example, -3.5 dB gives 20.5 x 5 = 102.5, which rounds to the even 102,
  // shown as -3.6 dB.
  return static_cast<int>(
      std::clamp(raw, static_cast<double>(gainFloor), static_cast<double>(range.maximum)));
}

int QLimit(int bandType) {
  return isShelfType(bandType) ? kShelfQMaximum : kQMaxIndex;
}

// This picks the nearest entry, whereas TextToRaw for kind 4 takes the first one not below the
// number. Ending the scan at the type's limit also does the clamping: a shelf Q of 3 stops at
// index 24 (1.60).
int QuantiseQ(double q, int bandType) {
  const int limit = QLimit(bandType);
  int best = 0;
  for (int i = 1; i <= limit; ++i) {
    // Strictly nearer only, with room for decimal noise: a tie keeps the lower index.
    if (std::fabs(qEntry(i) - q) < std::fabs(qEntry(best) - q) - 1e-9) best = i;
  }
  return best;
}

int CrossoverTypeForQ(double q) {
  // The limits lie roughly midway between the textbook second-order Qs: 0.50 for Linkwitz-Riley,
  // 0.58 for Bessel and 0.71 for Butterworth.
  if (q <= 0.54) return kCrossover12dbLinkRiley;
  if (q < 0.64) return kCrossover12dbBessel;
  return kCrossover12dbButterworth;
}

std::string DescribeOutcome(const FilterOutcome& o) {
  const FilterLine& r = o.read;
  std::string text = "Filter " + std::to_string(r.number) + " (" + r.typeText;
  // Skipped lines must leave here, because their held values were never filled in.
  if (o.destination == FilterDestination::Skipped) {
    return text + (r.on ? "" : ", OFF") + "): not imported";
  }
  text += o.destination == FilterDestination::Band ? ", band " + std::to_string(o.band + 1)
                                                   : std::string(", ") + destinationText(o);
  text += "): " + numberText(r.frequency) + " Hz → " + frequencyText(o.held.frequency) + " Hz";
  if (o.frequencyOutside) text += r.frequency < frequencyEntry(0) ? " (lowest)" : " (highest)";
  // Pass filters have no gain or table Q to report, so their line ends with the crossover type.
  if (o.destination != FilterDestination::Band) {
    return text + ", " + ItemTexts(ItemList::Crossover)[static_cast<std::size_t>(o.held.crossoverType)];
  }
  text += ", Gain " + numberText(r.gain) + " dB → " + HeldGainText(o.held.gain) + " dB";
  if (o.gainClamped) text += " (limit)";
  text += ", Q " + numberText(r.q) + (r.qGiven ? "" : " (default)") + " → " +
          QTable[static_cast<std::size_t>(o.held.q)].text;
  if (o.qClamped) text += " (limit)";
  return text;
}

std::string DescribeImportError(const ImportError& e) {
  const std::string filters = std::to_string(e.filterCount);
  switch (e.problem) {
    case ImportProblem::NotAnEqPage:
      return "block " + std::to_string(e.block) + " is not an EQ page";
    case ImportProblem::TooManyFilters:
      return filters + " filters, the page has " + std::to_string(e.bandCount) + " bands";
    case ImportProblem::NoFilterSlots:
      return filters + " high-pass or low-pass filters, the page has no crossover filters";
    case ImportProblem::TwoHighPass:
      return filters + " high-pass filters, the page has one";
    case ImportProblem::TwoLowPass:
      return filters + " low-pass filters, the page has one";
  }
  // Reached only if the value is none of the enumerators.
  return {};
}

EqImportResult PlanEqImport(const std::vector<FilterLine>& filters, int pageBlock,
                            const ParameterImage& image) {
  EqImportResult result;
  const EqPage* page = FindEqPage(pageBlock);
  if (!page) {
    result.error = ImportError{ImportProblem::NotAnEqPage, pageBlock, 0, 0};
    return result;
  }
  const int bands = page->bandCount();
  // Only imported lines count, so on a ten-band page twelve EQ lines of which two are OFF still
  // fit.
  auto countOf = [&](auto pred) {
    return static_cast<int>(std::count_if(filters.begin(), filters.end(),
                                          [&](const FilterLine& f) { return f.imported() && pred(f.kind); }));
  };
  const int eqCount = countOf(isEqKind);
  const int highPassCount = countOf([](FilterKind k) { return k == FilterKind::HighPass; });
  const int lowPassCount = countOf([](FilterKind k) { return k == FilterKind::LowPass; });
  // Every refusal comes before the first write is planned, so a result with an error carries an
  // empty plan. The checks run in order and only the first problem is reported.
  auto refuse = [&](ImportProblem problem, int count) {
    result.error = ImportError{problem, pageBlock, count, bands};
    return result;
  };
  if (eqCount > bands) return refuse(ImportProblem::TooManyFilters, eqCount);
  if (!page->hasFilters() && highPassCount + lowPassCount > 0) {
    return refuse(ImportProblem::NoFilterSlots, highPassCount + lowPassCount);
  }
  if (highPassCount > 1) return refuse(ImportProblem::TwoHighPass, highPassCount);
  if (lowPassCount > 1) return refuse(ImportProblem::TwoLowPass, lowPassCount);

  std::vector<EqWrite>& writes = result.plan.writes;
  int nextBand = 0;
  for (const FilterLine& f : filters) {
    FilterOutcome o;
    o.read = f;
    if (f.imported()) {
      o.held.kind = f.kind;
      o.held.frequency = QuantiseFrequency(f.frequency);
      o.frequencyOutside = FrequencyOutsideTable(f.frequency);
    }
    if (f.imported() && isEqKind(f.kind)) {
      const int type = bandTypeFor(f.kind);
      // The unclamped raw value is kept to tell clamping from rounding. On the dynamic EQ, -15 dB
      // gives raw 45 but is held at 60, so it is flagged; -3.5 dB rounds to 102 both ways and
      // isn't.
      const double rawGain = TextToRaw(kKindEqGain, f.gain);
      o.destination = FilterDestination::Band;
      // Only EQ filters advance the band, so skipped lines and pass filters leave no gap. The
      // eqCount check above keeps the index within the page.
      o.band = nextBand++;
      o.held.gain = QuantiseGain(f.gain, page->gainFloor());
      o.gainClamped = rawGain != o.held.gain;
      o.held.q = QuantiseQ(f.q, type);
      // The typed Q is compared with the end entries, not the index found, since a Q inside the
      // range may also land on the last index.
      o.qClamped = f.q < qEntry(0) - 1e-9 || f.q > qEntry(QLimit(type)) + 1e-9;
      const int qField = isShelfType(type) ? kEqShelfQ : kEqPeakQ;
      writes.push_back({page->bandAddress(o.band, kEqType), type});
      writes.push_back({page->bandAddress(o.band, kEqFrequency), o.held.frequency});
      writes.push_back({page->bandAddress(o.band, kEqGain), o.held.gain});
      writes.push_back({page->bandAddress(o.band, qField), o.held.q});
    } else if (f.imported()) {
      const bool highPass = f.kind == FilterKind::HighPass;
      o.destination = highPass ? FilterDestination::HighPass : FilterDestination::LowPass;
      o.held.crossoverType = f.wantsQType ? CrossoverTypeForQ(f.q) : kCrossover12dbButterworth;
      writes.push_back(
          {MakeAddress(pageBlock, highPass ? page->highPassType : page->lowPassType), o.held.crossoverType});
      writes.push_back({MakeAddress(pageBlock, highPass ? page->highPassFrequency : page->lowPassFrequency),
                        o.held.frequency});
    }
    result.plan.filters.push_back(o);
  }
  // nextBand is now the number of bands filled: after three filters on a ten-band page, bands 3..9
  // (from 0) are handled here.
  for (int band = nextBand; band < bands; ++band) {
    if (image.viewAt(page->bandAddress(band, kEqType)) == kBandBypass) continue;
    writes.push_back({page->bandAddress(band, kEqType), kBandPeaking});
    // Raw 120 is (0 + 24) x 5 and lies above the dynamic EQ floor of 60, so flat is a valid gain
    // on every page.
    writes.push_back({page->bandAddress(band, kEqGain), kFlatGain});
  }
  // Crossover writes were added in text order among the bands, so the ascending order promised for
  // the plan is made only here.
  std::sort(writes.begin(), writes.end(),
            [](const EqWrite& a, const EqWrite& b) { return a.address < b.address; });
  return result;
}

std::vector<HeldFilter> ExportPageEq(int pageBlock, const ParameterImage& image) {
  std::vector<HeldFilter> out;
  const EqPage* page = FindEqPage(pageBlock);
  if (!page) return out;
  for (int band = 0; band < page->bandCount(); ++band) {
    const EqBand stored = ViewEqBand(image, pageBlock, band);
    HeldFilter f;
    f.on = stored.type != kBandBypass;
    f.kind = kindForBandType(stored.type);
    f.frequency = clampIndex(stored.frequency, FrequencyTable.size());
    f.gain = std::clamp(stored.gain, page->gainFloor(), kindRange(kKindEqGain).maximum);
    // Reads the same Q field that PlanEqImport writes for this type; the other one is left out of
    // the export.
    f.q = clampIndex(isShelfType(stored.type) ? stored.shelfQ : stored.peakQ, QTable.size());
    out.push_back(f);
  }
  if (!page->hasFilters()) return out;
  auto crossover = [&](FilterKind kind, int typeIndex, int frequencyIndex, int offIndex) {
    HeldFilter f;
    f.kind = kind;
    f.crossoverType = image.view(pageBlock, typeIndex);
    f.frequency = clampIndex(image.view(pageBlock, frequencyIndex), FrequencyTable.size());
    // The test uses the clamped index, so a stored low-pass frequency beyond 361 also counts as
    // off.
    f.on = f.crossoverType != kCrossoverBypass && f.frequency != offIndex;
    out.push_back(f);
  };
  // The off positions are opposite ends of the table: a high-pass is out of the way at the lowest
  // frequency, a low-pass at the highest.
  crossover(FilterKind::HighPass, page->highPassType, page->highPassFrequency, 0);
  crossover(FilterKind::LowPass, page->lowPassType, page->lowPassFrequency, kFrequencyMaxIndex);
  return out;
}

}  // namespace sonexa::presets
