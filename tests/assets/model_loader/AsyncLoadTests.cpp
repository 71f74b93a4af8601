// Asynchronous loads without a device: model fetches equal the synchronous
// load, handles are spent by a fetch, failed starts and corrupt entries give
// empty results on the main thread, texture work copies its settings at
// start, and textures the device cannot take are refused at fetch time.
#include "Engine/assets/AsyncLoads.h"
#include "Engine/assets/ImageLoaders.h"
#include "Engine/render/ModelLoader.h"
#include "tests/assets/model_loader/ModelPackFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace zel::test {
namespace {

using AsyncLoad = ModelPack;

TEST_F(AsyncLoad, ModelFetchesEqualTheSynchronousLoadForBothKindsOfEntry) {
  for (const char* path : {"models/cube.z3d", "models/cube.fbx"}) {
    SCOPED_TRACE(path);
    Resources::AsyncHandle handle = Resources::AsyncLoad_Model(path);
    ASSERT_TRUE(handle.IsValid());
    while (!Resources::AsyncLoadIsReady(handle))
      std::this_thread::yield();
    const std::vector<sptr<Mesh*>> meshes = Resources::FetchAsync_Model(handle);
    EXPECT_FALSE(handle.IsValid());
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_TRUE(SameMeshes(meshes, Resources::Load_Model(path)));
    EXPECT_FALSE(meshes[0]->vertexBuffer.IsNull());
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(AsyncLoad, AFetchedHandleIsSpentAndASecondFetchOnlyLogsInvalidTask) {
  Resources::AsyncHandle model = Resources::AsyncLoad_Model("models/cube.z3d");
  EXPECT_EQ(Resources::FetchAsync_Model(model).size(), 2u); // fetched at once: waits for the worker
  EXPECT_EQ(model.taskId, -1);
  EXPECT_TRUE(Resources::FetchAsync_Model(model).empty());
  EXPECT_TRUE(log.Contains("Resources::FetchAsync_Model() 'Invalid task'"));

  Resources::AsyncHandle texture = Resources::AsyncLoad_Texture("img/broken.png", textureFilterLinear);
  EXPECT_EQ(Resources::FetchAsync_Texture(texture), nullptr);
  EXPECT_EQ(texture.taskId, -1);
  log.Clear();
  EXPECT_EQ(Resources::FetchAsync_Texture(texture), nullptr);
  EXPECT_TRUE(log.Contains("Resources::FetchAsync_Texture() 'Invalid task'"));
}

TEST_F(AsyncLoad, RefusedAndMissingPathsStartNothingAndTheirFetchLogsInvalidTask) {
  const struct {
    const char* path;
    const char* box;
  } cases[] = {
      {"img/missing.png", "File: 'img/missing.png' not found!"},
      {"Shaders/m.fbx", "The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to "
                        "SPIR-V, resulting in different files between editor mode and built mode."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Dialogs().errorBoxes.clear();
    log.Clear();
    Resources::AsyncHandle texture = Resources::AsyncLoad_Texture(c.path, textureFilterLinear);
    Resources::AsyncHandle model = Resources::AsyncLoad_Model(c.path);
    EXPECT_EQ(texture.taskId, -1);
    EXPECT_EQ(model.taskId, -1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.box, c.box}));
    EXPECT_EQ(Resources::FetchAsync_Texture(texture), nullptr);
    EXPECT_TRUE(Resources::FetchAsync_Model(model).empty());
    EXPECT_TRUE(log.Contains("Resources::FetchAsync_Texture() 'Invalid task'"));
    EXPECT_TRUE(log.Contains("Resources::FetchAsync_Model() 'Invalid task'"));
    EXPECT_FALSE(log.Contains("Could not find a task")); // no task was asked for
  }
}

TEST_F(AsyncLoad, CorruptEntriesOnAWorkerGiveEmptyResultsOnTheMainThread) {
  Resources::AsyncHandle png = Resources::AsyncLoad_Texture("img/broken.png", textureFilterLinear);
  Resources::AsyncHandle z3d = Resources::AsyncLoad_Model("models/corrupt.z3d");
  Resources::AsyncHandle junk = Resources::AsyncLoad_Model("models/junk.fbx");
  EXPECT_EQ(Resources::FetchAsync_Texture(png), nullptr);
  EXPECT_TRUE(Resources::FetchAsync_Model(z3d).empty());
  EXPECT_TRUE(Resources::FetchAsync_Model(junk).empty());
  FlushQueuedPrints();
  EXPECT_TRUE(log.Contains("Model 'models/corrupt.z3d' could not be read: an index is past its mesh's vertices."))
      << log.Text();
  EXPECT_TRUE(log.Contains("Model 'models/junk.fbx' is not a readable FBX file: "));
  EXPECT_TRUE(gpu.created.empty());
}

// Work records of the test's own whose bodies raise, standing for whatever a
// decode may raise on a worker.
struct ThrowingWork {
  static void* Run(ThrowingWork*) { throw std::runtime_error("out of memory on the worker"); }
};
struct FatalWork {
  static void* Run(FatalWork*) { FatalError("fatal error on the worker"); }
};

TEST_F(AsyncLoad, WhatAWorkerRaisesIsReportedByTheFetchOnTheMainThread) {
  Resources::AsyncHandle model{Task::Start(ThrowingWork{})};
  Resources::AsyncHandle texture{Task::Start(FatalWork{})};
  EXPECT_TRUE(Resources::FetchAsync_Model(model).empty());
  EXPECT_EQ(Resources::FetchAsync_Texture(texture), nullptr);
  EXPECT_EQ(model.taskId, -1);
  EXPECT_EQ(texture.taskId, -1);
  FlushQueuedPrints();
  EXPECT_TRUE(log.Contains("Resources::FetchAsync_Model() 'out of memory on the worker'")) << log.Text();
  EXPECT_TRUE(log.Contains("Resources::FetchAsync_Texture() 'fatal error on the worker'")) << log.Text();
}

TEST_F(AsyncLoad, TextureWorkCopiesTheSettingsAtStart) {
  TextureSettings settings;
  settings.readWrite = true;
  settings.mipLevels = 3;
  settings.addressModeU = 2;
  Resources::AsyncHandle handle = Resources::AsyncLoad_Texture("img/picture.png", textureFilterNearest, &settings);
  settings.readWrite = false; // too late to reach the load
  settings.mipLevels = 7;
  ASSERT_TRUE(handle.IsValid());
  std::unique_ptr<AsyncTextureResult> result(static_cast<AsyncTextureResult*>(Task::FetchResult(handle.taskId)));
  ASSERT_NE(result, nullptr);
  std::unique_ptr<Image> image(result->image);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 3u);
  EXPECT_EQ(result->filter, textureFilterNearest);
  EXPECT_TRUE(result->settings.readWrite);
  EXPECT_EQ(result->settings.mipLevels, 3);
  EXPECT_EQ(result->settings.addressModeU, 2u);

  Resources::AsyncHandle plain = Resources::AsyncLoad_Texture("img/picture.png", textureFilterLinear);
  std::unique_ptr<AsyncTextureResult> defaults(static_cast<AsyncTextureResult*>(Task::FetchResult(plain.taskId)));
  ASSERT_NE(defaults, nullptr);
  delete defaults->image;
  EXPECT_EQ(defaults->filter, textureFilterLinear);
  EXPECT_FALSE(defaults->settings.readWrite);
  EXPECT_EQ(defaults->settings.mipLevels, -1);
}

TEST_F(AsyncLoad, ATextureTheDeviceCannotTakeIsRefusedAtFetchAsBySynchronousLoads) {
  vkContext.deviceProperties.limits.maxImageDimension2D = 2; // the picture is 2 x 3
  Resources::AsyncHandle handle = Resources::AsyncLoad_Texture("img/picture.png", textureFilterLinear);
  EXPECT_EQ(Resources::FetchAsync_Texture(handle), nullptr);
  EXPECT_TRUE(log.Contains("Texture size 2x3 is not supported: the device allows at most 2 pixels a side."))
      << log.Text();
  log.Clear();
  EXPECT_EQ(Resources::Load_Texture("img/picture.png", textureFilterLinear), nullptr);
  EXPECT_TRUE(log.Contains("Texture size 2x3 is not supported: the device allows at most 2 pixels a side."));
}

TEST_F(AsyncLoad, CallsOffTheMainThreadAreAFatalError) {
  std::string message;
  std::thread other([&] {
    try {
      Resources::AsyncLoad_Model("models/cube.z3d");
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
  });
  other.join();
  EXPECT_NE(message.find("Resources::AsyncLoad_Model()"), std::string::npos) << message;
}

} // namespace
} // namespace zel::test
