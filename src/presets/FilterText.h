// Filter text: one channel's EQ as room-measurement programs export it ("Filter 1: ON PK Fc 63.0 Hz
// Gain -3.5 dB Q 4.000"). The reader keeps the numbers as written; the writer takes values as the
// processor holds them (table indexes and raw gains), so what it writes reads back to the same values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonexa::presets {

// What a filter line asks for.
enum class FilterKind : int {
  None,       // "None": an unused slot
  Peaking,    // PK, PEQ
  LowShelf,   // LS, LSC
  HighShelf,  // HS, HSC
  HighPass,   // HP, HPQ
  LowPass,    // LP, LPQ
};

// True for the kinds that take an EQ band (peaking and the two shelves).
constexpr bool isEqKind(FilterKind kind) {
  return kind == FilterKind::Peaking || kind == FilterKind::LowShelf || kind == FilterKind::HighShelf;
}
// True for high-pass and low-pass.
constexpr bool isCrossoverKind(FilterKind kind) {
  return kind == FilterKind::HighPass || kind == FilterKind::LowPass;
}

// The slope taken for a shelf written without a Q: 0.707, the usual default of measurement programs.
inline constexpr double kDefaultShelfQ = 0.707;

// One "Filter N:" line as read. Numbers are kept exactly as written; nothing is quantised here.
struct FilterLine {
  int number = 0;  // N of "Filter N:"; a line written "Filter:" counts on from the previous filter
  int line = 0;    // line number in the text, from 1
  bool on = false;
  FilterKind kind = FilterKind::None;
  std::string typeText;     // the type's usual spelling ("PK", "LSC", "HPQ", "None")
  double frequency = 0;     // Fc in Hz; 0 for None without Fc
  double gain = 0;          // dB; 0 where the line has no Gain
  double q = 0;             // Q; kDefaultShelfQ for a shelf without Q, 0 where the line has none
  bool qGiven = false;      // the line carried a Q
  bool wantsQType = false;  // written HPQ or LPQ: the Q picks the crossover's type
  bool imported() const { return on && kind != FilterKind::None; }  // OFF and None lines are skipped
};

// Everything a filter text says: the optional preamp and every filter line in order (OFF and None
// lines included, so the caller can show them).
struct FilterText {
  std::optional<double> preampDb;
  std::vector<FilterLine> filters;
};

// Why a line was refused.
enum class FilterTextProblem : int {
  MissingColon,   // "Filter 3 ON PK ..." (a Filter line without ':')
  MissingOnOff,   // neither ON nor OFF after the colon
  UnknownType,    // detail: the type as written
  UnknownField,   // detail: the word that is neither Fc, Gain nor Q
  RepeatedField,  // detail: the field given twice
  BadNumber,      // detail: the text where a number was expected
  DecimalComma,   // detail: the number as written ("63,5")
  WrongUnit,      // detail: the unit as written ("kHz" after Fc)
  MissingFc,      // a filter other than None without Fc
  MissingGain,    // peaking or shelf without Gain
  MissingQ,       // peaking without Q
  NotPositive,    // detail: "Fc" or "Q" that is zero or negative
  BadPreamp,      // a "Preamp:" line without a readable "X dB"
};

// A refused line: which one, what it says and why.
struct FilterTextError {
  int line = 0;          // from 1
  std::string lineText;  // the line without its line ending
  FilterTextProblem problem = FilterTextProblem::BadNumber;
  std::string detail;
};

// English message naming the line: `Line 7 ("Filter 3: ON XX Fc 100 Hz"): unknown filter type "XX"`.
std::string DescribeError(const FilterTextError& error);

// The outcome of reading: the text's content, or the first line that could not be read.
struct FilterTextRead {
  FilterText text;
  std::optional<FilterTextError> error;
  bool ok() const { return !error.has_value(); }
};

// Reads a filter text. A line is a filter line when it starts with the word "Filter" followed by a
// number or a colon ("Filter 12:", "Filter:"); a "Preamp:" line gives the preamp; every other line
// (titles such as "Filter Settings file", notes, dates, "Equaliser: ...", blank lines) is ignored.
// Keywords are case-insensitive, spacing is free, CRLF and a leading UTF-8 byte-order mark are accepted.
// Filter lines: "Filter N: ON|OFF TYPE [Fc F Hz] [Gain G dB] [Q Q]", the fields in any order, numbers
// with a decimal point (a decimal comma is refused). Types: PK/PEQ, LS/LSC, HS/HSC, HP/HPQ, LP/LPQ, None.
// Peaking needs Fc, Gain and Q; a shelf needs Fc and Gain and takes Q 0.707 without one; high-pass and
// low-pass need Fc (a Gain is read and ignored; HPQ/LPQ without Q mean 0.707); None needs nothing.
// OFF lines are read as strictly as ON lines.
FilterTextRead ReadFilterText(std::string_view text);

// Items of the crossover type list that filter text can express (the whole list, with its texts, is
// ItemTexts(ItemList::Crossover) of the parameter map).
inline constexpr int kCrossoverBypass = 0;
inline constexpr int kCrossover12dbBessel = 2;       // second order, Q 1/sqrt(3)
inline constexpr int kCrossover12dbButterworth = 3;  // second order, Q 1/sqrt(2)
inline constexpr int kCrossover12dbLinkRiley = 4;    // two first-order sections, Q 0.5 overall

// One filter as the processor holds it: indexes into its value tables and raw values.
struct HeldFilter {
  bool on = true;
  FilterKind kind = FilterKind::Peaking;
  int frequency = 0;      // FrequencyTable index 0..361
  int gain = 120;         // raw gain 0..180 (0.2 dB steps, 120 = 0 dB); EQ kinds only
  int q = 16;             // QTable index 0..100; EQ kinds only
  int crossoverType = 3;  // crossover type list item (3 = "12dB Butterworth"); high-pass and low-pass only
};

// A raw gain as the processor shows it, one decimal and no unit ("-3.6").
std::string HeldGainText(int raw);

// Writes filters as "Filter N:" lines numbered from 1, in the columns measurement programs use:
//   Filter  1: ON  PK       Fc   63.7 Hz  Gain  -3.6 dB  Q 4.00
// Frequencies, gains and Qs are the processor's own texts. Peaking is PK, shelves LSC/HSC with their Q.
// A high-pass or low-pass is HP/LP, except the second-order Bessel (HPQ/LPQ Q 0.577) and the
// "12dB Link-Riley" pair of first-order sections (HPQ/LPQ Q 0.500), so that reading it back gives the
// same type; other crossover types can only be written as HP/LP. The "Preamp:" line is written first when
// a preamp is given. Lines end in "\n".
std::string WriteFilterText(const std::vector<HeldFilter>& filters, std::optional<double> preampDb = {});

}  // namespace sonexa::presets
