// A pack of model and image entries for the loader tests, with the recording
// GPU (meshes upload without a device) and the task workers running.
#pragma once

#include "Engine/assets/image/PngEncoder.h"
#include "Engine/assets/model/ModelData.h"
#include "Engine/core/ByteWriter.h"
#include "Engine/core/Task.h"
#include "Engine/render/Mesh.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/assets/model/FbxFixtures.h"
#include "tests/assets/pack/PackTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <cstring>

namespace zel::test {

inline std::string Z3dOf(const ModelData& model) {
  BinaryWriter writer(uint64_t(64));
  WriteModelData(writer, model, modelSeekNone);
  return std::string(reinterpret_cast<const char*>(writer.Data()), writer.Size());
}

// A 2 x 3 RGBA picture whose every byte differs.
inline std::string PictureBytes() {
  PixelBuffer buffer(2, 3, true);
  for (uint32_t i = 0; i < buffer.size; ++i)
    buffer.data[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> png = EncodePng(&buffer, true);
  return {png.begin(), png.end()};
}

// Entries: models/cube.fbx (a quad cube and a triangle), models/cube.z3d (the
// same converted), models/empty.z3d (an empty mesh, then a triangle),
// models/corrupt.z3d (an index past its vertices), models/junk.fbx,
// img/picture.png, img/broken.png, Shaders/m.fbx.
class ModelPack : public PackFixture {
protected:
  ModelPack() {
    Task_Init();
    SetGpuBufferBackend(&gpu);
    SetDescriptorBackend(&gpu);
    fbx = ExportFbx({QuadCube(), Triangles("tri", 1)});
    const ModelData converted = ModelDataFromFbx(fbx.data(), uint32_t(fbx.size()), true);
    ModelData withEmpty;
    withEmpty.Allocate(2);
    withEmpty.meshes[1].vertexCount = withEmpty.meshes[1].indexCount = 3;
    withEmpty.meshes[1].vertices = new uint8_t[3 * modelVertexBytes]();
    withEmpty.meshes[1].indices = new uint32_t[3]{0, 1, 2};
    std::string corrupt = Z3dOf(withEmpty);
    corrupt[corrupt.size() - 3 * modelVertexBytes - 2] = 9; // the last index

    RawPack p;
    const uint64_t models = p.Record("models", false);
    const uint64_t img = p.Record("img", false);
    const uint64_t shaders = p.Record("Shaders", false);
    p.Marker();
    p.Patch(models, p.Position());
    const uint64_t cubeFbx = p.Record("cube.fbx", true);
    const uint64_t cubeZ3d = p.Record("cube.z3d", true);
    const uint64_t empty = p.Record("empty.z3d", true);
    const uint64_t broken = p.Record("corrupt.z3d", true);
    const uint64_t junk = p.Record("junk.fbx", true);
    p.Marker();
    p.Patch(img, p.Position());
    const uint64_t picture = p.Record("picture.png", true);
    const uint64_t brokenPng = p.Record("broken.png", true);
    p.Marker();
    p.Patch(shaders, p.Position());
    const uint64_t shaderModel = p.Record("m.fbx", true);
    p.Marker();
    p.EndDirectory();
    p.Patch(cubeFbx, p.Block(fbx));
    p.Patch(cubeZ3d, p.Block(Z3dOf(converted)));
    p.Patch(empty, p.Block(Z3dOf(withEmpty)));
    p.Patch(broken, p.Block(corrupt));
    p.Patch(junk, p.Block("definitely not an FBX file"));
    p.Patch(picture, p.Block(PictureBytes()));
    p.Patch(brokenPng, p.Block("\x89PNG\r\n\x1a\n-not-a-png"));
    p.Patch(shaderModel, p.Block(fbx));
    UsePack(p.bytes);
    savedLimits = vkContext.deviceProperties.limits;
    vkContext.deviceProperties.limits.maxImageDimension2D = 16384;
  }
  ~ModelPack() override {
    FlushDescriptorQueues();
    FlushPendingBufferOps();
    SetGpuBufferBackend(nullptr);
    SetDescriptorBackend(nullptr);
    vkContext.deviceProperties.limits = savedLimits;
  }

  // The boxes' own texts, without the error history the box appends.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Dialogs().errorBoxes)
      texts.push_back(box.text.substr(0, box.text.find("\n---------- error history")));
    return texts;
  }

  static bool SameMeshes(const std::vector<sptr<Mesh*>>& a, const std::vector<sptr<Mesh*>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t m = 0; m < a.size(); ++m) {
      const Mesh& x = *a[m];
      const Mesh& y = *b[m];
      if (x.GetVertexCount() != y.GetVertexCount() || x.GetIndexCount() != y.GetIndexCount()) return false;
      if (x.GetVertexCount() > 0 &&
          std::memcmp(x.GetVertexData(), y.GetVertexData(), size_t(x.GetVertexCount()) * modelVertexBytes) != 0)
        return false;
      if (x.GetIndexCount() > 0 &&
          std::memcmp(x.GetIndexData(), y.GetIndexData(), size_t(x.GetIndexCount()) * sizeof(unsigned)) != 0)
        return false;
    }
    return true;
  }

  RenderRecordingGpu gpu;
  std::string fbx;
  VkPhysicalDeviceLimits savedLimits{};
};

} // namespace zel::test
