// Instance renderers without a device: capacity, draws around it, the
// uploaded ranges, removal and its bounds checks, array buffers and their
// messages, bounds, static renderers; and the camera's transparency sort
// modes in render preparation.
#include "Engine/core/DebugShapes.h"
#include "Engine/core/Zel.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/frame/Render.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zel {
namespace {

using test::LogCapture;
using test::MakePipeline;

class InstancingTest : public test::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (FactoryHub::object3DPool == nullptr) FactoryHub_Init();
    savedRange = vkContext.deviceProperties.limits.maxUniformBufferRange;
    vkContext.deviceProperties.limits.maxUniformBufferRange = 65536;
    previous = Zel::GetBoundScene();
    scene = new Scene("instancing scene");
    Zel::BindScene(scene);
    Zel::SetLightingEnabled(false);
    // ZEL_TRANSFORM in set 0; "instance_colors" and seven more blocks in set 2, "elsewhere" in set 3.
    pipeline.TransformBinding() = {0, 0};
    for (uint32_t b = 0; b < 8; ++b)
      pipeline.uniformBuffers.push_back({b, 2, 16384, b == 0 ? "instance_colors" : "extra" + std::to_string(b), true});
    pipeline.uniformBuffers.push_back({0, 3, 16384, "elsewhere", true});
    materialDefaults.errorMaterial = sptr<Material*>(new Material("error", &pipeline));
    material = sptr<Material*>(new Material("boxes", &pipeline));
    mesh = sptr<Mesh*>(new Mesh());
    mesh->bounds.size = Vector3(1, 1, 1);
  }

  void TearDown() override {
    renderer = nullptr;
    delete scene;
    Zel::BindScene(previous);
    material = nullptr;
    materialDefaults.errorMaterial = nullptr;
    mesh = nullptr;
    Zel::SetLightingEnabled(true);
    vkContext.deviceProperties.limits.maxUniformBufferRange = savedRange;
    RenderTest::TearDown();
  }

  InstanceRenderer& Make() {
    renderer = InstanceRenderer::Create(mesh, material, true);
    return *renderer;
  }

  void AddAt(InstanceRenderer& r, int count) {
    for (int i = 0; i < count; ++i) {
      InstanceRenderer::Instance instance(static_cast<float>(i), 0, 0);
      r.AddInstance(instance);
    }
  }

  // Writes into one buffer since the last call: {offset, size} each.
  std::vector<std::pair<uint32_t, uint32_t>> WritesTo(const vk::Buffer& buffer) {
    Flush();
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (size_t i = seenWrites; i < gpu.writeTargets.size(); ++i)
      if (gpu.writeTargets[i].buffer == buffer.GetRecord()->buffer)
        out.push_back({gpu.writeTargets[i].offset, gpu.writeTargets[i].size});
    seenWrites = gpu.writeTargets.size();
    return out;
  }

  LogCapture log;
  Pipeline pipeline = MakePipeline({0, 1, 2, 3});
  sptr<Material*> material;
  sptr<Mesh*> mesh;
  sptr<InstanceRenderer*> renderer;
  Scene* scene = nullptr;
  Scene* previous = nullptr;
  uint32_t savedRange = 0;
  size_t seenWrites = 0;
};

using Pair = std::pair<uint32_t, uint32_t>;

TEST(InstanceCapacity, LimitedByTheUniformRangeAndTheShaderBlock) {
  struct Case {
    uint64_t stride;
    uint32_t range;
    uint32_t capacity;
  };
  const Case cases[] = {
      {64, 65536, 1024},       // lavapipe and most desktop devices
      {64, 16384, 256},        // the smallest range a device may report
      {64, 0, 1024},           // no device: the shaders' block
      {64, 1u << 30, 1024},    // a huge range: still the shaders' block
      {16, 65536, 4096},       // vec4 elements only
      {16, 1u << 30, 4096},    //
      {100000, 65536, 1},      // never below one
  };
  for (const Case& c : cases)
    EXPECT_EQ(InstanceCapacity(c.stride, c.range), c.capacity) << c.stride << " bytes, range " << c.range;
}

TEST_F(InstancingTest, DrawsAroundTheCapacity) {
  struct Case {
    int instances;
    std::vector<int32_t> perDraw;
  };
  const Case cases[] = {
      {0, {}},
      {1, {1}},
      {1023, {1023}},
      {1024, {1024, 0}},
      {1025, {1024, 1}},
      {2048, {1024, 1024, 0}},
  };
  for (const Case& c : cases) {
    InstanceRenderer& r = Make();
    ASSERT_EQ(r.GetInstancesPerDraw(), 1024u);
    AddAt(r, c.instances);
    std::vector<int32_t> counts;
    for (const auto& draw : r.GetDraws()) counts.push_back(draw->instanceCount);
    EXPECT_EQ(counts, c.perDraw) << c.instances << " instances";
    EXPECT_EQ(r.GetInstanceCount(), static_cast<unsigned>(c.instances));
    EXPECT_EQ(scene->renderables.size(), c.perDraw.size()) << "every draw is a renderable of kind 1";
    for (IRenderable* d : scene->renderables) EXPECT_EQ(d->renderKind, IRenderable::Instanced);
    renderer.Delete();
    EXPECT_TRUE(scene->renderables.empty());
    EXPECT_TRUE(scene->instanceRenderers.empty());
  }
}

TEST_F(InstancingTest, FirstInstanceIsIndexZeroAndEachDrawBindsItsMatrices) {
  InstanceRenderer& r = Make();
  EXPECT_TRUE(r.GetDraws().empty()) << "no draws before the first instance";
  InstanceRenderer::Instance instance(1, 2, 3);
  EXPECT_EQ(r.AddInstance(instance), 0);
  EXPECT_EQ(instance.transform, nullptr) << "the renderer took the transform";
  ASSERT_EQ(r.GetDraws().size(), 1u);
  const auto& draw = *r.GetDraws()[0];
  Flush();
  ASSERT_NE(draw.transformSet, VK_NULL_HANDLE);
  EXPECT_EQ(gpu.created.back().size, 1024u * 64) << "the draw's matrix buffer";
  const auto write = std::find_if(gpu.descriptorWrites.begin(), gpu.descriptorWrites.end(),
                                  [&](const auto& w) { return w.set == draw.transformSet; });
  ASSERT_NE(write, gpu.descriptorWrites.end());
  EXPECT_EQ(write->buffer, draw.matrixBuffer.GetRecord()->buffer);
  EXPECT_EQ(write->type, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
}

TEST_F(InstancingTest, UploadedMatrixRangesCoverTheChangedInstances) {
  InstanceRenderer& r = Make();
  AddAt(r, 3);
  const vk::Buffer& matrices = r.GetDraws()[0]->matrixBuffer;
  r.PostFrameUpdate();
  EXPECT_EQ(WritesTo(matrices), (std::vector<Pair>{{0, 192}})) << "a new draw sends everything";
  AddAt(r, 7);
  r.PostFrameUpdate();
  EXPECT_EQ(WritesTo(matrices), (std::vector<Pair>{{192, 448}})) << "the added instances";

  struct Case {
    std::vector<int> moved;
    std::vector<Pair> writes;
  };
  const Case cases[] = {
      {{}, {}},
      {{5}, {{320, 64}}},
      {{2, 7}, {{128, 384}}}, // bytes 128 to 511, the clean ones between sent again
  };
  for (const Case& c : cases) {
    for (int i : c.moved) r[i].SetPosition(Vector3(0, 5, 0));
    r.PostFrameUpdate();
    EXPECT_EQ(WritesTo(matrices), c.writes) << c.moved.size() << " moved";
  }
}

TEST_F(InstancingTest, UploadedMatrixIsTheInstancesModelMatrix) {
  InstanceRenderer& r = Make();
  InstanceRenderer::Instance instance(Vector3(4, 5, 6));
  instance.SetScale(Vector3(2, 2, 2));
  r.AddInstance(instance);
  r.PostFrameUpdate();
  Flush();
  ASSERT_FALSE(gpu.writes.empty());
  const auto& bytes = gpu.writes.back();
  ASSERT_EQ(bytes.size(), 64u);
  float m[16];
  std::memcpy(m, bytes.data(), sizeof m);
  EXPECT_FLOAT_EQ(m[0], 2);
  EXPECT_FLOAT_EQ(m[12], 4);
  EXPECT_FLOAT_EQ(m[13], 5);
  EXPECT_FLOAT_EQ(m[14], 6);
  EXPECT_FLOAT_EQ(m[15], 1);
}

TEST_F(InstancingTest, BoundsFollowTheInstancesOnlyAfterChanges) {
  InstanceRenderer& r = Make();
  InstanceRenderer::Instance instance(0, 0, 0);
  instance.SetScale(Vector3(2, 1, 1));
  r.AddInstance(instance);
  r.PostFrameUpdate();
  const MeshBounds& b = r.GetBounds();
  EXPECT_NEAR(b.center.x, 0, 1e-6);
  EXPECT_NEAR(b.size.x, 2.42f, 1e-5) << "corners at -1.21 and +1.21";
  EXPECT_NEAR(b.size.y, 2.42f, 1e-5);
  EXPECT_NEAR(b.size.z, 2.42f, 1e-5);
  EXPECT_EQ(b.type, BoundsType::Sphere);
  r.PostFrameUpdate();
  EXPECT_FALSE(r.boundsDirty) << "all clean: the bounds stay";
  r[0].SetPosition(Vector3(10, 0, 0));
  r.PostFrameUpdate();
  EXPECT_NEAR(r.GetBounds().center.x, 10, 1e-5);
}

TEST_F(InstancingTest, RemovingInstancesShiftsMarksDirtyAndIsRangeChecked) {
  InstanceRenderer& r = Make();
  AddAt(r, 10);
  r.PostFrameUpdate();
  const vk::Buffer& matrices = r.GetDraws()[0]->matrixBuffer;
  WritesTo(matrices);
  r.RemoveInstance(5);
  EXPECT_EQ(r.GetInstanceCount(), 9u);
  EXPECT_EQ(r.GetDraws()[0]->instanceCount, 9);
  EXPECT_FLOAT_EQ(r[5].transform->GetPosition().x, 6);
  r.PostFrameUpdate();
  EXPECT_EQ(WritesTo(matrices), (std::vector<Pair>{{320, 256}})) << "instances 5 to 8 are sent again";

  r.RemoveInstances(3, 3);
  EXPECT_EQ(r.GetInstanceCount(), 9u) << "first >= last removes nothing";
  r.RemoveInstances(3, 5);
  EXPECT_EQ(r.GetInstanceCount(), 6u);
  EXPECT_TRUE(log.Text().empty());

  r.RemoveInstance(6);
  r.RemoveInstances(2, 6);
  InstanceRenderer::Instance& scratch = r[-1];
  scratch.SetPosition(Vector3(1, 1, 1));
  r[6].SetPosition(Vector3(1, 1, 1));
  EXPECT_EQ(r.GetInstanceCount(), 6u);
  EXPECT_TRUE(log.Contains("InstanceRenderer: instance 6 is out of range (6 instances)."));
  EXPECT_TRUE(log.Contains("InstanceRenderer: cannot remove instances 2 to 6 of 6."));
  EXPECT_TRUE(log.Contains("InstanceRenderer: instance -1 is out of range (6 instances)."));
  r.PostFrameUpdate();
  EXPECT_TRUE(WritesTo(matrices).size() == 1) << "the removals only";

  r.ClearInstances();
  EXPECT_TRUE(r.GetDraws().empty());
  EXPECT_TRUE(scene->renderables.empty());
}

TEST_F(InstancingTest, ArrayBuffersAreRefusedWithTheirMessages) {
  InstanceRenderer& r = Make();
  r.AddInstancedArrayBuffer("instance_colors");
  r.AddInstancedArrayBuffer("instance_colors");
  EXPECT_EQ(r.GetArrayBuffers().size(), 1u);
  EXPECT_TRUE(log.Text().empty()) << "the same name twice is silent";
  r.AddInstancedArrayBuffer("elsewhere");
  EXPECT_TRUE(log.Contains("AddInstancedArrayBuffer() failed, an Instanced Array Buffer has already been added which "
                           "belongs to set '2'.  All Instanced Array Buffers must belong to the same set."));
  r.AddInstancedArrayBuffer("nothing");
  EXPECT_TRUE(
      log.Contains("AddInstancedArrayBuffer() failed, as attached material 'boxes' does not contain buffer 'nothing'."));
  for (int b = 1; b < 8; ++b) r.AddInstancedArrayBuffer("extra" + std::to_string(b));
  EXPECT_EQ(r.GetArrayBuffers().size(), 7u);
  EXPECT_TRUE(log.Contains("AddInstancedArrayBuffer() failed, maximum of + '7' Instanced Array Buffers exceeded."));

  const auto missing = r.GetInstancedArrayBuffer("absent");
  EXPECT_EQ(missing.index, -1);
  EXPECT_TRUE(log.Contains("GetInstancedArrayBuffer() failed, no buffer by name 'absent'."));
  missing.Set(0, Vector4(1, 1, 1, 1));
  EXPECT_TRUE(log.Contains("InstancedArrayBufferHandle::Set() failed, the handle names no buffer."));
  r.GetInstancedArrayBuffer("instance_colors").Set(0, Vector4(1, 1, 1, 1));
  EXPECT_TRUE(log.Contains("InstanceRenderer: instance 0 is out of range (0 instances)."));
}

TEST_F(InstancingTest, ArrayValuesWrittenLaterReachTheirBuffer) {
  InstanceRenderer& r = Make();
  AddAt(r, 5);
  r.AddInstancedArrayBuffer("instance_colors"); // after the instances: one element each already
  const auto colours = r.GetInstancedArrayBuffer("instance_colors");
  colours.Set(4, Vector4(0.25f, 0.5f, 0.75f, 1));
  const auto& draw = *r.GetDraws()[0];
  r.PostFrameUpdate();
  EXPECT_EQ(WritesTo(draw.arrayBuffers[0]), (std::vector<Pair>{{0, 80}}));
  colours.Set(2, Vector4(1, 0, 0, 1));
  colours.Set(3, Vector4(0, 1, 0, 1));
  r.PostFrameUpdate();
  EXPECT_EQ(WritesTo(draw.arrayBuffers[0]), (std::vector<Pair>{{32, 32}}));
  EXPECT_TRUE(WritesTo(draw.matrixBuffer).empty()) << "a value alone leaves the matrices";
  const auto& bytes = gpu.writes.back();
  float v[8];
  std::memcpy(v, bytes.data(), sizeof v);
  EXPECT_FLOAT_EQ(v[0], 1);
  EXPECT_FLOAT_EQ(v[5], 1);
  EXPECT_NE(draw.arraySet, VK_NULL_HANDLE);
  EXPECT_EQ(draw.arraySetNumber, 2);
}

TEST_F(InstancingTest, EmptyMaterialMeansTheErrorMaterialForEveryDraw) {
  InstanceRenderer& r = Make();
  AddAt(r, 1025);
  r.SetMaterial(sptr<Material*>());
  EXPECT_EQ(r.GetMaterial(), materialDefaults.errorMaterial);
  for (const auto& draw : r.GetDraws()) EXPECT_EQ(draw->material, materialDefaults.errorMaterial);
}

TEST_F(InstancingTest, MaterialWithoutTransformIsFatalAtTheFirstDraw) {
  Pipeline bare = MakePipeline({0});
  sptr<Material*> plain(new Material("plain", &bare));
  renderer = InstanceRenderer::Create(mesh, plain, true);
  InstanceRenderer::Instance instance;
  try {
    renderer->AddInstance(instance);
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "InstanceRenderer cannot accept a Material without the ZelTransform buffer.");
  }
  renderer = nullptr;
  delete scene;
  scene = new Scene("instancing scene");
  Zel::BindScene(scene);
}

TEST_F(InstancingTest, StaticRendererUploadsOnceAndRefusesChanges) {
  std::vector<InstanceRenderer::Instance> list;
  for (int i = 0; i < 3; ++i) list.emplace_back(static_cast<float>(i), 0, 0);
  renderer = InstanceRenderer::CreateStatic(mesh, material, list);
  EXPECT_EQ(renderer->GetInstanceCount(), 3u);
  EXPECT_FALSE(renderer->IsDynamic());
  ASSERT_EQ(renderer->GetDraws().size(), 1u);
  EXPECT_EQ(renderer->GetDraws()[0]->staging, nullptr);
  EXPECT_EQ(WritesTo(renderer->GetDraws()[0]->matrixBuffer), (std::vector<Pair>{{0, 192}}));
  InstanceRenderer::Instance more;
  EXPECT_EQ(renderer->AddInstance(more), -1);
  renderer->RemoveInstance(0);
  EXPECT_EQ(renderer->GetInstanceCount(), 3u);
  try {
    (*renderer)[0];
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cannot use [] operator on a static InstanceRenderer");
  }
}

// Transparent draws by the camera's sort mode; the camera at the origin looks along -x.
TEST_F(InstancingTest, TransparentOrderFollowsTheCamerasSortMode) {
  Pipeline blended = MakePipeline({0});
  blended.blended = true;
  sptr<Material*> glass(new Material("glass", &blended));
  sptr<Mesh*> visible(new Mesh());
  visible->SetEmpty(false);
  const Vector3 positions[3] = {{1, 0, -5}, {-4, 0, -1}, {3, 0, -3}}; // A, B, C
  std::vector<IRenderable*> drawn;
  for (const Vector3& p : positions) {
    sptr<Object3D*> object = Object3D::Create(p.x, p.y, p.z, "glass");
    sptr<Renderer3D*> r = object->AddComponent<Renderer3D>();
    r->SetMesh(visible);
    r->SetMaterial(glass);
    drawn.push_back(r.Get());
  }
  Camera camera(320, 240, 0);
  EXPECT_EQ(camera.transparencySortMode, 0) << "squared distance by default";
  camera.transform->SetRotation(0, 90, 0);
  ASSERT_NEAR(camera.transform->GetForward().x, -1, 1e-5);

  struct Case {
    uint8_t mode;
    std::vector<int> order;
  };
  const Case cases[] = {
      {0, {0, 2, 1}}, // squared distance 26, 18, 17
      {1, {1, 2, 0}}, // z -1, -3, -5
      {2, {2, 0, 1}}, // view depth 3, 1, -4
  };
  for (const Case& c : cases) {
    camera.transparencySortMode = c.mode;
    std::vector<DrawRecord> opaque, transparent;
    VK_Render::BuildCameraDrawLists(scene->renderables, &camera, opaque, transparent);
    EXPECT_TRUE(opaque.empty());
    std::vector<int> order;
    for (const DrawRecord& d : transparent)
      order.push_back(static_cast<int>(std::find(drawn.begin(), drawn.end(), d.renderable) - drawn.begin()));
    EXPECT_EQ(order, c.order) << "mode " << int(c.mode);
  }
}

TEST_F(InstancingTest, BoundsAreDrawnInMagentaUnderTheRenderersTransformOrRefused) {
  static std::vector<std::pair<Vector3, Vector3>> drawn; // centre, size (the radius thrice for a sphere)
  static Vector4 colour{1, 1, 1, 1};
  drawn.clear();
  Debug::ShapeFunctions f;
  f.getColor = [] { return colour; };
  f.setColor = [](const Vector4& c) { colour = c; };
  f.drawCube = [](const Vector3& p, const Vector3& s, const Vector3&) { drawn.push_back({p, s}); };
  f.drawSphere = [](const Vector3& p, float r) { drawn.push_back({p, Vector3(r, r, r)}); };
  Debug::InstallShapeFunctions(f);

  InstanceRenderer& r = Make();
  r.DrawBoundsBox(); // no instances yet: zero-size bounds draw nothing
  EXPECT_TRUE(drawn.empty());
  AddAt(r, 1);
  r.PostFrameUpdate();
  r.transform.SetPosition(Vector3(5, 0, 0));
  r.transform.SetScale(Vector3(2, 1, 1));
  r.DrawBoundsBox();
  r.DrawBoundsSphere();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].first, Vector3(5, 0, 0) + r.GetBounds().center);
  EXPECT_EQ(drawn[0].second, r.GetBounds().size * Vector3(2, 1, 1));
  EXPECT_EQ(drawn[1].second.x, r.GetBounds().radius) << "the radius is not scaled";
  EXPECT_EQ(colour, Vector4(1, 1, 1, 1));

  r.calculateBounds = false;
  r.DrawBoundsBox();
  r.DrawBoundsSphere();
  EXPECT_EQ(drawn.size(), 2u);
  const std::string refusal = "Could not draw bounds of instance renderer as it's set to not calculate bounds.";
  const size_t first = log.Text().find(refusal);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.Text().find(refusal, first + 1), std::string::npos);
  Debug::InstallShapeFunctions({});
}

} // namespace
} // namespace zel
