// Object pool slots (creation order, reuse after release, the search behind a
// full hint) and transform hierarchy updates.
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_SlotsInCreationOrder(benchmark::State& state) {
  for (auto _ : state) {
    zel::SlotBitset bits;
    for (int i = 0; i < 4096; ++i)
      benchmark::DoNotOptimize(bits.Acquire(nullptr));
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_SlotsInCreationOrder);

void BM_SlotReleaseAndReuse(benchmark::State& state) {
  zel::SlotBitset bits;
  for (int i = 0; i < 4096; ++i)
    bits.Acquire(nullptr);
  int slot = 0;
  for (auto _ : state) {
    bits.Release(slot);
    benchmark::DoNotOptimize(bits.Acquire(nullptr));
    slot = (slot + 97) % 4096;
  }
}
BENCHMARK(BM_SlotReleaseAndReuse);

// Two releases per round: the second acquire finds the hint occupied and searches.
void BM_SlotSearch(benchmark::State& state) {
  zel::SlotBitset bits;
  for (int i = 0; i < 4096; ++i)
    bits.Acquire(nullptr);
  int slot = 0;
  for (auto _ : state) {
    const int other = (slot + 2048) % 4096;
    bits.Release(other);
    bits.Release(slot);
    benchmark::DoNotOptimize(bits.Acquire(nullptr));
    benchmark::DoNotOptimize(bits.Acquire(nullptr));
    slot = (slot + 61) % 2048;
  }
}
BENCHMARK(BM_SlotSearch);

// A root with state.range(0) children, each with four grandchildren; the root moves every iteration.
void BM_HierarchyMove(benchmark::State& state) {
  std::vector<std::unique_ptr<zel::Transform>> nodes;
  nodes.push_back(std::make_unique<zel::Transform>());
  for (int i = 0; i < state.range(0); ++i) {
    nodes.push_back(std::make_unique<zel::Transform>());
    zel::Transform* child = nodes.back().get();
    child->SetParent(nodes.front().get());
    for (int k = 0; k < 4; ++k) {
      nodes.push_back(std::make_unique<zel::Transform>());
      nodes.back()->SetParent(child);
    }
  }
  float x = 0;
  for (auto _ : state)
    nodes.front()->SetPosition(x += 0.5f, 1, 2);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
}
BENCHMARK(BM_HierarchyMove)->Arg(16)->Arg(256);

// Setting the stored value: the early return skips all matrix work.
void BM_UnchangedSetter(benchmark::State& state) {
  zel::Transform t;
  t.SetPosition(1, 2, 3);
  for (auto _ : state)
    t.SetPosition(1, 2, 3);
}
BENCHMARK(BM_UnchangedSetter);

} // namespace

BENCHMARK_MAIN();
