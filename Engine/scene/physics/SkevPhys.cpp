// The rigid-body library skevPhys (see SkevPhys.h).
#include "Engine/scene/physics/SkevPhys.h"

#include "Engine/scene/physics/Messages.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

namespace skevPhys {

namespace msg = zel::messages::physics;

namespace {

Simulation* defaultSimulation = nullptr;
LogCallback infoCallback;
LogCallback errorCallback;
ContactDrawer contactDrawer;

void Emit(const LogCallback& callback, const char* prefix, const std::string& message) {
  const std::string line = prefix + message;
  if (callback) {
    callback(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
Vector3 Min(const Vector3& a, const Vector3& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(const Vector3& a, const Vector3& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

void SetTranslation(Matrix3x4& m, const Vector3& p) {
  m[9] = p.x;
  m[10] = p.y;
  m[11] = p.z;
}

} // namespace

void SetLogCallbacks(LogCallback info, LogCallback error) {
  infoCallback = std::move(info);
  errorCallback = std::move(error);
}
void SetContactDrawer(ContactDrawer drawer) { contactDrawer = std::move(drawer); }
void LogInfo(const std::string& message) { Emit(infoCallback, msg::infoPrefix, message); }
void LogError(const std::string& message) { Emit(errorCallback, msg::errorPrefix, message); }

// Collider

Collider::Collider(Body* owner) : body(owner ? owner : &defaultSimulation->worldBody) {}

bool Collider::CanCollideWith(Collider* other) {
  if (GetType() == 0) return false;
  if ((layerMask & other->layerMask) == 0) return false;
  if (body != other->body) return true;
  return body == &body->simulation->worldBody;
}

void Collider::MoveInMap(const Vector3& oldPosition) {
  body->simulation->colliderMap.Move(this, oldPosition, GetPosition());
}

void Collider::SetLocalPosition(const Vector3& p) {
  const Vector3 old = GetPosition();
  SetTranslation(local, p);
  world = body->transform * local;
  MoveInMap(old);
}

void Collider::UpdateWorld() {
  const Vector3 old = GetPosition();
  world = body->transform * local;
  MoveInMap(old);
}

void Collider::SetWorldPosition(const Vector3& p) {
  const Vector3 old = GetPosition();
  SetTranslation(world, p);
  MoveInMap(old);
}

void Collider::GrowMaxRadius() {
  Simulation& sim = *body->simulation;
  sim.maxRadius = std::max(sim.maxRadius, radius);
}

AABB::AABB(const Vector3& size, const Vector3& localPosition, Body* owner) : Collider(owner) {
  halfExtents = size / 2;
  SetLocalPosition(localPosition);
  radius = std::sqrt(halfExtents.x * halfExtents.x + halfExtents.y * halfExtents.y + halfExtents.z * halfExtents.z);
  GrowMaxRadius();
}

Sphere::Sphere(float radius_, const Vector3& localPosition, Body* owner) : Collider(owner) {
  radius = radius_;
  SetLocalPosition(localPosition);
  halfExtents = Vector3(radius_, radius_, radius_);
  GrowMaxRadius();
}

// Body

Body::Body(Collider** colliderArray, uint8_t count, const Vector3& position, float mass_, const Vector3& velocity_,
           Simulation* owner)
    : simulation(owner), mass(mass_), velocity(velocity_) {
  SetPosition(position);
  SetColliders(colliderArray, count);
}

Body::~Body() { DetachColliders(); }

void Body::SetPosition(const Vector3& p) { SetTranslation(transform, p); }

void Body::SetColliders(Collider** colliderArray, uint8_t count) {
  DetachColliders();
  colliderCount = count;
  if (count == 0) return;
  colliders = new Collider*[count];
  std::copy(colliderArray, colliderArray + count, colliders);
  for (uint8_t i = 0; i < count; ++i) {
    colliders[i]->body = this;
    colliders[i]->UpdateWorld();
  }
}

void Body::DetachColliders() {
  if (colliders) {
    for (uint8_t i = 0; i < colliderCount; ++i) {
      colliders[i]->body = &simulation->worldBody;
      colliders[i]->UpdateWorld();
    }
  }
  delete[] colliders;
  colliders = nullptr;
  colliderCount = 0;
}

void Body::UpdateColliders() {
  for (uint8_t i = 0; i < colliderCount; ++i) colliders[i]->UpdateWorld();
}

// Simulation

Simulation::Simulation(uint32_t bodyCapacity, uint32_t boxCapacity, uint32_t sphereCapacity)
    : worldBody(nullptr, 0, {0, 0, 0}, 0, {0, 0, 0}, this), colliderMap({-100, -100, -100}, {100, 100, 100}, 10),
      bodyPool(bodyCapacity), boxPool(boxCapacity), spherePool(sphereCapacity) {
  if (!defaultSimulation) defaultSimulation = this;
  LogInfo(msg::simulationCreated);
}

Simulation::~Simulation() {
  // Bodies first: they hand their colliders back to the world body, which touches the map.
  for (Body* body : bodies) bodyPool.Free(body);
  bodies.clear();
  for (uint32_t slot = 0; slot < bodyPool.Capacity(); ++slot)
    if (bodyPool.IsTaken(slot)) bodyPool.Free(bodyPool.Record(slot));
  for (uint32_t slot = 0; slot < boxPool.Capacity(); ++slot)
    if (boxPool.IsTaken(slot)) boxPool.Free(boxPool.Record(slot));
  for (uint32_t slot = 0; slot < spherePool.Capacity(); ++slot)
    if (spherePool.IsTaken(slot)) spherePool.Free(spherePool.Record(slot));
  // A later simulation becomes the default instead of colliders reaching a destroyed one.
  if (defaultSimulation == this) defaultSimulation = nullptr;
}

Simulation* Simulation::Default() { return defaultSimulation; }

int Simulation::Step(float fixedDt, float frameDt, int32_t maxSteps) {
  accumulator += frameDt;
  int steps = 0;
  while (accumulator > fixedDt && steps < maxSteps) {
    ++steps;
    accumulator -= fixedDt;
    Substep(fixedDt);
  }
  if (steps == maxSteps && accumulator > fixedDt) {
    LogError(msg::framesSkipped);
    accumulator = frameDt;
  }
  return steps;
}

Body* Simulation::AddBody(Collider** colliderArray, uint8_t count, const Vector3& position, float mass,
                          const Vector3& velocity) {
  Body* body = bodyPool.Take(colliderArray, count, position, mass, velocity, this);
  if (!body) {
    LogError(msg::PoolFull("body", bodyPool.Capacity()));
    return nullptr;
  }
  bodies.push_back(body);
  return body;
}

void Simulation::RemoveBody(Body*& body) {
  const auto it = std::find(bodies.begin(), bodies.end(), body);
  if (it != bodies.end()) bodies.erase(it);
  bodyPool.Free(body);
  body = nullptr;
}

Collider* Simulation::AddAABB(const Vector3& size, const Vector3& localPosition) {
  Collider* box = boxPool.Take(size, localPosition, &worldBody);
  if (!box) LogError(msg::PoolFull("box", boxPool.Capacity()));
  return box;
}

Collider* Simulation::AddSphere(const float& radius, const Vector3& localPosition) {
  Collider* sphere = spherePool.Take(radius, localPosition, &worldBody);
  if (!sphere) LogError(msg::PoolFull("sphere", spherePool.Capacity()));
  return sphere;
}

void Simulation::RemoveCollider(Collider*& collider) {
  if (collider->radius == maxRadius) maxRadiusDirty = true;
  // A freed slot must never reach the broad phase, nor stand twice in the map once taken again.
  collider->body->simulation->colliderMap.Remove(collider, collider->GetPosition());
  switch (collider->GetType()) {
  case 1: boxPool.Free(static_cast<AABB*>(collider)); break;
  case 2: spherePool.Free(static_cast<Sphere*>(collider)); break;
  default: break;
  }
  collider = nullptr;
}

void Simulation::GetAABBs(std::vector<Collider*>& out) {
  for (uint32_t slot = 0; slot < boxPool.Capacity(); ++slot)
    if (boxPool.IsTaken(slot)) out.push_back(boxPool.Record(slot));
}

void Simulation::Substep(float dt) {
  float largest = 0;
  for (Body* body : bodies) {
    body->velocity += gravity * dt;
    body->SetPosition(body->GetPosition() + body->velocity * dt);
    body->UpdateColliders();
    for (uint8_t i = 0; i < body->colliderCount; ++i) {
      Collider* c = body->colliders[i];
      if (maxRadiusDirty) largest = std::max(largest, c->radius);
      BroadPhase(*c);
    }
  }
  if (maxRadiusDirty) {
    maxRadius = largest;
    maxRadiusDirty = false;
  }

  for (Body* body : bodies)
    for (uint8_t i = 0; i < body->colliderCount; ++i)
      for (Contact& contact : body->colliders[i]->contacts)
        if ((contact.a->GetType() | contact.b->GetType()) == 1) SolveBoxContact(contact);

  for (Body* body : bodies) {
    for (uint8_t i = 0; i < body->colliderCount; ++i) {
      Collider* c = body->colliders[i];
      for (const Contact& contact : c->contacts) {
        Body& a = *contact.a->body;
        Body& b = *contact.b->body;
        a.velocity += contact.velocityDeltaA;
        a.SetPosition(a.GetPosition() + contact.positionDeltaA);
        b.velocity += contact.velocityDeltaB;
        b.SetPosition(b.GetPosition() + contact.positionDeltaB);
      }
      c->contacts.clear();
    }
  }
}

void Simulation::BroadPhase(Collider& a) {
  a.SetFlag(flagOverlap, false);
  if (a.GetType() == 0) return;
  const Vector3 posA = a.GetPosition();
  const Vector3 halfA = a.halfExtents;
  for (Collider* b : colliderMap.FindInRadius(posA, maxRadius + a.radius + 0.5f)) {
    if (b == &a || !b->CanCollideWith(&a)) continue;
    const Vector3 posB = b->GetPosition();
    const Vector3 d = posA - posB;
    const float reach = a.radius + b->radius;
    if (d.x * d.x + d.y * d.y + d.z * d.z > reach * reach) continue;
    const Vector3 halfB = b->halfExtents;
    const Vector3 gapAB = (posA - halfA) - (posB + halfB);
    const Vector3 gapBA = (posB - halfB) - (posA + halfA);
    if (gapAB.x > 0 || gapAB.y > 0 || gapAB.z > 0 || gapBA.x > 0 || gapBA.y > 0 || gapBA.z > 0) continue;
    a.SetFlag(flagOverlap, true);
    const bool recorded =
        std::any_of(b->contacts.begin(), b->contacts.end(), [&](const Contact& c) { return c.b == &a; });
    if (!recorded) a.contacts.push_back({&a, b});
  }
}

void Simulation::SolveBoxContact(Contact& contact) {
  Collider& A = *contact.a;
  Collider& B = *contact.b;
  const Vector3 minA = A.GetPosition() - A.halfExtents, maxA = A.GetPosition() + A.halfExtents;
  const Vector3 minB = B.GetPosition() - B.halfExtents, maxB = B.GetPosition() + B.halfExtents;
  const Vector3 sum = A.halfExtents + B.halfExtents;
  const Vector3 lowA = minA - maxB, lowB = minB - maxA;
  const struct {
    float separation;
    Vector3 axis;
  } candidates[6] = {
      {lowA.x / sum.x, {-1, 0, 0}}, {lowB.x / sum.x, {1, 0, 0}}, {lowA.y / sum.y, {0, -1, 0}},
      {lowB.y / sum.y, {0, 1, 0}},  {lowA.z / sum.z, {0, 0, -1}}, {lowB.z / sum.z, {0, 0, 1}},
  };
  float best = FLT_MAX;
  int winner = 0;
  for (int i = 0; i < 6; ++i) {
    if (candidates[i].separation < best) {
      best = candidates[i].separation;
      winner = i;
    }
  }
  const Vector3 n = candidates[winner].axis;
  contact.normal = n;
  const Vector3 overlapMin = Max(minA, minB), overlapMax = Min(maxA, maxB);
  const Vector3 extent = overlapMax - overlapMin;
  if (contactDrawer) contactDrawer((overlapMin + overlapMax) * 0.5f, n);
  const float depth = winner < 2 ? extent.x : (winner < 4 ? extent.y : extent.z);

  const float mA = A.body->mass, mB = B.body->mass;
  if (mA == 0 && mB == 0) return;
  const float w = mA == 0 ? 1.0f : (mB == 0 ? 0.0f : mA / (mA + mB));
  const Vector3 axis = Abs(n);
  const Vector3 vA = axis * A.body->velocity;
  const Vector3 vB = axis * B.body->velocity;
  contact.positionDeltaA = n * (1 - w) * depth;
  contact.positionDeltaB = -n * w * depth;
  contact.velocityDeltaA = -vA * (1 - w) + vB * w;
  contact.velocityDeltaB = vA * w - vB * (1 - w);
  contact.velocityDeltaA += contact.positionDeltaA * 2;
  contact.velocityDeltaB += contact.positionDeltaB * 2;
  if (mA == 0) contact.positionDeltaA = contact.velocityDeltaA = Vector3();
  if (mB == 0) contact.positionDeltaB = contact.velocityDeltaB = Vector3();
}

} // namespace skevPhys
