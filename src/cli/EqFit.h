// The console tool's `eq fit`: reads the measurement and target files, builds the fit of one EQ page (every
// band free and flat without the processor, the page's flat and bypassed bands with it), and turns the
// result into the words to write, the filter text and the printed report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autoeq/AutoEq.h"
#include "cli/CommandLine.h"
#include "presets/EqImport.h"

namespace sonexa::cli {

// Smoothing of the measurement before a fit, as a fraction of an octave.
inline constexpr int kFitSmoothing = 12;

// The files of a fit, read and checked.
struct EqFitFiles {
  autoeq::Curve measurement;  // smoothed
  autoeq::Target target;
};

struct EqFitFilesRead {
  std::optional<EqFitFiles> files;
  std::string error;  // one line naming the file and, where it has one, the line
};

// Reads the MEASUREMENT file (and the --target file); refused files give the reason.
EqFitFilesRead ReadEqFitFiles(const EqFitOptions& options);

// The request for a page. Without an image every band of the page is free and flat; with one, the bands
// the page shows are read from its view image and those that are flat or bypassed are free.
autoeq::FitRequest BuildFitRequest(const EqFitOptions& options, const EqFitFiles& files, int pageBlock,
                                   const ParameterImage* image);

// The words that make the page hold the fit: every field of every band that changed, at page addresses,
// in ascending address order.
std::vector<presets::EqWrite> FitWrites(int pageBlock, const autoeq::FitRequest& request,
                                        const autoeq::FitResult& result);

// The fitted bands as filter text (the form eq import reads), numbered from 1 in band order.
std::string FitFilterText(const autoeq::FitResult& result);

// The report: one line per fitted band and the RMS summary, or one JSON object with "bands",
// "rms_before", "rms_after" and the rest.
std::string FitReport(Page page, const EqFitOptions& options, const autoeq::FitResult& result, bool json,
                      std::optional<int> writes);

// The exit status of a fit that was refused: 3 when the files cannot serve (the measurement does not cover
// the range, the target is unusable), 1 otherwise.
int FitRefusalStatus(const autoeq::FitError& error);

// eq fit without the processor: reads the files, fits every band of the page as free and flat, writes
// --output and sets the report. Returns the exit status; `error` holds the reason of a refusal.
int FitOffline(const Command& command, std::string& report, std::string& error);

}  // namespace sonexa::cli
