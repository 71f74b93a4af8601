// Checkpoints and the crash log. Before each start-up step and frame stage
// the engine records a checkpoint id; the list is emptied at the start of
// every frame, so it always describes the current frame (or the start-up).
// When a fatal error ends the process, "./Crash Log.txt" tells what failed,
// when, on which GPU, what the log said last and which checkpoints were
// reached. Main thread only; no locks.
//
// The writer makes plain system calls only (no allocation, no locks, no
// stdio), so the same code serves the standard-exception handler and the
// hardware-fault signal handler. It reads the console's output ring as it
// stands: a fault in the middle of a log call may show a half-updated line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zel {

enum class CheckpointId : uint16_t {
  FAILURE = 0, // never recorded; closes every checkpoint list in the crash log
  engineStart = 1,
  vkRenderPrep_Begin = 2,
  vkRender_Begin = 3,
  vkRenderPresent_Begin = 4,
  fl_update = 5,
  fl_commandConsole = 6,
  fl_componentUpdates = 7,
  fl_sceneUpdate = 8,
  System_Init = 9,
  Graphics_Init = 10,
  Canvas_Init = 11,
  Task_Init = 12,
  FactoryHub_Init = 13,
  FontRasterizer_Init = 14,
  Texture_Init = 15,
  Zel_Init = 16,
  Mesh_Init = 17,
  Material_Init = 18,
  Blitting_Init = 19,
  VkRender_Init = 20,
  Debug_Init = 21,
  CommandConsole_Init = 22,
  cbBeforeFirstFrame = 23,
  flBeginFrame = 24,
  flPostFrameTransform3D = 25,
  flBlittingFrameUpdate = 26,
};

inline constexpr uint16_t checkpointIdCount = 27;
inline constexpr int32_t checkpointCapacity = 512;

// The id's name as written into the crash log; "unknown" for a value outside the table.
const char* CheckpointName(CheckpointId id);

struct CheckpointList {
  std::array<CheckpointId, checkpointCapacity> ids{};
  int32_t count = 0; // 0 to checkpointCapacity
};
inline CheckpointList checkpoints;

// One store and one increment. A full list keeps its length and the newest
// id replaces its last entry, so the point of failure is never lost.
inline void PushCheckpoint(CheckpointId id) {
  if (checkpoints.count < checkpointCapacity) {
    checkpoints.ids[static_cast<size_t>(checkpoints.count++)] = id;
  } else {
    checkpoints.ids[checkpointCapacity - 1] = id;
  }
}

// Empties the list (the stored ids stay behind the count). Start of every frame.
inline void ResetCheckpoints() { checkpoints.count = 0; }

// Zero-terminated text of at most 255 characters; "no exception" until a
// standard exception's text is stored.
extern char crashMessage[256];
// Stores the text, cut to its first 255 characters.
void SetCrashMessage(std::string_view text);

// Name of the GPU in use, as the device properties hold it: empty until a
// device is chosen. Without a terminator in its 256 bytes the log says "N/A".
extern char crashGpuName[256];
void SetCrashLogGpuName(const char (&deviceName)[256]);

// Writes "./Crash Log.txt" (relative to the working directory): the crash
// message, frame number, application time, GPU, print history and the
// checkpoint list. An older log is deleted first; when it cannot be deleted
// the new log is appended after it. When the file cannot be opened nothing is
// written. Safe to call from a signal handler.
void WriteCrashLog();

// The same, shaped as the platform layer's crash-signal writer
// (zel::platform::InstallCrashHandlers). The signal number is not reported.
void WriteCrashLogOnSignal(int signal);

} // namespace zel
