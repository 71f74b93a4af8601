// The pack the build makes from resources/ (copied beside this program):
// every resource is in it unchanged, every shader source is replaced by a
// compiled container, every FBX model by engine model data, and the engine
// font is ".engine/Variduz.ttf".
#include "Engine/assets/pack/ResourcePack.h"
#include "Engine/assets/pack/Resources.h"
#include "Engine/platform/Platform.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gtest/gtest.h>

namespace zel::test {
namespace {

namespace fs = std::filesystem;

class BuiltPack : public PackFixture {
protected:
  BuiltPack() { Zel::resourcesPath = platform::ExecutablePath().parent_path() / "resources.brelk"; }

  std::string Read(const std::string& packPath) {
    const std::vector<char> bytes = Resources::Load_ShaderBytes(packPath);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(BuiltPack, HoldsEveryResourceAndTheEngineFont) {
  ASSERT_TRUE(fs::is_regular_file(Zel::resourcesPath)) << Zel::resourcesPath;
  const fs::path sources = ZEL_RESOURCES_DIR;
  int shaders = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(sources)) {
    if (!e.is_regular_file() || e.path() == sources / "CMakeLists.txt") continue;
    const std::string packPath = fs::relative(e.path(), sources).generic_string();
    SCOPED_TRACE(packPath);
    if (packPath.starts_with("Shaders/") && e.path().extension() == ".shader") {
      ++shaders;
      const std::string container = Read(packPath);
      EXPECT_GT(container.size(), 4u);
      EXPECT_NE(container, ReadWholeFile(e.path())); // the container, not the source
    } else if (e.path().extension() == ".fbx") {
      EXPECT_EQ(Read(packPath).substr(0, 3), "Z3D"); // converted at packing
    } else {
      EXPECT_EQ(Read(packPath), ReadWholeFile(e.path()));
    }
  }
  std::vector<ResourceEntry> packedShaders;
  Resources::ListFilesRecursive("Shaders", packedShaders);
  EXPECT_EQ(int(packedShaders.size()), shaders);

  EXPECT_EQ(Read(".engine/Variduz.ttf"), ReadWholeFile(ZEL_ENGINE_FONT));
  EXPECT_FALSE(Resources::FindEntry("CMakeLists.txt").Found());
  EXPECT_EQ(log.Text(), "");
}

} // namespace
} // namespace zel::test
