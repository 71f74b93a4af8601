// Matrix products, inverses and world boxes: the per-object work of every
// transform update and culling pass.
#include "Engine/core/Math.h"

#include <benchmark/benchmark.h>

namespace {
const zel::Matrix3x4 kLocal = zel::Matrix3x4::Compose(
    zel::Matrix3x4({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -2, 7}),
    zel::Matrix3x4(zel::Quaternion(20, 35, -10).ToMatrix4()), zel::Matrix3x4({2, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}, {}));

void Product3x4(benchmark::State& state) {
  zel::Matrix3x4 world = kLocal;
  for (auto _ : state) {
    world = kLocal * world;
    benchmark::DoNotOptimize(world);
  }
}
BENCHMARK(Product3x4);

void Product4x4(benchmark::State& state) {
  const zel::Matrix4x4 a = kLocal.ToMatrix4x4();
  zel::Matrix4x4 m = a;
  for (auto _ : state) {
    m = a * m;
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(Product4x4);

void Inverse3x4(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kLocal.Inverse());
}
BENCHMARK(Inverse3x4);

void WorldAabb(benchmark::State& state) {
  const zel::Matrix3x4 rotation(zel::Quaternion(10, 45, 5).ToMatrix4());
  zel::Vector3 centre, size;
  for (auto _ : state) {
    zel::CalculateWorldAabb({0.5f, 0, 0}, {1, 2, 3}, rotation, {1, -2, 1}, {5, 0, 0}, centre, size);
    benchmark::DoNotOptimize(centre);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(WorldAabb);

void QuaternionFromEuler(benchmark::State& state) {
  float angle = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zel::Quaternion(angle, 30, 10));
    angle += 0.5f;
  }
}
BENCHMARK(QuaternionFromEuler);
} // namespace

BENCHMARK_MAIN();
