#include "Engine/core/Time.h"

#include <limits>

namespace zel {

double deltaTime = 0.0;
double maxDeltaTime = std::numeric_limits<double>::max();
float timeScale = 1.0f;
double frameInterval = 1.0 / 1500.0;
double applicationTime = 0.0;
float shaderTime = 0.0f;
uint64_t frameCount = 0;

double GetDeltaTime() { return deltaTime; }
double GetApplicationTime() { return applicationTime; }
uint64_t GetFrameCount() { return frameCount; }

} // namespace zel
