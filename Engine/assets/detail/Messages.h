// Fixed texts of textures, the texture loaders, the asynchronous loads, the
// font atlas, the font loader and the project tools.
#pragma once

namespace zel::messages::assets {

// Textures
inline constexpr const char* noLinearBlit = "texture image format does not support linear blitting! disable mipmaps.";
inline constexpr const char* getPixelRenderTexture = "Cannot GetPixel of RenderTexture";
inline constexpr const char* getPixelNotReadWrite = "Cannot GetPixel() of a read/write disabled Texture!";
inline constexpr const char* sampleRenderTexture = "Cannot get image data of RenderTexture";
inline constexpr const char* sampleNotReadWrite = "Tried to sample a readWrite disabled texture!";

// Our own: sizes refused before anything is made. "Texture size <w>x<h>" + one of these.
inline constexpr const char* sizePrefix = "Texture size ";
inline constexpr const char* sizeEmpty = " is empty.";
inline constexpr const char* sizeOverDevice = " is not supported: the device allows at most ";
inline constexpr const char* sizeOverDeviceSuffix = " pixels a side.";
inline constexpr const char* sizeOverStaging = " is too large: its pixels must fit the ";
inline constexpr const char* sizeOverStagingSuffix = "-byte texture staging buffer.";

// Fonts
inline constexpr const char* initFailed = "An error occurred initializing FreeType!";
inline constexpr const char* faceError = "Font Error.";
// "There was an issue setting font size to '" + size (six decimals) + "'."
inline constexpr const char* sizeErrorPrefix = "There was an issue setting font size to '";
inline constexpr const char* sizeErrorSuffix = "'.";
inline constexpr const char* outOfAtlasRoom = "Ran out of atlas room in font.";
inline constexpr const char* tooManyAttempts = "Font atlas likely doesn't have enough space to fit the font!";

// Our own: a font entry shorter than its directory size, and a failed load.
inline constexpr const char* shortRead = "Font data ended early: the font is built from the bytes that were read.";
inline constexpr const char* loadFailedPrefix = "Could not build the font '";
inline constexpr const char* loadFailedInfix = "': ";

// Asynchronous loads: call contexts (for Zel::AssertMainThread and the fetch
// messages) and the fetch's "<context> 'Invalid task'".
inline constexpr const char* asyncLoadTexture = "Resources::AsyncLoad_Texture()";
inline constexpr const char* fetchAsyncTexture = "Resources::FetchAsync_Texture()";
inline constexpr const char* asyncLoadModel = "Resources::AsyncLoad_Model()";
inline constexpr const char* fetchAsyncModel = "Resources::FetchAsync_Model()";
inline constexpr const char* asyncLoadIsReady = "AsyncLoadIsReady()";
inline constexpr const char* invalidTask = " 'Invalid task'";
// Our own: what a worker raised, reported by the fetch as "<context> '<what>'".
inline constexpr const char* workerFailedPrefix = " '";
inline constexpr const char* workerFailedSuffix = "'";

// Project tools: the menu, its prompts (written without a line break) and the
// build's texts.
inline constexpr const char* chooseProject = "==== Choose a Project ====";
inline constexpr const char* packFolderChoice = "] Pack a folder as .brelk";
inline constexpr const char* choicePrompt = ">:";
inline constexpr const char* buildingProject = "==== Building Project ====";
inline constexpr const char* packingResources = "==== Packing Resources ====";
inline constexpr const char* compilingScripts = "Compiling scripts...";
inline constexpr const char* compiledSuccessfully = "Program compiled successfully!";
// The build tool the failure message names is CMake, run as "cmake" from PATH.
inline constexpr const char* compileFailed =
    "Program failed to compile.  One thing to check is make sure 'cmake' exists.  However the issue is more likely "
    "with your project";
inline constexpr const char* toolsCaption = "ZelEngine";
inline constexpr const char* failedToOpenPrefix = "Failed to open file '";
inline constexpr const char* failedToOpenSuffix = "'.";
// Our own: a library whose copy could not be completed (a failed read or write).
inline constexpr const char* copyFailedPrefix = "Could not copy '";
inline constexpr const char* copyFailedInfix = "' to '";
inline constexpr const char* copyFailedSuffix = "'.";
inline constexpr const char* folderPrompt = "relativeFolderPath: ";
inline constexpr const char* invalidPath = "Invalid path, make sure it's relative!";
inline constexpr const char* namePrompt = "name ____(.brelk): ";
inline constexpr const char* invalidFileName = "Invalid file name";
inline constexpr const char* savedAsPrefix = "Brelk file saved as ";

} // namespace zel::messages::assets
