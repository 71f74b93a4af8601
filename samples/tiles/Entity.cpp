// Entities, their motion and the camera-rig globals (see Entity.h).
#include "samples/tiles/Entity.h"

#include "Engine/core/Time.h"
#include "Engine/debug/Debug.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "samples/tiles/Chunk.h"
#include "samples/tiles/TileTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jex {

std::vector<Entity*> entities;
zel::sptr<zel::Camera*> camera;
zel::sptr<zel::Transform*> cameraPivot;
zel::Vector3 cameraEuler{0, 0, 0};
zel::Vector3 cameraBackward{0, 0, 0};
Player* player = nullptr;

namespace {
constexpr float pi = std::numbers::pi_v<float>;
}

Entity::Entity() { entities.push_back(this); }

Entity::~Entity() {
  const auto it = std::find(entities.begin(), entities.end(), this);
  if (it != entities.end()) entities.erase(it);
  body = nullptr;
}

void DeleteEntities() {
  // Each destructor takes its entity out of the list.
  while (!entities.empty())
    delete entities.back();
}

zel::Vector2 SineEase(zel::Vector2 a, zel::Vector2 b, float t, bool clampT) {
  if (clampT) t = t < 0 ? 0 : t > 1 ? 1 : t;
  const float s = (std::sin(t * pi - pi / 2) + 1) * 0.5f;
  return a * (1 - s) + b * s;
}

void WrapEuler(zel::Vector3& angles) {
  for (float* v : {&angles.x, &angles.y, &angles.z}) {
    float k = std::floor(*v / -180);
    if (k > 0) *v += 360 * k;
    k = std::floor(*v / 180);
    if (k > 0) *v -= 360 * k;
  }
}

zel::Vector2Int StepForKeys(float a, int w, int s, int left, int right) {
  if (a <= 45 || a > 315) return {left - right, w - s};
  if (a <= 135) return {w - s, right - left};
  if (a <= 225) return {right - left, s - w};
  return {s - w, left - right};
}

float FlipForMove(float a, const zel::Vector2Int& from, const zel::Vector2Int& to, float facingX) {
  auto pick = [facingX](int delta, float forward) { return delta > 0 ? forward : delta < 0 ? -forward : facingX; };
  if (a <= 45 || a > 315) return pick(to.x - from.x, -1);
  if (a <= 135) return pick(to.y - from.y, 1);
  if (a <= 225) return pick(to.x - from.x, 1);
  return pick(to.y - from.y, -1);
}

bool Entity::CanMoveTo(int x, int y) { return !GetTileAt(x, y)->solid; }

void Entity::UpdateProgress() {
  motion.progress = float(std::clamp(double(motion.progress) + 6 * zel::GetDeltaTime(), 0.0, 1.0));
}

void Entity::MoveTo(int x, int y) {
  const zel::Vector2Int target(x, y);
  if (target != tile) {
    if (motion.progress == 0 || motion.progress == 1) {
      motion.from = zel::Vector2(float(tile.x), float(tile.y));
      motion.fromFacing = facing;
    } else {
      motion.from = motion.position;
    }
    motion.progress = 0;
  }
  const float a = 180 + cameraEuler.y;
  facing.x = FlipForMove(a, tile, target, facing.x);
  zel::Debug::TrackValue(a, "rot");
  tile = target;
}

void Entity::SetTilePosition(int x, int y) {
  tile = {x, y};
  motion.position = motion.from = zel::Vector2(float(x), float(y));
}

void Entity::Update() {
  UpdateProgress();
  EntityMotion& m = motion;
  m.position = SineEase(m.from, zel::Vector2(float(tile.x), float(tile.y)), m.progress, true);
  const zel::Vector2 scale = SineEase(m.fromFacing, facing, m.progress, true);
  float sy = scale.y;
  if (m.animate) {
    m.idleTimer += float(0.8 * zel::GetDeltaTime());
    if (m.progress != 0 && m.progress != 1) m.idleTimer = 0;
    m.idleTimer = std::clamp(m.idleTimer, 0.0f, 2.0f);
    if (m.idleTimer == 2) m.idleTimer = 0;
    if (int(m.idleTimer) % 2 == 1) sy *= 0.9375f;
  }
  if (body == nullptr) return;
  const zel::Vector3 lean = cameraBackward * (-0.5f * (cameraEuler.x / 90));
  body->SetPosition(zel::Vector3(m.position.x, m.height, m.position.y) + lean);
  body->SetScale(zel::Vector3(scale.x, sy * (1 - 0.1f * std::sin(pi * m.progress)), 1));
}

} // namespace jex
