// zel::octree: the edge cases of splitting, growth, pruning and the queries,
// and a randomised run checked step by step against a flat list.
#include "Engine/core/Octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace zel {
namespace {

using Tree = octree<int, 8>;
using Node = octreeNode<int>;

// Counts every callback of IterateLeaves. The walk also reports nodes that have children (see
// CheckStructure), so the count tracks the number of nodes in the tree.
int CountVisits(Tree& tree) {
  int visits = 0;
  tree.IterateLeaves([&](leafIteration<int>&) {
    ++visits;
    return LeafIterationReturn::Continue;
  });
  return visits;
}

// Counts the parent links up to the root, so the root has depth 0.
int Depth(const Node* node) {
  int depth = 0;
  for (; node->parent != nullptr; node = node->parent)
    ++depth;
  return depth;
}

// Structural invariants: items only in leaves, each inside its leaf's cube,
// parent links exact. Returns the number of stored entries.
size_t CheckStructure(Tree& tree) {
  size_t total = 0;
  tree.IterateLeaves([&](leafIteration<int>& it) {
    const Node* node = it.node;
    // A node never holds more entries than its item array's capacity.
    EXPECT_LE(node->count, node->capacity);
    if (node->children != nullptr) {
      // A node with children holds no entries, and each of its eight children links back to it.
      EXPECT_EQ(node->count, 0u);
      for (int k = 0; k < 8; ++k)
        EXPECT_EQ(node->children[k].parent, node);
    }
    for (uint32_t i = 0; i < node->count; ++i) {
      const Vector3& p = node->items[i].position;
      // The bounds are inclusive on both sides, matching the rule that faces are inside.
      EXPECT_TRUE(p.x >= it.lower.x && p.x <= it.upper.x && p.y >= it.lower.y && p.y <= it.upper.y &&
                  p.z >= it.lower.z && p.z <= it.upper.z)
          << "entry outside its leaf at depth " << it.depth;
    }
    total += node->count;
    return LeafIterationReturn::Continue;
  });
  return total;
}

TEST(Octree, CornersAreOrderedAndFacesAreInside) {
  // The corners are given out of order on every axis; the constructor sorts them per component
  // into min and max. The third argument is the depth limit.
  Tree tree(Vector3(10, -5, 3), Vector3(-10, 5, -3), 10);
  EXPECT_TRUE(tree.min == Vector3(-10, -5, -3));
  EXPECT_TRUE(tree.max == Vector3(10, 5, 3));
  // With a threshold of 50, the fiftieth emptied leaf triggers a prune (see the prune test below).
  EXPECT_EQ(tree.pruneThreshold, 50u);

  const Vector3 onFace(10, 0, 0);
  EXPECT_FALSE(tree.IsOutside(onFace));
  EXPECT_NE(tree.FindLeaf(onFace), nullptr);
  tree.Insert(1, onFace);
  EXPECT_TRUE(tree.max == Vector3(10, 5, 3)) << "a point on the face must not grow the tree";
  // A lookup beyond the face returns null; only Insert grows the tree.
  EXPECT_EQ(tree.FindLeaf(Vector3(10.5f, 0, 0)), nullptr);
}

TEST(Octree, CentrePlaneBelongsToTheUpperChild) {
  const Vector3 lower(-1, -1, -1), upper(1, 1, 1);
  // The octant index sets 4 for x, 2 for y and 1 for z on the upper side, and a coordinate on the
  // centre plane counts as upper: (0,0,0) gives 7, (0,-0.5,-0.5) gives 4 and (-0.5,-0.5,0) gives
  // 1.
  EXPECT_EQ(Tree::GetChildOctant(Vector3(0, 0, 0), lower, upper), 7);
  EXPECT_EQ(Tree::GetChildOctant(Vector3(0, -0.5f, -0.5f), lower, upper), 4);
  EXPECT_EQ(Tree::GetChildOctant(Vector3(-0.5f, -0.5f, 0), lower, upper), 1);
}

TEST(Octree, NinthInsertSplitsTheRoot) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  // The corners are listed so that index k has the same octant bits as child k; the loop below
  // relies on corner k landing in child k.
  const Vector3 corners[8] = {{-50, -50, -50}, {-50, -50, 50}, {-50, 50, -50}, {-50, 50, 50},
                              {50, -50, -50},  {50, -50, 50},  {50, 50, -50},  {50, 50, 50}};
  for (int i = 0; i < 8; ++i)
    tree.Insert(i, corners[i]);
  // Eight entries fit the capacity of 8 set by the template argument, so the root stays a leaf.
  EXPECT_EQ(tree.root->count, 8u);
  EXPECT_EQ(tree.root->children, nullptr);

  // The ninth entry overflows the root and splits it; (60,60,60) shares child 7 with (50,50,50).
  tree.Insert(8, Vector3(60, 60, 60));
  ASSERT_NE(tree.root->children, nullptr);
  // After a split the root gives up its item array entirely, so both count and capacity read 0.
  EXPECT_EQ(tree.root->items, nullptr);
  EXPECT_EQ(tree.root->count, 0u);
  EXPECT_EQ(tree.root->capacity, 0u);
  for (int k = 0; k < 7; ++k) {
    ASSERT_EQ(tree.root->children[k].count, 1u) << k;
    EXPECT_EQ(tree.root->children[k].items[0].item, k);
  }
  EXPECT_EQ(tree.root->children[7].count, 2u);
  EXPECT_EQ(tree.insertCount, 9u);
}

TEST(Octree, SamePointDescendsToTheDepthLimitAndGrowsTheLeaf) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  // Identical points can never be separated, so splitting stops at the depth limit of 10 and that
  // leaf grows instead: nine entries take its capacity from 8 to 16.
  const Vector3 p(1.5f, 2.5f, -3.5f);
  for (int i = 0; i < 9; ++i)
    tree.Insert(i, p);
  Node* leaf = tree.FindLeaf(p);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(Depth(leaf), 10);
  EXPECT_EQ(leaf->count, 9u);
  EXPECT_EQ(leaf->capacity, 16u);
  std::vector<nodeItem<int>> at;
  // FindAtPoint returns the entries in insertion order, as the loop below expects.
  tree.FindAtPoint(p, at);
  ASSERT_EQ(at.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(at[i].item, i);
}

TEST(Octree, GrowthKeepsEarlierItemsFindable) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  std::vector<std::pair<int, Vector3>> items;
  // A fixed seed keeps the positions the same on every run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> in(-100, 100);
  for (int i = 0; i < 40; ++i) {
    items.push_back({i, Vector3(in(rng), in(rng), in(rng))});
    tree.Insert(i, items.back().second);
  }
  items.push_back({40, Vector3(-100, -100, -100)}); // on the old min plane of every axis
  tree.Insert(40, items.back().second);

  // x = 250 lies past max 100, so the root doubles from min: the side goes from 200 to 400, max
  // becomes 300 on every axis, min stays put, and the depth limit rises by one.
  tree.Insert(99, Vector3(250, 0, 0));
  EXPECT_TRUE(tree.min == Vector3(-100, -100, -100));
  EXPECT_TRUE(tree.max == Vector3(300, 300, 300));
  EXPECT_EQ(tree.maxDepth, 11);

  tree.Insert(98, Vector3(-450, 0, -100)); // below min on x: the old tree takes the upper x half
  // The side doubles again, from 400 to 800, this time downward: min.x = -100 - 400 = -500.
  EXPECT_EQ(tree.min.x, -500.0f);
  EXPECT_EQ(tree.maxDepth, 12);
  // The two extra entries are items 99 and 98.
  EXPECT_EQ(CheckStructure(tree), items.size() + 2);

  // Each earlier entry must still sit in the leaf that FindLeaf gives for its position, and
  // removal by that position must succeed.
  for (auto& [item, position] : items) {
    Node* leaf = tree.FindLeaf(position);
    ASSERT_NE(leaf, nullptr);
    bool present = false;
    for (uint32_t i = 0; i < leaf->count; ++i)
      present |= leaf->items[i].item == item;
    EXPECT_TRUE(present) << item;
    EXPECT_TRUE(tree.Remove(item, position)) << item;
  }
  EXPECT_TRUE(tree.Remove(99, Vector3(250, 0, 0)));
}

// Items on the old upper faces of each axis (and on the upper corner) lie on a
// centre plane of the grown tree: they must still be found, moved and removed
// once, for growth by one level, by several levels and downward on x.
TEST(Octree, GrowthKeepsItemsOnTheOldUpperFacesFindable) {
  // The first three points lie on the upper face of x, y and z respectively; the fourth is the
  // upper corner.
  const Vector3 onFaces[] = {Vector3(100, 10, -20), Vector3(-30, 100, 40), Vector3(50, -60, 100),
                             Vector3(100, 100, 100)};
  // The targets cause one doubling upward (250), several doublings upward (1000) and one doubling
  // downward on x (-450).
  for (const Vector3& target : {Vector3(250, 0, 0), Vector3(1000, 0, 0), Vector3(-450, 0, 0)}) {
    SCOPED_TRACE(target.x);
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
    for (int i = 0; i < 4; ++i)
      tree.Insert(i, onFaces[i]);
    for (int i = 4; i < 20; ++i) // enough to split the root, so faces meet inner nodes too
      tree.Insert(i, Vector3(i * 9.5f - 100, 100, 100 - i * 9.5f));
    tree.Insert(99, target);
    ASSERT_GT(tree.maxDepth, 10);
    // The expected total is 4 face items + 16 filler items + item 99 = 21.
    EXPECT_EQ(CheckStructure(tree), 21u);

    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const Vector3 p = onFaces[i];
      Node* leaf = tree.FindLeaf(p);
      ASSERT_NE(leaf, nullptr);
      bool present = false;
      for (uint32_t e = 0; e < leaf->count; ++e)
        present |= leaf->items[e].item == i;
      EXPECT_TRUE(present);
      // The move takes the point 0.5 off the old face, into the interior.
      const Vector3 moved = p + Vector3(0, -0.5f, 0);
      EXPECT_TRUE(tree.Move(i, p, moved));
      // A radius of 0.25 around the new position must find exactly this item.
      EXPECT_EQ(tree.FindInRadius(moved, 0.25f), std::vector<int>{i}) << "a stale entry stayed behind";
      EXPECT_TRUE(tree.Remove(i, moved));
      EXPECT_TRUE(tree.FindInRadius(moved, 0.25f).empty());
    }
    for (int i = 4; i < 20; ++i)
      EXPECT_TRUE(tree.Remove(i, Vector3(i * 9.5f - 100, 100, 100 - i * 9.5f))) << i;
    // Only item 99 should be left.
    EXPECT_EQ(CheckStructure(tree), 1u);
  }
}

TEST(Octree, NonFinitePositionsNeverHang) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  const float inf = std::numeric_limits<float>::infinity();
  // Insertion with an infinite or NaN coordinate is counted in insertCount, yet the tree neither
  // grows nor stores something that Remove can later find.
  tree.Insert(1, Vector3(inf, 0, 0));
  tree.Insert(2, Vector3(std::nanf(""), 0, 0));
  EXPECT_TRUE(tree.max == Vector3(100, 100, 100));
  EXPECT_FALSE(tree.Remove(1, Vector3(inf, 0, 0)));
  EXPECT_EQ(tree.insertCount, 2u);
}

TEST(Octree, MoveInPlaceAndMoveFromAWrongPosition) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  for (int i = 0; i < 9; ++i)
    tree.Insert(i, Vector3(10.0f + i, 10, 10)); // splits: leaves below the root
  // The counter is preset so that the test can see whether a move within one leaf touches it.
  tree.emptyLeafCount = 3;

  // A 0.25 shift stays inside the same leaf, so no leaf is emptied and the counter stays at 3.
  EXPECT_TRUE(tree.Move(0, Vector3(10, 10, 10), Vector3(10.25f, 10, 10)));
  EXPECT_EQ(tree.emptyLeafCount, 3u);
  std::vector<nodeItem<int>> at;
  tree.FindAtPoint(Vector3(10.25f, 10, 10), at);
  ASSERT_EQ(at.size(), 1u);

  // Move reports false for an item not found at its old position, yet still inserts it at the new
  // one. A radius of 0 finds the exact point.
  EXPECT_FALSE(tree.Move(42, Vector3(-50, -50, -50), Vector3(-60, -60, -60)));
  EXPECT_EQ(tree.FindInRadius(Vector3(-60, -60, -60), 0).size(), 1u);
  // The same holds when the old position lies outside the tree.
  EXPECT_FALSE(tree.Move(43, Vector3(500, 0, 0), Vector3(1, 1, 1))); // old position outside
  EXPECT_EQ(tree.FindInRadius(Vector3(1, 1, 1), 0), std::vector<int>{43});
}

TEST(Octree, FiftyEmptiedLeavesPruneAndPrunedNodesSplitAgain) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  // Seven groups of nine items: each group splits one first-level child into eight leaves.
  std::vector<std::pair<int, Vector3>> placed;
  int id = 0;
  for (int group = 0; group < 7; ++group) {
    // Bits 4, 2 and 1 of the group choose the ±50 centre of one first-level child on x, y and z,
    // covering seven of the eight children.
    const float sx = (group & 4) ? 50.0f : -50.0f, sy = (group & 2) ? 50.0f : -50.0f, sz = (group & 1) ? 50.0f : -50.0f;
    for (int k = 0; k < 8; ++k) {
      // The offsets of ±25 put one entry in each grandchild, so eight fill the child without
      // splitting it.
      const Vector3 p(sx + ((k & 4) ? 25.0f : -25.0f), sy + ((k & 2) ? 25.0f : -25.0f),
                      sz + ((k & 1) ? 25.0f : -25.0f));
      placed.push_back({id, p});
      tree.Insert(id++, p);
    }
  }
  // One more item next to the first of every group fills it past eight, splitting the group's child.
  for (int group = 0; group < 7; ++group) {
    Vector3 p = placed[group * 8].second;
    // The ninth point is offset by 1 on x from the group's first point, so it shares that
    // grandchild.
    p.x += 1;
    placed.push_back({id, p});
    tree.Insert(id++, p);
  }
  ASSERT_EQ(CheckStructure(tree), placed.size());
  EXPECT_EQ(tree.emptyLeafCount, 0u);

  size_t removed = 0;
  // Entries are removed in insertion order until exactly 49 leaves are empty, one short of the
  // threshold.
  for (; removed < placed.size() && tree.emptyLeafCount < 49; ++removed)
    ASSERT_TRUE(tree.Remove(placed[removed].first, placed[removed].second));
  ASSERT_EQ(tree.emptyLeafCount, 49u);
  const int visitsBefore = CountVisits(tree);
  // The removal that empties the fiftieth leaf prunes.
  while (tree.emptyLeafCount == 49 && removed < placed.size()) {
    ASSERT_TRUE(tree.Remove(placed[removed].first, placed[removed].second));
    ++removed;
  }
  // Pruning resets the counter to 0.
  EXPECT_EQ(tree.emptyLeafCount, 0u);
  // Pruning removed nodes, so the walk makes fewer visits.
  EXPECT_LT(CountVisits(tree), visitsBefore);
  EXPECT_EQ(CheckStructure(tree), placed.size() - removed);

  // Every branch whose eight leaves are empty is gone.
  tree.IterateLeaves([&](leafIteration<int>& it) {
    if (it.node->children != nullptr) {
      bool allEmpty = true;
      for (int k = 0; k < 8; ++k)
        allEmpty &= it.node->children[k].IsEmptyLeaf();
      EXPECT_FALSE(allEmpty) << "unpruned empty branch at depth " << it.depth;
    }
    return LeafIterationReturn::Continue;
  });

  // A pruned node (no item array, no children) splits again on the next insert.
  Node* pruned = nullptr;
  Vector3 prunedCentre;
  tree.IterateLeaves([&](leafIteration<int>& it) {
    // A pruned node is a non-root node with neither an item array nor children.
    if (pruned == nullptr && it.node != tree.root && it.node->items == nullptr && it.node->children == nullptr) {
      pruned = it.node;
      // The centre is lower plus half the extent of the cell.
      prunedCentre = it.lower + (it.upper - it.lower) * 0.5f;
      return LeafIterationReturn::Stop;
    }
    return LeafIterationReturn::Continue;
  });
  ASSERT_NE(pruned, nullptr);
  // On this insert the pruned node does not become a leaf again but splits at once. The centre
  // goes to an upper child, whose parent is the pruned node.
  tree.Insert(1000, prunedCentre);
  ASSERT_NE(pruned->children, nullptr);
  EXPECT_EQ(pruned->count, 0u);
  EXPECT_EQ(tree.FindLeaf(prunedCentre)->parent, pruned);

  tree.DeleteNodes();
  // DeleteNodes leaves only an empty root, which still accepts inserts.
  EXPECT_EQ(CountVisits(tree), 1);
  EXPECT_EQ(CheckStructure(tree), 0u);
  tree.Insert(1, Vector3(1, 1, 1));
  EXPECT_EQ(tree.FindInRadius(Vector3(1, 1, 1), 0), std::vector<int>{1});
}

TEST(Octree, RadiusIsInclusiveAndPointMatchIsExact) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  tree.Insert(1, Vector3(3, 0, 0));
  // Item 2 sits one float step past 4, so a radius of 4 excludes it while a radius of 3 includes
  // item 1 at exactly 3.
  tree.Insert(2, Vector3(0, std::nextafter(4.0f, 5.0f), 0));
  EXPECT_EQ(tree.FindInRadius(Vector3(0, 0, 0), 3), std::vector<int>{1});
  EXPECT_EQ(tree.FindInRadius(Vector3(0, 0, 0), 4), std::vector<int>{1});
  const auto coupled = tree.FindInRadiusCoupledWithDistance(Vector3(0, 0, 0), 3);
  ASSERT_EQ(coupled.size(), 1u);
  // The distance reported is squared: 3 * 3 = 9.
  EXPECT_EQ(coupled[0].distance, 9.0f);

  Tree far(Vector3(100, 100, 100), Vector3(200, 200, 200), 10);
  far.Insert(1, Vector3(150, 150, 150));
  // A query sphere that misses the tree's box entirely returns nothing.
  EXPECT_TRUE(far.FindInRadius(Vector3(0, 0, 0), 10).empty());

  std::vector<nodeItem<int>> at;
  // Point matching is exact: a position one float step off in z finds nothing.
  tree.FindAtPoint(Vector3(3, 0, std::nextafter(0.0f, 1.0f)), at);
  EXPECT_TRUE(at.empty());
  tree.FindAtPoint(Vector3(3, 0, 0), at);
  EXPECT_EQ(at.size(), 1u);
}

TEST(Octree, VisitorAnswersEndOrPruneTheWalk) {
  Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
  for (int i = 0; i < 20; ++i)
    tree.Insert(i, Vector3(i * 9.0f - 90, i * 7.0f - 70, 5));
  ASSERT_GT(CountVisits(tree), 1);
  // The root is visited first, so both Stop and SkipChildren returned there end the walk after one
  // call.
  for (LeafIterationReturn answer : {LeafIterationReturn::Stop, LeafIterationReturn::SkipChildren}) {
    int calls = 0;
    tree.IterateLeaves([&](leafIteration<int>&) {
      ++calls;
      return answer;
    });
    EXPECT_EQ(calls, 1);
  }
  int calls = 0;
  tree.IterateLeaves([&](leafIteration<int>&) {
    ++calls;
    return static_cast<LeafIterationReturn>(7); // unknown answers continue
  });
  EXPECT_EQ(calls, CountVisits(tree));
}

// Random inserts, moves and removals against a flat list, with radius and
// point queries after every step. Positions reach beyond the tree (growth) and
// cluster on a coarse grid (shared points, deep leaves, exact matches).
TEST(Octree, RandomisedAgainstFlatList) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> wide(-130, 130);
    // Grid steps of 2.5 over -20..20 make repeated positions, which give shared points, deep
    // leaves and exact matches.
    std::uniform_int_distribution<int> grid(-8, 8);
    std::uniform_real_distribution<float> unit(0, 1);
    // Some positions lie exactly on a face of the tree as it was built, which
    // growth turns into a centre plane.
    auto onFace = [&](float v) { return unit(rng) < 0.1f ? (unit(rng) < 0.5f ? -100.0f : 100.0f) : v; };
    auto randomPosition = [&] {
      if (unit(rng) < 0.4f) return Vector3(grid(rng) * 2.5f, grid(rng) * 2.5f, grid(rng) * 2.5f);
      return Vector3(onFace(wide(rng) * 0.75f), onFace(wide(rng) * 0.75f), onFace(wide(rng) * 0.75f));
    };
    Tree tree(Vector3(-100, -100, -100), Vector3(100, 100, 100), 10);
    std::vector<std::pair<int, Vector3>> flat;
    int nextId = 0;
    bool pruned = false;

    for (int step = 0; step < 4000; ++step) {
      // Insert-heavy first, removal-heavy later, so leaves empty and prune.
      const float op = unit(rng) + (step < 1500 ? 0.0f : 0.25f);
      if (flat.empty() || op < 0.45f || step == 2500) {
        // Step 2500 always inserts x in 150..250, beyond max 100, which forces the root to grow.
        const Vector3 p = step == 2500 ? Vector3(150 + unit(rng) * 100, 0, 0) : randomPosition();
        tree.Insert(nextId, p);
        flat.push_back({nextId++, p});
      } else if (op < 0.75f) {
        auto& entry = flat[rng() % flat.size()];
        // 30% of the moves are a 0.01 nudge, which tends to stay within one leaf.
        const Vector3 to = unit(rng) < 0.3f ? entry.second + Vector3(0.01f, 0, 0) : randomPosition();
        const uint32_t before = tree.emptyLeafCount;
        ASSERT_TRUE(tree.Move(entry.first, entry.second, to));
        // A move can refill one empty leaf, so the counter may drop by 1 without a prune; a drop
        // of more than 1 means a prune happened.
        pruned |= before > tree.emptyLeafCount + 1;
        entry.second = to;
      } else {
        const size_t i = rng() % flat.size();
        const uint32_t before = tree.emptyLeafCount;
        ASSERT_TRUE(tree.Remove(flat[i].first, flat[i].second));
        // A plain removal never lowers the counter except by pruning.
        pruned |= before > tree.emptyLeafCount;
        flat.erase(flat.begin() + static_cast<long>(i));
      }

      const Vector3 centre = randomPosition();
      const float radius = unit(rng) * 40;
      std::vector<int> expected;
      for (auto& [item, p] : flat) {
        const float dx = centre.x - p.x, dy = centre.y - p.y, dz = centre.z - p.z;
        // The brute-force check is inclusive on squared distances, like the tree's radius test.
        if (dz * dz + (dx * dx + dy * dy) <= radius * radius) expected.push_back(item);
      }
      std::vector<int> got = tree.FindInRadius(centre, radius);
      // Both lists are sorted so that only membership is compared.
      std::sort(got.begin(), got.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(got, expected) << "step " << step;

      if (flat.empty()) continue;
      const Vector3 probe = flat[rng() % flat.size()].second;
      std::vector<nodeItem<int>> at;
      tree.FindAtPoint(probe, at);
      // Every flat entry at exactly the probe position counts, including grid duplicates.
      const auto sameSpot = std::count_if(flat.begin(), flat.end(), [&](auto& e) { return e.second == probe; });
      ASSERT_EQ(static_cast<long>(at.size()), sameSpot) << "step " << step;
    }
    EXPECT_EQ(CheckStructure(tree), flat.size());
    EXPECT_TRUE(pruned) << "the run should have pruned at least once";
    EXPECT_GT(tree.maxDepth, 10) << "the run should have grown the root";
  }
}

} // namespace
} // namespace zel
