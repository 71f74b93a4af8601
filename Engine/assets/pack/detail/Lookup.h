// The lookup shared by FindEntry and the pack loaders, over a pack the caller
// already opened, so that a loader reads the data through the same stream.
#pragma once

#include "Engine/assets/pack/ResourcePack.h"
#include "Engine/assets/pack/detail/PackFile.h"

#include <string>

namespace zel::Resources::detail {

// The path's text with every '\\' turned into '/'.
std::string NormalisedText(const std::filesystem::path& path);

// `text` is a normalised pack path ('/' only). `unreadable` is set when the
// pack could not be opened (`opened` false) or is damaged; nothing is logged.
ResourceLookup FindEntryIn(pack::PackFile& file, bool opened, const std::string& text, bool& unreadable);

} // namespace zel::Resources::detail
