// Sprites without a device: CreateSprite with and without a material (own
// quad per sprite, the default material's colour), AddRenderer2D, and the
// pixel hover test's answers when there is no texture to sample.
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/material/MaterialFixture.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

using test::LogCapture;

// SetUp builds a scene with a 2 x 2 canvas, binds both, and sets up the default meshes and the
// default and error materials on fake pipelines. TearDown drops the canvas handle before deleting
// the scene, then restores the previously bound scene and unbinds the canvas.
class SpriteTest : public test::RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The object pool outlives a single test, so it is only initialised when nothing has made it
    // yet.
    if (FactoryHub::object3DPool == nullptr) FactoryHub_Init();
    previous = Zel::GetBoundScene();
    scene = new Scene("sprite scene");
    Zel::BindScene(scene);
    canvas = sptr<Canvas*>(new Canvas(), 0);
    canvas->scene = scene;
    canvas->size = Vector2(2, 2);
    PushIndexed(scene->canvases, canvas, canvas->sceneIndex);
    Zel::BindCanvas(canvas);
    Mesh_Init();
    materialDefaults.errorMaterial = sptr<Material*>(new Material(&errorPipeline));
    materialDefaults.defaultMaterial = sptr<Material*>(new Material(&spritePipeline));
  }

  void TearDown() override {
    // The canvas handle is released before the scene it was pushed into is deleted.
    canvas = nullptr;
    delete scene;
    Zel::BindScene(previous);
    Zel::BindCanvas(sptr<Canvas*>());
    // The defaults are deleted explicitly so the next test's SetUp starts from fresh ones.
    materialDefaults.defaultMaterial.Delete();
    materialDefaults.errorMaterial.Delete();
    meshDefaults.quad.Delete();
    meshDefaults.box.Delete();
    RenderTest::TearDown();
  }

  LogCapture log; // the fake pipelines have no ZEL_TRANSFORM: the transforms say so
  Pipeline errorPipeline = test::MakePipeline({0});
  // "color" push constant and a "mainTex" sampler, as the engine's sprite pipeline.
  Pipeline spritePipeline = test::SpritePipeline();
  Scene* scene = nullptr;
  Scene* previous = nullptr;
  sptr<Canvas*> canvas;
};

TEST_F(SpriteTest, WithoutMaterialEachSpriteGetsItsOwnWhiteDefaultAndQuad) {
  // The default is tinted first: a white result on the sprite then shows that it got a new
  // material of its own and not a copy of the default's state.
  materialDefaults.defaultMaterial->SetPushConstantColor("color", Vector4(0.2f, 0.4f, 0.6f, 0.5f));
  sptr<Object2D*> first = Object2D::CreateSprite(sptr<Material*>());
  sptr<Object2D*> second = Object2D::CreateSprite(sptr<Material*>());

  EXPECT_NE(first.GetManager()->flags & 8, 0) << "locked handle";
  EXPECT_EQ(first->transform2D.canvas, canvas.Get());
  ASSERT_EQ(first->GetComponentCount(), 1u);
  ASSERT_EQ(first->GetRendererCount(), 1u);
  Renderer2D* a = first->GetRenderer(0);
  Renderer2D* b = second->GetRenderer(0);
  EXPECT_EQ(first->GetComponent<Renderer2D>(0).Get(), a);

  ASSERT_NE(a->GetMaterial(), nullptr) << "not the error material";
  EXPECT_NE(a->material, materialDefaults.defaultMaterial) << "a copy of the default";
  EXPECT_NE(a->material, b->material);
  EXPECT_EQ(a->material->GetPushConstantColor("color"), Vector4(1, 1, 1, 1));
  EXPECT_EQ(materialDefaults.defaultMaterial->GetPushConstantColor("color"), Vector4(0.2f, 0.4f, 0.6f, 0.5f))
      << "the default itself keeps its colour";

  // 4 vertices and 6 indices make a quad of two triangles. Each sprite gets its own copy, distinct
  // from meshDefaults.quad, uploaded to its own vertex buffer and kept in memory.
  ASSERT_NE(a->mesh, nullptr);
  ASSERT_NE(b->mesh, nullptr);
  EXPECT_NE(a->mesh, b->mesh);
  EXPECT_NE(a->mesh, meshDefaults.quad);
  EXPECT_EQ(a->mesh->GetVertexCount(), 4);
  EXPECT_EQ(a->mesh->GetIndexCount(), 6u);
  EXPECT_FALSE(a->mesh->vertexBuffer.IsNull()) << "uploaded";
  EXPECT_NE(a->mesh->vertexBuffer, b->mesh->vertexBuffer);
  EXPECT_FALSE(a->mesh->GetVertices().empty()) << "kept in system memory";
}

// A material passed in is shared by both sprites, and its tint is not reset to white. The meshes
// are still made separately for each sprite.
TEST_F(SpriteTest, GivenMaterialIsSharedAndLeftAlone) {
  sptr<Material*> tinted(new Material(&spritePipeline));
  tinted->SetPushConstantColor("color", Vector4(1, 0, 0, 0.25f));
  sptr<Object2D*> first = Object2D::CreateSprite(tinted);
  sptr<Object2D*> second = Object2D::CreateSprite(tinted);
  EXPECT_EQ(first->GetRenderer(0)->GetMaterial(), tinted);
  EXPECT_EQ(second->GetRenderer(0)->GetMaterial(), tinted);
  EXPECT_EQ(tinted->GetPushConstantColor("color"), Vector4(1, 0, 0, 0.25f));
  EXPECT_NE(first->GetRenderer(0)->mesh, second->GetRenderer(0)->mesh);
}

// With no canvas bound, CreateSprite throws rather than making an orphan sprite.
TEST_F(SpriteTest, CreateSpriteWithoutCanvasIsFatal) {
  Zel::BindCanvas(sptr<Canvas*>());
  EXPECT_THROW(Object2D::CreateSprite(sptr<Material*>()), std::runtime_error);
}

// Renderers are appended in call order. Each is owned by the object and uses its transform2D, with
// no mesh and no material of its own yet.
TEST_F(SpriteTest, AddRenderer2DAttachesARenderer) {
  sptr<Object2D*> object = Object2D::Create("plain");
  sptr<Renderer2D*> first = object->AddRenderer2D();
  sptr<Renderer2D*> second = object->AddRenderer2D();
  ASSERT_EQ(object->GetRendererCount(), 2u);
  EXPECT_EQ(object->GetRenderer(0), first.Get());
  EXPECT_EQ(object->GetRenderer(1), second.Get());
  EXPECT_EQ(first->owner, object.Get());
  EXPECT_EQ(first->Component::transform, &object->transform2D);
  EXPECT_EQ(first->mesh, nullptr);
  EXPECT_EQ(first->GetMaterial(), nullptr) << "the error material";
  // Removing a component empties the caller's handle, and the remaining renderer moves down to
  // index 0.
  object->RemoveComponent(first.Get());
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(object->GetRenderer(0), second.Get());
}

// Every case answers without reaching the renderers' screen-point UV mapping.
TEST_F(SpriteTest, HoverWithNothingToSampleIsFalse) {
  const std::string missingPrefix = "No texture found by the name of '";
  sptr<Object2D*> bare = Object2D::Create("bare");
  log.Clear();
  // An object without renderers answers false before any texture lookup, so nothing is logged.
  EXPECT_FALSE(bare->IsMouseOverPixel(true, 0, sptr<Texture*>(), "mainTex")) << "no renderer";
  EXPECT_FALSE(log.Contains(missingPrefix));

  // The sprite pipeline names "mainTex" but nothing is bound: no texture, no message.
  sptr<Object2D*> sprite = Object2D::CreateSprite(sptr<Material*>());
  // The sprite now has two renderers: the one CreateSprite made and a second one with a material
  // from CreateDefault.
  sprite->AddRenderer2D()->SetMaterial(Material::CreateDefault());
  log.Clear();
  EXPECT_FALSE(sprite->IsMouseOverPixel(false, 0, sptr<Texture*>(), "mainTex"));
  EXPECT_FALSE(log.Contains(missingPrefix));

  // A name no material has: each renderer's material reports it, and the test goes on.
  EXPECT_FALSE(sprite->IsMouseOverPixel(false, 0, sptr<Texture*>(), "palette2"));
  const std::string missing = missingPrefix + "palette2'.";
  size_t reports = 0;
  for (size_t at = log.Text().find(missing); at != std::string::npos; at = log.Text().find(missing, at + 1))
    ++reports;
  EXPECT_EQ(reports, 2u);
}

} // namespace
} // namespace zel
