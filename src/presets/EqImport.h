// Importing filter text onto one EQ page and exporting a page as filter text. Everything works on PAGE
// addresses (template block * 256 + index): the ui sends the planned writes through its usual write path,
// which redirects them to the channel the page shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ParameterImage.h"
#include "presets/FilterText.h"

namespace sonexa::presets {

// An EQ page the import can target, named by the template block its controls are bound at. Pages with
// crossover filters name the indexes of their high-pass and low-pass type and frequency; the others
// hold -1 there. Band count and layout come from EqBandCountTable and EqBaseTable.
struct EqPage {
  int block = 0;
  int highPassType = -1;
  int highPassFrequency = -1;
  int lowPassType = -1;
  int lowPassFrequency = -1;

  bool hasFilters() const { return highPassType >= 0; }
  int bandCount() const { return EqBandCountTable[static_cast<std::size_t>(block)]; }
  // Lowest raw gain a band of this page holds: 60 (-12.0 dB) on the dynamic EQ, else 0.
  int gainFloor() const;
  // Page address of field `field` (EqField) of band `band` (from 0).
  ParamAddress bandAddress(int band, int field) const;
};

// Music (0), dynamic EQ (1), microphone (2), echo (4), reverb (5), outputs (6), hidden EQ (25).
const std::vector<EqPage>& EqPages();
// The page bound at this template block, or nullptr (also for blocks that only share a page, such as 3).
const EqPage* FindEqPage(int block);

// Band types as the band-type field holds them.
inline constexpr int kBandBypass = 0;
inline constexpr int kBandPeaking = 1;
inline constexpr int kBandLowShelf = 2;
inline constexpr int kBandHighShelf = 3;
inline constexpr int kFlatGain = 120;  // raw gain of 0 dB

// Quantisation to what the processor holds.
// Frequency: the nearest FrequencyTable index, an exact tie going to the lower entry; everything below
// 19.7 Hz is index 0 and everything above 20200 Hz index 361 (20600 Hz).
int QuantiseFrequency(double hz);
// True when a frequency lies outside the table (below 19.7 Hz or above 20600 Hz).
bool FrequencyOutsideTable(double hz);
// Gain: the nearest 0.2 dB step, raw = (dB + 24) x 5 rounded half to even, clamped to gainFloor..180.
int QuantiseGain(double db, int gainFloor);
// Q: the nearest QTable index by absolute difference (a tie goes to the lower index), within the range
// of the band type: 0..100 (0.40..128.00) for peaking and bypass, 0..24 (0.40..1.60) for shelves.
int QuantiseQ(double q, int bandType);
// Highest Q index a band of this type holds.
int QLimit(int bandType);
// Second-order crossover type nearest a Q: up to 0.54 "12dB Link-Riley", below 0.64 "12dB Besse",
// else "12dB Butterworth".
int CrossoverTypeForQ(double q);

// One planned parameter write at a page address.
struct EqWrite {
  ParamAddress address = 0;
  int value = 0;
  bool operator==(const EqWrite&) const = default;
};

// Where a filter of the text goes.
enum class FilterDestination : int { Band, HighPass, LowPass, Skipped };

// One filter as read and as the processor will hold it.
struct FilterOutcome {
  FilterLine read;
  FilterDestination destination = FilterDestination::Skipped;
  int band = -1;                  // Band: the band it sets, from 0
  HeldFilter held;                // Band, HighPass, LowPass: the values planned
  bool frequencyOutside = false;  // Fc outside 19.7..20600 Hz, held at the nearer end of the table
  bool gainClamped = false;       // gain beyond the band's range, held at the limit
  bool qClamped = false;          // Q beyond the band type's range, held at the limit
};

// English one-liner, e.g. "Filter 3 (PK, band 3): 61.9 Hz → 62.5 Hz, Gain -3.5 dB → -3.6 dB,
// Q 5.171 → 5.30"; the ui builds its bilingual texts from the fields instead.
std::string DescribeOutcome(const FilterOutcome& outcome);

// Why a text cannot go onto a page.
enum class ImportProblem : int {
  NotAnEqPage,     // the block is not one of EqPages()
  TooManyFilters,  // more EQ filters (ON PK/LS/HS) than the page has bands
  NoFilterSlots,   // an ON high-pass or low-pass for a page without crossover filters
  TwoHighPass,     // more than one ON high-pass
  TwoLowPass,      // more than one ON low-pass
};

struct ImportError {
  ImportProblem problem = ImportProblem::NotAnEqPage;
  int block = 0;
  int filterCount = 0;  // TooManyFilters: EQ filters; NoFilterSlots: HP and LP filters; TwoHighPass,
                        // TwoLowPass: the filters of that kind
  int bandCount = 0;    // bands of the page
};

// English message with the counts, e.g. "12 filters, the page has 10 bands".
std::string DescribeImportError(const ImportError& error);

// The writes that make a page's EQ the text's, in ascending address order, and what becomes of each
// filter line (in text order, skipped lines included).
struct EqImportPlan {
  std::vector<EqWrite> writes;
  std::vector<FilterOutcome> filters;
};

struct EqImportResult {
  EqImportPlan plan;
  std::optional<ImportError> error;
  bool ok() const { return !error.has_value(); }
};

// Plans the import of filter lines onto the EQ page of `pageBlock`, reading the page's current state from
// the view image. OFF and None lines are skipped. Each ON peaking or shelf filter sets the next band from
// band 1: type, frequency, gain (the held value) and the Q field of its type (peaking Q or shelf Q; the
// other Q field is not written). The bands left over are made flat: peaking at 0 dB (type and gain
// written, frequency and Q kept); a band that is bypassed is already flat and is left as it is. So the
// page's EQ becomes exactly the text. An ON HP sets the high-pass frequency and "12dB Butterworth"; an
// HPQ the second-order type nearest its Q; LP and LPQ likewise the low-pass. Without HP or LP the page's
// crossover filters are left as they are.
EqImportResult PlanEqImport(const std::vector<FilterLine>& filters, int pageBlock,
                            const ParameterImage& image);

// The EQ of a page as the view image shows it, one filter per band in band order: a bypassed band is an
// OFF peaking filter with its stored values, a peaking band PK with its peaking Q, a shelf LSC/HSC with its
// shelf Q. Pages with crossover filters add the high-pass (ON when its frequency index is not 0 and its
// type not bypass) and the low-pass (ON when its frequency index is not 361 and its type not bypass).
// Values are clamped to what the page shows. Empty for a block that is not an EQ page.
//
// Importing the export onto the same page plans only writes of the stored values when every bypassed
// band comes after the last band in use, every value lies in the range its page holds, and every crossover
// filter that is on has one of the second-order types 2, 3 or 4 (others can only be written as HP/LP,
// which read back as "12dB Butterworth").
std::vector<HeldFilter> ExportPageEq(int pageBlock, const ParameterImage& image);

}  // namespace sonexa::presets
