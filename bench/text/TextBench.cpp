// The font atlas build of the engine font at the loader's size (one-off work
// at load time) and the layout of an overlay-sized text, the work every
// UpdateMesh does.
#include "Engine/assets/Font.h"
#include "Engine/assets/detail/FontAtlas.h"
#include "Engine/render/TextLayout.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> EngineFont() {
  std::ifstream in(ZEL_ENGINE_FONT_FILE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_BuildAtlasData(benchmark::State& state) {
  FontRasterizer_Init();
  const std::vector<uint8_t> bytes = EngineFont();
  for (auto _ : state) {
    zel::fontatlas::AtlasData data = zel::fontatlas::BuildAtlasData(bytes.data(), bytes.size(), zel::fontPixelSize);
    benchmark::DoNotOptimize(data.pixels->data);
  }
}
BENCHMARK(BM_BuildAtlasData)->Unit(benchmark::kMillisecond);

// Ten lines of a statistics overlay, each with two colour tags.
void BM_LayoutText(benchmark::State& state) {
  FontRasterizer_Init();
  const std::vector<uint8_t> bytes = EngineFont();
  const zel::fontatlas::AtlasData data = zel::fontatlas::BuildAtlasData(bytes.data(), bytes.size(), 140.0f);
  std::string text;
  for (int i = 0; i < 10; ++i)
    text += "<c(1, 0.8, 0.2)>Frame time: <c(1,1,1)>16.67 ms (60 fps) draws 1234\n";
  for (auto _ : state) {
    zel::TextGeometry g = zel::LayoutText(text, *data.font, 1.0f, true, 1, 1);
    benchmark::DoNotOptimize(g.vertexBytes.get());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LayoutText)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
