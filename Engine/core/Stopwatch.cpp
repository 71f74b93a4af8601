// Stopwatches and the debug stopwatch registry.
#include "Engine/core/Stopwatch.h"

#include "Engine/core/Log.h"
#include "Engine/core/Messages.h"
#include "Engine/platform/Numbers.h"

#include <string>

namespace zel {

std::vector<Stopwatch> StopwatchRegistry;

void Stopwatch::Start() {
  if (recording) {
    PrintError(messages::core::stopwatchAlreadyRecording);
    return;
  }
  recording = true;
  startTime = Clock::now();
}

void Stopwatch::Stop() {
  stopTime = Clock::now();
  if (!recording) return;
  recording = false;
  laps.push_back(std::chrono::duration_cast<Duration>(stopTime - startTime));
}

void Stopwatch::Reset() {
  laps.clear();
  recording = false;
}

bool Stopwatch::CheckIdle() const {
  if (!recording) return true;
  PrintError(messages::core::stopwatchStillRecording);
  return false;
}

double Stopwatch::SumLaps(double nanosecondsPerUnit) const {
  if (!CheckIdle()) return 0.0;
  double sum = 0.0;
  for (const Duration& lap : laps) sum += static_cast<double>(lap.count()) / nanosecondsPerUnit;
  return sum;
}

double Stopwatch::GetSeconds() const { return SumLaps(1000000000.0); }
double Stopwatch::GetMilliseconds() const { return SumLaps(1000000.0); }

int64_t Stopwatch::GetNanoseconds() const {
  if (!CheckIdle()) return 0;
  int64_t sum = 0;
  for (const Duration& lap : laps) sum += lap.count();
  return sum;
}

void Stopwatch::PrintNanoseconds() const { Print("ns: " + std::to_string(GetNanoseconds())); }
void Stopwatch::PrintMilliseconds() const { Print(platform::FormatFixed(GetMilliseconds(), 6)); }
void Stopwatch::PrintSeconds() const { Print("s: " + platform::FormatFixed(GetSeconds(), 6)); }

namespace Debug {

namespace {
Stopwatch* Find(int id) {
  if (id < 0 || static_cast<size_t>(id) >= StopwatchRegistry.size()) {
    PrintError(messages::core::stopwatchNoId + std::to_string(id));
    return nullptr;
  }
  return &StopwatchRegistry[static_cast<size_t>(id)];
}

template <typename Action>
void WithStopwatch(int id, Action action) {
  if (Stopwatch* stopwatch = Find(id)) action(*stopwatch);
}
} // namespace

void CreateStopwatch(uint32_t id) {
  if (id < StopwatchRegistry.size()) {
    StopwatchRegistry[id].Reset();
    return;
  }
  StopwatchRegistry.resize(static_cast<size_t>(id) + 1);
}

void StartStopwatch(int id) {
  WithStopwatch(id, [](Stopwatch& s) { s.Start(); });
}
void StopStopwatch(int id) {
  WithStopwatch(id, [](Stopwatch& s) { s.Stop(); });
}
void PrintStopwatchNanoseconds(int id) {
  WithStopwatch(id, [](Stopwatch& s) { s.PrintNanoseconds(); });
}
void PrintStopwatchMilliseconds(int id) {
  WithStopwatch(id, [](Stopwatch& s) { s.PrintMilliseconds(); });
}
void PrintStopwatchSeconds(int id) {
  WithStopwatch(id, [](Stopwatch& s) { s.PrintSeconds(); });
}

Stopwatch& GetStopwatch(int id) {
  if (id < 0 || static_cast<size_t>(id) >= StopwatchRegistry.size())
    FatalError(messages::core::stopwatchNoId + std::to_string(id));
  return StopwatchRegistry[static_cast<size_t>(id)];
}

} // namespace Debug
} // namespace zel
