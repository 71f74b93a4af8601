// Hands materials the default texture and the views of a texture, once at
// start of the process (materials write image descriptors through it).
#include "Engine/assets/detail/TextureAccess.h"
#include "Engine/render/Material.h"

namespace zel {
namespace {

const bool sourceFilled = [] {
  materialTextureSource.defaultTexture = &detail::DefaultTextureForMaterials;
  materialTextureSource.views = &detail::TextureViewsForMaterials;
  return true;
}();

} // namespace
} // namespace zel
