// Helpers of the pack tests: hand-made pack bytes (for layouts the builder
// never writes), small file trees, and reading a whole file.
#pragma once

#include "Engine/assets/pack/detail/PackFormat.h"
#include "Engine/core/Zel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zel::test {

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string LE(uint64_t value, int bytes) {
  std::string out(std::size_t(bytes), '\0');
  pack::PutLE(reinterpret_cast<unsigned char*>(out.data()), value, bytes);
  return out;
}

// Builds pack bytes record by record. Offsets are absolute file offsets.
class RawPack {
public:
  RawPack() { bytes = std::string(pack::headerText) + "X<" + LE(0, 8); }

  uint64_t Position() const { return bytes.size(); }

  // Appends a record; returns the position of its offset field (to patch later).
  uint64_t Record(const std::string& name, bool isFile, uint64_t offset = 0) {
    bytes += LE(name.size() + pack::recordFixedBytes, 4) + name + char(isFile ? 1 : 0);
    const uint64_t field = bytes.size();
    bytes += LE(offset, 8);
    return field;
  }
  void Marker() { bytes += pack::listMarker; }
  void Raw(const std::string& data) { bytes += data; }
  void Patch(uint64_t field, uint64_t value, int size = 8) { bytes.replace(field, std::size_t(size), LE(value, size)); }
  // Ends the directory here.
  void EndDirectory() { Patch(pack::directoryEndOffset, bytes.size()); }
  // Appends a data block; returns its offset.
  uint64_t Block(const std::string& data) {
    const uint64_t at = bytes.size();
    bytes += LE(data.size(), 4) + data;
    return at;
  }

  std::string bytes;
};

// The reader's example pack, made by hand:
//   a.png  Shaders/x.shader  empty/  ui/b.txt  ui/icons/c.png
inline std::string ExamplePack() {
  RawPack p;
  const uint64_t aPng = p.Record("a.png", true);
  const uint64_t shaders = p.Record("Shaders", false);
  p.Record("empty", false, 0);
  const uint64_t ui = p.Record("ui", false);
  p.Marker();
  p.Patch(shaders, p.Position());
  const uint64_t xShader = p.Record("x.shader", true);
  p.Marker();
  p.Patch(ui, p.Position());
  const uint64_t bTxt = p.Record("b.txt", true);
  const uint64_t icons = p.Record("icons", false);
  p.Marker();
  p.Patch(icons, p.Position());
  const uint64_t cPng = p.Record("c.png", true);
  p.Marker();
  p.EndDirectory();
  p.Patch(aPng, p.Block("PNGDATA"));
  p.Patch(xShader, p.Block("SHADERBYTES"));
  p.Patch(bTxt, p.Block("a\r\nb\r"));
  p.Patch(cPng, p.Block("C"));
  return p.bytes;
}

// Points the engine's pack path at a pack of the test's own for the test's
// duration; logs are captured and written at once.
class PackFixture : public ::testing::Test {
protected:
  PackFixture() { BecomeMainThread(); }
  ~PackFixture() override {
    Zel::resourcesPath = savedPackPath;
    Zel::dataFolder = savedDataFolder; // the builder sets it
  }

  void UsePack(const std::string& bytes) {
    WriteWholeFile(PackPath(), bytes);
    Zel::resourcesPath = PackPath();
  }
  std::filesystem::path PackPath() const { return folder.Path() / "resources.brelk"; }

  TempFolder folder;
  LogCapture log;

private:
  std::filesystem::path savedPackPath = Zel::resourcesPath;
  std::filesystem::path savedDataFolder = Zel::dataFolder;
};

} // namespace zel::test
