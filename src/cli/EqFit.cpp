// `eq fit` of the console tool; see EqFit.h.
#include "cli/EqFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autoeq/PageFit.h"
#include "cli/JsonText.h"
#include "measure/MeasurementFile.h"
#include "measure/Smoothing.h"
#include "model/ParameterMap.h"
#include "model/ValueTables.h"
#include "presets/FilterText.h"
#include "presets/ParameterFolder.h"

namespace sonexa::cli {

namespace {

// Carries an `eq fit` from its files to words, filter text and a report. FitOffline shows the
// order of calls: ReadEqFitFiles yields curves or a one-line error, BuildFitRequest joins them
// with the option values, autoeq::FitEq solves the request, and the result goes through
// FitFilterText into --output and through FitReport into the report. FitWrites is not on that
// path; it needs the request as well as the result. Band indices count from 0 inside the request
// and the result, and are printed from 1.
std::string FileErrorText(const std::string& path, const measure::FileError& error) {
  std::string why;
  switch (error.problem) {
    case measure::FileProblem::CannotOpen:
      why = "cannot be read";
      break;
    case measure::FileProblem::NoPoints:
      why = "holds no points";
      break;
    case measure::FileProblem::NotANumber:
      why = "not a number";
      break;
    case measure::FileProblem::MissingColumn:
      why = "fewer than two columns";
      break;
    case measure::FileProblem::NoFrequencyColumn:
      why = "no frequency column";
      break;
    case measure::FileProblem::NoMagnitudeColumn:
      why = "no magnitude column";
      break;
    case measure::FileProblem::FrequencyNotPositive:
      why = "a frequency not above 0";
      break;
    case measure::FileProblem::FrequencyNotRising:
      why = "frequencies do not rise";
      break;
    default:
      why = "unreadable";
      break;
  }
  std::string text = path + ": ";
  // A line of 0 or less means the trouble has no single line, so the text goes straight to the
  // reason.
  if (error.line > 0) text += "line " + std::to_string(error.line) + ": ";
  text += why;
  if (!error.detail.empty()) text += " (" + JsonString(error.detail) + ")";
  return text;
}

// The format must take exactly one double; a result longer than 47 characters is cut.
std::string Number(double value, const char* format) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The clamp keeps the index within 0..3, so an odd type shows a neighbouring name instead of
// reading outside the list.
const std::string& TypeText(int type) {
  return ItemTexts(ItemList::BandType)[static_cast<std::size_t>(std::clamp(type, 0, 3))];
}

// A band holds separate Q settings for shelf and peak, and the type decides which one counts: 2
// and 3 are the shelves. The result is an index into QTable, not a Q value.
int QIndexOf(const EqBand& band) {
  return band.type >= 2 ? band.shelfQ : band.peakQ;
}

}  // namespace

// On a refusal `files` stays empty and `error` is set, so callers test `files` before using it.
EqFitFilesRead ReadEqFitFiles(const EqFitOptions& options) {
  EqFitFilesRead read;
  const measure::MeasurementReadResult measured = measure::ReadMeasurementFile(options.measurement);
  if (!measured.ok()) {
    read.error = FileErrorText(options.measurement, measured.error);
    return read;
  }
  EqFitFiles files;
  // Only the measurement is smoothed, to 1/12 octave; a target file is used as read.
  files.measurement = measure::Smooth(*measured.measurement, kFitSmoothing);
  // A target file takes precedence over the house curve. With neither, the target keeps its
  // default.
  if (!options.targetFile.empty()) {
    const measure::MeasurementReadResult target = measure::ReadMeasurementFile(options.targetFile);
    if (!target.ok()) {
      read.error = FileErrorText(options.targetFile, target.error);
      return read;
    }
    files.target.kind = autoeq::TargetKind::File;
    files.target.file = *target.measurement;
  } else if (options.house) {
    files.target.kind = autoeq::TargetKind::House;
    // The four doubles are matched by position, so a change of order would still compile but give
    // another curve.
    files.target.house = {options.bassDb, options.bassHz, options.trebleDbPerOctave, options.trebleHz};
  }
  read.files = std::move(files);
  return read;
}

// A block that is no EQ page gives a request without bands and a gain floor of 0.
autoeq::FitRequest BuildFitRequest(const EqFitOptions& options, const EqFitFiles& files, int pageBlock,
                                   const ParameterImage* image) {
  autoeq::FitRequest request;
  request.measurement = files.measurement;
  request.target = files.target;
  const presets::EqPage* page = presets::FindEqPage(pageBlock);
  const int count = page ? page->bandCount() : 0;
  for (int band = 0; band < count; ++band) {
    autoeq::FitBand b;
    if (image) {
      b.values = ViewEqBand(*image, pageBlock, band);
      // Bands in use go into the request too, marked as not free, so that a position in
      // request.bands is also the band's index on the page.
      b.free = autoeq::IsFlat(b.values);
    } else {
      b.values = EqBand{1, 100, 120, 16, 10};
      b.free = true;
    }
    request.bands.push_back(b);
  }
  request.settings.lowHz = options.lowHz;
  request.settings.highHz = options.highHz;
  // -1 passes through unchanged and stands for every free band.
  request.settings.maxBands = options.bands;
  request.settings.maxBoostDb = options.maxBoostDb;
  request.settings.gainFloor = page ? page->gainFloor() : 0;
  return request;
}

// Pass the same request that produced the result: its bands hold the values from before the fit,
// against which changes are found.
std::vector<presets::EqWrite> FitWrites(int pageBlock, const autoeq::FitRequest& request,
                                        const autoeq::FitResult& result) {
  return autoeq::PageFitWrites(pageBlock, request.bands, result);
}

// Only fitted bands are listed; bands that were already in use on the page do not appear.
// Frequency, gain and Q are copied in the band's own held form, without conversion to Hz or dB.
std::string FitFilterText(const autoeq::FitResult& result) {
  std::vector<presets::HeldFilter> filters;
  for (int b : result.fittedBands) {
    const EqBand& band = result.bands[static_cast<std::size_t>(b)];
    presets::HeldFilter f;
    f.kind = band.type == 2   ? presets::FilterKind::LowShelf
             : band.type == 3 ? presets::FilterKind::HighShelf
                              : presets::FilterKind::Peaking;
    f.frequency = band.frequency;
    f.gain = band.gain;
    f.q = QIndexOf(band);
    filters.push_back(f);
  }
  return presets::WriteFilterText(filters);
}

// `writes` is empty when nothing was applied. A count of 0 still means applied: the text says
// "wrote 0 words" and the JSON has "applied" true. The text form ends without a line break.
std::string FitReport(Page page, const EqFitOptions& options, const autoeq::FitResult& result, bool json,
                      std::optional<int> writes) {
  // The range comes from the result, not from the options, so it is the one the fit reports for
  // its RMS figures.
  const std::string rangeText = Number(result.lowHz, "%.1f") + " .. " + Number(result.highHz, "%.1f") + " Hz";
  if (!json) {
    std::string text;
    for (int b : result.fittedBands) {
      const EqBand& band = result.bands[static_cast<std::size_t>(b)];
      text += "band " + std::to_string(b + 1) + ": " + TypeText(band.type) + " " +
              frequencyText(band.frequency) + " Hz, " + presets::HeldGainText(band.gain) + " dB, Q " +
              QTable[std::size_t(QIndexOf(band))].text + "\n";
    }
    // An empty fit is a success, and the RMS summary still follows.
    if (result.fittedBands.empty()) text += "no band helps: the response already meets the target\n";
    text += "RMS " + Number(result.rmsBeforeDb, "%.2f") + " dB -> " + Number(result.rmsAfterDb, "%.2f") +
            " dB over " + rangeText + "; largest deviation " + Number(result.maxDeviationDb, "%+.2f") +
            " dB at " + Number(result.maxDeviationHz, "%.1f") + " Hz";
    if (writes) text += "\nwrote " + std::to_string(*writes) + " words to " + std::string(InfoOf(page).name);
    if (!options.output.empty()) text += "\nfilters written to " + options.output;
    return text;
  }
  std::string bands = "[";
  for (int b : result.fittedBands) {
    const EqBand& band = result.bands[static_cast<std::size_t>(b)];
    // A size above 1 means an object already follows the opening bracket, so a comma is due.
    if (bands.size() > 1) bands += ",";
    bands += JsonObject({{"band", std::to_string(b + 1)},
                         {"type", JsonString(TypeText(band.type))},
                         {"frequency", frequencyText(band.frequency)},
                         {"gain", presets::HeldGainText(band.gain)},
                         {"q", QTable[std::size_t(QIndexOf(band))].text}});
  }
  bands += "]";
  std::vector<std::pair<std::string, std::string>> members = {
      {"page", JsonString(InfoOf(page).name)},
      {"bands", bands},
      {"rms_before", Number(result.rmsBeforeDb, "%.3f")},
      {"rms_after", Number(result.rmsAfterDb, "%.3f")},
      {"max_deviation", Number(result.maxDeviationDb, "%.3f")},
      {"max_deviation_hz", Number(result.maxDeviationHz, "%.1f")},
      {"range", "[" + Number(result.lowHz, "%.1f") + "," + Number(result.highHz, "%.1f") + "]"},
      {"applied", writes ? "true" : "false"}};
  if (writes) members.push_back({"writes", std::to_string(*writes)});
  if (!options.output.empty()) members.push_back({"output", JsonString(options.output)});
  return JsonObject(members);
}

// Any problem not listed counts as a usage error, including one added later.
int FitRefusalStatus(const autoeq::FitError& error) {
  switch (error.problem) {
    case autoeq::FitProblem::NoMeasurement:
    case autoeq::FitProblem::RangeNotMeasured:
    case autoeq::FitProblem::BadTarget:
      return kExitFile;
    default:
      return kExitUsage;
  }
}

// command.page must be set, as it is dereferenced without a test. `report` is set only on success
// and `error` only on a refusal.
int FitOffline(const Command& command, std::string& report, std::string& error) {
  const EqFitOptions& options = command.fit;
  const EqFitFilesRead read = ReadEqFitFiles(options);
  if (!read.files) {
    error = read.error;
    return kExitFile;
  }
  const int block = InfoOf(*command.page).templateBlock;
  const autoeq::FitRequest request = BuildFitRequest(options, *read.files, block, nullptr);
  const autoeq::FitResult result = autoeq::FitEq(request);
  if (!result.ok()) {
    error = options.measurement + ": " + autoeq::DescribeFitError(*result.error);
    return FitRefusalStatus(*result.error);
  }
  // Saving comes before the report because the report states that the filters were written; a
  // failed save returns with `report` untouched.
  if (!options.output.empty()) {
    const presets::SaveResult saved = presets::WriteFileAtomically(options.output, FitFilterText(result));
    if (saved.status != presets::SaveStatus::Saved) {
      error = "filter text not saved: " + saved.detail;
      return kExitFile;
    }
  }
  report = FitReport(*command.page, options, result, command.json, std::nullopt);
  return kExitDone;
}

}  // namespace sonexa::cli
