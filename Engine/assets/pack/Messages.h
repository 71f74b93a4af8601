// Fixed texts of the resource pack reader, its loaders and the pack builder.
#pragma once

namespace zel::messages::pack {
inline constexpr const char* errorCaption = "ZelEngine";

// Reader and loaders.
inline constexpr const char* failedToRead = "Failed to read resources.brelk";
inline constexpr const char* notFoundPrefix = "File: '";
inline constexpr const char* notFoundSuffix = "' not found!";
inline constexpr const char* shadersUnsafe =
    "The 'Resources\\Shaders' folder is unsafe to read from as shaders will be compiled to SPIR-V, resulting in "
    "different files between editor mode and built mode.";
inline constexpr const char* couldNotOpenPrefix = "Could not open file: '";
inline constexpr const char* couldNotOpenSuffix = "'.";

// Builder.
inline constexpr const char* z3dReminder =
    "Friendly reminder to fix Z3D compression on absurdly large models taking forever.";
inline constexpr const char* packingPrefix = "Packing ";
inline constexpr const char* packingSuffix = " resources..";
inline constexpr const char* writeFailed = "There was an issue writing to the file.  Please don't cry";
inline constexpr const char* packedSuccessfully = "Resources packed successfully! Yay!!";
inline constexpr const char* compileOutsideEditor =
    "ShaderCompiler::CompileShaders() should not be run outside of editor mode!";
// Our own: failures the builder reports instead of writing a broken pack.
inline constexpr const char* cannotPackPrefix = "Can't pack '";
inline constexpr const char* nameHasBackslash =
    "': the name contains '\\', which the pack reader takes for a separator.";
inline constexpr const char* nameReadsAsMarker =
    "': a name of 51 bytes (or 51 plus a multiple of 256) reads back as the end of its folder list.";
inline constexpr const char* nameTooLong = "': the name is longer than the 991 bytes a pack record can hold.";
inline constexpr const char* fileTooLarge = "': a packed file must be smaller than 4 GiB.";
inline constexpr const char* couldNotReadPrefix = "Could not read '";
inline constexpr const char* couldNotReadSuffix = "'.";
inline constexpr const char* folderLinkSkippedPrefix = "Not following the folder link '";
inline constexpr const char* folderLinkSkippedSuffix = "'; it is packed as an empty folder.";
inline constexpr const char* missingShaderPrefix = "Missing compiled shader '";
inline constexpr const char* missingShaderMiddle = "' for '";
inline constexpr const char* missingShaderSuffix = "'.";
inline constexpr const char* shaderOutsideShaders =
    "': a .shader file must lie below the packed folder's 'Shaders' folder.";
} // namespace zel::messages::pack
