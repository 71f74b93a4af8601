// Texture atlas and sprites; see Sprite.h.
#include "viewer/Sprite.h"

#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/Renderer3D.h"

#include <vector>

namespace rain {

namespace {
constexpr float uvInset = 0.001f;
constexpr uint64_t iconLayerMask = 4;
constexpr uint64_t roomLayerMask = 1;
} // namespace

TexAtlas::TexAtlas(zel::sptr<zel::Texture*> atlasTexture, int cellW, int cellH)
    : width(atlasTexture->width), height(atlasTexture->height), cellWidth(cellW), cellHeight(cellH),
      texture(std::move(atlasTexture)) {}

TexAtlas::~TexAtlas() { texture = zel::sptr<zel::Texture*>(); }

CellUVs TexAtlas::GetCellUVs(int column, int row) const {
  const int rows = cellHeight > 0 ? height / cellHeight : 0;
  const float su = width > 0 ? float(cellWidth) / float(width) : 0.0f;
  const float sv = height > 0 ? float(cellHeight) / float(height) : 0.0f;
  const float b = float(rows - row - 1);
  const float c = float(column);
  return {zel::Vector2(c * su + uvInset, (b + 1) * sv - uvInset), zel::Vector2((c + 1) * su - uvInset, (b + 1) * sv - uvInset),
          zel::Vector2((c + 1) * su - uvInset, b * sv + uvInset), zel::Vector2(c * su + uvInset, b * sv + uvInset)};
}

void TexAtlas::GetCellUVs(const zel::Vector2Int& cell, zel::Vector2 (&uvs)[4]) const {
  const CellUVs found = GetCellUVs(cell.x, cell.y);
  for (int i = 0; i < 4; ++i) uvs[i] = found[i];
}

Sprite::Sprite(int x, int y, zel::sptr<zel::Material*> material, const CellUVs& uvs, bool iconLayer)
    : object(zel::Object3D::Create(float(x), float(y), 1.0f, "unnamed object")) {
  zel::sptr<zel::Renderer3D*> renderer = object->AddComponent<zel::Renderer3D>();
  zel::sptr<zel::Mesh*> mesh(new zel::Mesh(*zel::meshDefaults.quad, false));
  std::vector<zel::Vertex> vertices = mesh->GetVertices();
  for (size_t i = 0; i < vertices.size() && i < uvs.size(); ++i) vertices[i].uv = uvs[i];
  mesh->SetVertices(vertices.data(), unsigned(vertices.size()));
  mesh->Apply(true);
  renderer->SetMesh(mesh);
  renderer->SetMaterial(std::move(material));
  layer = iconLayer ? iconLayerMask : roomLayerMask;
  cellUVs = uvs;
  object->renderLayers = 0;
}

Sprite::~Sprite() {
  if (object != nullptr) object.Delete();
  object = zel::sptr<zel::Object3D*>();
}

} // namespace rain
