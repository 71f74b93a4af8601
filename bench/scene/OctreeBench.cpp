// zel::octree: inserts, in-leaf and cross-leaf moves, and radius queries on a
// scene-sized map, against a linear scan of the same points.
#include "Engine/core/Octree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Deterministic for a given seed through mt19937. x and z fall in [-240, 240) and y is scaled by
// 0.1 to [-24, 24), so every point lies inside the trees' ±250 bounds.
std::vector<zel::Vector3> Points(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-240, 240);
  std::vector<zel::Vector3> points(count);
  for (auto& p : points)
    p = zel::Vector3(d(rng), d(rng) * 0.1f, d(rng));
  return points;
}

// A new tree is built each iteration, so the time covers construction plus range(0) inserts. Items
// processed is iterations times the point count.
void BM_Insert(benchmark::State& state) {
  const auto points = Points(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    zel::octree<int, 8> tree(zel::Vector3(-250, -250, -250), zel::Vector3(250, 250, 250), 10);
    for (size_t i = 0; i < points.size(); ++i)
      tree.Insert(static_cast<int>(i), points[i]);
    benchmark::DoNotOptimize(tree.root);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Insert)->Arg(1000)->Arg(20000);

void BM_MoveSmallSteps(benchmark::State& state) {
  // Seed 2 gives points unrelated to the other benchmarks' sets.
  auto points = Points(20000, 2);
  zel::octree<int, 8> tree(zel::Vector3(-250, -250, -250), zel::Vector3(250, 250, 250), 10);
  for (size_t i = 0; i < points.size(); ++i)
    tree.Insert(static_cast<int>(i), points[i]);
  float step = 0.05f;
  // The step changes sign each iteration, so every point moves back and forth by 0.05 between two
  // x positions and never drifts out of bounds.
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) {
      const zel::Vector3 to = points[i] + zel::Vector3(step, 0, 0);
      tree.Move(static_cast<int>(i), points[i], to);
      // The stored position is updated after each Move, so the next Move is given the point's
      // current position as its origin.
      points[i] = to;
    }
    step = -step;
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_MoveSmallSteps);

void BM_FindInRadius(benchmark::State& state) {
  // Seeds 3 and 4 match BM_LinearScanRadius, so both benchmarks query the same points around the
  // same centres.
  const auto points = Points(20000, 3);
  zel::octree<int, 8> tree(zel::Vector3(-250, -250, -250), zel::Vector3(250, 250, 250), 10);
  for (size_t i = 0; i < points.size(); ++i)
    tree.Insert(static_cast<int>(i), points[i]);
  const auto centres = Points(256, 4);
  size_t next = 0;
  // The 256 centres are used in turn, so successive queries land in different parts of the tree.
  for (auto _ : state)
    benchmark::DoNotOptimize(tree.FindInRadius(centres[next++ % centres.size()], 10));
}
BENCHMARK(BM_FindInRadius);

void BM_LinearScanRadius(benchmark::State& state) {
  const auto points = Points(20000, 3);
  const auto centres = Points(256, 4);
  size_t next = 0;
  for (auto _ : state) {
    const zel::Vector3& c = centres[next++ % centres.size()];
    std::vector<int> found;
    for (size_t i = 0; i < points.size(); ++i) {
      const zel::Vector3 d = points[i] - c;
      // Squared distance is compared with 100, radius 10 squared, so no square root is needed.
      if (d.z * d.z + (d.x * d.x + d.y * d.y) <= 100) found.push_back(static_cast<int>(i));
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_LinearScanRadius);

} // namespace

BENCHMARK_MAIN();
