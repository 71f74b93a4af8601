// The console pixel-test application: a camera clears the main window to a
// known blue; the scenario opens the console with the injected grave-accent
// key, types "echo hi", presses Enter, probes the window, closes the console
// and checks that the main window's input is given back.
#include "Engine/engine/Input.h"
#include "Engine/core/Log.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "tests/support/EngineHarness.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace zel;
using zel::test::harness::Probe;
using zel::test::harness::Say;
using zel::test::harness::Scenario;

sptr<Camera*> camera;

void Echo(std::vector<std::string>& args) { CommandConsole::Print("echo says: " + (args.empty() ? "" : args[0])); }

void Key(int glfwKey, bool down) { Input::Inject::KeyState(glfwKey, down); }
void TypeText(const std::string& text) {
  for (char c : text) {
    const int key = c == ' ' ? GLFW_KEY_SPACE : GLFW_KEY_A + (c - 'a');
    Input::Inject::KeyEvent(0, key, GLFW_PRESS);
    Input::Inject::KeyEvent(0, key, GLFW_RELEASE);
  }
}

// Probes a grid over the left part of the output panel, where the newest lines
// stand in the harness's small window.
void ProbeTextArea(const std::string& prefix) {
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 12; ++j)
      Probe(prefix + std::to_string(i) + "_" + std::to_string(j), vkContext.mainWindow, 0.1f + 0.02f * i,
            0.02f + 0.04f * j);
}

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["console"] = {[] {
                    camera = Camera::Create(320, 240, 0);
                    camera->clearColor = {0.25f, 0.5f, 0.75f, 1};
                    camera->SetRenderTargetWindow(0);
                    CommandConsole::AddCommand("echo <word>", Echo);
                  },
                  [](int frame) {
                    Window* main = vkContext.mainWindow;
                    switch (frame) {
                    case 2: Probe("closed", main, 0.5f, 0.5f); Key(GLFW_KEY_GRAVE_ACCENT, true); break;
                    case 3:
                      Say(std::string("open ") + (CommandConsole::isOpen ? "yes" : "no"));
                      Say(std::string("blocked ") + (main->input.inputBlocked ? "yes" : "no"));
                      Key(GLFW_KEY_GRAVE_ACCENT, false);
                      TypeText("echo hi");
                      break;
                    case 4: Say("prompt " + CommandConsole::PromptText()); Key(GLFW_KEY_ENTER, true); break;
                    case 5: Key(GLFW_KEY_ENTER, false); break;
                    case 9: {
                      const uint32_t n = CommandConsole::output.Count();
                      Say("output " + CommandConsole::output[n - 2] + " | " + CommandConsole::output[n - 1]);
                      Probe("panel", main, 0.8f, 0.5f);
                      Probe("prompt bar", main, 0.8f, 0.9f);
                      ProbeTextArea("text");
                      if (const char* shot = std::getenv("ZEL_SCREENSHOT"))
                        zel::test::harness::SaveScreenshot(main, shot);
                      Key(GLFW_KEY_GRAVE_ACCENT, true);
                      break;
                    }
                    case 10: Key(GLFW_KEY_GRAVE_ACCENT, false); Key(GLFW_KEY_W, true); break;
                    case 11:
                      Say(std::string("after close open ") + (CommandConsole::isOpen ? "yes" : "no"));
                      Say(std::string("w held ") + (Input::KeyHeld(Keys::W, 0) ? "yes" : "no"));
                      break;
                    case 14: Probe("reopened", main, 0.8f, 0.5f); return false;
                    default: break;
                    }
                    return true;
                  },
                  [] { camera = nullptr; }};
  // Process control through the typed line, as the console runs it.
  s["quit"] = {nullptr, [](int frame) {
                 if (frame == 3) CommandConsole::Execute("quit");
                 return true;
               }};
  // The pack's folders listed and an image of it shown, through the typed lines.
  s["resources"] = {nullptr, [](int frame) {
                      if (frame == 3) {
                        for (const char* line : {"ls-resources", "ls-resources .engine", "load_Texture",
                                                 "load_Texture no such image.png", "load_Texture fink.png"})
                          CommandConsole::Execute(line);
                      }
                      if (frame == 6) {
                        Say("done");
                        return false;
                      }
                      return true;
                    }};
  s["crash"] = {nullptr, [](int frame) {
                  if (frame == 3) CommandConsole::Execute("crash");
                  return true;
                }};
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
