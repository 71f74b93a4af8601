// zel::octree<T, 8>: the engine's point octree. Items of type T (a pointer or
// a 32-bit integer) are stored at 3D positions in leaves of up to eight
// entries; a leaf splits when an insert reaches it full, leaves at the depth
// limit grow without bound, the root grows outward when an item lands outside
// it (entries that the grown cubes route elsewhere, such as those on an upper
// face it grew past, are placed again so lookups find them), and branches
// whose leaves were emptied are pruned in batches once 50 leaves have been
// emptied. Node cubes are not stored: every walk recomputes them from the
// tree's corners while descending. Every walk uses an explicit stack, so
// growth of the depth limit cannot exhaust the call stack.
//
// Known limits: one thread at a time; the tree finds an item only at the
// position the caller last inserted or moved it to. Positions that are not
// finite never make the root grow (they would make it infinite); such an
// entry is stored in an edge leaf and is not found again by position.
#pragma once

#include "Engine/core/DebugShapes.h"
#include "Engine/core/Vector.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace zel {

template <typename T> struct nodeItem {
  T item{};
  Vector3 position{0, 0, 0};
};

// Result element of FindInRadiusCoupledWithDistance: distance is squared.
template <typename T> struct octtreeItem {
  T item{};
  float distance = 0;
};

template <typename T> struct octreeNode {
  uint32_t count = 0;
  uint32_t capacity = 0;
  nodeItem<T>* items = nullptr;   // null for inner nodes and pruned nodes
  octreeNode* children = nullptr; // exactly eight, one allocation; null for a leaf
  octreeNode* parent = nullptr;

  octreeNode() = default;
  octreeNode(const octreeNode&) = delete;
  octreeNode& operator=(const octreeNode&) = delete;
  ~octreeNode() { delete[] items; }

  void GiveItemArray() {
    capacity = 8;
    items = new nodeItem<T>[8];
  }

  // Appends an entry, growing the array in steps of 8.
  void Add(const T& item, const Vector3& position) {
    if (count >= capacity) {
      auto* grown = new nodeItem<T>[capacity + 8];
      for (uint32_t i = 0; i < count; ++i)
        grown[i] = items[i];
      delete[] items;
      items = grown;
      capacity += 8;
    }
    items[count].item = item;
    items[count].position = position;
    ++count;
  }

  // Removes entry i keeping the order of the others.
  void EraseAt(uint32_t i) {
    for (uint32_t j = i + 1; j < count; ++j)
      items[j - 1] = items[j];
    --count;
  }

  bool IsEmptyLeaf() const { return count == 0 && children == nullptr; }
};

template <typename T> struct leafIteration {
  octreeNode<T>* node = nullptr;
  Vector3 upper;
  Vector3 lower;
  int32_t depth = 0;
};

enum class LeafIterationReturn : uint8_t { Continue = 0, SkipChildren = 1, Stop = 2 };

template <typename T, int ChildCount = 8> class octree {
  static_assert(ChildCount == 8, "an octree node has eight children");

public:
  using Node = octreeNode<T>;

  octree(const Vector3& cornerA, const Vector3& cornerB, int32_t depthLimit)
      : root(new Node), min(Lower(cornerA, cornerB)), max(Upper(cornerA, cornerB)), maxDepth(depthLimit) {
    root->GiveItemArray();
  }
  octree(const octree&) = delete;
  octree& operator=(const octree&) = delete;
  ~octree() {
    DeleteNodes(root);
    delete root;
  }

  Node* root;
  Vector3 min;
  Vector3 max;
  int32_t maxDepth;
  uint64_t insertCount = 0;
  uint32_t emptyLeafCount = 0;
  uint32_t pruneThreshold = 50;

  // Frees every child array below node, deepest first.
  static void DeleteNodes(Node* node) {
    if (node == nullptr) return;
    struct Entry {
      Node* node;
      uint8_t next;
    };
    std::vector<Entry> stack{{node, 0}};
    while (!stack.empty()) {
      Entry& top = stack.back();
      if (top.node->children != nullptr && top.next < 8) {
        Node* child = &top.node->children[top.next++];
        if (child->children != nullptr) stack.push_back({child, 0});
        continue;
      }
      delete[] top.node->children;
      top.node->children = nullptr;
      stack.pop_back();
    }
  }

  // Back to empty: every node below the root freed, the root's entries dropped.
  void DeleteNodes() {
    DeleteNodes(root);
    root->count = 0;
    if (root->items == nullptr) root->GiveItemArray();
  }

  bool IsOutside(const Vector3& p) const {
    return p.x < min.x || p.x > max.x || p.y < min.y || p.y > max.y || p.z < min.z || p.z > max.z;
  }

  static uint8_t GetChildOctant(const Vector3& p, const Vector3& lower, const Vector3& upper) {
    const Vector3 centre = lower + (upper - lower) * 0.5f;
    return static_cast<uint8_t>((p.x >= centre.x ? 4 : 0) | (p.y >= centre.y ? 2 : 0) | (p.z >= centre.z ? 1 : 0));
  }

  // Narrows (lower, upper) to the cube of child k.
  static void ChildCube(uint8_t k, Vector3& lower, Vector3& upper) {
    const Vector3 half = (upper - lower) * 0.5f;
    if (k & 4)
      lower.x = upper.x - half.x;
    else
      upper.x = lower.x + half.x;
    if (k & 2)
      lower.y = upper.y - half.y;
    else
      upper.y = lower.y + half.y;
    if (k & 1)
      lower.z = upper.z - half.z;
    else
      upper.z = lower.z + half.z;
  }

  Node* FindLeaf(const Vector3& p) const {
    if (IsOutside(p)) return nullptr;
    Node* node = root;
    Vector3 lower = min, upper = max;
    for (int32_t depth = 0; depth != maxDepth && node->children != nullptr; ++depth) {
      const uint8_t k = GetChildOctant(p, lower, upper);
      ChildCube(k, lower, upper);
      node = &node->children[k];
    }
    return node;
  }

  void Insert(const T& item, const Vector3& position) {
    if (IsOutside(position)) GrowToward(position);
    Place(item, position);
    ++insertCount;
  }

  bool Remove(const T& item, const Vector3& position) {
    Node* leaf = FindLeaf(position);
    if (leaf == nullptr || leaf->items == nullptr) return false;
    if (!EraseEntry(*leaf, item, position)) return false;
    PruneIfNeeded();
    return true;
  }

  bool Move(const T& item, const Vector3& oldPosition, const Vector3& newPosition) {
    Node* oldLeaf = FindLeaf(oldPosition);
    if (oldLeaf == nullptr || oldLeaf->items == nullptr) {
      Insert(item, newPosition);
      PruneIfNeeded();
      return false;
    }
    Node* newLeaf = FindLeaf(newPosition);
    if (newLeaf == oldLeaf) {
      for (uint32_t i = 0; i < oldLeaf->count; ++i) {
        nodeItem<T>& entry = oldLeaf->items[i];
        if (entry.position == oldPosition && entry.item == item) {
          entry.position = newPosition;
          return true;
        }
      }
      Insert(item, newPosition);
      PruneIfNeeded();
      return false;
    }
    const bool removed = EraseEntry(*oldLeaf, item, oldPosition);
    Insert(item, newPosition);
    PruneIfNeeded();
    return removed;
  }

  // Enlarges the root cube (keeping the leaf size) until p is inside.
  void GrowToward(const Vector3& p) {
    const float size = max.x - min.x;
    const float excessX = p.x < min.x ? min.x - p.x : (p.x > max.x ? p.x - max.x : 0.0f);
    const float excessY = p.y < min.y ? min.y - p.y : (p.y > max.y ? p.y - max.y : 0.0f);
    const float excessZ = p.z < min.z ? min.z - p.z : (p.z > max.z ? p.z - max.z : 0.0f);
    float excess = excessX;
    if (excessY > excess) excess = excessY;
    if (excessZ > excess) excess = excessZ;
    if (!(size > 0.0f) || !std::isfinite(size) || !std::isfinite(excess)) return;

    const uint8_t oldOctant =
        static_cast<uint8_t>((p.x < min.x ? 4 : 0) | (p.y < min.y ? 2 : 0) | (p.z < min.z ? 1 : 0));
    const float f = std::ceil(excess / size) + 1.0f;
    const int levels = static_cast<int>(std::ceil(std::log2(f)));
    const float grow = size * static_cast<float>(std::exp2(levels) - 1.0);

    Vector3 a = min, b = max;
    if (p.x < min.x)
      a.x -= grow;
    else
      b.x += grow;
    if (p.y < min.y)
      a.y -= grow;
    else
      b.y += grow;
    if (p.z < min.z)
      a.z -= grow;
    else
      b.z += grow;
    min = Lower(a, b);
    max = Upper(a, b);

    for (int level = 0; level < levels; ++level) {
      Node* newRoot = new Node;
      MakeChildren(*newRoot);
      Node& slot = newRoot->children[oldOctant];
      delete[] slot.items;
      slot.count = root->count;
      slot.capacity = root->capacity;
      slot.items = root->items;
      slot.children = root->children;
      if (slot.children != nullptr)
        for (int k = 0; k < 8; ++k)
          slot.children[k].parent = &slot;
      root->items = nullptr;
      root->children = nullptr;
      delete root;
      root = newRoot;
      ++maxDepth;
    }
    ReseatStrayEntries();
  }

  void PruneIfNeeded() {
    if (emptyLeafCount >= pruneThreshold) {
      Prune();
      emptyLeafCount = 0;
    }
  }

  // Frees child arrays whose eight children are all empty leaves, walking up.
  void Prune() {
    std::vector<Node*> candidates;
    IterateLeaves([&](leafIteration<T>& it) {
      Node* node = it.node;
      if (node->IsEmptyLeaf() && node->parent != nullptr && AllChildrenEmpty(*node->parent) &&
          (candidates.empty() || candidates.back()->parent != node->parent))
        candidates.push_back(node);
      return LeafIterationReturn::Continue;
    });
    for (Node* node : candidates) {
      while (node->parent != nullptr && AllChildrenEmpty(*node->parent)) {
        Node* parent = node->parent;
        delete[] parent->children;
        parent->children = nullptr;
        node = parent;
      }
    }
  }

  // Draws every leaf's cube for this frame through the debug shapes
  // (Engine/core/DebugShapes.h), green near the root and red at the depth
  // limit; the debug colour is restored afterwards.
  void DebugDraw() {
    const Vector4 saved = Debug::ShapeColor();
    const float limit = static_cast<float>(static_cast<uint32_t>(maxDepth));
    IterateLeaves([&](leafIteration<T>& it) {
      if (it.node->children != nullptr) return LeafIterationReturn::Continue;
      const float x = limit != 0 ? static_cast<float>(static_cast<uint32_t>(it.depth)) / limit : 0.0f;
      Debug::SetShapeColor(Vector4(x, 1 - x, 0, 1));
      const Vector3 extent = it.upper - it.lower;
      Debug::ShapeCube(it.lower + extent * 0.5f, extent, Vector3(0, 0, 0));
      return LeafIterationReturn::SkipChildren;
    });
    Debug::SetShapeColor(saved);
  }

  // Pre-order walk from the root; the visitor takes a leafIteration<T>& and
  // answers a LeafIterationReturn.
  template <typename Visitor> void IterateLeaves(Visitor&& visitor) {
    struct Entry {
      Node* node;
      uint8_t next;
      Vector3 upper;
      Vector3 lower;
    };
    std::vector<Entry> stack;
    stack.reserve(static_cast<size_t>(maxDepth > 0 ? maxDepth : 0) + 2);
    stack.push_back({root, 0, max, min});
    int32_t depth = 0;
    bool visit = true;
    for (;;) {
      Entry& top = stack.back();
      if (visit) {
        leafIteration<T> it{top.node, top.upper, top.lower, depth};
        const LeafIterationReturn answer = visitor(it);
        if (answer == LeafIterationReturn::Stop) return;
        visit = false;
        if (answer == LeafIterationReturn::SkipChildren || top.node->children == nullptr) {
          if (!Pop(stack, depth)) return;
        }
        continue;
      }
      if (top.next >= 8) {
        if (!Pop(stack, depth)) return;
        continue;
      }
      const uint8_t k = top.next++;
      Vector3 lower = top.lower, upper = top.upper;
      ChildCube(k, lower, upper);
      Node* child = &top.node->children[k];
      stack.push_back({child, 0, upper, lower});
      ++depth;
      visit = true;
    }
  }

  std::vector<T> FindInRadius(const Vector3& centre, float radius) {
    std::vector<T> found;
    SearchRadius(centre, radius, [&](const nodeItem<T>& entry, float) { found.push_back(entry.item); });
    return found;
  }

  std::vector<octtreeItem<T>> FindInRadiusCoupledWithDistance(const Vector3& centre, float radius) {
    std::vector<octtreeItem<T>> found;
    SearchRadius(centre, radius, [&](const nodeItem<T>& entry, float distance) {
      found.push_back({entry.item, distance});
    });
    return found;
  }

  // Appends the entries stored exactly at point.
  void FindAtPoint(const Vector3& point, std::vector<nodeItem<T>>& out) const {
    const Node* leaf = FindLeaf(point);
    if (leaf == nullptr || leaf->items == nullptr || leaf->count == 0) return;
    out.reserve(out.size() + leaf->count);
    for (uint32_t i = 0; i < leaf->count; ++i)
      if (leaf->items[i].position == point) out.push_back(leaf->items[i]);
  }

private:
  // Adds the entry to the leaf its position leads to, splitting full leaves
  // on the way down; the position must be inside (or not comparable).
  void Place(const T& item, const Vector3& position) {
    Node* node = root;
    Vector3 lower = min, upper = max;
    int32_t depth = 0;
    for (;;) {
      if ((node->items != nullptr && node->count < 8) || depth == maxDepth) {
        node->Add(item, position);
        break;
      }
      if (node->children == nullptr) Split(*node, lower, upper);
      const uint8_t k = GetChildOctant(position, lower, upper);
      ChildCube(k, lower, upper);
      node = &node->children[k];
      ++depth;
    }
    if (node != root && node->count == 1 && emptyLeafCount > 0) --emptyLeafCount;
  }

  // Every cube is recomputed from the grown corners, so an entry of the old
  // tree may no longer be reached by a lookup of its position: one on an upper
  // face the tree grew past (x = 100 of a -100..100 tree grown to -100..300)
  // now lies on the new root's centre plane, which belongs to the empty upper
  // sibling, and rounding of the recomputed cubes can shift a deeper centre
  // plane by a bit. Such entries are taken out and placed again. Growth is
  // rare (each one at least doubles the edge), so one walk over the tree
  // costs nothing that inserts and moves pay for.
  void ReseatStrayEntries() {
    std::vector<nodeItem<T>> strays;
    IterateLeaves([&](leafIteration<T>& it) {
      Node* node = it.node;
      for (uint32_t i = 0; i < node->count;) {
        const Vector3& p = node->items[i].position;
        if (IsOutside(p) || FindLeaf(p) == node) {
          ++i;
          continue;
        }
        strays.push_back(node->items[i]);
        node->EraseAt(i);
        NoteIfEmptied(*node);
      }
      return LeafIterationReturn::Continue;
    });
    for (const nodeItem<T>& entry : strays)
      Place(entry.item, entry.position);
  }

  static Vector3 Lower(const Vector3& a, const Vector3& b) {
    return Vector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
  }
  static Vector3 Upper(const Vector3& a, const Vector3& b) {
    return Vector3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
  }

  static float SquaredDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dz * dz + (dx * dx + dy * dy);
  }

  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

  static void MakeChildren(Node& node) {
    node.children = new Node[8];
    for (int k = 0; k < 8; ++k) {
      node.children[k].GiveItemArray();
      node.children[k].parent = &node;
    }
  }

  static void Split(Node& node, const Vector3& lower, const Vector3& upper) {
    MakeChildren(node);
    for (uint32_t i = 0; i < node.count; ++i) {
      const nodeItem<T>& entry = node.items[i];
      node.children[GetChildOctant(entry.position, lower, upper)].Add(entry.item, entry.position);
    }
    delete[] node.items;
    node.items = nullptr;
    node.count = 0;
    node.capacity = 0;
  }

  static bool AllChildrenEmpty(const Node& node) {
    if (node.children == nullptr) return false;
    for (int k = 0; k < 8; ++k)
      if (!node.children[k].IsEmptyLeaf()) return false;
    return true;
  }

  void NoteIfEmptied(const Node& leaf) {
    if (&leaf != root && leaf.children == nullptr && leaf.count == 0) ++emptyLeafCount;
  }

  // Removes the first entry equal to (item, position) and notes an emptied leaf.
  bool EraseEntry(Node& leaf, const T& item, const Vector3& position) {
    for (uint32_t i = 0; i < leaf.count; ++i) {
      if (leaf.items[i].position == position && leaf.items[i].item == item) {
        leaf.EraseAt(i);
        NoteIfEmptied(leaf);
        return true;
      }
    }
    return false;
  }

  template <typename Stack> static bool Pop(Stack& stack, int32_t& depth) {
    stack.pop_back();
    --depth;
    return !stack.empty();
  }

  template <typename Hit> void SearchRadius(const Vector3& centre, float radius, Hit&& hit) {
    const float r2 = radius * radius;
    IterateLeaves([&](leafIteration<T>& it) {
      const Vector3 nearest(Clamp(centre.x, it.lower.x, it.upper.x), Clamp(centre.y, it.lower.y, it.upper.y),
                            Clamp(centre.z, it.lower.z, it.upper.z));
      if (!(SquaredDistance(centre, nearest) <= r2)) return LeafIterationReturn::SkipChildren;
      const Node* node = it.node;
      for (uint32_t i = 0; i < node->count; ++i) {
        const float d2 = SquaredDistance(centre, node->items[i].position);
        if (d2 <= r2) hit(node->items[i], d2);
      }
      return LeafIterationReturn::Continue;
    });
  }
};

} // namespace zel
