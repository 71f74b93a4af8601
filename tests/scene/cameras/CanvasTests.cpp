// Canvases: the UI scale, sizes, the canvas tree, renumbering, colliders and
// the binding after destruction.
#include "Engine/core/Config.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Collider.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/scene/model/SceneFixture.h"

#include <string>

namespace zel {
namespace {

// Fixture with a 1920 x 1080 main camera whose canvas is bound, so canvases and 2D objects created
// in a test land under it. TearDown erases the uiScale entry so the config does not carry over
// between tests.
class CanvasTest : public test::SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    uiReferenceHeight = uiBaseReferenceHeight;
    camera = Camera::Create(1920, 1080, 0);
    Zel::mainCamera = camera;
    Zel::BindCanvas(camera->GetCanvas());
  }
  void TearDown() override {
    Config::entries.erase("uiScale");
    uiReferenceHeight = uiBaseReferenceHeight;
    Zel::mainCamera = nullptr;
    camera = nullptr;
    SceneTest::TearDown();
  }

  sptr<Camera*> camera;
};

TEST_F(CanvasTest, UiScaleFromConfig) {
  struct Case {
    const char* value; // null: key missing
    float scale;
  };
  // A missing or non-numeric value gives 1, "auto" and empty give 0.75 for height 1080, and
  // numbers are clamped to the range 0.01 through 1000.
  const Case cases[] = {
      {nullptr, 1}, {"auto", 0.75f}, {"", 0.75f}, {"0.001", 0.01f}, {"5000", 1000}, {"abc", 1}, {"2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    Config::entries.erase("uiScale");
    if (c.value) Config::entries["uiScale"] = c.value;
    EXPECT_FLOAT_EQ(ReadUiScale(1080), c.scale);
  }
  Config::entries["uiScale"] = "0.001";
  // The reference height is the base times the scale. SetUIScale(2) gives 1080 in the next test,
  // so the base is 540, and the clamped 0.01 gives 5.4.
  Canvas_Init();
  EXPECT_FLOAT_EQ(uiReferenceHeight, 5.4f);
}

TEST_F(CanvasTest, CameraCanvasSizeFollowsTheUiScale) {
  Canvas& canvas = *camera->GetCanvas();
  EXPECT_EQ(canvas.scaleMode, CanvasScaleMode::Stretch_XY);
  // At scale 1 the canvas is 1080 / 540 = 2 high and 2 * 16/9 = 3.5556 wide.
  EXPECT_NEAR(canvas.size.x, 3.5556f, 1e-4f);
  EXPECT_EQ(canvas.size.y, 2);
  EXPECT_NEAR(canvas.aspect, 1.7778f, 1e-4f);

  // Scale 2 raises the reference height to 1080, which halves the canvas to 1.7778 x 1, so the UI
  // x term becomes -2 / 1.7778 = -1.125.
  Zel::SetUIScale(2);
  EXPECT_EQ(uiReferenceHeight, 1080);
  EXPECT_NEAR(canvas.size.x, 1.7778f, 1e-4f);
  EXPECT_EQ(canvas.size.y, 1);
  EXPECT_NEAR(camera->uiProjection[0], -1.125f, 1e-6f);

  // SetScaleMode stores the mode only; SetEnabled(true) lays out again, false does not.
  canvas.SetScaleMode(3, 0, 0);
  EXPECT_EQ(canvas.scaleMode, CanvasScaleMode::Stretch_Y_Crop_X);
  EXPECT_EQ(canvas.size.y, 1);
  // Lowering the reference height to 540 shows only once SetEnabled(true) lays the canvas out
  // again, giving a height of 1080 / 540 = 2.
  uiReferenceHeight = 540;
  canvas.SetEnabled(false);
  EXPECT_EQ(canvas.size.y, 1);
  EXPECT_FALSE(canvas.IsEnabled());
  canvas.SetEnabled(true);
  EXPECT_EQ(canvas.size.y, 2);
}

TEST_F(CanvasTest, ChildCanvasesTakeTheirParentsPlace) {
  // The size arguments do not set the size. A child takes its parent's size, camera, scene and
  // window id, and is numbered 1 after the camera's canvas.
  sptr<Canvas*> child = Canvas::Create(0, 100, 100);
  EXPECT_EQ(child->parent, camera->GetCanvas().Get());
  EXPECT_TRUE(child->camera == camera);
  EXPECT_EQ(child->scene, scene);
  EXPECT_EQ(child->windowId, 0);
  EXPECT_EQ(child->size, camera->GetCanvas()->size);
  EXPECT_EQ(child->sceneIndex, 1);

  // Under a canvas of a camera, a new canvas joins the camera's own canvas.
  Zel::BindCanvas(child);
  sptr<Canvas*> sibling = Canvas::Create(0, 0, 0);
  EXPECT_EQ(sibling->parent, camera->GetCanvas().Get());
  sibling.Delete();

  // Created while a camera-less canvas is bound: that canvas is the parent.
  child->camera = nullptr;
  child->windowId = 3;
  sptr<Canvas*> grandchild = Canvas::Create(0, 0, 0);
  EXPECT_EQ(grandchild->parent, child.Get());
  EXPECT_EQ(grandchild->windowId, 3);
  EXPECT_EQ(grandchild->scene, scene);
  EXPECT_TRUE(grandchild->camera == nullptr);

  // A resize reaches the whole tree.
  camera->SetResolution(1080, 1080);
  EXPECT_EQ(grandchild->size, Vector2(2, 2));

  // Re-parenting moves the canvas from one list to the other.
  camera->GetCanvas()->AddChildCanvas(grandchild);
  EXPECT_EQ(grandchild->parent, camera->GetCanvas().Get());
  EXPECT_TRUE(child->childCanvases.empty());
  // The camera's canvas now holds child and grandchild; sibling was already deleted.
  EXPECT_EQ(camera->GetCanvas()->childCanvases.size(), 2u);
}

TEST_F(CanvasTest, DestroyingACanvasTakesItsTreeAndRenumbersTheScene) {
  sptr<Canvas*> first = Canvas::Create(0, 0, 0);
  sptr<Canvas*> second = Canvas::Create(0, 0, 0);
  first->camera = nullptr; // so that canvases created under it become its children
  Zel::BindCanvas(first);
  sptr<Canvas*> inner = Canvas::Create(0, 0, 0);
  sptr<Object2D*> object = Object2D::Create("on inner");
  Zel::BindCanvas(camera->GetCanvas());
  // The scene holds the camera's canvas, first, second and inner.
  ASSERT_EQ(scene->canvases.size(), 4u);
  ASSERT_EQ(inner->parent, first.Get());

  // Deleting first deletes inner and the object along with it, renumbers second from 2 to 1, and
  // leaves second as the camera canvas's only child.
  first.Delete();
  EXPECT_TRUE(inner == nullptr);
  EXPECT_TRUE(object == nullptr);
  ASSERT_EQ(scene->canvases.size(), 2u);
  EXPECT_EQ(second->sceneIndex, 1);
  EXPECT_EQ(camera->GetCanvas()->childCanvases.size(), 1u);
}

TEST_F(CanvasTest, RemovingAnObjectRenumbersTheOnesBehind) {
  Canvas& canvas = *camera->GetCanvas();
  sptr<Object2D*> a = Object2D::Create("a");
  sptr<Object2D*> b = Object2D::Create("b");
  sptr<Object2D*> c = Object2D::Create("c");
  // Objects created while the canvas is bound are already its children.
  canvas.AddChild(a); // already there: no second entry
  ASSERT_EQ(canvas.children.size(), 3u);
  // Removing b shifts c from index 2 to 1 and clears b's canvas; a second removal finds nothing
  // and changes nothing.
  canvas.RemoveChild(b);
  EXPECT_EQ(canvas.children.size(), 2u);
  EXPECT_EQ(c->canvasIndex, 1);
  EXPECT_EQ(b->transform2D.canvas, nullptr);
  canvas.RemoveChild(b); // not on this canvas any more
  EXPECT_EQ(canvas.children.size(), 2u);
}

TEST_F(CanvasTest, OnlyAnObjectsFirstColliderIsRegistered) {
  Canvas& canvas = *camera->GetCanvas();
  sptr<Object2D*> a = Object2D::Create("a");
  sptr<BoxCollider2D*> first = a->AddComponent<BoxCollider2D>();
  sptr<BoxCollider2D*> second = a->AddComponent<BoxCollider2D>();
  sptr<Object2D*> b = Object2D::Create("b");
  sptr<BoxCollider2D*> third = b->AddComponent<BoxCollider2D>();
  // Only a's first collider is registered; the second keeps index -1.
  ASSERT_EQ(canvas.GetColliders().size(), 2u);
  EXPECT_EQ(first->canvasIndex, 0);
  EXPECT_EQ(second->canvasIndex, -1);
  EXPECT_EQ(third->canvasIndex, 1);

  // Removing a drops its collider and moves third to index 0.
  canvas.RemoveChild(a);
  ASSERT_EQ(canvas.GetColliders().size(), 1u);
  EXPECT_EQ(canvas.GetColliders()[0], third.Get());
  EXPECT_EQ(third->canvasIndex, 0);

  // Re-adding registers the first collider again; removing the component takes it out.
  canvas.AddChild(a);
  EXPECT_EQ(first->canvasIndex, 1);
  a->RemoveComponent(first);
  EXPECT_TRUE(first == nullptr);
  EXPECT_EQ(canvas.GetColliders().size(), 1u);
  EXPECT_EQ(a->colliders.size(), 1u);
}

TEST_F(CanvasTest, DestroyingTheBoundCanvasBindsTheMainCamerasCanvas) {
  sptr<Canvas*> extra = Canvas::Create(0, 0, 0);
  // Deleting the bound canvas rebinds the main camera's canvas, or binds nothing when there is no
  // main camera.
  Zel::BindCanvas(extra);
  extra.Delete();
  EXPECT_TRUE(Zel::GetBoundCanvas() == camera->GetCanvas());

  Zel::mainCamera = nullptr;
  extra = Canvas::Create(0, 0, 0);
  Zel::BindCanvas(extra);
  extra.Delete();
  EXPECT_TRUE(Zel::GetBoundCanvas() == nullptr);

  // During shutdown the binding is simply emptied.
  Zel::mainCamera = camera;
  Zel::BindCanvas(camera->GetCanvas());
  extra = Canvas::Create(0, 0, 0);
  vkContext.shuttingDown = true;
  extra.Delete();
  vkContext.shuttingDown = false;
  EXPECT_TRUE(Zel::GetBoundCanvas() == nullptr);
}

} // namespace
} // namespace zel
