// Voxel sample speed. Meshing: microseconds per chunk for the mesher's four
// chunk cases (all air; one stone block; a chunk full of stone, alone and
// enclosed by full neighbours; and the sample's generated ground layer with
// its neighbours), reported as "us_per_chunk". Generation: chunks generated
// per second by the task workers (two, as the engine starts them), started
// as the slot grid starts them and fetched as the frame collects them,
// reported as items_per_second. Goal: a ground chunk meshes in well under
// the 16 ms of a frame, so a budget of 11 mesh tasks stays within a few
// frames' time on two workers.
#include "Engine/core/Task.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/ChunkMesher.h"
#include "samples/voxel/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace quarnite;

enum Case { Air = 0, SingleBlock, FullAlone, FullEnclosed, Ground };

struct World {
  World() {
    RegisterBlocks();
    InitChunks(256);
  }
  ~World() { FreeChunkMap(); }
};

void BM_MeshChunk(benchmark::State& state) {
  World world;
  const auto which = Case(state.range(0));
  Chunk* c = GetChunk(0, 0, 0);
  bool neighbours = true;
  switch (which) {
  case Air:
    break;
  case SingleBlock:
    c->SetBlock(16, 16, 16, 1);
    break;
  case FullAlone:
    c->Fill(1);
    neighbours = false;
    break;
  case FullEnclosed:
    for (int d = -1; d <= 1; d += 2) {
      GetChunk(d, 0, 0)->Fill(1);
      GetChunk(0, d, 0)->Fill(1);
      GetChunk(0, 0, d)->Fill(1);
    }
    c->Fill(1);
    break;
  case Ground:
    for (int x = -1; x <= 1; ++x)
      for (int z = -1; z <= 1; ++z)
        GenerateBlocks(*GetChunk(x, 0, z));
    break;
  }
  size_t vertices = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ChunkMeshData mesh = GenerateChunkMesh(*c, neighbours);
    vertices = mesh.vertices.size();
    benchmark::DoNotOptimize(mesh.indices.get());
  }
  const double elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  state.counters["us_per_chunk"] = elapsed / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_MeshChunk)
    ->ArgName("case")
    ->Arg(Air)
    ->Arg(SingleBlock)
    ->Arg(FullAlone)
    ->Arg(FullEnclosed)
    ->Arg(Ground)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_GenerateChunksOnWorkers(benchmark::State& state) {
  World world;
  Task_Init();
  const int count = int(state.range(0));
  std::vector<Chunk*> chunks;
  for (int i = 0; i < count; ++i)
    chunks.push_back(GetChunk(i % 16, 0, i / 16));
  for (auto _ : state) {
    for (Chunk* c : chunks)
      StartGenerate(c, false);
    while (!generateTasks.empty())
      CollectGeneratedChunks();
    chunksToMesh.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["chunks_per_second"] =
      benchmark::Counter(double(state.iterations()) * double(count), benchmark::Counter::kIsRate);
  Task_Shutdown();
}
BENCHMARK(BM_GenerateChunksOnWorkers)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
