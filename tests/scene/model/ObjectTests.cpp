// Objects, components, the object pool, scenes and tags.
#include "Engine/scene/BehaviorScript.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Tags.h"
#include "tests/scene/model/SceneFixture.h"

#include <string>
#include <vector>

namespace zel {
namespace {

using test::SceneTest;

// Records every call of the component interface, in order, in a shared log.
std::vector<std::string> events;

// tag is set only after AddComponent returns. So the attach and register entries logged during
// AddComponent read "spy", while later entries carry the assigned tag.
class SpyComponent : public Component {
public:
  SpyComponent() { events.push_back("construct"); }
  ~SpyComponent() override { events.push_back("destruct " + tag); }
  void OnAttach(Transform* t) override {
    attachedTransform = t;
    events.push_back("attach " + tag);
  }
  void OnDetach() override { events.push_back("detach " + tag); }
  void Register() override { events.push_back("register " + tag); }
  void Unregister() override { events.push_back("unregister " + tag); }

  std::string tag = "spy";
  Transform* attachedTransform = nullptr;
};

// A component type that is never added; used to check type-filtered lookup and removal of a
// stranger.
class OtherComponent : public Component {};

// Each row fills the bitset with fill slots, releases some, then checks the next acquisitions and
// the number of 64-slot words. The last released slot comes out first. After that, the lowest free
// slot is found by search, and a new word opens only when all are full. For example, releasing 10
// then 63 gives 63, 10, then 64.
TEST(SlotBitset, SlotSequences) {
  struct Case {
    const char* name;
    int fill;
    std::vector<int> releases;
    std::vector<int> acquires;
    size_t words;
  };
  const Case cases[] = {
      {"fresh pool hands out slots in order", 0, {}, {0, 1, 2}, 1},
      {"65th slot opens a second block", 64, {}, {64, 65}, 2},
      {"released slot comes back first, then a new block", 64, {5}, {5, 64}, 2},
      {"hint at the end searches for slot 10 before opening a block", 64, {10, 63}, {63, 10, 64}, 2},
      {"search skips the full low bytes", 64, {40, 20}, {20, 40, 64}, 2},
      {"an occupied hint falls back to the search", 4, {1, 2}, {2, 1, 4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotBitset bits;
    for (int i = 0; i < c.fill; ++i)
      ASSERT_EQ(bits.Acquire(nullptr), i);
    for (int slot : c.releases)
      bits.Release(slot);
    std::vector<int> got;
    for (size_t i = 0; i < c.acquires.size(); ++i)
      got.push_back(bits.Acquire(nullptr));
    EXPECT_EQ(got, c.acquires);
    EXPECT_EQ(bits.words.size(), c.words);
  }

  // The grew flag is set only by the acquisition that adds a word, here the third one.
  SlotBitset bits;
  for (int i = 0; i < 64; ++i)
    bits.Acquire(nullptr);
  bits.Release(10);
  bits.Release(63);
  bool grew = false;
  EXPECT_EQ(bits.Acquire(&grew), 63);
  EXPECT_FALSE(grew);
  EXPECT_EQ(bits.Acquire(&grew), 10);
  EXPECT_FALSE(grew);
  EXPECT_EQ(bits.Acquire(&grew), 64);
  EXPECT_TRUE(grew);
}

// A scene rebuilt again and again (a room reloaded): the same number of
// objects released in creation order and created anew never adds a block.
TEST(SlotBitset, ReleasedAndRecreatedSetsKeepTheirBlocks) {
  SlotBitset bits;
  std::vector<int> held;
  for (int round = 0; round < 50; ++round) {
    for (int slot : held)
      bits.Release(slot);
    held.clear();
    for (int i = 0; i < 100; ++i)
      held.push_back(bits.Acquire(nullptr));
  }
  EXPECT_EQ(bits.words.size(), 2u);
}

// The log is captured on the main thread. Only the second release of slot 0 logs. Out-of-range 640
// and -3 leave the words and the next-free hint (0, from the valid release) untouched.
TEST(SlotBitset, DoubleReleaseLogsOnceAndOutOfRangeIsIgnored) {
  test::BecomeMainThread();
  test::LogCapture log;
  SlotBitset bits;
  bits.Acquire(nullptr);
  bits.Release(0);
  EXPECT_FALSE(log.Contains("fuck"));
  bits.Release(0);
  EXPECT_TRUE(log.Contains("fuck"));
  bits.Release(640);
  bits.Release(-3);
  EXPECT_EQ(bits.words.size(), 1u);
  EXPECT_EQ(bits.nextFree, 0);
}

using ObjectTest = SceneTest;

// The name lives in a fixed 32-character buffer. Longer names, at creation or through SetName, are
// cut; shorter ones replace the old name whole.
TEST_F(ObjectTest, NamesKeepTheirFirst32Characters) {
  auto object = Object3D::Create(std::string(40, 'a'));
  EXPECT_EQ(std::string(object->name), std::string(32, 'a'));
  object->SetName(std::string(300, 'b'));
  EXPECT_EQ(std::string(object->name), std::string(32, 'b'));
  object->SetName("short");
  EXPECT_STREQ(object->name, "short");
}

// The three Create overloads place the object at the origin, at (1, 2, 3) from separate
// coordinates, or from a Vector3. Deleting b shifts c from index 2 down to 1, so indices stay
// contiguous.
TEST_F(ObjectTest, Object3DJoinsItsSceneAndRenumbersOnDelete) {
  auto a = Object3D::Create("a");
  auto b = Object3D::Create(1, 2, 3, "b");
  auto c = Object3D::Create(Vector3(4, 5, 6), "c");
  EXPECT_EQ(scene->objects.size(), 3u);
  EXPECT_EQ(b->sceneIndex, 1);
  EXPECT_TRUE(b->transform->GetPosition() == Vector3(1, 2, 3));
  EXPECT_TRUE(c->transform->GetPosition() == Vector3(4, 5, 6));
  EXPECT_EQ(a.GetManager()->flags, 13) << "pool level, run-destructor bit, locked";

  const int32_t slotOfB = b->factorySlot;
  b.Delete();
  ASSERT_EQ(scene->objects.size(), 2u);
  EXPECT_EQ(a->sceneIndex, 0);
  EXPECT_EQ(c->sceneIndex, 1);
  EXPECT_EQ(scene->objects[1], c);

  // d reuses b's pool slot but is appended at scene index 2.
  auto d = Object3D::Create("d");
  EXPECT_EQ(d->factorySlot, slotOfB) << "the released slot is reused first";
  EXPECT_EQ(d->sceneIndex, 2);
}

// Creating and deleting one object per iteration keeps returning the same pool slot, so the pool
// never adds a block.
TEST_F(ObjectTest, CreatingAndDestroyingReusesOneSlot) {
  const size_t blocks = FactoryHub::object3DPool->blocks.size();
  int32_t slot = -1;
  for (int i = 0; i < 200; ++i) {
    auto object = Object3D::Create("again");
    if (i == 0) slot = object->factorySlot;
    EXPECT_EQ(object->factorySlot, slot);
    object.Delete();
  }
  EXPECT_EQ(FactoryHub::object3DPool->blocks.size(), blocks);
}

// Each AddComponent logs construct, attach, register in that order. Deleting the object runs
// unregister, detach, destruct for each component, in the order they were added.
TEST_F(ObjectTest, ComponentsAttachAndDetachInOrder) {
  events.clear();
  auto object = Object3D::Create("spied");
  auto first = object->AddComponent<SpyComponent>();
  first->tag = "first";
  auto second = object->AddComponent<SpyComponent>();
  second->tag = "second";
  EXPECT_EQ(first->owner, object.Get());
  EXPECT_EQ(first->attachedTransform, object->transform);
  EXPECT_EQ(events, (std::vector<std::string>{"construct", "attach spy", "register spy", "construct", "attach spy",
                                              "register spy"}));
  EXPECT_EQ(object->GetComponent<SpyComponent>(1), second);
  EXPECT_TRUE(object->GetComponent<OtherComponent>(0) == nullptr);
  EXPECT_TRUE(object->GetComponent<SpyComponent>(2) == nullptr);

  events.clear();
  object.Delete();
  EXPECT_EQ(events, (std::vector<std::string>{"unregister first", "detach first", "destruct first", "unregister second",
                                              "detach second", "destruct second"}));
  EXPECT_TRUE(first == nullptr) << "handles of removed components test null";
}

// Only index 0 exists, so -1 and 1 both warn and remove nothing. A component owned by no object
// warns the same way.
TEST_F(ObjectTest, RemovingAMissingComponentWarnsAndChangesNothing) {
  test::LogCapture log;
  auto object = Object3D::Create("o");
  auto spy = object->AddComponent<SpyComponent>();
  OtherComponent stranger;
  for (int index : {-1, 1}) {
    SCOPED_TRACE(index);
    log.Clear();
    object->RemoveComponent(index);
    EXPECT_TRUE(log.Contains("Attempted to remove component that was not present."));
    EXPECT_EQ(object->GetComponentCount(), 1u);
  }
  log.Clear();
  object->RemoveComponent(&stranger);
  EXPECT_TRUE(log.Contains("Attempted to remove component that was not present."));

  // Removing through a base-type handle nulls every handle to the component, including the typed
  // spy.
  sptr<Component*> kept = spy;
  object->RemoveComponent(kept);
  EXPECT_EQ(object->GetComponentCount(), 0u);
  EXPECT_TRUE(kept == nullptr);
  EXPECT_TRUE(spy == nullptr);
}

// Counts each lifecycle call the script receives.
class ProbeScript : public BehaviorScript {
public:
  void OnStart() override { ++starts; }
  void OnUpdate() override { ++updates; }
  void OnEnd() override { ++ends; }
  int starts = 0, updates = 0, ends = 0;
};

// On attach, a script caches its owner, its transform and the renderers (both null here, as the
// object has none). OnStart runs once inside AddComponent, before any UpdateAll. Each UpdateAll
// call then runs OnUpdate once.
TEST_F(ObjectTest, BehaviorScriptsCacheTheirOwnerAndRunEveryFrame) {
  auto object = Object3D::Create("scripted");
  auto script = object->AddComponent<ProbeScript>();
  EXPECT_EQ(script->object, object.Get());
  EXPECT_EQ(script->objectTransform, object->transform);
  EXPECT_EQ(script->renderer3D, nullptr);
  EXPECT_EQ(script->renderer2D, nullptr);
  EXPECT_EQ(script->starts, 1);
  BehaviorScript::UpdateAll();
  BehaviorScript::UpdateAll();
  EXPECT_EQ(script->updates, 2);
  ProbeScript* raw = script.Get();
  // Removal takes the script out of the global behaviorScripts list. The check uses the raw
  // pointer, since handles of removed components test null.
  object->RemoveComponent(0);
  EXPECT_TRUE(std::find(behaviorScripts.begin(), behaviorScripts.end(), raw) == behaviorScripts.end());
}

// Names must match whole: "doo" finds nothing and "doorway" is not a "door". FindObject gives the
// first match in creation order; FindObjects gives all matches in that order.
TEST_F(ObjectTest, FindObjectMatchesWholeNames) {
  auto a = Object3D::Create("door");
  auto b = Object3D::Create("doorway");
  auto c = Object3D::Create("door");
  EXPECT_EQ(scene->FindObject("door"), a);
  EXPECT_TRUE(scene->FindObject("doo") == nullptr);
  EXPECT_EQ(scene->FindObjects("door"), (std::vector<sptr<Object3D*>>{a, c}));
  EXPECT_TRUE(scene->FindObjects("window").empty());
}

// A new Scene appends itself to sceneList with the light map enabled, range 0 and a spatial
// transform map, and it does not replace the bound scene. Deleting it takes it off the list.
TEST_F(ObjectTest, NewSceneIsListedLastAndNotBound) {
  Scene* other = new Scene("other");
  EXPECT_EQ(sceneList.back(), other);
  EXPECT_EQ(other->maxLightRange, 0.0f);
  EXPECT_TRUE(other->lightMapEnabled);
  EXPECT_TRUE(other->HasSpatialTransformMap());
  EXPECT_EQ(Zel::GetBoundScene(), scene);
  delete other;
  EXPECT_TRUE(std::find(sceneList.begin(), sceneList.end(), other) == sceneList.end());
}

// A default scene exists and is bound before any test runs.
TEST(DefaultScene, ExistsAndIsBoundBeforeMain) {
  ASSERT_FALSE(sceneList.empty());
  EXPECT_EQ(sceneList.front()->GetName(), "default scene");
  EXPECT_EQ(Zel::GetBoundScene(), sceneList.front());
}

// Deleting a scene destroys everything in its lists, in the order canvases,
// cameras, lights, objects; handles held elsewhere then test null.
TEST_F(ObjectTest, SceneDestructionWithCamerasCanvasesLightsAndObjects) {
  Scene* doomed = new Scene("doomed");
  Zel::BindScene(doomed);
  auto camera = Camera::Create(1080, 540, 0);
  sptr<Canvas*> cameraCanvas = camera->GetCanvas();
  Zel::BindCanvas(cameraCanvas);
  auto loose = Canvas::Create(1, -1, -1); // child of the camera canvas: goes with the camera
  auto light = Light::Create(1, 5, 1);
  auto directional = Light::Create(2, 50, 1);
  auto object = Object3D::Create("in doomed");
  const int32_t slot = object->factorySlot;
  events.clear();
  object->AddComponent<SpyComponent>();
  ASSERT_EQ(doomed->canvases.size(), 2u);
  ASSERT_EQ(doomed->lights.size(), 2u);

  // Binds the fixture's scene and no canvas before the delete, so nothing bound still points into
  // the doomed scene.
  Zel::BindScene(scene);
  Zel::BindCanvas(sptr<Canvas*>());
  delete doomed;
  EXPECT_TRUE(camera == nullptr);
  EXPECT_TRUE(cameraCanvas == nullptr);
  EXPECT_TRUE(loose == nullptr);
  EXPECT_TRUE(light == nullptr);
  EXPECT_TRUE(directional == nullptr);
  EXPECT_TRUE(object == nullptr);
  // The component's destructor is the last event of the teardown.
  EXPECT_EQ(events.back(), "destruct spy");
  // The object's pool bit is cleared. slot / 64 picks the word and slot % 64 the bit, so slot 70
  // would be bit 6 of word 1.
  EXPECT_FALSE(FactoryHub::object3DPool->words[static_cast<size_t>(slot / 64)] & (uint64_t{1} << (slot % 64)));
  // The camera leaves cameraList entirely rather than staying as a null entry.
  EXPECT_TRUE(std::find(cameraList.begin(), cameraList.end(), nullptr) == cameraList.end());
}

// A canvas without camera whose child canvas is listed after it: the parent
// deletes the child in the same walk, so the child's handle tests null when
// the walk reaches it. The child's object holds a component that destroys a
// light, whose handle then tests null when the lights are walked.
class LightKeeper : public Component {
public:
  // Deleting the held light from this destructor makes a light vanish in the middle of the scene's
  // teardown.
  ~LightKeeper() override { held.Delete(); }
  sptr<Light*> held;
};

// root is built by hand, with no camera, and pushed onto the scene's canvas list with its index.
// The child made while root is bound takes root's size (4, 2) and is listed after it. The largest
// range, 9, comes from other.
TEST_F(ObjectTest, SceneDestructionSkipsHandlesDestroyedEarlierInTheWalk) {
  Scene* doomed = new Scene("doomed");
  Zel::BindScene(doomed);
  auto root = sptr<Canvas*>(new Canvas(), 0);
  root->scene = doomed;
  root->size = Vector2(4, 2);
  PushIndexed(doomed->canvases, root, root->sceneIndex);
  Zel::BindCanvas(root);
  auto child = Canvas::Create(1, -1, -1);
  EXPECT_TRUE(child->size == Vector2(4, 2));
  Zel::BindCanvas(child);
  auto object2D = Object2D::Create("on child");
  auto kept = Light::Create(1, 3, 1);
  auto other = Light::Create(1, 9, 1);
  object2D->AddComponent<LightKeeper>()->held = kept;
  ASSERT_EQ(doomed->canvases.size(), 2u);
  EXPECT_EQ(doomed->maxLightRange, 9.0f);

  Zel::BindScene(scene);
  Zel::BindCanvas(sptr<Canvas*>());
  // The walk must cope with child being deleted by root, and kept by LightKeeper, before their
  // turns come.
  EXPECT_NO_THROW(delete doomed);
  EXPECT_TRUE(root == nullptr);
  EXPECT_TRUE(child == nullptr);
  EXPECT_TRUE(object2D == nullptr);
  EXPECT_TRUE(kept == nullptr);
  EXPECT_TRUE(other == nullptr);
}

// Ids start at the registry size read first, so the expected values hold whatever tags already
// exist. A duplicate Add is ignored, removing an unknown tag changes nothing, GetId gives -1 for a
// name never added, and a removed tag keeps its id.
TEST(Tags, RegistryIdsAndLists) {
  test::BecomeMainThread();
  test::LogCapture log;
  const int32_t base = static_cast<int32_t>(Tags::tagNames.size());
  std::vector<int32_t> tags;
  Tags::Add(tags, "enemy");
  Tags::Add(tags, "enemy");
  Tags::Add(tags, "flying");
  EXPECT_EQ(tags, (std::vector<int32_t>{base, base + 1}));
  EXPECT_TRUE(Tags::Has(tags, "flying"));
  EXPECT_TRUE(Tags::Has(tags, base));
  EXPECT_FALSE(Tags::Has(tags, "never"));
  Tags::Remove(tags, "never");
  EXPECT_EQ(tags.size(), 2u);
  EXPECT_EQ(Tags::GetId("never"), -1);
  Tags::Remove(tags, "enemy");
  EXPECT_EQ(tags, std::vector<int32_t>{base + 1});
  EXPECT_EQ(Tags::GetId("enemy"), base) << "the registry never shrinks";
  EXPECT_EQ(Tags::GetName(base + 1), "flying");

  // Both -1 and one past the end return an empty name and log the bad index.
  for (int32_t bad : {-1, static_cast<int32_t>(Tags::tagNames.size())}) {
    log.Clear();
    EXPECT_EQ(Tags::GetName(bad), "");
    EXPECT_TRUE(log.Contains("tag #" + std::to_string(bad) + " is out of range.")) << log.Text();
  }
}

} // namespace
} // namespace zel
