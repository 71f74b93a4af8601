// Room icons on small character-map rooms: geometry and feature icons by tile,
// shortcut walks with their markers and turns (also through a ring), pulses
// along linked records, screen links and the records' timers.
#include "rwfiles/Room.h"
#include "viewer/RoomIcons.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace rain;

// A room from rows of characters (row 0 first):
// '.' air, '#' solid, '/' slope, '=' platform, 'E' shortcut entrance,
// 'p' shortcut tile, 'X' exit, 'O' and '+' the two other features,
// 'H' and 'V' horizontal and vertical beams, '&' an exit on a shortcut tile.
std::unique_ptr<nuv::Room> MapRoom(const std::vector<std::string>& rows) {
  auto room = std::make_unique<nuv::Room>();
  nuv::RoomGeometry& g = room->geometry;
  g.height = int(rows.size());
  g.width = rows.empty() ? 0 : int(rows[0].size());
  g.tileCount = g.width * g.height;
  g.tiles = std::make_unique<nuv::Tile[]>(size_t(g.tileCount));
  const std::map<char, std::vector<uint8_t>> values = {
      {'.', {0}},    {'#', {1}},    {'/', {2}},    {'=', {3}},    {'E', {4}},    {'p', {0, 3}},
      {'X', {0, 4}}, {'O', {0, 5}}, {'+', {0, 9}}, {'H', {0, 2}}, {'V', {0, 1}}, {'&', {0, 4, 3}}};
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      for (uint8_t v : values.at(rows[size_t(y)][size_t(x)])) g.tiles[size_t(room->TileIndex(x, y))].Push(v);
  g.loaded = true;
  return room;
}

// The records BuildRoomIcons makes (without sprites), columns outer, rows inner.
struct Records {
  std::vector<RoomIcon> icons;
  std::map<std::pair<int, int>, int> byTile;
  int At(int x, int y) const {
    const auto found = byTile.find({x, y});
    return found == byTile.end() ? -1 : found->second;
  }
};
Records RecordsOf(const nuv::Room& room) {
  Records r;
  for (int x = 0; x < room.geometry.width; ++x)
    for (int y = 0; y < room.geometry.height; ++y)
      if (const auto feature = FeatureIconOf(GetTile(room, x, y)->GetFlags())) {
        const int index = int(r.icons.size());
        r.icons.emplace_back(nullptr, feature->kind, x, y, index);
        r.byTile[{x, y}] = index;
      }
  return r;
}

std::vector<PathWalk> Walk(Records& r, std::vector<RoomIcon*>& entrances) {
  return WalkShortcutPaths(r.icons, entrances, [&](int x, int y) { return r.At(x, y); });
}

TEST(RoomIcons, SolidTilesDrawTheEdgesTowardOpenNeighbours) {
  struct Case {
    std::vector<std::string> map;
    int x, y;
    std::optional<std::array<int, 4>> offsets; // left, right, row above, row below
  };
  const Case cases[] = {
      {{"...", ".#.", "..."}, 1, 1, std::array<int, 4>{3, 1, 0, 2}},   // isolated: every side
      {{"###", "#/#", "###"}, 1, 0, std::nullopt},                      // slopes and solids close it
      {{"#/#", "###", "/#/"}, 1, 1, std::nullopt},                      // surrounded
      {{"#"}, 0, 0, std::nullopt},                                      // the room's border draws nothing
      {{"..#", ".##", "###"}, 1, 1, std::array<int, 4>{3, -1, 0, -1}}, // open to the left and above
      {{"#=.", "###"}, 0, 0, std::array<int, 4>{-1, 1, -1, -1}},       // a platform beside is open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map[0] + "|" + c.map[1 % c.map.size()]);
    const auto room = MapRoom(c.map);
    const auto icon = GeometryIconOf(*room, c.x, c.y, 0);
    ASSERT_EQ(icon.has_value(), c.offsets.has_value());
    if (!icon) continue;
    EXPECT_EQ(icon->baseCell.x, 0);
    EXPECT_EQ(icon->baseCell.y, 1);
    EXPECT_EQ(icon->cellOffsets, *c.offsets);
  }
}

TEST(RoomIcons, PlatformsSlopesAndBeams) {
  struct Case {
    std::vector<std::string> map;
    int x, y, kind;
    int cellX, cellY;
    std::array<int, 4> offsets;
  };
  const Case cases[] = {
      {{".=."}, 1, 0, 1, 0, 2, {0, 1, 2, -1}},       // a lone platform: both end caps
      {{"#=="}, 1, 0, 1, 0, 2, {0, -1, -1, -1}},     // solid left, platform right
      {{"#.", "/."}, 0, 1, 2, 4, 1, {-1, 1, -1, -1}}, // solid above, but nothing solid left: the other diagonal
      {{"#.", "#/"}, 1, 1, 2, 4, 1, {-1, 1, -1, -1}},
      {{".#", "#/"}, 1, 1, 2, 4, 1, {0, -1, -1, -1}}, // solid above and left
      {{"/#", "#."}, 0, 0, 2, 4, 1, {0, -1, -1, -1}}, // solid below and right
      {{"H"}, 0, 0, 3, 6, 1, {1, -1, -1, -1}},
      {{"V"}, 0, 0, 3, 6, 1, {-1, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map[0] + " kind " + std::to_string(c.kind));
    const auto room = MapRoom(c.map);
    const auto icon = GeometryIconOf(*room, c.x, c.y, c.kind);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->baseCell.x, c.cellX);
    EXPECT_EQ(icon->baseCell.y, c.cellY);
    EXPECT_EQ(icon->cellOffsets, c.offsets);
  }
  EXPECT_FALSE(GeometryIconOf(*MapRoom({"#"}), 0, 0, 4).has_value());
  EXPECT_EQ(GeometryKindsOf(nuv::Solid | nuv::Geometry3 | nuv::BeamVertical), (std::vector<int>{0, 3}));
  EXPECT_EQ(GeometryKindsOf(nuv::Geometry2), (std::vector<int>{2}));
  EXPECT_EQ(GeometryKindsOf(nuv::Feature3), (std::vector<int>{}));
}

TEST(RoomIcons, TheFirstFeatureFlagDecidesTheIcon) {
  struct Case {
    int flags;
    uint8_t kind;
    int cellX;
  };
  const Case cases[] = {
      {nuv::Feature4 | nuv::Feature3, iconExit, 0}, // an exit on a shortcut tile is only the exit
      {nuv::Geometry4 | nuv::Feature5, iconEntrance, 1},
      {nuv::Feature5 | nuv::Feature9, iconFeature5, 2},
      {nuv::Feature9 | nuv::Feature3, iconFeature9, 4},
      {nuv::Feature3, iconPath, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const auto icon = FeatureIconOf(c.flags);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->kind, c.kind);
    EXPECT_EQ(icon->cell.x, c.cellX);
    EXPECT_EQ(icon->cell.y, 0);
  }
  EXPECT_FALSE(FeatureIconOf(nuv::Solid | nuv::BeamHorizontal | nuv::Feature10).has_value());
}

TEST(RoomIcons, AStraightShortcutLinksItsTilesAndMarksBothEnds) {
  const auto room = MapRoom({"....", "EppE", "...."});
  Records r = RecordsOf(*room);
  std::vector<RoomIcon*> entrances;
  const std::vector<PathWalk> walks = Walk(r, entrances);
  ASSERT_EQ(entrances.size(), 2u);
  ASSERT_EQ(walks.size(), 1u) << "the far entrance was reached by the first walk";
  const int e0 = r.At(0, 1), p1 = r.At(1, 1), p2 = r.At(2, 1), e3 = r.At(3, 1);
  EXPECT_EQ(walks[0].start, e0);
  EXPECT_EQ(walks[0].end, e3);
  EXPECT_EQ(walks[0].first, 4);
  EXPECT_EQ(walks[0].arrival, 3);
  EXPECT_EQ(r.icons[size_t(e0)].links, (std::array<int, 4>{-1, -1, -1, p1}));
  EXPECT_EQ(r.icons[size_t(p1)].links, (std::array<int, 4>{-1, -1, e0, p2}));
  EXPECT_EQ(r.icons[size_t(p2)].links, (std::array<int, 4>{-1, -1, p1, e3}));
  EXPECT_EQ(r.icons[size_t(e3)].links, (std::array<int, 4>{-1, -1, p2, -1}));

  const PathPlan plan = PlanPathMarkers(r.icons, walks[0]);
  ASSERT_EQ(plan.markers.size(), 2u);
  EXPECT_EQ(plan.markers[0].cell.x, 1);
  EXPECT_EQ(plan.markers[0].record, e0);
  EXPECT_FLOAT_EQ(plan.markers[0].position.x, -0.5f);
  EXPECT_FLOAT_EQ(plan.markers[0].position.y, -1);
  EXPECT_EQ(plan.markers[1].record, e3);
  EXPECT_FLOAT_EQ(plan.markers[1].position.x, 3.5f);
  EXPECT_FLOAT_EQ(plan.markers[1].position.y, -1);
  ASSERT_EQ(plan.turns.size(), 2u);
  EXPECT_EQ(plan.turns[0].record, e0);
  EXPECT_EQ(plan.turns[0].degrees, -90);
  EXPECT_EQ(plan.turns[1].record, e3);
  EXPECT_EQ(plan.turns[1].degrees, 90);

  EXPECT_EQ(PulseOrder(r.icons, e0), (std::vector<int>{e0, p1, p2, e3}));
  EXPECT_EQ(PulseOrder(r.icons, e3), (std::vector<int>{e3, p2, p1, e0}));
}

TEST(RoomIcons, AShortcutIntoAnExitMarksItsEntrance) {
  const auto room = MapRoom({"E", "p", "X"});
  Records r = RecordsOf(*room);
  std::vector<RoomIcon*> entrances;
  const auto walks = Walk(r, entrances);
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].end, r.At(0, 2));
  const PathPlan plan = PlanPathMarkers(r.icons, walks[0]);
  ASSERT_EQ(plan.markers.size(), 1u);
  EXPECT_EQ(plan.markers[0].cell.x, 0); // the exit marker, at the entrance, half a tile up
  EXPECT_EQ(plan.markers[0].record, r.At(0, 0));
  EXPECT_FLOAT_EQ(plan.markers[0].position.y, 0.5f);
  ASSERT_EQ(plan.turns.size(), 1u); // the path starts downward: the entrance turns 180; the exit arrives upward... not at all
  EXPECT_EQ(plan.turns[0].record, r.At(0, 0));
  EXPECT_EQ(plan.turns[0].degrees, 180);
}

TEST(RoomIcons, RoomsWithoutEntrancesHaveNoPaths) {
  const auto room = MapRoom({"ppp", "X.O"});
  Records r = RecordsOf(*room);
  std::vector<RoomIcon*> entrances{nullptr};
  EXPECT_TRUE(Walk(r, entrances).empty());
  EXPECT_TRUE(entrances.empty());
}

TEST(RoomIcons, AWalkIntoARingStopsWhereItCloses) {
  // The entrance leads down into a 2 x 2 block of shortcut tiles, which the
  // walk would circle for ever.
  const auto room = MapRoom({".E.", ".pp", ".pp"});
  Records r = RecordsOf(*room);
  std::vector<RoomIcon*> entrances;
  const auto walks = Walk(r, entrances);
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].end, r.At(2, 1)); // the last tile before the ring closes
  EXPECT_EQ(walks[0].first, 1);
  EXPECT_EQ(walks[0].arrival, 1);
  EXPECT_EQ(r.icons[size_t(r.At(2, 1))].links[linkLeft], -1) << "the closing step is not linked";
  const PathPlan plan = PlanPathMarkers(r.icons, walks[0]);
  EXPECT_TRUE(plan.markers.empty());
  EXPECT_EQ(PulseOrder(r.icons, r.At(1, 0)),
            (std::vector<int>{r.At(1, 0), r.At(1, 1), r.At(1, 2), r.At(2, 2), r.At(2, 1)}));
}

TEST(RoomIcons, APulseAroundLinkedRecordsStopsWhereItStarted) {
  std::vector<RoomIcon> ring;
  for (int i = 0; i < 4; ++i) ring.emplace_back(nullptr, iconPath, i % 2, i / 2, i);
  // 0 (0,0) -> 1 (1,0) -> 3 (1,1) -> 2 (0,1) -> 0
  ring[0].links[linkRight] = 1, ring[1].links[linkLeft] = 0;
  ring[1].links[linkRowDown] = 3, ring[3].links[linkRowUp] = 1;
  ring[3].links[linkLeft] = 2, ring[2].links[linkRight] = 3;
  ring[2].links[linkRowUp] = 0, ring[0].links[linkRowDown] = 2;
  EXPECT_EQ(PulseOrder(ring, 0), (std::vector<int>{0, 2, 3, 1}));
  EXPECT_TRUE(PulseOrder(ring, 7).empty());
}

TEST(RoomIcons, ScreenLinksByCameraDistance) {
  struct Case {
    std::vector<zel::Vector2Int> cameras;
    std::vector<std::array<int, 4>> links; // xMinus, xPlus, yMinus, yPlus per camera
  };
  const Case cases[] = {
      {{{0, 0}, {1400, 0}}, {{-1, 1, -1, -1}, {0, -1, -1, -1}}},         // left and right
      {{{0, 0}, {0, 800}}, {{-1, -1, -1, 1}, {-1, -1, 0, -1}}},          // above and below
      {{{0, 0}, {700, 800}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}}},      // neither
      {{{0, 0}, {0, 0}}, {{-1, -1, 1, -1}, {-1, -1, 0, -1}}},            // the same place: each other's yMinus
      {{{0, 0}, {1800, 0}, {0, 1200}}, {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}}, // too far
      {{{0, 0}, {1400, 0}, {1500, 100}}, {{-1, 2, -1, -1}, {0, -1, -1, 2}, {0, -1, 1, -1}}}, // later ones overwrite
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameras.size());
    const std::vector<ScreenLinks> links = BuildScreenLinks(c.cameras);
    ASSERT_EQ(links.size(), c.links.size());
    for (size_t i = 0; i < links.size(); ++i) {
      EXPECT_EQ((std::array<int, 4>{links[i].xMinus, links[i].xPlus, links[i].yMinus, links[i].yPlus}), c.links[i]) << i;
      EXPECT_EQ(links[i].flag, 0);
    }
  }
}

TEST(RoomIcons, TimersTakeTheFirstFreeSlotAndReportRunningOut) {
  RoomIcon icon(nullptr, iconPath, 0, 0, 0);
  for (int i = 0; i < 9; ++i) icon.StartTimer(0.1f * float(i + 1));
  EXPECT_FLOAT_EQ(icon.timers[0], 0.1f);
  EXPECT_FLOAT_EQ(icon.timers[7], 0.9f) << "with no free slot the last one is overwritten";
  EXPECT_TRUE(icon.TickTimers(0.15f));
  EXPECT_EQ(icon.timers[0], 0);
  EXPECT_FALSE(icon.TickTimers(0.01f));
  icon.StartTimer(2);
  EXPECT_EQ(icon.timers[0], 2) << "a timer that ran out frees its slot";
}

} // namespace
