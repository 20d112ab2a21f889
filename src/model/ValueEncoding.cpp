// Texts, ranges, typed-number parsing and the ShowValue / CommitEditText plans; see ValueEncoding.h.
// Two rounding rules live side by side: typed numbers round halves to even, shown decimals away from zero.

#include "model/ValueEncoding.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/ParameterMap.h"
#include "model/ValueTables.h"

namespace sonexa {

namespace {

// Largest raw value per kind, 0 where the kind is not in use.
constexpr int kKindMaximum[27] = {
    0,    // 0
    3,    // 1 band type
    361,  // 2 EQ frequency
    180,  // 3 EQ gain
    100,  // 4 EQ Q
    40,   // 5 input gain
    361,  // 6 filter frequency
    0,    // 7
    100,  // 8 percent
    200,  // 9 mix level
    100,  // 10 echo right delay
    250,  // 11 echo time
    80,   // 12 reverb time
    0,    // 13
    34,   // 14 output limiter
    40,   // 15 ratio
    7,    // 16 release
    19,   // 17 attack
    500,  // 18 output delay
    0,    // 19
    60,   // 20 dynamic-EQ threshold
    14,   // 21 pitch
    40,   // 22 microphone input gain
    4,    // 23 feedback suppression
    60,   // 24 noise gate
    34,   // 25 microphone limiter
    250,  // 26 echo pre-delay
};

// Exact decimal value of a table entry: the float rounded back to the digits of its text.
double exactValue(const TableEntry& entry, double scale) {
  return std::round(static_cast<double>(entry.value) * scale) / scale;
}

// Arithmetic on typed decimals leaves noise in the last bits (25.1 x 5 = 125.50000000000001); snap it
// away so that a decimal half is seen as a half.
double snapNoise(double x) {
  if (std::fabs(x) >= 1e9) return x;
  return std::round(x * 1e6) / 1e6;
}

double roundHalfEven(double x) {
  double r = std::nearbyint(snapNoise(x));  // default rounding mode: halves to even
  return r == 0 ? 0.0 : r;
}

// num / den with `decimals` decimals, halves away from zero, exact in integers.
std::string formatScaled(std::int64_t num, std::int64_t den, int decimals) {
  std::int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::int64_t scaled = num * scale;
  bool negative = scaled < 0;
  std::int64_t a = negative ? -scaled : scaled;
  std::int64_t q = a / den;
  if ((a % den) * 2 >= den) ++q;
  std::string whole = std::to_string(q / scale);
  std::string text = (negative && q != 0) ? "-" + whole : whole;
  if (decimals > 0) {
    std::string frac = std::to_string(q % scale);
    text += '.' + std::string(static_cast<std::size_t>(decimals) - frac.size(), '0') + frac;
  }
  return text;
}

int frequencyIndexFor(double number) {
  if (!(number == number)) return 0;  // NaN
  int i = 0;
  while (i < kFrequencyCount && exactValue(FrequencyTable[i], 10.0) < number) ++i;
  if (i == 0) return 0;
  if (i >= kFrequencyMaxIndex) return kFrequencyMaxIndex;
  double above = exactValue(FrequencyTable[i], 10.0) - number;
  double below = number - exactValue(FrequencyTable[i - 1], 10.0);
  // Exact ties go to the lower entry; the tolerance keeps decimal ties ties.
  return above >= below - 1e-9 ? i - 1 : i;
}

int qIndexFor(double number) {
  if (!(number == number)) return 0;
  for (int i = 0; i < kQCount; ++i) {
    if (exactValue(QTable[i], 100.0) >= number - 1e-9) return i;
  }
  return kQCount;  // above 128.00
}

int clampInt(double v, int lo, int hi) {
  if (!(v == v)) return lo;
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);  // whole part
}

}  // namespace

bool isValueKind(int kind) {
  return kind >= 1 && kind <= 26 && kKindMaximum[kind] > 0;
}

int kindFromHint(std::string_view hint) {
  int value = 0;
  auto [end, ec] = std::from_chars(hint.data(), hint.data() + hint.size(), value);
  if (ec != std::errc() || end != hint.data() + hint.size()) return 0;
  return value;
}

ValueRange kindRange(int kind) {
  if (!isValueKind(kind)) return {0, 0};
  return {0, kKindMaximum[kind]};
}

int gainFloor(int address) {
  return address / 256 == kDynamicEqBlock ? kDynamicEqGainFloor : 0;
}

ValueRange editRange(int kind, int address, int bandType) {
  ValueRange range = kindRange(kind);
  if (kind == kKindEqGain) range.minimum = gainFloor(address);
  if (kind == kKindEqQ && isShelfType(bandType)) range.maximum = kShelfQMaximum;
  return range;
}

double TextToRaw(int kind, double number) {
  switch (kind) {
    case kKindEqFrequency:
      return frequencyIndexFor(number);
    case kKindEqGain:
      return roundHalfEven((number + 24.0) * 5.0);
    case kKindEqQ:
      return qIndexFor(number);
    case kKindInputGain:
      return roundHalfEven((number + 10.0) * 2.0);
    default:
      return number;
  }
}

int stepDelta(int step) {
  if (step == kStepUp) return 1;
  if (step == kStepDown || step == -1) return -1;
  return 0;
}

bool doublesMusicLevel(int kind, int address, int currentOutputBlock) {
  return kind == kKindMixLevel && address % 256 < 2 && currentOutputBlock >= 21 && currentOutputBlock <= 23;
}

std::string RawToText(int kind, int raw, bool doubled) {
  if (!isValueKind(kind)) return {};
  const std::int64_t r = raw < 0 ? 0 : (raw > kKindMaximum[kind] ? kKindMaximum[kind] : raw);
  switch (kind) {
    case kKindBandType:
      return std::to_string(r);
    case kKindEqFrequency:
    case kKindFilterFrequency:
      return std::string(frequencyText(static_cast<int>(r))) + "Hz";
    case kKindEqGain:
      return formatScaled(r - 120, 5, 1) + "dB";
    case kKindEqQ:
      return QTable[r].text;
    case kKindInputGain:
      return formatScaled(r - 20, 2, 1) + "dB";
    case kKindPercent:
      return formatScaled(r, 1, 0) + "%";
    case kKindMixLevel:
      return formatScaled(doubled ? r * 2 : r, 1, 0) + "%";
    case kKindEchoRightDelay:
      return formatScaled(r - 50, 1, 0) + "%";
    case kKindEchoTime:
      return formatScaled(r * 2, 1, 0) + "ms";
    case kKindReverbTime:
      return formatScaled(r * 625, 10, 0) + "ms";
    case kKindOutputLimit:
      return formatScaled(r - 20, 1, 0) + "dBu";
    case kKindRatio:
      return RatioTable[r].text;
    case kKindRelease:
      return ReleaseTable[r];
    case kKindAttack:
      return std::string(AttackTable[r].text) + "ms";
    case kKindOutputDelay:
      return formatScaled(r, 10, 1) + "ms";
    case kKindDynamicThreshold:
      return formatScaled(r - 60, 1, 0) + "dBu";
    case kKindPitch:
      return formatScaled(r - 7, 1, 0);
    case kKindMicInputGain:
      return formatScaled(r - 20, 2, 0) + "dB";
    case kKindFeedback:
      return formatScaled(r, 1, 0);
    case kKindNoiseGate:
      return formatScaled(r - 90, 1, 0) + "dB";
    case kKindMicLimit:
      return formatScaled(r - 34, 1, 0) + "dB";
    case kKindEchoPreDelay:
      return formatScaled(r - 100, 1, 0) + "ms";
    default:
      return {};
  }
}

ShowPlan planShowValue(const ShowRequest& request) {
  ShowPlan plan;
  const int kind = request.kind;
  switch (request.target) {
    case ShowTarget::Edit:
      if (!isValueKind(kind)) return plan;
      break;
    case ShowTarget::Pane:
      if (!isPaneKind(kind)) return plan;
      break;
    case ShowTarget::BandTypeBox:
      if (kind != kKindBandType) return plan;
      break;
  }
  plan.handled = true;

  if (kind == kKindBandType) {
    plan.value = clampInt(request.raw, 0, kKindMaximum[kind]);
    plan.selectItem = request.target == ShowTarget::BandTypeBox;
    if (!plan.selectItem) plan.text = RawToText(kind, plan.value);
  } else if (isEditKind(kind)) {
    if (request.fromImage) {
      // A stored value is shown as it is, only cut to the top of the range (and, for the gain of the
      // dynamic EQ, raised to its floor).
      if (kind == kKindEqQ) {
        plan.value = clampInt(request.viewValue, 0, kQMaxIndex);
        plan.trimStoredQ = request.viewValue > kQMaxIndex;
      } else {
        ValueRange range = kindRange(kind);
        if (kind == kKindEqGain) range.minimum = gainFloor(request.address);
        plan.value = clampInt(request.raw, range.minimum, range.maximum);
      }
    } else {
      const ValueRange range = editRange(kind, request.address, request.bandType);
      plan.value = clampInt(request.raw + stepDelta(request.step), range.minimum, range.maximum);
    }
    plan.text = RawToText(kind, plan.value);
    plan.selectBand = true;
    plan.becomeCurrentEdit = kind == kKindEqFrequency;
  } else {
    // Panes follow their track bars; steps do not apply.
    plan.value = clampInt(request.raw, 0, kKindMaximum[kind]);
    plan.text =
        RawToText(kind, plan.value, doublesMusicLevel(kind, request.address, request.currentOutputBlock));
  }

  plan.storeNow = kind >= kKindBandType && kind <= kKindEqQ;
  plan.write = !request.fromImage;
  plan.recordLastEdit = kind <= kKindFilterFrequency && !request.refreshRunning;
  return plan;
}

ShowRequest makeShowRequest(ShowTarget target, int kind, ParamAddress tag, int step, bool fromImage,
                            double raw, const ParameterImage& image, const SelectionState& selection,
                            bool refreshRunning) {
  ShowRequest r;
  r.target = target;
  r.kind = kind;
  r.address = ResolveQField(tag, image);
  r.step = step;
  r.fromImage = fromImage;
  r.raw = raw;
  r.viewValue = image.viewAt(r.address);
  const BandLocation where = LocateBand(r.address);
  if (where.field == kEqPeakQ || where.field == kEqShelfQ) r.bandType = image.viewAt(r.address - where.field);
  r.currentOutputBlock = selection.CurrentOutputBlock;
  r.refreshRunning = refreshRunning;
  return r;
}

std::optional<double> parseTypedNumber(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) kept += c;
  }
  // Accepted forms: an optional leading minus, digits with at most one point, at least one digit.
  std::size_t pos = 0;
  bool negative = false;
  if (pos < kept.size() && kept[pos] == '-') {
    negative = true;
    ++pos;
  }
  std::string digits;
  bool point = false;
  bool anyDigit = false;
  for (; pos < kept.size(); ++pos) {
    char c = kept[pos];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      if (!anyDigit) digits += '0';
      digits += '.';
    } else if (c == '-') {
      return std::nullopt;
    } else {
      anyDigit = true;
      digits += c;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (digits.back() == '.') digits += '0';
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for a double: a huge number is still a number (it is clamped later), a tiny one
    // is zero.
    std::string_view whole(digits.data(),
                           digits.find('.') == std::string::npos ? digits.size() : digits.find('.'));
    bool huge = whole.find_first_not_of('0') != std::string_view::npos;
    value = huge ? std::numeric_limits<double>::max() : 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

CommitPlan planCommitEditText(std::string_view text, int kind) {
  CommitPlan plan;
  std::optional<double> number = parseTypedNumber(text);
  if (!number) return plan;
  if (kind == kKindNone) {
    plan.action = CommitAction::ReportError;
    return plan;
  }
  plan.action = CommitAction::Show;
  plan.raw = TextToRaw(kind, *number);
  return plan;
}

}  // namespace sonexa
