// Asynchronous texture and model loads (see AsyncLoads.h).
#include "Engine/assets/AsyncLoads.h"

#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/detail/Messages.h"
#include "Engine/assets/detail/ModelEntry.h"
#include "Engine/assets/image/PngDecoder.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/core/Log.h"
#include "Engine/core/Task.h"
#include "Engine/core/Zel.h"

#include <exception>
#include <limits>
#include <memory>

namespace zel::Resources {

namespace msg = messages::assets;

namespace {

// The pack lookup of a start: false (after the loader's box) when refused or missing.
bool Locate(const std::filesystem::path& path, std::string& normalised, uint32_t& size, uint64_t& offset) {
  if (!IsSafeToRead(path)) return false;
  std::filesystem::path found;
  if (!LocateFile(path, found, size, offset)) return false;
  normalised = found.string();
  return true;
}

// The task's result for a valid handle, or null: an invalid handle logs
// "'Invalid task'", and what the worker raised is reported here, on the
// main thread, instead of ending the process.
void* FetchOrReport(AsyncHandle& handle, const char* context) {
  if (!handle.IsValid()) {
    PrintError(std::string(context) + msg::invalidTask);
    return nullptr;
  }
  const int64_t id = handle.taskId;
  handle.taskId = -1;
  try {
    return Task::FetchResult(id);
  } catch (const std::exception& error) {
    PrintError(std::string(context) + msg::workerFailedPrefix + error.what() + msg::workerFailedSuffix);
  } catch (...) {
    PrintError(std::string(context) + msg::workerFailedPrefix + "unknown exception" + msg::workerFailedSuffix);
  }
  return nullptr;
}

} // namespace

void OpenPackAt(std::ifstream& stream, uint64_t offset) {
  std::ifstream pack(Zel::resourcesPath, std::ios::binary);
  stream = std::move(pack);
  stream.seekg(std::streamoff(offset));
}

void* st_asyncTextureWork::Run(st_asyncTextureWork* work) {
  std::ifstream stream;
  OpenPackAt(stream, work->offset);
  const int32_t length =
      work->size > uint32_t(std::numeric_limits<int32_t>::max()) ? -1 : int32_t(work->size);
  std::unique_ptr<PixelBuffer> pixels = DecodePng(stream, length, work->offset, work->path);
  stream.close();
  auto result = std::make_unique<AsyncTextureResult>();
  result->filter = work->filter;
  result->settings = work->settings;
  if (pixels) result->image = new Image(std::move(pixels));
  return result.release();
}

void* st_asyncModelWork::Run(st_asyncModelWork* work) {
  std::ifstream stream;
  OpenPackAt(stream, work->offset);
  auto model = std::make_unique<ModelData>(detail::DecodeModelEntry(stream, work->offset, work->size, work->path));
  stream.close();
  return model.release();
}

AsyncHandle AsyncLoad_Texture(const std::filesystem::path& path, const uint8_t& filter,
                              const TextureSettings* settings) {
  Zel::AssertMainThread(msg::asyncLoadTexture);
  st_asyncTextureWork work;
  if (!Locate(path, work.path, work.size, work.offset)) return {};
  work.filter = filter;
  if (settings != nullptr) work.settings = *settings;
  return {Task::Start(work)};
}

sptr<Texture*> FetchAsync_Texture(AsyncHandle& handle) {
  Zel::AssertMainThread(msg::fetchAsyncTexture);
  std::unique_ptr<AsyncTextureResult> result(static_cast<AsyncTextureResult*>(FetchOrReport(handle, msg::fetchAsyncTexture)));
  if (!result || result->image == nullptr) return {};
  std::unique_ptr<Image> image(result->image);
  // The same size checks as the synchronous loaders; the image keeps its
  // pixels (and frees them) when the texture refuses them.
  return TextureFromImage(*image, result->filter, &result->settings);
}

AsyncHandle AsyncLoad_Model(const std::filesystem::path& path) {
  Zel::AssertMainThread(msg::asyncLoadModel);
  st_asyncModelWork work;
  if (!Locate(path, work.path, work.size, work.offset)) return {};
  return {Task::Start(work)};
}

std::unique_ptr<ModelData> FetchAsync_ModelData(AsyncHandle& handle) {
  Zel::AssertMainThread(msg::fetchAsyncModel);
  return std::unique_ptr<ModelData>(static_cast<ModelData*>(FetchOrReport(handle, msg::fetchAsyncModel)));
}

bool AsyncLoadIsReady(const AsyncHandle& handle) {
  Zel::AssertMainThread(msg::asyncLoadIsReady);
  return Task::IsDone(handle.taskId);
}

} // namespace zel::Resources
