// Renderables and the renderer components without a device: the scene's
// renderable list (renumbering, scene destruction, 2D renderers kept out),
// the error material, lighting slots and sets with lighting on and off, the
// same-material shortcut of Renderer3D, instance lists, and the 2D hit test.
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zel {
namespace {

using test::LogCapture;
using test::MakePipeline;

class RendererTest : public test::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (FactoryHub::object3DPool == nullptr) FactoryHub_Init();
    previous = Zel::GetBoundScene();
    scene = new Scene("renderer scene");
    Zel::BindScene(scene);
    materialDefaults.errorMaterial = sptr<Material*>(new Material(&errorPipeline));
    Zel::SetLightingEnabled(true);
  }

  void TearDown() override {
    delete scene;
    Zel::BindScene(previous);
    Zel::BindCanvas(sptr<Canvas*>());
    materialDefaults.errorMaterial = nullptr;
    Zel::SetLightingEnabled(true);
    RenderTest::TearDown();
  }

  sptr<Renderer3D*> AddRenderer3D(const char* name) { return Object3D::Create(name)->AddComponent<Renderer3D>(); }

  // Sets of the lighting layout (materials on lightingPipeline take one each too).
  size_t LightingSetsAllocated() const {
    size_t n = 0;
    for (VkDescriptorSetLayout layout : gpu.allocatedLayouts)
      n += layout == lightingPipeline.setLayouts[1];
    return n;
  }

  LogCapture log; // the fake pipelines have no ZEL_TRANSFORM: the transforms say so
  Pipeline errorPipeline = MakePipeline({0});
  // ZEL_LIGHTING in the set at position 1 (set 2), binding 3.
  Pipeline lightingPipeline = MakePipeline({0, 2}, {}, 255, 1);
  Scene* scene = nullptr;
  Scene* previous = nullptr;
};

TEST_F(RendererTest, RemovingOneOfSixRenumbersTheRest) {
  std::vector<sptr<Renderer3D*>> renderers;
  for (const char* name : {"a", "b", "c", "d", "e", "f"})
    renderers.push_back(AddRenderer3D(name));
  ASSERT_EQ(scene->renderables.size(), 6u);
  IRenderable* removed = renderers[3].Get();
  Object3D* owner = renderers[3]->owner->As3D();
  owner->RemoveComponent(renderers[3].Get());
  ASSERT_EQ(scene->renderables.size(), 5u);
  EXPECT_EQ(std::find(scene->renderables.begin(), scene->renderables.end(), removed), scene->renderables.end());
  for (size_t i = 0; i < scene->renderables.size(); ++i)
    EXPECT_EQ(scene->renderables[i]->sceneIndex, int32_t(i));
  EXPECT_EQ(scene->renderables[3], renderers[4].Get());
  EXPECT_EQ(owner->GetRendererCount(), 0u);
}

TEST_F(RendererTest, NoListChangeWhileTheSceneIsDestroyed) {
  auto first = AddRenderer3D("a");
  auto second = AddRenderer3D("b");
  const std::vector<IRenderable*> before = scene->renderables;
  scene->destroying = true;
  second->owner->RemoveComponent(second.Get());
  EXPECT_EQ(scene->renderables, before);
  scene->destroying = false;
  scene->renderables.pop_back(); // the removed renderer's stale entry
}

TEST_F(RendererTest, EmptyMaterialMeansTheErrorMaterial) {
  auto renderer = AddRenderer3D("a");
  EXPECT_EQ(renderer->material, materialDefaults.errorMaterial) << "from construction";
  EXPECT_EQ(renderer->GetMaterial(), nullptr);
  sptr<Material*> own(new Material(&lightingPipeline));
  renderer->SetMaterial(own);
  EXPECT_EQ(renderer->GetMaterial(), own);
  renderer->SetMaterial(sptr<Material*>());
  EXPECT_EQ(renderer->material, materialDefaults.errorMaterial);
  EXPECT_EQ(renderer->GetMaterial(), nullptr);
  EXPECT_EQ(renderer->GetMesh(), nullptr);
}

TEST_F(RendererTest, LightingSlotAndSetFollowTheLightingSwitch) {
  sptr<Material*> lit(new Material(&lightingPipeline));
  sptr<Material*> other(new Material(&lightingPipeline));
  sptr<Material*> third(new Material(&lightingPipeline));
  const size_t materialSets = LightingSetsAllocated();
  Zel::SetLightingEnabled(false);
  auto dark = AddRenderer3D("dark");
  EXPECT_EQ(dark->lightingSlot, -1);
  dark->SetMaterial(lit);
  EXPECT_EQ(dark->lightingSet, VK_NULL_HANDLE);
  EXPECT_EQ(LightingSetsAllocated(), materialSets);

  Zel::SetLightingEnabled(true);
  auto bright = AddRenderer3D("bright");
  ASSERT_NE(bright->lightingSlot, -1);
  bright->SetMaterial(lit);
  const VkDescriptorSet firstSet = bright->lightingSet;
  ASSERT_NE(firstSet, VK_NULL_HANDLE);
  Flush();
  const auto written = std::find_if(gpu.descriptorWrites.begin(), gpu.descriptorWrites.end(),
                                    [&](const auto& w) { return w.set == firstSet; });
  ASSERT_NE(written, gpu.descriptorWrites.end());
  EXPECT_EQ(written->binding, 3u);
  EXPECT_EQ(written->buffer, GetLightingUniformSlot(bright->lightingSlot)->buffer.GetRecord()->buffer);

  // Renderer3D: the same material again does nothing; another one frees the old set first.
  bright->SetMaterial(lit);
  EXPECT_EQ(bright->lightingSet, firstSet);
  EXPECT_EQ(LightingSetsAllocated(), materialSets + 1);
  bright->SetMaterial(other);
  EXPECT_NE(bright->lightingSet, firstSet);
  Flush();
  EXPECT_NE(std::find(gpu.freedSets.begin(), gpu.freedSets.end(), firstSet), gpu.freedSets.end());

  // A renderer set up with lighting off takes its slot when lit later.
  dark->SetMaterial(third);
  EXPECT_NE(dark->lightingSlot, -1);
  EXPECT_NE(dark->lightingSet, VK_NULL_HANDLE);

  // A pipeline without ZEL_LIGHTING leaves no set.
  bright->SetMaterial(sptr<Material*>());
  EXPECT_EQ(bright->lightingSet, VK_NULL_HANDLE);
}

class Renderer2DTest : public RendererTest {
protected:
  void SetUp() override {
    RendererTest::SetUp();
    // A canvas 2 units wide and high: normalised units equal canvas units.
    canvas = sptr<Canvas*>(new Canvas(), 0);
    canvas->scene = scene;
    canvas->size = Vector2(2, 2);
    PushIndexed(scene->canvases, canvas, canvas->sceneIndex);
    Zel::BindCanvas(canvas);
    object = Object2D::Create("sprite");
    renderer = object->AddComponent<Renderer2D>();
  }
  sptr<Canvas*> canvas;
  sptr<Object2D*> object;
  sptr<Renderer2D*> renderer;
};

TEST_F(Renderer2DTest, KeptOutOfTheSceneListAndInItsObjectsList) {
  EXPECT_TRUE(scene->renderables.empty());
  EXPECT_EQ(renderer->sceneIndex, -1);
  ASSERT_EQ(object->GetRendererCount(), 1u);
  EXPECT_EQ(object->renderers[0], renderer.Get());
  ASSERT_FALSE(Renderer2D::Instances().empty());
  EXPECT_EQ(Renderer2D::Instances().back(), renderer.Get());

  // Unlike Renderer3D, the same material again makes a new lighting set.
  sptr<Material*> lit(new Material(&lightingPipeline));
  const size_t materialSets = LightingSetsAllocated();
  renderer->SetMaterial(lit);
  renderer->SetMaterial(lit);
  EXPECT_EQ(LightingSetsAllocated(), materialSets + 2);

  Renderer2D* raw = renderer.Get();
  object->RemoveComponent(raw);
  EXPECT_EQ(object->GetRendererCount(), 0u);
  EXPECT_EQ(std::find(Renderer2D::Instances().begin(), Renderer2D::Instances().end(), raw),
            Renderer2D::Instances().end());
}

TEST_F(Renderer2DTest, HitTestCases) {
  struct Case {
    const char* name;
    Vector2 point;
    bool hit;
  } withoutMesh[] = {
      {"corner", {0.5f, 0.5f}, true},
      {"past the right edge", {0.51f, 0}, false},
      {"on the left edge", {-0.5f, 0}, true},
      {"below", {0, -0.6f}, false},
  };
  for (const Case& c : withoutMesh) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(renderer->HitTest(c.point), c.hit);
  }

  // A 4 x 2 mesh, moved and scaled: half size (2, 1) times scale (0.5, 1) around (1, 0).
  sptr<Mesh*> wide(new Mesh());
  wide->bounds.size = Vector3(4, 2, 0);
  renderer->SetMesh(wide);
  object->transform2D.position = Vector3(1, 0, 0);
  object->transform2D.scale = Vector3(0.5f, 1, 1);
  EXPECT_TRUE(renderer->HitTest(Vector2(2, 1)));
  EXPECT_TRUE(renderer->HitTest(Vector2(0, -1)));
  EXPECT_FALSE(renderer->HitTest(Vector2(2.01f, 0)));
  EXPECT_FALSE(renderer->HitTest(Vector2(1, 1.01f)));
}

TEST_F(Renderer2DTest, UvOfAScreenPointIsAFatalError) {
  try {
    renderer->GetUVCoordOfScreenPoint(Vector2(0, 0));
    ADD_FAILURE() << "no fatal error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Renderer2D::GetUVCoordOfScreenPoint() Needs to be rewritten!");
  }
}

} // namespace
} // namespace zel
