// The tile sample's scene and frame (see TileScene.h).
#include "samples/tiles/TileScene.h"

#include "Engine/assets/ImageLoaders.h"
#include "Engine/render/ModelLoader.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Time.h"
#include "Engine/debug/Debug.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Physics.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/ui/UI.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "samples/tiles/Chunk.h"
#include "samples/tiles/ChunkMeshing.h"
#include "samples/tiles/Player.h"
#include "samples/tiles/PlayerVision.h"
#include "samples/tiles/TileTypes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace jex {

zel::Scene* scene = nullptr;
zel::sptr<zel::Object2D*> uiPanel;

namespace {
// The UI layout lives with the engine's objects; the scene keeps it to the end.
zel::sptr<zel::UI*> ui;
} // namespace

// Maps each 0 .. 255 byte to 0 .. 1; for example 13 becomes about 0.051.
zel::Vector4 ColorFromBytes(int r, int g, int b, int a) {
  return zel::Vector4(float(r) / 255, float(g) / 255, float(b) / 255, float(a) / 255);
}

void InitScene() {
  zel::AddPipeline("prop", "prop", nullptr);
  // Only a physics facade the application made has a step to stop.
  if (zel::Physics::PhysicsPresent()) zel::Physics::SetSimulating(false);
  RegisterShowPlayerVisionCommand();
  RegisterTileTypes();
  InitChunkMeshing();
  scene = new zel::Scene("jex");
  Zel::BindScene(scene);
  for (int i = 0; i < slotGridSide; ++i)
    for (int j = 0; j < slotGridSide; ++j)
      chunkSlots[size_t(slotGridSide * i + j)].Init(i - 2, j - 2);
}

namespace {

// table.fbx is loaded twice, and its mesh 0 and mesh 1 are used. The axle gets its own untextured
// material, while both tables share one, so the texture and light buffer are set twice on the same
// material. chunks.front() must exist, which StartScene ensures by adding the room first.
void AddProps() {
  const std::vector<zel::sptr<zel::Mesh*>> axle = zel::Resources::Load_Model("axle.fbx");
  const std::vector<zel::sptr<zel::Mesh*>> tableFirst = zel::Resources::Load_Model("props/table.fbx");
  const std::vector<zel::sptr<zel::Mesh*>> tableSecond = zel::Resources::Load_Model("props/table.fbx");
  zel::Pipeline* propPipeline = zel::GetPipeline("prop");
  zel::sptr<zel::Material*> shared(new zel::Material(propPipeline));
  struct Prop {
    zel::sptr<zel::Mesh*> mesh;
    zel::sptr<zel::Material*> material;
    bool textured;
    zel::Vector3 position;
  };
  auto meshAt = [](const std::vector<zel::sptr<zel::Mesh*>>& meshes, size_t i) {
    return i < meshes.size() ? meshes[i] : zel::sptr<zel::Mesh*>();
  };
  const Prop props[] = {
      {meshAt(axle, 0), zel::sptr<zel::Material*>(new zel::Material(propPipeline)), false, {42, 0, 35}},
      {meshAt(tableFirst, 0), shared, true, {33, 0, 31}},
      {meshAt(tableSecond, 1), shared, true, {34, 0, 31}},
  };
  for (size_t i = 0; i < std::size(props); ++i) {
    const Prop& p = props[i];
    zel::sptr<zel::Object3D*> object = zel::Object3D::Create("unnamed object");
    zel::sptr<zel::Renderer3D*> renderer = object->AddComponent<zel::Renderer3D>();
    renderer->SetMaterial(p.material);
    zel::sptr<zel::Material*> material = renderer->GetMaterial();
    material->SetBuffer("LightData", &chunks.front()->lightBuffer);
    if (p.textured)
      material->SetTexture("mainTex", zel::Resources::Load_Texture("props/props.png", zel::textureFilterNearest), true);
    renderer->SetMesh(p.mesh);
    object->SetPosition(p.position);
    // Only the last prop, the second table, is turned -90 around Y.
    if (i + 1 == std::size(props)) object->SetRotation(0, -90, 0);
  }
}

void AddLogo() {
  zel::sptr<zel::Material*> logo(new zel::Material(zel::GetPipeline("sprite")));
  logo->SetTexture("mainTex", zel::Resources::Load_Texture("zel.png", zel::textureFilterNearest), true);
  // The sprite is created while the camera's canvas is bound, and the binding is cleared
  // afterwards.
  Zel::BindCanvas(camera->GetCanvas());
  zel::sptr<zel::Object2D*> sprite = zel::Object2D::CreateSprite(zel::sptr<zel::Material*>());
  sprite->transform2D.SetPosition2D(0.01f, 0);
  sprite->transform2D.SetOrigin2D(-0.5f, 0.5f);
  sprite->transform2D.SetAnchorFunction(zel::AnchorTopLeft);
  sprite->transform2D.SetScaleFunction(zel::ScaleModeFixed);
  sprite->renderers[0]->SetMaterial(logo);
  Zel::BindCanvas(zel::sptr<zel::Canvas*>());
}

void LoadUi() {
  const std::vector<char> bytes = zel::Resources::Load_Bytes("ui.txt");
  const std::string text(bytes.begin(), bytes.end());
  ui = zel::sptr<zel::UI*>(new zel::UI());
  ui->LoadFromString(text, zel::sptr<zel::Canvas*>());
  // UpdateScene turns this panel by 50 degrees a second of application time.
  uiPanel = ui->GetElement("panel1");
}

} // namespace

void StartScene() {
  camera = zel::Camera::Create(1920, 1080, 0);
  cameraPivot = zel::sptr<zel::Transform*>(new zel::Transform());
  // The pivot must exist before Player's constructor, which pitches it.
  camera->SetParent(cameraPivot);
  camera->SetRenderTargetWindow(0);
  const zel::Vector4 clear = ColorFromBytes(0, 13, 26, 255);
  camera->clearColor = clear;
  camera->SetUniformColor(clear);
  Zel::mainCamera = camera;

  player = new Player(camera);
  player->SetTilePosition(playerStart.x, playerStart.y);

  auto* room = new Chunk(0, 0);
  room->Fill(tileFloor);
  for (const auto& [x, y] : roomWalls)
    room->SetTile(uint32_t(x), y, tileWall);
  chunks.push_back(room);
  // MarkChanged comes after the tiles and the slot binding, so the mesh tasks see the finished
  // room.
  chunkSlots[centreSlot].Bind(room);
  room->MarkChanged();

  AddProps();
  AddLogo();
  LoadUi();
}

void UpdateScene() {
  if (uiPanel != nullptr)
    uiPanel->transform->SetRotation(0, 0, float(50 * zel::GetApplicationTime()));
  Chunk* first = chunks.front();
  // Zeroed before HandleInput raises the light grid, because the raises never lower a value. It is
  // uploaded after UpdatePointer.
  std::fill(first->lightData.begin(), first->lightData.end(), 0.0f);

  // Update moves the player, HandleInput builds the view grid at the new tile, and UpdatePointer
  // reads that grid.
  player->Update();
  player->HandleInput();
  player->UpdatePointer();

  zel::sptr<zel::Material*> chunkMaterial = chunkSlots[centreSlot].object->renderers[0]->GetMaterial();
  const zel::Vector3 toPlayer = camera->GetPosition() - player->body->transform->GetPosition();
  chunkMaterial->SetPushConstant("playerDepth", float(toPlayer.Length()));
  // The chunk gets pitch + 90: 70 at the starting -20 and 0 top-down. The fade mark uses 1 -
  // (pitch + 90) / 90 instead.
  chunkMaterial->SetPushConstant("cameraAngle", cameraEuler.x + 90);
  first->UploadLightData();

  StartMeshTasks();
  CollectMeshTasks();

  const zel::RenderStats& stats = *zel::GetRenderStats();
  zel::Debug::TrackValue(int(stats.drawCalls), "draw calls");
  zel::Debug::TrackValue(int(stats.vertices), "vertices");
  zel::Debug::TrackValue(int(stats.renderTime), "render time (ms)");
  zel::Debug::TrackValue(int(zel::Debug::GetFPS()), "fps");
  zel::Debug::TrackValue(zel::Vector2(float(player->tile.x), float(player->tile.y)), "player pos");
}

void ShutdownScene() {
  // No mesh task may still write into a chunk that goes now.
  WaitForMeshTasks();
  for (Chunk* c : chunks) {
    // Clears the slot's pointer before the chunk is deleted, so the slot does not keep a dangling
    // chunk.
    if (c->slot != nullptr) c->slot->chunk = nullptr;
    delete c;
  }
  chunks.clear();
  DeleteEntities();
  // The global is set to null here whether or not the player was among the deleted entities.
  player = nullptr;
  // Meshing is released only after every chunk is gone.
  ReleaseChunkMeshing();
  cameraPivot = nullptr;
  ui = nullptr;
  uiPanel = nullptr;
}

} // namespace jex
