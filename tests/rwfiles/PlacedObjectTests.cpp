// Section lines of placed objects, ambient sounds and triggers, and the typed
// views with their mirroring.
#include "RwTestSupport.h"

#include "rwfiles/PlacedObject.h"

namespace nuv {
namespace {

std::vector<PlacedObject> Read(SectionKind kind, const std::string& line) {
  std::vector<PlacedObject> objects;
  ReadSection(kind, line, objects);
  return objects;
}

TEST(PlacedObjects, SectionLinesReadAndWriteBack) {
  struct Case {
    const char* line;
    std::vector<std::string> names;
    std::string written; // "" when the line comes back unchanged
  };
  const Case cases[] = {
      {"PlacedObjects: LightBeam><100><200><1~2~3~4~5~6~0.5, ", {"LightBeam"}, ""},
      // Attribute texts hold bare commas; only ", " separates entries.
      {"PlacedObjects: Rainbow><3018.93><404.2471><-931.299~284.8889~0~0~1,1,1,0,0.8479959,0.02626834, ",
       {"Rainbow"},
       ""},
      // Trailing separator trimmed by hand: nothing of the last entry is lost.
      {"PlacedObjects: A><1><2><x, B><3><4><y,", {"A", "B"}, "PlacedObjects: A><1><2><x, B><3><4><y, "},
      {"PlacedObjects: A><1><2><x", {"A"}, "PlacedObjects: A><1><2><x, "},
      {"PlacedObjects: A><1><2><x, , B><3><4><y, ", {"A", "", "B"}, "PlacedObjects: A><1><2><x, ><0><0><, B><3><4><y, "},
      {"PlacedObjects:", {}, "PlacedObjects: "},
      {"PlacedObjects: ", {}, "PlacedObjects: "},
      {"PlacedObjects: , ", {}, "PlacedObjects: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<PlacedObject> objects = Read(SectionKind::PlacedObjects, c.line);
    std::vector<std::string> names;
    for (const PlacedObject& o : objects) names.push_back(o.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(WriteSection(SectionKind::PlacedObjects, objects), (c.written.empty() ? c.line : c.written) + "\n");
  }
}

TEST(PlacedObjects, FieldsOfAnEntry) {
  std::vector<PlacedObject> objects = Read(SectionKind::PlacedObjects, "PlacedObjects: LightBeam><100><200.5><1~2><x, ");
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].x, 100);
  EXPECT_EQ(objects[0].y, 200.5f);
  EXPECT_EQ(objects[0].attributes, "1~2><x");
  EXPECT_EQ(objects[0].secondName, "");

  std::vector<PlacedObject> sounds =
      Read(SectionKind::AmbientSounds, "AmbientSounds: OMNI><am.ogg><709.3493><385.9236><0.6><1, ");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].secondName, "am.ogg");
  EXPECT_FLOAT_EQ(sounds[0].x, 709.3493f);
  EXPECT_EQ(sounds[0].attributes, "0.6><1");
  EXPECT_EQ(WriteSection(SectionKind::AmbientSounds, sounds),
            "AmbientSounds: OMNI><am.ogg><709.3493><385.9236><0.6><1, \n");
}

TEST(PlacedObjects, UnreadablePositionIsZeroWithItsFieldNumber) {
  struct Case {
    SectionKind kind;
    const char* line;
    const char* field;
  };
  const Case cases[] = {{SectionKind::PlacedObjects, "PlacedObjects: A><abc><2><x, ", "1"},
                        {SectionKind::PlacedObjects, "PlacedObjects: A><1><><x, ", "2"},
                        {SectionKind::AmbientSounds, "AmbientSounds: A><s><1><y, ", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::StdoutCapture out;
    std::vector<PlacedObject> objects = Read(c.kind, c.line);
    EXPECT_EQ(out.Text(), std::string("[ Failed to parse PlacedObject Attribute (") + c.field + ")]\n");
    ASSERT_EQ(objects.size(), 1u);
  }
}

TEST(Triggers, PanPositionAndWriteBack) {
  struct Case {
    const char* entry;
    const char* name;
    float x, y;
    const char* attributes;
  };
  const Case cases[] = {
      {"A<tB>pos<tA>100<tB>200<tA>rest", "A<tB>pos<tA>", 100, 200, "<tA>rest"},
      {"Spot<tB>1<tB>posx<tA>1", "Spot<tB>1<tB>posx<tA>1", kNoPanPosition, 0, ""}, // no "pos" piece
      {"A<tB>pos<tA>100<tB>200", "A<tB>pos<tA>100<tB>200", kNoPanPosition, 0, ""}, // no "<tA>" after it
      {"A<tB>pos<tA>100", "A<tB>pos<tA>100", kNoPanPosition, 0, ""},               // pos among the last pieces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string line = std::string("Triggers: ") + c.entry + ", ";
    std::vector<PlacedObject> triggers = Read(SectionKind::Triggers, line);
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].name, c.name);
    EXPECT_EQ(triggers[0].x, c.x);
    EXPECT_EQ(triggers[0].y, c.y);
    EXPECT_EQ(triggers[0].attributes, c.attributes);
    EXPECT_EQ(WriteSection(SectionKind::Triggers, triggers), line + "\n");
  }
  test::StdoutCapture out;
  std::vector<PlacedObject> bad = Read(SectionKind::Triggers, "Triggers: A<tB>pos<tA>x<tB>200<tA>r, ");
  EXPECT_EQ(out.Text(), "[ Failed to parse trigger panPos to float. defaulting to 0]\n");
  EXPECT_EQ(bad[0].x, 0);
}

PlacedObject Object(const char* name, float x, float y, const char* attributes) {
  PlacedObject o;
  o.name = name;
  o.x = x;
  o.y = y;
  o.attributes = attributes;
  return o;
}

TEST(TypedViews, FreeformRect) {
  FreeformRect rect(Object("LightBeam", 100, 200, "1~2~3~4~5~6~0.5"));
  ASSERT_TRUE(rect.valid);
  EXPECT_EQ(rect.handles[2].x, 5);
  EXPECT_EQ(rect.rest, "0.5");
  EXPECT_EQ(rect.ToPlacedObject().attributes, "1~2~3~4~5~6~0.5");
  rect.Mirror(1000);
  EXPECT_EQ(rect.position.x, 900);
  EXPECT_EQ(rect.position.y, 200);
  EXPECT_EQ(rect.handles[0].x, -1);
  EXPECT_EQ(rect.handles[1].x, -3);
  EXPECT_EQ(rect.handles[2].x, -5);
  EXPECT_EQ(rect.handles[2].y, 6);

  FreeformRect exact(Object("CustomDecal", 0, 0, "1~2~3~4~5~6"));
  EXPECT_EQ(exact.rest, "");
  EXPECT_EQ(exact.ToPlacedObject().attributes, "1~2~3~4~5~6");

  test::StdoutCapture out;
  FreeformRect bad(Object("SpotLight", 0, 0, "a~2"));
  EXPECT_EQ(out.Text(), "[ Failed to parse freeformRect position to float, defaulting to 0 ]\n");
  EXPECT_EQ(bad.handles[0].y, 2);
}

TEST(TypedViews, GridSnapAndHandleObjects) {
  GridSnapBoundingBox coil(Object("ZapCoil", 100, 50, "40.7~60~x"));
  ASSERT_TRUE(coil.valid);
  EXPECT_FLOAT_EQ(coil.size.x, 40.7f);
  EXPECT_EQ(coil.rest, "x");
  EXPECT_EQ(coil.ToPlacedObject().attributes, "40~60~x");
  coil.Mirror(1000);
  EXPECT_FLOAT_EQ(coil.position.x, 859.3f);

  HandleObject vine(Object("Vine", 100, 5, "30~-10"));
  ASSERT_TRUE(vine.valid);
  vine.Mirror(1000);
  EXPECT_EQ(vine.position.x, 900);
  EXPECT_EQ(vine.handle.x, -30);
  EXPECT_EQ(vine.handle.y, -10);
  // A handle keeps its fraction when written (a Rainbow's handle is -931.299).
  HandleObject rainbow(Object("Rainbow", 3018.93f, 404.2471f, "-931.299~284.8889~0~0~1,1,1"));
  EXPECT_EQ(rainbow.ToPlacedObject().attributes, "-931.299~284.8889~0~0~1,1,1");

  for (const char* name : {"lightbeam", "Unknown", ""}) {
    EXPECT_FALSE(FreeformRect(Object(name, 1, 2, "1~2")).valid);
    EXPECT_FALSE(GridSnapBoundingBox(Object(name, 1, 2, "1~2")).valid);
    HandleObject none(Object(name, 1, 2, "1~2"));
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.position.x, 0);
  }
}

} // namespace
} // namespace nuv
