// Forward lighting: the choice of the lights that reach each 3D draw, and the
// GPU copies that put them into the draw's ZEL_LIGHTING block (count word,
// then 64-byte light records) without host writes.
//
// Known limits: main thread only. A draw holds at most 64 lights; directional
// lights come first and are never replaced, point lights beyond 64 replace the
// farthest entry when nearer.
#pragma once

#include "Engine/core/Vector.h"
#include "Engine/frame/RenderLists.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace zel {

class Scene;

// Adds one candidate to d's light list, replacing the farthest non-directional
// entry that is farther than the candidate once the list is full.
void AddLightCandidate(DrawRecord& d, Light* light, float distance);

// Fills d's light list from scene: its directional lights, then the lights of
// its light map within radius of centre whose layers share a bit with layers.
void AssignLightsToDraw(DrawRecord& d, Scene& scene, const Vector3& centre, float radius, uint64_t layers);

// Records, outside a render pass, the copies of every draw's lights of both
// lists into the draws' lighting slots, with the barriers that make them
// visible to the shaders. Clears the draws' light counts.
void UploadDrawLights(VkCommandBuffer commands, std::vector<DrawRecord>& opaque, std::vector<DrawRecord>& transparent);

// Whether UploadDrawLights would record anything for these lists.
bool DrawLightsPending(const std::vector<DrawRecord>& opaque, const std::vector<DrawRecord>& transparent);

} // namespace zel
