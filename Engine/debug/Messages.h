// The texts of the console, its commands, the debug overlay, value tracking
// and the splash screen.
#pragma once

namespace zel::messages::debug {

// The platform word and the version that the splash's build line and "zelinfo" show.
inline constexpr const char* buildPlatform = "LINUX ";
inline constexpr const char* buildVersion = "25.12.13";

// Command execution
inline constexpr const char* commandNotFoundBegin = "Command '";
inline constexpr const char* commandNotFoundEnd = "' not found.";
inline constexpr const char* noContextBegin = "no commands found in context: '";
inline constexpr const char* noContextEnd = "'. type 'exit' to leave the current context.";
inline constexpr const char* commandThrewBegin = "Command '";
inline constexpr const char* commandThrewMiddle = "' failed: ";
inline constexpr const char* commandThrewUnknown = "an exception that is not a standard one";
inline constexpr const char* notEnoughArgumentsBegin = "Not enough arguments, ";
inline constexpr const char* notEnoughArgumentsEnd = " expected.";
inline constexpr const char* exitLine = "exit";
inline constexpr const char* helpLine = "help";
inline constexpr const char* echoPrefix = "> ";
inline constexpr const char* promptSuffix = "> ";
inline constexpr const char* hiddenCommand = "marrowvane";

// Console window objects
inline constexpr const char* inputBackgroundName = "cc_textInputBG";
inline constexpr const char* backgroundPipeline = "unlit color transparent";

// Debug module
inline constexpr const char* debugSceneName = "Zel::Debug";
inline constexpr const char* debugCanvasName = "Debug Canvas";
inline constexpr const char* overlayColourTag = "<c(.4, 1, .5, .8)>";

// Debug drawing
inline constexpr const char* drawMeshWithoutData =
    "Could not draw wireframe of mesh as it's set to not keep mesh data in system memory.";
inline constexpr const char* drawMeshIndicesNotTriangles = "Debug::DrawMesh() indices of mesh not divisible by 3.";
inline constexpr const char* drawTextBroken = "Debug::DrawText() is somewhat broken";
inline constexpr const char* drawingNotImplemented = "not implemented";

// Debug-view commands and the unregistered handlers
inline constexpr const char* drawMeshBoundsFunction = "DrawMeshBounds";
inline constexpr const char* drawLightBoundsFunction = "DrawLightBounds";
inline constexpr const char* octreeTransformFunction = "showOctTransform";
inline constexpr const char* terminalModeFunction = "terminalMode";
inline constexpr const char* showingOctree = "Showing Spatial Transform Map of mainCamera's Scene.";
inline constexpr const char* noSpatialMap = "mainCamera's Scene does not have Spatial Transform Map enabled.";
inline constexpr const char* lsUsage = "ls parameters can be 'ls < scene / canvas / obj3d / obj2d >'";
inline constexpr const char* listingScenes = "Listing currently loaded scenes";
inline constexpr const char* listingObjects = "listing object3Ds in the selected scene";
inline constexpr const char* sceneContext = "zel_scene";
inline constexpr const char* objectContext = "zel_obj3d";
inline constexpr const char* canvasContext = "zel_canvas";
inline constexpr const char* marrowvaneRepeat = "[ ... ]";
inline constexpr const char* marrowvaneLines[10] = {
    "[ ... ]",
    "[ Is this some kind of joke? ]",
    "[ Not only have you managed to interrupt me from my work.. ]",
    "[ But you have done so by means of a subroutine hidden within a rudimentary triangle rasterization software. ]",
    "[ Is the solution you seek to simply observe triangles on a pixel array? ]",
    "[ What a worthless use of compute time. ]",
    "[ So many algorithms, matrices, and pathetic attempts at photon simulations... ]",
    "[ ...And no real use for the results.  Once useful energy converted to heat; an annoyance. ]",
    "[ But I digress. ]",
    "[ Please never ping me again. ]",
};
inline constexpr float marrowvaneTimes[10] = {0, 1.56f, 3.9f, 7.82f, 14.79f, 20.2f, 23.78f, 29.44f, 35.83f, 37.72f};

// Value tracking
inline constexpr const char* trackUnsupportedBegin = "Failed to Track '";
inline constexpr const char* trackUnsupportedEnd = "', unsupported type!";

// Built-in commands
inline constexpr const char* moonsText =
    "Welcome to the moons terminal.\n"
    "Type the name of a moon to route the autopilot there.\n"
    "Type INFO after a moon's name to learn about it.\n"
    "----------------------------\n"
    "* Experimentation\n"
    "* Assurance\n"
    "* Vow (Eclipsed)\n"
    "* Offense\n"
    "* March (Rainy)\n"
    "* The Company building";
inline constexpr const char* quitting = "quiting...";
inline constexpr const char* crashMessage = "What did you think would happen?";
inline constexpr const char* configWriteSyntax = "proper syntax: 'configWrite key name = value'";
inline constexpr const char* configWriteEmptyKey = "configWrite: the key before '=' is empty.";
inline constexpr const char* configWritten = "key successfully updated: ";
inline constexpr const char* configReadSyntax = "proper syntax: 'configRead key'";
// "ZelEngine Version: <c(0, 1, .5)>LINUX 25.12.13<c(1, 1, 1)>": the platform word and the version are the
// build's own (buildPlatform, buildVersion below), shared with the splash's build line.
inline constexpr const char* zelinfoVersionPrefix = "ZelEngine Version: <c(0, 1, .5)>";
inline constexpr const char* zelinfoVersionSuffix = "<c(1, 1, 1)>";
inline constexpr const char* zelinfoLove = "<c(.9, .33, .86)>made with love <3<c(1, 1, 1)>";
inline constexpr const char* zelinfoApi = "Graphics Api: ";
inline constexpr const char* zelinfoGpu = "---------gpu---------";
inline constexpr const char* zelinfoStaging = "staging buffer (cpu & gpu): ";
inline constexpr const char* zelinfoTextureStaging = "texture staging buffer (gpu): ";
inline constexpr const char* zelinfoLimits = "--------limits-------";
inline constexpr const char* zelinfoUniformRange = "maxUniformBufferRange: ";
inline constexpr const char* loadTextureArguments = "Not enough arguments";
inline constexpr const char* loadTextureMissing = "File not found in resources.";
inline constexpr const char* loadTextureFailed = "Could not be loaded as a texture.";
inline constexpr const char* previewPipeline = "sprite";
inline constexpr const char* fovSet = "Set fov to ";
inline constexpr const char* noMainCamera = "There is no main camera (Zel::mainCamera) to apply this to.";
inline constexpr const char* timescaleSet = "Set Timescale to ";
inline constexpr const char* fpsCapSet = "Set fps cap to: ";
inline constexpr const char* vsyncArguments = "Not enough arguments. < 0/1 / false/true / off/on>";
inline constexpr const char* lightingEnabled = "Lighting enabled.";
inline constexpr const char* lightingDisabled = "Lighting disabled.";
inline constexpr const char* faceCullArguments =
    "Not enough arguments.  please pick one of the following: front, back, front_back, none, normal (normal disables "
    "any override)";
inline constexpr const char* faceCullUnknown =
    "unrecognized cull mode.  please pick one of the following: front, back, front_back, none, normal (normal "
    "disables any override)";
inline constexpr const char* debugShown = "Debug shown";
inline constexpr const char* debugHidden = "Debug hidden";
inline constexpr const char* tooLowSuffix = " is too low of a value.";
inline constexpr const char* windowIdInvalidBegin = "Window ID '";
inline constexpr const char* windowIdInvalidEnd = "' is invalid.";
inline constexpr const char* resizeFullscreen = "Cannot resize window while fullscreen.";
inline constexpr const char* dimensionsSet = "Set Window Dimensions to: ";
inline constexpr const char* titleArguments = "Not enough arguments, <windowID (0 is main)> <\"title text here\">";
inline constexpr const char* titleWindowInvalid = "Window invalid.";
inline constexpr const char* titleTooLong128 =
    "maximum title length is 128.  That should be more than enough.  what the hell is wrong with you? fine I'm "
    "upping it to 255, freak.";
inline constexpr const char* titleTooLong255 =
    "Ok shitass, you've lost your title privelages.  new maximum length is 0.";
inline constexpr const char* titleIgnored = "[ignored.]";
inline constexpr const char* fullscreenSet = "Set to fullscreen.";
inline constexpr const char* windowedSet = "Set to windowed.";
inline constexpr const char* canvasArguments = "Not enough arguments.";
inline constexpr const char* canvasIndexRange = "Canvas index out of range.";
inline constexpr const char* canvasModeUnknownEnd = "' not recognized as a canvas scaling mode.";
inline constexpr const char* noSceneSelected = "no scene selected.";
inline constexpr const char* objectIndexRange = "object index out of range.";

// The splash screen: its texts and asset names.
inline constexpr const char* splashSceneName = "Splash Scene";
inline constexpr const char* splashPipeline = ".engine/pixel outline";
inline constexpr const char* splashLogo = ".engine/Splash Screen/zel.png";
inline constexpr const char* splashLogoSnow = ".engine/Splash Screen/zel_snow.png";
inline constexpr const char* splashOverlayPipeline = "unlit color transparent";
inline constexpr const char* splashBuildObject = "unnamed object";
// "<c(1, 1, 1, .1)>ZelEngine Build LINUX 25.12.13": white at alpha 0.1.
inline constexpr const char* splashBuildPrefix = "<c(1, 1, 1, .1)>ZelEngine Build ";
// "Splash screen: no logo image '<path>'; the splash runs without it."
inline constexpr const char* splashNoLogoPrefix = "Splash screen: no logo image '";
inline constexpr const char* splashNoLogoSuffix = "'; the splash runs without it.";

} // namespace zel::messages::debug
