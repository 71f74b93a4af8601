// The voxel sample as an application of the engine: a flat voxel world
// streamed around a free-flying player, and a test scene of lights, an
// imported model drawn as objects and as instances, and an object drawn with
// the "view_uv" material, with debug keys and overlay values.
//
// Nothing in the product starts it. A program starts the engine with these
// entry functions in the roles of the engine's callbacks: Preload before the
// splash screen (its loads must be done by Start), Start before the first
// frame, Update every frame, Shutdown as the shutdown hook.
//
// Keys (window 0): O projection toggle; Left/Right the "view_uv" factor; 8/9
// move speed +-5; 1 adds an instance, 2 removes; Up/Down light intensity; H
// shows or hides the chunks; WASD, Space, left Shift and the mouse steer.
#pragma once

#include "Engine/assets/AsyncLoads.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "samples/voxel/World.h"

#include <vector>

namespace zel {
class InstanceRenderer;
class Light;
class Material;
class Mesh;
class Object3D;
} // namespace zel

namespace quarnite {

class Player;

struct SceneLight {
  zel::sptr<zel::Light*> light;
  zel::Vector3d basePosition;
  SceneLight(zel::sptr<zel::Light*> light_, const zel::Vector3d& position)
      : light(std::move(light_)), basePosition(position) {}
};

// What a starting program may change before Start: the view grid's extent
// (the full grid by default) and the chunk pool's capacity (3051 arrays,
// about 200 MB of address space, committed as chunks use it).
struct SampleSettings {
  ViewExtent viewExtent{};
  int poolCapacity = 3051;
};
extern SampleSettings settings;

extern zel::sptr<WorldGen*> worldGen;
extern zel::sptr<zel::Material*> litMaterial;
extern zel::sptr<zel::Mesh*> blepMesh;
extern zel::sptr<zel::Object3D*> spinner;
extern zel::sptr<zel::InstanceRenderer*> instances;
extern zel::sptr<zel::Object3D*> viewUvObject;
extern std::vector<SceneLight> lights;
extern std::vector<zel::Resources::AsyncHandle> pendingTextures;
extern std::vector<zel::Resources::AsyncHandle> pendingModels;
extern bool orthographic;

void Preload();
void Start();
void Update();
void Idle();
void Shutdown();

} // namespace quarnite
