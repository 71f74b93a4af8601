// The checkpoint recorder runs about ten times per frame on the main thread
// and must stay a store and an increment. A frame's worth of checkpoints
// (reset plus the usual stages) should take a few nanoseconds.
#include "Engine/core/Config.h"
#include "Engine/core/CrashLog.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FrameOfCheckpoints(benchmark::State& state) {
  using zel::CheckpointId;
  for (auto _ : state) {
    zel::ResetCheckpoints();
    zel::PushCheckpoint(CheckpointId::flBeginFrame);
    zel::PushCheckpoint(CheckpointId::fl_commandConsole);
    zel::PushCheckpoint(CheckpointId::fl_update);
    zel::PushCheckpoint(CheckpointId::fl_componentUpdates);
    zel::PushCheckpoint(CheckpointId::fl_sceneUpdate);
    zel::PushCheckpoint(CheckpointId::flPostFrameTransform3D);
    zel::PushCheckpoint(CheckpointId::flBlittingFrameUpdate);
    zel::PushCheckpoint(CheckpointId::vkRenderPrep_Begin);
    zel::PushCheckpoint(CheckpointId::vkRender_Begin);
    zel::PushCheckpoint(CheckpointId::vkRenderPresent_Begin);
    benchmark::DoNotOptimize(zel::checkpoints);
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
