// The debug-view commands, their frame functions and the unregistered
// console handlers (see detail/DebugViewCommands.h).
#include "Engine/debug/detail/DebugViewCommands.h"

#include "Engine/core/Bounds.h"
#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/DebugDraw.h"
#include "Engine/debug/Messages.h"
#include "Engine/render/InstanceRenderer.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderable.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Light.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform.h"

#include <iostream>

namespace zel::CommandConsole::detail {

namespace msg = messages::debug;

namespace {

std::istream* terminalInput = &std::cin;

// The main camera's scene; null without a main camera or scene.
Scene* MainScene() { return Zel::mainCamera != nullptr ? Zel::mainCamera->GetScene() : nullptr; }

// On: starts the function under its name (once); off: stops it.
bool Switch(Args& args, const char* name, void (*function)()) {
  if (!CheckArgCount(args, 1)) return false;
  const bool on = StringToBool(args[0]);
  if (on) StartFrameloopFunction(name, function);
  else StopFrameloopFunction(name);
  return on;
}

void MarrowvaneFrame(MarrowvaneState* state) {
  const auto delta = static_cast<float>(GetDeltaTime());
  if (!state->finished) {
    state->timer += delta;
    for (int i = 0; i < 10; ++i) {
      MarrowvaneState::Entry& entry = state->entries[i];
      if (entry.shown) continue;
      if (state->timer >= entry.time) {
        entry.shown = true;
        PrintWarning(msg::marrowvaneLines[i]);
      }
      break;
    }
    if (state->entries[9].shown) {
      state->finished = true;
      state->timer = 0;
    }
    return;
  }
  if (!state->pingedAgain) return;
  if (state->timer == 0) PrintWarning(msg::marrowvaneRepeat);
  state->timer += delta;
  if (state->timer >= 2) Zel::Quit();
}

} // namespace

void DrawMeshBounds() {
  Scene* scene = MainScene();
  if (scene == nullptr) return;
  const Vector4 saved = Debug::GetColor();
  Debug::SetColor(1, 0.34f, 0.14f, 1);
  for (IRenderable* r : scene->renderables) {
    if (r == nullptr || r->transform == nullptr) continue;
    sptr<Mesh*> mesh = r->GetMesh();
    if (mesh == nullptr || mesh->bounds.size == Vector3(0, 0, 0)) continue;
    const Transform& t = *r->transform;
    Vector3 centre, size;
    CalculateWorldAabb(mesh->bounds.center, mesh->bounds.size, t.rotationMatrix, t.GetScale(), t.GetPosition(), centre,
                       size);
    Debug::DrawCube(centre, size, Vector3(0, 0, 0));
  }
  for (const auto& renderer : scene->instanceRenderers) {
    if (renderer == nullptr) continue;
    const MeshBounds& bounds = renderer->GetBounds();
    Debug::DrawCube(bounds.center + renderer->transform.GetPosition(), bounds.size * renderer->transform.GetScale(),
                    Vector3(0, 0, 0));
  }
  Debug::SetColor(saved);
}

void DrawLightBounds() {
  Scene* scene = MainScene();
  if (scene == nullptr) return; // the camera went after the view was switched on
  const Vector4 saved = Debug::GetColor();
  for (const auto& light : scene->lights) {
    if (light == nullptr) continue;
    const Vector4 colour = light->GetColor();
    const Vector3 position = light->GetPosition();
    Debug::SetColor(colour);
    Debug::DrawSphere(position, light->GetRange());
    Debug::DrawCube(position, Vector3(1, 1, 1), Vector3(0, 0, 0));
    Debug::SetColor(Vector4(colour.x, colour.y, colour.z, 0.4f));
    Debug::DrawSphere(position, light->GetRange() + 50);
  }
  Debug::SetColor(saved);
}

void DrawOctreeTransform() {
  if (Scene* scene = MainScene()) scene->transformMap.DebugDraw();
}

void ShowMeshBounds(Args& args) { Switch(args, msg::drawMeshBoundsFunction, DrawMeshBounds); }

void ShowLightBounds(Args& args) {
  // The view draws the main camera's scene: without one there is nothing to show.
  if (!args.empty() && StringToBool(args[0]) && MainScene() == nullptr) return PrintError(msg::noMainCamera);
  Switch(args, msg::drawLightBoundsFunction, DrawLightBounds);
}

void ShowOctreeTransform(Args& args) {
  Scene* scene = MainScene();
  if (!args.empty() && StringToBool(args[0]) && scene == nullptr) return PrintError(msg::noMainCamera);
  if (!Switch(args, msg::octreeTransformFunction, DrawOctreeTransform)) return;
  PrintSuccess(msg::showingOctree);
  if (!scene->HasSpatialTransformMap()) PrintWarning(msg::noSpatialMap);
}

std::string FormatList(const std::vector<std::string>& names) {
  std::string text;
  size_t width = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string index = std::to_string(i);
    const size_t entry = index.size() + names[i].size() + 4;
    if (width != 0 && width + entry > 120) {
      text += "\n";
      width = 0;
    }
    text += "[" + index + ": " + names[i] + "] ";
    width += entry;
  }
  return text;
}

void Ls(Args& args) {
  if (args.empty()) return Print(msg::lsUsage);
  Scene* scene = Zel::GetBoundScene();
  if (scene == nullptr) return PrintError(msg::noSceneSelected);
  const std::string& word = args[0];
  std::vector<std::string> names;
  if (ContainsString(word, {"scene", "scenes", "scn", "scns", "scne", "scnes", "scen", "scens"}, true)) {
    SetContext(msg::sceneContext);
    PrintSuccess(msg::listingScenes);
    for (Scene* s : sceneList) names.push_back(s ? s->GetName() : std::string());
  } else if (ContainsString(word, {"obj3d", "obj3ds", "object3d", "object3ds", "o3d", "o3ds"}, false)) {
    SetContext(msg::objectContext);
    PrintSuccess(msg::listingObjects);
    for (const auto& object : scene->objects) names.push_back(object != nullptr ? object->GetName() : std::string());
  } else if (ContainsString(word, {"canvas", "canvases", "canv", "canvs", "cnv", "cnvs"}, false)) {
    SetContext(msg::canvasContext);
    for (const auto& canvas : scene->canvases) names.push_back(canvas != nullptr ? canvas->name : std::string());
  } else {
    return;
  }
  Print(FormatList(names));
}

void SwitchContext(Args& args) { SetContext(args.empty() ? std::string() : args[0]); }

void SetTerminalInput(std::istream* input) { terminalInput = input ? input : &std::cin; }

void TerminalMode(Args& args) {
  Switch(args, msg::terminalModeFunction, [] {
    std::string line;
    // At the end of the input there is nothing more to run: the mode ends
    // instead of running an empty line every frame.
    if (!std::getline(*terminalInput, line)) return StopFrameloopFunction(msg::terminalModeFunction);
    Execute(line);
  });
}

void Marrowvane(Args&) {
  if (frameloopFunction* running = GetFrameloopFunction(msg::hiddenCommand)) {
    auto* state = static_cast<MarrowvaneState*>(running->heapDataPtr);
    if (state != nullptr && state->finished) state->pingedAgain = true;
    return;
  }
  auto* state = new MarrowvaneState();
  for (int i = 0; i < 10; ++i) state->entries[i].time = msg::marrowvaneTimes[i];
  StartFrameloopFunction(msg::hiddenCommand, [state] { MarrowvaneFrame(state); }, state);
}

} // namespace zel::CommandConsole::detail
