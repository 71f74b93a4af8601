// Quenwick's entry point.
#include "Engine/core/Log.h"

int main() {
  zel::Print("Quenwick - 1.0.0");
  zel::FlushQueuedPrints();
  return 0;
}
