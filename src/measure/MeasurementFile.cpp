// Reading and writing measurement and calibration files. Every line is split on its own: a line that
// holds a semicolon is split there and a comma in it is a decimal comma; a line of several fields
// between blanks (spaces or tabs), none of them starting or ending in a comma, is split on the blanks
// (decimal commas allowed); anything else is split on commas, with decimal points.

#include "measure/MeasurementFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace sonexa::measure {
namespace {

// Parses frequency response text into a Measurement, applies a calibration curve and writes a
// measurement back out. Both kinds of input go through ReadPoints(), which trims each line, drops
// comments, splits the rest, lets one header row assign the columns and then demands positive,
// strictly rising frequencies. The first bad line ends the read with its number and the offending
// text, so no partial curve is returned. The writer emits its headings as comment lines and its
// columns in the reader's default order, which is what lets the reader take the file back.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The separator decides how a comma inside a field is read, so the flag travels with the fields to
// ParseNumber().
struct SplitLine {
  std::vector<std::string_view> fields;
  bool decimalComma = false;
};

// Fields between runs of blanks (spaces, tabs).
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Fields between single separator characters, trimmed; a trailing empty field is not a column.
std::vector<std::string_view> SplitChar(std::string_view s, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(separator, start);
    // Empty fields between separators are kept so that later columns hold their index: "20;;5"
    // gives three fields, the second one empty.
    out.push_back(Trim(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  // "20;-3;" gives two fields, not three.
  if (out.size() > 1 && out.back().empty()) out.pop_back();
  return out;
}

SplitLine Split(std::string_view line) {
  SplitLine out;
  if (line.find(';') != std::string_view::npos) {
    out.fields = SplitChar(line, ';');
    out.decimalComma = true;
    return out;
  }
  std::vector<std::string_view> blanks = SplitBlanks(line);
  // "20 -3,5" stays split on the blank and reads as 20 and -3.5, while "20, -3.5" and "20,-3.5"
  // are split on the comma. Looking at front() and back() is allowed because SplitBlanks() yields
  // no empty field.
  const bool commaSeparated =
      line.find(',') != std::string_view::npos &&
      (blanks.size() < 2 || std::any_of(blanks.begin(), blanks.end(), [](std::string_view f) {
         return f.back() == ',' || f.front() == ',';
       }));
  if (commaSeparated) {
    out.fields = SplitChar(line, ',');
  } else {
    out.fields = std::move(blanks);
    out.decimalComma = true;
  }
  return out;
}

// A finite decimal number taking up the whole field ("+1.5e3", "-3,25" with decimal commas).
std::optional<double> ParseNumber(std::string_view field, bool decimalComma) {
  std::string s(field);
  // A field that also holds a point, such as "1.234,5", becomes "1.234.5" and is refused below,
  // because parsing stops before its end.
  if (decimalComma) std::replace(s.begin(), s.end(), ',', '.');
  std::string_view v(s);
  // std::from_chars accepts a leading minus but no leading plus.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  // The first character must fit a number because std::from_chars would also take "inf" and "nan";
  // "-inf" gets past here and is caught by the isfinite test.
  if (v.empty() ||
      !(std::isdigit(static_cast<unsigned char>(v.front())) || v.front() == '-' || v.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  if (ec != std::errc() || ptr != v.data() + v.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Expects a trimmed line; a blank line counts as a comment, so empty lines may stand anywhere in a
// file.
bool IsComment(std::string_view line) {
  return line.empty() || line.front() == '*' || line.front() == '#' || line.starts_with("//");
}

// A header row starts with a field that is no number but holds letters ("Freq(Hz)", "\"Frequency\"").
bool LooksLikeHeader(const SplitLine& split) {
  if (split.fields.empty()) return false;
  const std::string_view f = split.fields.front();
  // The letter test keeps a row such as "--- ---" from passing as a header; it goes on to the
  // number check and is reported there.
  return !ParseNumber(f, split.decimalComma) &&
         std::any_of(f.begin(), f.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

std::string Unquote(std::string_view f) {
  // Blanks are trimmed both outside and inside the quotes, and the lower case lets the header
  // names be compared in one spelling.
  f = Trim(f);
  if (f.size() >= 2 && (f.front() == '"' || f.front() == '\'') && f.back() == f.front())
    f = f.substr(1, f.size() - 2);
  return Lower(Trim(f));
}

// The defaults are the layout of a file without a header row: frequency, magnitude, then an
// optional phase.
struct Columns {
  std::size_t frequency = 0, magnitude = 1, phase = 2;
  bool phaseNamed = false;
  bool fromHeader = false;
};

MeasurementReadResult Fail(FileProblem problem, int line, std::string detail = {}) {
  MeasurementReadResult r;
  r.error = {problem, line, std::move(detail)};
  return r;
}

MeasurementReadResult ReadPoints(std::string_view text, std::string name, bool calibration) {
  Measurement m;
  m.name = std::move(name);
  Columns columns;
  // Cleared by a single point without phase, since phaseDeg must either match the frequencies one
  // to one or stay empty.
  bool allPhase = true;
  std::vector<double> phase;
  int lineNo = 0;
  bool sawData = false;
  std::size_t pos = 0;
  if (text.starts_with("\xEF\xBB\xBF")) pos = 3;  // a UTF-8 byte-order mark
  // The test includes the end position, so empty text still makes one pass as a blank line and
  // then ends as NoPoints.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    std::string_view line = Trim(raw);
    if (IsComment(line)) {
      if (end == text.size()) break;
      continue;
    }
    if (calibration && !sawData) {
      std::string lower = Lower(line);
      // The sensitivity line may be quoted, so leading quotes are skipped before its 11 characters
      // are compared. It is accepted only ahead of the first data row.
      const std::size_t start = lower.find_first_not_of("\"'");
      if (start != std::string::npos && lower.compare(start, 11, "sens factor") == 0) continue;
    }
    const SplitLine split = Split(line);
    // Only one header is taken, and only before data. Headings inside a comment line never get
    // here, so such a file keeps the default columns.
    if (!sawData && !columns.fromHeader && LooksLikeHeader(split)) {
      // A header row names the columns: frequency ("freq", "hz"), magnitude ("spl", "mag", "db",
      // "level", "gain", "amplitude", "response"), phase ("phase", "deg").
      columns = Columns{};
      columns.fromHeader = true;
      std::optional<std::size_t> f, mag, ph;
      for (std::size_t i = 0; i < split.fields.size(); ++i) {
        const std::string h = Unquote(split.fields[i]);
        // Each role goes to the first field that matches, and a field fills one role at most.
        // "Freq(Hz),SPL(dB),Phase(deg)" gives frequency 0, magnitude 1 and phase 2, in whatever
        // order the columns stand.
        if (!f && (h.find("freq") != std::string::npos || h == "hz" || h == "f" || h == "f(hz)")) {
          f = i;
        } else if (!ph && (h.find("phase") != std::string::npos || h.find("deg") != std::string::npos)) {
          ph = i;
        } else if (!mag && (h.find("spl") != std::string::npos || h.find("mag") != std::string::npos ||
                            h.find("db") != std::string::npos || h.find("level") != std::string::npos ||
                            h.find("gain") != std::string::npos || h.find("ampl") != std::string::npos ||
                            h.find("response") != std::string::npos ||
                            h.find("offset") != std::string::npos || h.find("corr") != std::string::npos)) {
          mag = i;
        }
      }
      if (!f) return Fail(FileProblem::NoFrequencyColumn, lineNo, std::string(line));
      if (!mag) return Fail(FileProblem::NoMagnitudeColumn, lineNo, std::string(line));
      columns.frequency = *f;
      columns.magnitude = *mag;
      columns.phaseNamed = ph.has_value();
      columns.phase = ph.value_or(0);
      if (end == text.size()) break;
      continue;
    }
    const std::size_t need = std::max(columns.frequency, columns.magnitude) + 1;
    if (split.fields.size() < need) return Fail(FileProblem::MissingColumn, lineNo, std::string(line));
    for (std::size_t i = 0; i < split.fields.size(); ++i) {
      if (columns.fromHeader && i != columns.frequency && i != columns.magnitude &&
          !(columns.phaseNamed && i == columns.phase))
        continue;  // a named file may carry other columns (coherence, distortion) in any form
      // Without a header only the first three fields are checked, and anything further right is
      // ignored. In a calibration file the third must still be a number, although it is not kept.
      if (!columns.fromHeader && i > 2) break;
      if (!ParseNumber(split.fields[i], split.decimalComma))
        return Fail(FileProblem::NotANumber, lineNo, std::string(split.fields[i]));
    }
    // Both fields passed the loop above, so the optionals hold a value here.
    const double f = *ParseNumber(split.fields[columns.frequency], split.decimalComma);
    const double db = *ParseNumber(split.fields[columns.magnitude], split.decimalComma);
    if (f <= 0)
      return Fail(FileProblem::FrequencyNotPositive, lineNo, std::string(split.fields[columns.frequency]));
    // Equal neighbours are refused as well: a second 1000 after 1000 fails, and so does a file
    // sorted downwards. Interpolating between points relies on this order.
    if (!m.frequencyHz.empty() && f <= m.frequencyHz.back())
      return Fail(FileProblem::FrequencyNotRising, lineNo, std::string(split.fields[columns.frequency]));
    m.frequencyHz.push_back(f);
    m.magnitudeDb.push_back(db);
    const bool hasPhase = columns.fromHeader ? columns.phaseNamed : split.fields.size() >= 3;
    if (hasPhase && !calibration) {
      phase.push_back(*ParseNumber(split.fields[columns.fromHeader ? columns.phase : 2], split.decimalComma));
    } else {
      allPhase = false;
    }
    sawData = true;
    if (end == text.size()) break;
  }
  if (m.frequencyHz.empty()) return Fail(FileProblem::NoPoints, 0);
  if (allPhase && !calibration) m.phaseDeg = std::move(phase);
  MeasurementReadResult r;
  r.measurement = std::move(m);
  return r;
}

// Reads the bytes unchanged; the carriage return of a CRLF line ending is removed later by Trim().
std::optional<std::string> Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  // Only the input stream is checked. An empty file sets the fail bit on the string stream, yet it
  // must come back as empty text so that the parser can report NoPoints.
  if (in.bad()) return std::nullopt;
  return s.str();
}

}  // namespace

MeasurementReadResult ReadMeasurementText(std::string_view text, std::string name) {
  return ReadPoints(text, std::move(name), false);
}

MeasurementReadResult ReadMeasurementFile(const std::filesystem::path& path) {
  const auto text = Slurp(path);
  if (!text) return Fail(FileProblem::CannotOpen, 0, path.string());
  // The name comes from the file name without its last extension, so "left.txt" is called "left";
  // a name comment inside the file is not read.
  return ReadMeasurementText(*text, path.stem().string());
}

MeasurementReadResult ReadCalibrationText(std::string_view text, std::string name) {
  return ReadPoints(text, std::move(name), true);
}

MeasurementReadResult ReadCalibrationFile(const std::filesystem::path& path) {
  const auto text = Slurp(path);
  if (!text) return Fail(FileProblem::CannotOpen, 0, path.string());
  return ReadCalibrationText(*text, path.stem().string());
}

// Subtracts the calibration curve in place: where it reads +2 dB, a measured 80 dB becomes 78 dB.
// Phase is left alone. Outside the calibrated range its end values go on applying, as
// MagnitudeAt() is flat there.
void ApplyCalibration(Measurement& m, const Measurement& calibration) {
  // MagnitudeAt() needs at least one point, so an empty calibration changes nothing.
  if (calibration.frequencyHz.empty()) return;
  for (std::size_t i = 0; i < m.frequencyHz.size(); ++i)
    m.magnitudeDb[i] -= MagnitudeAt(calibration, m.frequencyHz[i]);
}

std::string WriteMeasurementText(const Measurement& m) {
  // Phase is written only with exactly one value per frequency; otherwise the column is left out
  // for the whole file.
  const bool phase = m.phaseDeg.size() == m.frequencyHz.size() && !m.phaseDeg.empty();
  std::string out;
  out += "* Measurement data measured by Sonexa\n";
  out += "* Name: " + m.name + "\n";
  out += phase ? "* Freq(Hz) SPL(dB) Phase(degrees)\n" : "* Freq(Hz) SPL(dB)\n";
  char buf[96];
  for (std::size_t i = 0; i < m.frequencyHz.size(); ++i) {
    // A point at 1000 Hz, -3.25 dB and 45 degrees becomes "1000 -3.250 45.00".
    int n = phase ? std::snprintf(buf, sizeof buf, "%.7g %.3f %.2f\n", m.frequencyHz[i], m.magnitudeDb[i],
                                  m.phaseDeg[i])
                  : std::snprintf(buf, sizeof buf, "%.7g %.3f\n", m.frequencyHz[i], m.magnitudeDb[i]);
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// Writes to a neighbouring ".part" file and renames it over the target, so an existing measurement
// stays whole until the new text is complete. Errors carry the target path, not the temporary one.
FileError WriteMeasurementFile(const std::filesystem::path& path, const Measurement& m) {
  const std::string text = WriteMeasurementText(m);
  std::filesystem::path temp = path;
  temp += ".part";
  {
    // The inner scope closes the stream before the rename, which some platforms refuse for an open
    // file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return {FileProblem::CannotWrite, 0, path.string()};
    out << text;
    // Buffered text may only fail once it reaches the disk, so it is flushed before the state is
    // tested.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return {FileProblem::CannotWrite, 0, path.string()};
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // This call overwrites ec, which does no harm because the result returned next does not use
    // it.
    std::filesystem::remove(temp, ec);
    return {FileProblem::CannotWrite, 0, path.string()};
  }
  return {};
}

}  // namespace sonexa::measure
