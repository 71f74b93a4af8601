// Box colliders: attachment, instance lists, per-axis push-out.
#include "Engine/scene/Collider.h"

#include "Engine/core/Registries.h"
#include "Engine/scene/Canvas.h"

#include <algorithm>

namespace zel {

namespace {

// Built in this order by the static initialisers below.
std::vector<Collider2D*> collider2DInstances;
const ComponentUpdateRegistration collider2DUpdate(ComponentUpdateSlot::Collider2D, &Collider2D::UpdateAll);
std::vector<BoxCollider2D*> boxCollider2DInstances;
const ComponentUpdateRegistration boxCollider2DUpdate(ComponentUpdateSlot::BoxCollider2D, &BoxCollider2D::UpdateAll);

template <typename T> void UpdateEach(std::vector<T*>& list) {
  const size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i)
    list[i]->Update();
}

struct Box {
  double left, right, bottom, top;
};

Box BoxOf(const BoxCollider2D& c, double moveX) {
  double px = 0, py = 0, sx = 1, sy = 1;
  if (const Transform* p = c.PlacementTransform()) {
    px = p->localPosition.x;
    py = p->localPosition.y;
    sx = p->localScale.x;
    sy = p->localScale.y;
  }
  const double cx = c.offsetX * sx + px + moveX;
  const double cy = c.offsetY * sy + py;
  const double halfW = c.sizeX * sx / 2;
  const double halfH = c.sizeY * sy / 2;
  return {cx - halfW, cx + halfW, cy - halfH, cy + halfH};
}

bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Overlap of the intervals [lo, hi] and [lo2, hi2], bounds inclusive.
bool Overlap(double lo, double hi, double lo2, double hi2) {
  return Within(lo, lo2, hi2) || Within(hi, lo2, hi2) || (lo < lo2 && hi > hi2);
}

// One axis: this box [lo, hi], the other [lo2, hi2], overlapping on the
// other axis (crossOverlap); move is cut so the box stops short of the face.
int ResolveInterval(double lo, double hi, double lo2, double hi2, bool crossOverlap, float& move) {
  if (lo > hi2 && crossOverlap) {
    if (hi2 > lo + move) {
      move = static_cast<float>(move + (hi2 - (lo + move) + BoxCollider2D::skin));
      return -1;
    }
  } else if (hi < lo2 && crossOverlap) {
    if (lo2 < hi + move) {
      move = static_cast<float>(move + (lo2 - (hi + move) - BoxCollider2D::skin));
      return 1;
    }
  }
  return static_cast<int>(move);
}

} // namespace

std::vector<Collider2D*>& Collider2D::Instances() { return collider2DInstances; }
void Collider2D::UpdateAll() { UpdateEach(collider2DInstances); }

std::vector<BoxCollider2D*>& BoxCollider2D::Instances() { return boxCollider2DInstances; }
void BoxCollider2D::UpdateAll() { UpdateEach(boxCollider2DInstances); }

BoxCollider2D::~BoxCollider2D() {
  // Destroyed through a handle other than the owner's holder: the owner lets go.
  if (owner != nullptr) owner->RemoveComponent(this);
}

void BoxCollider2D::OnAttach(Transform*) {
  Object2D* object = owner != nullptr ? owner->As2D() : nullptr;
  if (object == nullptr) return;
  object->colliders.push_back(this);
  // The canvas registers an object's first collider, also one that arrives after the object.
  if (object->colliders.size() == 1 && object->transform2D.canvas != nullptr)
    object->transform2D.canvas->AddCollider(this);
}

void BoxCollider2D::OnDetach() {
  Object2D* object = owner != nullptr ? owner->As2D() : nullptr;
  if (object == nullptr) return;
  auto& list = object->colliders;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
  // The canvas must not keep a pointer to a collider that is going away.
  if (object->transform2D.canvas != nullptr) object->transform2D.canvas->RemoveCollider(this);
}

void BoxCollider2D::Register() { boxCollider2DInstances.push_back(this); }

void BoxCollider2D::Unregister() {
  auto it = std::find(boxCollider2DInstances.begin(), boxCollider2DInstances.end(), this);
  if (it != boxCollider2DInstances.end()) boxCollider2DInstances.erase(it);
}

int BoxCollider2D::ResolveAxis(const BoxCollider2D& other, float& dx, float& dy, const bool& xAxis) const {
  const Box that = BoxOf(other, 0);
  if (xAxis) {
    const Box self = BoxOf(*this, 0);
    return ResolveInterval(self.left, self.right, that.left, that.right,
                           Overlap(self.bottom, self.top, that.bottom, that.top), dx);
  }
  const Box self = BoxOf(*this, dx);
  return ResolveInterval(self.bottom, self.top, that.bottom, that.top,
                         Overlap(self.left, self.right, that.left, that.right), dy);
}

Vector2 BoxCollider2D::MoveAgainst(const std::vector<BoxCollider2D*>& others, float delta[2]) const {
  Vector2 result(0, 0);
  for (int axis = 0; axis < 2; ++axis) {
    float& slot = axis == 0 ? result.x : result.y;
    for (const BoxCollider2D* other : others) {
      if (other == nullptr || other == this) continue;
      const int r = ResolveAxis(*other, delta[0], delta[1], axis == 0);
      if (slot == 0) slot = static_cast<float>(r);
    }
  }
  return result;
}

Vector2 BoxCollider2D::MoveAgainstCanvas(const Canvas& canvas, float delta[2]) const {
  return MoveAgainst(canvas.colliders, delta);
}

} // namespace zel
