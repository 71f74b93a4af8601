// Read access to the processor count stored at start-up.
#include "Engine/core/Processor.h"

#include "Engine/core/EngineMain.h"

namespace zel {
int GetProcessorCount() { return processorCount; }
} // namespace zel
