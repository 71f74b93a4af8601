// Every reader survives damaged input: truncated files and files with bytes
// replaced by the characters the formats give meaning to. Run under the
// sanitizers (ZEL_SANITIZE) this also catches reads out of bounds.
#include "RwTestSupport.h"

#include "rwfiles/GateLocks.h"
#include "rwfiles/MapFile.h"
#include "rwfiles/PlacedObject.h"
#include "rwfiles/Room.h"
#include "rwfiles/WorldFile.h"

#include <random>

namespace nuv {
namespace {

const std::string kRoom = "room\n3*2|1|0\n1.5*2|0|0\n10,20|30,40\nBorder: Solid\n\n\n\n\n0|0\nAAAA\n"
                          "1,2|0||1|3,5,12|0,4|\ncamera angles:1,2";
const std::string kSettings = "Template: None\nPalette: 3\nFadePalette: 4, 0.5\n"
                              "PlacedObjects: LightBeam><100><200><1~2~3~4~5~6~0.5, ZapCoil><1><2><40~60~x, \n"
                              "AmbientSounds: OMNI><a.ogg><1><2><3, \nTriggers: A<tB>pos<tA>100<tB>200<tA>rest, B, \n";
const std::string kWorld = "CONDITIONAL LINKS\nX : Y\nEND CONDITIONAL LINKS\nROOMS\nA : B, C : SHELTER\n//x\n"
                           "END ROOMS\nCREATURES\nA : 2-Fly, 3-Pink\nLINEAGE : A : 4 : Fly-0.5, NONE-0\n"
                           "END CREATURES\nrest\n";
const std::string kMap = "A: 1><2><3><4><1><S><48><35\n//c\nConnection: A,B,1,2,3,4,2,0\n";
const std::string kLocks = "[MERGE]\nGATE_A_B : 1 : 2 : x\nGATE_B_A : 3\n[ENDMERGE]\n";

// The text cut at every length, then `count` copies with a few bytes replaced.
std::vector<std::string> Damaged(const std::string& text, int count) {
  std::vector<std::string> out;
  for (size_t n = 0; n < text.size(); ++n) out.push_back(text.substr(0, n));
  static const std::string alphabet = "|*,:<>~\n\r -.0123456789aA/_";
  std::mt19937 random(12345);
  for (int i = 0; i < count; ++i) {
    std::string copy = text;
    for (int k = 0, edits = 1 + static_cast<int>(random() % 4); k < edits; ++k)
      copy[random() % copy.size()] = alphabet[random() % alphabet.size()];
    out.push_back(copy);
  }
  return out;
}

TEST(MalformedInput, ReadersSurviveDamagedFiles) {
  zel::test::TempFolder dir;
  test::StdoutCapture out; // the readers' complaints are expected here
  for (const std::string& text : Damaged(kRoom, 400)) {
    Room room;
    if (room.ParseGeometry(text)) room.Print();
  }
  for (const std::string& text : Damaged(kSettings, 150)) {
    test::WriteText(dir.Path() / "s.txt", text);
    Room room;
    room.settings.Parse(dir.Path() / "s.txt", false, nullptr);
    for (const PlacedObject& o : room.settings.placedObjects) {
      FreeformRect(o).ToPlacedObject();
      GridSnapBoundingBox(o).ToPlacedObject();
      HandleObject(o).ToPlacedObject();
    }
    room.settings.ToText();
  }
  for (const std::string& text : Damaged(kWorld, 150)) {
    test::WriteText(dir.Path() / "w.txt", text);
    WorldFile world;
    world.Read(dir.Path() / "w.txt");
    world.ToText();
  }
  for (const std::string& text : Damaged(kMap, 150)) {
    test::WriteText(dir.Path() / "m.txt", text);
    MapFile map;
    map.Read(dir.Path() / "m.txt");
    map.ReadDimensions(dir.Path() / "m.txt", 100, 100);
    map.Mirror();
    map.ToText();
  }
  for (const std::string& text : Damaged(kLocks, 150)) {
    test::WriteText(dir.Path() / "l.txt", text);
    GateLocks locks;
    locks.Merge(dir.Path() / "l.txt", dir.Path() / "l.txt");
  }
  GateFlipBlacklist.clear();
  SUCCEED();
}

} // namespace
} // namespace nuv
