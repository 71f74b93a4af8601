// FBX test files made at test time with Assimp's exporter: meshes given as
// positions, optional normals and texture coordinates (per vertex) and faces of
// any corner count, exported as one binary FBX file in memory.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zel::test {

struct FixtureMesh {
  std::string name;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals; // empty or one per position
  std::vector<std::array<float, 2>> uvs;     // empty or one per position
  std::vector<std::vector<unsigned>> faces;
};

// The bytes of an FBX file holding the meshes, each on a node of its own. ASCII
// FBX: the binary files of the installed exporter are refused by its own importer.
std::string ExportFbx(const std::vector<FixtureMesh>& meshes);

// A unit cube of 6 quads, corners per face (24 vertices), with face normals and texture coordinates.
FixtureMesh QuadCube(const std::string& name = "cube");
// n separate triangles in a row, 3 vertices each.
FixtureMesh Triangles(const std::string& name, unsigned n, float z = 0);

} // namespace zel::test
