#include "viewer/Slider.h"

#include "Engine/engine/Input.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "viewer/Messages.h"
#include "viewer/Rain.h"
#include "viewer/SliderMath.h"

#include <algorithm>

namespace rain {

namespace {
constexpr const char* trackPipeline = "unlit color transparent";
constexpr float labelSize = 0.06f;
constexpr float labelOffset = 0.65f;
constexpr float knobDepth = 0.1f;

// The viewer's dragged-slider slot; null without a viewer.
Slider** DraggedSlot() { return application.Get() ? &application->draggedSlider : nullptr; }
} // namespace

Slider::Slider(const zel::Vector3& position, float width, float minValue, float maxValue, float startValue,
               bool withLabel)
    : value(startValue), min(minValue), max(maxValue) {
  track = zel::Object2D::CreateSprite(zel::sptr<zel::Material*>());
  zel::sptr<zel::Material*> trackMaterial(new zel::Material(zel::GetPipeline(trackPipeline)));
  trackMaterial->SetPushConstantColor("color", zel::Vector4(1, 1, 1, 1));
  track->GetRenderer(0)->SetMaterial(trackMaterial);
  track->transform2D.SetPosition2D(position.x, position.y, position.z);
  track->transform2D.SetScale2D(width, slider::trackHeight);

  knob = zel::Object2D::CreateSprite(zel::sptr<zel::Material*>());
  knob->transform2D.SetParent(track);
  knob->transform2D.SetLocalPosition2D(0, 0, knobDepth);
  knob->transform2D.SetScale2D(slider::knobWidth, slider::knobHeight);

  if (withLabel) {
    label = zel::Object2D::Create(messages::unnamedObject);
    label->transform2D.SetParent(track);
    label->transform2D.SetScale2D(labelSize, labelSize);
    label->transform2D.SetLocalPosition2D(labelOffset, 0);
    labelRenderer = label->AddComponent<zel::FontRenderer>();
  }
  SetValue(startValue);
  if (withLabel) UpdateLabel();
}

float Slider::Travel() const { return track.Get() ? slider::Travel(track->transform2D.scale2D.x) : 0.0f; }

void Slider::SetValue(float v) {
  value = v;
  if (knob.Get()) knob->transform2D.SetLocalPosition2D(slider::KnobX(v, min, max, Travel()), 0);
  UpdateLabel();
}

void Slider::SetDisplayMode(uint8_t mode) {
  displayMode = mode;
  UpdateLabel();
}

void Slider::UpdateLabel() {
  if (!labelRenderer.Get()) return;
  const std::string text = slider::LabelText(value, min, max, displayMode);
  if (labelRenderer->text == text) return;
  labelRenderer->text = text;
  labelRenderer->UpdateMesh();
}

void Slider::Update() {
  if (!track.Get() || !knob.Get()) return;
  zel::Transform2D& trackTransform = track->transform2D;
  if (!trackTransform.canvas || !trackTransform.canvas->IsEnabled()) return;
  Slider** dragged = DraggedSlot();
  const zel::Vector2 mouse = zel::Input::GetMousePosition(0);
  const zel::Vector3 m = trackTransform.ScreenToCanvasPoint(mouse);
  const zel::Vector2 centre(trackTransform.position2D.x, trackTransform.position2D.y);
  const zel::Vector2 half(trackTransform.scale2D.x / 2, knob->transform2D.scale2D.y / 2);
  const bool inside = slider::Inside(zel::Vector2(m.x, m.y), centre, half);
  dragging = slider::Drags(dragging, zel::Input::MouseButtonHeld(0, 0), zel::Input::MouseButtonPressed(0, 0), inside,
                           dragged ? *dragged : nullptr, this);
  if (!dragging) {
    if (dragged && *dragged == this) *dragged = nullptr;
    return;
  }
  const float travel = Travel();
  const zel::Vector3 local = trackTransform.ScreenToLocalPoint(mouse);
  knob->transform2D.SetLocalPosition2D(travel > 0 ? std::clamp(local.x, -travel, travel) : 0.0f, 0);
  value = slider::ValueAt(knob->transform2D.localPosition2D.x, min, max, travel);
  UpdateLabel();
  if (dragged) *dragged = this;
}

void Slider::Destroy() {
  if (dragging) {
    if (Slider** dragged = DraggedSlot(); dragged && *dragged == this) *dragged = nullptr;
    dragging = false;
  }
  if (label.Get()) label.Delete();
  if (knob.Get()) knob.Delete();
  if (track.Get()) track.Delete();
  labelRenderer = zel::sptr<zel::FontRenderer*>();
  label = zel::sptr<zel::Object2D*>();
  knob = zel::sptr<zel::Object2D*>();
  track = zel::sptr<zel::Object2D*>();
}

} // namespace rain
