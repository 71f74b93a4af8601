// The Vulkan drivers and layers kept mapped for the process's life in
// address-sanitizer builds (see Platform.h); nothing here is built elsewhere.
// Known limits: a manifest is read only as far as its first "library_path"
// string (with JSON's simple escapes), so of a manifest listing several layers
// only the first is kept; the system's folders are the loader's default ones
// on Linux, without the XDG folders and VK_ADD_* lists a user may add.
#include "Engine/platform/Platform.h"

#if defined(__SANITIZE_ADDRESS__)

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <mutex>

namespace fs = std::filesystem;

namespace zel::platform {

namespace {

// The string value of "library_path", unescaped; empty when there is none.
std::string LibraryPathOf(const std::string& json) {
  size_t at = json.find("\"library_path\"");
  if (at == std::string::npos) return {};
  at = json.find_first_not_of(" \t\r\n", at + 14);
  if (at == std::string::npos || json[at] != ':') return {};
  at = json.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string::npos || json[at] != '"') return {};
  std::string value;
  for (++at; at < json.size() && json[at] != '"'; ++at) {
    if (json[at] == '\\' && at + 1 < json.size()) ++at;
    value += json[at];
  }
  return at < json.size() ? value : std::string{};
}

// Each manifest of a ':'-separated list of files and folders.
std::vector<fs::path> ManifestsOf(std::string_view list) {
  std::vector<fs::path> manifests;
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const fs::path entry(list.substr(0, colon));
    std::error_code ec;
    if (fs::is_directory(entry, ec)) {
      std::vector<fs::path> inFolder;
      for (fs::directory_iterator it(entry, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") inFolder.push_back(it->path());
      std::sort(inFolder.begin(), inFolder.end());
      manifests.insert(manifests.end(), inFolder.begin(), inFolder.end());
    } else if (!entry.empty()) {
      manifests.push_back(entry);
    }
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return manifests;
}

// The variable's value, or `fallback` when it is unset or empty.
std::string VariableOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The system's folders of one kind of manifest, as a list.
std::string SystemFolders(const std::string& kind) {
  return "/etc/vulkan/" + kind + ":/usr/local/share/vulkan/" + kind + ":/usr/share/vulkan/" + kind;
}

} // namespace

std::string VulkanManifestList() {
  const std::string drivers = VariableOr("VK_DRIVER_FILES", VariableOr("VK_ICD_FILENAMES", SystemFolders("icd.d")));
  return drivers + ":" + SystemFolders("implicit_layer.d") + ":" +
         VariableOr("VK_LAYER_PATH", SystemFolders("explicit_layer.d"));
}

std::vector<std::string> VulkanManifestLibraries(std::string_view list) {
  std::vector<std::string> libraries;
  for (const fs::path& manifest : ManifestsOf(list)) {
    std::ifstream in(manifest, std::ios::binary);
    const std::string library = LibraryPathOf(std::string(std::istreambuf_iterator<char>(in), {}));
    if (library.empty()) continue;
    const fs::path path(library);
    if (path.is_relative() && library.find('/') != std::string::npos)
      libraries.push_back((manifest.parent_path() / path).lexically_normal().string());
    else
      libraries.push_back(library);
  }
  return libraries;
}

void KeepVulkanLibrariesLoaded() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never closed: RTLD_NODELETE keeps the mapping also past the loader's own
    // dlclose. A library that does not load is the loader's to report.
    for (const std::string& library : VulkanManifestLibraries(VulkanManifestList()))
      dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE);
  });
}

} // namespace zel::platform

#endif
