// The splash screen shown once before the application's first frame: the
// engine logo drawn with an outline shader, centred on a coloured
// background, a faint build line in the bottom-left corner, and a fade to
// black at the end; about five and a half seconds in all. ShowSplashScreen
// builds its own scene and camera, runs the engine's frame loop with its own
// frame callback in place of the application's, and removes everything
// again; afterwards the application's callback is back and its time starts
// at 0.
//
// Styles (logo, background, outline thickness and colour):
//   1 zel_snow.png on (0.2, 0.2, 0.25), no outline
//   2 zel.png on dark red (92, 30, 31), no outline
//   3 zel.png on black, white outline of 4 texels
//   4 zel_snow.png on (20, 20, 20), pale blue outline of 4 texels
// Style 0 shows nothing.
//
// Known limits: main thread only, inside start-up. A logo image missing from
// the resource pack is reported and the splash runs without the logo.
#pragma once

#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"

#include <cstdint>

namespace zel {
class Material;
}

// The record of a running splash; splashState points to it while the splash's frame loop runs.
struct SplashState {
  float holdTime = 3.7f;  // application time at which the fade begins
  float fadeTime = 1.3f;  // seconds from transparent to opaque
  float endDelay = 0.5f;  // seconds the opaque fade is held before the splash ends
  zel::Vector4 fadeColor{0, 0, 0, 1};
  zel::sptr<zel::Material*> fadeMaterial; // the overlay's material
  bool done = false;                      // the frame loop's stop flag
};

extern SplashState* splashState;

// Shows the splash of style 1 to 4 and returns when it has ended; 0 returns at once.
void ShowSplashScreen(uint8_t style);
// The splash's frame callback: fades the overlay in after holdTime and ends the splash after the end delay.
void SplashFrameUpdate();
