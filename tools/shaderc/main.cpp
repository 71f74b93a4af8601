// Command line of the build-time shader compiler:
//   zel_shaderc --source <file.shader> --output <file.zelshader> --work <folder>
//               [--glslc <program>] [--include <folder>]... [--depfile <file>]
//               [--interface <file>]
#include "tools/shaderc/ShaderCompiler.h"

#include "Engine/platform/Dialogs.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

// A build must never wait for a dialog: fatal errors go to standard error.
class StderrDialogs final : public zel::platform::DialogBackend {
public:
  void ShowError(const std::string& text, const std::string& caption) override {
    std::cerr << caption << ": " << text << '\n';
  }
  std::filesystem::path ChooseFile(const zel::platform::FileDialogRequest&) override { return {}; }
};

int Usage() {
  std::cerr << "usage: zel_shaderc --source <file.shader> --output <file.zelshader> --work <folder>\n"
               "                   [--glslc <program>] [--include <folder>]... [--depfile <file>]\n"
               "                   [--interface <file>]\n";
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  StderrDialogs dialogs;
  zel::platform::SetDialogBackend(&dialogs);

  zel::shaderc::CompileRequest request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--source") request.source = value;
    else if (arg == "--output") request.output = value;
    else if (arg == "--work") request.workFolder = value;
    else if (arg == "--glslc") request.glslc = value;
    else if (arg == "--include") request.includeFolders.emplace_back(value);
    else if (arg == "--depfile") request.depfile = value;
    else if (arg == "--interface") request.interfaceFile = value;
    else return Usage();
  }
  if (request.source.empty() || request.output.empty() || request.workFolder.empty()) return Usage();

  try {
    return zel::shaderc::CompileShader(request) ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << request.source.string() << ": " << e.what() << '\n';
    return 1;
  }
}
