// The voxel sample's entry functions: preload, scene set-up, frame update and
// shutdown, with the scene's fixed contents.
#include "samples/voxel/Sample.h"

#include "Engine/assets/Texture.h"
#include "Engine/engine/Input.h"
#include "Engine/core/Processor.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Time.h"
#include "Engine/debug/Debug.h"
#include "Engine/debug/DebugDraw.h"
#include "Engine/render/Blitting.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/ModelLoader.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Tags.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "samples/voxel/Blocks.h"
#include "samples/voxel/ChunkMesher.h"
#include "samples/voxel/Messages.h"
#include "samples/voxel/Player.h"
#include "samples/voxel/WindowTitle.h"

#include <algorithm>
#include <cmath>

namespace quarnite {

// Start reads it: viewExtent is clamped there and poolCapacity goes to InitChunks. Changes must
// therefore be made before Start.
SampleSettings settings;
zel::sptr<WorldGen*> worldGen;
zel::sptr<zel::Material*> litMaterial;
zel::sptr<zel::Mesh*> blepMesh;
zel::sptr<zel::Object3D*> spinner;
zel::sptr<zel::InstanceRenderer*> instances;
zel::sptr<zel::Object3D*> viewUvObject;
std::vector<SceneLight> lights;
// Preload fills this in the order finkie, roughnessMap, blep. FetchTexture indexes depend on that
// order: 0 and 1 go to the blocks material and 2 to the lit material. Start empties it after
// fetching.
std::vector<zel::Resources::AsyncHandle> pendingTextures;
std::vector<zel::Resources::AsyncHandle> pendingModels;
bool orthographic = false;

namespace {

// The same bit is set on chunk slot objects and on the player's camera. H flips it on the camera
// to show or hide chunks.
constexpr uint64_t chunkLayer = 8;

// Keys of window 0 the scene reads (engine key codes).
constexpr zel::Key keyH = 7, keyO = 14;
// Assumes the digit keys have consecutive codes from Num1: key2 is Num1 + 1 and key9 is Num1 + 8.
constexpr zel::Key key1 = zel::Keys::Num1, key2 = zel::Keys::Num1 + 1;
constexpr zel::Key key8 = zel::Keys::Num1 + 7, key9 = zel::Keys::Num1 + 8;

struct LightRow {
  int type;
  zel::Vector3d base;
  float range;
  zel::Vector4 color;
};

// The row at index movingLight has its base position replaced every frame. The last row is the
// light that CreateLights and Update rotate. Range is set only for rows whose type is not
// directional.
const LightRow lightRows[] = {
    {1, {0, 5, 0}, 30, {1, 0.4f, 1, 1}},       {1, {120, 5, 20}, 40, {0, 0.5f, 1, 1}},
    {1, {120, 5, 20}, 70, {1, 0.2f, 0.2f, 1}}, {1, {0, 5, 0}, 30, {1, 0.4f, 1, 1}},
    {1, {5, 5, 0}, 30, {1, 0.4f, 1, 1}},       {1, {10, 5, 0}, 30, {1, 0.4f, 1, 1}},
    {1, {15, 5, 0}, 30, {1, 0.4f, 1, 1}},      {1, {20, 5, 0}, 30, {1, 0.4f, 1, 1}},
    {1, {25, 5, 0}, 30, {1, 0.4f, 1, 1}},      {1, {30, 5, 0}, 30, {1, 0.4f, 1, 1}},
    {2, {0, 0, 0}, 5, {1, 1, 0.8f, 1}},
};
constexpr size_t movingLight = 2;

// An index out of range gives an empty sptr. Once Start has cleared the handles, every call does.
zel::sptr<zel::Texture*> FetchTexture(size_t index) {
  if (index >= pendingTextures.size()) return {};
  return zel::Resources::FetchAsync_Texture(pendingTextures[index]);
}

// Reads litMaterial and blepMesh as they are at call time, so Start assigns both before making the
// spinner.
zel::sptr<zel::Object3D*> ModelObject(float x, float y, float z) {
  zel::sptr<zel::Object3D*> object = zel::Object3D::Create(x, y, z, messages::objectName);
  zel::Tags::Add(object->tags, "uwu");
  zel::sptr<zel::Renderer3D*> renderer = object->AddComponent<zel::Renderer3D>();
  renderer->SetMaterial(litMaterial);
  renderer->SetMesh(blepMesh);
  return object;
}

// Each row gives one light, and lights keeps rows in order, so index i of lights matches
// lightRows[i].
void CreateLights() {
  for (const LightRow& row : lightRows) {
    zel::sptr<zel::Light*> light = zel::Light::Create(row.type, 5, 1);
    if (row.type != zel::Light::directional) light->SetRange(row.range);
    light->SetIntensity(1);
    light->SetColor(row.color.x, row.color.y, row.color.z, row.color.w);
    light->SetFlag(light->flag | 8);
    lights.emplace_back(light, row.base);
  }
  lights.back().light->SetRotation(45, 45, 0);
}

void TrackVram(const std::string& name, uint64_t bytes) {
  zel::Debug::TrackValue(zel::FormatBytes(bytes, 10000, 10000000, 10000000000ull), name);
}

// The "view_uv" material's factor, moved by the arrows and kept in [0, 1].
void NudgeFactor(double delta) {
  // Does nothing when there is no object, renderer or material. Otherwise 0.95 + 0.3 * 0.2 = 1.01
  // is clamped to 1.
  if (viewUvObject == nullptr || viewUvObject->GetRendererCount() == 0) return;
  zel::sptr<zel::Material*> material = viewUvObject->GetRenderer(0)->GetMaterial();
  if (material == nullptr) return;
  const float factor = std::clamp(float(double(material->GetPushConstantFloat("factor")) + delta), 0.0f, 1.0f);
  material->SetPushConstant("factor", factor);
  zel::Debug::TrackValue(factor, "factor");
}

// Keys are read as held, so an instance is added or removed on every frame the key stays down.
void EditInstances() {
  if (instances == nullptr) return;
  if (zel::Input::KeyHeld(key1, 0)) {
    const unsigned n = instances->GetInstanceCount();
    // The new instance sits at x = n. When the count becomes odd, which happens for the instance
    // at an even index (the first one with n = 0), it is mirrored in x.
    zel::InstanceRenderer::Instance instance(float(n), 0, 0);
    instances->AddInstance(instance);
    if (instances->GetInstanceCount() % 2 == 1) (*instances)[int(instances->GetInstanceCount() - 1)].SetScaleX(-1);
  }
  if (zel::Input::KeyHeld(key2, 0)) {
    const unsigned n = instances->GetInstanceCount();
    // With more than three instances, the range from n - 4 to n - 1 is passed to RemoveInstances;
    // otherwise only the last instance goes.
    if (n > 3)
      instances->RemoveInstances(n - 4, n - 1);
    else if (n > 0)
      instances->RemoveInstance(n - 1);
  }
}

// Instance i circles with radius 10 around y = 32 at depth z = i, with a phase lead of 0.2 * i.
// Positions pass through ToLocal, so this must run after UpdateOrigin, which is the order Update
// uses.
void PlaceInstances(double t) {
  if (instances == nullptr) return;
  const unsigned n = instances->GetInstanceCount();
  for (unsigned i = 0; i < n; ++i) {
    const double a = double(0.2f * float(i)) + t;
    (*instances)[int(i)].SetPosition(ToLocal({10.0 * std::sin(a), 10.0 * std::cos(a) + 32.0, double(i)}));
  }
}

} // namespace

void Preload() {
  // Keeps at least 4: 8 processors give 7, 2 processors give 4.
  meshBudget = std::max(zel::GetProcessorCount() - 1, 4);
  zel::TextureSettings textureSettings;
  for (const char* name : {"finkie.png", "roughnessMap.png", "blep.png"})
    pendingTextures.push_back(zel::Resources::AsyncLoad_Texture(name, 1, &textureSettings));
  pendingModels.push_back(zel::Resources::AsyncLoad_Model("blep.fbx"));
}

// The order matters. blocksMaterial must exist before BuildSlotGrid, whose slot objects take it.
// The chunk pool must be ready before slots bind chunks.
void Start() {
  WindowTitle::SetTitle();
  RegisterBlocks();
  InitChunks(settings.poolCapacity);
  worldGen = zel::sptr<WorldGen*>(new WorldGen());
  regions.reserve(50);
  chunksToMesh.reserve(16200);
  // Each axis is clamped to [1, maxViewExtent], so an extent of 0 becomes 1.
  viewExtent = {std::clamp(settings.viewExtent.x, 1, maxViewExtent.x),
                std::clamp(settings.viewExtent.y, 1, maxViewExtent.y),
                std::clamp(settings.viewExtent.z, 1, maxViewExtent.z)};

  zel::PipelineSettings blockSettings;
  blockSettings.vertexStructure = &chunkVertexStructure;
  zel::AddPipeline("blocks", "blocks", &blockSettings);
  blocksMaterial = zel::sptr<zel::Material*>(new zel::Material(zel::GetPipeline("blocks")));
  blocksMaterial->SetTexture("mainTex", FetchTexture(0), true);
  blocksMaterial->SetTexture("roughnessMap", FetchTexture(1), true);
  blocksMaterial->SetPushConstant("roughness", 0.5f);
  blocksMaterial->SetPushConstant("metallic", 0.2f);

  BuildSlotGrid();
  RegisterCommands();
  zel::Input::DisableCursor(0);

  player = zel::sptr<Player*>(new Player());
  // This position lies in chunk 0, which is also the starting originChunk, so the first
  // UpdateOrigin rebinds nothing.
  player->position = {1, 1.5, 1};
  Zel::mainCamera = player->camera;
  // Tracked by address, so the overlay shows the live value.
  zel::Debug::Track(&player->position, messages::trackedPlayerPosition);

  const zel::sptr<zel::Texture*> blepTexture = FetchTexture(2);
  litMaterial = zel::sptr<zel::Material*>(new zel::Material(zel::GetPipeline("lit")));
  litMaterial->SetTexture("mainTex", blepTexture, true);

  // When the model gave no meshes, blepMesh stays null, and every renderer and the instances below
  // get that null mesh.
  if (!pendingModels.empty()) {
    const std::vector<zel::sptr<zel::Mesh*>> meshes = zel::Resources::FetchAsync_Model(pendingModels[0]);
    if (!meshes.empty()) blepMesh = meshes[0];
  }
  pendingTextures.clear();
  pendingModels.clear();

  instances = zel::InstanceRenderer::Create(blepMesh, litMaterial, true);

  spinner = ModelObject(0, 0, -5);
  spinner->SetScale(1, 8, 1);
  zel::sptr<zel::Object3D*> child = ModelObject(0, 0, -5);
  child->SetScale(1, 1, 1);
  child->SetParent(spinner);

  zel::BlitChainOf(player->camera.Get()).Add(zel::sptr<zel::Material*>());
  CreateLights();
  // The physics facade exists only when the application made one.
  if (zel::Physics::PhysicsPresent()) zel::Physics::SetSimulating(false);
  player->camera->SetOrthographicSize(20, 35.555557f, 9000);

  // The view_uv pipeline writes no depth and no colour and culls no faces.
  zel::PipelineSettings viewUvSettings;
  viewUvSettings.depthWrite = false;
  viewUvSettings.colorWrite = false;
  viewUvSettings.cullMode = 0; // VK_CULL_MODE_NONE
  zel::AddPipeline("view_uv", "view_uv", &viewUvSettings);
  zel::sptr<zel::Material*> viewUvMaterial(new zel::Material(zel::GetPipeline("view_uv")));
  viewUvMaterial->SetTexture("mainTex", blepTexture, true);
  viewUvObject = zel::Object3D::Create(15, 5, 15, messages::objectName);
  viewUvObject->SetScale(20, 20, 20);
  zel::sptr<zel::Renderer3D*> viewUvRenderer = viewUvObject->AddComponent<zel::Renderer3D>();
  viewUvRenderer->SetMaterial(viewUvMaterial);
  viewUvRenderer->SetMesh(blepMesh);
}

// Input and overlay values come first. Then the player moves and the floating origin updates. Only
// after that are instances, lights and the spinner placed with ToLocal, so they use this frame's
// origin.
void Update() {
  const double t = zel::GetApplicationTime();
  const double dt = zel::GetDeltaTime();
  zel::Camera* camera = player->camera.Get();

  // KeyPressed fires once per press; the light intensity and the factor keys use KeyHeld and act
  // every frame.
  if (zel::Input::KeyPressed(keyO, 0)) {
    orthographic = !orthographic;
    camera->SetOrthographic(orthographic);
  }
  if (zel::Input::KeyHeld(zel::Keys::Left, 0)) NudgeFactor(-0.3 * dt);
  if (zel::Input::KeyHeld(zel::Keys::Right, 0)) NudgeFactor(0.3 * dt);

  zel::Debug::TrackValue(camera->transform->GetRotation().ToEulerDegrees(), "cam rot");
  TrackVram("vram allocated", zel::Graphics::GetVramAllocated());
  TrackVram("vram in use", zel::Graphics::GetVramInUse());
  TrackVram("vram size", zel::Graphics::GetVramSize());

  // Nothing bounds the speed: pressing 9 twice from 10 gives 0, and a third press makes it
  // negative.
  if (zel::Input::KeyPressed(key8, 0)) player->moveSpeed += 5;
  if (zel::Input::KeyPressed(key9, 0)) player->moveSpeed -= 5;
  EditInstances();

  // The last light's yaw follows 30 times the application time.
  lights.back().light->SetRotation(45, float(30.0 * t), 0);
  // The line starts where the spinner stands: in the floating origin's space, as the spinner is placed.
  const zel::Vector3 lineStart = ToLocal({25, 20, 0});
  zel::Debug::DrawLine(lineStart, lineStart + spinner->transform->GetForward() * 5.0f);
  if (zel::Input::KeyPressed(keyH, 0)) camera->SetRenderLayers(camera->GetRenderLayers() ^ chunkLayer);

  player->Update();
  UpdateOrigin(player->position, player->body.Get());
  PlaceInstances(t);

  // Every light is placed again from its world position, so it stays put as the origin moves. Up
  // and Down change the intensity of all lights by 10 * dt per frame, with no bound.
  for (size_t i = 0; i < lights.size(); ++i) {
    zel::Light* light = lights[i].light.Get();
    const zel::Vector3d world =
        i == movingLight ? zel::Vector3d{70.0 * std::sin(t), 15.0, 70.0 * std::cos(t)} : lights[i].basePosition;
    light->SetPosition(ToLocal(world));
    if (zel::Input::KeyHeld(zel::Keys::Up, 0)) light->SetIntensity(float(double(light->GetIntensity()) + 10.0 * dt));
    if (zel::Input::KeyHeld(zel::Keys::Down, 0)) light->SetIntensity(float(double(light->GetIntensity()) - 10.0 * dt));
  }

  spinner->SetPosition(ToLocal({25, 20, 0}));
  spinner->SetRotation(0, float(30.0 * t), float(30.0 * t));

  // Generation results are collected before dispatch, so chunks generated by this frame are meshed
  // in the same frame.
  CollectGeneratedChunks();
  DispatchChunkMeshing();

  const zel::RenderStats* stats = zel::GetRenderStats();
  zel::Debug::TrackValue(int(stats->drawCalls), "draw calls");
  zel::Debug::TrackValue(int(stats->vertices), "vertices");
  zel::Debug::TrackValue(stats->renderTime, "Render Time (ms)");
  zel::Debug::TrackValue(int(zel::Debug::GetFPS()), "FPS");
}

void Idle() {}

// Slot objects go first, then outstanding generation is collected, and only then is the chunk map
// freed. Lights are deleted one by one before the list is cleared.
void Shutdown() {
  ReleaseSlots();
  // Generation tasks still out are collected before their chunks go.
  FinishPendingTasks();
  if (blocksMaterial != nullptr) blocksMaterial.Delete();
  FreeChunkMap();
  blocksMaterial = nullptr;
  player = nullptr;
  instances = nullptr;
  viewUvObject = nullptr;
  worldGen = nullptr;
  litMaterial = nullptr;
  blepMesh = nullptr;
  spinner = nullptr;
  for (SceneLight& l : lights)
    l.light.Delete();
  lights.clear();
}

} // namespace quarnite
