// The processor facts start-up gathers: System_Init stores the processor
// count in zel::processorCount, reports AVX2 support and chooses the matrix
// routines. The task system asks the platform for its own count.
#pragma once

namespace zel {
extern int processorCount;
int GetProcessorCount();
} // namespace zel

// Start-up step: processor count, AVX2 test (a missing AVX2 is fatal unless
// config.ini says "avxWarn=0"), matrix routines.
void System_Init();
