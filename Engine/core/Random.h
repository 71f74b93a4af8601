// zel::Random: one integer range and one real range, drawn uniformly. Every
// SetRange reseeds both engines (MT19937 and MT19937-64) from the platform's
// non-deterministic random device, so sequences differ from run to run and
// between objects. The integer overloads draw [min, max) from the integer
// range; reversed or empty ranges give min every time. The real range is
// [min, max) for every overload; a reversed or empty real range gives min.
// No locking: an object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <random>

namespace zel {

class Random {
public:
  Random(int min, int max) { SetRange(min, max); }
  Random(long long min, long long max) { SetRange(min, max); }
  Random(float min, float max) { SetRange(min, max); }
  Random(double min, double max) { SetRange(min, max); }

  // int: 32-bit engine, integers [min, max - 1]; long long: 64-bit engine.
  // float / double: integers [trunc(min), trunc(max - 1)], 32- / 64-bit engine.
  void SetRange(int min, int max);
  void SetRange(long long min, long long max);
  void SetRange(float min, float max);
  void SetRange(double min, double max);

  // The integer draw truncated to 32 bits.
  int Next();
  long long NextLong();
  float NextFloat();
  double NextDouble();

  long long IntMin() const { return intMin; }
  long long IntMax() const { return intMax; }

private:
  void Apply(long long newIntMin, long long newIntMax, double newRealMin, double newRealMax, bool newUse64);

  long long intMin = 0;
  long long intMax = 0;
  double realMin = 0.0;
  double realMax = 1.0;
  bool use64 = false;
  std::random_device device;
  std::mt19937_64 engine64;
  std::mt19937 engine32;
  std::uniform_int_distribution<long long> intDistribution;
  std::uniform_real_distribution<double> realDistribution;
};

} // namespace zel
