// Frustum culling of scattered spheres and boxes (the renderer's per-draw
// test) and ray casts against a list of boxes.
#include "Engine/scene/Frustum.h"
#include "Engine/scene/Raycast.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Points around a camera at the origin looking down -z; about a third in view.
std::vector<zel::Vector3> Points(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-200, 200);
  std::vector<zel::Vector3> points(count);
  for (auto& p : points)
    p = zel::Vector3(d(rng), d(rng) * 0.3f, d(rng));
  return points;
}

void BM_SphereCulling(benchmark::State& state) {
  const zel::Frustum frustum = zel::Frustum::FromShape({});
  const auto centres = Points(4096, 1);
  for (auto _ : state) {
    int visible = 0;
    for (const zel::Vector3& c : centres)
      visible += frustum.IsSphereVisible(c, 1.5f);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_SphereCulling);

void BM_BoxCulling(benchmark::State& state) {
  const zel::Frustum frustum = zel::Frustum::FromShape({});
  std::vector<zel::FrustumBox> boxes;
  for (const zel::Vector3& c : Points(4096, 2))
    boxes.push_back({zel::Vector3(2, 3, 2), c});
  for (auto _ : state) {
    int visible = 0;
    for (const zel::FrustumBox& box : boxes)
      visible += frustum.IsBoxVisible(box);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_BoxCulling);

void BM_RaycastAll(benchmark::State& state) {
  std::vector<zel::AABB> boxes;
  for (const zel::Vector3& c : Points(static_cast<size_t>(state.range(0)), 3))
    boxes.emplace_back(c - zel::Vector3(1, 1, 1), c + zel::Vector3(1, 1, 1));
  std::vector<zel::GenericCollider*> colliders;
  for (zel::AABB& box : boxes)
    colliders.push_back(&box);
  std::vector<zel::RaycastHit> hits;
  const zel::Vector3 direction = zel::Vector3(0.1f, 0.02f, -1).Normalized();
  for (auto _ : state) {
    hits.clear();
    benchmark::DoNotOptimize(zel::Raycast(zel::Vector3(0, 0, 0), direction, colliders, hits, true));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaycastAll)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
