#include "viewer/TextInput.h"

#include "Engine/engine/Input.h"
#include "Engine/core/Time.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Object.h"
#include "Engine/ui/UIEventListener.h"
#include "viewer/Messages.h"

namespace rain {

namespace {
constexpr float backgroundOrder = -10000;
} // namespace

TextInput::TextInput(float width, float height, uint8_t stencilId, boxTypes type) : TextInputModel(type) {
  background = zel::Object2D::CreateSprite(zel::sptr<zel::Material*>());
  listener = background->AddComponent<zel::UIEventListener>();
  listener->onMouseDownInside = [this] { focused = true; };
  listener->onMouseDownOutside = [this] { focused = false; };
  background->transform2D.SetScale2D(width, height);
  zel::Renderer2D* backgroundRenderer = background->GetRenderer(0);
  backgroundRenderer->material->SetPushConstantColor("color", zel::Vector4(0, 0, 0, 0.8f));
  backgroundRenderer->renderState.StencilWrite(0, stencilId, true, backgroundOrder);

  textObject = zel::Object2D::Create(messages::unnamedObject);
  textObject->transform2D.SetParent(background);
  textObject->transform2D.SetLocalPosition2D(-0.5f, 0, 0.1f);
  textObject->transform2D.SetScale2D(0.9f * height, 0.9f * height);
  textObject->transform2D.SetOrigin2D(-0.1f, -0.02f);

  textRenderer = textObject->AddComponent<zel::FontRenderer>();
  textObject->GetRenderer(0)->renderState.StencilTest(stencilId);
  textRenderer->text = messages::textBoxPlaceholder;
  textRenderer->SetAlignment(0, 2);
  textRenderer->UpdateMesh();
}

TextInput::~TextInput() {
  if (listener.Get()) {
    listener->onMouseDownInside = nullptr;
    listener->onMouseDownOutside = nullptr;
  }
}

void TextInput::Show(const std::string& shown) {
  if (!textRenderer.Get() || textRenderer->text == shown) return;
  textRenderer->text = shown;
  textRenderer->UpdateMesh();
}

void TextInput::SetText(const std::string& s) {
  const std::string shown = TextInputModel::SetText(s);
  if (!textRenderer.Get()) return;
  textRenderer->text = shown;
  textRenderer->UpdateMesh();
}

void TextInput::Update() {
  if (!focused) {
    Show(text);
    return;
  }
  std::string typed = text;
  zel::Input::ApplyTypedText(typed, 0);
  Type(typed);
  Show(Shown(zel::GetApplicationTime()));
  if (zel::Input::KeyHeld(zel::Keys::Enter, 0) || zel::Input::KeyHeld(zel::Keys::Escape, 0)) focused = false;
}

} // namespace rain
