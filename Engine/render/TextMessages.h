// Fixed texts of the text layout and the font renderer.
#pragma once

namespace zel::messages::text {
inline constexpr const char* fontPipeline = "font";
inline constexpr const char* atlasSampler = "mainTex";
// Our own: UpdateMesh is only defined on an attached component.
inline constexpr const char* updateDetached = "FontRenderer::UpdateMesh called on a component that is not attached.";
} // namespace zel::messages::text
