// skevPhys: the engine's small rigid-body library. A simulation holds bodies
// that carry axis-aligned box and sphere colliders; it steps at a fixed time
// step with gravity, finds pairs through an octree of collider positions and
// separates overlapping boxes, exchanging their velocity along the contact
// axis. Nothing rotates: a body's matrix only carries a translation.
//
// The simulation is deterministic: the same calls in the same order give
// bit-identical positions (plain float arithmetic in a fixed order).
// Known limits: pairs involving a sphere are found and flagged but get no
// response; no restitution, no friction; operations do not check their
// pointers or counts, except that an Add on a full pool gives null.
#pragma once

#include "Engine/core/Matrix.h"
#include "Engine/core/Vector.h"
#include "Engine/core/Octree.h"
#include "Engine/scene/physics/detail/Pool.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skevPhys {

using zel::Matrix3x4;
using zel::Vector3;

class Body;
class Collider;
class Simulation;

using LogCallback = std::function<void(const std::string&)>;
// Both callbacks receive the prefixed line; unset ones write it to standard output.
void SetLogCallbacks(LogCallback info, LogCallback error);
void LogInfo(const std::string& message);
void LogError(const std::string& message);

// Called for every solved box contact with the centre of the overlap box and the
// contact normal; the owner draws them (the library itself draws nothing).
using ContactDrawer = std::function<void(const Vector3& point, const Vector3& normal)>;
void SetContactDrawer(ContactDrawer drawer);

// Flag set on a collider whose own broad phase found an overlap in the current substep.
inline constexpr uint8_t flagOverlap = 4;

struct Contact {
  Collider* a = nullptr; // the collider whose broad phase found the pair
  Collider* b = nullptr;
  Vector3 normal;        // contact axis, from b toward a
  float depth = 0;       // left at 0: the solver keeps the depth to itself
  Vector3 velocityDeltaA, velocityDeltaB, positionDeltaA, positionDeltaB;
};

class Collider {
public:
  virtual uint16_t GetType() { return 0; } // 0 base, 1 box, 2 sphere
  virtual ~Collider() = default;

  float radius = 0;    // bounding-sphere radius
  Vector3 halfExtents; // a sphere's are (r, r, r)
  Matrix3x4 world = Matrix3x4::Identity();
  Matrix3x4 local = Matrix3x4::Identity();
  uint64_t layerMask = 1;
  uint8_t flags = 0;
  std::vector<Contact> contacts;
  Body* body = nullptr; // not owned

  // Attached to the given body, or to the default simulation's world body.
  explicit Collider(Body* owner = nullptr);

  bool CanCollideWith(Collider* other);
  Vector3 GetPosition() const { return {world[9], world[10], world[11]}; }
  void SetLocalPosition(const Vector3& p);
  void SetWorldPosition(const Vector3& p);
  void UpdateWorld();
  void SetFlag(uint8_t mask, bool on) { flags = static_cast<uint8_t>(on ? flags | mask : flags & ~mask); }
  bool HasFlag(unsigned mask) const { return (flags & mask) != 0; }
  Vector3 GetHalfExtents() const { return halfExtents; }

protected:
  // Moves this collider's entry in its simulation's collider map.
  void MoveInMap(const Vector3& oldPosition);
  void GrowMaxRadius();
};

class AABB : public Collider {
public:
  AABB(const Vector3& size, const Vector3& localPosition, Body* owner = nullptr);
  uint16_t GetType() override { return 1; }
};

class Sphere : public Collider {
public:
  Sphere(float radius, const Vector3& localPosition, Body* owner = nullptr);
  uint16_t GetType() override { return 2; }
};

class Body {
public:
  Simulation* simulation = nullptr;
  Collider** colliders = nullptr; // owned copy of the caller's array
  uint8_t colliderCount = 0;
  float mass = 0; // 0: immovable in contacts
  Matrix3x4 transform = Matrix3x4::Identity();
  Vector3 velocity;

  Body(Collider** colliderArray, uint8_t count, const Vector3& position, float mass_, const Vector3& velocity_,
       Simulation* owner);
  ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  void SetPosition(const Vector3& p);
  Vector3 GetPosition() const { return {transform[9], transform[10], transform[11]}; }
  void SetColliders(Collider** colliderArray, uint8_t count);
  // Gives every collider back to its simulation's world body.
  void DetachColliders();
  void UpdateColliders();
  Vector3 GetVelocity() const { return velocity; }
  void SetVelocity(const Vector3& v) { velocity = v; }
};

class Simulation {
public:
  Body worldBody;
  zel::octree<Collider*, 8> colliderMap;
  std::vector<Body*> bodies; // order of integration
  Pool<Body> bodyPool;
  Pool<AABB> boxPool;
  Pool<Sphere> spherePool;
  Vector3 gravity{0, -10, 0};
  float accumulator = 0;
  float maxRadius = 0;
  bool maxRadiusDirty = false;

  Simulation(uint32_t bodyCapacity, uint32_t boxCapacity, uint32_t sphereCapacity);
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // The first simulation constructed that is still alive.
  static Simulation* Default();

  // Advances by whole fixed steps, at most maxSteps; returns the number run.
  int Step(float fixedDt, float frameDt, int32_t maxSteps);
  // Null, after an error line, when the pool is full.
  Body* AddBody(Collider** colliderArray, uint8_t count, const Vector3& position, float mass, const Vector3& velocity);
  void RemoveBody(Body*& body);
  Collider* AddAABB(const Vector3& size, const Vector3& localPosition);
  Collider* AddSphere(const float& radius, const Vector3& localPosition);
  // Frees the collider's slot and takes it out of the collider map.
  void RemoveCollider(Collider*& collider);
  void GetAABBs(std::vector<Collider*>& out);

private:
  void Substep(float dt);
  void BroadPhase(Collider& a);
  static void SolveBoxContact(Contact& contact);
};

} // namespace skevPhys
