// Command line of the build-time pack builder:
//   zel_packer <output.brelk> <resources folder>
// Compiled shader containers are taken from "VK shader cache" beside the
// resources folder. Exits with 0 only when the pack was written.
#include "Engine/assets/pack/ResourcePacker.h"
#include "Engine/core/Log.h"
#include "Engine/platform/Dialogs.h"
#include "Engine/platform/Platform.h"

#include <exception>
#include <iostream>

namespace {

// A build must never wait for a dialog: boxes go to standard error.
class StderrDialogs final : public zel::platform::DialogBackend {
public:
  void ShowError(const std::string& text, const std::string& caption) override {
    std::cerr << caption << ": " << text << '\n';
  }
  std::filesystem::path ChooseFile(const zel::platform::FileDialogRequest&) override { return {}; }
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zel_packer <output.brelk> <resources folder>\n";
    return 2;
  }
  StderrDialogs dialogs;
  zel::platform::SetDialogBackend(&dialogs);
  zel::mainThreadId = zel::platform::CurrentThreadId(); // log lines are written at once
  try {
    return zel::ResourcePacker::Pack(argv[1], argv[2]) ? 0 : 1;
  } catch (const std::exception&) {
    return 1; // a fatal error, already logged and shown
  }
}
