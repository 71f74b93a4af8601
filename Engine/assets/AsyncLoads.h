// Asynchronous texture and model loads of zel::Resources. A load is split in
// three: on the main thread the pack entry is looked up and a work record is
// handed to zel::Task::Start; on a task worker the entry is read through a
// stream of the worker's own and decoded (PNG to an image; engine model data
// read, or FBX converted); back on the main thread the fetch waits for the
// task and makes the texture, or hands the model data to the mesh build, from
// the result. A fetch
// gives what the synchronous load of the same entry gives, including its
// refusal of textures the device or the staging buffer cannot take.
//
// The caller keeps the AsyncHandle between start and fetch; a failed start
// and a fetched load leave its id at -1, and fetching such a handle only
// logs "'Invalid task'". Whatever a worker raises (an exception or a fatal
// error) does not end the process there: the fetch reports it on the main
// thread and returns the empty result. A result never fetched stays with the
// task system.
//
// Start, fetch and AsyncLoadIsReady run on the main thread only (the fatal
// error of Zel::AssertMainThread otherwise); the Run bodies on any thread.
#pragma once

#include "Engine/assets/Texture.h"
#include "Engine/assets/image/Image.h"
#include "Engine/assets/model/ModelData.h"
#include "Engine/core/Sptr.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zel {

// What the texture task returns.
struct AsyncTextureResult {
  Image* image = nullptr;
  uint8_t filter = 1;
  TextureSettings settings;
};

namespace Resources {

struct AsyncHandle {
  int64_t taskId = -1;
  bool IsValid() const { return taskId != -1; }
};

struct st_asyncTextureWork {
  std::string path; // the normalised pack path (the decoder's name for messages)
  uint32_t size = 0;
  uint64_t offset = 0; // the entry's first data byte
  uint8_t filter = 1;
  TextureSettings settings;

  // The worker body: a new AsyncTextureResult (its image null when the PNG
  // cannot be decoded).
  static void* Run(st_asyncTextureWork* work);
};

struct st_asyncModelWork {
  std::string path;
  uint32_t size = 0;
  uint64_t offset = 0;

  // The worker body: a new ModelData (empty when the entry cannot be read).
  static void* Run(st_asyncModelWork* work);
};

AsyncHandle AsyncLoad_Texture(const std::filesystem::path& path, const uint8_t& filter,
                              const TextureSettings* settings = nullptr);
sptr<Texture*> FetchAsync_Texture(AsyncHandle& handle);
AsyncHandle AsyncLoad_Model(const std::filesystem::path& path);
// The model data of a model load, null after its message when the handle is
// invalid or the worker failed; zel::Resources::FetchAsync_Model
// (Engine/render/ModelLoader.h) makes the meshes from it.
std::unique_ptr<ModelData> FetchAsync_ModelData(AsyncHandle& handle);
bool AsyncLoadIsReady(const AsyncHandle& handle);

// Opens the resource pack (Zel::resourcesPath) as raw bytes into `stream`,
// positioned at the absolute offset.
void OpenPackAt(std::ifstream& stream, uint64_t offset);

} // namespace Resources
} // namespace zel
