// The viewer on real rooms, linked in and started as the product starts it,
// in a 1400 x 800 window (run it under tools/gpu-env.sh: Xvfb and lavapipe):
//   - loading a room to its first presented screen, and switching to a
//     screen the shown one links to (a walk over the room's linked screens),
//     each against libpng alone decoding the same screen images (goals: at
//     most 2x and 1.2x); also the cycle of switches 1, 2, ..., 0, whose last
//     step jumps to a screen the last need not link to (no goal). The room
//     is the one of shared/rwdata
//     (ZEL_RWDATA overrides the folder) with the most screens whose images
//     are all there, 12 when one has them;
//   - a steady frame of that room with its icons against the floor program
//     floor_quad_bench (goal: at most 2x its processor time), in interleaved
//     rounds after the table (below); the same frame without icons,
//     without the room plane, and with icons but no text (the UI's labels
//     and numbers) show where the time goes; the floor's frame against
//     vkcube's steady frame in a window of the same size where
//     vulkan-tools is installed (one run each before the engine starts, timed
//     by the preloaded probe library FirstPresentProbe.cpp: the mean
//     wall-clock time of a frame, the queue idle after each present, after a
//     warm-up);
//   - parts: the engine's own decoder, and a fresh texture per screen;
//   - start-up: this program started anew (--startup-room, seven times) to
//     its first presented room screen, split into the engine's start-up, the
//     viewer's start, the room load and the first frame, against the floor
//     program's start to its first frame and, where vulkan-tools is
//     installed, vkcube's start to its first presented frame, timed by a
//     preloaded probe library (goal: at most 1.5x vkcube), and the peak
//     resident memory of each at that frame (goal: at most 1.5x vkcube's);
//     the viewer's peak also after it switches to the room's second screen
//     (its kept colouring rendered again). The viewer's own start room is not
//     in the data set: its failed load and placeholder count in;
//   - hot reload: the room's geometry file, and separately its shown screen
//     image, rewritten on disk (in a copy of the room's files), to the first
//     presented frame that shows the reloaded room: frames after the write
//     (goal: at most 2) and the time, against the load or switch it repeats.
//
// "Presented" means the frame that shows the screen went through
// vkQueuePresentKHR and the device is idle: lavapipe renders on its own
// threads, so every timed frame waits for it. Times are wall-clock; counters
// "call_ms" (with "call_cpu_ms", the main thread's processor time) and
// "frame_ms" split a load or switch into the viewer's call and the frame.
// The references run first; the ratio counters ("x_decode")
// divide by them, and a summary of the ratios follows the table. The steady
// frames (and the floor's) also give the processor time of the whole process
// per frame in the "CPU" column, lavapipe's rendering threads included: the
// work a frame takes, which the machine's load changes less than the wall
// clock; "draw_calls" counts the frame's draws.
//
//   bash tools/gpu-env.sh ./build/bench/viewer/viewer_bench [--screenshots=<folder>] [--skip-startup]
//                                                         [--rounds=<n>] [--rounds-only] [--startup-only]
//
// --skip-startup leaves out the start-up runs (21 process starts);
// --startup-only measures them alone.
// After the table, the steady frames are measured again in n interleaved
// rounds (5 unless given; 0 for none): the floor program, then the room frame
// with icons, without icons, without the room plane and with icons but no
// text, in each round; the ratios of the whole process's processor time per
// frame to the floor's, and of wall-clock time beside them, are given as
// median (min..max), with the load average at the start and the end.
// --rounds-only runs those rounds alone.
//
// The program writes its config.ini beside itself (the engine reads it from
// there), where the build keeps a copy of the resource pack.
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/core/Callbacks.h"
#include "Engine/core/Time.h"
#include "Engine/core/Zel.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/platform/Dialogs.h"
#include "Engine/platform/Numbers.h"
#include "Engine/platform/Platform.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/PipelineFrameData.h"
#include "Engine/vulkan/RenderSettings.h"
#include "Engine/vulkan/VulkanContext.h"
#include "rwfiles/Room.h"
#include "tests/support/EngineHarness.h"
#include "viewer/Rain.h"
#include "viewer/detail/ScreenPrefetch.h"
#include "viewer/detail/TextureSettings.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

fs::path RainWorldData() {
  const char* env = std::getenv("ZEL_RWDATA");
  const fs::path folder = env ? fs::path(env) : fs::path(ZEL_RWDATA_DEFAULT);
  std::error_code error;
  return fs::is_directory(folder / "RainWorld_Data", error) ? folder : fs::path();
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the room ----

struct RoomChoice {
  std::string region;   // the rooms folder's name before "-rooms"
  std::string roomName; // the geometry file's stem after its first '_'
  std::string fullName;
  fs::path folder; // the rooms folder holding its files
  int screens = 0;
  uintmax_t geometryBytes = 0;
  std::vector<Bytes> screenFiles; // the screen images' bytes, screen 0 first
};

// The cameras of a geometry file: its fourth line, "x,y" pieces split by '|'.
int CameraCount(const fs::path& geometry) {
  std::ifstream in(geometry, std::ios::binary);
  std::string line;
  for (int k = 0; k < 4 && std::getline(in, line); ++k) {
  }
  return line.empty() ? 0 : static_cast<int>(std::count(line.begin(), line.end(), '|')) + 1;
}

// 12 screens when a room has them, else the most; ties go to the larger geometry.
std::optional<RoomChoice> PickRoom(const fs::path& data) {
  std::optional<RoomChoice> best;
  const fs::path world = data / "RainWorld_Data/StreamingAssets/world";
  std::error_code error;
  for (const fs::directory_entry& folder : fs::directory_iterator(world, error)) {
    const std::string folderName = folder.path().filename().string();
    if (folderName.size() <= 6 || folderName.substr(folderName.size() - 6) != "-rooms") continue;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), error)) {
      const std::string stem = file.path().stem().string();
      const size_t first = stem.find('_');
      if (file.path().extension() != ".txt" || stem.find("_settings") != std::string::npos ||
          first == std::string::npos)
        continue;
      const int cameras = CameraCount(file.path());
      if (cameras < 1) continue;
      RoomChoice room;
      room.region = folderName.substr(0, folderName.size() - 6);
      room.roomName = stem.substr(first + 1);
      room.fullName = stem;
      room.folder = folder.path();
      room.screens = cameras;
      room.geometryBytes = file.file_size(error);
      bool complete = true;
      for (int k = 1; k <= cameras && complete; ++k) {
        const fs::path image =
            zel::platform::ResolveCaseInsensitive(folder.path() / (stem + "_" + std::to_string(k) + ".png"));
        complete = fs::is_regular_file(image, error);
        if (complete) room.screenFiles.push_back(ReadFile(image));
      }
      if (!complete) continue;
      auto rank = [](const RoomChoice& r) { return std::pair(r.screens == 12 ? 1000 : r.screens, r.geometryBytes); };
      if (!best || rank(room) > rank(*best)) best = std::move(room);
    }
  }
  return best;
}

RoomChoice chosen;

// ---- libpng alone ----

// Decodes into `out`, which keeps its size between calls: the pure decode,
// without first touches of fresh memory.
bool DecodeWithLibpng(const Bytes& file, Bytes& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// Seconds per iteration of each reference, by name.
std::map<std::string, double> references;
// Seconds per iteration of each viewer case, by name.
std::map<std::string, double> measured;

double SecondsPerIteration(Clock::time_point start, const benchmark::State& state) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
}

// Decodes the room's screens in the order `screens` lists them, one per iteration.
void BM_LibpngDecode(benchmark::State& state, std::string name, std::vector<int> screens) {
  Bytes out;
  size_t k = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    if (!DecodeWithLibpng(chosen.screenFiles[static_cast<size_t>(screens[k])], out)) {
      state.SkipWithError("libpng could not decode the screen image");
      return;
    }
    benchmark::DoNotOptimize(out.data());
    k = (k + 1) % screens.size();
  }
  references[name] = SecondsPerIteration(start, state);
}

// ---- the viewer ----

int framesLeft = 0;
bool* stopAfterFrames = nullptr;
// Runs once, right after the next frame's viewer update (its hot-reload check).
std::function<void()> afterNextUpdate;
// Wall-clock seconds of the last frame's viewer update.
double lastUpdateSeconds = 0;

void FrameUpdate() {
  const Clock::time_point begin = Clock::now();
  rain::OnFrameUpdate();
  lastUpdateSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
  if (afterNextUpdate) std::exchange(afterNextUpdate, nullptr)();
  if (stopAfterFrames && --framesLeft <= 0) *stopAfterFrames = true;
}

// Runs `count` whole frames of the engine's loop and waits for the device.
void PresentFrames(int count) {
  bool stop = false;
  framesLeft = count;
  stopAfterFrames = &stop;
  zel::EngineMain::FrameLoop(&stop);
  stopAfterFrames = nullptr;
  vkDeviceWaitIdle(zel::vkContext.device);
}

void Report(benchmark::State& state, const std::string& name, double secondsPerIteration,
            const std::string& reference) {
  measured[name] = secondsPerIteration;
  if (references.count(reference) && references[reference] > 0)
    state.counters[reference == "floor" ? "x_floor" : "x_decode"] = measured[name] / references[reference];
}

void Report(benchmark::State& state, const std::string& name, Clock::time_point start, const std::string& reference) {
  Report(state, name, SecondsPerIteration(start, state), reference);
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The viewer's own call (`step`) and the frame that presents its result,
// timed apart: counters "call_ms" and "frame_ms" split each iteration.
// `prepare` runs untimed before each. Returns the seconds of call and frame.
template <class Step, class Prepare = void (*)()> double TimeStepAndFrame(benchmark::State& state, Step step,
                                                                          Prepare prepare = [] {}) {
  double callSeconds = 0, frameSeconds = 0, callCpuSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    const Clock::time_point begin = Clock::now();
    const double cpuBegin = ThreadCpuSeconds();
    step();
    callCpuSeconds += ThreadCpuSeconds() - cpuBegin;
    const Clock::time_point called = Clock::now();
    PresentFrames(1);
    callSeconds += std::chrono::duration<double>(called - begin).count();
    frameSeconds += std::chrono::duration<double>(Clock::now() - called).count();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["call_ms"] = callSeconds / n * 1e3;
  state.counters["call_cpu_ms"] = callCpuSeconds / n * 1e3;
  state.counters["frame_ms"] = frameSeconds / n * 1e3;
  return (callSeconds + frameSeconds) / n;
}

// `withSprites` false: the viewer builds no icon sprite (without its icon
// atlas it makes none), which shows what the room's 1092 sprites, each an
// object with a renderer, a mesh and slots of its own, add to a load.
void BM_LoadRoomToFirstScreen(benchmark::State& state, bool withSprites) {
  rain::Rain& viewer = *rain::application;
  zel::sptr<rain::TexAtlas*> atlas = viewer.atlas;
  if (!withSprites) viewer.atlas = zel::sptr<rain::TexAtlas*>();
  // Every load is a first one: no screen of the room is decoded ahead.
  const double seconds = TimeStepAndFrame(
      state, [&] { viewer.LoadRoom(chosen.region, chosen.roomName, 0, fs::path()); },
      [&] { viewer.screenPrefetch->Clear(); });
  viewer.atlas = atlas;
  if (!viewer.room.Get()) state.SkipWithError("the room did not load");
  Report(state, withSprites ? "load" : "load_no_sprites", seconds, "first");
}

// A walk over the loaded room's screens from screen 0, each step to a screen
// the current one links to: onwards (the first linked screen that is not the
// one just left) while it can, else back. A row of three screens gives 1, 2,
// 1, 0, 1, 2, ... Empty when screen 0 links to no other screen.
std::vector<int> NeighbourWalk(const rain::Rain& viewer, size_t steps) {
  std::vector<int> walk;
  int current = 0, previous = -1;
  while (walk.size() < steps && static_cast<size_t>(current) < viewer.screenLinks.size()) {
    const rain::ScreenLinks& links = viewer.screenLinks[static_cast<size_t>(current)];
    int next = -1;
    for (const int screen : {links.xMinus, links.xPlus, links.yMinus, links.yPlus}) {
      if (screen < 0 || screen >= chosen.screens || screen == current) continue;
      if (screen != previous) {
        next = screen;
        break;
      }
      if (next < 0) next = screen;
    }
    if (next < 0) break;
    walk.push_back(next);
    previous = std::exchange(current, next);
  }
  return walk;
}

// Screen switches in the order `screens` lists them, one per iteration, from
// screen 0. The walk over linked screens is the viewer's usual switch (its
// neighbours are decoded ahead); the cycle 1, 2, ..., 0 also jumps from the
// last screen back to the first, which the first need not link to.
void BM_SwitchScreen(benchmark::State& state, std::string name, std::vector<int> screens) {
  rain::Rain& viewer = *rain::application;
  viewer.LoadRoom(chosen.region, chosen.roomName, 0, fs::path());
  PresentFrames(2);
  size_t k = 0;
  const Clock::time_point start = Clock::now();
  TimeStepAndFrame(state, [&] {
    viewer.ShowScreen(screens[k]);
    k = (k + 1) % screens.size();
  });
  Report(state, name, start, name);
}

// Parts of a screen switch: the engine's decoder alone, and a fresh texture
// per screen (the plain disk loader: file, decode, new texture, queued
// upload) followed by one frame, which the viewer's kept texture avoids.
void BM_ZelDecode(benchmark::State& state) {
  for (auto _ : state) {
    auto pixels = zel::DecodePng(std::span<const uint8_t>(chosen.screenFiles[0]), "screen");
    benchmark::DoNotOptimize(pixels.get());
  }
}

void BM_LoaderAndFrame(benchmark::State& state) {
  rain::Rain& viewer = *rain::application;
  viewer.LoadRoom(chosen.region, chosen.roomName, 0, fs::path());
  PresentFrames(2);
  fs::path image;
  viewer.GetScreenImagePath(image, 0);
  const zel::TextureSettings settings = rain::detail::ClampedTextureSettings();
  TimeStepAndFrame(state, [&] {
    zel::sptr<zel::Texture*> texture = zel::Resources::LoadDisk_Texture(image, zel::textureFilterNearest, &settings);
    benchmark::DoNotOptimize(texture.Get());
  });
}

// What a steady frame of the room shows: every icon, no icon, or not even
// the room plane (the cameras, the blit to the window and the UI alone); or
// every icon and no text (what the UI's text costs).
enum class FrameContent { RoomWithIcons, RoomWithoutIcons, NoRoomPlane, RoomWithIconsNoText };
constexpr const char* frameContentNames[] = {"frame", "frame_no_icons", "frame_no_plane", "frame_no_text"};
constexpr int frameContents = 4;

void ShowText(bool shown) {
  for (zel::FontRenderer* text : zel::FontRenderer::Instances())
    if (text->renderer) text->renderer->IRenderable::enabled = shown;
}

// The room loaded anew with that content shown.
void ShowContent(FrameContent content) {
  rain::Rain& viewer = *rain::application;
  viewer.LoadRoom(chosen.region, chosen.roomName, 0, fs::path());
  const bool icons = content == FrameContent::RoomWithIcons || content == FrameContent::RoomWithIconsNoText;
  viewer.showFeatureIcons = icons;
  viewer.showGeometryIcons = icons;
  viewer.ApplyIconVisibility();
  ShowText(content != FrameContent::RoomWithIconsNoText);
  if (!icons)
    for (const zel::sptr<rain::Sprite*>& sprite : viewer.iconSprites)
      if (sprite.Get() && sprite->object.Get() && sprite->object->GetRendererCount() > 0)
        sprite->object->GetRenderer(0)->IRenderable::enabled = false;
  // No camera sees a plane without render layers.
  if (viewer.roomPlane.Get()) viewer.roomPlane->renderLayers = content == FrameContent::NoRoomPlane ? 0 : 1;
}

void RestoreContent() {
  rain::Rain& viewer = *rain::application;
  if (viewer.roomPlane.Get()) viewer.roomPlane->renderLayers = 1;
  ShowText(true);
  viewer.showFeatureIcons = viewer.showGeometryIcons = false;
  viewer.ApplyIconVisibility();
}

void BM_RoomFrame(benchmark::State& state, FrameContent content) {
  ShowContent(content);
  PresentFrames(3);
  const Clock::time_point start = Clock::now();
  for (auto _ : state) PresentFrames(1);
  state.counters["draw_calls"] = static_cast<double>(zel::GetRenderStats()->drawCalls);
  // No ratio here: the floor program ran once before; the rounds compare the frames with it.
  measured[frameContentNames[static_cast<int>(content)]] = SecondsPerIteration(start, state);
  RestoreContent();
}

// A steady frame: seconds of wall-clock time and of the whole process's
// processor time (every thread, lavapipe's included).
struct FrameCost {
  double wall = 0;
  double cpu = 0;
};

std::optional<double> NumberAfter(const std::string& output, const std::string& key) {
  const size_t at = output.find(key);
  if (at == std::string::npos) return std::nullopt;
  return zel::platform::ParseFloat(output.substr(at + key.size(), output.find('\n', at) - at - key.size()));
}

// Runs the floor program beside this one (same X server and device) and
// reads its steady frame; `echo` prints its table lines. `srgb`: the floor
// with an sRGB window and texture, as the engine's window is.
std::optional<FrameCost> RunFloor(bool echo, bool srgb = false) {
  const fs::path program = zel::platform::ExecutablePath().parent_path() / "floor_quad_bench";
  std::error_code error;
  if (!fs::is_regular_file(program, error)) {
    std::cout << "No floor program at " << program.string() << ": frames are not compared.\n";
    return std::nullopt;
  }
  std::string output;
  std::vector<std::string> command{program.string()};
  if (srgb) command.push_back("--srgb");
  const int code = zel::platform::RunProgram(command, {}, &output);
  const auto ms = NumberAfter(output, "floor frame ms ");
  const auto cpuMs = NumberAfter(output, "floor frame cpu ms ");
  if (code != 0 || !ms || !cpuMs) {
    std::cout << "The floor program failed (exit code " << code << "):\n" << output;
    return std::nullopt;
  }
  std::istringstream lines(output);
  for (std::string line; echo && std::getline(lines, line);)
    if (line.rfind("Floor/", 0) == 0 || line.rfind("present mode", 0) == 0) std::cout << line << "\n";
  return FrameCost{*ms / 1e3, *cpuMs / 1e3};
}

// The floor program's frame time, before the engine starts: the reference
// "floor" that vkcube's frame is compared with.
void MeasureFloor() {
  if (const std::optional<FrameCost> floor = RunFloor(true)) references["floor"] = floor->wall;
}

// ---- steady frames in interleaved rounds ----

int frameRounds = 5;
// --rounds-only: the interleaved rounds alone (no table, no start-up runs).
bool roundsOnly = false;
constexpr double roundSeconds = 2;

// Frames of what is shown, for at least roundSeconds after three untimed ones.
FrameCost TimeSteadyFrames() {
  PresentFrames(3);
  const Clock::time_point start = Clock::now();
  const double cpuStart = ProcessCpuSeconds();
  int frames = 0;
  do {
    PresentFrames(1);
    ++frames;
  } while (std::chrono::duration<double>(Clock::now() - start).count() < roundSeconds);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return {wall / frames, (ProcessCpuSeconds() - cpuStart) / frames};
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The steady room frames against the floor program in interleaved rounds:
// each round runs the floor program (beside this idle process), then this
// process's frames of each content, so that the machine's load of the moment
// weighs on both sides alike. Main ratio: processor time of the whole
// process per frame; wall-clock time beside it.
void FrameRounds() {
  if (frameRounds <= 0) return;
  std::printf("\nSteady frames, %d interleaved rounds (load average %s at the start)\n", frameRounds,
              LoadAverage().c_str());
  std::fflush(stdout);
  const char* what[frameContents] = {"room frame with icons", "room frame without icons",
                                     "frame without the room plane", "frame with icons, no text"};
  std::vector<double> cpuRatios[frameContents], wallRatios[frameContents], srgbRatios[frameContents];
  std::vector<double> floorCpu, floorWall, srgbCpu;
  for (int round = 0; round < frameRounds; ++round) {
    const std::optional<FrameCost> floor = RunFloor(false);
    if (!floor || floor->cpu <= 0 || floor->wall <= 0) return;
    const std::optional<FrameCost> srgbFloor = RunFloor(false, true);
    if (!srgbFloor || srgbFloor->cpu <= 0) return;
    floorCpu.push_back(floor->cpu);
    floorWall.push_back(floor->wall);
    srgbCpu.push_back(srgbFloor->cpu);
    // The room loads print lines of their own: the round's line is printed whole at its end.
    char text[200];
    std::snprintf(text, sizeof text, "round %d: floor %.2f ms processor, %.2f ms wall; sRGB floor %.2f ms processor",
                  round + 1, floor->cpu * 1e3, floor->wall * 1e3, srgbFloor->cpu * 1e3);
    std::string line = text;
    for (int c = 0; c < frameContents; ++c) {
      ShowContent(static_cast<FrameContent>(c));
      const FrameCost cost = TimeSteadyFrames();
      RestoreContent();
      cpuRatios[c].push_back(cost.cpu / floor->cpu);
      wallRatios[c].push_back(cost.wall / floor->wall);
      srgbRatios[c].push_back(cost.cpu / srgbFloor->cpu);
      std::snprintf(text, sizeof text, "; %s %.2f ms (%.2f x), %.2f ms wall (%.2f x)", frameContentNames[c],
                    cost.cpu * 1e3, cost.cpu / floor->cpu, cost.wall * 1e3, cost.wall / floor->wall);
      line += text;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  std::printf("floor frame: %.2f ms processor, %.2f ms wall; sRGB floor frame %.2f ms processor (medians)\n",
              Median(floorCpu) * 1e3, Median(floorWall) * 1e3, Median(srgbCpu) * 1e3);
  for (int c = 0; c < frameContents; ++c) {
    const auto [cpuLow, cpuHigh] = std::minmax_element(cpuRatios[c].begin(), cpuRatios[c].end());
    const auto [wallLow, wallHigh] = std::minmax_element(wallRatios[c].begin(), wallRatios[c].end());
    std::printf("%-30s processor %.2f x the floor (%.2f..%.2f), wall %.2f x (%.2f..%.2f)", what[c],
                Median(cpuRatios[c]), *cpuLow, *cpuHigh, Median(wallRatios[c]), *wallLow, *wallHigh);
    if (c == 0) std::printf(" (goal at most 2 x the floor: %s)", Median(cpuRatios[c]) <= 2 ? "met" : "missed");
    const auto [srgbLow, srgbHigh] = std::minmax_element(srgbRatios[c].begin(), srgbRatios[c].end());
    std::printf("\n%-30s processor %.2f x the sRGB floor (%.2f..%.2f)\n", "", Median(srgbRatios[c]), *srgbLow,
                *srgbHigh);
  }
  std::printf("load average %s at the end\n", LoadAverage().c_str());
}

// ---- hot reload ----

// The room's files copied into a folder of their own and loaded from there
// (a custom room folder beside a link to the real region folder), so that
// rewriting them leaves the data set alone.
fs::path reloadRoot;

fs::path ReloadRoomsFolder() { return reloadRoot / (chosen.region + "-rooms"); }

bool PrepareReloadFolder() {
  reloadRoot = fs::temp_directory_path() / ("viewer_bench_reload_" + std::to_string(::getpid()));
  std::error_code error;
  fs::remove_all(reloadRoot, error);
  fs::create_directories(ReloadRoomsFolder(), error);
  if (error) return false;
  const fs::path region = zel::platform::ResolveCaseInsensitive(chosen.folder.parent_path() / chosen.region);
  if (fs::is_directory(region, error)) fs::create_directory_symlink(region, reloadRoot / chosen.region, error);
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string prefix = lower(chosen.fullName);
  for (const fs::directory_entry& file : fs::directory_iterator(chosen.folder, error)) {
    const std::string stem = lower(file.path().stem().string());
    if (stem == prefix || stem.rfind(prefix + "_", 0) == 0)
      fs::copy_file(file.path(), ReloadRoomsFolder() / file.path().filename(), error);
    if (error) return false;
  }
  return true;
}

enum class ReloadedFile { Geometry, ScreenImage };
// When the file is written: between two frames (the next frame's check sees
// it), or during a frame just after its check (the latest a write can come:
// the check of the frame after sees it).
enum class WriteMoment { BetweenFrames, AfterTheCheck };

std::string ReloadName(ReloadedFile file, WriteMoment moment) {
  return std::string(file == ReloadedFile::Geometry ? "reload_geometry" : "reload_image") +
         (moment == WriteMoment::AfterTheCheck ? "_late" : "");
}

// Frames from the write to the first presented frame of the reload, by name.
std::map<std::string, double> reloadFrames;

// The write time the viewer recorded for the file at its last load or reload.
fs::file_time_type WatchedTime(ReloadedFile file) {
  const rain::Rain& viewer = *rain::application;
  if (file == ReloadedFile::Geometry) return viewer.watchedFiles.roomTextTime;
  const auto& images = viewer.watchedFiles.screenImageTimes;
  const size_t shown = static_cast<size_t>(viewer.screenIndex);
  return shown < images.size() ? images[shown].time : fs::file_time_type::min();
}

// A file is rewritten as an editor saves it; the room is loaded from the copy
// and shows screen 0. Each iteration's time runs from the end of the write to
// the first presented frame that shows the reloaded room or screen; the
// counters give how many frames that took ("frames_after_write", the first
// frame counted is the one during or after the write) and the viewer's update
// in the frame that reloads ("reload_call_ms": the load itself). The geometry
// file gets its own bytes again, the screen image those of another screen
// in turn, so that the picture changes.
void BM_HotReload(benchmark::State& state, ReloadedFile file, WriteMoment moment) {
  rain::Rain& viewer = *rain::application;
  const fs::path rooms = ReloadRoomsFolder();
  viewer.LoadRoom(chosen.region, chosen.roomName, 0, rooms.string() + "/");
  PresentFrames(2);
  if (!viewer.room.Get()) {
    state.SkipWithError("the room did not load from its copy");
    return;
  }
  fs::path target;
  if (file == ReloadedFile::Geometry) target = viewer.watchedFiles.roomTextPath;
  else viewer.GetScreenImagePath(target, 0);
  const Bytes ownBytes = ReadFile(target);
  constexpr int frameLimit = 10;
  double frames = 0, reloadCallSeconds = 0, latencySeconds = 0;
  int turn = 0;
  for (auto _ : state) {
    const fs::file_time_type before = WatchedTime(file);
    const size_t next = static_cast<size_t>(++turn % chosen.screens);
    const Bytes& bytes = file == ReloadedFile::Geometry ? ownBytes : chosen.screenFiles[next];
    Clock::time_point written;
    auto write = [&] {
      std::ofstream(target, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      written = Clock::now();
    };
    if (moment == WriteMoment::BetweenFrames) write();
    else afterNextUpdate = write;
    int count = 0;
    do {
      PresentFrames(1);
      ++count;
    } while (WatchedTime(file) == before && count < frameLimit);
    if (WatchedTime(file) == before) {
      state.SkipWithError("the reload was not seen within 10 frames");
      return;
    }
    const double latency = std::chrono::duration<double>(Clock::now() - written).count();
    state.SetIterationTime(latency);
    latencySeconds += latency;
    frames += count;
    reloadCallSeconds += lastUpdateSeconds;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["frames_after_write"] = frames / n;
  state.counters["reload_call_ms"] = reloadCallSeconds / n * 1e3;
  const std::string name = ReloadName(file, moment);
  measured[name] = latencySeconds / n;
  measured[name + "_call"] = reloadCallSeconds / n;
  reloadFrames[name] = frames / n;
}

fs::path screenshotFolder;

void SaveScreenshot(const std::string& name) {
  if (screenshotFolder.empty()) return;
  fs::create_directories(screenshotFolder);
  const fs::path file = screenshotFolder / (name + ".png");
  if (zel::test::harness::SaveScreenshot(zel::vkContext.mainWindow, file.string()))
    std::cout << "screenshot " << file.string() << "\n";
}

// `name` against `reference`, with its goal when `goal` is above 0.
void PrintRatio(const std::string& what, const std::string& name, const std::string& reference, double goal) {
  if (!measured.count(name) || !references.count(reference) || references[reference] <= 0) return;
  const double ratio = measured[name] / references[reference];
  const char* against = reference == "floor" ? "the floor's" : reference == "vkcube" ? "vkcube's" : "libpng's";
  std::printf("%-40s %8.2f ms = %5.2f x %s %.2f ms", what.c_str(), measured[name] * 1e3, ratio, against,
              references[reference] * 1e3);
  if (goal > 0) std::printf(" (goal at most %.1f x: %s)", goal, ratio <= goal ? "met" : "missed");
  std::printf("\n");
}

// Frames from the write to the first presented frame of the reload (goal:
// at most 2), and the time against the load or screen switch it repeats.
void PrintHotReloads() {
  const struct {
    const char* what;
    std::string name;
    const char* reference;
    const char* referenceWhat;
  } rows[] = {{"Hot reload, geometry, between frames", "reload_geometry", "load", "load to first screen"},
              {"Hot reload, geometry, after the check", "reload_geometry_late", "load", "load to first screen"},
              {"Hot reload, screen image, between frames", "reload_image", "switch", "screen switch"},
              {"Hot reload, screen image, after the check", "reload_image_late", "switch", "screen switch"}};
  for (const auto& row : rows) {
    if (!reloadFrames.count(row.name)) continue;
    const double frames = reloadFrames[row.name];
    std::printf("%-40s %8.2f ms, %.1f frames after the write (goal at most 2: %s); reload call %.2f ms", row.what,
                measured[row.name] * 1e3, frames, frames <= 2 ? "met" : "missed", measured[row.name + "_call"] * 1e3);
    if (measured.count(row.reference))
      std::printf(", %s %.2f ms", row.referenceWhat, measured[row.reference] * 1e3);
    std::printf("\n");
  }
}

// vkcube's steady frame in a 1400 x 800 window, beside this program as the
// floor program runs: the preloaded probe library (FirstPresentProbe.cpp)
// waits the queue idle after each of its presents and gives the mean
// wall-clock time of a frame over `frames` frames after 10 warm-up frames,
// which becomes the reference "vkcube". Immediate presentation as the floor
// program asks for it, FIFO when the surface refuses it.
void MeasureCubeFrame() {
  const fs::path probe = zel::platform::ExecutablePath().parent_path() / "libzel_first_present_probe.so";
  if (!zel::platform::ProgramExists("vkcube")) {
    std::cout << "vkcube is not installed (Debian package vulkan-tools): frames are not compared with it.\n";
    return;
  }
  std::error_code error;
  if (!fs::is_regular_file(probe, error)) {
    std::cout << "No probe library at " << probe.string() << ": frames are not compared with vkcube.\n";
    return;
  }
  constexpr int warmUp = 10, frames = 300;
  const std::string key = "steady frame ms ";
  std::string output;
  for (const char* mode : {"0", ""}) {
    std::vector<std::string> argv{"env",
                                  "LD_PRELOAD=" + probe.string(),
                                  "ZEL_STEADY_FRAMES=" + std::to_string(frames),
                                  "ZEL_STEADY_WARMUP=" + std::to_string(warmUp),
                                  "vkcube",
                                  "--c",
                                  std::to_string(warmUp + frames + 2),
                                  "--width",
                                  "1400",
                                  "--height",
                                  "800"};
    if (*mode) argv.insert(argv.end(), {"--present_mode", mode});
    output.clear();
    // The first-present probe reports on standard error (vkcube's output is its own).
    const int code = zel::platform::RunProgram(argv, {}, &output, &output);
    const size_t at = output.find(key);
    if (at == std::string::npos) {
      if (!*mode) std::cout << "vkcube did not report its frames (exit code " << code << "):\n" << output;
      continue;
    }
    const std::string line = output.substr(at + key.size(), output.find('\n', at) - at - key.size());
    const auto ms = zel::platform::ParseFloat(line.substr(0, line.find(' ')));
    if (!ms || *ms <= 0) continue;
    references["vkcube"] = *ms / 1e3;
    std::printf("vkcube frame, 1400 x 800: mean %.2f ms, median %s ms (%d frames after %d, present mode %s)\n", *ms,
                line.substr(line.rfind(' ') + 1).c_str(), frames, warmUp, *mode ? "immediate" : "FIFO");
    return;
  }
}

// ---- start-up ----

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The peak resident memory of this process so far, in MiB.
double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// Set in a start-up run ("--startup-since=<ns>"): the steady clock (shared by
// every process of the machine) when the parent started this process.
int64_t startupSince = -1;

// The before-first-frame callback of a start-up run: the viewer's start (whose
// start room is not in the data set), the chosen room, its first frame
// presented, the time since the parent started this process and the peak
// resident memory so far; then the peak again after a switch to the second
// screen and three frames; quit.
void StartupRun() {
  auto since = [](int64_t from) { return static_cast<double>(SteadyNanoseconds() - from) / 1e6; };
  const int64_t engineUp = SteadyNanoseconds();
  rain::OnBeforeFirstFrame();
  const int64_t viewerUp = SteadyNanoseconds();
  if (rain::application.Get() && rain::application->instance.Get())
    rain::application->LoadRoom(chosen.region, chosen.roomName, 0, fs::path());
  const int64_t roomLoaded = SteadyNanoseconds();
  PresentFrames(1);
  std::printf("first room frame ms %.3f (engine start-up %.0f, viewer start %.0f, room load %.0f, first frame %.0f)\n",
              since(startupSince), static_cast<double>(engineUp - startupSince) / 1e6,
              static_cast<double>(viewerUp - engineUp) / 1e6, static_cast<double>(roomLoaded - viewerUp) / 1e6,
              since(roomLoaded));
  std::printf("peak MiB %.1f\n", PeakResidentMiB());
  // The second screen (the last when there is one), three frames: what the
  // kept colouring and a second screen image add once the view changes.
  if (rain::application.Get()) {
    rain::application->ShowScreen(1);
    PresentFrames(3);
    std::printf("switched peak MiB %.1f\n", PeakResidentMiB());
  }
  std::fflush(stdout);
  Zel::Quit();
}

// A program whose start is timed: its arguments, where each "{since}" stands
// for the steady clock's nanoseconds just before the start; the text its
// output gives the milliseconds after, and "peak MiB <value>" its peak
// resident memory at that point; the times of its starts with the rest of
// each start's line after the number, and their peaks.
struct TimedStart {
  std::vector<std::string> argv;
  std::string key;
  std::vector<std::pair<double, std::string>> times;
  std::vector<double> peaks;
  std::vector<double> switchedPeaks; // the viewer's, after a screen switch
  bool failed = false;

  void Run() {
    if (failed) return;
    const int64_t since = SteadyNanoseconds();
    std::vector<std::string> args = argv;
    for (std::string& arg : args)
      if (const size_t at = arg.find("{since}"); at != std::string::npos) arg.replace(at, 7, std::to_string(since));
    // Both streams: the first-present probe reports on standard error.
    std::string output;
    const int code = zel::platform::RunProgram(args, {}, &output, &output);
    const size_t at = output.find(key);
    if (code != 0 || at == std::string::npos) {
      failed = true;
      return;
    }
    const std::string rest = output.substr(at + key.size(), output.find('\n', at) - at - key.size());
    const size_t end = rest.find(' ');
    if (const auto ms = zel::platform::ParseFloat(rest.substr(0, end)))
      times.push_back({*ms, end == std::string::npos ? std::string() : rest.substr(end + 1)});
    // The first "peak MiB" line starts a line of its own; "switched peak MiB" follows it.
    const auto valueAfter = [&output](const std::string& label) -> std::optional<double> {
      const size_t from = output.find(label);
      if (from == std::string::npos) return std::nullopt;
      return zel::platform::ParseFloat(
          output.substr(from + label.size(), output.find('\n', from) - from - label.size()));
    };
    if (const auto mib = valueAfter("\npeak MiB ")) peaks.push_back(*mib);
    if (const auto mib = valueAfter("switched peak MiB ")) switchedPeaks.push_back(*mib);
  }

  // The median start, or nothing when a start failed.
  std::optional<std::pair<double, std::string>> Median() {
    if (failed || times.empty()) return std::nullopt;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  // "min..max ms" of the starts and, when every start reported it, "peak
  // <median> MiB (min..max)"; call after Median.
  std::string Spread() {
    char text[160];
    std::snprintf(text, sizeof text, "(%.0f..%.0f ms)", times.front().first, times.back().first);
    std::string result = text;
    if (!peaks.empty() && peaks.size() == times.size()) {
      std::sort(peaks.begin(), peaks.end());
      std::snprintf(text, sizeof text, ", peak memory %.1f MiB (%.1f..%.1f)", peaks[peaks.size() / 2],
                    peaks.front(), peaks.back());
      result += text;
    }
    if (!switchedPeaks.empty() && switchedPeaks.size() == times.size()) {
      std::sort(switchedPeaks.begin(), switchedPeaks.end());
      std::snprintf(text, sizeof text, ", after a screen switch %.1f MiB (%.1f..%.1f)",
                    switchedPeaks[switchedPeaks.size() / 2], switchedPeaks.front(), switchedPeaks.back());
      result += text;
    }
    return result;
  }
};

// Start to the first presented room screen, against the floor program's start
// to its first frame and, where installed, vkcube's start to its first
// presented frame in a window of the same size: vkcube runs with the probe
// library preloaded (FirstPresentProbe.cpp), which reports when its first
// vkQueuePresentKHR has returned and the queue is idle. The three take turns,
// so that the machine's load of the moment weighs on all of them alike. Each
// also reports its peak resident memory at that first frame.
void MeasureStartup() {
  const fs::path self = zel::platform::ExecutablePath();
  const fs::path floorProgram = self.parent_path() / "floor_quad_bench";
  const fs::path probe = self.parent_path() / "libzel_first_present_probe.so";
  constexpr int runs = 7;
  TimedStart viewer{
      {self.string(), "--startup-room=" + chosen.region + " " + chosen.roomName, "--startup-since={since}"},
      "first room frame ms "};
  TimedStart floorStart{{floorProgram.string(), "--first-frame", "--startup-since={since}"}, "first frame ms "};
  TimedStart vkcube{{"env", "LD_PRELOAD=" + probe.string(), "ZEL_FIRST_PRESENT_SINCE={since}", "vkcube", "--c", "1",
                     "--width", "1400", "--height", "800"},
                    "first frame ms "};
  const bool cube = zel::platform::ProgramExists("vkcube") && fs::exists(probe);
  const std::string loadBefore = LoadAverage();
  for (int run = 0; run < runs; ++run) {
    viewer.Run();
    floorStart.Run();
    if (cube) vkcube.Run();
  }
  const std::string loadAfter = LoadAverage();
  const auto viewerMs = viewer.Median();
  const auto floorMs = floorStart.Median();
  const auto cubeMs = cube ? vkcube.Median() : std::nullopt;
  std::printf("\nStart to the first presented frame (median of %d starts each, taking turns, 1400 x 800 windows; "
              "load average %s before, %s after):\n",
              runs, loadBefore.c_str(), loadAfter.c_str());
  if (viewerMs)
    std::printf("%-40s %8.1f ms %s %s\n", "viewer, first room screen", viewerMs->first, viewer.Spread().c_str(),
                viewerMs->second.c_str());
  else
    std::printf("The viewer did not report its first room screen.\n");
  if (floorMs)
    std::printf("%-40s %8.1f ms %s\n", "floor program, first frame", floorMs->first, floorStart.Spread().c_str());
  else
    std::printf("The floor program did not report its first frame.\n");
  if (cubeMs)
    std::printf("%-40s %8.1f ms %s\n", "vkcube, first frame", cubeMs->first, vkcube.Spread().c_str());
  else if (cube)
    std::printf("vkcube did not report its first frame.\n");
  else
    std::printf("vkcube is not installed (Debian package vulkan-tools): not measured.\n");
  if (viewerMs && floorMs)
    std::printf("%-40s %8.2f x the floor program's start\n", "viewer", viewerMs->first / floorMs->first);
  if (floorMs && cubeMs) std::printf("%-40s %8.2f x vkcube's start\n", "floor program", floorMs->first / cubeMs->first);
  if (viewerMs && cubeMs)
    std::printf("%-40s %8.2f x vkcube's start (goal at most 1.5 x: %s)\n", "viewer", viewerMs->first / cubeMs->first,
                viewerMs->first / cubeMs->first <= 1.5 ? "met" : "missed");
  if (viewerMs && cubeMs && !viewer.peaks.empty() && viewer.peaks.size() == vkcube.peaks.size()) {
    const double ratio = viewer.peaks[viewer.peaks.size() / 2] / vkcube.peaks[vkcube.peaks.size() / 2];
    std::printf("%-40s %8.2f x vkcube's peak memory (goal at most 1.5 x: %s)\n", "viewer", ratio,
                ratio <= 1.5 ? "met" : "missed");
  }
}

void RunBenchmarks() {
  rain::OnBeforeFirstFrame();
  if (!rain::application.Get() || !rain::application->instance.Get()) {
    std::cout << "The viewer did not start.\n";
    Zel::Quit();
    return;
  }
  zel::Graphics::SetVSync(false);
  zel::frameInterval = 0;
  PresentFrames(2);

  std::vector<int> cycle;
  for (int k = 0; k < chosen.screens; ++k) cycle.push_back((k + 1) % chosen.screens);
  // Whole rounds of the walk (it repeats from screen 0 after 2 (n - 1) steps in a row of n screens).
  rain::application->LoadRoom(chosen.region, chosen.roomName, 0, fs::path());
  const std::vector<int> walk = NeighbourWalk(*rain::application, 2 * static_cast<size_t>(chosen.screens - 1));
  benchmark::RegisterBenchmark("Decode/libpng/first_screen", BM_LibpngDecode, std::string("first"),
                               std::vector<int>{0})
      ->Unit(benchmark::kMillisecond);
  if (!walk.empty())
    benchmark::RegisterBenchmark("Decode/libpng/linked_screens", BM_LibpngDecode, std::string("switch"), walk)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Decode/libpng/each_screen", BM_LibpngDecode, std::string("switch_cycle"), cycle)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Viewer/LoadRoomToFirstScreen", BM_LoadRoomToFirstScreen, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2);
  benchmark::RegisterBenchmark("Viewer/LoadRoomToFirstScreen/without_icon_sprites", BM_LoadRoomToFirstScreen, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2);
  if (!walk.empty())
    benchmark::RegisterBenchmark("Viewer/SwitchScreen/linked", BM_SwitchScreen, std::string("switch"), walk)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2);
  if (chosen.screens > 1)
    benchmark::RegisterBenchmark("Viewer/SwitchScreen/cycle", BM_SwitchScreen, std::string("switch_cycle"), cycle)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2);
  benchmark::RegisterBenchmark("Parts/engine_decode_first_screen", BM_ZelDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Parts/fresh_disk_texture_and_frame", BM_LoaderAndFrame)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2);
  for (auto [name, content] : {std::pair{"Viewer/RoomFrame/with_icons", FrameContent::RoomWithIcons},
                                {"Viewer/RoomFrame/without_icons", FrameContent::RoomWithoutIcons},
                                {"Viewer/RoomFrame/without_room_plane", FrameContent::NoRoomPlane},
                                {"Viewer/RoomFrame/with_icons_no_text", FrameContent::RoomWithIconsNoText}})
    benchmark::RegisterBenchmark(name, BM_RoomFrame, content)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->MinTime(2);
  const bool reloadFolder = PrepareReloadFolder();
  if (!reloadFolder)
    std::cout << "Could not copy the room to " << reloadRoot.string() << ": hot reloads not measured.\n";
  for (auto [name, file, moment] :
       {std::tuple{"Viewer/HotReload/geometry/between_frames", ReloadedFile::Geometry, WriteMoment::BetweenFrames},
        {"Viewer/HotReload/geometry/after_the_check", ReloadedFile::Geometry, WriteMoment::AfterTheCheck},
        {"Viewer/HotReload/screen_image/between_frames", ReloadedFile::ScreenImage, WriteMoment::BetweenFrames},
        {"Viewer/HotReload/screen_image/after_the_check", ReloadedFile::ScreenImage, WriteMoment::AfterTheCheck}})
    if (reloadFolder)
      benchmark::RegisterBenchmark(name, BM_HotReload, file, moment)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(6);
  if (!roundsOnly) benchmark::RunSpecifiedBenchmarks();
  FrameRounds();
  std::error_code error;
  if (!reloadRoot.empty()) fs::remove_all(reloadRoot, error);

  rain::application->LoadRoom(chosen.region, chosen.roomName, 0, fs::path());
  PresentFrames(2);
  SaveScreenshot("room");

  std::printf("\nRoom %s: %d screens, geometry %ju bytes\n", chosen.fullName.c_str(), chosen.screens,
              chosen.geometryBytes);
  PrintRatio("Load to first presented screen", "load", "first", 2.0);
  PrintRatio("The same without icon sprites", "load_no_sprites", "first", 0);
  PrintRatio("Switch to a linked screen", "switch", "switch", 1.2);
  if (walk.empty() && chosen.screens > 1)
    std::printf("Switch to a linked screen: not measured, screen 0 of the room links to no other screen\n");
  PrintRatio("Switch screen, cycle 1, 2, ..., 0", "switch_cycle", "switch_cycle", 0);
  // The steady frames' ratios are the interleaved rounds' above: the floor and
  // vkcube ran once, before the engine, under the load of that moment.
  if (references.count("vkcube") && references.count("floor")) {
    measured["floor"] = references["floor"];
    PrintRatio("Floor frame against vkcube (one run each)", "floor", "vkcube", 0);
  }
  PrintHotReloads();
  Zel::Quit();
}

void WriteConfig(const fs::path& data) {
  const fs::path exe = zel::platform::ExecutablePath();
  std::ofstream(exe.parent_path() / "config.ini")
      << "rainworldPath=" << data.string() << "/\n"
      << "windowRes_X=1400\nwindowRes_Y=800\nsplashScreen=0\nvulkanValidationLayers=0\n";
}

} // namespace

int main(int argc, char** argv) {
  // As the viewer's main does.
  zel::platform::LimitMallocArenas(1);
  std::vector<char*> args;
  std::string startupRoom;
  bool skipStartup = false;
  bool startupOnly = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--screenshots=", 0) == 0)
      screenshotFolder = fs::absolute(arg.substr(14));
    else if (arg == "--skip-startup")
      skipStartup = true;
    else if (arg.rfind("--rounds=", 0) == 0)
      frameRounds = static_cast<int>(zel::platform::ParseInteger(arg.substr(9)).value_or(5));
    else if (arg == "--rounds-only")
      roundsOnly = skipStartup = true;
    else if (arg == "--startup-only")
      startupOnly = true;
    else if (arg.rfind("--startup-room=", 0) == 0)
      startupRoom = arg.substr(15);
    else if (arg.rfind("--startup-since=", 0) == 0)
      startupSince = zel::platform::ParseInteger(arg.substr(16)).value_or(-1);
    else
      args.push_back(argv[i]);
  }
  // Message boxes (the start room is not in the data set) go to the log.
  zel::platform::ScriptedDialogBackend dialogs;
  zel::platform::SetDialogBackend(&dialogs);
  SetCallback_FrameUpdate(FrameUpdate);
  SetCallback_Shutdown(rain::OnShutdown);
  ZelEngineStartInfo info;
  info.applicationName = rain::applicationTitle;
  if (startupSince >= 0) {
    const size_t space = startupRoom.find(' ');
    if (space == std::string::npos) return 2;
    chosen.region = startupRoom.substr(0, space);
    chosen.roomName = startupRoom.substr(space + 1);
    SetCallback_BeforeFirstFrame(StartupRun);
    return zel::EngineMain::Start(info);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());

  const fs::path data = RainWorldData();
  if (data.empty()) {
    std::cout << "Rain World data not found (" << ZEL_RWDATA_DEFAULT
              << ", or ZEL_RWDATA): the viewer benchmarks need real rooms; nothing measured.\n";
    return 0;
  }
  std::optional<RoomChoice> room = PickRoom(data);
  if (!room) {
    std::cout << "No room of " << data.string() << " has all its screen images; nothing measured.\n";
    return 0;
  }
  chosen = std::move(*room);
  benchmark::AddCustomContext("room", chosen.fullName + " (" + std::to_string(chosen.screens) + " screens)");
  benchmark::AddCustomContext("frame", "1400 x 800 window, vsync off, each timed frame waits for the device");
  WriteConfig(data);
  if (startupOnly) {
    MeasureStartup();
    return 0;
  }
  if (!roundsOnly) MeasureFloor();
  if (!roundsOnly) MeasureCubeFrame();
  if (!skipStartup) MeasureStartup();

  SetCallback_BeforeFirstFrame(RunBenchmarks);
  const int result = zel::EngineMain::Start(info);
  benchmark::Shutdown();
  return result;
}
