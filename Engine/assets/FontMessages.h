// Fixed texts of the font atlas and the font loader.
#pragma once

namespace zel::messages::font {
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
} // namespace zel::messages::font
