// The rigid-body library: the fixed-step accumulator, the box solver, pair
// rules, pools, the collider map and the determinism of a falling stack.
#include "Engine/scene/physics/SkevPhys.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using skevPhys::Body;
using skevPhys::Collider;
using skevPhys::Simulation;
using zel::Vector3;

constexpr float fixedDt = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    skevPhys::SetLogCallbacks([this](const std::string& s) { info.push_back(s); },
                              [this](const std::string& s) { errors.push_back(s); });
    sim = std::make_unique<Simulation>(64, 64, 16);
  }
  void TearDown() override {
    sim.reset();
    skevPhys::SetLogCallbacks(nullptr, nullptr);
  }

  Body* BoxBody(const Vector3& position, float mass, const Vector3& velocity = {}, const Vector3& size = {1, 1, 1}) {
    Collider* box = sim->AddAABB(size, {0, 0, 0});
    return sim->AddBody(&box, 1, position, mass, velocity);
  }
  // One substep of fixedDt.
  void Substep() { ASSERT_EQ(sim->Step(fixedDt, fixedDt * 1.5f, 1), 1); sim->accumulator = 0; }

  std::vector<std::string> info, errors;
  std::unique_ptr<Simulation> sim;
};

TEST_F(PhysicsTest, CreationIsLoggedWithThePrefix) {
  EXPECT_EQ(info, std::vector<std::string>{"[SkevPhys]: Simulation Created!"});
  skevPhys::SetLogCallbacks(nullptr, nullptr);
  testing::internal::CaptureStdout();
  skevPhys::LogError("x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SkevPhys ERROR]: x\n");
}

TEST_F(PhysicsTest, AccumulatorRunsWholeFixedSteps) {
  struct Case {
    float frameDt;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {1.0f / 60.0f, {0, 1, 1, 1, 1}},
      // Float rounding leaves the second frame a hair above one step: it runs three, and the
      // count over the frames still matches the time.
      {1.0f / 30.0f, {1, 3, 2, 2, 2}},
      {1.0f / 120.0f, {0, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameDt);
    Simulation s(4, 4, 4);
    std::vector<int> steps;
    for (size_t i = 0; i < c.steps.size(); ++i) steps.push_back(s.Step(fixedDt, c.frameDt, 10));
    EXPECT_EQ(steps, c.steps);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(PhysicsTest, TooLongFrameIsDroppedWithOneErrorLine) {
  EXPECT_EQ(sim->Step(fixedDt, 0.5f, 10), 10);
  EXPECT_EQ(errors, std::vector<std::string>{"[SkevPhys ERROR]: Physics frame(s) skipped. maximum steps exceeded."});
  EXPECT_EQ(sim->accumulator, 0.5f);
}

TEST_F(PhysicsTest, BoxRestingOnStaticBoxIsPushedOutOfIt) {
  sim->AddAABB({1, 1, 1}, {0, 0, 0}); // static: on the world body
  Body* body = BoxBody({0, 0.9f, 0}, 1);
  Substep();
  const float fallen = 0.9f + (-10.0f * fixedDt) * fixedDt;
  const float depth = 0.5f - (fallen - 0.5f);
  EXPECT_NEAR(body->GetPosition().y, 1.0f, 1e-6f);
  EXPECT_NEAR(body->GetVelocity().y, 2 * depth, 1e-6f);
  EXPECT_EQ(body->GetVelocity().x, 0.0f);
}

TEST_F(PhysicsTest, EqualMassesShareTheOverlap) {
  sim->gravity = Vector3();
  Body* left = BoxBody({-0.45f, 0, 0}, 1, {2, 0, 0});
  Body* right = BoxBody({0.45f, 0, 0}, 1, {-2, 0, 0});
  Substep();
  const float moved = 0.45f - 2 * fixedDt;
  const float depth = 1 - 2 * moved;
  EXPECT_NEAR(left->GetPosition().x, -moved - depth / 2, 1e-6f);
  EXPECT_NEAR(right->GetPosition().x, moved + depth / 2, 1e-6f);
  EXPECT_NEAR(left->GetVelocity().x, -depth, 1e-5f);
  EXPECT_NEAR(right->GetVelocity().x, depth, 1e-5f);
}

TEST_F(PhysicsTest, PairRules) {
  struct Case {
    const char* what;
    bool sameBody;
    uint64_t maskB;
    bool sphere;
    float gap; // distance between the faces; 0 touches
    bool flagged;
  };
  const Case cases[] = {
      {"overlapping boxes", false, 1, false, -0.2f, true},
      {"touching faces", false, 1, false, 0.0f, true},
      {"apart", false, 1, false, 0.01f, false},
      {"other layer", false, 2, false, -0.2f, false},
      {"shared layer bit", false, 3, false, -0.2f, true},
      {"same body", true, 1, false, -0.2f, false},
      {"sphere", false, 1, true, -0.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Simulation s(4, 4, 4);
    s.gravity = Vector3();
    Collider* a = s.AddAABB({1, 1, 1}, {0, 0, 0});
    const Vector3 offset{1 + c.gap, 0, 0};
    Collider* b = c.sphere ? s.AddSphere(0.5f, {0, 0, 0}) : s.AddAABB({1, 1, 1}, {0, 0, 0});
    b->layerMask = c.maskB;
    Body* bodyA;
    if (c.sameBody) {
      b->SetLocalPosition(offset);
      Collider* both[] = {a, b};
      bodyA = s.AddBody(both, 2, {0, 0, 0}, 1, {});
    } else {
      bodyA = s.AddBody(&a, 1, {0, 0, 0}, 1, {});
      s.AddBody(&b, 1, offset, 1, {});
    }
    s.Step(fixedDt, fixedDt * 1.5f, 1);
    EXPECT_EQ(a->HasFlag(skevPhys::flagOverlap), c.flagged);
    // Only box pairs get a response; touching boxes are solved with depth 0.
    const bool pushed = c.flagged && !c.sphere && c.gap < 0;
    EXPECT_EQ(bodyA->GetPosition().x != 0, pushed) << bodyA->GetPosition().x;
  }
}

TEST_F(PhysicsTest, MasslessBodyFallsButContactsNeverMoveIt) {
  sim->AddAABB({1, 1, 1}, {0, 0, 0});
  Body* body = BoxBody({0, 0.9f, 0}, 0);
  Substep();
  EXPECT_EQ(body->GetVelocity().y, -10.0f * fixedDt);
  EXPECT_EQ(body->GetPosition().y, 0.9f + body->GetVelocity().y * fixedDt);
}

TEST_F(PhysicsTest, PoolsHandOutSlotsInOrderAndRefuseWhenFull) {
  skevPhys::Pool<int> pool(65);
  std::vector<int*> taken;
  for (int i = 0; i < 65; ++i) taken.push_back(pool.Take(i));
  EXPECT_EQ(taken[1] - taken[0], 1);
  EXPECT_EQ(pool.Take(0), nullptr); // the last word's spare bits are no slots
  pool.Free(taken[1]);
  EXPECT_EQ(pool.Take(7), taken[1]);

  Simulation small(1, 2, 0);
  Collider* boxes[] = {small.AddAABB({1, 1, 1}, {}), small.AddAABB({1, 1, 1}, {5, 0, 0})};
  errors.clear();
  EXPECT_EQ(small.AddAABB({1, 1, 1}, {}), nullptr);
  EXPECT_EQ(small.AddSphere(1.0f, {}), nullptr);
  EXPECT_NE(small.AddBody(boxes, 1, {}, 1, {}), nullptr);
  EXPECT_EQ(small.AddBody(boxes + 1, 1, {}, 1, {}), nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{"[SkevPhys ERROR]: No free box slot: all 2 are taken.",
                                              "[SkevPhys ERROR]: No free sphere slot: all 0 are taken.",
                                              "[SkevPhys ERROR]: No free body slot: all 1 are taken."}));
}

TEST_F(PhysicsTest, RemovedCollidersLeaveTheMapAndTheBoxList) {
  Collider* first = sim->AddAABB({1, 1, 1}, {0, 0, 0});
  Collider* second = sim->AddAABB({1, 1, 1}, {0, 0, 0});
  Collider* third = sim->AddAABB({1, 1, 1}, {3, 0, 0});
  Collider* removed = second;
  sim->RemoveCollider(second);
  EXPECT_EQ(second, nullptr);
  std::vector<Collider*> boxes;
  sim->GetAABBs(boxes);
  EXPECT_EQ(boxes, (std::vector<Collider*>{first, third}));
  EXPECT_EQ(sim->colliderMap.FindInRadius({0, 0, 0}, 1), std::vector<Collider*>{first});
  Collider* again = sim->AddAABB({1, 1, 1}, {0, 0, 0});
  EXPECT_EQ(again, removed); // the freed slot is taken again, and stands once in the map
  EXPECT_EQ(sim->colliderMap.FindInRadius({0, 0, 0}, 1).size(), 2u);
}

TEST_F(PhysicsTest, RemovedBodyGivesItsCollidersBackToTheWorld) {
  Body* body = BoxBody({4, 0, 0}, 1);
  Collider* box = body->colliders[0];
  sim->RemoveBody(body);
  EXPECT_EQ(body, nullptr);
  EXPECT_TRUE(sim->bodies.empty());
  EXPECT_EQ(box->body, &sim->worldBody);
  EXPECT_EQ(box->GetPosition(), (Vector3{0, 0, 0}));
}

TEST_F(PhysicsTest, NextSimulationBecomesDefaultAfterTheFirstIsDestroyed) {
  EXPECT_EQ(Simulation::Default(), sim.get());
  sim.reset();
  sim = std::make_unique<Simulation>(4, 4, 4);
  EXPECT_EQ(Simulation::Default(), sim.get());
  EXPECT_NE(sim->AddAABB({1, 1, 1}, {}), nullptr);
}

// A stack of boxes dropped on a floor: the same calls give the same bits.
uint64_t StackHash() {
  Simulation s(64, 64, 4);
  s.AddAABB({20, 1, 20}, {0, -0.5f, 0});
  std::vector<Body*> bodies;
  for (int i = 0; i < 25; ++i) {
    Collider* box = s.AddAABB({1, 1, 1}, {});
    bodies.push_back(s.AddBody(&box, 1, {(i % 5) * 1.05f - 2, 1 + (i / 5) * 1.2f, (i % 3) * 0.3f}, 1.0f + i % 4, {}));
  }
  for (int frame = 0; frame < 300; ++frame) s.Step(fixedDt, 1.0f / 59.0f, 4);
  uint64_t hash = 1469598103934665603ull;
  for (Body* b : bodies)
    for (float v : {b->GetPosition().x, b->GetPosition().y, b->GetPosition().z, b->velocity.y})
      hash = (hash ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull;
  return hash;
}

TEST_F(PhysicsTest, SameInputsGiveBitIdenticalState) {
  sim.reset();
  const uint64_t first = StackHash();
  EXPECT_EQ(StackHash(), first);
  EXPECT_EQ(first, 8867145858193896930ull) << first;
}

} // namespace
