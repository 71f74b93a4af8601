// The viewer's end-to-end driver: the viewer (linked as a library) started
// as the product starts it, with the dialogs scripted and input injected,
// following a script given as the only argument. Lines report on standard
// output with "app: " (engine harness format).
//
// Script, one step a line ('#' starts a comment):
//   answer <path>          queue an answer of the file chooser ("answer" alone: cancel)
//   system-dialogs         (anywhere) use the system's dialogs, zenity from PATH, instead
//                          of the scripted ones; "answer" lines then do nothing
//   wait <frames>          let frames run
//   command <line>         run a console line
//   key <glfw key> down|up / button <0..2> down|up / pointer <x> <y>   inject input
//   button-event <0..2> press|release  inject a mouse-button event on the main window
//                          (several before one wait: a click shorter than a frame)
//   scroll <steps>         inject a scroll event on the main window
//   touch <path>           set a file's write time to now
//   write <path> <text>    replace a file's content ("\n" in the text is a line feed)
//   copy <from> <to>       copy a file over another
//   probe <name> <fx> <fy> report the window's pixel at fractions of its size
//   screenshot <file>      write the window's pixels as a PNG file
//   brightness <name> <fx0> <fy0> <fx1> <fy1>  report how many pixels of that rectangle
//                          (fractions of the window) are dark (no channel above 40) and
//                          light (a channel of 100 or more): "app: brightness <name> <dark>
//                          <light> <all>"
//   palettes <palette> <fade palette> <fade> <effect A> <effect B>
//   screen <index>         show a screen of the loaded room
//   index <position>       set the palette list position (as the palette stepper does)
//   state                  report the viewer's state (title, room, screen, palettes,
//                          toggles, number boxes, fade sliders, fade values, water
//                          level, UI scale, room camera position, both cameras'
//                          order of transparent draws, console window)
//   pointer-on <target> [x y]  move the pointer onto a widget: "element:<layout name>",
//                          "box:<0..3>" (palette, fade palette, effect A, effect B) or
//                          "slider:<screen>"; x and y in the widget's own units (0 0 its
//                          centre, -0.5 and 0.5 its edges)
//   probe-on <name> <target> [x y]  probe the window's pixel at that point of a widget
//   type <text>            type the characters (digits, letters, '-') as key presses
//   press <glfw key>       one key press event (Enter 257, Backspace 259, Escape 256)
//   fade <screen> <value>  set a screen's fade slider
//   colourings             report how many times the room plane's colouring was rendered
//   backdrop               report whether the room camera starts from the colouring (1) or
//                          draws it as a plane (0)
//   passes                 report the render passes the last frame recorded
//   overlay                report the debug overlay's tracked values, one line each
//   memory                 report the resident memory and the heap's bytes in use (kB) and
//                          the GPU memory counters (bytes)
//   rooms <file>           load every room listed in the file (region, room, folder per line)
//   quit
//   exit-now               end the process at once, without shutdown (under a heap
//                          profiler, what is live at this step shows as leaked)
// Every chooser call and message box is reported as "app: chooser <title> | <folder>"
// and "app: box <caption> | <text>". The script ends in a quit; a run that
// outlives its frame limit reports "gave up".
//
// The engine's clock advances 1/60 s a frame whatever the frame really took,
// so timed behaviour (hold-repeat, fades, pulses) plays the same on a loaded
// machine as on an idle one.
#include "Engine/core/Callbacks.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/engine/Input.h"
#include "Engine/frame/Render.h"
#include "Engine/core/Zel.h"
#include "Engine/debug/CommandConsole.h"
#include "Engine/debug/Debug.h"
#include "Engine/platform/Dialogs.h"
#include "Engine/platform/Numbers.h"
#include "Engine/platform/Platform.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/VulkanContext.h"
#include "Engine/vulkan/Window.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/ui/UI.h"
#include "rwfiles/Room.h"
#include "tests/support/EngineHarness.h"
#include "viewer/Rain.h"
#include "viewer/Slider.h"
#include "viewer/TextInput.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <malloc.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zel::test::harness::Say;

constexpr int frameLimit = 4000;

// The frame loop reads its clock twice a frame: two half steps make 1/60 s.
double StepClock() {
  static double now = 0;
  now += 1.0 / 120.0;
  return now;
}

class ReportingDialogs final : public zel::platform::DialogBackend {
public:
  std::deque<fs::path> answers;
  void ShowError(const std::string& text, const std::string& caption) override {
    Say("box " + caption + " | " + text);
  }
  fs::path ChooseFile(const zel::platform::FileDialogRequest& request) override {
    Say("chooser " + request.title + " | " + request.defaultFolder.string());
    if (answers.empty()) return {};
    fs::path answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

ReportingDialogs dialogs;
std::vector<std::string> script;
size_t next = 0;
int waitUntil = 0;
int frame = 0;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The line after its first `words` words.
std::string Rest(const std::string& line, size_t words) {
  size_t at = 0;
  for (size_t i = 0; i < words && at != std::string::npos; ++i) {
    at = line.find_first_not_of(' ', at);
    if (at != std::string::npos) at = line.find(' ', at);
  }
  if (at != std::string::npos) at = line.find_first_not_of(' ', at);
  return at == std::string::npos ? std::string() : line.substr(at);
}

float Number(const std::string& text) { return zel::platform::ParseFloat(text).value_or(0); }
int Integer(const std::string& text) { return static_cast<int>(zel::platform::ParseInteger(text).value_or(0)); }

void RunCommand(const std::string& line) {
  if (Words(line).empty()) return;
  zel::CommandConsole::Execute(line);
}

void ReportState() {
  rain::Rain& viewer = *rain::application;
  zel::Window* window = Zel::GetWindow(0);
  Say("title " + (window ? window->GetTitle() : std::string()));
  Say("room " + (viewer.room.Get() ? viewer.room->name : std::string("none")));
  Say("screen " + std::to_string(viewer.screenIndex));
  Say("palette index " + std::to_string(viewer.paletteIndex) + " fade index " +
      std::to_string(viewer.fadePaletteIndex));
  if (zel::sptr<zel::Material*> m = viewer.RoomMaterial(); m.Get() && m->GetPipeline())
    Say("fade factor " + zel::platform::FormatShortest(m->GetPushConstantFloat("fadePaletteFactor")) +
        " effects " + std::to_string(m->GetPushConstantInt("effectA")) + " " +
        std::to_string(m->GetPushConstantInt("effectB")));
  Say(std::string("console ") + (zel::CommandConsole::isOpen ? "open" : "closed"));
  Say("toggles filter " + std::to_string(viewer.filterToggle) + " neuron " + std::to_string(viewer.neuronToggle));
  const rain::FadePanel& panel = viewer.fadePanel;
  std::string boxes;
  for (const rain::TextInput* box : {panel.paletteBox, panel.fadePaletteBox, panel.effectABox, panel.effectBBox})
    boxes += " [" + (box ? box->text : std::string("none")) + "]";
  Say("boxes" + boxes);
  std::string sliders;
  for (const rain::FadeSlot& slot : panel.slots)
    sliders += " " + zel::platform::FormatFixed(slot.slider ? slot.slider->GetValue() : -1.0f, 3);
  Say("sliders" + sliders + (viewer.draggedSlider ? " dragging" : ""));
  std::string fades;
  for (const rain::FadeSlot& slot : viewer.fadePanel.slots) fades += " " + zel::platform::FormatShortest(slot.value);
  Say("fade values" + fades);
  if (viewer.room.Get()) Say("water level " + std::to_string(viewer.room->geometry.waterLevel));
  Say("ui scale " + zel::platform::FormatShortest(viewer.uiScale) + " engine " +
      zel::platform::FormatShortest(zel::uiReferenceHeight / zel::uiBaseReferenceHeight));
  if (viewer.roomCamera.Get())
    Say("camera " + zel::platform::FormatShortest(viewer.roomCamera->GetPosition().x) + " " +
        zel::platform::FormatShortest(viewer.roomCamera->GetPosition().y));
  if (viewer.roomCamera.Get() && viewer.uiCamera.Get())
    Say("transparent order " + std::to_string(viewer.roomCamera->transparencySortMode) + " " +
        std::to_string(viewer.uiCamera->transparencySortMode));
  const zel::Vector4 clear = viewer.roomCamera.Get() ? viewer.roomCamera->clearColor : zel::Vector4();
  Say("clear " + std::to_string(static_cast<int>(clear.x * 255 + 0.5f)) + " " +
      std::to_string(static_cast<int>(clear.y * 255 + 0.5f)) + " " +
      std::to_string(static_cast<int>(clear.z * 255 + 0.5f)));
}

// The object a pointer-on target names; empty when there is none.
zel::sptr<zel::Object2D*> TargetObject(const std::string& target) {
  rain::Rain& viewer = *rain::application;
  const size_t colon = target.find(':');
  const std::string kind = target.substr(0, colon);
  const std::string name = colon == std::string::npos ? std::string() : target.substr(colon + 1);
  if (kind == "element" && viewer.ui.Get()) return viewer.ui->GetElement(name);
  const rain::FadePanel& panel = viewer.fadePanel;
  if (kind == "box") {
    const rain::TextInput* boxes[] = {panel.paletteBox, panel.fadePaletteBox, panel.effectABox, panel.effectBBox};
    const int i = Integer(name);
    if (i >= 0 && i < 4 && boxes[i]) return boxes[i]->background;
  }
  if (kind == "slider") {
    const int i = Integer(name);
    if (i >= 0 && i < static_cast<int>(panel.slots.size()) && panel.slots[static_cast<size_t>(i)].slider)
      return panel.slots[static_cast<size_t>(i)].slider->track;
  }
  return zel::sptr<zel::Object2D*>();
}

// The point (x, y) of the target's own units in window units (origin top-left); false without the target.
bool TargetPoint(const std::string& target, float x, float y, zel::Vector2& out) {
  zel::sptr<zel::Object2D*> object = TargetObject(target);
  zel::Window* window = Zel::GetWindow(0);
  if (!object.Get() || !object->transform2D.canvas || !window) {
    Say("no target " + target);
    return false;
  }
  const zel::Vector3 p = object->transform->worldMatrix * zel::Vector3(x, y, 0);
  const zel::Vector2 size = object->transform2D.canvas->size;
  const float nx = p.x / (size.x / 2), ny = p.y / (size.y / 2);
  out = zel::Vector2((nx + 1) / 2 * window->size.x, (1 - ny) / 2 * window->size.y);
  return true;
}

void PointerOn(const std::string& target, float x, float y) {
  zel::Vector2 at;
  if (TargetPoint(target, x, y, at)) zel::Input::Inject::CursorPosition(at.x, at.y);
}

void ProbeOn(const std::string& name, const std::string& target, float x, float y) {
  zel::Vector2 at;
  zel::Window* window = Zel::GetWindow(0);
  if (TargetPoint(target, x, y, at))
    zel::test::harness::Probe(name, zel::vkContext.mainWindow, at.x / window->size.x, at.y / window->size.y);
}

// One press event per character (digits, letters and '-' are their own GLFW keys).
void Type(const std::string& text) {
  for (char c : text) zel::Input::Inject::KeyEvent(0, std::toupper(static_cast<unsigned char>(c)), GLFW_PRESS);
}

// Moves a screen's fade slider; the panel's next update takes the value.
void SetFade(int screen, float value) {
  rain::Rain& viewer = *rain::application;
  if (screen < 0 || static_cast<size_t>(screen) >= viewer.fadePanel.slots.size()) return;
  rain::FadeSlot& slot = viewer.fadePanel.slots[static_cast<size_t>(screen)];
  if (slot.slider) slot.slider->SetValue(value);
  else Say("no slider " + std::to_string(screen));
}

void ReportBrightness(const std::vector<std::string>& w) {
  zel::Window* window = zel::vkContext.mainWindow;
  const float x0 = Number(w.at(2)), y0 = Number(w.at(3)), x1 = Number(w.at(4)), y1 = Number(w.at(5));
  auto count = [&](const std::function<bool(const zel::test::harness::Rgb&)>& accept) {
    return std::to_string(zel::test::harness::CountPixels(window, x0, y0, x1, y1, accept));
  };
  auto most = [](const zel::test::harness::Rgb& p) { return std::max({p.r, p.g, p.b}); };
  Say("brightness " + w.at(1) + " " + count([&](const auto& p) { return most(p) <= 40; }) + " " +
      count([&](const auto& p) { return most(p) >= 100; }) + " " + count([](const auto&) { return true; }));
}

void ReportMemory() {
  std::ifstream status("/proc/self/status");
  std::string rss = "unknown";
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) rss = Words(line).at(1);
  // The heap's bytes in use tell growth of live allocations from pages the allocator keeps.
  const struct mallinfo2 heap = mallinfo2();
  Say("memory rss " + rss + " heap " + std::to_string((heap.uordblks + heap.hblkhd) / 1024) + " allocated " + std::to_string(zel::Graphics::GetVramAllocated()) + " in use " +
      std::to_string(zel::Graphics::GetVramInUse()));
}

void ReportOverlay() {
  std::istringstream lines(zel::Debug::OverlayText());
  for (std::string line; std::getline(lines, line);) Say("overlay " + line);
  Say("overlay end");
}

// Loads each listed room ("<region> <room> [folder]") and reports the failures.
void LoadRooms(const fs::path& list) {
  std::ifstream in(list);
  int loaded = 0, failed = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w = Words(line);
    if (w.size() < 2) continue;
    rain::application->LoadRoom(w[0], w[1], 0, w.size() > 2 ? fs::path(Rest(line, 2)) : fs::path());
    if (rain::application->room.Get()) {
      ++loaded;
    } else {
      ++failed;
      Say("room failed " + line);
    }
  }
  Say("rooms loaded " + std::to_string(loaded) + " failed " + std::to_string(failed));
}

// Runs script steps until a wait or the end; false once the run should end.
bool Step() {
  if (frame < waitUntil) return true;
  while (next < script.size()) {
    const std::string& line = script[next++];
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#' || w[0] == "answer" || w[0] == "system-dialogs") continue;
    const std::string& op = w[0];
    if (op == "wait") {
      waitUntil = frame + Integer(w.at(1));
      return true;
    }
    if (op == "quit") return false;
    if (op == "exit-now") std::_Exit(0);
    if (op == "command") RunCommand(Rest(line, 1));
    else if (op == "key") zel::Input::Inject::KeyState(Integer(w.at(1)), w.at(2) == "down");
    else if (op == "button") zel::Input::Inject::MouseButtonState(Integer(w.at(1)), w.at(2) == "down");
    else if (op == "pointer") zel::Input::Inject::CursorPosition(Number(w.at(1)), Number(w.at(2)));
    else if (op == "button-event")
      zel::Input::Inject::MouseButtonEvent(0, Integer(w.at(1)), w.at(2) == "press" ? GLFW_PRESS : GLFW_RELEASE);
    else if (op == "scroll") zel::Input::Inject::ScrollEvent(0, Number(w.at(1)));
    else if (op == "touch") fs::last_write_time(w.at(1), fs::file_time_type::clock::now());
    else if (op == "write") {
      std::string text = Rest(line, 2);
      for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
      std::ofstream(w.at(1), std::ios::binary) << text;
    } else if (op == "copy") fs::copy_file(w.at(1), w.at(2), fs::copy_options::overwrite_existing);
    else if (op == "probe") zel::test::harness::Probe(w.at(1), zel::vkContext.mainWindow, Number(w.at(2)), Number(w.at(3)));
    else if (op == "screenshot") {
      if (!zel::test::harness::SaveScreenshot(zel::vkContext.mainWindow, w.at(1))) Say("screenshot failed");
    } else if (op == "palettes")
      rain::application->SetPalettes(Integer(w.at(1)), Integer(w.at(2)), Number(w.at(3)), Integer(w.at(4)),
                                     Integer(w.at(5)));
    else if (op == "screen") rain::application->ShowScreen(Integer(w.at(1)));
    else if (op == "index") rain::application->paletteIndex = Integer(w.at(1));
    else if (op == "fade") SetFade(Integer(w.at(1)), Number(w.at(2)));
    else if (op == "state") ReportState();
    else if (op == "colourings") Say("colourings " + std::to_string(rain::application->roomColouring.Renders()));
    else if (op == "passes") Say("passes " + std::to_string(zel::VK_Render::RecordedPasses()));
    else if (op == "backdrop") Say(std::string("backdrop ") + (rain::application->roomColouring.CoversWindow() ? "1" : "0"));
    else if (op == "brightness") ReportBrightness(w);
    else if (op == "overlay") ReportOverlay();
    else if (op == "memory") ReportMemory();
    else if (op == "rooms") LoadRooms(w.at(1));
    else if (op == "pointer-on")
      PointerOn(w.at(1), w.size() > 2 ? Number(w[2]) : 0.0f, w.size() > 3 ? Number(w[3]) : 0.0f);
    else if (op == "probe-on")
      ProbeOn(w.at(1), w.at(2), w.size() > 3 ? Number(w[3]) : 0.0f, w.size() > 4 ? Number(w[4]) : 0.0f);
    else if (op == "type") Type(Rest(line, 1));
    else if (op == "press") zel::Input::Inject::KeyEvent(0, Integer(w.at(1)), GLFW_PRESS);
    else Say("unknown step '" + op + "'");
  }
  return false;
}

void BeforeFirstFrame() {
  rain::OnBeforeFirstFrame();
  Say("started");
}

void FrameUpdate() {
  rain::OnFrameUpdate();
  ++frame;
  if (frame > frameLimit) {
    Say("gave up");
    Zel::Quit();
    return;
  }
  if (!Step()) Zel::Quit();
}

void Shutdown() {
  rain::OnShutdown();
  Say("shut down");
}

} // namespace

int main(int argc, char** argv) {
  // As the viewer's main does.
  zel::platform::LimitMallocArenas(1);
  if (argc < 2) {
    Say("usage: viewer_driver <script>");
    return 2;
  }
  std::ifstream in(argv[1]);
  bool systemDialogs = false;
  for (std::string line; std::getline(in, line);) {
    script.push_back(line);
    const std::vector<std::string> w = Words(line);
    if (!w.empty() && w[0] == "answer") dialogs.answers.push_back(Rest(line, 1));
    if (!w.empty() && w[0] == "system-dialogs") systemDialogs = true;
  }
  // The test environment keeps the system's dialogs from waiting for a click;
  // a run that asks for them answers with a stand-in zenity.
  if (systemDialogs) unsetenv("ZEL_HEADLESS_DIALOGS");
  else zel::platform::SetDialogBackend(&dialogs);
  SetCallback_BeforeFirstFrame(BeforeFirstFrame);
  SetCallback_FrameUpdate(FrameUpdate);
  SetCallback_Shutdown(Shutdown);
  zel::SetFrameClock(StepClock);
  ZelEngineStartInfo info;
  info.applicationName = rain::applicationTitle;
  const int result = zel::EngineMain::Start(info);
  Say("start returned " + std::to_string(result));
  return result;
}
