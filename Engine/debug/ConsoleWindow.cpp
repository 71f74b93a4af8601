// The in-window console (see CommandConsole.h): its canvas and display objects
// on the debug camera, the per-frame step and opening and closing, which
// block and release the main window's input.
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/debug/Messages.h"

#include "Engine/core/Registries.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/Transform2D.h"
#include "Engine/vulkan/Graphics.h"
#include "Engine/vulkan/PipelineRegistry.h"
#include "Engine/vulkan/Window.h"
#include "Engine/vulkan/WindowInput.h"

#include <GLFW/glfw3.h>

namespace zel::CommandConsole {

namespace msg = messages::debug;

bool isOpen = false;
bool allowToggle = true;
std::string inputLine;
int32_t historyCursor = -1;
sptr<Canvas*> canvas;
sptr<Object2D*> inputBackground;
sptr<Object2D*> outputBackground;
sptr<Object2D*> promptObject;
sptr<FontRenderer*> promptRenderer;
sptr<Object2D*> outputObject;
sptr<FontRenderer*> outputRenderer;
sptr<Object2D*> texturePreview;

namespace {
WindowInput* MainInput() {
  Window* main = Graphics::FindWindow(0);
  return main ? &main->input : nullptr;
}

void SetText(FontRenderer& renderer, const std::string& text) {
  renderer.text = text;
  if (renderer.renderer) renderer.UpdateMesh();
}

sptr<FontRenderer*> AddText(Object2D& object, float size, uint8_t vertical) {
  sptr<FontRenderer*> renderer = object.AddComponent<FontRenderer>();
  renderer->text.clear();
  renderer->SetFont(Debug::debugFont);
  renderer->SetAlignment(0, vertical);
  renderer->size = size;
  if (renderer->font != nullptr) renderer->UpdateMesh();
  return renderer;
}

std::string JoinedOutput() {
  std::string text;
  for (uint32_t i = 0; i < output.Count(); ++i) {
    if (i > 0) text += "\n";
    text += output[i];
  }
  return text;
}
} // namespace

std::string PromptText() { return currentContext + msg::promptSuffix + inputLine; }

void SetOpen(bool open) {
  isOpen = open;
  if (canvas != nullptr) canvas->SetEnabled(open);
  WindowInput* input = MainInput();
  if (input) input->inputBlocked = open;
  historyCursor = -1;
  Window* main = Graphics::FindWindow(0);
  if (open) {
    if (main && main->handle) glfwSetInputMode(main->handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    Debug::overlayVisible = false;
  } else {
    if (main && main->handle && !main->input.cursorEnabled)
      glfwSetInputMode(main->handle, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    Debug::overlayVisible = true;
  }
}

void Update() {
  if (Input::KeyPressedUnblocked(Keys::Grave, 0) && allowToggle) isOpen = !isOpen;
  WindowInput* input = MainInput();
  // Without the console canvas (no CommandConsole_Init) the block tells the shown state.
  const bool shown = canvas != nullptr ? canvas->IsEnabled() : input && input->inputBlocked;
  if (shown != isOpen) {
    SetOpen(isOpen);
    if (input) input->inputBlockedLastFrame = !isOpen;
  } else if (input) {
    input->inputBlockedLastFrame = isOpen;
  }

  if (isOpen) {
    Input::ApplyTypedTextUnblocked(inputLine, 0);
    bool changed = false;
    if (Input::KeyPressedUnblocked(Keys::Up, 0) && historyCursor < static_cast<int32_t>(history.Count()) - 1) {
      historyCursor += 1;
      changed = true;
    }
    if (Input::KeyPressedUnblocked(Keys::Down, 0) && historyCursor >= 0) {
      historyCursor -= 1;
      changed = true;
    }
    if (changed)
      inputLine = historyCursor == -1 ? std::string() : history[history.Count() - 1 - static_cast<uint32_t>(historyCursor)];
    if (Input::KeyPressedUnblocked(Keys::Enter, 0)) {
      outputDirty = true;
      const std::string line = inputLine;
      AddOutputLine(msg::echoPrefix + line);
      Execute(line);
      history.Push(line);
      inputLine.clear();
      historyCursor = -1;
    }
    const std::string prompt = PromptText();
    if (promptRenderer != nullptr && promptRenderer->text != prompt) SetText(*promptRenderer, prompt);
    if (outputDirty && outputRenderer != nullptr) {
      outputDirty = false;
      SetText(*outputRenderer, JoinedOutput());
    }
  }

  RunFrameloopFunctions();
}

} // namespace zel::CommandConsole

void CommandConsole_Init() {
  using namespace zel;
  using namespace zel::CommandConsole;
  Scene* previousScene = Zel::GetBoundScene();
  Zel::BindScene(Debug::DebugScene);
  Zel::BindCanvas(Debug::debugCamera->GetCanvas());
  canvas = Canvas::Create(1, 1920, 1080);
  sptr<Canvas*> previousCanvas = Zel::GetBoundCanvas();
  Zel::BindCanvas(canvas);

  sptr<Material*> background(new Material(GetPipeline(msg::backgroundPipeline)));
  background->SetPushConstantColor("color", Vector4{0, 0, 0, 0.8f});

  inputBackground = Object2D::CreateSprite(background);
  inputBackground->renderLayers = Debug::debugRenderLayer;
  inputBackground->SetName(msg::inputBackgroundName);
  Transform2D& inputT = inputBackground->transform2D;
  inputT.SetScale2D(2 * canvas->aspect, 0.2f);
  inputT.SetOrigin2D(0, -0.5f);
  inputT.SetAnchorFunction(AnchorBottomMiddle);
  inputT.SetScaleFunction(ScaleModeStretchX);
  inputT.SetPosition2D(0, 0, 0);

  outputBackground = Object2D::CreateSprite(background);
  outputBackground->renderLayers = Debug::debugRenderLayer;
  Transform2D& outputT = outputBackground->transform2D;
  outputT.SetAnchorFunction(AnchorMiddle);
  outputT.SetScaleFunction(ScaleModeStretchXY);
  outputT.SetScale2D(2 * canvas->aspect, 2);
  outputT.SetOrigin2D(0, 0);
  outputT.SetPosition2D(0, 0, 0);

  promptObject = Object2D::Create("unnamed object");
  promptObject->renderLayers = Debug::debugRenderLayer;
  Transform2D& promptT = promptObject->transform2D;
  promptT.SetScale2D(0.2f, 0.2f);
  promptT.SetOrigin2D(-0.5f, -0.5f);
  promptT.SetPosition2D(0.01f, 0.06f, 1);
  promptT.SetAnchorFunction(AnchorBottomLeft);
  promptT.SetScaleFunction(ScaleModeFixed);
  promptRenderer = AddText(*promptObject, 0.6f, 2);

  outputObject = Object2D::Create("unnamed object");
  outputObject->renderLayers = Debug::debugRenderLayer;
  Transform2D& outT = outputObject->transform2D;
  outT.SetOrigin2D(-0.5f, -0.5f);
  outT.SetScale2D(0.2f, 0.2f);
  outT.SetPosition2D(-0.03f, 0.2f, 0);
  outT.SetAnchorFunction(AnchorBottomLeft);
  outT.SetScaleFunction(ScaleModeFixed);
  outputRenderer = AddText(*outputObject, 0.3f, 0);

  Zel::BindCanvas(previousCanvas);
  Zel::BindScene(previousScene);
  SetOpen(false);
  RegisterBuiltinCommands();
}

void CommandConsole_Shutdown() {
  using namespace zel::CommandConsole;
  texturePreview.Delete();
  promptRenderer = nullptr;
  outputRenderer = nullptr;
  promptObject.Delete();
  outputObject.Delete();
  inputBackground.Delete();
  outputBackground.Delete();
  canvas.Delete();
  isOpen = false;
}
