// zel::BuildTextMesh: the text layout handed to a zel::Mesh.
#include "Engine/render/Mesh.h"
#include "Engine/render/TextLayout.h"

#include "Engine/assets/Font.h"

namespace zel {

void BuildTextMesh(sptr<Mesh*>& mesh, const std::string& text, sptr<Font*> font, float size, bool colourTags,
                   uint8_t horizontal, uint8_t vertical, float wrapWidth) {
  (void)wrapWidth;
  if (mesh.IsNull()) mesh = sptr<Mesh*>(new Mesh());
  TextGeometry g = LayoutText(text, *font, size, colourTags, horizontal, vertical);
  mesh->SetVertices(static_cast<void*>(g.vertexBytes.release()), g.vertexCount, FontVertexStructure);
  mesh->SetIndices(g.indices.release(), g.indexCount);
}

} // namespace zel
