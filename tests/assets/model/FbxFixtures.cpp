// FBX fixtures through Assimp's exporter (see FbxFixtures.h).
#include "tests/assets/model/FbxFixtures.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <stdexcept>

namespace zel::test {

namespace {

aiMesh* MakeMesh(const FixtureMesh& source) {
  auto* mesh = new aiMesh();
  mesh->mName = source.name;
  mesh->mMaterialIndex = 0;
  mesh->mNumVertices = unsigned(source.positions.size());
  mesh->mVertices = new aiVector3D[mesh->mNumVertices];
  for (unsigned v = 0; v < mesh->mNumVertices; ++v)
    mesh->mVertices[v] = aiVector3D(source.positions[v][0], source.positions[v][1], source.positions[v][2]);
  if (!source.normals.empty()) {
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
      mesh->mNormals[v] = aiVector3D(source.normals[v][0], source.normals[v][1], source.normals[v][2]);
  }
  if (!source.uvs.empty()) {
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
      mesh->mTextureCoords[0][v] = aiVector3D(source.uvs[v][0], source.uvs[v][1], 0);
  }
  mesh->mNumFaces = unsigned(source.faces.size());
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  unsigned types = 0;
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    const std::vector<unsigned>& corners = source.faces[f];
    mesh->mFaces[f].mNumIndices = unsigned(corners.size());
    mesh->mFaces[f].mIndices = new unsigned[corners.size()];
    for (size_t c = 0; c < corners.size(); ++c)
      mesh->mFaces[f].mIndices[c] = corners[c];
    types |= corners.size() == 1   ? aiPrimitiveType_POINT
             : corners.size() == 2 ? aiPrimitiveType_LINE
             : corners.size() == 3 ? aiPrimitiveType_TRIANGLE
                                   : aiPrimitiveType_POLYGON;
  }
  mesh->mPrimitiveTypes = types;
  return mesh;
}

} // namespace

std::string ExportFbx(const std::vector<FixtureMesh>& meshes) {
  aiScene scene;
  scene.mNumMaterials = 1;
  scene.mMaterials = new aiMaterial*[1]{new aiMaterial()};
  scene.mNumMeshes = unsigned(meshes.size());
  scene.mMeshes = new aiMesh*[meshes.size()];
  scene.mRootNode = new aiNode("root");
  scene.mRootNode->mNumChildren = unsigned(meshes.size());
  scene.mRootNode->mChildren = new aiNode*[meshes.size()];
  for (size_t m = 0; m < meshes.size(); ++m) {
    scene.mMeshes[m] = MakeMesh(meshes[m]);
    auto* node = new aiNode(meshes[m].name);
    node->mParent = scene.mRootNode;
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned[1]{unsigned(m)};
    scene.mRootNode->mChildren[m] = node;
  }
  Assimp::Exporter exporter;
  const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, "fbxa");
  if (blob == nullptr) throw std::runtime_error(std::string("FBX export failed: ") + exporter.GetErrorString());
  return std::string(static_cast<const char*>(blob->data), blob->size);
}

FixtureMesh QuadCube(const std::string& name) {
  FixtureMesh cube{name, {}, {}, {}, {}};
  // Each face: axis, sign; corners counter-clockwise seen from outside.
  const float h = 0.5f;
  const std::array<std::array<std::array<float, 3>, 4>, 6> corners = {{
      {{{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},     // +x
      {{{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}}, // -x
      {{{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}},     // +y
      {{{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}}, // -y
      {{{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}},     // +z
      {{{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}}, // -z
  }};
  const std::array<std::array<float, 3>, 6> normals = {
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  const std::array<std::array<float, 2>, 4> uvs = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (unsigned f = 0; f < 6; ++f) {
    std::vector<unsigned> face;
    for (unsigned c = 0; c < 4; ++c) {
      face.push_back(unsigned(cube.positions.size()));
      cube.positions.push_back(corners[f][c]);
      cube.normals.push_back(normals[f]);
      cube.uvs.push_back(uvs[c]);
    }
    cube.faces.push_back(face);
  }
  return cube;
}

FixtureMesh Triangles(const std::string& name, unsigned n, float z) {
  FixtureMesh mesh{name, {}, {}, {}, {}};
  for (unsigned t = 0; t < n; ++t) {
    const float x = float(t) * 2;
    const unsigned base = unsigned(mesh.positions.size());
    mesh.positions.push_back({x, 0, z});
    mesh.positions.push_back({x + 1, 0, z});
    mesh.positions.push_back({x, 1, z});
    for (int c = 0; c < 3; ++c)
      mesh.normals.push_back({0, 0, 1});
    mesh.uvs.push_back({0, 0});
    mesh.uvs.push_back({1, 0});
    mesh.uvs.push_back({0, 1});
    mesh.faces.push_back({base, base + 1, base + 2});
  }
  return mesh;
}

} // namespace zel::test
