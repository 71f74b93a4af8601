// The model data of a pack entry: an entry that starts with "Z3D" is engine
// model data, any other entry is converted from FBX (with de-duplication).
// The meshes made from it are built by Engine/render/ModelLoader.h.
//
// Known limits: a missing entry, a "Shaders" path, corrupt model data or an
// unreadable FBX entry gives empty model data after its message.
#pragma once

#include "Engine/assets/model/ModelData.h"

#include <filesystem>

namespace zel::Resources {

ModelData Load_ModelData(const std::filesystem::path& path);

} // namespace zel::Resources
