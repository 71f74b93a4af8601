// The UI event listener without a window: the events of each frame for
// given hit and left-button states, the click rule, disabled listeners and
// canvases, attach rules, and the list walked by the per-frame update while
// handlers remove or destroy listeners.
#include "Engine/core/Registries.h"
#include "Engine/scene/Object.h"
#include "Engine/ui/UIEventListener.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zel {
namespace {

using Events = std::vector<std::string>;

class ListenerTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::BecomeMainThread();
    world = std::make_unique<test::CanvasScene>(Vector2(2, 2));
    canvas = world->canvas;
    Zel::BindCanvas(canvas);
    object = Object2D::Create("target");
    listener = object->AddComponent<UIEventListener>();
  }

  void TearDown() override {
    object = nullptr;
    listener = nullptr;
    canvas = nullptr;
    world.reset();
  }

  // Every handler of l appends its name to events.
  void Record(UIEventListener& l, const std::string& prefix = "") {
    auto add = [this, prefix](const char* name) { return [this, prefix, name] { events.push_back(prefix + name); }; };
    l.onClick = add("click");
    l.onHoverEnter = add("hoverEnter");
    l.onHoverExit = add("hoverExit");
    l.onMouseDown = add("down");
    l.onMouseDownOutside = add("downOutside");
    l.onMouseDownInside = add("downInside");
    l.onMouseUp = add("up");
    l.onMouseUpOutside = add("upOutside");
    l.onMouseUpInside = add("upInside");
    l.onMouseHeld = add("held");
    l.onMouseHeldOutside = add("heldOutside");
    l.onMouseHeldInside = add("heldInside");
  }

  std::unique_ptr<test::CanvasScene> world;
  sptr<Canvas*> canvas;
  sptr<Object2D*> object;
  sptr<UIEventListener*> listener;
  Events events;
};

struct Frame {
  bool hit, pressed, released, held;
  Events expected;
};

TEST_F(ListenerTest, EachFrameCallsTheHandlersOfItsStatesInOrder) {
  struct Sequence {
    const char* what;
    std::vector<Frame> frames;
  };
  const Sequence sequences[] = {
      {"hover on and off",
       {{true, false, false, false, {"hoverEnter"}},
        {true, false, false, false, {}},
        {false, false, false, false, {"hoverExit"}},
        {false, false, false, false, {}}}},
      {"press, hold and release inside",
       {{true, true, false, true, {"hoverEnter", "downInside", "heldInside", "down", "held"}},
        {true, false, false, true, {"heldInside", "held"}},
        {true, false, true, false, {"upInside", "click", "up"}}}},
      {"press outside",
       {{false, true, false, true, {"downOutside", "heldOutside", "down", "held"}},
        {false, false, true, false, {"upOutside", "up"}}}},
      {"press outside, drag on, release over it",
       {{false, true, false, true, {"downOutside", "heldOutside", "down", "held"}},
        {true, false, false, true, {"hoverEnter", "heldInside", "held"}},
        {true, false, true, false, {"upInside", "click", "up"}}}},
      {"release over it without a press in the same hold",
       {{true, false, true, false, {"hoverEnter", "upInside", "up"}}}},
      {"the hold ended before the release",
       {{true, true, false, false, {"hoverEnter", "downInside", "down"}},
        {true, false, false, false, {}},
        {true, false, true, false, {"upInside", "up"}}}},
  };
  for (const Sequence& s : sequences) {
    UIEventListener fresh;
    Record(fresh);
    for (size_t i = 0; i < s.frames.size(); ++i) {
      const Frame& f = s.frames[i];
      events.clear();
      fresh.Dispatch(f.hit, f.pressed, f.released, f.held);
      EXPECT_EQ(events, f.expected) << s.what << ", frame " << i;
      EXPECT_EQ(fresh.hovered, f.hit);
      EXPECT_EQ(fresh.pressedThisFrame, f.pressed);
    }
  }
}

TEST_F(ListenerTest, EmptyHandlersAreNotCalled) {
  UIEventListener fresh;
  fresh.onClick = [this] { events.push_back("click"); };
  fresh.Dispatch(true, true, false, true);
  fresh.Dispatch(true, false, true, false);
  EXPECT_EQ(events, Events{"click"});
}

TEST_F(ListenerTest, ADisabledListenerOrCanvasSeesNothingAndLeavesItsHover) {
  Record(*listener);
  listener->Dispatch(true, true, false, true);
  events.clear();
  canvas->enabled = false;
  listener->Update();
  EXPECT_EQ(events, Events{"hoverExit"});
  EXPECT_FALSE(listener->hovered);
  EXPECT_FALSE(listener->pressHeld);
  EXPECT_FALSE(listener->pressedThisFrame);
  events.clear();
  listener->Update();
  EXPECT_EQ(events, Events{}) << "the exit comes once";

  canvas->enabled = true;
  listener->Dispatch(true, false, false, false);
  listener->enabled = false;
  events.clear();
  listener->Update();
  EXPECT_EQ(events, Events{"hoverExit"});
}

TEST_F(ListenerTest, RegistrationFollowsAttachAndRemoval) {
  auto& list = UIEventListener::Instances();
  ASSERT_EQ(std::count(list.begin(), list.end(), listener.Get()), 1);
  UIEventListener stray;
  stray.Unregister();
  EXPECT_EQ(std::count(list.begin(), list.end(), listener.Get()), 1) << "unregistering a stranger changes nothing";
  UIEventListener* raw = listener.Get();
  object->RemoveComponent(static_cast<Component*>(raw));
  EXPECT_EQ(std::count(list.begin(), list.end(), raw), 0);

  const auto& slots = ComponentUpdateSlots();
  EXPECT_NE(std::find(slots.begin(), slots.end(), ComponentUpdateSlot::UIEventListener), slots.end());
}

TEST_F(ListenerTest, AttachingToA3DObjectIsFatal) {
  test::LogCapture log;
  sptr<Object3D*> solid = Object3D::Create("solid");
  EXPECT_ANY_THROW(solid->AddComponent<UIEventListener>());
  EXPECT_TRUE(log.Contains("cannot add UIEventListener to Object3D.")) << log.Text();
}

TEST_F(ListenerTest, HandlersMayRemoveOrDestroyListenersDuringThePass) {
  // Three more listeners after the fixture's: the second removes the third and destroys itself.
  sptr<Object2D*> a = Object2D::Create("a");
  sptr<Object2D*> b = Object2D::Create("b");
  sptr<Object2D*> c = Object2D::Create("c");
  sptr<UIEventListener*> la = a->AddComponent<UIEventListener>();
  sptr<UIEventListener*> lb = b->AddComponent<UIEventListener>();
  sptr<UIEventListener*> lc = c->AddComponent<UIEventListener>();
  Record(*la, "a.");
  Record(*lc, "c.");
  // A disabled listener that was hovered fires its exit in the pass.
  la->hovered = lb->hovered = lc->hovered = true;
  la->enabled = lb->enabled = lc->enabled = false;
  lb->onHoverExit = [&] {
    events.push_back("b.hoverExit");
    c->RemoveComponent(static_cast<Component*>(lc.Get()));
    b->RemoveComponent(static_cast<Component*>(lb.Get()));
  };
  lb->onMouseDown = [&] { events.push_back("b.after destruction"); };
  UIEventListener::UpdateAll();
  EXPECT_EQ(events, (Events{"a.hoverExit", "b.hoverExit"}));
  EXPECT_EQ(lb, nullptr);
  EXPECT_EQ(lc, nullptr);
}

} // namespace
} // namespace zel
