// The engine's built-in console commands: help and facts, configuration,
// engine settings, windows, resources, scene objects and process control;
// the debug-view commands are in DebugViewCommands.cpp.
// Every handler reports through the print functions and returns nothing.
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/debug/Messages.h"
#include "Engine/debug/detail/DebugViewCommands.h"

#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/assets/pack/ResourcePack.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Config.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/platform/Numbers.h"
#include "Engine/render/Material.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/frame/RenderLists.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace zel::CommandConsole {

namespace msg = messages::debug;

namespace {

using Args = std::vector<std::string>;

// The longest title "setWindowTitle" sets; the command itself changes it.
uint8_t maxTitleLength = 128;

std::string JoinWords(const Args& args, size_t first = 0) {
  std::string text;
  for (size_t i = first; i < args.size(); ++i) {
    if (i > first) text += " ";
    text += args[i];
  }
  return text;
}

std::string Fixed6(double v) { return platform::FormatFixed(v, 6); }
std::string Bytes(uint64_t bytes) { return FormatBytes(bytes, 10000, 10000000, 10000000000ull); }

void Help(Args&) {
  auto table = Registry.find(currentContext);
  if (table == Registry.end()) return;
  for (const auto& [name, command] : table->second) {
    if (name == msg::hiddenCommand) continue;
    std::string line = "-" + name;
    for (const std::string& param : command.paramNames) line += " <" + param + ">";
    Print(line);
  }
}

void Moons(Args&) { Print(msg::moonsText); }

void ZelInfo(Args&) {
  std::string text = std::string(msg::zelinfoVersionPrefix) + msg::buildPlatform + msg::buildVersion +
                     msg::zelinfoVersionSuffix + "\n" + msg::zelinfoLove + "\n" + msg::zelinfoApi;
  const uint8_t api = vkContext.graphicsApi;
  text += api == 0 ? "Vulkan 1.1" : api == 1 ? "OpenGL 4.3" : "no renderer";
  if (api == 0) {
    text += std::string("\n") + msg::zelinfoGpu;
    text += std::string("\n") + msg::zelinfoStaging + Bytes(StagingSize());
    text += std::string("\n") + msg::zelinfoTextureStaging + Bytes(textureStagingBytes);
    text += std::string("\n") + msg::zelinfoLimits;
    text += std::string("\n") + msg::zelinfoUniformRange + Bytes(vkContext.deviceProperties.limits.maxUniformBufferRange);
  }
  Print(text);
}

void ConfigList(Args&) {
  std::string text = ColorTag(225, 151, 255, 255);
  for (const auto& [key, value] : Config::entries) text += "\n" + key + " = " + value;
  Print(text + ColorTag(1.0f, 1.0f, 1.0f, 1.0f));
}

void ConfigWrite(Args& args) {
  const std::string joined = JoinWords(args);
  const size_t equals = joined.find('=');
  if (args.empty() || equals == std::string::npos) {
    PrintError(msg::configWriteSyntax);
    return;
  }
  const std::string key = Trim(joined.substr(0, equals));
  const std::string value = Trim(joined.substr(equals + 1));
  // An empty key would write a line config.ini cannot read back.
  if (key.empty()) {
    PrintError(msg::configWriteEmptyKey);
    return;
  }
  Config::Set(key, value);
  PrintSuccess(msg::configWritten + key + " = " + value);
}

void ConfigRead(Args& args) {
  if (args.empty()) {
    PrintError(msg::configReadSyntax);
    return;
  }
  const std::string key = JoinWords(args);
  Print(key + " = " + Config::GetString(key));
}

void VSync(Args& args) {
  if (args.empty()) {
    Print(msg::vsyncArguments);
    return;
  }
  Graphics::SetVSync(StringToBool(args[0]));
}

void DoLighting(Args& args) {
  const bool on = args.empty() ? !Zel::IsLightingEnabled() : StringToBool(args[0]);
  Zel::SetLightingEnabled(on);
  Print(on ? msg::lightingEnabled : msg::lightingDisabled);
}

void OverrideFaceCull(Args& args) {
  if (args.empty()) {
    Print(msg::faceCullArguments);
    return;
  }
  struct Mode {
    const char* word;
    int32_t value;
    const char* confirmation;
  };
  static constexpr Mode modes[] = {
      {"front", 1, "Set face cull override to front."},
      {"back", 2, "Set face cull override to back."},
      {"front_back", 3, "Set face cull override to front and back."},
      {"none", 0, "Set face cull override to none."},
      {"normal", INT_MAX, "Set face cull override to normal (no override)."},
  };
  for (const Mode& mode : modes) {
    if (args[0] != mode.word) continue;
    Graphics::SetFaceCullOverride(mode.value);
    Print(mode.confirmation);
    return;
  }
  PrintError(msg::faceCullUnknown);
}

void Culling(Args& args) {
  if (CheckArgCount(args, 1)) cullingEnabled = StringToBool(args[0]);
}

void FpsLimit(Args& args) {
  if (!CheckArgCount(args, 1)) return;
  int n = GetArgInt(args, 0, 1500);
  if (n <= 0) n = 1000000;
  frameInterval = 1.0 / n;
  PrintSuccess(msg::fpsCapSet + std::to_string(n));
}

void Timescale(Args& args) {
  const float v = std::clamp(GetArgFloat(args, 0, 1), 0.0f, 99999.0f);
  Print(msg::timescaleSet + Fixed6(v));
  timeScale = v;
}

void Fov(Args& args) {
  const float v = GetArgFloat(args, 0, 60);
  if (Zel::mainCamera == nullptr) {
    PrintError(msg::noMainCamera);
    return;
  }
  Print(msg::fovSet + Fixed6(v));
  Zel::mainCamera->SetFov(v);
}

void UiScale(Args& args) {
  if (CheckArgCount(args, 1)) Zel::SetUIScale(GetArgFloat(args, 0, 1));
}

void ShowDebug(Args& args) {
  Debug::overlayVisible = args.empty() ? !Debug::overlayVisible : StringToBool(args[0]);
  Print(Debug::overlayVisible ? msg::debugShown : msg::debugHidden);
}

void SetWindowDimensions(Args& args) {
  const int width = GetArgInt(args, 0, 1920);
  const int height = GetArgInt(args, 1, 1080);
  const int id = GetArgInt(args, 2, 0);
  if (width <= 0) return PrintError(std::to_string(width) + msg::tooLowSuffix);
  if (height <= 0) return PrintError(std::to_string(height) + msg::tooLowSuffix);
  Window* window = Graphics::FindWindow(id);
  if (!window) return PrintError(msg::windowIdInvalidBegin + std::to_string(id) + msg::windowIdInvalidEnd);
  if (window->fullscreen) return PrintError(msg::resizeFullscreen);
  window->SetSize(width, height);
  Print(msg::dimensionsSet + std::to_string(width) + "x" + std::to_string(height));
}

void SetWindowTitle(Args& args) {
  if (args.empty()) return PrintError(msg::titleArguments);
  const std::string& first = args[0];
  const size_t start = first.find_first_not_of(" \t\n\r\f\v");
  const bool hasId = start != std::string::npos && std::isdigit(static_cast<unsigned char>(first[start]));
  const unsigned id = hasId ? GetArgUnsignedInt(args, 0, 0) : 0;
  const std::string title = JoinWords(args, hasId ? 1 : 0);
  Window* window = id <= INT32_MAX ? Graphics::FindWindow(static_cast<int>(id)) : nullptr;
  if (!window) return PrintError(msg::titleWindowInvalid);
  if (title.size() <= maxTitleLength) {
    window->SetTitle(title);
  } else if (maxTitleLength == 128) {
    PrintError(msg::titleTooLong128);
    maxTitleLength = 255;
  } else if (maxTitleLength == 255) {
    PrintError(msg::titleTooLong255);
    maxTitleLength = 0;
    window->SetTitle("");
  } else {
    PrintError(msg::titleIgnored);
  }
}

void Fullscreen(Args& args) {
  Window* main = Graphics::FindWindow(0);
  const bool request = GetArgBool(args, 0, !(main && main->fullscreen));
  Graphics::SetFullscreen(request, 0);
  PrintSuccess(request ? msg::fullscreenSet : msg::windowedSet);
}

void ListResources(Args& args) {
  // The words name the folder from the pack's root. A leading '/' would make
  // an empty first component, which matches no record: nothing but the root
  // could ever be listed.
  const std::string path = JoinWords(args);
  std::string text;
  for (const ResourceEntry& entry : Resources::ListFolder(path, false)) {
    text += "\n" + (entry.isFile ? ColorTag(62, 159, 224, 255) : ColorTag(224, 143, 62, 255)) + "] " + entry.name;
  }
  Print(text + ColorTag(1.0f, 1.0f, 1.0f, 1.0f));
}

void LoadTexture(Args& args) {
  if (args.empty()) return PrintError(msg::loadTextureArguments);
  const std::string path = JoinWords(args);
  if (!Resources::Exists(path)) return PrintError(msg::loadTextureMissing);
  sptr<Texture*> texture = Resources::Load_Texture(path, 1, nullptr);
  if (texture == nullptr) return PrintError(msg::loadTextureFailed);
  if (texturePreview == nullptr) {
    sptr<Canvas*> previous = Zel::GetBoundCanvas();
    Zel::BindCanvas(canvas);
    sptr<Material*> material(new Material(GetPipeline(msg::previewPipeline)));
    material->SetTexture("mainTex", texture, true);
    texturePreview = Object2D::CreateSprite(material);
    Transform2D& t = texturePreview->transform2D;
    t.SetPosition2D(0, 0, 200);
    texturePreview->renderLayers = Debug::debugRenderLayer;
    t.SetAnchorType(AnchorType::TopRight);
    t.SetOriginPreset(AnchorType::TopRight);
    t.SetAxisFlags(false, false);
    Zel::BindCanvas(previous);
  } else if (Renderer2D* renderer = texturePreview->GetRenderer(0)) {
    if (sptr<Material*> material = renderer->GetMaterial(); material != nullptr)
      material->SetTexture("mainTex", texture, true);
  }
  texturePreview->transform2D.SetScale2D(static_cast<float>(texture->width) / static_cast<float>(texture->height), 1);
}

void SetScaleMode(Args& args) {
  if (args.size() < 2) return PrintError(msg::canvasArguments);
  Scene* scene = Zel::GetBoundScene();
  if (!scene) return;
  const long long index = GetArgLong(args, 0, -1);
  if (index < 0 || index >= static_cast<long long>(scene->canvases.size()) || scene->canvases[index] == nullptr)
    return PrintError(msg::canvasIndexRange);
  static constexpr const char* names[] = {"Pixel_Perfect",        "Stretch_XY",           "Stretch_X_Crop_Y",
                                          "Stretch_Y_Crop_X",     "Stretch_X_Preserve_Y", "Stretch_Y_Preserve_X",
                                          "Stretch_XY_Preserve_Aspect", "None"};
  for (uint8_t mode = 0; mode < std::size(names); ++mode) {
    if (args[1] != names[mode]) continue;
    scene->canvases[index]->SetScaleMode(mode, -1, -1);
    PrintSuccess("Set canvas " + args[0] + "'s scaling mode to '" + args[1] + "'");
    return;
  }
  PrintError("'" + args[1] + msg::canvasModeUnknownEnd);
}

void SetPosition(Args& args) {
  Scene* scene = Zel::GetBoundScene();
  if (!scene) return PrintError(msg::noSceneSelected);
  const long long index = GetArgLong(args, 0, -1);
  if (index < 0 || index >= static_cast<long long>(scene->objects.size()) || scene->objects[index] == nullptr)
    return PrintError(msg::objectIndexRange);
  Transform& t = *scene->objects[index]->transform;
  const float x = GetArgFloat(args, 1, t.GetPositionX());
  const float y = GetArgFloat(args, 2, t.GetPositionY());
  const float z = GetArgFloat(args, 3, t.GetPositionZ());
  t.SetPosition(x, y, z);
  PrintSuccess("Set object[" + std::to_string(index) + "]'s position to " + t.GetPosition().ToString());
}

void Quit(Args&) {
  Print(msg::quitting);
  if (Zel::engineShutDown) Zel::engineShutDown();
  std::exit(0);
}

void Crash(Args&) { FatalError(msg::crashMessage); }

} // namespace

void RegisterBuiltinCommands() {
  std::vector<std::string> tokens;
  tokens.reserve(20);
  struct Entry {
    const char* usage;
    CommandHandler handler;
    const char* context;
  };
  const Entry table[] = {
      {"moons", Moons, ""},
      {"setScaleMode <canvasIndex> <[Pixel_Perfect][Stretch_XY][Stretch_X_Crop_Y][Stretch_Y_Crop_X]"
       "[Stretch_X_Preserve_Y][Stretch_Y_Preserve_X][Stretch_XY_Preserve_Aspect][None]>",
       SetScaleMode, "zel_canvas"},
      {"setPosition <id> <x=current> <y=current> <z=current>", SetPosition, "zel_obj3d"},
      {"quit", Quit, ""},
      {"configList", ConfigList, ""},
      {"configWrite <key=val>", ConfigWrite, ""},
      {"configRead", ConfigRead, ""},
      {"ls-resources <path>", ListResources, ""},
      {"zelinfo", ZelInfo, ""},
      {"load_Texture <resourcePath>", LoadTexture, ""},
      {"help", Help, ""},
      {"fov <fov>", Fov, ""},
      {"timescale <value>", Timescale, ""},
      {"setWindowDimensions <width> <height> <windowID>", SetWindowDimensions, ""},
      {"setWindowTitle <windowID> <title>", SetWindowTitle, ""},
      {"crash", Crash, ""},
      {"overrideFaceCull <cullmode>", OverrideFaceCull, ""},
      {"doLighting <on/off>", DoLighting, ""},
      {"vsync <on/off>", VSync, ""},
      {"showMeshBounds <on/off>", detail::ShowMeshBounds, ""},
      {"showLightBounds <on/off>", detail::ShowLightBounds, ""},
      {"culling <on/off>", Culling, ""},
      {"showOctreeTransform <on/off>", detail::ShowOctreeTransform, ""},
      {"fullscreen <on/off>", Fullscreen, ""},
      {"fpsLimit <int>", FpsLimit, ""},
      {"showDebug <on/off>", ShowDebug, ""},
      {"uiScale <value>", UiScale, ""},
  };
  for (const Entry& e : table) RegisterCommand(tokens, e.usage, e.handler, e.context);
}

} // namespace zel::CommandConsole
