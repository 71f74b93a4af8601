// The layout builder without a device: the settings that an element's keys
// give (exclusive world and local values, normalised anchors, filters and
// alignments, parameter counts), and panels built on a canvas with a fake
// "sprite" pipeline: names, nesting, duplicates, skipped elements and the
// canvas binding.
#include "Engine/core/Zel.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Object.h"
#include "Engine/ui/UI.h"
#include "Engine/ui/detail/ElementSettings.h"
#include "tests/render/material/MaterialFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zel {
namespace {

using ui::detail::CollectSettings;
using ui::detail::ElementKind;
using ui::detail::ElementSettings;

UI::ElementDesc Element(std::vector<UI::KeyValues> keys) {
  UI::ElementDesc element;
  element.type = "panel";
  element.keys = std::move(keys);
  return element;
}

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override { test::BecomeMainThread(); }

  ElementSettings Collect(std::vector<UI::KeyValues> keys, ElementKind kind = ElementKind::Panel,
                          bool expectBuilt = true) {
    ElementSettings settings;
    EXPECT_EQ(CollectSettings(Element(std::move(keys)), kind, settings), expectBuilt);
    return settings;
  }

  test::LogCapture log;
};

TEST_F(SettingsTest, DefaultsOfPanelsAndTexts) {
  const ElementSettings s = Collect({});
  EXPECT_TRUE(s.hasPosition);
  EXPECT_FALSE(s.hasLocalPosition);
  EXPECT_EQ(s.position, Vector3(0, 0, 0));
  EXPECT_TRUE(s.hasScale);
  EXPECT_EQ(s.scale, Vector2(1, 1));
  EXPECT_EQ(s.anchor, "");
  EXPECT_FALSE(s.pointFilter);
  EXPECT_EQ(s.text, "Text");
  EXPECT_EQ(s.horizontal, 0);
  EXPECT_EQ(s.vertical, 2);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(SettingsTest, WorldAndLocalValuesExcludeEachOtherAndTheLaterWins) {
  ElementSettings s = Collect({{"pos", {"1", "2", "3"}}, {"LPOS", {"4", "5"}}});
  EXPECT_FALSE(s.hasPosition);
  EXPECT_TRUE(s.hasLocalPosition);
  EXPECT_EQ(s.localPosition, Vector3(4, 5, 0));

  s = Collect({{"lpos", {"4", "5", "6"}}, {"Pos", {"1", "2"}}});
  EXPECT_TRUE(s.hasPosition);
  EXPECT_FALSE(s.hasLocalPosition);
  EXPECT_EQ(s.position, Vector3(1, 2, 0)) << "a position keeps its own z";

  s = Collect({{"scale", {"2", "3"}}, {"lscale", {"4", "5", "6"}}});
  EXPECT_FALSE(s.hasScale);
  EXPECT_TRUE(s.hasLocalScale);
  EXPECT_EQ(s.localScale, Vector2(4, 5));

  s = Collect({{"origin", {"0.5", "-0.5", "2"}}, {"scalemode", {"stretch", "fixed"}}});
  EXPECT_EQ(s.origin, Vector3(0.5f, -0.5f, 2));
  EXPECT_EQ(s.scaleModeX, "stretch");
  EXPECT_EQ(s.scaleModeY, "fixed");
  EXPECT_EQ(log.Text(), "");
}

TEST_F(SettingsTest, AnchorsAndImageFiltersAreNormalised) {
  struct Case {
    const char* value;
    const char* anchor;
  };
  for (const Case& c : {Case{"Top_Left", "topleft"}, Case{"bottom-right", "bottomright"},
                        Case{"MIDDLE.left", "middleleft"}, Case{"topmiddle", "topmiddle"}})
    EXPECT_EQ(Collect({{"anchor", {c.value}}}).anchor, c.anchor) << c.value;
  EXPECT_EQ(log.Text(), "");

  EXPECT_EQ(Collect({{"anchor", {"left"}}}).anchor, "middle");
  EXPECT_TRUE(log.Contains("UI Parse Failure: invalid value for anchor 'left'.")) << log.Text();

  log.Clear();
  EXPECT_TRUE(Collect({{"imageFilter", {"Nearest"}}}).pointFilter);
  EXPECT_TRUE(Collect({{"imagefilter", {"point"}}, {"imagefilter", {"linear"}}}).pointFilter)
      << "linear leaves an earlier point filter";
  EXPECT_EQ(log.Text(), "");
  EXPECT_FALSE(Collect({{"imagefilter", {"point"}}, {"imagefilter", {"bilinear"}}}).pointFilter);
  EXPECT_TRUE(log.Contains("UI Parse Failure: invalid value for imageFilter 'bilinear'.")) << log.Text();
}

TEST_F(SettingsTest, TextAlignmentsAndText) {
  struct Case {
    const char* key;
    const char* value;
    int horizontal, vertical; // -1: the element is not built
  };
  const Case cases[] = {
      {"halign", "center", 1, 2}, {"halign", "Mid dle", 1, 2}, {"halign", "c", 1, 2},  {"halign", "L", 0, 2},
      {"halign", "right", 2, 2},  {"valign", "bottom", 0, 0},  {"valign", "t", 0, 2},   {"valign", "middle", 0, 1},
      {"halign", "centre", -1, 0}, {"valign", "up", -1, 0},    {"halign", "top", -1, 0},
  };
  for (const Case& c : cases) {
    const bool built = c.horizontal >= 0;
    const ElementSettings s = Collect({{c.key, {c.value}}}, ElementKind::Text, built);
    if (!built) continue;
    EXPECT_EQ(s.horizontal, c.horizontal) << c.key << " " << c.value;
    EXPECT_EQ(s.vertical, c.vertical) << c.key << " " << c.value;
  }
  EXPECT_EQ(log.Text(), "") << "an invalid alignment skips the element silently";

  EXPECT_EQ(Collect({{"text", {"Hello, world"}}}, ElementKind::Text).text, "Hello, world");
  EXPECT_EQ(Collect({{"text", {"ignored"}}, {"halign", {"bogus"}}}, ElementKind::Panel).text, "Text")
      << "text keys mean nothing to a panel";
  EXPECT_EQ(Collect({{"image", {"a.png"}}}, ElementKind::Text).image, "") << "image keys mean nothing to a text";
}

TEST_F(SettingsTest, TooFewValuesStopTheElementWithTheLowerCasedKey) {
  Collect({{"POS", {"5"}}}, ElementKind::Panel, false);
  EXPECT_TRUE(log.Contains("UI Parse Failure at value 'pos' not enough params. 1 given, 2 needed.")) << log.Text();
  log.Clear();
  Collect({{"anchor", {}}}, ElementKind::Text, false);
  EXPECT_TRUE(log.Contains("UI Parse Failure at value 'anchor' not enough params. 0 given, 1 needed.")) << log.Text();
}

TEST_F(SettingsTest, NumbersThatAreNoNumbersAreReportedAndReadAsZero) {
  const ElementSettings s = Collect({{"pos", {"  7.5px", "abc"}}, {"scale", {"2", "3", "z"}}});
  EXPECT_EQ(s.position, Vector3(7.5f, 0, 0));
  EXPECT_EQ(s.scale, Vector2(2, 3));
  EXPECT_TRUE(log.Contains("UI Parse Failure: failed to parse string to float 'abc'.")) << log.Text();
  EXPECT_TRUE(log.Contains("UI Parse Failure: failed to parse string to float 'z'.")) << log.Text();
  EXPECT_EQ(UI::ParseFloat("1e3"), 1000.0f);
}

// Panels on a canvas of 4 x 2 units with a fake "sprite" pipeline.
class BuilderTest : public test::MaterialTest {
protected:
  void SetUp() override {
    MaterialTest::SetUp();
    world = std::make_unique<test::CanvasScene>(Vector2(4, 2));
    canvas = world->canvas;
    Mesh_Init();
    Register("sprite", test::SpritePipeline());
  }

  void TearDown() override {
    ui.reset();
    canvas = nullptr;
    world.reset();
    meshDefaults.quad.Delete();
    meshDefaults.box.Delete();
    MaterialTest::TearDown();
  }

  test::LogCapture log;
  std::unique_ptr<test::CanvasScene> world;
  sptr<Canvas*> canvas;
  std::unique_ptr<UI> ui = std::make_unique<UI>();
};

TEST_F(BuilderTest, PanelsAreBuiltOnTheGivenCanvasAndFoundByName) {
  ui->LoadFromString("[panel: p]{\n  anchor: Top_Left\n  POS: 10, -10\n  scale: 2, 1\n"
                     "  [panel: q]{\n    lpos: 1, 2, 3\n    pos: 0, 0\n    lpos: 0.5, 0.25\n  }\n}\n",
                     canvas);
  EXPECT_FALSE(log.Contains("UI")) << log.Text();
  sptr<Object2D*> p = ui->GetElement("p");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetName(), "p");
  EXPECT_EQ(p->transform2D.canvas, canvas.Get());
  EXPECT_EQ(p->transform2D.position2D, Vector3(10, -10, 0));
  EXPECT_EQ(p->transform2D.scale2D.x, 2);
  ASSERT_EQ(p->GetRendererCount(), 1u);
  EXPECT_EQ(p->GetRenderer(0)->GetMaterial()->GetPipeline(), pipelineTable["sprite"].pipeline.get());
  EXPECT_TRUE(static_cast<bool>(p->transform2D.anchorFunction));

  sptr<Object2D*> q = ui->GetElement("q");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->transform2D.GetParent(), &p->transform2D);
  EXPECT_EQ(q->transform2D.localPosition2D, Vector3(0.5f, 0.25f, 3)) << "the last lpos, with the earlier z";
  EXPECT_EQ(ui->GetElement("nothing"), nullptr);
  EXPECT_EQ(Zel::GetBoundCanvas(), nullptr) << "the binding before the call is back";
}

TEST_F(BuilderTest, ChildrenFollowTheirParentsAndBadElementsAreSkipped) {
  Zel::BindCanvas(canvas);
  ui->LoadFromString("[panel: outer]{\n  [panel: inner]{\n  }\n}\n"
                     "[panel: short]{\n  pos: 5\n  [panel: orphan]{\n  }\n}\n"
                     "[canvas: c]{\n}\n[button: b]{\n}\n"
                     "[panel: twice]{\n pos: 1, 1\n}\n[panel: twice]{\n pos: 2, 2\n}\n",
                     sptr<Canvas*>());
  EXPECT_EQ(Zel::GetBoundCanvas(), canvas);

  sptr<Object2D*> outer = ui->GetElement("outer");
  sptr<Object2D*> inner = ui->GetElement("inner");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->transform2D.GetParent(), &outer->transform2D);

  EXPECT_EQ(ui->GetElement("short"), nullptr) << "too few values: not built, not registered";
  EXPECT_TRUE(log.Contains("UI Parse Failure at value 'pos' not enough params. 1 given, 2 needed."));
  sptr<Object2D*> orphan = ui->GetElement("orphan");
  ASSERT_NE(orphan, nullptr) << "the child of an unbuilt parent stays on the chosen canvas";
  EXPECT_EQ(orphan->transform2D.GetParent(), nullptr);
  EXPECT_EQ(orphan->transform2D.canvas, canvas.Get());

  EXPECT_TRUE(log.Contains("no canvas parser yet!!"));
  EXPECT_EQ(ui->GetElement("b"), nullptr) << "unknown types pass without a message";
  EXPECT_TRUE(log.Contains("UI Parse Failure: panel name 'twice' is duplicate."));
  ASSERT_NE(ui->GetElement("twice"), nullptr);
  EXPECT_EQ(ui->GetElement("twice")->transform2D.position2D.x, 1) << "the first of a name keeps it";
  size_t uiLines = 0;
  for (size_t at = log.Text().find("UI Parse"); at != std::string::npos; at = log.Text().find("UI Parse", at + 1))
    ++uiLines;
  EXPECT_EQ(uiLines, 2u) << log.Text();
}

TEST_F(BuilderTest, ParseErrorsAndAMissingCanvasBuildNothing) {
  ui->LoadFromString("[panel: a]{\n}\n[panel]{\n}\n", canvas);
  EXPECT_TRUE(ui->elements.empty());
  EXPECT_TRUE(log.Contains("UI Parse Failure at line (2): object '[panel]{' has no name."));

  log.Clear();
  Zel::mainCamera = sptr<Camera*>();
  ui->LoadFromString("[panel: a]{\n}\n", sptr<Canvas*>());
  EXPECT_TRUE(ui->elements.empty());
  EXPECT_TRUE(log.Contains("UI::LoadFromString() failed due to parentCanvas being nullptr and Zel::mainCamera being "
                           "nullptr, no parent canvas could be selected."))
      << log.Text();
}

TEST_F(BuilderTest, LoadingAgainAccumulatesAndReportsNamesUsedBefore) {
  ui->LoadFromString("[panel: a]{\n}\n", canvas);
  ui->LoadFromString("[panel: a]{\n}\n[panel: b]{\n}\n", canvas);
  EXPECT_EQ(ui->elements.size(), 2u);
  EXPECT_TRUE(log.Contains("UI Parse Failure: panel name 'a' is duplicate."));
}

} // namespace
} // namespace zel
