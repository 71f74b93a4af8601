// zel::Physics: the engine's front of the rigid-body library skevPhys. One
// process-wide facade at most, made by the application with Create: it owns
// a simulation filled with a built-in test scene (a box the arrow keys push,
// a grid of 90 boxes and a static floor), steps it once per frame at a fixed
// rate while simulating is on (the engine's frame loop tracks the test body's
// velocity as "Velocity" in the debug overlay), and is destroyed at engine shutdown. Every
// operation but Create, FrameUpdate, Destroy and AddCollisionShape_Box prints
// the guard message and returns a neutral value while there is no facade.
// zel::Rigidbody is a placeholder record that registers itself with the facade.
// Known limits: gravity and collision shapes cannot be set from here (those
// calls only report their names); spheres are never drawn.
#pragma once

#include "Engine/core/Quaternion.h"
#include "Engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace skevPhys {
class Body;
class Simulation;
} // namespace skevPhys

namespace zel {

class Rigidbody;

class Physics {
public:
  skevPhys::Body* testBody = nullptr; // the body the arrow keys push
  int32_t fps = 60;
  float step = 1.0f / 60.0f;
  bool simulating = true;
  skevPhys::Simulation* simulation = nullptr;
  std::vector<Rigidbody*> rigidbodies;

  // Makes the facade (the existing one when there is one already).
  static Physics* Create();
  // True while the facade exists.
  static bool PhysicsPresent();
  // The frame loop's step: Update when the facade exists and simulates; true when it stepped.
  static bool FrameUpdate();
  // The test body's velocity; zero without a facade.
  static Vector3 TestBodyVelocity();
  static void SetSimulating(bool on);
  static bool IsSimulating();
  // 1 to 1000: sets the rate and returns the step in seconds; otherwise 0 with an error line.
  static float SetFPS(int32_t framesPerSecond);
  static int32_t GetFPS();
  static void SetGravity(const Vector3& gravity);
  static Vector3 GetGravity();
  static void AddCollisionShape_Box(float x, float y, float z);
  // Every box collider as a wire cube for this frame (red while overlapped,
  // blue otherwise) through the debug shapes; spheres are not drawn. Without
  // a facade: the guard message. The facade also draws each solved contact.
  static void DebugDraw();
  // Destroys the facade and its simulation; nothing without a facade.
  static void Destroy();

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;
  void Update();
};

class Rigidbody {
public:
  Rigidbody();
  ~Rigidbody();
  Rigidbody(const Rigidbody&) = delete;
  Rigidbody& operator=(const Rigidbody&) = delete;
  void SetSetting(float value) { setting = value; }
  float GetSetting() const { return setting; }
  void Tmp_SetData(void* a, void* b, void* c, float d);
  bool IsComplete();
  Vector3 GetPhysPosition();
  Quaternion GetPhysRotation();

private:
  uint8_t flag = 0;
  void* first = nullptr;
  void* second = nullptr;
  Vector3 vectorA, vectorB;
  float setting = 1.0f;
  Vector3 vectorC;
};

} // namespace zel
