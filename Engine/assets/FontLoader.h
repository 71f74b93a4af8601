// The font half of the pack's model and font loaders: zel::Resources::Load_Font
// (a pack entry rasterised at 140 pixels) and the default-font load of the
// debug tools' start-up. zel::BuildFontAtlas (declared in Font.h) is defined
// with them, as it is the step that makes the atlas texture.
//
// Known limits: main thread only (the atlas is a GPU texture). A font whose
// glyphs do not fit the atlas is a failed load (error line, empty result), not
// the end of the process.
#pragma once

#include "Engine/assets/Font.h"
#include "Engine/core/Sptr.h"

#include <filesystem>

namespace zel::Resources {

// The font entry built by zel::BuildFontAtlas at zel::fontPixelSize; empty when
// the entry is missing, lies under "Shaders", or cannot be built.
sptr<Font*> Load_Font(const std::filesystem::path& path);

} // namespace zel::Resources

namespace zel {
// Loads ".engine/Variduz.ttf" from the pack as the default font (GetDefaultFont).
void LoadDefaultFont();
} // namespace zel
