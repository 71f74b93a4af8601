// The tile sample's application: start-up in two steps (pipelines, tile
// types, chunk slots and the scene; then the camera rig, the player, one
// chunk with a walled room, three props, a logo sprite and the UI layout), a
// per-frame step and a shutdown step. Nothing in the product calls them; they
// have the shape of the engine's application callbacks (InitScene and
// StartScene before the first frame, UpdateScene per frame, ShutdownScene in
// the shutdown hook), which is how the tests run the sample.
//
// Known limits: main thread only, after the engine's start-up; the frame
// step relies on the chunk and the UI panel that StartScene makes.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <utility>

namespace zel {
class Object2D;
class Scene;
} // namespace zel

namespace jex {

extern zel::Scene* scene;
extern zel::sptr<zel::Object2D*> uiPanel;

// The walls of the sample's room in chunk (0, 0), in the order they are set:
// a 7 x 7 ring from (30, 30) to (36, 36) open at (36, 33) and (36, 34).
inline constexpr std::pair<int, int> roomWalls[] = {
    {30, 30}, {31, 30}, {32, 30}, {33, 30}, {34, 30}, {35, 30}, {36, 30}, {30, 31}, {30, 32}, {30, 33}, {30, 34},
    {30, 35}, {30, 36}, {36, 31}, {36, 32}, {36, 35}, {36, 36}, {31, 36}, {32, 36}, {33, 36}, {34, 36}, {35, 36}};
inline constexpr zel::Vector2Int playerStart{33, 33};

void InitScene();
void StartScene();
void UpdateScene();
void ShutdownScene();

zel::Vector4 ColorFromBytes(int r, int g, int b, int a);

} // namespace jex
