// The viewer's widgets: the UI layout with its stepper, file and toggle
// buttons, the four number boxes, and the palette panel's fade sliders; the
// steppers' action and the panel's per-frame update.
#include "Engine/assets/pack/Resources.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/ui/UI.h"
#include "Engine/ui/UIEventListener.h"
#include "rwfiles/Mods.h"
#include "rwfiles/Room.h"
#include "viewer/Button.h"
#include "viewer/Messages.h"
#include "viewer/Rain.h"
#include "viewer/Slider.h"
#include "viewer/TextInput.h"

#include <algorithm>

namespace rain {

namespace {

// Number boxes: size in canvas units, stencil id, longest text, place beside their label.
constexpr float boxWidth = 0.15f;
constexpr float boxHeight = 0.07f;
constexpr uint8_t boxStencil = 1;
constexpr int boxMaxLength = 4;
constexpr float boxOffsetX = 1.5f;
constexpr float boxOffsetY = -0.1f;
constexpr int paletteLimit = 9999;

// Fade sliders: left edge offset from the canvas's left, width, spacing.
constexpr float sliderX = 0.85f;
constexpr float sliderWidth = 0.3f;
constexpr float sliderSpacing = 0.1f;
constexpr uint8_t sliderPercentMode = 3;

const zel::Vector4 shownTrackColour(1, 1, 1, 1);
const zel::Vector4 otherTrackColour(0.9f, 0.9f, 0.9f, 0.6f);

zel::sptr<Button*> AddButton(const zel::UI& ui, const char* element, ButtonKind kind, const char* auraElement) {
  zel::sptr<zel::Object2D*> object = ui.GetElement(element);
  object->AddComponent<zel::UIEventListener>();
  zel::sptr<Button*> button = object->AddComponent<Button>();
  button->kind = static_cast<uint8_t>(kind);
  if (auraElement) button->aura = ui.GetElement(auraElement);
  button->InitButton();
  return button;
}

TextInput* AddBox(const zel::UI& ui, const char* labelElement, int min, int max) {
  auto* box = new TextInput(boxWidth, boxHeight, boxStencil, TextInputModel::Integer);
  box->maxLength = boxMaxLength;
  box->background->transform2D.SetParent(ui.GetElement(labelElement));
  box->background->transform2D.SetLocalPosition2D(boxOffsetX, boxOffsetY);
  box->SetLimits(min, max);
  return box;
}

} // namespace

void Rain::BuildWidgets() {
  ui = zel::sptr<zel::UI*>(new zel::UI());
  ui->LoadFromString(zel::Resources::Load_Text(messages::uiLayout), zel::sptr<zel::Canvas*>());
  const zel::UI& layout = *ui;
  AddButton(layout, "panel1", ButtonKind::PalettePrevious, nullptr);
  AddButton(layout, "panel2", ButtonKind::PaletteNext, nullptr);
  AddButton(layout, "fadePalette_left", ButtonKind::FadePalettePrevious, nullptr);
  AddButton(layout, "fadePalette_right", ButtonKind::FadePaletteNext, nullptr);
  AddButton(layout, "effectA_left", ButtonKind::EffectAMinus, nullptr);
  AddButton(layout, "effectA_right", ButtonKind::EffectAPlus, nullptr);
  AddButton(layout, "effectB_left", ButtonKind::EffectBMinus, nullptr);
  AddButton(layout, "effectB_right", ButtonKind::EffectBPlus, nullptr);
  AddButton(layout, "openFile", ButtonKind::OpenFile, nullptr);
  AddButton(layout, "toggleFilter", ButtonKind::ToggleFilter, "toggleFilter_aura");

  paletteText = layout.GetElement("txt_palette")->GetComponent<zel::FontRenderer>(0);
  fadePaletteText = layout.GetElement("txt_fadePalette")->GetComponent<zel::FontRenderer>(0);
  effectAText = layout.GetElement("txt_effectA")->GetComponent<zel::FontRenderer>(0);
  effectBText = layout.GetElement("txt_effectB")->GetComponent<zel::FontRenderer>(0);

  AddButton(layout, "toggleNeuron", ButtonKind::ToggleNeuron, "toggleNeuron_aura");

  fadePanel.paletteBox = AddBox(layout, "txt_palette", -paletteLimit, paletteLimit);
  fadePanel.fadePaletteBox = AddBox(layout, "txt_fadePalette", -paletteLimit, paletteLimit);
  fadePanel.effectABox = AddBox(layout, "txt_effectA", 0, maxEffectColor);
  fadePanel.effectBBox = AddBox(layout, "txt_effectB", 0, maxEffectColor);
}

void Rain::StepColours(uint8_t kind) {
  if (!room.Get()) return;
  const std::vector<int>& numbers = nuv::PaletteNumbers;
  const int count = static_cast<int>(numbers.size());
  if (count == 0) return;
  ColourSelection selection{paletteIndex, fadePaletteIndex, effectColorA, effectColorB};
  if (!ApplyStepper(kind, selection, count)) return;
  // An index the palette list no longer holds starts again at its first number.
  const auto number = [&](int index) { return numbers[static_cast<size_t>(index >= 0 && index < count ? index : 0)]; };
  paletteIndex = selection.paletteIndex;
  fadePaletteIndex = selection.fadePaletteIndex;
  room->settings.effectColorA = selection.effectColorA;
  room->settings.effectColorB = selection.effectColorB;
  SetPalettes(number(paletteIndex), number(fadePaletteIndex), fadePanel.GetFadeValue(screenIndex),
              selection.effectColorA, selection.effectColorB);
}

void FadePanel::BuildSliders() {
  if (!owner || !owner->room.Get()) return;
  const nuv::Room& room = *owner->room;
  const size_t count = static_cast<size_t>(std::max(room.screenCount, 0));
  slots.resize(count);
  // A fade is a share of the fade palette: an amount outside 0 to 1 in a hand-edited file is
  // clamped to the slider's range instead of pushing the colours past either palette.
  for (size_t i = 0; i < count; ++i)
    slots[i].value = i < room.settings.fadeAmounts.size() ? std::clamp(room.settings.fadeAmounts[i], 0.0f, 1.0f) : 0.0f;
  if (!owner->ui.Get() || !owner->uiCanvas.Get()) return;
  zel::sptr<zel::Object2D*> row = owner->ui->GetElement("fadePalette_left");
  if (!row.Get() || !row->transform2D.canvas) return;
  // The fade palette row's height, measured from the top of the canvas.
  float y = row->transform->GetPosition().y - row->transform2D.canvas->size.y / 2;
  zel::sptr<zel::Canvas*> previous = Zel::GetBoundCanvas();
  Zel::BindCanvas(owner->uiCanvas);
  for (FadeSlot& slot : slots) {
    slot.slider = new Slider(zel::Vector3(0, 0, 0), sliderWidth, 0, 1, slot.value, true);
    slot.slider->SetDisplayMode(sliderPercentMode);
    zel::Transform2D& track = slot.slider->track->transform2D;
    track.SetAnchorFunction(zel::AnchorTopLeft);
    track.SetPosition2D(sliderX, y, 0);
    y -= sliderSpacing;
  }
  Zel::BindCanvas(previous);
}

float FadePanel::GetFadeValue(int screen) const {
  if (screen < 0 || screen >= static_cast<int>(slots.size())) return 0;
  return slots[static_cast<size_t>(screen)].value;
}

void FadePanel::Clear() {
  for (FadeSlot& slot : slots) {
    if (!slot.slider) continue;
    slot.slider->Destroy();
    delete slot.slider;
  }
  slots.clear();
  // The dragged slider, if any, was one of these.
  if (owner) owner->draggedSlider = nullptr;
}

void FadePanel::Update() {
  if (!owner) return;
  for (size_t i = 0; i < slots.size(); ++i) {
    FadeSlot& slot = slots[i];
    if (!slot.slider) continue;
    const bool shown = static_cast<int>(i) == owner->screenIndex;
    if (slot.slider->track.Get())
      if (zel::Renderer2D* renderer = slot.slider->track->GetRenderer(0); renderer && renderer->material.Get())
        renderer->material->SetPushConstantColor("color", shown ? shownTrackColour : otherTrackColour);
    slot.slider->Update();
    const float value = slot.slider->GetValue();
    if (value == slot.value) continue;
    slot.value = value;
    if (shown) owner->SetFadePaletteFactor(value);
  }

  TextInput* boxes[] = {paletteBox, fadePaletteBox, effectABox, effectBBox};
  int values[4] = {};
  bool changed = false;
  for (size_t i = 0; i < 4; ++i) {
    if (!boxes[i]) return;
    const int before = boxes[i]->GetInt(nullptr);
    boxes[i]->Update();
    bool ok = false;
    values[i] = boxes[i]->GetInt(&ok);
    if (ok && values[i] != before) changed = true;
  }
  if (changed) owner->SetPalettes(values[0], values[1], GetFadeValue(owner->screenIndex), values[2], values[3]);
  // A box left with a typed number that was not applied as typed shows the applied one.
  for (size_t i = 0; i < 4 && valuesShown; ++i)
    if (!boxes[i]->focused && boxes[i]->text != std::to_string(shownValues[i]))
      boxes[i]->SetText(std::to_string(shownValues[i]));
}

void FadePanel::ShowValues(int palette, int fadePalette, int effectA, int effectB) {
  TextInput* boxes[] = {paletteBox, fadePaletteBox, effectABox, effectBBox};
  const int values[] = {palette, fadePalette, effectA, effectB};
  valuesShown = true;
  for (size_t i = 0; i < 4; ++i) {
    shownValues[i] = values[i];
    if (boxes[i] && !boxes[i]->focused) boxes[i]->SetText(std::to_string(values[i]));
  }
}

void FadePanel::DeleteBoxes() {
  for (TextInput** box : {&paletteBox, &fadePaletteBox, &effectABox, &effectBBox}) {
    delete *box;
    *box = nullptr;
  }
}

} // namespace rain
