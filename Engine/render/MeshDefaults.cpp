// Built-in meshes: the unit quad (facing +z) and the unit box.
#include "Engine/render/MeshDefaults.h"

#include <cstring>

namespace zel {

// The quad and box handles stay empty until Mesh_Init fills them.
MeshDefaults meshDefaults{{}, {}, sptr<VertexStructure*>(new VertexStructure(32, POSITION_0, NORMAL_0, UV_0))};

namespace {

// Builds a mesh of the default layout from vertices of (position, uv); normals all (0, 0, 1).
sptr<Mesh*> BuildMesh(const float (*table)[5], unsigned vertexCount, const unsigned* indexList, unsigned indexCount) {
  // Each vertex is built as a Vertex and copied byte by byte into the new[] buffer that SetData
  // takes over.
  auto* vertices = new uint8_t[size_t{vertexCount} * sizeof(Vertex)];
  for (unsigned i = 0; i < vertexCount; ++i) {
    const Vertex v(Vector3(table[i][0], table[i][1], table[i][2]), Vector2(table[i][3], table[i][4]), Vector3(0, 0, 1));
    std::memcpy(vertices + size_t{i} * sizeof(Vertex), &v, sizeof(Vertex));
  }
  auto* indices = new unsigned int[indexCount];
  std::memcpy(indices, indexList, size_t{indexCount} * sizeof(unsigned));
  sptr<Mesh*> mesh(new Mesh());
  // SetData applies with bounds; the mesh keeps its data, which CreateQuad's copy requires.
  mesh->SetData(vertices, static_cast<int>(vertexCount), sizeof(Vertex), indices, indexCount, nullptr);
  return mesh;
}

constexpr float quadVertices[4][5] = {
    {-0.5f, 0.5f, 0, 0, 1}, {0.5f, 0.5f, 0, 1, 1}, {0.5f, -0.5f, 0, 1, 0}, {-0.5f, -0.5f, 0, 0, 0}};
// Two triangles, 3-1-0 and 2-1-3, over the four corners.
constexpr unsigned quadIndices[6] = {3, 1, 0, 2, 1, 3};

constexpr float boxVertices[12][5] = {
    {-0.5f, 0.5f, -0.5f, 1, 1}, {0.5f, 0.5f, -0.5f, 0, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}, {0.5f, -0.5f, -0.5f, 0, 0},
    {-0.5f, 0.5f, 0.5f, 0, 1},  {0.5f, 0.5f, 0.5f, 1, 1},  {-0.5f, -0.5f, 0.5f, 0, 0},  {0.5f, -0.5f, 0.5f, 1, 0},
    {-0.5f, 0.5f, 0.5f, 1, 0},  {0.5f, 0.5f, 0.5f, 0, 0},  {-0.5f, -0.5f, 0.5f, 1, 1},  {0.5f, -0.5f, 0.5f, 0, 1}};
constexpr unsigned boxIndices[36] = {3, 0, 1, 3, 2, 0, 2, 6, 0,  6,  4, 0,  3, 1, 5, 7, 3, 5,
                                     8, 1, 0, 8, 9, 1, 2, 3, 10, 10, 3, 11, 6, 5, 4, 7, 5, 6};

} // namespace

// The copy constructor needs the quad to keep its data, so this works only after Mesh_Init.
sptr<Mesh*> Mesh::CreateQuad(bool apply) { return sptr<Mesh*>(new Mesh(*meshDefaults.quad, apply)); }

} // namespace zel

void Mesh_Init() {
  using namespace zel;
  meshDefaults.quad = BuildMesh(quadVertices, 4, quadIndices, 6);
  // SetData has already uploaded and cleared the dirty bits, so this call only recomputes the
  // bounds.
  meshDefaults.quad->Apply(true);
  meshDefaults.box = BuildMesh(boxVertices, 12, boxIndices, 36);
  meshDefaults.box->Apply(true);
}

// The handles are deleted explicitly, so the meshes and their GPU buffers go before the graphics
// shutdown rather than at static destruction.
void Mesh_Shutdown() {
  using namespace zel;
  meshDefaults.quad.Delete();
  meshDefaults.box.Delete();
  meshDefaults.defaultStructure.Delete();
}
