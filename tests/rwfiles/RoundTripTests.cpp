// Files that once lost or changed data when read and written back: each case
// reads through the library, writes, reads again and compares, and checks
// the written text where its form matters.
#include "RwTestSupport.h"
#include "RoundTrip.h"

#include "rwfiles/PlacedObject.h"

namespace nuv {
namespace {

using RoundTrip = std::string (*)(const std::filesystem::path&, const std::string&, std::string*);

struct Case {
  const char* what;
  RoundTrip roundTrip;
  std::string text;
  std::string written; // expected written text; "" when only the data are compared
};

TEST(RoundTrip, DataSurviveWritingAndReadingBack) {
  const Case cases[] = {
      // An attribute holding a '>' not followed by '<' comes back as it stood.
      {"attribute with a lone '>'", test::SettingsRoundTrip, "PlacedObjects: SlimeMold><1><2><0~0~2~3~0<lc>0, \n",
       "PlacedObjects: SlimeMold><1><2><0~0~2~3~0<lc>0, \n"},
      {"section line given twice", test::SettingsRoundTrip, "AmbientSounds:.\nAmbientSounds:\n", ""},
      {"section line given twice around another", test::SettingsRoundTrip,
       "PlacedObjects: A><1><2><, \nAmbientSounds: x><y><3><4><, \nAmbientSounds: z><w><5><6><, \n", ""},
      {"empty section line", test::SettingsRoundTrip, "Palette: 3\nPlacedObjects: \nEffects: x\n",
       "Palette: 3\nPlacedObjects: \nEffects: x\n"},
      {"object names with leading blanks", test::SettingsRoundTrip, "PlacedObjects:   A><1><2><x,  B><3><4><y, \n",
       "PlacedObjects:   A><1><2><x,  B><3><4><y, \n"},
      {"object name with a leading '<'", test::SettingsRoundTrip, "PlacedObjects: <<A><1><2><x, \n", ""},
      {"lone carriage return in settings", test::SettingsRoundTrip, "Palette: 3\rPlacedObjects: A><1><2><x\r, \r", ""},
      {"huge placed-object position", test::SettingsRoundTrip, "PlacedObjects: A><1e300><-1e300><, \n", ""},
      {"trigger position at the float limit", test::SettingsRoundTrip,
       "Triggers: A<tB>pos<tA>-1e99<tB>2<tA>rest, \n", ""},
      {"trigger with another tag after pos", test::SettingsRoundTrip, "Triggers: A<tB>pos<tAB>200<tA>rest, \n",
       "Triggers: A<tB>pos<tAB>200<tA>rest, \n"},
      // World files.
      {"carriage-return line ends", test::WorldRoundTrip,
       "ROOMS\rSU_A01 : SU_A02 : SHELTER\rEND ROOMS\rCREATURES\rSU_A01 : 2-Fly\rEND CREATURES\r",
       "ROOMS\rSU_A01 : SU_A02 : SHELTER\rEND ROOMS\rCREATURES\rSU_A01 : 2-Fly\rEND CREATURES\r"},
      {"text after the section words", test::WorldRoundTrip,
       "ROOMS // the rooms\nA : B\nEND ROOMS\nCREATURES x\nA : 1-Fly\nEND CREATURES\n",
       "ROOMS // the rooms\nA : B\nEND ROOMS\nCREATURES x\nA : 1-Fly\nEND CREATURES\n"},
      {"a room of a lone ':'", test::WorldRoundTrip, "ROOMS\n:\nEND ROOMS\n", "ROOMS\n:\nEND ROOMS\n"},
      {"a tag without connections", test::WorldRoundTrip, "ROOMS\nA :: SHELTER\nEND ROOMS\n",
       "ROOMS\nA :: SHELTER\nEND ROOMS\n"},
      {"spawn and lineage lines without entries", test::WorldRoundTrip,
       "CREATURES\nA :\nX LINEAGE : A : 3 :\nEND CREATURES\n",
       "CREATURES\nA :\nX LINEAGE : A : 3 :\nEND CREATURES\n"},
      {"lone carriage return in a world file", test::WorldRoundTrip, "ROOMS\nA : B\r :\nEND ROOMS\n", ""},
      {"room named like a comment", test::WorldRoundTrip, "ROOMS\n / /x : B\n // \nEND ROOMS\n",
       "ROOMS\n / /x : B\n // \nEND ROOMS\n"},
      // Map files.
      {"older comma form", test::MapRoundTrip, "SU_A01: 120.5,300,10,20,1,Outskirts\nSU_A02: 1><2><3><4><1><S\n",
       "SU_A01: 120.5,300,10,20,1,Outskirts\nSU_A02: 1><2><3><4><1><S\n"},
      {"room line neither form explains", test::MapRoundTrip, "SU_A01: a;b\nSU_A02: 1><2><3><4><1><S\n",
       "SU_A01: a;b\nSU_A02: 1><2><3><4><1><S\n"},
      {"empty fields after the subregion", test::MapRoundTrip, "A: 1,2,3,4,1,S,x,,,\nB: 1><2><3><4><1><T><y>z\n",
       "A: 1,2,3,4,1,S,x,,,\nB: 1><2><3><4><1><T><y>z\n"},
      {"connection with one room", test::MapRoundTrip, "Connection: A\nConnection:x\nConnection:\n",
       "Connection: A\nConnection:x\nConnection:\n"},
      {"lone carriage return in a map", test::MapRoundTrip, "A: 1><2><3><4><1><S\rB: 1><2><3><4><1><T\r\r", ""},
      // Gate locks.
      {"lone carriage return in gate locks", test::LocksRoundTrip, "GATE_A_B : 1 : 2 : x\r", ""},
      {"add marker", test::LocksRoundTrip, "[ADD]GATE_TX_TS : 1 : 2\n", "[MERGE]\n[ADD]GATE_TX_TS : 1 : 2\n[ENDMERGE]\n"},
      // Geometry: a room read with no tiles keeps the line it took as its tile line.
      {"room without tiles", test::GeometryRoundTrip, "r\n0*0|-1|0\n1*1\n0,0\nlast", "r\n0*0|-1|0\n1*1\n0,0\nlast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zel::test::TempFolder dir;
    test::StdoutCapture quiet;
    std::string written;
    EXPECT_EQ(c.roundTrip(dir.Path(), c.text, &written), "") << "written: " << written;
    if (!c.written.empty()) {
      EXPECT_EQ(written, c.written);
    }
  }
}

TEST(RoundTrip, SettingsKeepEverySectionLineInPlace) {
  zel::test::TempFolder dir;
  test::StdoutCapture quiet;
  std::string written;
  ASSERT_EQ(test::SettingsRoundTrip(dir.Path(),
                                    "PlacedObjects: A><1><2><, \nAmbientSounds: x><y><3><4><, \n"
                                    "AmbientSounds: z><w><5><6><, \n",
                                    &written),
            "");
  // The earlier AmbientSounds line does not count; it stays before the one that does.
  EXPECT_EQ(written, "PlacedObjects: A><1><2><, \nAmbientSounds: x><y><3><4><, \nAmbientSounds: z><w><5><6><, \n");
}

TEST(RoundTrip, OlderMapFormReadsEveryField) {
  zel::test::TempFolder dir;
  test::WriteText(dir.Path() / "map.txt", "SU_A01: 120.5,300,10,20,1,Outskirts,48,35\n");
  MapFile map;
  test::StdoutCapture quiet;
  map.Read(dir.Path() / "map.txt");
  ASSERT_EQ(map.rooms.size(), 1u);
  const MapRoom& room = map.rooms[0];
  EXPECT_EQ(room.positionA.x, 120.5f);
  EXPECT_EQ(room.positionA.y, 300);
  EXPECT_EQ(room.positionB.x, 10);
  EXPECT_EQ(room.positionB.y, 20);
  EXPECT_EQ(room.layer, 1);
  EXPECT_EQ(room.subregion, "Outskirts");
  EXPECT_EQ(room.extraFields, "48,35");
}

TEST(RoundTrip, UnexplainedMapLinesAreReportedAndKept) {
  zel::test::TempFolder dir;
  test::WriteText(dir.Path() / "map.txt", "SU_A01: x,2\nConnection: A\n");
  MapFile map;
  test::StdoutCapture out;
  map.Read(dir.Path() / "map.txt");
  EXPECT_TRUE(map.loaded);
  EXPECT_TRUE(map.rooms.empty());
  EXPECT_TRUE(map.connections.empty());
  EXPECT_EQ(out.Text(), "[ Failed to parse map data {  x } to float, room line kept as it was ]\n"
                        "[ Connection without two room names in map_<region>.txt: Connection: A (kept as it was) ]\n");
  EXPECT_EQ(map.ToText(), "SU_A01: x,2\nConnection: A\n");
}

// Extreme values mirror within int instead of overflowing.
TEST(RoundTrip, MirrorClampsExtremeValues) {
  zel::test::TempFolder dir;
  test::WriteText(dir.Path() / "map.txt", "Connection: A,B,-2147483648,0,2147483647,0,0,0\n");
  test::WriteText(dir.Path() / "dims.txt", "A: 0,0,2147483647,1\nB: -2147483648,0,-5,1\n");
  MapFile map;
  test::StdoutCapture quiet;
  map.Read(dir.Path() / "map.txt");
  map.ReadDimensions(dir.Path() / "dims.txt", 2147483647, 10);
  map.Mirror();
  ASSERT_EQ(map.connections.size(), 1u);
  EXPECT_EQ(map.connections[0].xA, 2147483647);   // 2147483646 + 2147483648, clamped
  EXPECT_EQ(map.connections[0].xB, -2147483648); // -6 - 2147483647, clamped
  EXPECT_EQ(map.dimensions[0].position.x, 0);
  EXPECT_EQ(map.dimensions[1].position.x, 2147483647);
}

TEST(RoundTrip, GridSnapSizesBeyondAnyIntegerAreWrittenWhole) {
  PlacedObject object;
  object.name = "ZapCoil";
  object.attributes = "7E53~-2.5~x";
  test::StdoutCapture quiet;
  GridSnapBoundingBox box(object);
  EXPECT_EQ(box.ToPlacedObject().attributes, "340282346638528859811704183484516925440~-2~x");
}

// A negative side has no tile line: two of them once multiplied into a room.
TEST(RoundTrip, NegativeRoomSidesFailTheLoad) {
  for (const char* size : {"-2*-3", "-2*0", "0*-1"}) {
    SCOPED_TRACE(size);
    Room room;
    test::StdoutCapture out;
    EXPECT_FALSE(room.ParseGeometry(std::string("r\n") + size + "\n1*1\n0,0\n||||||\n\n"));
    EXPECT_EQ(room.geometry.tileCount, 0);
    EXPECT_NE(out.Text().find("Failed to find tile data for ("), std::string::npos);
  }
}

} // namespace
} // namespace nuv
