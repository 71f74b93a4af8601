// The voxel sample's user-visible texts: log lines, fatal errors, console
// usages and replies, and the window title's texts.
#pragma once

namespace quarnite::messages {

// Blocks and chunks.
inline constexpr const char* blockOutOfRange = "Requested block out of range! returning air instead.";
// Fatal text for ChunkPool::Return when the address lies outside the pool or no pool exists.
inline constexpr const char* poolReturnOutside =
    "ermm, you just tried to return an array to the chunk pool that doesn't even reside in the pool's memory range..";
// Fatal texts for MeshPart::SetVertices and SetIndices when a list has other than 4 or 6 entries.
inline constexpr const char* meshPartVertexCount = "incorrect vertex count in chunk::MeshPart.";
inline constexpr const char* meshPartIndexCount = "incorrect index count in chunk::MeshPart.";
// Logged, not fatal, by the mesher's visible-face check for an unknown model; the block then adds
// no faces.
inline constexpr const char* unrecognizedModel = "Chunk mesh generator ran into an unrecognized model type.";
inline constexpr const char* generateWrongSize =
    "Tried to generate a chunk that does not conform to default chunk dimensions";

// Console commands.
inline constexpr const char* teleportUsage = "tp <x> <y> <z>";
inline constexpr const char* blockInfoUsage = "blockinfo <id>";
// The two differ only by the trailing full stop.
inline constexpr const char* teleportTooFew = "not enough arguments.";
inline constexpr const char* blockInfoTooFew = "not enough arguments";
inline constexpr const char* teleported = "Teleported player to ";
// parameterBegin ends and parameterEnd starts with a single quote, so text placed between them
// appears quoted.
inline constexpr const char* parameterBegin = "parameter '";
inline constexpr const char* parameterEnd = "' not recognized as a valid ";
inline constexpr const char* doubleTypeName = "double";
inline constexpr const char* blockInfoName = "name: ";
// Both start with the same spaced bar, so the info fields read as one separated line.
inline constexpr const char* blockInfoId = "   |   id: ";
inline constexpr const char* blockInfoModel = "   |   model: ";
// Lower-case names matching BlockModel::None and BlockModel::Block.
inline constexpr const char* modelNone = "none";
inline constexpr const char* modelBlock = "block";
inline constexpr const char* modelUnnamed = "unnamed";
inline constexpr const char* displayIdBegin = "(id: ";
inline constexpr const char* displayIdEnd = ")";

// Window title.
inline constexpr const char* titlePrefix = "Quarnite : ";
// Kept as a named constant and also listed in titleTexts, where it counts as one of the 25
// entries.
inline constexpr const char* nullTerminatorText = "YOU FORGOT THE NULL TERMINATOR!!";
// The length comes from the initialiser, so adding or removing a text changes titleTextCount and
// fails the static_assert until its 25 is updated.
inline constexpr const char* titleTexts[] = {
    "Made with spite <3",
    "Contains 100% less of the other big engine",
    "Engine* Zelmora = new Engine();",
    "Totally Garnular!",
    "Morphine Administered",
    "Great great asset",
    "Powered by memory leaks",
    "*pours milk in ur fennec*",
    "Please link your console account to keep playing",
    "free wallet prizes click here win now best deals cheap subscriptions act fast",
    "enjoy is please eh hehe",
    "Rust when",
    "return *(new Quaternion());",
    nullTerminatorText,
    "VK_BORDER_COLLIE_BLACK_OPAQUE",
    "6 is a prime number",
    "animals were harmed in the making",
    "This frame took longer than a 14 ms mesh upload",
    "Does not use the BRK format",
    "The Game.",
    "Try our sister game: Quarnite!",
    "Has anyone seen Pat lately?",
    "We're Rich!",
    "quarnite::WindowTitle::SetTitle(); machine broke..",
    "Contains patented vector addition",
};
// Whole-array size over one pointer's size, a compile-time count.
inline constexpr int titleTextCount = sizeof(titleTexts) / sizeof(titleTexts[0]);
static_assert(titleTextCount == 25, "the title list holds 25 texts");

// Names the sample gives the engine.
inline constexpr const char* objectName = "unnamed object";
inline constexpr const char* trackedPlayerPosition = "player position";

} // namespace quarnite::messages
