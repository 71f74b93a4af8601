// The physics facade (see Physics.h).
#include "Engine/scene/Physics.h"

#include "Engine/core/DebugShapes.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/scene/detail/Messages.h"
#include "Engine/scene/physics/SkevPhys.h"
#include "Engine/vulkan/WindowInput.h"

#include <vector>

namespace zel {

namespace msg = messages::scene;

namespace {

Physics* instance = nullptr;

// The facade, or null after the guard message.
Physics* Guarded() {
  if (!instance) PrintError(msg::physicsMissing);
  return instance;
}

} // namespace

Physics* Physics::Create() {
  if (instance) return instance;
  skevPhys::SetLogCallbacks([](const std::string& s) { Print(s); }, [](const std::string& s) { PrintError(s); });
  // Each solved box contact: a yellow half-unit cube at the point and a green
  // line along the normal; the caller's colour is given back.
  skevPhys::SetContactDrawer([](const Vector3& point, const Vector3& normal) {
    const Vector4 saved = Debug::ShapeColor();
    Debug::SetShapeColor(Vector4(1, 1, 0, 1));
    Debug::ShapeCube(point, Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0));
    Debug::SetShapeColor(Vector4(0, 1, 0, 1));
    Debug::ShapeLine(point, point + normal);
    Debug::SetShapeColor(saved);
  });
  instance = new Physics();
  return instance;
}

bool Physics::PhysicsPresent() { return instance != nullptr; }

bool Physics::FrameUpdate() {
  if (!instance || !instance->simulating) return false;
  instance->Update();
  return true;
}

Vector3 Physics::TestBodyVelocity() { return instance ? instance->testBody->GetVelocity() : Vector3(); }

void Physics::SetSimulating(bool on) {
  if (Physics* p = Guarded()) p->simulating = on;
}

bool Physics::IsSimulating() {
  const Physics* p = Guarded();
  return p && p->simulating;
}

float Physics::SetFPS(int32_t framesPerSecond) {
  Physics* p = Guarded();
  if (!p) return 0;
  if (framesPerSecond < 1 || framesPerSecond > 1000) {
    PrintError(msg::physicsFpsOutOfRange);
    return 0;
  }
  p->fps = framesPerSecond;
  p->step = 1.0f / static_cast<float>(framesPerSecond);
  return p->step;
}

int32_t Physics::GetFPS() {
  const Physics* p = Guarded();
  return p ? p->fps : 0;
}

void Physics::SetGravity(const Vector3&) {
  if (Guarded()) PrintWarning(msg::physicsSetGravity);
}

Vector3 Physics::GetGravity() {
  if (Guarded()) PrintWarning(msg::physicsGetGravity);
  return {};
}

void Physics::AddCollisionShape_Box(float, float, float) { PrintWarning(msg::physicsAddBox); }

void Physics::DebugDraw() {
  // Without a facade there is nothing to draw: the guard message, not a crash.
  Physics* p = Guarded();
  if (!p) return;
  const Vector4 saved = Debug::ShapeColor();
  const Vector4 resting{0.3f, 0.3f, 1, 1};
  const Vector4 overlapped{0.8f, 0.3f, 0.3f, 1};
  Debug::SetShapeColor(resting);
  std::vector<skevPhys::Collider*> boxes;
  p->simulation->GetAABBs(boxes);
  for (skevPhys::Collider* box : boxes) {
    if (box == nullptr) continue;
    Debug::SetShapeColor(box->HasFlag(skevPhys::flagOverlap) ? overlapped : resting);
    Debug::ShapeCube(box->GetPosition(), box->GetHalfExtents() * 2, Vector3(0, 0, 0));
  }
  Debug::SetShapeColor(saved);
}

void Physics::Destroy() {
  if (instance) skevPhys::SetContactDrawer(nullptr);
  delete instance;
  instance = nullptr;
}

Physics::Physics() {
  simulation = new skevPhys::Simulation(20000, 20000, 5000);
  skevPhys::Collider* box = simulation->AddAABB({1, 1, 1}, {0, 0, 0});
  testBody = simulation->AddBody(&box, 1, {0, 0, 0}, 1, {0, 0, 0});
  for (int j = 0; j < 10; ++j) {
    for (int k = 1; k < 10; ++k) {
      skevPhys::Collider* cell = simulation->AddAABB({1, 1, 1}, {2.3f + 1.2f * j, -1.2f * k, 0});
      simulation->AddBody(&cell, 1, {0, 0, 0}, 1, {0, 0, 0});
    }
  }
  simulation->AddAABB({40, 1, 40}, {20, -50, 0}); // the floor: on the world body, static
}

Physics::~Physics() {
  PrintWarning(msg::physicsDestroyed);
  // The simulation goes with the facade, so a later Create starts from a fresh one.
  delete simulation;
}

void Physics::Update() {
  Vector3 v = testBody->GetVelocity();
  if (Input::KeyHeld(Keys::Right, 0)) v.x += 0.1f;
  if (Input::KeyHeld(Keys::Left, 0)) v.x -= 0.1f;
  if (Input::KeyHeld(Keys::Up, 0)) v.y += 0.1f;
  if (Input::KeyHeld(Keys::Down, 0)) v.y -= 0.1f;
  testBody->SetVelocity(v);
  simulation->Step(step, static_cast<float>(GetDeltaTime()), 10);
}

Rigidbody::Rigidbody() {
  if (instance) instance->rigidbodies.push_back(this);
}

Rigidbody::~Rigidbody() {
  if (!instance) return;
  std::erase(instance->rigidbodies, this);
}

void Rigidbody::Tmp_SetData(void*, void*, void*, float) { PrintWarning(msg::rigidbodySetData); }

bool Rigidbody::IsComplete() {
  PrintWarning(msg::rigidbodyIsComplete);
  return false;
}

Vector3 Rigidbody::GetPhysPosition() {
  PrintWarning(msg::rigidbodyPosition);
  return {};
}

Quaternion Rigidbody::GetPhysRotation() {
  PrintWarning(msg::rigidbodyRotation);
  return {};
}

} // namespace zel
