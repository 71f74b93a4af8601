// The model loaders of zel::Resources that return meshes, and the mesh build
// they share: the model data of a pack entry (Engine/assets/ModelDataLoader.h)
// or of an asynchronous model load (Engine/assets/AsyncLoads.h); each model
// mesh becomes one zel::Mesh.
//
// Known limits: the loader and the mesh build create GPU buffers and so run on
// the main thread only. A missing entry, a "Shaders" path, corrupt model data
// or an unreadable FBX entry gives an empty list after its message.
#pragma once

#include "Engine/assets/AsyncLoads.h"
#include "Engine/assets/model/ModelData.h"
#include "Engine/core/Sptr.h"

#include <filesystem>
#include <vector>

namespace zel {
class Mesh;
}

namespace zel::Resources {

std::vector<sptr<Mesh*>> Load_Model(const std::filesystem::path& path);

// One applied mesh per model mesh, in order; the meshes take the arrays over
// (an empty model mesh gives an empty Mesh).
std::vector<sptr<Mesh*>> BuildMeshes(ModelData& model);

// The meshes of an asynchronous model load (AsyncLoad_Model); empty after the
// message of FetchAsync_ModelData.
std::vector<sptr<Mesh*>> FetchAsync_Model(AsyncHandle& handle);

} // namespace zel::Resources
