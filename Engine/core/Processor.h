// The engine's processor count, as System_Init stores it in
// zel::processorCount (EngineMain.h). The task system asks the platform for
// its own count.
#pragma once

namespace zel {
int GetProcessorCount();
} // namespace zel
