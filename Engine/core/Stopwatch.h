// Stopwatches that measure wall time in laps on the monotonic clock
// (std::chrono::steady_clock): each Start/Stop pair adds a lap and the
// elapsed time is the sum of the laps since the last Reset. A stopwatch
// refuses to report while running and complains when started twice (both
// messages warn that they cost time themselves).
//
// The debug registry addresses stopwatches by integer id (their position).
// Nothing locks a stopwatch or the registry: main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace zel {

class Stopwatch {
public:
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::duration<int64_t, std::nano>;

  void Start();
  // Always moves the stop time; adds a lap only while recording.
  void Stop();
  // Drops every lap and stops recording; the time points stay.
  void Reset();

  // The sum of the laps; 0 and an error line while recording.
  double GetSeconds() const;
  double GetMilliseconds() const;
  int64_t GetNanoseconds() const;

  void PrintNanoseconds() const;
  void PrintMilliseconds() const;
  void PrintSeconds() const;

  bool IsRecording() const { return recording; }
  const std::vector<Duration>& Laps() const { return laps; }

private:
  bool CheckIdle() const;
  // Each lap divided by the unit, added as doubles.
  double SumLaps(double nanosecondsPerUnit) const;

  Clock::time_point startTime{};
  Clock::time_point stopTime{};
  bool recording = false;
  std::vector<Duration> laps;
};

extern std::vector<Stopwatch> StopwatchRegistry;

namespace Debug {
// Resets stopwatch id when it exists; otherwise grows the registry to id + 1.
void CreateStopwatch(uint32_t id);
// Each logs "No stopwatch with ID: <id>" when there is no such entry.
void StartStopwatch(int id);
void StopStopwatch(int id);
void PrintStopwatchNanoseconds(int id);
void PrintStopwatchMilliseconds(int id);
void PrintStopwatchSeconds(int id);
// A missing id is a fatal error.
Stopwatch& GetStopwatch(int id);
} // namespace Debug

} // namespace zel
