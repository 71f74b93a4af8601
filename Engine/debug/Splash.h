// The splash screen shown once before the application's first frame: the
// engine logo drawn with an outline shader, centred on a coloured
// background, a faint build line in the bottom-left corner, and a fade to
// black at the end; about five and a half seconds in all. BeginSplashScreen
// builds its own scene and camera and puts its own frame callback in place of
// the application's; start-up then runs the engine's frame loop until the
// splash is done, and EndSplashScreen removes everything again; afterwards
// the application's callback is back and its time starts at 0.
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

// Sets up the splash of style 1 to 4 (its scene, camera and frame callback)
// and gives true; the caller then runs the frame loop until splashState->done
// and calls EndSplashScreen. Style 0 sets up nothing and gives false.
bool BeginSplashScreen(uint8_t style);
// Removes the splash and gives the application back its frame callback and scene, its times at 0.
void EndSplashScreen();
// The splash's frame callback: fades the overlay in after holdTime and ends the splash after the end delay.
void SplashFrameUpdate();
