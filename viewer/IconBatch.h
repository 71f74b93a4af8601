// rain::IconBatch: the room's icon sprites drawn together. A sprite keeps
// its object (placement), its renderer (whose enabled flag says whether it is
// shown) and its material (the layers' colours and offsets, which the
// viewer's pulses and highlights change), but no camera draws it on its own:
// its object has no render layer. Each frame the shown sprites of each camera
// become the instances of one instanced draw (shader "iconBatch"): the
// sprites of the UI camera (render layer 4) in one (pipeline "iconBatchOver",
// without depth test: nothing the UI camera draws writes depth), the path
// dots of the room camera (layer 1) in the other (pipeline "iconBatch",
// tested against the room plane's depth). The instances stand in the order the
// renderer gives a camera's transparent draws (farthest first by view depth;
// the sprites' list order among equals), so that overlapping icons blend as
// before; each instance carries its sprite's matrix, cell and material
// values. Sprites whose quads lie wholly outside their camera's view (an
// orthographic camera looking along z, widened by a tile) are left out: they
// draw no pixel, and a software device would still pay for their vertices.
//
// Known limits: main thread only. A room with more sprites than one draw
// holds is drawn in several draws of the same renderer, still in order.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "viewer/Sprite.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zel {
class Camera;
class InstanceRenderer;
class Material;
class Texture;
} // namespace zel

namespace rain {

class IconBatch {
public:
  // Render layers of the two cameras that draw icons.
  static constexpr uint64_t iconLayer = 4;
  static constexpr uint64_t roomLayer = 1;

  // The instance renderers over the atlas (in the bound scene).
  void Init(const zel::sptr<zel::Texture*>& atlas);
  // Once per frame, after every change of the frame: the shown sprites as
  // instances, in draw order, with their current values. coverAt, when
  // given, is a point of an opaque plane facing the room camera that covers
  // its whole view: the room camera's sprites behind it are left out.
  void Update(const std::vector<zel::sptr<Sprite*>>& sprites, const zel::Camera& iconCamera,
              const zel::Camera& roomCamera, const std::optional<zel::Vector3>& coverAt = std::nullopt);
  void Shutdown();
  // The sprites were destroyed: the next Update makes every instance anew
  // (a new sprite may take a destroyed one's address).
  void Forget();

  // Instances drawn by the last Update (both cameras).
  unsigned InstanceCount() const;

private:
  struct Layer {
    uint64_t renderLayer = 0;
    zel::sptr<zel::Material*> material;
    zel::sptr<zel::InstanceRenderer*> renderer;
    std::vector<Sprite*> order; // the sprites the instances stand for
    // The values last written per instance: cell, four colours, two offset pairs.
    std::vector<std::array<zel::Vector4, 7>> values;
    std::vector<bool> valuesSet;
  };
  void UpdateLayer(Layer& layer, const std::vector<zel::sptr<Sprite*>>& sprites, const zel::Camera& camera,
                   const std::optional<zel::Vector3>& coverAt);

  Layer icons{iconLayer};
  Layer dots{roomLayer};
};

} // namespace rain
