// The processor count and System_Init (see Processor.h).
#include "Engine/core/Processor.h"

#include "Engine/core/Config.h"
#include "Engine/core/Log.h"
#include "Engine/core/Matrix.h"
#include "Engine/core/Messages.h"
#include "Engine/platform/Platform.h"

#include <thread>

namespace zel {
// Holds 12 until System_Init replaces it with a value.
int processorCount = 12;
int GetProcessorCount() { return processorCount; }
} // namespace zel

void System_Init() {
  using namespace zel;
  namespace msg = messages::core;
  // The standard library reports 0 when the count cannot be determined, and the check below
  // handles that case.
  processorCount = static_cast<int>(std::thread::hardware_concurrency());
  if (processorCount == 0) {
    PrintWarning(msg::processorCountUnknown);
    processorCount = 12;
  }
  PrintWarning(msg::processorCountDefault);
  // Whatever the hardware reported, the count ends at 12 here, and the default-count warning is
  // printed on every run.
  processorCount = 12;
  const bool avx2 = platform::CpuSupportsAvx2();
  if (avx2)
    PrintSuccess(msg::avxSupported);
  else
    PrintWarning(msg::avxUnsupported);
  // The scalar product routines serve with and without AVX2.
  matrixMultiply4x4 = MatrixMultiply4x4Scalar;
  matrixMultiply3x4 = MatrixMultiply3x4Scalar;
  // Fatal only when AVX2 is missing and the "avxWarn" setting reads non-zero.
  if (!avx2 && Config::GetInt("avxWarn", 0, 1, 1) != 0) FatalError(msg::avxRequired);
}
