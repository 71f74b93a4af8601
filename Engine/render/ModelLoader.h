// The model loader of zel::Resources and the mesh build shared with the
// asynchronous loads: a pack entry that starts with "Z3D" is engine model
// data, any other entry is converted from FBX (with de-duplication); each
// model mesh becomes one zel::Mesh.
//
// Known limits: the loader and the mesh build create GPU buffers and so run on
// the main thread only. A missing entry, a "Shaders" path, corrupt model data
// or an unreadable FBX entry gives an empty list after its message.
#pragma once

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

} // namespace zel::Resources
