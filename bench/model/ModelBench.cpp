// Model data speed: the vertex merge that every FBX conversion runs on its
// unrolled corners (a grid mesh whose inner corners each appear six times),
// and reading the merged model back from engine model data, which needs no
// parsing. Goal: a 256 x 256 grid (393216 corners) merges in well under a
// second, and the read runs at memory speed.
#include "Engine/assets/model/ModelData.h"
#include "Engine/core/ByteWriter.h"
#include "Engine/render/geometry/VertexMerge.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Two triangles per cell, every corner unrolled into its own 32-byte vertex.
std::vector<uint8_t> GridCorners(int cells) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(cells) * cells * 6 * 32);
  auto corner = [&](int x, int y) {
    const float v[8] = {float(x) * 0.5f, 0, float(y) * 0.5f, 0, 1, 0, float(x) / float(cells), float(y) / float(cells)};
    const auto* p = reinterpret_cast<const uint8_t*>(v);
    bytes.insert(bytes.end(), p, p + 32);
  };
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      corner(x, y), corner(x + 1, y), corner(x + 1, y + 1);
      corner(x, y), corner(x + 1, y + 1), corner(x, y + 1);
    }
  return bytes;
}

void BM_MergeGridCorners(benchmark::State& state) {
  const int cells = int(state.range(0));
  const std::vector<uint8_t> corners = GridCorners(cells);
  const uint64_t count = corners.size() / 32;
  for (auto _ : state) {
    zel::geometry::MergedVertices merged;
    zel::geometry::MergeEqualVertices(corners.data(), count, nullptr, 0, 32, 0, merged);
    benchmark::DoNotOptimize(merged.vertexCount);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_MergeGridCorners)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_ReadEngineModelData(benchmark::State& state) {
  const std::vector<uint8_t> corners = GridCorners(int(state.range(0)));
  zel::geometry::MergedVertices merged;
  zel::geometry::MergeEqualVertices(corners.data(), corners.size() / 32, nullptr, 0, 32, 0, merged);
  zel::ModelData model;
  model.Allocate(1);
  model.meshes[0].vertices = merged.vertices.release();
  model.meshes[0].vertexCount = uint32_t(merged.vertexCount);
  model.meshes[0].indices = merged.indices.release();
  model.meshes[0].indexCount = uint32_t(merged.indexCount);
  zel::BinaryWriter writer(uint64_t(1024));
  zel::WriteModelData(writer, model, zel::modelSeekNone);
  const std::string bytes(reinterpret_cast<const char*>(writer.Data()), writer.Size());
  for (auto _ : state) {
    std::istringstream stream(bytes);
    const zel::ModelData back = zel::ReadModelData(stream, zel::modelSeekNone, bytes.size());
    benchmark::DoNotOptimize(back.meshCount);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadEngineModelData)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
