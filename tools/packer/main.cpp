// Command line of the build-time pack builder:
//   zel_packer <output.brelk> <resources folder>
// Compiled shader containers are taken from "VK shader cache" beside the
// resources folder. Exits with 0 only when the pack was written.
#include "Engine/assets/pack/ResourcePacker.h"
#include "Engine/core/Log.h"
#include "Engine/platform/Platform.h"

#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zel_packer <output.brelk> <resources folder>\n";
    return 2;
  }
  // A build must never wait for a dialog: error boxes go to standard error.
  setenv("ZEL_HEADLESS_DIALOGS", "1", 1);
  zel::mainThreadId = zel::platform::CurrentThreadId(); // log lines are written at once
  try {
    return zel::ResourcePacker::Pack(argv[1], argv[2]) ? 0 : 1;
  } catch (const std::exception&) {
    return 1; // a fatal error, already logged and shown
  }
}
