// Reading and writing filter text. The reader is strict about filter lines (one bad line refuses the
// whole text, naming it) and ignores everything else; the writer uses the processor's own value texts.

#include "presets/FilterText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "model/ValueEncoding.h"
#include "model/ValueTables.h"

namespace sonexa::presets {

namespace {

// Line ends are not in the set because ReadFilterText cuts the text at '\n' and drops a '\r'
// before it, so only blanks within a line get here.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 0x7F become where char is signed.
char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The sizes are compared first because std::equal gets no end for b and would read past it if a
// were longer.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// The result is a view into the same characters, as are the words cut from it, so the text being
// read has to outlive them.
std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  return s;
}

// The words of a text, split at spaces and tabs.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  s = trimLeft(s);
  while (!s.empty()) {
    // s has no leading blank here, so the word is at least one character long and each pass
    // shortens s.
    std::size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    out.push_back(s.substr(0, end));
    s = trimLeft(s.substr(end));
  }
  return out;
}

// A number at the start of a word and what follows it in the same word ("63.0Hz" -> 63.0, "Hz").
struct LeadingNumber {
  double value = 0;
  std::string_view suffix;
};

std::optional<LeadingNumber> leadingNumber(std::string_view word) {
  std::string_view digits = word;
  // std::from_chars takes a minus sign but no plus sign, so one leading '+' is removed by hand and
  // "+3.5" reads as 3.5.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  double value = 0;
  // Parsing does not depend on the locale and stops at the first character that cannot belong to
  // the number: "63,5" gives 63 with ",5" left as the suffix, which readNumberWithUnit uses to
  // recognise a decimal comma.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // std::from_chars also accepts words such as "inf" and "nan", so the finite check is what keeps
  // them out of the filter values.
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return LeadingNumber{value, digits.substr(static_cast<std::size_t>(end - digits.data()))};
}

// A number followed by a unit, either in the same word or as the next one. Reads from words[at] and
// advances `at` past what it used. An empty unit means the field has none.
struct UnitNumber {
  double value = 0;
  std::optional<FilterTextProblem> problem;
  std::string detail;
};

// Lets readNumberWithUnit see that the word after a number begins the next field and is not a
// unit.
bool isFieldName(std::string_view word) {
  return equalsNoCase(word, "fc") || equalsNoCase(word, "gain") || equalsNoCase(word, "q");
}

UnitNumber readNumberWithUnit(const std::vector<std::string_view>& w, std::size_t& at,
                              std::string_view unit) {
  UnitNumber out;
  // The line ended where a number was due. The detail stays empty, which DescribeError words as a
  // missing number.
  if (at >= w.size()) {
    out.problem = FilterTextProblem::BadNumber;
    return out;
  }
  const std::string_view word = w[at++];
  const std::optional<LeadingNumber> number = leadingNumber(word);
  if (!number) {
    out.problem = FilterTextProblem::BadNumber;
    out.detail = std::string(word);
    return out;
  }
  out.value = number->value;
  std::string_view suffix = number->suffix;
  // Tested before the unit, otherwise "63,5" after Fc would be reported as having the wrong unit
  // ",5".
  if (!suffix.empty() && suffix.front() == ',') {
    out.problem = FilterTextProblem::DecimalComma;
    out.detail = std::string(word);
    return out;
  }
  // The unit may be left out. In "Fc 63 Gain -3" the word "Gain" is a field name and stays for the
  // caller, while in "Fc 63 kHz" the word "kHz" is taken as the suffix and refused below. With an
  // empty unit, as for Q, the next word is not touched.
  if (suffix.empty() && !unit.empty() && at < w.size() && !isFieldName(w[at])) suffix = w[at++];
  if (suffix.empty() || equalsNoCase(suffix, unit)) return out;
  // Without an expected unit, trailing characters make the whole word a bad number ("4.0x"); with
  // one, only the suffix is reported.
  out.problem = unit.empty() ? FilterTextProblem::BadNumber : FilterTextProblem::WrongUnit;
  out.detail = std::string(unit.empty() ? word : suffix);
  return out;
}

struct TypeName {
  const char* text;
  FilterKind kind;
  bool wantsQType;
};

// Names are compared whole, so "HPQ" does not match the "HP" entry and the order of entries does
// not matter. The spelling here is also what ends up in typeText: "lsc" is stored as "LSC".
constexpr TypeName kTypeNames[] = {
    {"PK", FilterKind::Peaking, false},   {"PEQ", FilterKind::Peaking, false},
    {"LS", FilterKind::LowShelf, false},  {"LSC", FilterKind::LowShelf, false},
    {"HS", FilterKind::HighShelf, false}, {"HSC", FilterKind::HighShelf, false},
    {"HP", FilterKind::HighPass, false},  {"HPQ", FilterKind::HighPass, true},
    {"LP", FilterKind::LowPass, false},   {"LPQ", FilterKind::LowPass, true},
    {"None", FilterKind::None, false},
};

// What a filter line's body (after "Filter N:") says, or why it cannot be read.
struct BodyResult {
  FilterLine filter;
  std::optional<FilterTextProblem> problem;
  std::string detail;
};

BodyResult fail(FilterTextProblem problem, std::string_view detail = {}) {
  BodyResult r;
  r.problem = problem;
  r.detail = std::string(detail);
  return r;
}

// Works in two passes: the loop reads the fields in whatever order they come, then the checks
// after it decide whether the type has what it needs. A missing field is therefore reported only
// if every field present could be read.
BodyResult readFilterBody(std::string_view body) {
  const std::vector<std::string_view> w = words(body);
  BodyResult r;
  FilterLine& f = r.filter;
  if (w.empty() || !(equalsNoCase(w[0], "on") || equalsNoCase(w[0], "off"))) {
    return fail(FilterTextProblem::MissingOnOff);
  }
  f.on = equalsNoCase(w[0], "on");
  if (w.size() < 2) return fail(FilterTextProblem::UnknownType);
  const auto name = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                 [&](const TypeName& t) { return equalsNoCase(w[1], t.text); });
  if (name == std::end(kTypeNames)) return fail(FilterTextProblem::UnknownType, w[1]);
  f.typeText = name->text;
  f.kind = name->kind;
  f.wantsQType = name->wantsQType;

  bool hasFc = false, hasGain = false;
  // The loop header has no increment: the field name advances `at` by one and readNumberWithUnit
  // by one or two more.
  for (std::size_t at = 2; at < w.size();) {
    const std::string_view field = w[at++];
    const bool isFc = equalsNoCase(field, "fc"), isGain = equalsNoCase(field, "gain");
    if (!isFc && !isGain && !equalsNoCase(field, "q")) return fail(FilterTextProblem::UnknownField, field);
    // Binds to the flag of the field just named, so one test and one assignment serve all three.
    // The flag for Q lives in the result because the caller needs it too.
    bool& seen = isFc ? hasFc : (isGain ? hasGain : f.qGiven);
    if (seen) return fail(FilterTextProblem::RepeatedField, field);
    seen = true;
    const UnitNumber n = readNumberWithUnit(w, at, isFc ? "Hz" : (isGain ? "dB" : ""));
    if (n.problem) return fail(*n.problem, n.detail);
    (isFc ? f.frequency : (isGain ? f.gain : f.q)) = n.value;
  }

  // None has no required fields, but any it carries have already been read strictly, so "None Fc
  // abc" is still refused.
  if (f.kind == FilterKind::None) return r;
  if (!hasFc) return fail(FilterTextProblem::MissingFc);
  if (f.frequency <= 0) return fail(FilterTextProblem::NotPositive, "Fc");
  if (f.qGiven && f.q <= 0) return fail(FilterTextProblem::NotPositive, "Q");
  if (isEqKind(f.kind) && !hasGain) return fail(FilterTextProblem::MissingGain);
  if (f.kind == FilterKind::Peaking && !f.qGiven) return fail(FilterTextProblem::MissingQ);
  // Peaking without a Q was refused above, so this reaches the shelves and HPQ/LPQ. A plain HP or
  // LP keeps q at 0.
  if (!f.qGiven && (f.kind != FilterKind::Peaking) && (isEqKind(f.kind) || f.wantsQType)) {
    f.q = kDefaultShelfQ;
  }
  return r;
}

// "Filter" followed by a number or a colon starts a filter line; returns what follows "Filter".
std::optional<std::string_view> filterLineRest(std::string_view line) {
  // The keyword must be at the very start, so the caller trims the line first. The 6 below is the
  // length of "filter".
  if (!startsWithNoCase(line, "filter")) return std::nullopt;
  const std::string_view rest = trimLeft(line.substr(6));
  // This test separates filter lines from prose: in "Filter Settings file" the next character is
  // 'S', so the line is ignored rather than refused.
  if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == ':')) {
    return std::nullopt;
  }
  return rest;
}

std::optional<double> readPreamp(std::string_view afterKeyword) {
  std::string_view rest = trimLeft(afterKeyword);
  if (rest.empty() || rest.front() != ':') return std::nullopt;
  const std::vector<std::string_view> w = words(rest.substr(1));
  std::size_t at = 0;
  const UnitNumber n = readNumberWithUnit(w, at, "dB");
  // Every word must be used up: "-6.0 dB extra" leaves `at` at 2 of 3 words and is refused. The
  // particular problem is dropped, since the caller reports BadPreamp for all of them.
  if (n.problem || at != w.size()) return std::nullopt;
  return n.value;
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Pads only, never cuts: a text wider than its column is kept whole and pushes the rest of the
// line to the right.
std::string fitted(const std::string& text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

std::string HeldGainText(int raw) {
  const std::string text = RawToText(kKindEqGain, raw);
  // Removes a unit of exactly two characters, so this has to change along with the text RawToText
  // gives for a gain.
  return text.substr(0, text.size() - 2);
}

std::string DescribeError(const FilterTextError& error) {
  std::string why;
  switch (error.problem) {
    case FilterTextProblem::MissingColon:
      why = "no ':' after the filter number";
      break;
    case FilterTextProblem::MissingOnOff:
      why = "neither ON nor OFF after the colon";
      break;
    case FilterTextProblem::UnknownType:
      why = error.detail.empty() ? "no filter type" : "unknown filter type " + quoted(error.detail);
      break;
    case FilterTextProblem::UnknownField:
      why = "unexpected " + quoted(error.detail) + " (only Fc, Gain and Q are read)";
      break;
    case FilterTextProblem::RepeatedField:
      why = quoted(error.detail) + " given twice";
      break;
    case FilterTextProblem::BadNumber:
      why = error.detail.empty() ? "a number is missing" : quoted(error.detail) + " is not a number";
      break;
    case FilterTextProblem::DecimalComma:
      why = quoted(error.detail) + " has a decimal comma; write numbers with a point";
      break;
    case FilterTextProblem::WrongUnit:
      why = "unexpected unit " + quoted(error.detail);
      break;
    case FilterTextProblem::MissingFc:
      why = "no Fc";
      break;
    case FilterTextProblem::MissingGain:
      why = "no Gain";
      break;
    case FilterTextProblem::MissingQ:
      why = "a peaking filter needs a Q";
      break;
    case FilterTextProblem::NotPositive:
      why = error.detail + " must be above 0";
      break;
    case FilterTextProblem::BadPreamp:
      why = "the preamp is not a number of dB";
      break;
  }
  return "Line " + std::to_string(error.line) + " (" + quoted(error.lineText) + "): " + why;
}

FilterTextRead ReadFilterText(std::string_view text) {
  FilterTextRead read;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 0;
  int lastFilterNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t eol = text.find('\n');
    // On a last line without '\n', eol is npos and substr takes all that remains.
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    // Fills in the error and returns a copy of `read`, which still holds the filters and preamp
    // from earlier lines; callers must test ok() before using the text.
    auto refuse = [&](FilterTextProblem problem, std::string detail) {
      read.error = FilterTextError{lineNumber, std::string(line), problem, std::move(detail)};
      return read;
    };
    const std::string_view content = trimLeft(line);
    if (startsWithNoCase(content, "preamp")) {
      const std::optional<double> preamp = readPreamp(content.substr(6));
      if (!preamp) return refuse(FilterTextProblem::BadPreamp, {});
      // A later preamp line replaces an earlier one.
      read.text.preampDb = preamp;
      continue;
    }
    const std::optional<std::string_view> rest = filterLineRest(content);
    if (!rest) continue;

    std::string_view afterNumber = *rest;
    // Used as it stands for a line written "Filter:". After "Filter 5:" such a line becomes number
    // 6, and the first in a text becomes 1.
    int number = lastFilterNumber + 1;
    if (afterNumber.front() != ':') {
      const auto [end, ec] =
          std::from_chars(afterNumber.data(), afterNumber.data() + afterNumber.size(), number);
      // filterLineRest has ensured a leading digit, so this catches a number too large for int.
      if (ec != std::errc()) return refuse(FilterTextProblem::BadNumber, std::string(afterNumber));
      afterNumber = trimLeft(afterNumber.substr(static_cast<std::size_t>(end - afterNumber.data())));
      if (afterNumber.empty() || afterNumber.front() != ':')
        return refuse(FilterTextProblem::MissingColon, {});
    }
    BodyResult body = readFilterBody(afterNumber.substr(1));
    if (body.problem) return refuse(*body.problem, body.detail);
    // Numbers are kept as written, with no check for gaps, repeats or order.
    body.filter.number = number;
    body.filter.line = lineNumber;
    lastFilterNumber = number;
    read.text.filters.push_back(std::move(body.filter));
  }
  return read;
}

std::string WriteFilterText(const std::vector<HeldFilter>& filters, std::optional<double> preampDb) {
  std::string out;
  if (preampDb) {
    char preamp[32];
    const auto end =
        std::to_chars(preamp, preamp + sizeof preamp, *preampDb, std::chars_format::fixed, 1).ptr;
    out += "Preamp: " + std::string(preamp, end) + " dB\n";
  }
  int number = 0;
  for (const HeldFilter& f : filters) {
    // Counts None and OFF filters too, so the number is the position in the list, from 1.
    ++number;
    std::string type;
    std::string q;
    switch (f.kind) {
      case FilterKind::None:
        type = "None";
        break;
      case FilterKind::Peaking:
        type = "PK";
        break;
      case FilterKind::LowShelf:
        type = "LSC";
        break;
      case FilterKind::HighShelf:
        type = "HSC";
        break;
      case FilterKind::HighPass:
      case FilterKind::LowPass:
        type = f.kind == FilterKind::HighPass ? "HP" : "LP";
        // Only these two types are written with a Q. For the others q stays empty, which also
        // keeps the type at HP or LP.
        if (f.crossoverType == kCrossover12dbBessel) q = "0.577";
        if (f.crossoverType == kCrossover12dbLinkRiley) q = "0.500";
        if (!q.empty()) type += 'Q';
        break;
    }
    std::string line = "Filter " + fitted(std::to_string(number), 2, true) + ": " +
                       fitted(f.on ? "ON" : "OFF", 3, false) + " " + type;
    if (f.kind != FilterKind::None) {
      // Padding the start of the line to 23 characters puts Fc in the same column for each type:
      // "Filter  1: ON  PK" has 17 characters, and with "LSC" 18.
      line = fitted(line, 23, false) + " Fc " + fitted(frequencyText(f.frequency), 6, true) + " Hz";
    }
    if (isEqKind(f.kind)) {
      line += "  Gain " + fitted(HeldGainText(f.gain), 5, true) + " dB";
      // The index is clamped so that a value outside the table cannot read past its ends.
      q = QTable[clampIndex(f.q, QTable.size())].text;
    }
    if (!q.empty()) line += "  Q " + q;
    out += line + "\n";
  }
  return out;
}

}  // namespace sonexa::presets
