// The engine's clocks: frame delta, application time, shader time, frame
// count and the frame-rate cap's interval. Plain process-wide values with
// constant initial values (usable from any static initialiser); the frame
// loop advances them on the main thread, nothing guards them.
#pragma once

#include <cstdint>

namespace zel {

// Seconds of the current frame after clamping and scaling.
extern double deltaTime;
// Upper clamp of a frame's raw delta (the largest finite double: no clamp).
extern double maxDeltaTime;
// Multiplier of the raw delta; 0 stops application time while frames run.
extern float timeScale;
// Minimum seconds between the starts of two frames (1/1500 by default).
extern double frameInterval;
// Sum of the deltas since start or since the splash screen reset it.
extern double applicationTime;
// The same sum as a float that restarts at 0 once above 65536, for shaders.
extern float shaderTime;
// Frames completed, splash frames included; never reset.
extern uint64_t frameCount;

double GetDeltaTime();
double GetApplicationTime();
uint64_t GetFrameCount();

} // namespace zel
