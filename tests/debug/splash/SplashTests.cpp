// The splash's frame callback on a set application time (hold, fade, end)
// and style 0, without a device.
#include "Engine/core/Callbacks.h"
#include "Engine/core/Time.h"
#include "Engine/debug/Splash.h"
#include "Engine/scene/Scene.h"
#include "tests/render/material/MaterialFixture.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

class SplashTest : public test::MaterialTest {
protected:
  // Registers an overlay pipeline whose 16-byte "color" push constant holds one Vector4, so the
  // fade material can store a colour. SetUp then makes this fixture's state the global splashState
  // that SplashFrameUpdate reads.
  void SetUp() override {
    MaterialTest::SetUp();
    Pipeline overlay = test::MakePipeline({0});
    overlay.pushConstantSize = 16;
    overlay.pushConstants = {{true, "color", 0, 16}};
    material = sptr<Material*>(new Material(Register("unlit color transparent", std::move(overlay))));
    material->SetPushConstantColor("color", Vector4(0, 0, 0, 0));
    state.fadeMaterial = material;
    splashState = &state;
  }
  // Clears the globals before the base teardown, because splashState points into this fixture and
  // a nonzero applicationTime would carry over to later tests.
  void TearDown() override {
    splashState = nullptr;
    applicationTime = 0;
    state.fadeMaterial = nullptr;
    material = nullptr;
    MaterialTest::TearDown();
  }

  sptr<Material*> material;
  SplashState state;
};

TEST_F(SplashTest, HoldsThenFadesToBlackAndEndsAfterTheDelay) {
  struct Case {
    double time;
    float alpha;
    bool done;
  };
  // Alpha rises linearly from 3.7 to 5.0, so the midpoint 4.35 gives 0.5. It then stays at 1, and
  // done only turns true past 5.5.
  const Case cases[] = {
      {0.0, 0, false}, {3.7, 0, false}, {4.35, 0.5f, false}, {5.0, 1, false}, {5.5, 1, false}, {5.51, 1, true},
  };
  for (const Case& c : cases) {
    applicationTime = c.time;
    SplashFrameUpdate();
    const Vector4 colour = material->GetPushConstantColor("color");
    EXPECT_NEAR(colour.w, c.alpha, 1e-4f) << c.time;
    EXPECT_NEAR(colour.x, 0, 1e-6f) << "black whatever the background";
    EXPECT_EQ(state.done, c.done) << c.time;
  }
}

// With style 0, BeginSplashScreen returns false and leaves the scene list, the bound scene and the
// frame callback as they were. The unary plus turns the captureless lambda into a comparable
// function pointer.
TEST_F(SplashTest, StyleZeroChangesNothing) {
  splashState = nullptr;
  const size_t scenes = sceneList.size();
  Scene* bound = Zel::GetBoundScene();
  auto frame = [] {};
  SetCallback_FrameUpdate(+frame);
  EXPECT_FALSE(BeginSplashScreen(0));
  EXPECT_EQ(sceneList.size(), scenes);
  EXPECT_EQ(Zel::GetBoundScene(), bound);
  EXPECT_EQ(callbacks::frameUpdate, +frame);
  EXPECT_FALSE(callbacks::splashScreenRunning);
  SetCallback_FrameUpdate(nullptr);
}

} // namespace
} // namespace zel
