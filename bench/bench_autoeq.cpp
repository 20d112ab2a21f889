// The automatic EQ: the speed of a 15-band fit over 20 Hz - 20 kHz, and (with --compare) its quality
// against a continuous least-squares parametric fit (GSL's Levenberg-Marquardt on free frequency, gain
// and Q) rounded afterwards to the processor's tables, on the synthesised measurements of AutoEqCases.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "AutoEqCases.h"
#include "autoeq/AutoEq.h"
#include "graph/FilterResponse.h"
#include "presets/EqImport.h"

#ifdef SONEXA_BENCH_GSL
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>
#endif

using namespace sonexa;

namespace {

void BM_fit_15_bands_full_range(benchmark::State& state) {
  const std::vector<bench::AutoEqCase> cases = bench::AutoEqCases();
  // The position in the list selects the case, so this index depends on the order in
  // AutoEqCases().
  const bench::AutoEqCase& speaker = cases[4];  // 15 bands, 20 Hz - 20 kHz
  for (auto _ : state) {
    const autoeq::FitResult r = autoeq::FitEq(speaker.request);
    benchmark::DoNotOptimize(r.rmsAfterDb);
  }
  // One more fit outside the timed loop supplies the counters, so filling them costs the
  // measurement nothing.
  const autoeq::FitResult r = autoeq::FitEq(speaker.request);
  state.counters["points"] = double(r.frequencyHz.size());
  state.counters["points_per_octave"] = autoeq::GridPointsPerOctave();
  state.counters["bands"] = double(r.fittedBands.size());
}
// Process CPU time includes the work of every thread, while wall time decides how many iterations
// run.
BENCHMARK(BM_fit_15_bands_full_range)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Case 7 differs from the speaker case in its house target and its 6 dB boost limit, with the same
// band count and range.
void BM_fit_15_bands_house_curve(benchmark::State& state) {
  const std::vector<bench::AutoEqCase> cases = bench::AutoEqCases();
  for (auto _ : state) benchmark::DoNotOptimize(autoeq::FitEq(cases[7].request).rmsAfterDb);
}
BENCHMARK(BM_fit_15_bands_house_curve)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Case 0 covers only 20-500 Hz, which shows the cost of a smaller fit.
void BM_fit_10_bands_room(benchmark::State& state) {
  const std::vector<bench::AutoEqCase> cases = bench::AutoEqCases();
  for (auto _ : state) benchmark::DoNotOptimize(autoeq::FitEq(cases[0].request).rmsAfterDb);
}
BENCHMARK(BM_fit_10_bands_room)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

#ifdef SONEXA_BENCH_GSL

// The continuous model: each band at a real-valued frequency, gain and Q, by the graph's prototypes placed
// at a fractional column.
struct ContinuousBand {
  // Type 1 is a peak, 2 a low shelf and 3 a high shelf.
  int type = 1;
  double hz = 1000, gainDb = 0, q = 1;
};

// The prototype is centred on column kBaseWidth / 2. Adding the distance in columns between hz and
// the band's own frequency slides it into place, so hz == b.hz reads the centre column.
double ContinuousDb(const ContinuousBand& b, double hz) {
  return graph::BandPrototypeAt(
      b.type, float(b.gainDb), float(b.q),
      graph::kBaseWidth / 2 + graph::FreqToBaseColumn(hz) - graph::FreqToBaseColumn(b.hz));
}

// This is shared by the fit and its GSL callbacks. The grid is borrowed and must outlive the
// problem; types holds one entry per band and fixes how many parameters Decode reads.
struct Problem {
  const autoeq::FitResult* grid;  // frequencies, measurement and target of the fit
  std::vector<int> types;
  double lowHz, highHz, gainLow, gainHigh;
};

// The largest boost holds for the sum of the bands, as in Sonexa's fit: a penalty residual at every graph
// column (10 Hz - 24 kHz) where the sum rises above the limit.
constexpr double kPenaltyWeight = 30.0;
double ColumnHz(std::size_t c) {
  return graph::BaseColumnToFreq(double(c));
}
// The residual vector holds one row per grid frequency, followed by this many penalty rows.
constexpr std::size_t kPenaltyRows = graph::kCurveSize;

// Unconstrained parameters -> bounded band values (smooth maps, so LM sees no walls).
double Squash(double u, double lo, double hi) {
  // u = 0 gives the middle of the range, and large values of either sign approach its ends. For
  // gains from -24 to 3 dB, u = 0 gives -10.5 dB.
  return lo + (hi - lo) * 0.5 * (1.0 + std::tanh(u));
}
double Unsquash(double v, double lo, double hi) {
  // The clamp keeps atanh finite when a value sits on a bound; u then stops near 7.25 in size. hi
  // must be greater than lo.
  const double t = std::clamp(2.0 * (v - lo) / (hi - lo) - 1.0, -0.999999, 0.999999);
  return std::atanh(t);
}

// Each band takes three consecutive parameters: frequency, gain and Q. Frequency and Q are mapped
// in the log domain, so equal moves mean equal ratios. The type is not fitted but comes from
// p.types.
std::vector<ContinuousBand> Decode(const Problem& p, const gsl_vector* x) {
  std::vector<ContinuousBand> bands;
  for (std::size_t b = 0; b < p.types.size(); ++b) {
    ContinuousBand band;
    band.type = p.types[b];
    band.hz = std::exp(Squash(gsl_vector_get(x, 3 * b), std::log(p.lowHz), std::log(p.highHz)));
    band.gainDb = Squash(gsl_vector_get(x, 3 * b + 1), p.gainLow, p.gainHigh);
    // Peaks may reach a Q of 128 but shelves only 1.6. Encode uses the same bounds; if the two
    // differed, a start would decode to other bands than it was made from.
    band.q =
        std::exp(Squash(gsl_vector_get(x, 3 * b + 2), std::log(0.4), std::log(band.type == 1 ? 128.0 : 1.6)));
    bands.push_back(band);
  }
  return bands;
}

// The inverse of Decode, apart from values at the bounds, which the clamp in Unsquash pulls
// slightly inwards.
void Encode(const Problem& p, const std::vector<ContinuousBand>& bands, gsl_vector* x) {
  for (std::size_t b = 0; b < bands.size(); ++b) {
    gsl_vector_set(x, 3 * b, Unsquash(std::log(bands[b].hz), std::log(p.lowHz), std::log(p.highHz)));
    gsl_vector_set(x, 3 * b + 1, Unsquash(bands[b].gainDb, p.gainLow, p.gainHigh));
    gsl_vector_set(x, 3 * b + 2,
                   Unsquash(std::log(bands[b].q), std::log(0.4), std::log(bands[b].type == 1 ? 128.0 : 1.6)));
  }
}

// The error is taken about its own mean, as Sonexa's fit takes it: the target's level follows the
// corrected response, so neither fit spends bands on the overall level.
int Residuals(const gsl_vector* x, void* data, gsl_vector* f) {
  const Problem& p = *static_cast<const Problem*>(data);
  const std::vector<ContinuousBand> bands = Decode(p, x);
  const std::size_t n = p.grid->frequencyHz.size();
  double mean = 0;
  for (std::size_t k = 0; k < n; ++k) {
    // The bands are added to measurement minus target in dB, which gives the error left after
    // correction.
    double v = p.grid->measurementDb[k] - p.grid->targetDb[k];
    for (const ContinuousBand& b : bands) v += ContinuousDb(b, p.grid->frequencyHz[k]);
    gsl_vector_set(f, k, v);
    mean += v / double(n);
  }
  // The mean is known only after the first pass, hence the second one. Errors of 5, 7 and 9 dB
  // become -2, 0 and 2.
  for (std::size_t k = 0; k < n; ++k) gsl_vector_set(f, k, gsl_vector_get(f, k) - mean);
  // These rows follow the n error rows. A sum 0.1 dB over the limit gives a residual of 3, and one
  // below it gives 0. The columns reach past the fitted range, so a boost outside it is penalised
  // too.
  for (std::size_t c = 0; c < kPenaltyRows; ++c) {
    double eq = 0;
    for (const ContinuousBand& b : bands) eq += ContinuousDb(b, ColumnHz(c));
    gsl_vector_set(f, n + c, kPenaltyWeight * std::max(0.0, eq - p.gainHigh));
  }
  return GSL_SUCCESS;
}

// The Jacobian by forward differences, band by band: a parameter moves only its own band's response.
int Jacobian(const gsl_vector* x, void* data, gsl_matrix* j) {
  const Problem& p = *static_cast<const Problem*>(data);
  gsl_vector* moved = gsl_vector_alloc(x->size);
  gsl_vector_memcpy(moved, x);
  const std::vector<ContinuousBand> bands = Decode(p, x);
  // The summed response at the unmoved parameters decides below which penalty rows are active.
  std::vector<double> eqAt(kPenaltyRows, 0.0);
  for (std::size_t c2 = 0; c2 < kPenaltyRows; ++c2)
    for (const ContinuousBand& b : bands) eqAt[c2] += ContinuousDb(b, ColumnHz(c2));
  for (std::size_t b = 0; b < bands.size(); ++b) {
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t col = 3 * b + c;
      const double u = gsl_vector_get(x, col);
      // The step grows with the parameter: 1e-6 up to a size of 1, then in proportion, so u = 5
      // moves by 5e-6.
      const double h = 1e-6 * std::max(1.0, std::fabs(u));
      gsl_vector_set(moved, col, u + h);
      const ContinuousBand shifted = Decode(p, moved)[b];
      // The parameter is put back at once, so the next column again differs from x in a single
      // entry.
      gsl_vector_set(moved, col, u);
      const std::size_t n = p.grid->frequencyHz.size();
      double mean = 0;
      for (std::size_t k = 0; k < n; ++k) {
        const double hz = p.grid->frequencyHz[k];
        // Measurement, target and the other bands cancel in the difference, so only the moved band
        // is evaluated.
        gsl_matrix_set(j, k, col, (ContinuousDb(shifted, hz) - ContinuousDb(bands[b], hz)) / h);
        mean += gsl_matrix_get(j, k, col) / double(n);
      }
      // Residuals subtracts the mean error, so the derivative must lose its own mean as well, or
      // the two callbacks would describe different functions.
      for (std::size_t k = 0; k < n; ++k) gsl_matrix_set(j, k, col, gsl_matrix_get(j, k, col) - mean);
      for (std::size_t c2 = 0; c2 < kPenaltyRows; ++c2) {
        const double hz = ColumnHz(c2);
        // The penalty is flat below the limit, so its slope there is 0; above it the slope is the
        // band's own change times the weight.
        gsl_matrix_set(j, n + c2, col,
                       eqAt[c2] > p.gainHigh
                           ? kPenaltyWeight * (ContinuousDb(shifted, hz) - ContinuousDb(bands[b], hz)) / h
                           : 0.0);
      }
    }
  }
  gsl_vector_free(moved);
  return GSL_SUCCESS;
}

// Levenberg-Marquardt on every band at once from `start`.
std::vector<ContinuousBand> Levenberg(Problem& p, const std::vector<ContinuousBand>& start) {
  const std::size_t n = p.grid->frequencyHz.size() + kPenaltyRows;
  const std::size_t params = 3 * start.size();
  gsl_multifit_nlinear_parameters fdfParams = gsl_multifit_nlinear_default_parameters();
  fdfParams.trs = gsl_multifit_nlinear_trs_lm;
  gsl_multifit_nlinear_workspace* w =
      gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &fdfParams, n, params);
  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = Residuals;
  fdf.df = Jacobian;
  fdf.n = n;
  fdf.p = params;
  // GSL passes this pointer to both callbacks as data, so p must live until the driver returns.
  fdf.params = &p;
  gsl_vector* x = gsl_vector_alloc(params);
  Encode(p, start, x);
  gsl_multifit_nlinear_init(x, &fdf, w);
  int info = 0;
  // At most 200 iterations; the three tolerances apply to the step, the gradient and the change of
  // the residual, in that order.
  gsl_multifit_nlinear_driver(200, 1e-10, 1e-10, 1e-12, nullptr, nullptr, &info, w);
  // The position vector belongs to the workspace, so it is decoded before the workspace is freed.
  std::vector<ContinuousBand> result = Decode(p, gsl_multifit_nlinear_position(w));
  gsl_vector_free(x);
  gsl_multifit_nlinear_free(w);
  return result;
}

// The continuous fit as general tools do it: add a band on the largest residual, refit all, repeat.
std::vector<ContinuousBand> ContinuousFit(const autoeq::FitResult& grid, int count, double maxBoost,
                                          bool shelves) {
  // Gains may run from -24 dB to just above the boost limit, and the same upper value is the
  // threshold of the penalty rows.
  Problem p{&grid, {}, grid.lowHz, grid.highHz, -24.0, maxBoost + 1e-6};
  std::vector<ContinuousBand> bands;
  const std::size_t n = grid.frequencyHz.size();
  for (int k = 0; k < count; ++k) {
    std::vector<double> r(n);
    for (std::size_t i = 0; i < n; ++i) {
      // The residual is recomputed with the bands as last refitted, since every refit may move all
      // of them.
      r[i] = grid.measurementDb[i] - grid.targetDb[i];
      for (const ContinuousBand& b : bands) r[i] += ContinuousDb(b, grid.frequencyHz[i]);
    }
    double mean = 0;
    for (double v : r) mean += v / double(n);
    for (double& v : r) v -= mean;
    // Largest area of one sign.
    std::size_t bestFirst = 0, bestLast = 0, bestPeak = 0;
    // Starting below zero lets the first run win even if its area is 0.
    double bestArea = -1;
    // The inner loop moves i past one run of equal sign, so this loop has no step of its own. For
    // 1, 2, -4, -1, 3 the areas are 3, 5 and 3; the second run wins, with its peak at -4. On a tie
    // the earlier run stays.
    for (std::size_t i = 0; i < n;) {
      const bool positive = r[i] >= 0;
      std::size_t first = i, peak = i;
      double area = 0;
      while (i < n && (r[i] >= 0) == positive) {
        area += std::fabs(r[i]);
        if (std::fabs(r[i]) > std::fabs(r[peak])) peak = i;
        ++i;
      }
      if (area > bestArea) bestArea = area, bestFirst = first, bestLast = i - 1, bestPeak = peak;
    }
    ContinuousBand guess;
    guess.hz = grid.frequencyHz[bestPeak];
    // The gain opposes the residual. The clamp keeps the start inside the bounds, where tanh still
    // has a slope: a limit of 3 dB allows 2.99, and a limit of 0 starts a dip at -0.01.
    guess.gainDb = std::clamp(-r[bestPeak], -23.9, std::max(maxBoost - 0.01, -0.01));
    // Both edges walk outwards from the peak while the residual holds at least half its height,
    // without leaving the run.
    std::size_t left = bestPeak, right = bestPeak;
    while (left > bestFirst && std::fabs(r[left - 1]) >= std::fabs(r[bestPeak]) / 2) --left;
    while (right < bestLast && std::fabs(r[right + 1]) >= std::fabs(r[bestPeak]) / 2) ++right;
    // A peak one point wide would have a width of 0 and an infinite Q; the floor of 0.05 octave
    // limits the estimate to about 29.
    const double octaves = std::max(std::log2(grid.frequencyHz[right] / grid.frequencyHz[left]), 0.05);
    // The usual conversion from bandwidth to Q: one octave gives 1.41, and three octaves give
    // 0.40, raised to 0.41 to stay inside the lower bound.
    guess.q = std::clamp(std::sqrt(std::exp2(octaves)) / (std::exp2(octaves) - 1), 0.41, 120.0);
    // A run touching only the low end of the grid starts as a low shelf at its inner edge, and one
    // touching only the high end as a high shelf. A run covering the whole grid stays a peak.
    if (shelves && bestFirst == 0 && bestLast + 1 < n) {
      guess = {2, grid.frequencyHz[bestLast], guess.gainDb, 0.7};
    } else if (shelves && bestLast + 1 == n && bestFirst > 0) {
      guess = {3, grid.frequencyHz[bestFirst], guess.gainDb, 0.7};
    }
    bands.push_back(guess);
    // The type goes in before the refit, because Decode counts bands by p.types.
    p.types.push_back(guess.type);
    bands = Levenberg(p, bands);
  }
  return bands;
}

// Errors of 1, 3 and 5 give a mean of 3 and a result of about 1.63. The list must not be empty.
double RmsAboutMean(const std::vector<double>& error) {
  double mean = 0;
  for (double v : error) mean += v / double(error.size());
  double sum = 0;
  for (double v : error) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / double(error.size()));
}

// RMS about its mean of the continuous bands rounded to the tables, with the processor's band math.
double RoundedRms(const autoeq::FitResult& grid, const std::vector<ContinuousBand>& bands, double maxBoost,
                  double* largestBoost) {
  std::vector<EqBand> held;
  for (const ContinuousBand& b : bands) {
    EqBand e{b.type, presets::QuantiseFrequency(b.hz), 120, 16, 10};
    // Gain steps are 0.2 dB, so a limit of 3 dB caps the index at 135. The 1e-9 keeps a product
    // just below a whole number from losing a step. The cap holds for each band alone; overlapping
    // bands can still sum above it, which is why the largest boost is reported.
    e.gain = std::min(presets::QuantiseGain(b.gainDb, 0), 120 + int(std::floor(maxBoost * 5 + 1e-9)));
    (b.type == 1 ? e.peakQ : e.shelfQ) = presets::QuantiseQ(b.q, b.type);
    held.push_back(e);
  }
  std::vector<double> error;
  for (std::size_t k = 0; k < grid.frequencyHz.size(); ++k) {
    double v = grid.measurementDb[k] - grid.targetDb[k];
    for (const EqBand& e : held) v += autoeq::BandResponseDb(e, grid.frequencyHz[k]);
    error.push_back(v);
  }
  // Starting at 0 makes an equaliser that only cuts report no boost.
  double most = 0;
  for (double hz = 10; hz <= 24000; hz *= std::exp2(1.0 / 96)) {
    double v = 0;
    for (const EqBand& e : held) v += autoeq::BandResponseDb(e, hz);
    most = std::max(most, v);
  }
  *largestBoost = most;
  return RmsAboutMean(error);
}

// The same measure before rounding, so the gap to RoundedRms shows what the tables cost.
double ContinuousRms(const autoeq::FitResult& grid, const std::vector<ContinuousBand>& bands) {
  std::vector<double> error;
  for (std::size_t k = 0; k < grid.frequencyHz.size(); ++k) {
    double v = grid.measurementDb[k] - grid.targetDb[k];
    for (const ContinuousBand& b : bands) v += ContinuousDb(b, grid.frequencyHz[k]);
    error.push_back(v);
  }
  return RmsAboutMean(error);
}

// Runs both fits on every case, prints a Markdown table and turns the outcome into an exit code.
// FitEq comes first because its result supplies the grid, the target and the band count for the
// continuous fit.
int Compare() {
  std::printf(
      "| Case | Bands free / Sonexa used | RMS before | LM, continuous | LM rounded to the tables "
      "| its largest boost | Sonexa | Sonexa's largest boost | Sonexa CPU time "
      "| LM rounded, every free band |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  double sumRounded = 0, sumSonexa = 0, sumAll = 0;
  int worse = 0;
  const std::vector<bench::AutoEqCase> cases = bench::AutoEqCases();
  for (const bench::AutoEqCase& c : cases) {
    const std::clock_t start = std::clock();
    const autoeq::FitResult sonexa = autoeq::FitEq(c.request);
    const double ms = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
    double sonexaBoost = 0;
    for (double hz = 10; hz <= 24000; hz *= std::exp2(1.0 / 96)) {
      double v = 0;
      // fittedBands holds indices into sonexa.bands, so bands the fit left alone are not summed.
      for (int b : sonexa.fittedBands) v += autoeq::BandResponseDb(sonexa.bands[std::size_t(b)], hz);
      sonexaBoost = std::max(sonexaBoost, v);
    }
    // Sonexa uses only the bands that earn their place; the continuous fit gets as many as Sonexa ended
    // with (the comparison that counts), and, for reference, every band Sonexa was free to use.
    const int free =
        c.request.settings.maxBands < 0 ? int(c.request.bands.size()) : c.request.settings.maxBands;
    const int count = int(sonexa.fittedBands.size());
    const std::vector<ContinuousBand> continuous =
        ContinuousFit(sonexa, count, c.request.settings.maxBoostDb, c.request.settings.allowShelves);
    double roundedBoost = 0;
    const double rounded = RoundedRms(sonexa, continuous, c.request.settings.maxBoostDb, &roundedBoost);
    double allBoost = 0;
    // If Sonexa used every free band, the fit would be the same one again, so its result is
    // reused.
    const double roundedAll = count == free
                                  ? rounded
                                  : RoundedRms(sonexa,
                                               ContinuousFit(sonexa, free, c.request.settings.maxBoostDb,
                                                             c.request.settings.allowShelves),
                                               c.request.settings.maxBoostDb, &allBoost);
    sumRounded += rounded;
    sumSonexa += sonexa.rmsAfterDb;
    sumAll += roundedAll;
    // The tolerance keeps a tie from counting as a loss.
    if (sonexa.rmsAfterDb > rounded + 1e-9) ++worse;
    std::printf(
        "| %s (largest boost %.0f dB) | %d / %d | %.2f dB | %.3f dB | %.3f dB | %+.2f dB | **%.3f dB** | "
        "%+.2f "
        "dB | %.0f ms | %.3f dB |\n",
        c.name.c_str(), c.request.settings.maxBoostDb, free, count, sonexa.rmsBeforeDb,
        ContinuousRms(sonexa, continuous), rounded, roundedBoost, sonexa.rmsAfterDb, sonexaBoost, ms,
        roundedAll);
    // Flushing shows each row as its case finishes, even when the output is piped.
    std::fflush(stdout);
  }
  std::printf("| Mean | | | | %.3f dB | | **%.3f dB** | | | %.3f dB |\n", sumRounded / double(cases.size()),
              sumSonexa / double(cases.size()), sumAll / double(cases.size()));
  std::printf("\nSonexa worse than the rounded continuous fit in %d of %zu cases.\n", worse, cases.size());
  // Success needs both: no case worse than the rounded fit, and a strictly lower total.
  return worse == 0 && sumSonexa < sumRounded ? 0 : 1;
}

#endif

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // The comparison replaces the benchmarks, so it is looked for before the library parses the
    // arguments, and its result becomes the exit code.
    if (std::string(argv[i]) == "--compare") {
#ifdef SONEXA_BENCH_GSL
      return Compare();
#else
      std::fputs("bench_autoeq: built without GSL, no comparison\n", stderr);
      // Code 2 tells a build without GSL apart from a lost comparison, which returns 1.
      return 2;
#endif
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
