// Batch renderers, tile renderers and render textures without a device:
// array growth, merged layouts and placement, conversion at the declared
// stride; the tile grid, its texture binding and the 3D-only rule; the render
// texture's entries and its users as materials bind, replace and drop it.
#include "Engine/assets/Texture.h"
#include "Engine/core/Zel.h"
#include "Engine/render/BatchRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/RenderTexture.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/render/TileRenderer.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace zel {
namespace {

using test::LogCapture;
using test::MakePipeline;

// A texture without GPU objects, enough to be bound by name.
class PlainTexture : public Texture {
public:
  PlainTexture() = default;
};

class ComponentTest : public test::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (FactoryHub::object3DPool == nullptr) FactoryHub_Init();
    previous = Zel::GetBoundScene();
    scene = new Scene("components scene");
    Zel::BindScene(scene);
    Zel::SetLightingEnabled(false);
    sprite.TransformBinding() = {0, 0};
    sprite.samplers.push_back({0, 1, "mainTex"});
    auto owned = std::make_unique<Pipeline>(sprite);
    spritePipeline = owned.get();
    pipelineTable["sprite"] = PipelineEntry(nullptr, std::move(owned));
    materialDefaults.errorMaterial = sptr<Material*>(new Material("error", spritePipeline));
    const Vertex quad[4] = {{{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
                            {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},
                            {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
                            {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}}};
    const unsigned indices[6] = {3, 1, 0, 2, 1, 3};
    meshDefaults.quad = sptr<Mesh*>(new Mesh());
    meshDefaults.quad->SetVertices(quad, 4);
    meshDefaults.quad->SetIndices(indices, 6u);
  }

  void TearDown() override {
    delete scene;
    Zel::BindScene(previous);
    Zel::BindCanvas(sptr<Canvas*>());
    meshDefaults.quad = nullptr;
    materialDefaults.errorMaterial = nullptr;
    Pipeline& p = *pipelineTable["sprite"].pipeline;
    p.descriptorSets.clear();
    p.setLayouts.clear();
    pipelineTable.erase("sprite");
    Zel::SetLightingEnabled(true);
    RenderTest::TearDown();
  }

  LogCapture log;
  Pipeline sprite = MakePipeline({0, 1});
  Pipeline* spritePipeline = nullptr;
  Scene* scene = nullptr;
  Scene* previous = nullptr;
};

// ---- batch renderers ----

TEST_F(ComponentTest, BatchStorageGrowsInSteps) {
  struct Case {
    uint64_t before, append, capacity;
  };
  const Case vertexCases[] = {
      {0, 10, 100000},
      {10, 99990, 100000},     // exactly full
      {99990, 11, 200000},     // just past one step
      {0, 250001, 300000},
  };
  for (const Case& c : vertexCases) {
    sptr<BatchRenderer*> batch = BatchRenderer::Create(0, 0, sptr<Material*>());
    std::vector<uint8_t> bytes(c.before + c.append, 7);
    if (c.before) batch->AppendVertexBytes(c.before, bytes.data());
    batch->AppendVertexBytes(c.append, bytes.data());
    EXPECT_EQ(batch->GetVertexCapacity(), c.capacity) << c.before << " + " << c.append;
    EXPECT_EQ(batch->GetVertexBytes(), c.before + c.append);
    EXPECT_EQ(batch->GetVertexData()[c.before + c.append - 1], 7);
    batch.Delete();
  }
  sptr<BatchRenderer*> batch = BatchRenderer::Create(0, 0, sptr<Material*>());
  std::vector<uint32_t> indices(6251, 3);
  batch->AppendIndices(6250, indices.data());
  EXPECT_EQ(batch->GetIndexCapacity(), 6250u) << "25000 bytes";
  batch->AppendIndices(1, indices.data());
  EXPECT_EQ(batch->GetIndexCapacity(), 12500u);
  EXPECT_EQ(batch->GetIndexData()[6250], 3u) << "appended indices are not offset";
  EXPECT_EQ(batch->GetIndexData()[0], 3u) << "kept across the growth";
  batch->Clear();
  EXPECT_EQ(batch->GetIndexCount(), 0u);
  EXPECT_EQ(batch->GetIndexCapacity(), 12500u) << "clearing keeps the storage";
  batch->ShrinkIndices();
  EXPECT_EQ(batch->GetIndexCapacity(), 0u);
}

TEST_F(ComponentTest, TwoQuadsMergeIntoEightVerticesAndTwelveIndices) {
  sptr<BatchRenderer*> batch = BatchRenderer::Create(0, 0, sptr<Material*>());
  EXPECT_EQ(scene->batchRenderers.size(), 1u);
  EXPECT_EQ(scene->renderables.back(), batch.Get());
  batch->AddMesh(meshDefaults.quad);
  batch->AddMesh(meshDefaults.quad, Vector3(10, 0, 0), Vector3(2, 2, 2), Quaternion());
  ASSERT_EQ(batch->GetVertexBytes(), 8u * 32);
  ASSERT_EQ(batch->GetIndexCount(), 12u);
  const uint32_t expected[12] = {3, 1, 0, 2, 1, 3, 7, 5, 4, 6, 5, 7};
  EXPECT_EQ(std::vector<uint32_t>(batch->GetIndexData(), batch->GetIndexData() + 12),
            std::vector<uint32_t>(expected, expected + 12));
  Vertex v[8];
  std::memcpy(v, batch->GetVertexData(), sizeof v);
  EXPECT_FLOAT_EQ(v[0].position.x, -0.5f) << "identity placement copies positions unchanged";
  EXPECT_FLOAT_EQ(v[0].position.y, 0.5f);
  EXPECT_FLOAT_EQ(v[4].position.x, 9) << "scaled by 2 and moved by 10";
  EXPECT_FLOAT_EQ(v[4].position.y, 1);
  EXPECT_FLOAT_EQ(v[4].uv.y, 1) << "other attributes unchanged";
  EXPECT_FLOAT_EQ(v[4].normal.z, 1);

  batch->Apply();
  EXPECT_FALSE(batch->VerticesDirty());
  EXPECT_EQ(batch->GetMesh()->GetVertexCount(), 8);
  EXPECT_EQ(batch->GetMesh()->GetIndexCount(), 12u);
  EXPECT_FALSE(batch->GetMesh()->vertexBuffer.IsNull());
  const size_t created = gpu.created.size();
  batch->Apply();
  EXPECT_EQ(gpu.created.size(), created) << "nothing dirty: nothing uploaded";
  batch.Delete();
  EXPECT_TRUE(scene->batchRenderers.empty());
  EXPECT_TRUE(scene->renderables.empty());
}

TEST_F(ComponentTest, BatchRefusesMeshesWithoutSystemMemoryData) {
  sptr<BatchRenderer*> batch = BatchRenderer::Create(0, 0, sptr<Material*>());
  sptr<Mesh*> gone(new Mesh(*meshDefaults.quad));
  gone->SetKeepDataInSystemMemory(false);
  batch->AddMesh(gone);
  EXPECT_TRUE(log.Contains(
      "BatchRenderer->AddMesh() : tried to add a mesh which is marked to not keep data in system memory."));
  EXPECT_EQ(batch->GetVertexBytes(), 0u);
  EXPECT_EQ(batch->GetIndexCount(), 0u);
}

// A batch whose layout declares more bytes than its attributes take: the
// converted vertices are padded to the declared stride, nothing read past them.
TEST_F(ComponentTest, ConvertedMeshesAreLaidOutAtTheDeclaredStride) {
  sptr<BatchRenderer*> batch = BatchRenderer::Create(0, 0, sptr<Material*>());
  static VertexStructure padded(16, POSITION_0);
  batch->SetVertexStructure(&padded);
  batch->AddMesh(meshDefaults.quad, Vector3(0, 0, 0), Vector3(1, 1, 1), Quaternion());
  // The conversion gives one vertex per index: 6 of 12 bytes, laid out at 16.
  ASSERT_EQ(batch->GetVertexBytes(), 6u * 16);
  float first[4];
  std::memcpy(first, batch->GetVertexData(), sizeof first);
  EXPECT_FLOAT_EQ(first[0], -0.5f) << "the quad's vertex 3, its first index";
  EXPECT_FLOAT_EQ(first[1], -0.5f);
  EXPECT_FLOAT_EQ(first[3], 0) << "padding is zeroed";
  float last[4];
  std::memcpy(last, batch->GetVertexData() + 80, sizeof last);
  EXPECT_FLOAT_EQ(last[0], -0.5f) << "the quad's vertex 3 again, its last index";
  EXPECT_FLOAT_EQ(last[3], 0);
  EXPECT_EQ(batch->GetIndexCount(), 6u);
}

// ---- tile renderers ----

TEST_F(ComponentTest, TilesAreStoredAtTheirWidthAndShowTheTileSetTexture) {
  sptr<Object3D*> object = Object3D::Create("tiles");
  sptr<TileRenderer*> tiles = object->AddComponent<TileRenderer>();
  ASSERT_NE(tiles->GetRenderer(), nullptr);
  EXPECT_EQ(tiles->GetRenderer()->material->GetPipeline(), spritePipeline);
  EXPECT_EQ(tiles->GetRenderer()->GetMesh()->GetVertexCount(), 4);
  TileSet set{sptr<Texture*>(new PlainTexture())};
  tiles->SetTiles(4, 3, &set, 1, 7);
  EXPECT_EQ(tiles->GetSize().x, 4);
  EXPECT_EQ(tiles->GetSize().y, 3);
  uint16_t entries[12];
  std::memcpy(entries, tiles->GetTileData(), sizeof entries);
  for (uint16_t e : entries) EXPECT_EQ(e, 7);
  EXPECT_EQ(tiles->GetRenderer()->material->GetTexture("mainTex"), set.texture);

  struct Case {
    int8_t code;
    int fill;
    uint32_t stored;
  };
  const Case cases[] = {{0, 300, 44}, {1, 70000, 4464}, {2, -1, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    tiles->SetTiles(2, 2, &set, c.code, c.fill);
    EXPECT_EQ(tiles->GetTile(1, 1), c.stored) << "code " << int(c.code);
  }
  tiles->SetTiles(2, 2, &set, 3, 1);
  EXPECT_TRUE(log.Contains("TileRenderer::SetTiles() refused a 2 x 2 grid with index width code 3; the codes are 0 "
                           "(8-bit), 1 (16-bit) and 2 (32-bit)."));
  EXPECT_EQ(tiles->GetTile(1, 1), 0xFFFFFFFFu) << "the grid stays";

  const size_t before = object->GetRendererCount();
  object->RemoveComponent(tiles.Get());
  EXPECT_EQ(object->GetRendererCount(), before - 1) << "its renderer leaves with it";
}

TEST_F(ComponentTest, TileRendererRefusesObjectsThatAreNot3D) {
  sptr<Canvas*> canvas(new Canvas(), 0);
  canvas->scene = scene;
  PushIndexed(scene->canvases, canvas, canvas->sceneIndex);
  Zel::BindCanvas(canvas);
  sptr<Object2D*> flat = Object2D::Create("flat");
  try {
    flat->AddComponent<TileRenderer>();
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TileRenderer can only be added to Object3D, Object2D will probably be renamed to UIObject");
  }
}

// ---- render textures ----

TEST_F(ComponentTest, RenderTextureEntriesAndFilters) {
  RenderTexture texture(64, 32, true, true, textureFilterNearest);
  EXPECT_TRUE(texture.IsRenderTexture());
  EXPECT_EQ(texture.ReadIndex(), 1);
  EXPECT_EQ(texture.WriteIndex(), 0);
  EXPECT_FALSE(texture.ReadEntry().rendered) << "a material samples the default texture until the first render";
  EXPECT_EQ(texture.magFilter, textureFilterNearest);
  EXPECT_EQ(texture.minFilter, textureFilterNearest) << "255 takes the magnification filter";
  texture.NextFrame();
  EXPECT_EQ(texture.ReadIndex(), 0);
  EXPECT_EQ(texture.WriteIndex(), 1);
  EXPECT_TRUE(texture.ReadEntry().rendered);
  texture.NextFrame();
  EXPECT_EQ(texture.ReadIndex(), 1);
  EXPECT_EQ(texture.WriteIndex(), 0);
  RenderTexture other(8, 8, true, true, textureFilterNearest, textureFilterLinear);
  EXPECT_EQ(other.minFilter, textureFilterLinear);
}

TEST_F(ComponentTest, MaterialsJoinAndLeaveARenderTexturesUsers) {
  sptr<RenderTexture*> target(new RenderTexture(16, 16));
  sptr<Material*> a(new Material("a", spritePipeline));
  sptr<Material*> b(new Material("b", spritePipeline));
  a->SetTexture("mainTex", target);
  b->SetTexture("mainTex", target);
  ASSERT_EQ(target->Users().size(), 2u);
  EXPECT_EQ(target->Users()[0].material, a.Get());
  EXPECT_EQ(target->Users()[0].binding, 0u);
  EXPECT_EQ(target->Users()[0].set, a->GetSlot(1).set);
  EXPECT_EQ(a->GetTexture("mainTex"), sptr<Texture*>(target));

  a->SetTexture("mainTex", sptr<Texture*>(new PlainTexture()));
  ASSERT_EQ(target->Users().size(), 1u) << "replaced: the user leaves";
  EXPECT_EQ(target->Users()[0].material, b.Get());
  b.Delete();
  EXPECT_TRUE(target->Users().empty()) << "a destroyed material leaves the list";
  target->RemoveUser(a.Get(), 0); // none matches: nothing happens
  EXPECT_TRUE(target->Users().empty());
}

TEST_F(ComponentTest, RenderTextureWithoutDeviceRefusesCameras) {
  RenderTexture texture(16, 16);
  Camera camera(320, 240, 0);
  EXPECT_FALSE(texture.AttachCamera(camera));
  EXPECT_TRUE(log.Contains("RenderTexture cannot take a camera: it needs both colour and depth images (and a device)."));
  EXPECT_TRUE(texture.Cameras().empty());
}

} // namespace
} // namespace zel
