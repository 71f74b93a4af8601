// The tile sample's world without a device: a recording GPU, a hand-made
// "chunk" pipeline (sampler "mainTex", block "LightData") in the registry,
// the registered tile types, and chunks made by the test and freed after it.
#pragma once

#include "samples/tiles/Chunk.h"
#include "samples/tiles/TileTypes.h"
#include "tests/render/material/MaterialFixture.h"

#include <initializer_list>
#include <utility>

namespace jex::test {

class TileWorldTest : public zel::test::MaterialTest {
protected:
  void SetUp() override {
    MaterialTest::SetUp();
    zel::Pipeline p = zel::test::MakePipeline({2});
    p.samplers.push_back({0, 2, "mainTex"});
    p.uniformBuffers.push_back({1, 2, lightGridBytes, "LightData", true});
    Register("chunk", std::move(p));
    tileTypes.clear();
    RegisterTileTypes();
  }
  void TearDown() override {
    for (Chunk* c : chunks)
      delete c;
    chunks.clear();
    chunkSlots = {};
    MaterialTest::TearDown();
  }

  // A chunk of floor with walls at the given local tiles, in jex::chunks.
  Chunk* AddChunk(int cx, int cy, std::initializer_list<std::pair<int, int>> walls = {}) {
    auto* c = new Chunk(cx, cy);
    c->Fill(tileFloor);
    for (const auto& [x, y] : walls)
      c->SetTile(uint32_t(x), y, tileWall);
    chunks.push_back(c);
    c->MarkChanged();
    return c;
  }
};

} // namespace jex::test
