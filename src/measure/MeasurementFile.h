// Measurement and microphone-calibration files: the text export of common measurement programs ("*"
// comment lines; frequency, magnitude and optionally phase separated by spaces, tabs, commas or
// semicolons; decimal point or decimal comma), FRD files, and CSV with a header row naming its columns.
// A file is read whole or not at all: any fault gives its line and kind, and no measurement.

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "measure/Measurement.h"

namespace sonexa::measure {

enum class FileProblem {
  None,
  CannotOpen,         // the file cannot be read at all
  NoPoints,           // nothing but comments and blank lines
  NotANumber,         // a field that should be a number is not one (detail: the field)
  MissingColumn,      // a data line with fewer fields than frequency and magnitude
  NoFrequencyColumn,  // a header row names no frequency column
  NoMagnitudeColumn,  // a header row names no magnitude column
  FrequencyNotPositive,
  FrequencyNotRising,  // a frequency at or below the one before it
  CannotWrite,
};

struct FileError {
  FileProblem problem = FileProblem::None;
  int line = 0;        // 1-based line of the fault, 0 when it concerns the whole file
  std::string detail;  // the offending field, when there is one
};

struct MeasurementReadResult {
  std::optional<Measurement> measurement;  // set exactly when error.problem is None
  FileError error;
  bool ok() const { return measurement.has_value(); }
};

// Reads the text of a measurement file of any of the forms above; name becomes the measurement's name.
MeasurementReadResult ReadMeasurementText(std::string_view text, std::string name);
// Reads a file; the measurement is named after the file's stem.
MeasurementReadResult ReadMeasurementFile(const std::filesystem::path& path);

// A calibration file: frequency and dB offset per line; a first line "Sens Factor =..." (with or without
// quotes, as microphone makers ship it) and "*" comments are allowed. The result's magnitude holds the
// offsets.
MeasurementReadResult ReadCalibrationText(std::string_view text, std::string name);
MeasurementReadResult ReadCalibrationFile(const std::filesystem::path& path);

// Removes the microphone's own response: every magnitude less the calibration offset at its frequency
// (interpolated over log frequency, held flat beyond the calibration's ends).
void ApplyCalibration(Measurement& m, const Measurement& calibration);

// The text form: "*" comment lines naming the measurement and the columns, then one point per line
// ("frequency magnitude" or "frequency magnitude phase", decimal point, space separated).
std::string WriteMeasurementText(const Measurement& m);
// Writes the text form beside the target and renames it into place, so a failed write leaves no file
// and never a half-written one. Returns an error with problem CannotWrite on failure.
FileError WriteMeasurementFile(const std::filesystem::path& path, const Measurement& m);

}  // namespace sonexa::measure
