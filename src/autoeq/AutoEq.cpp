// The automatic EQ fit; see AutoEq.h. The error is the sum of squares of (prediction - target) about its
// mean over the fit grid within the range: the overall level is the volume's job. Bands are placed one at
// a time on the largest area of remaining error, then every band is improved by steps of one table entry
// until no step lowers the error; last, bands that earn too little are taken out and two bands never
// share a frequency index. Each band shape is a finely sampled graph prototype, cached per (type, gain
// step, Q index): a step costs a few lookups and one pass over the grid.
#include "autoeq/AutoEq.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "graph/FilterResponse.h"
#include "graph/GraphCoordinates.h"
#include "model/ValueEncoding.h"
#include "model/ValueTables.h"

namespace sonexa::autoeq {

namespace {

constexpr int kFine = graph::kBaseWidth * kGridSubdivision;  // last fine grid index (924)
constexpr int kFineSize = kFine + 1;
constexpr int kFineCentre = (graph::kBaseWidth / 2) * kGridSubdivision;  // the prototype's middle sample
constexpr int kFlatGain = 120;
constexpr int kGainMaximum = 180;
constexpr int kPeaking = 1;
constexpr int kLowShelf = 2;
constexpr int kHighShelf = 3;
constexpr int kShelfDefaultQ = 10;  // 0.71
constexpr double kTiny = 1e-9;
constexpr double kLowShelfReach = 40.0;
constexpr double kHighShelfReach = 10000.0;

double GridHz(int m) {
  return graph::BaseColumnToFreq(double(m) / kGridSubdivision);
}

float GainDb(int raw) {
  return static_cast<float>(raw / 5.0 - 24.0);
}

int FrequencyIndexOf(double hz) {
  return static_cast<int>(TextToRaw(kKindEqFrequency, hz));
}

// Fine grid index of the column a band of this frequency index is placed at.
int FineColumnOf(int frequencyIndex) {
  return graph::BandColumn(graph::RoundHalfEven(frequencyHz(frequencyIndex))) * kGridSubdivision;
}

bool IsShelf(int type) {
  return type == kLowShelf || type == kHighShelf;
}

int QLimitOf(int type) {
  return IsShelf(type) ? kShelfQMaximum : kQMaxIndex;
}

// Band shapes on the fine grid, computed once per (type, gain, Q index).
class ShapeCache {
 public:
  const float* shape(int type, int gain, int q) {
    if (type < kPeaking || type > kHighShelf || gain == kFlatGain) return zeros_.data();
    const std::size_t key =
        (std::size_t(type - 1) * (kGainMaximum + 1) + std::size_t(gain)) * (kQMaxIndex + 1) + std::size_t(q);
    std::unique_ptr<std::vector<float>>& slot = shapes_[key];
    if (!slot) {
      slot = std::make_unique<std::vector<float>>();
      graph::FineBandPrototype(type, GainDb(gain), qValue(q), kGridSubdivision, *slot);
    }
    return slot->data();
  }

 private:
  std::vector<std::unique_ptr<std::vector<float>>> shapes_ = std::vector<std::unique_ptr<std::vector<float>>>(
      std::size_t(3) * (kGainMaximum + 1) * (kQMaxIndex + 1));
  std::vector<float> zeros_ = std::vector<float>(kFineSize, 0.0f);
};

// One band the fit moves: type, frequency index, raw gain, Q index of the type's Q field.
struct Setting {
  int type = kPeaking;
  int frequency = 0;
  int gain = kFlatGain;
  int q = 16;
  bool operator==(const Setting&) const = default;
};

// A band's value at fine grid index m, its shape being placed at fine column `column`.
inline float At(const float* shape, int column, int m) {
  return shape[std::clamp(m - column + kFineCentre, 0, kFine)];
}

class Fitter {
 public:
  Fitter(std::vector<double> base, int first, int last, const FitSettings& settings, int lowIndex,
         int highIndex, std::vector<int> taken)
      : base_(std::move(base)),
        first_(first),
        last_(last),
        settings_(settings),
        lowIndex_(lowIndex),
        highIndex_(highIndex),
        taken_(std::move(taken)) {
    gainMaximum_ =
        std::min(kGainMaximum, kFlatGain + static_cast<int>(std::floor(settings.maxBoostDb * 5.0 + kTiny)));
    gainFloor_ = std::clamp(settings.gainFloor, 0, kFlatGain);
    lowShelves_ = GridHz(first) <= kLowShelfReach;
    highShelves_ = GridHz(last) >= kHighShelfReach;
    eq_.assign(kFineSize, 0.0);
    residual_.assign(kFineSize, 0.0);
    for (int m = first_; m <= last_; ++m) residual_[std::size_t(m)] = base_[std::size_t(m)];
    error_ = SumOfSquares();
  }

  // Places up to `count` bands, improving all of them after each placement. The largest boost holds for the
  // sum of the bands; that limit can trap the search early, so a second search runs without it, is brought
  // within it step by step and improved again; a third places a few bands more than may be used and takes
  // out the weakest until `count` are left (the extra bands let the others settle where, placed one at a
  // time, they could not). The best of the three is kept, then pruned.
  void Run(int count) {
    Search(count);
    std::vector<Setting> best = bands_;
    double bestError = error_;
    const auto keepBest = [&] {
      if (error_ < bestError) bestError = error_, best = bands_;
    };
    Restore({});
    sumLimited_ = false;
    Search(count);
    sumLimited_ = true;
    BringWithinBoost();
    Descend();
    keepBest();
    Restore({});
    Search(count + std::min(count, 3));
    while (static_cast<int>(bands_.size()) > count) RemoveAndImprove(Weakest());
    keepBest();
    Restore(best);
    Prune();
  }

  // The band whose removal costs least before the others adjust.
  std::size_t Weakest() {
    std::size_t weakest = 0;
    double least = 1e300;
    for (std::size_t i = 0; i < bands_.size(); ++i) {
      const Setting& b = bands_[i];
      const std::optional<double> delta = Delta(&b, Setting{b.type, b.frequency, kFlatGain, b.q});
      if (delta && *delta < least) least = *delta, weakest = i;
    }
    return weakest;
  }

  // The fewest bands that do the job. Bands at 0 dB go at once; two bands on one frequency index are split
  // or become one; then, weakest first, a band goes when the error it corrects, with the others improved
  // again without it, is less than kBandWorthDb RMS over the range. From here on no move may put two bands
  // on one frequency index.
  void Prune() {
    for (std::size_t i = bands_.size(); i-- > 0;) {
      if (bands_[i].gain == kFlatGain) Remove(i);
    }
    distinct_ = true;
    for (;;) {
      const std::vector<std::size_t> pair = SharedFrequency();
      if (pair.empty()) break;
      // Two bands on one index may together make a shape neither makes alone; the pair is split by
      // moving one of them a few indices away, or becomes one band, whichever leaves the least error
      // (even when that is more than before: one index holds one band).
      const std::vector<Setting> saved = bands_;
      std::vector<Setting> best;
      double bestError = 1e300;
      const auto consider = [&] {
        if (error_ < bestError) bestError = error_, best = bands_;
        Restore(saved);
      };
      for (std::size_t moved : pair) {
        for (int step : {1, -1, 2, -2, 3, -3}) {
          Setting to = bands_[moved];
          to.frequency += step;
          if (!Valid(to) || !FrequencyFree(moved, to.frequency)) continue;
          const Setting from = bands_[moved];
          if (!Delta(&from, to)) continue;
          bands_[moved] = to;
          Apply(&from, to);
          Descend();
          consider();
        }
        RemoveAndImprove(moved);
        consider();
      }
      Restore(best);
    }
    for (;;) {
      // Candidates by what taking them out costs before the others adjust (an upper bound of the cost
      // after); a band whose removal breaks the largest boost on its own counts as costly.
      std::vector<std::pair<double, std::size_t>> costs;
      for (std::size_t i = 0; i < bands_.size(); ++i) {
        const Setting& b = bands_[i];
        const std::optional<double> delta = Delta(&b, Setting{b.type, b.frequency, kFlatGain, b.q});
        costs.push_back({delta ? *delta : 1e30, i});
      }
      std::sort(costs.begin(), costs.end());
      constexpr std::size_t kCandidatesTried = 3;
      bool dropped = false;
      for (std::size_t k = 0; k < costs.size() && k < kCandidatesTried && !dropped; ++k) {
        const std::vector<Setting> saved = bands_;
        const double before = Rms();
        RemoveAndImprove(costs[k].second);
        const double after = Rms();
        dropped = std::sqrt(std::max(0.0, after * after - before * before)) < kBandWorthDb;
        if (!dropped) Restore(saved);
      }
      if (!dropped) return;
    }
  }

  // A band on the frequency index of a band in use that the fit may not change, or else two bands on one
  // index: the bands of the first such clash that may move, the later one first; empty when none clash.
  std::vector<std::size_t> SharedFrequency() const {
    for (std::size_t i = 0; i < bands_.size(); ++i)
      if (std::count(taken_.begin(), taken_.end(), bands_[i].frequency)) return {i};
    for (std::size_t i = 0; i < bands_.size(); ++i)
      for (std::size_t j = i + 1; j < bands_.size(); ++j)
        if (bands_[i].frequency == bands_[j].frequency) return {j, i};
    return {};
  }

  void Remove(std::size_t i) {
    const Setting removed = bands_[i];
    bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(i));
    Apply(&removed, Setting{removed.type, removed.frequency, kFlatGain, removed.q});
  }

  // Takes band i out, brings the rest within the largest boost (a cut may have held a boost down) and
  // improves them; bands that end at 0 dB go too.
  void RemoveAndImprove(std::size_t i) {
    Remove(i);
    BringWithinBoost();
    Descend();
    for (std::size_t k = bands_.size(); k-- > 0;) {
      if (bands_[k].gain == kFlatGain) Remove(k);
    }
  }

  // True when band i (or a new band, i past the end) may take frequency index `frequency`.
  bool FrequencyFree(std::size_t i, int frequency) const {
    if (!distinct_) return true;
    if (std::count(taken_.begin(), taken_.end(), frequency)) return false;
    for (std::size_t j = 0; j < bands_.size(); ++j)
      if (j != i && bands_[j].frequency == frequency) return false;
    return true;
  }

  bool Distinct(const std::vector<Setting>& bands) const {
    for (std::size_t i = 0; i < bands.size(); ++i)
      if (std::count(taken_.begin(), taken_.end(), bands[i].frequency)) return false;
    for (std::size_t i = 0; i < bands.size(); ++i)
      for (std::size_t j = i + 1; j < bands.size(); ++j)
        if (bands[i].frequency == bands[j].frequency) return false;
    return true;
  }

  void Search(int count) {
    while (static_cast<int>(bands_.size()) < count) {
      if (!PlaceBand()) break;
      Descend();
    }
    Reseat();
  }

  // Lowers the boosting band that adds most where the sum is furthest above the limit, one gain step at a
  // time, until the sum holds everywhere.
  void BringWithinBoost() {
    const double limit = TotalLimit();
    for (;;) {
      const auto worst = std::max_element(eq_.begin(), eq_.end());
      if (*worst <= limit || bands_.empty()) return;
      const int m = static_cast<int>(worst - eq_.begin());
      std::size_t culprit = 0;
      double most = -1e9;
      for (std::size_t i = 0; i < bands_.size(); ++i) {
        const double v = At(shapes_.shape(bands_[i].type, bands_[i].gain, bands_[i].q),
                            FineColumnOf(bands_[i].frequency), m);
        if (v > most) most = v, culprit = i;
      }
      if (most <= 0) return;  // cannot happen: a sum above a limit of 0 dB or more has a boosting band
      const Setting from = bands_[culprit];
      bands_[culprit].gain -= 1;
      Apply(&from, bands_[culprit]);
    }
  }

  // The highest the new bands' sum may reach; without limit while the second search runs.
  double TotalLimit() const { return sumLimited_ ? (gainMaximum_ - kFlatGain) / 5.0 + 1e-4 : 1e9; }

  const std::vector<Setting>& bands() const { return bands_; }
  const std::vector<double>& residual() const { return residual_; }
  // The mean of the residual over the range: where the target's level goes after the fit.
  double level() const { return sum_ / Points(); }
  double Rms() const { return std::sqrt(std::max(error_, 0.0) / Points()); }

 private:
  // The error about the residual's own mean, which it also keeps in sum_.
  double SumOfSquares() {
    double sum = 0;
    double squares = 0;
    for (int m = first_; m <= last_; ++m) {
      sum += residual_[std::size_t(m)];
      squares += residual_[std::size_t(m)] * residual_[std::size_t(m)];
    }
    sum_ = sum;
    return squares - sum * sum / Points();
  }

  double Points() const { return double(last_ - first_ + 1); }

  // The residual at fine grid index m about its mean: what the bands are there to flatten.
  double Centred(int m) const { return residual_[std::size_t(m)] - level(); }

  // A shelf changes everything beyond its corner, so it is used only where the range reaches the end of
  // the audible band on that side: a low shelf from 40 Hz down, a high shelf from 10 kHz up.
  bool TypeAllowed(int type) const {
    if (type == kPeaking) return true;
    if (!settings_.allowShelves) return false;
    if (type == kLowShelf) return lowShelves_;
    return type == kHighShelf && highShelves_;
  }

  bool Valid(const Setting& s) const {
    if (!TypeAllowed(s.type)) return false;
    return s.frequency >= lowIndex_ && s.frequency <= highIndex_ && s.gain >= gainFloor_ &&
           s.gain <= gainMaximum_ && s.q >= 0 && s.q <= QLimitOf(s.type);
  }

  // Change of the error when band `index` (or a new band, index -1) goes from `from` to `to`; nothing
  // when the move would break the largest boost.
  std::optional<double> Delta(const Setting* from, const Setting& to) {
    const float* oldShape = from ? shapes_.shape(from->type, from->gain, from->q) : nullptr;
    const int oldColumn = from ? FineColumnOf(from->frequency) : 0;
    const float* newShape = shapes_.shape(to.type, to.gain, to.q);
    const int newColumn = FineColumnOf(to.frequency);
    const double limit = TotalLimit();
    double delta = 0;
    double moved = 0;
    for (int m = 0; m <= kFine; ++m) {
      const double d = At(newShape, newColumn, m) - (oldShape ? At(oldShape, oldColumn, m) : 0.0f);
      if (d > 0 && eq_[std::size_t(m)] + d > limit) return std::nullopt;
      if (m >= first_ && m <= last_) {
        delta += d * (2.0 * residual_[std::size_t(m)] + d);
        moved += d;
      }
    }
    return delta - (2.0 * sum_ + moved) * moved / Points();
  }

  void Apply(const Setting* from, const Setting& to) {
    const float* oldShape = from ? shapes_.shape(from->type, from->gain, from->q) : nullptr;
    const int oldColumn = from ? FineColumnOf(from->frequency) : 0;
    const float* newShape = shapes_.shape(to.type, to.gain, to.q);
    const int newColumn = FineColumnOf(to.frequency);
    for (int m = 0; m <= kFine; ++m) {
      const double d = At(newShape, newColumn, m) - (oldShape ? At(oldShape, oldColumn, m) : 0.0f);
      eq_[std::size_t(m)] += d;
      if (m >= first_ && m <= last_) residual_[std::size_t(m)] += d;
    }
    error_ = SumOfSquares();  // recomputed, so rounding never accumulates
  }

  // Tries to move band i to `to`; keeps the move when it lowers the error.
  bool TryMove(std::size_t i, const Setting& to) {
    if (!Valid(to) || to == bands_[i] || !FrequencyFree(i, to.frequency)) return false;
    const std::optional<double> delta = Delta(&bands_[i], to);
    if (!delta || *delta >= -kTiny * (1.0 + error_)) return false;
    const Setting from = bands_[i];
    bands_[i] = to;
    Apply(&from, to);
    return true;
  }

  // Steps one coordinate of band i while each step helps; true when any did.
  bool LineSearch(std::size_t i, int Setting::*field) {
    bool moved = false;
    for (int direction : {+1, -1}) {
      for (;;) {
        Setting to = bands_[i];
        to.*field += direction;
        if (!TryMove(i, to)) break;
        moved = true;
      }
      if (moved) break;
    }
    return moved;
  }

  // Every move of one table step in one or more coordinates at once.
  bool Neighbourhood(std::size_t i) {
    for (int df = -1; df <= 1; ++df)
      for (int dg = -1; dg <= 1; ++dg)
        for (int dq = -1; dq <= 1; ++dq) {
          if ((df != 0) + (dg != 0) + (dq != 0) < 2) continue;  // single steps are the line searches'
          Setting to = bands_[i];
          to.frequency += df;
          to.gain += dg;
          to.q += dq;
          if (TryMove(i, to)) return true;
        }
    return false;
  }

  // A shelf may do better as the other kinds of band, and a peaking band as a shelf.
  bool TryTypes(std::size_t i) {
    if (!settings_.allowShelves) return false;
    for (int type : {kPeaking, kLowShelf, kHighShelf}) {
      if (type == bands_[i].type) continue;
      Setting to = bands_[i];
      to.type = type;
      to.q = std::min(to.q, QLimitOf(type));
      if (TryMove(i, to)) return true;
    }
    return false;
  }

  // The error of a whole set of bands, or nothing when it breaks the largest boost; fills eq and residual.
  std::optional<double> ErrorOf(const std::vector<Setting>& bands, std::vector<double>& eq,
                                std::vector<double>& residual) {
    const double limit = TotalLimit();
    eq.assign(kFineSize, 0.0);
    for (const Setting& b : bands) {
      const float* shape = shapes_.shape(b.type, b.gain, b.q);
      const int column = FineColumnOf(b.frequency);
      for (int m = 0; m <= kFine; ++m) eq[std::size_t(m)] += At(shape, column, m);
    }
    residual.assign(kFineSize, 0.0);
    double sum = 0;
    double squares = 0;
    for (int m = 0; m <= kFine; ++m) {
      if (eq[std::size_t(m)] > limit) return std::nullopt;
      if (m < first_ || m > last_) continue;
      const double r = base_[std::size_t(m)] + eq[std::size_t(m)];
      residual[std::size_t(m)] = r;
      sum += r;
      squares += r * r;
    }
    return squares - sum * sum / Points();
  }

  // Moves every band at once: a Levenberg-Marquardt step on the lattice of table indices. The change of
  // the response per table step (central differences over one step) gives the step in index units; it is
  // rounded to whole steps, so every candidate is a set of table entries. True when a step was kept.
  bool LatticeSteps() {
    const std::size_t p = 3 * bands_.size();
    const std::size_t n = std::size_t(last_ - first_ + 1);
    if (p == 0) return false;
    bool improved = false;
    double lambda = 1e-3;
    for (int iteration = 0; iteration < 200; ++iteration) {
      std::vector<double> jacobian(n * p, 0.0);  // column-major: column c at c * n
      for (std::size_t i = 0; i < bands_.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
          int Setting::*field = c == 0 ? &Setting::frequency : c == 1 ? &Setting::gain : &Setting::q;
          Setting plus = bands_[i];
          Setting minus = bands_[i];
          plus.*field += 1;
          minus.*field -= 1;
          if (!Valid(plus)) plus = bands_[i];
          if (!Valid(minus)) minus = bands_[i];
          const int span = plus.*field - minus.*field;
          if (span == 0) continue;
          const float* up = shapes_.shape(plus.type, plus.gain, plus.q);
          const float* down = shapes_.shape(minus.type, minus.gain, minus.q);
          const int upColumn = FineColumnOf(plus.frequency);
          const int downColumn = FineColumnOf(minus.frequency);
          double* column = &jacobian[(3 * i + std::size_t(c)) * n];
          double mean = 0;
          for (int m = first_; m <= last_; ++m) {
            column[std::size_t(m - first_)] = (At(up, upColumn, m) - At(down, downColumn, m)) / span;
            mean += column[std::size_t(m - first_)];
          }
          // About its mean, as the error is: a step that only moves the level changes nothing.
          mean /= double(n);
          for (std::size_t k = 0; k < n; ++k) column[k] -= mean;
        }
      }
      std::vector<double> normal(p * p, 0.0);
      std::vector<double> gradient(p, 0.0);
      for (std::size_t a = 0; a < p; ++a) {
        const double* ja = &jacobian[a * n];
        for (std::size_t k = 0; k < n; ++k) gradient[a] += ja[k] * residual_[std::size_t(first_) + k];
        for (std::size_t b = 0; b <= a; ++b) {
          const double* jb = &jacobian[b * n];
          double dot = 0;
          for (std::size_t k = 0; k < n; ++k) dot += ja[k] * jb[k];
          normal[a * p + b] = normal[b * p + a] = dot;
        }
      }
      bool stepped = false;
      for (; lambda < 1e6; lambda *= 4) {
        std::vector<double> step = Solve(normal, gradient, lambda, p);
        std::vector<Setting> candidate = bands_;
        bool changed = false;
        for (std::size_t i = 0; i < bands_.size(); ++i) {
          Setting& s = candidate[i];
          s.frequency = std::clamp(s.frequency + int(std::lround(-step[3 * i])), lowIndex_, highIndex_);
          s.gain = std::clamp(s.gain + int(std::lround(-step[3 * i + 1])), gainFloor_, gainMaximum_);
          s.q = std::clamp(s.q + int(std::lround(-step[3 * i + 2])), 0, QLimitOf(s.type));
          changed |= !(s == bands_[i]);
        }
        if (!changed) break;  // the step rounds away: larger lambdas only shorten it
        std::vector<double> eq;
        std::vector<double> residual;
        if (distinct_ && !Distinct(candidate)) continue;
        const std::optional<double> error = ErrorOf(candidate, eq, residual);
        if (error && *error < error_ - kTiny * (1.0 + error_)) {
          bands_ = candidate;
          eq_ = std::move(eq);
          residual_ = std::move(residual);
          error_ = SumOfSquares();
          lambda = std::max(lambda / 3, 1e-6);
          stepped = improved = true;
          break;
        }
      }
      if (!stepped) break;
    }
    return improved;
  }

  // (normal + lambda * diag(normal)) x = gradient by Cholesky; columns without effect get a unit diagonal.
  static std::vector<double> Solve(const std::vector<double>& normal, const std::vector<double>& gradient,
                                   double lambda, std::size_t p) {
    std::vector<double> l(p * p, 0.0);
    for (std::size_t a = 0; a < p; ++a) {
      for (std::size_t b = 0; b <= a; ++b) {
        double v = normal[a * p + b];
        if (a == b) v = v * (1 + lambda) + (v <= 0 ? 1.0 : 1e-12);
        for (std::size_t k = 0; k < b; ++k) v -= l[a * p + k] * l[b * p + k];
        if (a == b) {
          l[a * p + a] = std::sqrt(std::max(v, 1e-12));
        } else {
          l[a * p + b] = v / l[b * p + b];
        }
      }
    }
    std::vector<double> y(p);
    for (std::size_t a = 0; a < p; ++a) {
      double v = gradient[a];
      for (std::size_t k = 0; k < a; ++k) v -= l[a * p + k] * y[k];
      y[a] = v / l[a * p + a];
    }
    std::vector<double> x(p);
    for (std::size_t a = p; a-- > 0;) {
      double v = y[a];
      for (std::size_t k = a + 1; k < p; ++k) v -= l[k * p + a] * x[k];
      x[a] = v / l[a * p + a];
    }
    return x;
  }

  // Steps over every band until no step lowers the error: coordinate steps, steps of all bands at once,
  // then steps in several coordinates and changes of band type.
  void Descend() {
    for (int round = 0; round < 100000; ++round) {
      bool moved = false;
      for (std::size_t i = 0; i < bands_.size(); ++i) {
        moved |= LineSearch(i, &Setting::gain);
        moved |= LineSearch(i, &Setting::frequency);
        moved |= LineSearch(i, &Setting::q);
      }
      if (moved) continue;
      if (LatticeSteps()) continue;
      for (std::size_t i = 0; i < bands_.size() && !moved; ++i) moved = Neighbourhood(i) || TryTypes(i);
      if (!moved) return;
    }
  }

  // Improves one band alone, the others held.
  void DescendOne(std::size_t i) {
    for (int round = 0; round < 100000; ++round) {
      bool moved = LineSearch(i, &Setting::gain);
      moved |= LineSearch(i, &Setting::frequency);
      moved |= LineSearch(i, &Setting::q);
      if (!moved && !Neighbourhood(i)) return;
    }
  }

  // A run of grid points within the range where the residual keeps its sign, with its area.
  struct Area {
    int first = 0;
    int last = 0;
    int peak = 0;
    double area = 0;
  };

  std::vector<Area> Areas() const {
    std::vector<Area> areas;
    for (int m = first_; m <= last_;) {
      const bool positive = Centred(m) >= 0;
      Area a{m, m, m, 0};
      while (m <= last_ && (Centred(m) >= 0) == positive) {
        const double v = std::fabs(Centred(m));
        a.area += v;
        if (v > std::fabs(Centred(a.peak))) a.peak = m;
        a.last = m++;
      }
      areas.push_back(a);
    }
    std::sort(areas.begin(), areas.end(), [](const Area& x, const Area& y) { return x.area > y.area; });
    return areas;
  }

  // Q index of a peaking band whose shape is about `columns` wide at half its gain.
  static int QForWidth(double columns) {
    static const std::array<double, kQMaxIndex + 1> widths = [] {
      std::array<double, kQMaxIndex + 1> w{};
      std::vector<float> shape;
      for (int q = 0; q <= kQMaxIndex; ++q) {
        graph::FineBandPrototype(kPeaking, -6.0f, qValue(q), kGridSubdivision, shape);
        const auto half = std::count_if(shape.begin(), shape.end(), [](float v) { return v <= -3.0f; });
        w[std::size_t(q)] = double(half) / kGridSubdivision;
      }
      return w;
    }();
    int best = 0;
    for (int q = 1; q <= kQMaxIndex; ++q) {
      if (std::fabs(std::log(widths[std::size_t(q)] / columns)) <
          std::fabs(std::log(widths[std::size_t(best)] / columns)))
        best = q;
    }
    return best;
  }

  int GainFor(double db) const {
    return std::clamp(kFlatGain + static_cast<int>(std::lround(db * 5.0)), gainFloor_, gainMaximum_);
  }

  int ClampFrequency(int index) const { return std::clamp(index, lowIndex_, highIndex_); }

  // First guesses for a band on an area: a peaking band at its peak, as wide as the area is at half its
  // peak; a shelf where the area runs to an end of the range.
  std::vector<Setting> Guesses(const Area& a) const {
    std::vector<Setting> guesses;
    const double peak = Centred(a.peak);
    int left = a.peak;
    int right = a.peak;
    while (left > a.first && std::fabs(Centred(left - 1)) >= std::fabs(peak) / 2) --left;
    while (right < a.last && std::fabs(Centred(right + 1)) >= std::fabs(peak) / 2) ++right;
    const double width = std::max(1.0, double(right - left + 1) / kGridSubdivision);
    guesses.push_back(
        {kPeaking, ClampFrequency(FrequencyIndexOf(GridHz(a.peak))), GainFor(-peak), QForWidth(width)});
    if (settings_.allowShelves) {
      double mean = 0;
      for (int m = a.first; m <= a.last; ++m) mean += Centred(m);
      mean /= double(a.last - a.first + 1);
      if (a.first == first_ && a.last < last_)
        guesses.push_back(
            {kLowShelf, ClampFrequency(FrequencyIndexOf(GridHz(a.last))), GainFor(-mean), kShelfDefaultQ});
      if (a.last == last_ && a.first > first_)
        guesses.push_back(
            {kHighShelf, ClampFrequency(FrequencyIndexOf(GridHz(a.first))), GainFor(-mean), kShelfDefaultQ});
    }
    return guesses;
  }

  // Adds one band on the largest area of error it can lower; false when no area gives way.
  bool PlaceBand() {
    const std::vector<Area> areas = Areas();
    constexpr std::size_t kAreasTried = 4;
    for (std::size_t k = 0; k < areas.size() && k < kAreasTried; ++k) {
      const double before = error_;
      std::optional<std::vector<Setting>> best;
      double bestError = before;
      for (const Setting& guess : Guesses(areas[k])) {
        if (!Valid(guess)) continue;
        const std::optional<double> delta = Delta(nullptr, guess);
        if (!delta) continue;
        bands_.push_back(guess);
        Apply(nullptr, guess);
        DescendOne(bands_.size() - 1);
        if (error_ < bestError - kTiny * (1.0 + before)) {
          bestError = error_;
          best = bands_;
        }
        const Setting placed = bands_.back();
        bands_.pop_back();
        Apply(&placed, Setting{placed.type, placed.frequency, kFlatGain, placed.q});
      }
      if (best) {
        const Setting chosen = best->back();
        bands_.push_back(chosen);
        Apply(nullptr, chosen);
        return true;
      }
    }
    return false;
  }

  // Takes each band out in turn and places it anew on the largest remaining error; keeps what is better.
  void Reseat() {
    const std::size_t count = bands_.size();
    std::size_t i = 0;
    for (std::size_t turn = 0; turn < count && i < bands_.size(); ++turn) {
      const std::vector<Setting> saved = bands_;
      const double before = error_;
      const Setting removed = bands_[i];
      bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(i));
      Apply(&removed, Setting{removed.type, removed.frequency, kFlatGain, removed.q});
      if (PlaceBand()) Descend();
      if (error_ < before - kTiny * (1.0 + before) && bands_.size() == saved.size()) continue;  // the next
      // band has moved up to place i
      Restore(saved);
      ++i;
    }
  }

  void Restore(const std::vector<Setting>& saved) {
    for (const Setting& s : bands_) Apply(&s, Setting{s.type, s.frequency, kFlatGain, s.q});
    bands_.clear();
    for (const Setting& s : saved) {
      bands_.push_back(s);
      Apply(nullptr, s);
    }
  }

  std::vector<double> base_;
  int first_;
  int last_;
  FitSettings settings_;
  int lowIndex_;
  int highIndex_;
  int gainMaximum_ = kFlatGain;
  int gainFloor_ = 0;
  std::vector<double> eq_;        // the new bands' sum over the whole fine grid
  std::vector<double> residual_;  // base + eq within the range
  double error_ = 0;              // sum of squares of the residual about its mean
  double sum_ = 0;                // sum of the residual over the range
  std::vector<Setting> bands_;
  bool sumLimited_ = true;
  bool distinct_ = false;   // no two bands on one frequency index (while pruning)
  std::vector<int> taken_;  // frequency indices of the protected bands in use
  bool lowShelves_ = false;
  bool highShelves_ = false;
  ShapeCache shapes_;
};

FitResult Refuse(FitProblem problem, std::string detail) {
  FitResult result;
  result.error = FitError{problem, std::move(detail)};
  return result;
}

std::string Hz(double hz) {
  char text[32];
  std::snprintf(text, sizeof text, "%g Hz", hz);
  return text;
}

}  // namespace

double GridPointsPerOctave() {
  return kGridSubdivision * graph::kBaseWidth / (graph::kDecadeSpan * std::log2(10.0));
}

bool IsFlat(const EqBand& band) {
  return band.type < kPeaking || band.type > kHighShelf || band.gain == kFlatGain;
}

double BandResponseDb(const EqBand& band, double hz) {
  if (IsFlat(band)) return 0.0;
  const int column = graph::BandColumn(graph::RoundHalfEven(frequencyHz(band.frequency)));
  const float q = qValue(band.type > 1 ? band.shelfQ : band.peakQ);
  return graph::BandPrototypeAt(band.type, GainDb(band.gain), q,
                                graph::kBaseWidth / 2 + graph::FreqToBaseColumn(hz) - column);
}

std::string DescribeFitError(const FitError& error) {
  switch (error.problem) {
    case FitProblem::NoMeasurement:
      return "the measurement has fewer than two usable points";
    case FitProblem::BadRange:
      return "the range must run from a lower to a higher frequency within 10 Hz .. 20000 Hz" +
             (error.detail.empty() ? std::string() : " (" + error.detail + ")");
    case FitProblem::RangeNotMeasured:
      return "the measurement covers too little of the range" +
             (error.detail.empty() ? std::string() : " (" + error.detail + ")");
    case FitProblem::BadTarget:
      return "unusable target" + (error.detail.empty() ? std::string() : ": " + error.detail);
    case FitProblem::BadMaxBoost:
      return "the largest boost cannot be negative";
    case FitProblem::NoFreeBand:
      return "no band is free to fit";
  }
  return {};
}

FitResult FitEq(const FitRequest& request) {
  const FitSettings& s = request.settings;
  const Curve measurement = CleanCurve(request.measurement);
  if (measurement.frequencyHz.size() < 2) return Refuse(FitProblem::NoMeasurement, {});
  if (!(s.lowHz >= kLowestHz && s.highHz <= kHighestHz && s.lowHz < s.highHz))
    return Refuse(FitProblem::BadRange, Hz(s.lowHz) + " .. " + Hz(s.highHz));
  if (!(s.maxBoostDb >= 0)) return Refuse(FitProblem::BadMaxBoost, {});
  Target target = request.target;
  if (target.kind == TargetKind::File) {
    target.file = CleanCurve(target.file);
    if (target.file.frequencyHz.empty()) return Refuse(FitProblem::BadTarget, "the target has no points");
  }
  if (target.kind == TargetKind::House &&
      (!(target.house.bassCornerHz > 0) || !(target.house.trebleCornerHz > 0)))
    return Refuse(FitProblem::BadTarget, "corner frequencies must be above 0 Hz");

  // The range within the measurement, on the fine grid.
  const double low = std::max(s.lowHz, measurement.frequencyHz.front());
  const double high = std::min(s.highHz, measurement.frequencyHz.back());
  const int first = static_cast<int>(std::ceil(graph::FreqToBaseColumn(low) * kGridSubdivision - 1e-9));
  const int last = static_cast<int>(std::floor(graph::FreqToBaseColumn(high) * kGridSubdivision + 1e-9));
  if (last - first + 1 < kMinimumGridPoints)
    return Refuse(FitProblem::RangeNotMeasured, "measured " + Hz(measurement.frequencyHz.front()) + " .. " +
                                                    Hz(measurement.frequencyHz.back()));

  std::vector<int> freeBands;
  for (std::size_t b = 0; b < request.bands.size(); ++b) {
    if (request.bands[b].free) freeBands.push_back(static_cast<int>(b));
  }
  const int usable = s.maxBands < 0 ? static_cast<int>(freeBands.size())
                                    : std::min(s.maxBands, static_cast<int>(freeBands.size()));
  if (usable <= 0) return Refuse(FitProblem::NoFreeBand, {});

  FitResult result;
  result.lowHz = low;
  result.highHz = high;
  std::vector<double> measured(kFineSize, 0.0);
  std::vector<double> levelled(kFineSize, 0.0);
  std::vector<double> base(kFineSize, 0.0);
  double offset = 0;
  for (int m = first; m <= last; ++m) {
    const double hz = GridHz(m);
    measured[std::size_t(m)] = measure::MagnitudeAt(measurement, hz);
    offset += measured[std::size_t(m)] - TargetShapeDb(target, hz);
  }
  offset /= double(last - first + 1);
  double before = 0;
  for (int m = first; m <= last; ++m) {
    const double hz = GridHz(m);
    levelled[std::size_t(m)] = TargetShapeDb(target, hz) + offset;
    // Free bands that are not flat leave the prediction: the fit sets them anew.
    double oldFree = 0;
    for (int b : freeBands) oldFree += BandResponseDb(request.bands[std::size_t(b)].values, hz);
    base[std::size_t(m)] = measured[std::size_t(m)] - oldFree - levelled[std::size_t(m)];
    const double deviation = measured[std::size_t(m)] - levelled[std::size_t(m)];
    before += deviation * deviation;
  }
  const int points = last - first + 1;
  result.rmsBeforeDb = std::sqrt(before / points);

  const int lowIndex = static_cast<int>(TextToRaw(kKindEqFrequency, low));
  const int highIndex = static_cast<int>(TextToRaw(kKindEqFrequency, high));
  // A new band does not go on the frequency of a band in use that the fit leaves alone.
  std::vector<int> taken;
  for (const FitBand& band : request.bands) {
    if (!band.free && !IsFlat(band.values)) taken.push_back(band.values.frequency);
  }
  Fitter fitter(base, first, last, s, lowIndex, highIndex, std::move(taken));
  fitter.Run(usable);

  // The fitted bands in ascending frequency go to the first free bands; the free bands left over are made
  // flat (they already are, unless the user freed a band in use).
  std::vector<Setting> fitted = fitter.bands();
  std::stable_sort(fitted.begin(), fitted.end(),
                   [](const Setting& a, const Setting& b) { return a.frequency < b.frequency; });
  result.bands.reserve(request.bands.size());
  for (const FitBand& band : request.bands) result.bands.push_back(band.values);
  for (std::size_t k = 0; k < freeBands.size(); ++k) {
    EqBand& band = result.bands[std::size_t(freeBands[k])];
    if (k < fitted.size()) {
      const Setting& f = fitted[k];
      band.type = f.type;
      band.frequency = f.frequency;
      band.gain = f.gain;
      (IsShelf(f.type) ? band.shelfQ : band.peakQ) = f.q;
      result.fittedBands.push_back(freeBands[k]);
    } else if (!IsFlat(band)) {
      band.gain = kFlatGain;
    }
  }

  // The target follows the level the EQ leaves: the volume, not the bands, sets the level.
  const std::vector<double>& residual = fitter.residual();
  const double level = fitter.level();
  double after = 0;
  for (int m = first; m <= last; ++m) {
    const double r = residual[std::size_t(m)] - level;
    after += r * r;
    if (std::fabs(r) > std::fabs(result.maxDeviationDb) || m == first) {
      result.maxDeviationDb = r;
      result.maxDeviationHz = GridHz(m);
    }
    result.frequencyHz.push_back(GridHz(m));
    result.measurementDb.push_back(measured[std::size_t(m)]);
    result.targetDb.push_back(levelled[std::size_t(m)] + level);
    result.predictedDb.push_back(levelled[std::size_t(m)] + level + r);
  }
  result.rmsAfterDb = std::sqrt(after / points);
  return result;
}

}  // namespace sonexa::autoeq
