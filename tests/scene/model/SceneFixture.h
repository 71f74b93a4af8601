// Shared fixture of the scene-model tests: the recording GPU backend, the
// object pool, and a fresh scene bound for each test.
#pragma once

#include "Engine/scene/FactoryHub.h"
#include "Engine/scene/Scene.h"
#include "Engine/vulkan/UniformSlotPool.h"
#include "tests/scene/RecordingGpu.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace zel::test {

class SceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    BecomeMainThread();
    SetGpuBufferBackend(&gpu);
    SetDescriptorBackend(&gpu);
    if (FactoryHub::object3DPool == nullptr) FactoryHub_Init();
    previous = Zel::GetBoundScene();
    scene = new Scene("test scene");
    Zel::BindScene(scene);
  }

  void TearDown() override {
    delete scene;
    Zel::BindScene(previous);
    Zel::BindCanvas(sptr<Canvas*>());
    ShutdownUniformSlotPools(); // the slots the test's objects took
    Flush();
    SetGpuBufferBackend(nullptr);
    SetDescriptorBackend(nullptr);
  }

  void Flush() {
    FlushDescriptorQueues();
    FlushPendingBufferOps();
  }

  RecordingGpu gpu;
  Scene* scene = nullptr;
  Scene* previous = nullptr;
};

// True when a and b differ by at most eps in every component.
inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString();
}

} // namespace zel::test
