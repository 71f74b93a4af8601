// The checkpoint recorder runs about ten times per frame on the main thread
// and must stay a store and an increment. A frame's worth of checkpoints
// (reset plus the usual stages) should take a few nanoseconds.
#include "Engine/core/Config.h"
#include "Engine/core/CrashLog.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

void BM_FrameOfCheckpoints(benchmark::State& state) {
  using zel::CheckpointId;
  std::array<CheckpointId, 10> stages = {
      CheckpointId::flBeginFrame,       CheckpointId::fl_commandConsole,      CheckpointId::fl_update,
      CheckpointId::fl_componentUpdates, CheckpointId::fl_sceneUpdate,        CheckpointId::flPostFrameTransform3D,
      CheckpointId::flBlittingFrameUpdate, CheckpointId::vkRenderPrep_Begin, CheckpointId::vkRender_Begin,
      CheckpointId::vkRenderPresent_Begin};
  for (auto _ : state) {
    zel::ResetCheckpoints();
    // The optimiser knows neither the count nor the ids, so each push is the
    // bounds test, the store and the increment the frame loop pays, not a
    // constant store folded at compile time.
    benchmark::DoNotOptimize(zel::checkpoints.count);
    benchmark::DoNotOptimize(stages);
    for (CheckpointId id : stages) zel::PushCheckpoint(id);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameOfCheckpoints);

// Settings are read at start-up and on rare events; this shows what one
// typed read costs so that nobody starts reading them per frame.
void BM_ConfigGetInt(benchmark::State& state) {
  zel::Config::Set("windowRes_X", "1920");
  for (auto _ : state) benchmark::DoNotOptimize(zel::Config::GetInt("windowRes_X", 10, 100000, 1920));
}
BENCHMARK(BM_ConfigGetInt);

} // namespace

BENCHMARK_MAIN();
