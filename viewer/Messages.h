// The viewer's user-visible texts: window title, dialog titles and boxes,
// console usage and log lines. Code and tests read them from here.
#pragma once

namespace rain::messages {

inline constexpr const char* applicationTitle = "Quenwick - 1.0.0";
inline constexpr const char* titleSeparator = " - ";

// Game folder.
inline constexpr const char* chooseGameFolder = "Select Rain World .exe folder";
inline constexpr const char* invalidGameFolder =
    "Invalid Rain World Path.  Make sure it's the folder with Rain World's executable, and most importantly "
    "/RainWorld_Data/";
inline constexpr const char* gameFolderMissing = "nope";
inline constexpr const char* noiseMissing = "Coudl not find noise texture";

// Rooms.
inline constexpr const char* roomUsage = "room <name>";
inline constexpr const char* roomNameNeeded = "please provide a room name such as \"cc_a02\"";
inline constexpr const char* roomNameUnsafePrefix = "Refused room name '";
inline constexpr const char* roomNameUnsafeSuffix = "': a room name may not contain '/', '\\' or \"..\".";
inline constexpr const char* failedToLoadRoomPrefix = "Failed to load Room : ";
inline constexpr const char* failedToLoadRoom = "Failed to load room.";
inline constexpr const char* roomWithoutScreensSuffix = ": the room has no camera or no tiles.";
inline constexpr const char* roomFileUnreadablePrefix = "The room file could not be read: ";
inline constexpr const char* fadeOutOfBoundsPrefix = "Tried to load fade palette from out of bounds screen ( ";
inline constexpr const char* fadeOutOfBoundsMiddle = " of ";
inline constexpr const char* fadeOutOfBoundsSuffix = " )";

// Hot reload (HotReload.cpp).
inline constexpr const char* reloadFailedPrefix = "Could not reload room ";
inline constexpr const char* reloadFailedSuffix =
    ": its file does not read as a room (still being written?); the room shown stays until the file changes again.";

// Room file dialog.
inline constexpr const char* openRoomTitle = "Open Room";
inline constexpr const char* roomImagesFilter = "Room Images";
inline constexpr const char* txtNotSupported = "opening a room from .txt not supported (yet?).";
inline constexpr const char* unknownExtensionPrefix = "Unknown extension '";
inline constexpr const char* unknownExtensionSuffix = "'.";

// Palettes.
inline constexpr const char* noPaletteZero = "No palette 0 in the game's or the mods' palettes: the room has no palette.";
// "Palette image '<file>' is 5 x 3 pixels, not 32 x 16.": a warning; the image is used as it is.
inline constexpr const char* paletteSizePrefix = "Palette image '";
inline constexpr const char* paletteSizeMiddle = "' is ";
inline constexpr const char* paletteSizeSuffix = " pixels, not 32 x 16.";

// Water (Water.cpp).
inline constexpr const char* waterWindowPastColumns = "index out of bounds in waterlevel buffer.";

// Widgets: the name of objects made without one, and a text box's text before its first update.
inline constexpr const char* unnamedObject = "unnamed object";
inline constexpr const char* textBoxPlaceholder = "UwU";

// Assets of the resource pack.
inline constexpr const char* placeholderImage = "fink.png";
inline constexpr const char* iconAtlasImage = "icons.png";
inline constexpr const char* panCursorImage = "pan_camera.png";
inline constexpr const char* uiLayout = "ui.txt";

} // namespace rain::messages
