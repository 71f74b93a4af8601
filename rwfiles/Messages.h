// Fixed texts the Rain World file library prints on standard output. The
// readers report a parse problem as one of these lines and go on with a
// default; tests compare against the same constants.
#pragma once

namespace nuv::messages {

// File checks.
inline constexpr const char* notFound = " not found. ]\n";
inline constexpr const char* notAFile = " is not a file. May be a directory ]\n";

// Reading a file that exists fails (as the engine's text loader words it).
inline constexpr const char* couldNotOpenPrefix = "Could not open file: '";
inline constexpr const char* couldNotOpenSuffix = "'.";

// Room geometry.
inline constexpr const char* roomNamePrefix = "name: ";
inline constexpr const char* roomSizePrefix = "dim: ";
inline constexpr const char* printingRoomPrefix = "\nPrintingRoom (";
inline constexpr const char* sunlightParse = "[ Failed to parse sunlight direction to float ]\n";
inline constexpr const char* widthParse = "failed to parse Width\n";
inline constexpr const char* heightParse = "failed to parse Height\n";
inline constexpr const char* waterLevelParse = "failed to parse Water Height\n";
inline constexpr const char* waterInFrontParse = "failed to parse WaterRenderInFront\n";
inline constexpr const char* tileDataMissing = "Failed to find tile data for (";
inline constexpr const char* tileParse = "Failed to parse tile (";
inline constexpr const char* tooManyTileValues = "too many values on tile";
inline constexpr const char* tileValueRange = "value out of range";

// Settings and placed objects.
inline constexpr const char* templateFound = "Template found: ";
inline constexpr const char* placedObjectParse = "[ Failed to parse PlacedObject Attribute (";
inline constexpr const char* triggerParse = "[ Failed to parse trigger panPos to float. defaulting to 0]\n";
inline constexpr const char* freeformParse = "[ Failed to parse freeformRect position to float, defaulting to 0 ]\n";
inline constexpr const char* gridSnapParse =
    "[ Failed to parse GridSnapBoundingBox position to int, defaulting to 0 ]\n";

// Data-folder instance.
inline constexpr const char* emptyInput = "input had length 0.";
inline constexpr const char* emptyOutput = "output had length 0.";

// Palette index: an image the decoder cannot load is left out, with the path
// between prefix and reason.
inline constexpr const char* paletteSkippedPrefix = "[ Skipping palette image \"";
inline constexpr const char* paletteNotPng = "\": not a PNG image ]\n";
inline constexpr const char* paletteKindPrefix = "\": PNG colour type ";
inline constexpr const char* paletteKindMiddle = " with bit depth ";
inline constexpr const char* paletteKindSuffix =
    " cannot be loaded (8-bit greyscale, greyscale with alpha, RGB and RGBA are supported) ]\n";

// Gate locks.
inline constexpr const char* gateKarmaParse =
    "[ Failed to parse gate lock karma requirement to int. defaulting to 1 ]\n";
inline constexpr const char* gateFlipFailed = "[ Failed to flip gate name for '";
inline constexpr const char* gateBlacklisted =
    " is blacklisted from having its gate name flipped.  required karma symbol on map will be inverted, visual only ]\n";

// World file.
inline constexpr const char* worldMissing = "FAILED TO FIND WORLD FILE\n";
inline constexpr const char* worldNotLoaded = "FAILED TO WRITE WORLD FILE\n";
inline constexpr const char* gettingCreatures = "Getting Creatures\n\n\n\n";
inline constexpr const char* lineageDenParse = "[ Failed to parse LINEAGE den index to integer.  defaulting to 0 ]\n";
inline constexpr const char* spawnDenParse = "[ Failed to parse non-lineage den index. defaulting to 0 ]\n";

// Map file.
inline constexpr const char* mapIntParse = "[ Failed to parse map data to int, defaulting to 0 ]\n";
inline constexpr const char* mapRoomEntry = "[ Failed to parse room entry in map_<region>.txt ]\n";
// Followed by the line and mapKeptSuffix.
inline constexpr const char* mapConnectionEntry = "[ Connection without two room names in map_<region>.txt: ";
inline constexpr const char* mapKeptSuffix = " (kept as it was) ]\n";
inline constexpr const char* mapFloatParsePrefix = "[ Failed to parse map data { ";
inline constexpr const char* mapFloatParseSuffix = " } to float, defaulting to 0 ]\n";
// A room line with such a field is kept as it was instead.
inline constexpr const char* mapFloatKeptSuffix = " } to float, room line kept as it was ]\n";
inline constexpr const char* mapNotLoaded = "[ Could not mirror map data.  map data is marked as invalid ]\n";
inline constexpr const char* mapNoDimensionsPrefix = "[ No corresponding room dimension data for ";
inline constexpr const char* mapRoomNotFound =
    "[ A room was not found.  Proud owner of 'most helpful error message' award. ]\n";

} // namespace nuv::messages
