// The mesh unit's process-wide record: the built-in unit quad and unit box and
// the default vertex structure, with the start-up step Mesh_Init that builds
// the two meshes and Mesh_Shutdown that deletes all three.
//
// Known limits: the meshes exist only between Mesh_Init and Mesh_Shutdown;
// nothing reads the box.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/render/Mesh.h"

namespace zel {

struct MeshDefaults {
  sptr<Mesh*> quad;
  sptr<Mesh*> box;
  sptr<VertexStructure*> defaultStructure;
};
extern MeshDefaults meshDefaults;

} // namespace zel

void Mesh_Init();
void Mesh_Shutdown();
