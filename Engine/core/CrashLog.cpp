#include "Engine/core/CrashLog.h"

#include "Engine/core/Messages.h"
#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "Engine/platform/RawFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zel {

namespace {

constexpr std::array<const char*, checkpointIdCount> checkpointNames = {
    "FAILURE",           "engineStart",         "vkRenderPrep_Begin",
    "vkRender_Begin",    "vkRenderPresent_Begin", "fl_update",
    "fl_commandConsole", "fl_componentUpdates", "fl_sceneUpdate",
    "System_Init",       "Graphics_Init",       "Canvas_Init",
    "Task_Init",         "FactoryHub_Init",     "FontRasterizer_Init",
    "Texture_Init",      "Zel_Init",            "Mesh_Init",
    "Material_Init",     "Blitting_Init",       "VkRender_Init",
    "Debug_Init",        "CommandConsole_Init", "cbBeforeFirstFrame",
    "flBeginFrame",      "flPostFrameTransform3D", "flBlittingFrameUpdate",
};

// Text of a fixed-size field up to its terminator; the whole field when it has none.
std::string_view FieldText(const char* field, size_t size) {
  const void* end = std::memchr(field, '\0', size);
  return {field, end ? static_cast<size_t>(static_cast<const char*>(end) - field) : size};
}

// The frame number in full (64-bit unsigned decimal, up to 20 digits).
std::string_view FormatFrame(char (&buffer)[24], uint64_t value) {
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<size_t>(result.ptr - buffer)};
}

// Six decimals, as "%lf" gives them, cut to 19 characters: the crash log's
// time field holds 19 characters and a terminating zero. to_chars needs no allocation, locale or lock.
std::string_view FormatTime(char (&buffer)[400], double value) {
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  size_t length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer) : 0;
  return {buffer, length < 19 ? length : 19};
}

} // namespace

char crashMessage[256] = "no exception";
char crashGpuName[256] = {};

const char* CheckpointName(CheckpointId id) {
  const auto index = static_cast<uint16_t>(id);
  return index < checkpointIdCount ? checkpointNames[index] : "unknown";
}

void SetCrashMessage(std::string_view text) {
  const size_t length = text.size() < sizeof crashMessage - 1 ? text.size() : sizeof crashMessage - 1;
  std::memcpy(crashMessage, text.data(), length);
  crashMessage[length] = '\0';
}

void SetCrashLogGpuName(const char (&deviceName)[256]) { std::memcpy(crashGpuName, deviceName, sizeof crashGpuName); }

void WriteCrashLog() {
  using namespace messages::core;
  platform::RemoveFileRaw(crashLogPath);
  platform::RawAppendFile file(crashLogPath);
  if (!file.IsOpen()) return;

  char frameBuffer[24];
  char timeBuffer[400];
  file.Append(crashFatalError);
  file.Append(FieldText(crashMessage, sizeof crashMessage));
  file.Append("\n");
  file.Append(crashFrame);
  file.Append(FormatFrame(frameBuffer, frameCount));
  file.Append(crashApplicationTime);
  file.Append(FormatTime(timeBuffer, applicationTime));

  file.Append(crashHardwareInfo);
  if (std::memchr(crashGpuName, '\0', sizeof crashGpuName)) {
    file.Append(FieldText(crashGpuName, sizeof crashGpuName));
  } else {
    file.Append(crashGpuUnknown);
  }

  file.Append(crashPrintHistory);
  for (uint32_t i = 0; i < CommandConsole::output.Count(); ++i) {
    file.Append(CommandConsole::output[i]);
    file.Append("\n");
  }

  file.Append(crashEndPrintHistory);
  const int32_t count = std::clamp(checkpoints.count, 0, checkpointCapacity);
  for (int32_t i = 0; i <= count; ++i) {
    CheckpointId id = i < count ? checkpoints.ids[static_cast<size_t>(i)] : CheckpointId::FAILURE;
    file.Append(crashCheckpoint);
    file.Append(CheckpointName(id));
    file.Append("\n");
  }
  file.Append(crashEndCheckpoints);
}

void WriteCrashLogOnSignal(int) { WriteCrashLog(); }

} // namespace zel
