// The tile sample's own texts: the fatal errors of the face-piece table and
// the console command's usage.
#pragma once

namespace jex::messages {

inline constexpr const char* wrongVertexCount = "incorrect vertex count in chunk::MeshPart.";
inline constexpr const char* wrongIndexCount = "incorrect index count in chunk::MeshPart.";
inline constexpr const char* showVisionUsage = "showPlrVision <on/off>";
inline constexpr const char* showVisionFunction = "jex::ShowPlayerVisibility";

} // namespace jex::messages
