// The palette panel's fade slots without a device: one slot per screen,
// filled from the room's fade amounts.
#include "rwfiles/Room.h"
#include "viewer/Rain.h"

#include <gtest/gtest.h>

namespace rain {
namespace {

TEST(FadePanel, OneSlotPerScreenWithTheRoomsAmountsInTheSlidersRange) {
  struct Case {
    std::vector<float> amounts;
    int screens;
    std::vector<float> values;
  };
  const Case cases[] = {
      {{0.5f, 1}, 3, {0.5f, 1, 0}},              // missing amounts are 0
      {{0.25f, 0.75f, 0.5f}, 2, {0.25f, 0.75f}}, // extra amounts are ignored
      {{2.5f, -1, 0.3f}, 3, {1, 0, 0.3f}},       // out of range: clamped
  };
  for (const Case& c : cases) {
    Rain viewer;
    viewer.room = zel::sptr<nuv::Room*>(new nuv::Room());
    viewer.room->screenCount = c.screens;
    viewer.room->settings.fadeAmounts = c.amounts;
    viewer.fadePanel.BuildSliders();
    std::vector<float> values;
    for (const FadeSlot& slot : viewer.fadePanel.slots)
      values.push_back(slot.value);
    EXPECT_EQ(values, c.values);
    for (int screen = 0; screen < c.screens; ++screen)
      EXPECT_EQ(viewer.fadePanel.GetFadeValue(screen), c.values[static_cast<size_t>(screen)]);
    EXPECT_EQ(viewer.fadePanel.GetFadeValue(c.screens), 0);
  }
}

} // namespace
} // namespace rain
