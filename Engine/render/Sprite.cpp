// The members of zel::Object2D that make and query its 2D renderers:
// CreateSprite, AddRenderer2D and the pixel hover test (see Object.h). They
// live with the renderer they make, so the scene model includes nothing of
// the render folder.
#include "Engine/assets/Texture.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/WindowInput.h"

namespace zel {

namespace {
// The default sprite material's colour push constant.
constexpr const char* spriteColorName = "color";
} // namespace

sptr<Object2D*> Object2D::CreateSprite(sptr<Material*> material) {
  sptr<Object2D*> object = Create();
  object.Lock();
  sptr<Renderer2D*> renderer = object->AddRenderer2D();
  if (material == nullptr) {
    renderer->SetMaterial(Material::CreateDefault());
    renderer->material->SetPushConstantColor(spriteColorName, Vector4(1, 1, 1, 1));
  } else {
    renderer->SetMaterial(std::move(material));
  }
  // Each sprite owns its quad, so one sprite's mesh edits never reach another.
  renderer->SetMesh(Mesh::CreateQuad(true));
  return object;
}

sptr<Renderer2D*> Object2D::AddRenderer2D() { return AddComponent<Renderer2D>(); }

bool Object2D::IsMouseOverPixel(bool /*unused*/, float minAlpha, sptr<Texture*> texture,
                                const std::string& textureName) {
  const Vector2 mouse = Input::GetMousePosition(0);
  for (Renderer2D* renderer : renderers) {
    if (texture == nullptr && renderer->material != nullptr) texture = renderer->material->GetTexture(textureName);
    // Nothing to sample: an unknown name was reported by GetTexture, an unbound one is silent.
    if (texture == nullptr) continue;
    const Vector2 uv = renderer->GetUVCoordOfScreenPoint(mouse);
    if (texture->Sample(uv).w >= minAlpha) return true;
  }
  return false;
}

} // namespace zel
