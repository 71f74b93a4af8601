// Model loader and mesh build (see ModelLoader.h).
#include "Engine/render/ModelLoader.h"

#include "Engine/assets/AsyncLoads.h"
#include "Engine/assets/ModelDataLoader.h"
#include "Engine/render/Mesh.h"

#include <memory>

namespace zel::Resources {

std::vector<sptr<Mesh*>> Load_Model(const std::filesystem::path& path) {
  ModelData model = Load_ModelData(path);
  return BuildMeshes(model);
}

// The Mesh objects are created in model order, and each one is wrapped in a handle as it is
// appended to the list.
std::vector<sptr<Mesh*>> BuildMeshes(ModelData& model) {
  std::vector<sptr<Mesh*>> meshes;
  meshes.reserve(model.meshCount);
  for (uint32_t m = 0; m < model.meshCount; ++m) {
    ModelMeshData& data = model.meshes[m];
    auto* mesh = new Mesh();
    // A model mesh without vertices leaves its Mesh unapplied and still flagged empty.
    if (data.vertices != nullptr && data.vertexCount > 0) {
      // A null layout selects the default, with modelVertexBytes as the stride.
      mesh->SetVertices(data.TakeVertices(), int(data.vertexCount), uint16_t(modelVertexBytes), nullptr);
      // Without indices Apply still uploads the vertices but leaves the mesh empty.
      if (data.indices != nullptr && data.indexCount > 0) mesh->SetIndices(data.TakeIndices(), data.indexCount);
      mesh->Apply(true);
    }
    meshes.emplace_back(mesh);
  }
  return meshes;
}

std::vector<sptr<Mesh*>> FetchAsync_Model(AsyncHandle& handle) {
  std::unique_ptr<ModelData> model = FetchAsync_ModelData(handle);
  // A failed fetch yields an empty list without building anything.
  if (!model) return {};
  return BuildMeshes(*model);
}

} // namespace zel::Resources
