// Transforms: setters and dirty flags, update modes, hierarchy, re-parenting,
// uniform slots and uploads, the 2D layout and the spatial transform map.
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/Pipeline.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "tests/scene/model/SceneFixture.h"

#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

namespace zel {
namespace {

using test::Near;
using test::SceneTest;

// Counts OnTransformChanged calls.
class OwnerSpy : public BaseObject {
public:
  void OnTransformChanged() override { ++changes; }
  int changes = 0;
};

// Counts OnPositionChanged calls with their old positions.
class HookedTransform : public Transform {
public:
  HookedTransform() = default;
  void OnPositionChanged(const Vector3& old) override { olds.push_back(old); }
  std::vector<Vector3> olds;
};

using TransformTest = SceneTest;

TEST_F(TransformTest, SettingTheStoredValueDoesNothing) {
  HookedTransform t;
  OwnerSpy owner;
  t.owner = &owner;
  t.SetPosition(1, 2, 3);
  ASSERT_EQ(owner.changes, 1);
  ASSERT_EQ(t.olds.size(), 1u);
  t.SetGpuDirty(false);

  t.SetPosition(1, 2, 3);
  t.SetPosition(Vector3(1, 2, 3));
  t.SetPosition(1, 2);
  t.SetPositionZ(3);
  t.SetScale(1, 1, 1);
  t.SetRotation(Quaternion());
  t.SetLocalPosition(1, 2, 3);
  EXPECT_EQ(owner.changes, 1);
  EXPECT_EQ(t.olds.size(), 1u);
  EXPECT_FALSE(t.IsGpuDirty());

  t.SetPosition(5, 6); // keeps z
  EXPECT_TRUE(t.GetPosition() == Vector3(5, 6, 3));
  EXPECT_TRUE(t.olds.back() == Vector3(1, 2, 3));
  EXPECT_TRUE(t.IsGpuDirty());
  EXPECT_EQ(owner.changes, 2);

  const float nan = std::nanf("");
  t.SetPositionX(nan);
  t.SetGpuDirty(false);
  t.SetPositionX(nan);
  EXPECT_TRUE(t.IsGpuDirty()) << "a NaN never equals the stored value";
}

TEST_F(TransformTest, OriginSettersOnlyStore) {
  Transform t(true);
  t.UploadGpuMatrix();
  Flush();
  const size_t writes = gpu.writes.size();
  t.SetOrigin(1, 2);
  t.SetOriginZ(3);
  EXPECT_TRUE(t.origin == Vector3(1, 2, 3));
  EXPECT_FALSE(t.IsGpuDirty());
  t.UploadGpuMatrix();
  Flush();
  EXPECT_EQ(gpu.writes.size(), writes) << "an origin change alone uploads nothing";

  t.SetPosition(10, 0, 0);
  t.UploadGpuMatrix();
  Flush();
  ASSERT_EQ(gpu.writes.size(), writes + 1);
  float model[16];
  std::memcpy(model, gpu.writes.back().bytes.data(), sizeof model);
  EXPECT_EQ(model[12], 9.0f) << "the origin lands on the position";
  EXPECT_EQ(model[13], -2.0f);
  EXPECT_EQ(model[14], -3.0f);
  EXPECT_EQ(model[15], 1.0f);
  EXPECT_FALSE(t.IsGpuDirty());
}

// Which stored values each setter family changes on a child of a moved parent.
TEST_F(TransformTest, UpdateModeTable) {
  struct Case {
    const char* name;
    std::function<void(Transform&)> set;
    bool position, scale, rotation, localPosition, localScale, localRotation;
  };
  const Case cases[] = {
      {"local position", [](Transform& t) { t.SetLocalPosition(1, 2, 3); }, true, false, false, true, false, false},
      {"local scale", [](Transform& t) { t.SetLocalScale(2, 2, 2); }, false, true, false, false, true, false},
      {"local rotation", [](Transform& t) { t.SetLocalRotation(0, 30, 0); }, false, false, true, false, false, true},
      {"position", [](Transform& t) { t.SetPosition(7, 8, 9); }, true, false, false, true, false, false},
      {"scale", [](Transform& t) { t.SetScale(3, 3, 3); }, false, true, false, false, true, false},
      {"rotation", [](Transform& t) { t.SetRotation(0, 0, 45); }, false, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform parent;
    parent.SetPosition(10, 0, 0);
    parent.SetRotation(0, 90, 0);
    parent.SetScale(2, 2, 2);
    Transform child;
    child.SetParent(&parent);
    const Vector3 p = child.position, s = child.scale, lp = child.localPosition, ls = child.localScale;
    const Quaternion r = child.rotation, lr = child.localRotation;
    c.set(child);
    EXPECT_EQ(!(child.position == p), c.position);
    EXPECT_EQ(!(child.scale == s), c.scale);
    EXPECT_EQ(!(child.rotation == r), c.rotation);
    EXPECT_EQ(!(child.localPosition == lp), c.localPosition);
    EXPECT_EQ(!(child.localScale == ls), c.localScale);
    EXPECT_EQ(!(child.localRotation == lr), c.localRotation);
  }
}

TEST_F(TransformTest, RootKeepsLocalAndWorldTogether) {
  Transform t;
  t.SetPosition(1, 2, 3);
  EXPECT_TRUE(t.localPosition == t.position);
  EXPECT_TRUE(t.localMatrix == t.worldMatrix);
  t.SetLocalRotation(10, 20, 30);
  EXPECT_TRUE(Near(t.rotation.ToEulerDegrees(), t.localRotation.ToEulerDegrees(), 1e-3f));
  t.SetRotation(45, 0);
  EXPECT_NEAR(t.rotation.ToEulerDegrees().x, 45, 1e-3);
  EXPECT_NEAR(t.rotation.ToEulerDegrees().z, 30, 1e-3) << "the two-angle form keeps the Euler z";
}

TEST_F(TransformTest, RotatedParentCarriesItsChild) {
  Transform parent;
  parent.SetPosition(10, 0, 0);
  parent.SetRotation(0, 90, 0);
  Transform child;
  child.SetParent(&parent);
  child.SetLocalPosition(1, 0, 0);
  EXPECT_TRUE(Near(child.GetPosition(), Vector3(10, 0, -1)));

  parent.SetRotation(0, 180, 0);
  EXPECT_TRUE(Near(child.GetPosition(), Vector3(9, 0, 0)));
  EXPECT_TRUE(Near(child.localPosition, Vector3(1, 0, 0)));
  parent.SetPosition(0, 5, 0);
  EXPECT_TRUE(Near(child.GetPosition(), Vector3(-1, 5, 0)));
}

TEST_F(TransformTest, ReParentingKeepsTheWorldPlacement) {
  Transform a, b, t;
  a.SetPosition(3, 0, 0);
  a.SetRotation(0, 0, 90);
  b.SetPosition(0, -4, 2);
  b.SetScale(2, 2, 2);
  t.SetPosition(1, 1, 1);
  t.SetRotation(10, 20, 30);
  t.SetScale(1, 3, 1);
  t.SetParent(&a);
  for (Transform* newParent : {&b, static_cast<Transform*>(nullptr), &a}) {
    const Vector3 p = t.position, s = t.scale;
    const Vector3 e = t.rotation.ToEulerDegrees();
    t.SetParent(newParent);
    EXPECT_TRUE(Near(t.position, p));
    EXPECT_TRUE(Near(t.scale, s));
    EXPECT_TRUE(Near(t.rotation.ToEulerDegrees(), e, 1e-2f));
  }
  EXPECT_TRUE(Near(t.localPosition, Vector3(1, 2, 1))) << "local values relative to a";
  EXPECT_EQ(a.GetChildren().size(), 1u);
  EXPECT_TRUE(b.GetChildren().empty());

  Transform other;
  other.SetParent(&a);
  t.SetParent(&a);
  EXPECT_EQ(a.GetChild(1), &t) << "re-parenting to the same parent moves it to the end";
  EXPECT_EQ(a.GetChild(5), nullptr);
}

TEST_F(TransformTest, MirroredFollowsOnlyTheWorldScale) {
  Transform t;
  t.SetScale(-1, 1, 1);
  EXPECT_TRUE(t.IsMirrored());
  t.SetScale(-1, -1, 1);
  EXPECT_FALSE(t.IsMirrored());
  Transform u;
  u.SetLocalScale(-1, 1, 1);
  EXPECT_FALSE(u.IsMirrored());
  EXPECT_TRUE(u.scale == Vector3(1, 1, 1));
}

TEST_F(TransformTest, HierarchyDepthLimit) {
  test::LogCapture log;
  std::vector<std::unique_ptr<Transform>> chain;
  chain.push_back(std::make_unique<Transform>());
  for (int i = 1; i <= 70; ++i) {
    chain.push_back(std::make_unique<Transform>());
    chain[static_cast<size_t>(i)]->SetParent(chain[static_cast<size_t>(i) - 1].get());
  }
  log.Clear();
  chain[0]->SetPosition(1, 0, 0);
  const std::string message = "Maximum Transform child recursion exceeded (128).  Some children may not receive "
                              "Transform updates";
  size_t count = 0;
  for (size_t at = log.Text().find(message); at != std::string::npos; at = log.Text().find(message, at + 1))
    ++count;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(chain[65]->GetPositionX(), 1.0f);
  EXPECT_EQ(chain[66]->GetPositionX(), 0.0f);
  EXPECT_EQ(chain[70]->GetPositionX(), 0.0f);

  // Destroying a parent leaves its children as roots where they were.
  chain[65]->SetPosition(4, 0, 0);
  chain.erase(chain.begin() + 64);
  EXPECT_EQ(chain[64]->GetParent(), nullptr);
  EXPECT_EQ(chain[64]->GetPositionX(), 4.0f);
}

TEST_F(TransformTest, UniformSlotsAreTakenLowestFirstAndGrowBy16) {
  UniformSlotPool pool(UniformSlotPool::Kind::Transform);
  pool.Grow(500);
  EXPECT_EQ(pool.SlotCount(), 512);
  EXPECT_EQ(pool.Allocate(), 0);
  EXPECT_EQ(pool.occupancy[0], 0x8000);
  EXPECT_EQ(pool.Allocate(), 1);
  for (int i = 2; i < 512; ++i)
    pool.Allocate();
  EXPECT_EQ(pool.Allocate(), 512);
  EXPECT_EQ(pool.SlotCount(), 528);
  pool.Free(5);
  EXPECT_EQ(pool.Allocate(), 5);
  pool.Free(5);
  pool.Free(5);
  EXPECT_FALSE(pool.IsTaken(5));
  Flush();
  float identity[16];
  std::memcpy(identity, gpu.writes.back().bytes.data(), sizeof identity);
  EXPECT_EQ(identity[0], 1.0f);
  EXPECT_EQ(identity[5], 1.0f);
  EXPECT_EQ(identity[1], 0.0f);
  pool.DestroySlots();
  Flush();
}

TEST_F(TransformTest, TransformsReturnTheirSlots) {
  int32_t slot = -1;
  {
    Transform t(true);
    slot = t.gpuSlot;
    EXPECT_TRUE(transformSlotPool.IsTaken(slot));
  }
  EXPECT_FALSE(transformSlotPool.IsTaken(slot));
  Transform again(true);
  EXPECT_EQ(again.gpuSlot, slot);
}

TEST_F(TransformTest, BindMaterialQueuesTheSlotsDescriptor) {
  test::LogCapture log;
  Pipeline withTransform;
  withTransform.setLayouts = {reinterpret_cast<VkDescriptorSetLayout>(0x10),
                              reinterpret_cast<VkDescriptorSetLayout>(0x20)};
  withTransform.setCount = 2;
  withTransform.TransformBinding() = {1, 3};
  Pipeline without;

  Transform t(true);
  Flush();
  t.SetGpuDirty(false);
  t.BindMaterial(&without);
  EXPECT_TRUE(log.Contains("There is no ZEL_TRANSFORM buffer attached to this material."));
  EXPECT_EQ(t.descriptorSet, VK_NULL_HANDLE);

  t.BindMaterial(&withTransform);
  const VkDescriptorSet first = t.descriptorSet;
  EXPECT_NE(first, VK_NULL_HANDLE);
  EXPECT_TRUE(t.IsGpuDirty());
  t.BindMaterial(&withTransform);
  Flush();
  ASSERT_EQ(gpu.descriptorWrites.size(), 2u);
  EXPECT_EQ(gpu.descriptorWrites[1].set, t.descriptorSet);
  EXPECT_EQ(gpu.descriptorWrites[1].binding, 3u);
  EXPECT_EQ(gpu.descriptorWrites[1].info.buffer, GetTransformUniformSlot(t.gpuSlot)->buffer.GetRecord()->buffer);
  EXPECT_EQ(gpu.descriptorWrites[1].info.range, 64u);
  EXPECT_EQ(gpu.freedSets, std::vector<VkDescriptorSet>{first});

  gpu.failSetAllocation = true;
  t.BindMaterial(&withTransform);
  EXPECT_EQ(t.descriptorSet, VK_NULL_HANDLE);
  EXPECT_EQ(QueuedDescriptorWriteCount(), 0u) << "nothing is written into a set that was not made";
  gpu.failSetAllocation = false;

  log.Clear();
  Transform3D slotless;
  slotless.BindMaterial(&without);
  EXPECT_FALSE(log.Contains("There is no ZEL_TRANSFORM buffer attached to this material.")) << "a slot-less 3D transform binds nothing, silently";
}

// The spatial transform map keeps exactly one entry per 3D transform, at its
// current world position.
size_t EntriesAt(Scene& s, Transform3D* t, const Vector3& p) {
  std::vector<nodeItem<Transform3D*>> found;
  s.transformMap.FindAtPoint(p, found);
  return static_cast<size_t>(std::count_if(found.begin(), found.end(), [&](auto& e) { return e.item == t; }));
}

size_t EntriesOf(Scene& s, Transform3D* t) {
  auto all = s.transformMap.FindInRadius(Vector3(0, 0, 0), 1e6f);
  return static_cast<size_t>(std::count(all.begin(), all.end(), t));
}

TEST_F(TransformTest, Transform3DKeepsOneMapEntry) {
  auto parent = std::make_unique<Transform3D>();
  EXPECT_EQ(parent->scene, scene);
  EXPECT_EQ(EntriesAt(*scene, parent.get(), Vector3(0, 0, 0)), 1u);
  parent->SetPosition(5, 0, 0);
  EXPECT_EQ(EntriesAt(*scene, parent.get(), Vector3(5, 0, 0)), 1u);
  EXPECT_EQ(EntriesAt(*scene, parent.get(), Vector3(0, 0, 0)), 0u);

  Transform3D a, b;
  a.SetParent(parent.get());
  b.SetParent(&a);
  b.SetLocalPosition(0, 2, 0);
  parent->SetPosition(-30, 40, 7);
  for (Transform3D* t : {parent.get(), &a, &b}) {
    EXPECT_EQ(EntriesOf(*scene, t), 1u);
    EXPECT_EQ(EntriesAt(*scene, t, t->GetPosition()), 1u);
  }
  const uint64_t inserts = scene->transformMap.insertCount;
  parent->SetPosition(-30, 40, 7);
  EXPECT_EQ(scene->transformMap.insertCount, inserts);

  Transform3D* raw = parent.get();
  parent.reset();
  EXPECT_EQ(EntriesOf(*scene, raw), 0u);

  auto object = Object3D::Create(3, 4, 5, "mapped");
  EXPECT_EQ(EntriesOf(*scene, &object->transform3D), 1u);
  EXPECT_EQ(EntriesAt(*scene, &object->transform3D, Vector3(3, 4, 5)), 1u);
  Transform3D* objectTransform = &object->transform3D;
  object.Delete();
  EXPECT_EQ(EntriesOf(*scene, objectTransform), 0u);
}

TEST_F(TransformTest, PostFrameStageUploadsEachChangedTransformOnce) {
  auto a = Object3D::Create("a");
  auto b = Object3D::Create("b");
  scene->UploadChangedTransforms();
  Flush();
  const size_t afterFirst = gpu.writes.size();
  scene->UploadChangedTransforms();
  Flush();
  EXPECT_EQ(gpu.writes.size(), afterFirst) << "clean transforms upload nothing";
  a->SetPosition(1, 2, 3);
  a->SetPosition(4, 5, 6);
  scene->UploadChangedTransforms();
  Flush();
  ASSERT_EQ(gpu.writes.size(), afterFirst + 1);
  float model[16];
  std::memcpy(model, gpu.writes.back().bytes.data(), sizeof model);
  EXPECT_EQ(model[12], 4.0f);
  EXPECT_EQ(gpu.writes.back().buffer, GetTransformUniformSlot(a->transform3D.gpuSlot)->buffer.GetRecord()->buffer);
}

TEST_F(TransformTest, AddChildTakesObjectHandles) {
  Transform3D parent;
  auto object = Object3D::Create("child");
  parent.AddChild(object);
  EXPECT_EQ(object->transform->GetParent(), &parent);
  const sptr<Object3D*> child = Object3D::Create("base child");
  const sptr<BaseObject*> base = child;
  parent.AddChild(base);
  EXPECT_EQ(base->transform->GetParent(), &parent);
}

// A camera whose canvas is 16 x 9 UI units, bound for 2D objects.
class LayoutTest : public SceneTest {
protected:
  void SetUp() override {
    SceneTest::SetUp();
    camera = Camera::Create(static_cast<int>(16 * uiReferenceHeight), static_cast<int>(9 * uiReferenceHeight), 0);
    Zel::BindCanvas(camera->GetCanvas());
  }
  sptr<Camera*> camera;
};

TEST_F(LayoutTest, CanvasLayoutCases) {
  ASSERT_TRUE(camera->GetCanvas()->size == Vector2(16, 9));
  auto object = Object2D::Create("sprite");
  Transform2D& t = object->transform2D;
  EXPECT_EQ(t.canvas, camera->GetCanvas().Get());
  EXPECT_EQ(object->canvasIndex, 0);

  t.SetPosition2D(1, 2);
  EXPECT_TRUE(t.GetPosition() == Vector3(1, 2, 0));
  t.SetLocalPosition2D(50, 50);
  EXPECT_TRUE(t.GetPosition() == Vector3(1, 2, 0)) << "a root reads its world layout position";

  t.SetAnchorFunction(AnchorTopLeft);
  t.SetOriginPreset(AnchorType::TopLeft);
  t.SetScale2D(2, 2);
  EXPECT_TRUE(Near(t.GetPosition(), Vector3(-6, 5.5f, 0)));
  EXPECT_TRUE(Near(t.position2D, Vector3(1, 2, 0))) << "the sync gives the layout position back";

  t.SetAnchorFunction(AnchorMiddle);
  t.SetOrigin2D(0, 0);
  t.SetScaleFunction(ScaleModeStretchXY);
  t.SetScale2D(1, 1);
  EXPECT_TRUE(Near(t.GetScale(), Vector3(8, 4.5f, 1)));
  EXPECT_TRUE(Near(t.scale2D, Vector3(1, 1, 1)));

  t.SetPosition2D(3, 3, 7);
  t.SetPosition2D(4, 4, Transform2D::keepZ);
  EXPECT_EQ(t.position2D.z, 7.0f);
  t.SetOrigin2D(0.25f, 0, 2);
  t.SetOrigin2D(0.25f, 0);
  EXPECT_EQ(t.origin2D.z, 2.0f);

  const Vector3 before = t.origin2D;
  t.SetOriginPreset(static_cast<AnchorType>(11));
  EXPECT_TRUE(t.origin2D == before);
}

TEST_F(LayoutTest, ChildLocalLayoutAndParenting) {
  auto parentObject = Object2D::Create("parent");
  auto childObject = Object2D::Create("child");
  Transform2D& child = childObject->transform2D;
  child.SetParent(&parentObject->transform2D);
  EXPECT_EQ(child.GetParent(), &parentObject->transform2D);
  child.SetOrigin2D(0.5f, 0.5f);
  child.SetLocalPosition2D(1, 1);
  EXPECT_TRUE(Near(child.localPosition, Vector3(1 - 0.5f * child.localScale2D.x, 1, 0)));
  parentObject->transform2D.SetPosition2D(2, 0);
  EXPECT_TRUE(Near(child.GetPosition(), Vector3(2 + 0.5f, 1, 0)));
}

TEST_F(LayoutTest, Transform2DRefusesOtherParentsThroughSlot6) {
  auto object = Object2D::Create();
  Transform plain;
  EXPECT_THROW(object->transform2D.SetParent(static_cast<Transform*>(&plain)), std::runtime_error);
  object->transform2D.SetParent(static_cast<Transform*>(nullptr));
  EXPECT_EQ(object->transform2D.GetParent(), nullptr);
}

// AddChild with a 2D object's handle parents it when this is a 2D transform,
// and logs an error otherwise (instead of stopping the program).
TEST_F(LayoutTest, AddChildWithAnObject2D) {
  test::LogCapture log;
  auto parentObject = Object2D::Create("parent");
  auto childObject = Object2D::Create("child");
  parentObject->transform2D.AddChild(childObject);
  EXPECT_EQ(childObject->transform2D.GetParent(), &parentObject->transform2D);
  EXPECT_FALSE(log.Contains("Only set parent of Transform2D to another Transform2D please."));

  Transform3D notTwoD;
  auto loner = Object2D::Create("loner");
  notTwoD.AddChild(loner);
  EXPECT_TRUE(log.Contains("Only set parent of Transform2D to another Transform2D please."));
  EXPECT_EQ(loner->transform2D.GetParent(), nullptr);
  notTwoD.AddChild(sptr<BaseObject*>(loner));
  EXPECT_EQ(loner->transform2D.GetParent(), nullptr);
}

TEST_F(LayoutTest, Object2DCreationAndRemoval) {
  auto unnamed = Object2D::Create();
  auto named = Object2D::Create("named");
  EXPECT_STREQ(unnamed->name, "unnamed object");
  EXPECT_EQ(unnamed.GetManager()->flags & 8, 0) << "unlocked";
  EXPECT_EQ(named.GetManager()->flags & 8, 8) << "locked";
  auto third = Object2D::Create("third");
  sptr<Canvas*> canvas = camera->GetCanvas();
  ASSERT_EQ(canvas->children.size(), 3u);
  named.Delete();
  EXPECT_EQ(canvas->children.size(), 2u);
  EXPECT_EQ(third->canvasIndex, 1);

  Object2D positioned(Vector3(3, 4, 0), "positioned");
  EXPECT_TRUE(positioned.transform2D.GetPosition() == Vector3(3, 4, 0));
  EXPECT_TRUE(positioned.transform2D.worldMatrix == Matrix3x4::Identity()) << "matrices wait for the next change";

  Zel::BindCanvas(sptr<Canvas*>());
  EXPECT_THROW(Object2D::Create(), std::runtime_error);
}

TEST_F(LayoutTest, CanvasSettersAlwaysRelayout) {
  sptr<Canvas*> canvas = camera->GetCanvas();
  auto object = Object2D::Create();
  object->transform2D.SetAnchorFunction(AnchorTopRight);
  object->transform2D.SetPosition2D(0, 0);
  EXPECT_TRUE(Near(object->transform2D.GetPosition(), Vector3(8, 4.5f, 0)));
  // Resize the canvas behind the layout's back, then call a setter that changes nothing.
  canvas->size = Vector2(4, 2);
  canvas->transform.SetPosition(canvas->transform.GetPosition());
  EXPECT_TRUE(Near(object->transform2D.GetPosition(), Vector3(2, 1, 0)));
}

} // namespace
} // namespace zel
