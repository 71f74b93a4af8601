// zel::ui::Button: attach, the per-frame hover, slices and press offset, and
// the rounded hit test.
#include "Engine/ui/Button.h"

#include "Engine/core/Log.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Time.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/ui/Messages.h"
#include "Engine/ui/detail/InstanceList.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/WindowInput.h"

#include <algorithm>
#include <cmath>

namespace zel::ui {

namespace {
const ComponentUpdateRegistration registration(ComponentUpdateSlot::UIButton, &Button::UpdateAll);

constexpr float hoverRate = 10; // per second: a full fade takes a tenth of a second
} // namespace

namespace {
detail::InstanceList<Button>& Registered() {
  static detail::InstanceList<Button> list;
  return list;
}
} // namespace

std::vector<Button*>& Button::Instances() { return Registered().instances; }

Button::Button() { Upload(); }

Button::~Button() {
  Unregister();
  if (!slices.buffer.IsNull()) Graphics::FreeBuffer(slices.buffer);
  renderer = nullptr;
}

void Button::Upload() {
  if (slices.buffer.IsNull()) Graphics::CreateBuffer(sizeof(ButtonSlices::Block), slices.buffer, BufferType::UniformHost);
  Graphics::BufferData(slices.buffer, 0, sizeof(ButtonSlices::Block), &slices.block);
}

void Button::OnAttach(Transform*) {
  Object2D* object = owner->As2D();
  if (object == nullptr || owner->Is3D()) {
    PrintError(messages::ui::buttonOn3D);
    refused = true;
    return;
  }
  Register();
  renderer = object->AddRenderer2D();
  sptr<Material*> material(new Material(GetPipeline("Zelmora/UI_Button")));
  renderer->SetMaterial(material);
  renderer->SetMesh(Mesh::CreateQuad(true));
  if (material->GetPipeline() != nullptr) material->SetBuffer("ButtonUBO", &slices.buffer);
  material->SetPushConstantColor("color", Vector4(1, 0.3f, 0.3f, 1));
  material->SetPushConstant("edgeThickness", 0.2f);
  dirty = true;
}

void Button::OnDetach() {
  Unregister();
  // A button refused on a 3D object has no renderer and must not touch its owner.
  if (renderer != nullptr && owner != nullptr) owner->RemoveComponent(static_cast<Component*>(renderer.Get()));
  renderer = nullptr;
}

// AddComponent registers every component after OnAttach: a refused button stays out of the list,
// and the accepted one, registered by OnAttach already, stands in it once.
void Button::Register() {
  if (!refused) Registered().Add(this);
}

void Button::Unregister() { Registered().Remove(this); }
void Button::UpdateAll() { Registered().UpdateAll(); }

bool Button::HitTest(const Vector2& point, bool rectangleOnly) const {
  const auto* placed = dynamic_cast<const Transform2D*>(transform);
  if (placed == nullptr) return false;
  const Vector2 p = placed->GetNormalizedPosition();
  const Vector2 z = placed->GetNormalizedScale();
  if (!(std::fabs(point.x - p.x) < std::fabs(z.x) / 2 && std::fabs(point.y - p.y) < std::fabs(z.y) / 2)) return false;
  if (rectangleOnly) return true;

  const float tx = (point.x - p.x) / z.x + 0.5f;
  const float ty = (point.y - p.y) / z.y + 0.5f;
  const auto& b = slices.block;
  const int column = tx > b.xSlices[2].value ? 2 : tx > b.xSlices[1].value ? 1 : 0;
  const int row = ty > b.ySlices[2].value ? 2 : ty > b.ySlices[1].value ? 1 : 0;
  if (column == 1 || row == 1) return true;

  const float left = column == 0 ? 0 : b.xSlices[2].value;
  const float width = column == 0 ? b.xSlices[1].value : 1 - b.xSlices[2].value;
  const float bottom = row == 0 ? 0 : b.ySlices[2].value;
  const float height = 1 - b.ySlices[2].value;
  const float u = width > 0 ? (tx - left) / width : 0;
  const float v = height > 0 ? (ty - bottom) / height : 0;
  // The centre is the cell's corner that points to the button's middle.
  const float cx = column == 0 ? 1 : 0;
  const float cy = row == 0 ? 1 : 0;
  return std::hypot(u - cx, v - cy) <= 1;
}

void Button::UpdateSlices(float a) {
  float s = edgeSize / a / 2;
  if (s * a > 0.5f) s = 0.5f / a;
  if (s > 0.5f) s = 0.5f;
  auto& b = slices.block;
  b.xSlices[0].value = 0;
  b.xSlices[1].value = s;
  b.xSlices[2].value = 1 - s;
  b.aspect = a;
  b.ySlices[0].value = 0;
  b.ySlices[1].value = s * a;
  b.ySlices[2].value = 1 - s * a;
  Upload();
  dirty = false;
}

void Button::Update() {
  Object2D* object = owner ? owner->As2D() : nullptr;
  if (object == nullptr || renderer == nullptr) return;
  sptr<Material*> material = renderer->GetMaterial();
  if (material == nullptr) return;

  const int window = object->transform2D.canvas ? object->transform2D.canvas->windowId : 0;
  const bool hit = HitTest(Input::GetMousePosition(window), false);
  hovered = hit;

  float h = material->GetPushConstantFloat("hover");
  const float step = hoverRate * static_cast<float>(GetDeltaTime());
  if (hit && h < 1) material->SetPushConstant("hover", std::min(1.0f, h + step));
  if (!hit && h > 0) material->SetPushConstant("hover", std::max(0.0f, h - step));

  const float a = object->transform2D.aspect;
  if (dirty || slices.block.aspect != a || std::isnan(a) || std::isnan(slices.block.aspect)) UpdateSlices(a);

  const bool pressed = hit && Input::MouseButtonHeld(0, 0);
  material->SetPushConstant("posOffset", pressed ? Vector2(0, -0.02f) : Vector2(0, 0));
}

} // namespace zel::ui
