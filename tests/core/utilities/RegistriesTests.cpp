/*
 * Checks the engine's registries. Component updates registered by static
 * ComponentUpdateRegistration objects, in this unit and in RegistrationsA.cpp, run in slot order.
 * Named frame-loop functions are started, looked up, stopped and run in start order, and frame
 * callbacks are called with their data pointer. Each update appends its number to the shared
 * RegistrationCalls vector, and the fixture empties frameloopFunctions before and after every
 * test.
 */
#include "Engine/core/Registries.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Defined here and declared in the other unit, so the update functions of both units append to
// this one vector, which is built on its first call.
std::vector<int>& RegistrationCalls() {
  static std::vector<int> calls;
  return calls;
}

namespace {
void UpdateColliders() { RegistrationCalls().push_back(2); }
void UpdateFontRenderers() { RegistrationCalls().push_back(4); }
void UpdateTileRenderers() { RegistrationCalls().push_back(8); }

// Registered in reverse slot order, as in the other unit, so the test shows that the registry
// sorts by slot rather than keeping the order of registration.
zel::ComponentUpdateRegistration tiles(zel::ComponentUpdateSlot::TileRenderer, &UpdateTileRenderers);
zel::ComponentUpdateRegistration fonts(zel::ComponentUpdateSlot::FontRenderer, &UpdateFontRenderers);
zel::ComponentUpdateRegistration colliders(zel::ComponentUpdateSlot::Collider2D, &UpdateColliders);

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    zel::test::BecomeMainThread();
    zel::frameloopFunctions.clear();
  }
  void TearDown() override { zel::frameloopFunctions.clear(); }
};
} // namespace

TEST_F(RegistryTest, ComponentUpdatesRunInSlotOrderWhateverTheLinkOrder) {
  RegistrationCalls().clear();
  zel::RunComponentUpdates();
  zel::RunComponentUpdates();
  // Numbers appear in slot order: BehaviorScript 1, Collider2D 2, FontRenderer 4, Renderer3D 6,
  // TileRenderer 8, UIButton 10, once for each call.
  EXPECT_EQ(RegistrationCalls(), (std::vector<int>{1, 2, 4, 6, 8, 10, 1, 2, 4, 6, 8, 10}));
  const auto& slots = zel::ComponentUpdateSlots();
  // One slot is stored for each entry of ComponentUpdateList, and the slots are kept in ascending
  // order.
  ASSERT_EQ(slots.size(), zel::ComponentUpdateList.size());
  EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
}

TEST_F(RegistryTest, StartingANameTwiceKeepsTheFirst) {
  int runs = 0;
  zel::frameloopFunction* first = zel::StartFrameloopFunction("DrawMeshBounds", [&] { ++runs; }, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->heapDataPtr, nullptr);
  // A second start under the same name returns nullptr and leaves the first lambda in place, so
  // one run adds 1, not 100.
  EXPECT_EQ(zel::StartFrameloopFunction("DrawMeshBounds", [&] { runs += 100; }, nullptr), nullptr);
  EXPECT_EQ(zel::frameloopFunctions.size(), 1u);
  zel::RunFrameloopFunctions();
  EXPECT_EQ(runs, 1);
  // Lookup returns the address of the stored entry; an unknown name gives nullptr.
  EXPECT_EQ(zel::GetFrameloopFunction("DrawMeshBounds"), &zel::frameloopFunctions[0]);
  EXPECT_EQ(zel::GetFrameloopFunction("nothing"), nullptr);
}

TEST_F(RegistryTest, StoppingWithHeapDataWarnsOfALeakThenRemoves) {
  zel::test::LogCapture log;
  int data = 0;
  zel::frameloopFunction* entry = zel::StartFrameloopFunction("terminal", [] {}, &data);
  EXPECT_EQ(entry->heapDataPtr, &data);
  // Stopping an entry whose heapDataPtr is set logs a leak warning but still removes the entry.
  zel::StopFrameloopFunction("terminal");
  EXPECT_TRUE(log.Contains("Likely memory leak: frameloopFunction 'terminal' stopped, but heapDataPtr != nullptr.  "
                           "Please clean up heap allocations before removing."));
  EXPECT_TRUE(zel::frameloopFunctions.empty());
  log.Clear();
  // Stopping a name that is not registered logs nothing.
  zel::StopFrameloopFunction("terminal");
  EXPECT_EQ(log.Text(), "");
}

TEST_F(RegistryTest, StoppingTheMiddleEntryKeepsTheOthersInOrder) {
  std::string ran;
  zel::StartFrameloopFunction("A", [&] { ran += "A"; });
  zel::StartFrameloopFunction("B", [&] { ran += "B"; });
  zel::StartFrameloopFunction("C", [&] { ran += "C"; });
  zel::StopFrameloopFunction("B");
  zel::RunFrameloopFunctions();
  EXPECT_EQ(ran, "AC");
}

TEST_F(RegistryTest, FunctionsMayStartAndStopEntriesWhileTheListRuns) {
  std::string ran;
  zel::StartFrameloopFunction("A", [&] {
    ran += "A";
    zel::StopFrameloopFunction("A");
    zel::StopFrameloopFunction("B");
    zel::StartFrameloopFunction("D", [&] { ran += "D"; });
  });
  zel::StartFrameloopFunction("B", [&] { ran += "B"; });
  zel::StartFrameloopFunction("C", [&] { ran += "C"; });
  zel::RunFrameloopFunctions();
  // A stops itself and B, and starts D, during the run. B is skipped while C still runs, and D
  // first runs on the next pass, after C.
  EXPECT_EQ(ran, "AC");
  ran.clear();
  zel::RunFrameloopFunctions();
  EXPECT_EQ(ran, "CD");
}

TEST_F(RegistryTest, FrameCallbacksRunWithTheirData) {
  zel::RunFrameCallbacks(); // empty: nothing
  int counter = 0;
  zel::FrameCallbackList.push_back({[](void* data) { ++*static_cast<int*>(data); }, &counter});
  zel::FrameCallbackList.push_back({[](void* data) { *static_cast<int*>(data) *= 10; }, &counter});
  zel::RunFrameCallbacks();
  zel::FrameCallbackList.clear();
  // Callbacks run in push order: 0 + 1 = 1, then 1 × 10 = 10.
  EXPECT_EQ(counter, 10);
}
