// Random ranges. The range arithmetic is done so that no input is undefined
// behaviour: max - 1 cannot overflow below the type's minimum, and float
// bounds outside the 64-bit range (or NaN) are clamped before truncation.
#include "Engine/core/Random.h"

#include <cmath>
#include <limits>

namespace zel {

namespace {
// Truncation toward zero, clamped to the representable range; NaN gives 0.
long long TruncateClamped(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = -9223372036854775808.0; // -2^63, exact
  constexpr double highest = 9223372036854775808.0; // 2^63, one past the largest
  if (value <= lowest) return std::numeric_limits<long long>::min();
  if (value >= highest) return std::numeric_limits<long long>::max();
  return static_cast<long long>(value);
}
} // namespace

void Random::SetRange(int min, int max) {
  // b - 1 in 32 bits; INT_MIN - 1 would overflow, and the range is empty anyway.
  int last = max == std::numeric_limits<int>::min() ? max : max - 1;
  Apply(min, last, min, max, false);
}

void Random::SetRange(long long min, long long max) {
  long long last = max == std::numeric_limits<long long>::min() ? max : max - 1;
  Apply(min, last, static_cast<double>(min), static_cast<double>(max), true);
}

void Random::SetRange(float min, float max) {
  Apply(TruncateClamped(min), TruncateClamped(max - 1.0f), min, max, false);
}

void Random::SetRange(double min, double max) {
  Apply(TruncateClamped(min), TruncateClamped(max - 1.0), min, max, true);
}

void Random::Apply(long long newIntMin, long long newIntMax, double newRealMin, double newRealMax, bool newUse64) {
  intMin = newIntMin;
  intMax = newIntMax < newIntMin ? newIntMin : newIntMax;
  realMin = newRealMin;
  realMax = newRealMax;
  use64 = newUse64;
  engine32.seed(device());
  engine64.seed(static_cast<std::mt19937_64::result_type>(device()));
  intDistribution = std::uniform_int_distribution<long long>(intMin, intMax);
  // The standard distribution needs min < max (and finite bounds); an empty,
  // reversed or non-finite range draws realMin every time instead.
  if (realMin < realMax && std::isfinite(realMax - realMin))
    realDistribution = std::uniform_real_distribution<double>(realMin, realMax);
  else
    realDistribution = std::uniform_real_distribution<double>(realMin, realMin);
}

int Random::Next() { return static_cast<int>(NextLong()); }

long long Random::NextLong() { return use64 ? intDistribution(engine64) : intDistribution(engine32); }

double Random::NextDouble() {
  double value = use64 ? realDistribution(engine64) : realDistribution(engine32);
  // Rounding can land on the exclusive upper end; keep the range half-open.
  if (value >= realMax && realMin < realMax) value = std::nextafter(realMax, realMin);
  return value;
}

float Random::NextFloat() {
  float value = static_cast<float>(NextDouble());
  // Narrowing can round up onto the exclusive end as well.
  if (realMin < realMax && static_cast<double>(value) >= realMax) value = std::nextafter(static_cast<float>(realMax), static_cast<float>(realMin));
  return value;
}

} // namespace zel
