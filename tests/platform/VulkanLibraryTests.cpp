// The Vulkan drivers and layers that sanitizer builds keep loaded: which
// manifests are read and which libraries they name, found the way the loader
// finds them (built in address-sanitizer builds alone).
#include "Engine/platform/Platform.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using zel::platform::VulkanManifestLibraries;
using zel::platform::VulkanManifestList;

namespace {

void WriteManifest(const fs::path& file, const std::string& libraryJson) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{\n  \"file_format_version\": \"1.0.0\",\n  \"ICD\": {\n    \"library_path\" :  " << libraryJson
                      << ",\n    \"api_version\": \"1.1.230\"\n  }\n}\n";
}

} // namespace

TEST(VulkanLibraries, ManifestsNameTheirLibrariesAsTheLoaderFindsThem) {
  zel::test::TempFolder temp;
  const fs::path root = temp.Path();
  WriteManifest(root / "abs.json", "\"/usr/lib/libabs.so\"");
  WriteManifest(root / "sub" / "rel.json", "\"../lib/librel.so\"");
  WriteManifest(root / "bare.json", "\"libbare.so\"");
  WriteManifest(root / "escaped.json", "\"\\/opt\\/gpu\\/libesc.so\"");
  std::ofstream(root / "nolib.json") << "{ \"ICD\": { \"api_version\": \"1.1.0\" } }";
  std::ofstream(root / "cut.json") << "{ \"ICD\": { \"library_path\": \"/usr/lib/libcut";
  WriteManifest(root / "folder" / "b.json", "\"/b.so\"");
  WriteManifest(root / "folder" / "a.json", "\"/a.so\"");
  std::ofstream(root / "folder" / "notes.txt") << "\"library_path\": \"/not.so\"";

  struct Case {
    std::string list;
    std::vector<std::string> libraries;
  };
  const std::string r = root.string();
  const Case cases[] = {
      {r + "/abs.json", {"/usr/lib/libabs.so"}},
      {r + "/sub/rel.json", {r + "/lib/librel.so"}},
      {r + "/bare.json", {"libbare.so"}},
      {r + "/escaped.json", {"/opt/gpu/libesc.so"}},
      {r + "/nolib.json:" + r + "/cut.json:" + r + "/missing.json:" + r + "/abs.json", {"/usr/lib/libabs.so"}},
      {r + "/folder::" + r + "/bare.json", {"/a.so", "/b.so", "libbare.so"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(VulkanManifestLibraries(c.list), c.libraries) << c.list;
}

TEST(VulkanLibraries, TheDriverVariablesReplaceTheSystemsDriversAndNotItsLayers) {
  zel::test::ScopedEnvironment env;
  env.Set("VK_LAYER_PATH", nullptr);
  env.Set("VK_DRIVER_FILES", "/new/lvp.json");
  env.Set("VK_ICD_FILENAMES", "/old/lvp.json");
  EXPECT_EQ(VulkanManifestList().rfind("/new/lvp.json:", 0), 0u) << VulkanManifestList();
  EXPECT_EQ(VulkanManifestList().find("/old/"), std::string::npos);
  EXPECT_EQ(VulkanManifestList().find("icd.d"), std::string::npos);
  EXPECT_NE(VulkanManifestList().find("/usr/share/vulkan/implicit_layer.d"), std::string::npos);
  EXPECT_NE(VulkanManifestList().find("/usr/share/vulkan/explicit_layer.d"), std::string::npos);

  env.Set("VK_DRIVER_FILES", nullptr);
  EXPECT_EQ(VulkanManifestList().rfind("/old/lvp.json:", 0), 0u) << VulkanManifestList();
  env.Set("VK_ICD_FILENAMES", "");
  EXPECT_NE(VulkanManifestList().find("/usr/share/vulkan/icd.d"), std::string::npos);

  env.Set("VK_LAYER_PATH", "/my/layers");
  EXPECT_NE(VulkanManifestList().find(":/my/layers"), std::string::npos);
  EXPECT_EQ(VulkanManifestList().find("explicit_layer.d"), std::string::npos);
}
