// FBX bytes to engine model data through Assimp (see ModelData.h).
//
// Assimp gives each mesh as faces over a vertex array. After triangulation
// every face corner is unrolled into a vertex of its own (position, normal,
// first texture coordinate set), in face order, and the index list counts
// 0, 1, 2, ...; de-duplication then merges byte-equal corners. Faces that are
// not triangles after triangulation (points and lines) would shift every later
// triangle of an index list drawn as triangles, so they are skipped.
// Vertex colours, materials, node transforms, skins and animations are not
// taken over: each mesh keeps its own local coordinates. Assimp is told not
// to read materials: with them it splits a mesh whose polygons use several
// materials into one mesh per material, and the model would get several
// records (with the shared corners repeated) for one FBX mesh, its polygons
// regrouped by material. Without them every FBX mesh is one record, its
// polygons in the file's order.
#include "Engine/assets/model/ModelData.h"

#include "Engine/assets/model/Messages.h"
#include "Engine/assets/model/FbxImport.h"
#include "Engine/core/Log.h"
#include "Engine/render/geometry/VertexMerge.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <exception>
#include <memory>

namespace zel {

namespace {

void PutFloats(uint8_t* at, const float* values, int count) { std::memcpy(at, values, sizeof(float) * size_t(count)); }

// One model mesh from an Assimp mesh; false when a face points past the vertices.
bool ConvertMesh(const aiMesh& source, bool deduplicate, ModelMeshData& out) {
  uint64_t corners = 0;
  for (unsigned f = 0; f < source.mNumFaces; ++f)
    if (source.mFaces[f].mNumIndices == 3) corners += 3;
  if (corners == 0) return true;
  if (corners > 0xFFFFFFFFu) return false;

  std::unique_ptr<uint8_t[]> vertices(new uint8_t[corners * modelVertexBytes]());
  std::unique_ptr<uint32_t[]> indices(new uint32_t[corners]);
  const aiVector3D* uvs = source.mTextureCoords[0];
  uint64_t k = 0;
  for (unsigned f = 0; f < source.mNumFaces; ++f) {
    const aiFace& face = source.mFaces[f];
    if (face.mNumIndices != 3) continue;
    for (unsigned c = 0; c < 3; ++c, ++k) {
      const unsigned v = face.mIndices[c];
      if (v >= source.mNumVertices) return false;
      uint8_t* vertex = vertices.get() + k * modelVertexBytes;
      const aiVector3D& p = source.mVertices[v];
      const float position[3] = {p.x, p.y, p.z};
      PutFloats(vertex, position, 3);
      if (source.mNormals != nullptr) {
        const aiVector3D& n = source.mNormals[v];
        const float normal[3] = {n.x, n.y, n.z};
        PutFloats(vertex + 12, normal, 3);
      }
      if (uvs != nullptr) {
        const float uv[2] = {uvs[v].x, uvs[v].y};
        PutFloats(vertex + 24, uv, 2);
      }
      indices[k] = uint32_t(k);
    }
  }

  if (!deduplicate) {
    out.vertices = vertices.release();
    out.indices = indices.release();
    out.vertexCount = out.indexCount = uint32_t(corners);
    return true;
  }
  geometry::MergedVertices merged;
  if (!geometry::MergeEqualVertices(vertices.get(), corners, indices.get(), corners, modelVertexBytes, 0, merged))
    return false;
  out.vertices = merged.vertices.release();
  out.vertexCount = uint32_t(merged.vertexCount);
  out.indices = merged.indices.release();
  out.indexCount = uint32_t(merged.indexCount);
  return true;
}

bool Fail(const std::string& name, const std::string& reason) {
  PrintError(messages::model::fbxPrefix + name + messages::model::fbxMiddle + reason);
  return false;
}

} // namespace

namespace detail {

bool ImportFbx(const void* data, uint64_t size, bool deduplicate, const std::string& name, ModelData& out) {
  try {
    Assimp::Importer importer;
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_MATERIALS, false);
    const aiScene* scene =
        data == nullptr || size == 0
            ? nullptr
            : importer.ReadFileFromMemory(data, size_t(size),
                                          aiProcess_Triangulate | aiProcess_ValidateDataStructure, "fbx");
    if (scene == nullptr) return Fail(name, size == 0 ? messages::model::fbxEmpty : importer.GetErrorString());
    ModelData model;
    model.Allocate(scene->mNumMeshes);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
      if (scene->mMeshes[m] == nullptr || !ConvertMesh(*scene->mMeshes[m], deduplicate, model.meshes[m]))
        return Fail(name, messages::model::fbxFacePastVertices);
    out = std::move(model);
    return true;
  } catch (const std::exception& e) {
    return Fail(name, e.what());
  }
}

} // namespace detail

ModelData ModelDataFromFbx(const void* data, const uint32_t& size, const bool& deduplicate, const std::string& name) {
  ModelData model;
  detail::ImportFbx(data, size, deduplicate, name, model);
  return model;
}

} // namespace zel
