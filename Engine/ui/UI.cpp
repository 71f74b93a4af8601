// The layout builder (see UI.h): chooses the canvas, parses the text and
// builds "panel" and "text" elements in list order, parents before children.
#include "Engine/ui/UI.h"

#include "Engine/assets/Font.h"
#include "Engine/assets/ImageLoaders.h"
#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/ui/Messages.h"
#include "Engine/ui/detail/ElementSettings.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <locale>
#include <sstream>

namespace zel {

namespace {
namespace msg = messages::ui;
using ui::detail::ElementKind;
using ui::detail::ElementSettings;

// Layout calls common to panels and texts, in the order the layout needs them.
void ApplyLayout(Transform2D& transform, const ElementSettings& settings) {
  if (auto scale = ui::detail::ScaleFunctionOf(settings.scaleModeX, settings.scaleModeY))
    transform.SetScaleFunction(std::move(scale));
  transform.SetOrigin2D(settings.origin.x, settings.origin.y, settings.origin.z);
  if (auto anchor = ui::detail::AnchorFunctionOf(settings.anchor)) transform.SetAnchorFunction(std::move(anchor));
  if (settings.hasPosition)
    transform.SetPosition2D(settings.position.x, settings.position.y, settings.position.z);
  else if (settings.hasLocalPosition)
    transform.SetLocalPosition2D(settings.localPosition.x, settings.localPosition.y, settings.localPosition.z);
  if (settings.hasScale)
    transform.SetScale2D(settings.scale.x, settings.scale.y);
  else if (settings.hasLocalScale)
    transform.SetLocalScale2D(settings.localScale.x, settings.localScale.y);
}
} // namespace

float UI::ParseFloat(const std::string& value) {
  std::istringstream stream(value);
  stream.imbue(std::locale::classic());
  float result = 0;
  if (!(stream >> result)) {
    PrintError(msg::floatPrefix + value + msg::quoteEnd);
    return 0;
  }
  return result;
}

bool UI::CheckParamCount(int given, int needed, const std::string& key) {
  if (given >= needed) return true;
  PrintError(msg::paramsPrefix + ToLower(key) + msg::paramsMiddle + std::to_string(given) + msg::paramsGiven +
             std::to_string(needed) + msg::paramsNeeded);
  return false;
}

void UI::LoadFromString(const std::string& text, sptr<Canvas*> parentCanvas) {
  sptr<Canvas*> canvas = parentCanvas;
  if (canvas == nullptr) canvas = Zel::GetBoundCanvas();
  if (canvas == nullptr && Zel::mainCamera != nullptr) canvas = Zel::mainCamera->GetCanvas();
  if (canvas == nullptr) {
    PrintError(msg::noCanvas);
    return;
  }
  sptr<Canvas*> previous = Zel::GetBoundCanvas();
  Zel::BindCanvas(canvas);

  std::vector<ElementDesc> list = Parse(text);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& type = list[i].type;
    if (type == "canvas")
      PrintError(msg::noCanvasParser);
    else if (type == "panel")
      BuildPanel(list, static_cast<int>(i));
    else if (type == "text")
      BuildText(list, static_cast<int>(i));
  }
  Zel::BindCanvas(previous);
}

sptr<Object2D*> UI::GetElement(const std::string& name) const {
  auto it = elements.find(name);
  return it == elements.end() ? sptr<Object2D*>() : it->second;
}

sptr<Object2D*> UI::BuildPanel(std::vector<ElementDesc>& list, int index) {
  ElementDesc& element = list[static_cast<size_t>(index)];
  ElementSettings settings;
  if (!ui::detail::CollectSettings(element, ElementKind::Panel, settings)) return {};

  sptr<Material*> material(new Material(GetPipeline("sprite")));
  if (!settings.image.empty()) {
    TextureSettings textureSettings;
    textureSettings.addressModeU = 2;
    textureSettings.addressModeVW = 2;
    sptr<Texture*> texture =
        Resources::Load_Texture(settings.image, settings.pointFilter ? 0 : 1, &textureSettings);
    if (texture != nullptr) material->SetTexture("mainTex", texture, true);
  }
  sptr<Object2D*> object = Object2D::CreateSprite(material);
  AttachToParent(element, object, list);
  if (!element.name.empty()) object->SetName(element.name);
  ApplyLayout(object->transform2D, settings);
  return Finish(element, object);
}

sptr<Object2D*> UI::BuildText(std::vector<ElementDesc>& list, int index) {
  ElementDesc& element = list[static_cast<size_t>(index)];
  ElementSettings settings;
  if (!ui::detail::CollectSettings(element, ElementKind::Text, settings)) return {};

  sptr<Object2D*> object = Object2D::Create(element.name.empty() ? std::string("unnamed object") : element.name);
  AttachToParent(element, object, list);
  sptr<FontRenderer*> renderer = object->AddComponent<FontRenderer>();
  renderer->SetFont(GetDefaultFont());
  renderer->SetAlignment(settings.horizontal, settings.vertical);
  renderer->text = settings.text;
  renderer->UpdateMesh();
  ApplyLayout(object->transform2D, settings);
  return Finish(element, object);
}

sptr<Object2D*> UI::Finish(ElementDesc& element, sptr<Object2D*> object) {
  element.built = object;
  if (elements.contains(element.name)) PrintError(msg::duplicatePrefix + element.name + msg::duplicateSuffix);
  elements.emplace(element.name, object);
  return object;
}

void UI::AttachToParent(const ElementDesc& element, sptr<Object2D*> object, std::vector<ElementDesc>& list) {
  if (element.parent < 0 || static_cast<size_t>(element.parent) >= list.size()) return;
  const auto& built = list[static_cast<size_t>(element.parent)].built;
  // A parent that was not built holds an empty handle: the child stays on the chosen canvas.
  if (const auto* parentObject = std::get_if<sptr<Object2D*>>(&built)) {
    if (*parentObject != nullptr) object->transform2D.SetParent(&(*parentObject)->transform2D);
  } else if (const auto* canvas = std::get_if<sptr<Canvas*>>(&built); canvas && *canvas != nullptr) {
    if (object->transform2D.canvas != nullptr) object->transform2D.canvas->RemoveChild(object);
    (*canvas)->AddChild(object);
  }
}

} // namespace zel
