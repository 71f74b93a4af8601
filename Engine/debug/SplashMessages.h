// Texts and asset names of the splash screen.
#pragma once

namespace zel::messages::debug {

inline constexpr const char* splashSceneName = "Splash Scene";
inline constexpr const char* splashPipeline = ".engine/pixel outline";
inline constexpr const char* splashLogo = ".engine/Splash Screen/zel.png";
inline constexpr const char* splashLogoSnow = ".engine/Splash Screen/zel_snow.png";
inline constexpr const char* splashOverlayPipeline = "unlit color transparent";
inline constexpr const char* splashBuildObject = "unnamed object";
// "<c(1, 1, 1, .1)>ZelEngine Build LINUX 25.12.13": white at alpha 0.1.
inline constexpr const char* splashBuildPrefix = "<c(1, 1, 1, .1)>ZelEngine Build ";
inline constexpr const char* splashBuildPlatform = "LINUX ";
inline constexpr const char* splashBuildVersion = "25.12.13";
// "Splash screen: no logo image '<path>'; the splash runs without it."
inline constexpr const char* splashNoLogoPrefix = "Splash screen: no logo image '";
inline constexpr const char* splashNoLogoSuffix = "'; the splash runs without it.";

} // namespace zel::messages::debug
