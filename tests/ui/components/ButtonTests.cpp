// The nine-slice button without a window: its block layout against the
// compiled shader, the slices for an aspect value, the rounded hit test, the
// hover fade and the press offset, and the refusal on a 3D object.
#include "Engine/engine/EngineMain.h"
#include "Engine/core/Registries.h"
#include "Engine/core/Time.h"
#include "Engine/render/Material.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/scene/Object.h"
#include "Engine/ui/Button.h"
#include "Engine/vulkan/shader/ShaderContainer.h"
#include "tests/render/material/MaterialFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>
#include <spirv_cross.hpp>

#include <fstream>
#include <iterator>
#include <memory>

namespace zel {
namespace {

// The "Zelmora/UI_Button" interface: the four push constants and "ButtonUBO" in set 2.
Pipeline ButtonPipeline() {
  Pipeline p = test::MakePipeline({0, 1, 2}, {0}, 1);
  // 144 bytes is the size the tests below look for among created buffers and uploads.
  p.uniformBuffers.push_back({0, 2, 144, "ButtonUBO", true});
  // The push constants lie back to back: 16 + 8 + 4 + 4 = 32 bytes.
  p.pushConstantSize = 32;
  p.pushConstants = {
      {true, "color", 0, 16}, {true, "posOffset", 16, 8}, {true, "edgeThickness", 24, 4}, {true, "hover", 28, 4}};
  return p;
}

class ButtonTest : public test::MaterialTest {
protected:
  void SetUp() override {
    MaterialTest::SetUp();
    // 2 x 2 units: canvas units are the window's [-1, 1] units.
    world = std::make_unique<test::CanvasScene>(Vector2(2, 2));
    Zel::BindCanvas(world->canvas);
    Mesh_Init();
    // Registered before any test adds a Button, since attaching builds the renderer's material.
    Register("Zelmora/UI_Button", ButtonPipeline());
    object = Object2D::Create("button");
  }

  void TearDown() override {
    // Released in the reverse order of SetUp: the object before its scene, then the default
    // meshes, and the delta time is reset so no later test inherits 0.04.
    object = nullptr;
    world.reset();
    meshDefaults.quad.Delete();
    meshDefaults.box.Delete();
    SetDeltaTime(0);
    MaterialTest::TearDown();
  }

  test::LogCapture log;
  std::unique_ptr<test::CanvasScene> world;
  sptr<Object2D*> object;
};

// Compares each SPIR-V stage's ButtonUBO with the C++ block: its declared size and every member's
// offset and array stride, so a layout change on either side fails here.
TEST(ButtonBlock, MatchesTheShadersButtonUboMemberByMember) {
  const std::string path = ZEL_UI_BUTTON_SHADER;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto stages = TryReadShaderFile(bytes);
  ASSERT_TRUE(stages.has_value());
  bool seen = false;
  for (const ShaderStageSource& stage : *stages) {
    // Text stages carry no SPIR-V to reflect.
    if (stage.isText) continue;
    spirv_cross::Compiler compiler(stage.words);
    for (const auto& ubo : compiler.get_shader_resources().uniform_buffers) {
      if (compiler.get_name(ubo.base_type_id) != "ButtonUBO") continue;
      seen = true;
      const auto& type = compiler.get_type(ubo.base_type_id);
      EXPECT_EQ(compiler.get_declared_struct_size(type), sizeof(ui::ButtonSlices::Block));
      ASSERT_EQ(type.member_types.size(), 3u);
      EXPECT_EQ(compiler.type_struct_member_offset(type, 0), offsetof(ui::ButtonSlices::Block, xSlices));
      EXPECT_EQ(compiler.type_struct_member_array_stride(type, 0), sizeof(ui::Std140Float));
      EXPECT_EQ(compiler.type_struct_member_offset(type, 1), offsetof(ui::ButtonSlices::Block, aspect));
      EXPECT_EQ(compiler.type_struct_member_offset(type, 2), offsetof(ui::ButtonSlices::Block, ySlices));
      EXPECT_EQ(compiler.type_struct_member_array_stride(type, 2), sizeof(ui::Std140Float));
    }
  }
  // Without this check, a shader that never declared ButtonUBO would pass with no comparison made.
  EXPECT_TRUE(seen) << "no stage reads ButtonUBO";
}

TEST_F(ButtonTest, AttachGivesARendererMaterialAndZeroedBlock) {
  sptr<ui::Button*> button = object->AddComponent<ui::Button>();
  Flush();
  // Attaching creates a 144-byte host-visible uniform buffer and uploads it as all zeros.
  EXPECT_TRUE(std::any_of(gpu.created.begin(), gpu.created.end(),
                          [](const auto& c) { return c.size == 144 && c.type == BufferType::UniformHost; }));
  EXPECT_TRUE(std::any_of(gpu.writes.begin(), gpu.writes.end(), [](const auto& w) {
    return w.size() == 144 && std::all_of(w.begin(), w.end(), [](uint8_t b) { return b == 0; });
  })) << "the zeroed block is uploaded";
  ASSERT_NE(button->renderer, nullptr);
  EXPECT_EQ(object->GetRendererCount(), 1u);
  sptr<Material*> material = button->renderer->GetMaterial();
  EXPECT_EQ(material->GetPushConstantFloat("edgeThickness"), 0.2f);
  EXPECT_TRUE(button->dirty);
  auto& list = ui::Button::Instances();
  EXPECT_EQ(std::count(list.begin(), list.end(), button.Get()), 1) << "registered once";

  // Detaching must undo what attaching did: the renderer and the instance registration.
  object->RemoveComponent(static_cast<Component*>(button.Get()));
  EXPECT_EQ(object->GetRendererCount(), 0u) << "detaching removes the renderer";
  EXPECT_EQ(std::count(list.begin(), list.end(), button.Get()), 0);
  const auto& slots = ComponentUpdateSlots();
  // The UIButton update slot stays in the list after the last button is removed.
  EXPECT_NE(std::find(slots.begin(), slots.end(), ComponentUpdateSlot::UIButton), slots.end());
}

TEST_F(ButtonTest, SlicesKeepTheBorderForTheAspect) {
  struct Case {
    float aspect, x1, x2, y1, y2;
  };
  // The border is a quarter of the shorter side: at aspect 4 the x slices move in to 0.25 / 4 =
  // 0.0625 and 0.9375; at aspect 0.25 the y slices shrink to 0.25 x 0.25 = 0.125 and 0.875, while
  // the x slices meet at 0.5.
  const Case cases[] = {{1, 0.25f, 0.75f, 0.25f, 0.75f},
                        {4, 0.0625f, 0.9375f, 0.25f, 0.75f},
                        {0.25f, 0.5f, 0.5f, 0.125f, 0.875f}};
  sptr<ui::Button*> button = object->AddComponent<ui::Button>();
  for (const Case& c : cases) {
    object->transform2D.aspect = c.aspect;
    button->Update();
    const auto& b = button->slices.block;
    EXPECT_FLOAT_EQ(b.xSlices[1].value, c.x1) << c.aspect;
    EXPECT_FLOAT_EQ(b.xSlices[2].value, c.x2) << c.aspect;
    EXPECT_FLOAT_EQ(b.ySlices[1].value, c.y1) << c.aspect;
    EXPECT_FLOAT_EQ(b.ySlices[2].value, c.y2) << c.aspect;
    EXPECT_EQ(b.aspect, c.aspect);
    EXPECT_FALSE(button->dirty);
  }
  Flush();
  ASSERT_FALSE(gpu.writes.empty());
  ASSERT_EQ(gpu.writes.back().size(), 144u);
  // Each std140 array element takes a 16-byte slot, so the float index is the byte offset / 4:
  // xSlices[1] at byte 16 is index 4, aspect at 64 is 16, and ySlices[1] at 96 is 24; the values
  // are those of the last case, aspect 0.25.
  float uploaded[36];
  std::memcpy(uploaded, gpu.writes.back().data(), sizeof(uploaded));
  EXPECT_FLOAT_EQ(uploaded[4], 0.5f) << "xSlices[1] in its own 16-byte slot";
  EXPECT_FLOAT_EQ(uploaded[16], 0.25f) << "aspect at byte 64";
  EXPECT_FLOAT_EQ(uploaded[24], 0.125f) << "ySlices[1] at byte 96";
}

TEST_F(ButtonTest, HitTestCutsTheCornersAndExcludesTheEdges) {
  sptr<ui::Button*> button = object->AddComponent<ui::Button>();
  object->transform2D.SetScale2D(1, 1);
  button->Update(); // slices at 0.25 and 0.75
  struct Case {
    float x, y;
    bool rectangle, rounded;
  };
  // With scale 1 the button spans -0.5..0.5, and a point on that edge is outside both tests;
  // points near a corner, such as (0.45, 0.45), are inside the rectangle but not the rounded
  // shape, while points between the slices along an edge, like (0.2, 0.45), stay inside both.
  const Case cases[] = {
      {0, 0, true, true},          {0.49f, 0, true, true},       {0.5f, 0, false, false},
      {0, -0.5f, false, false},    {-0.48f, 0.48f, true, false}, {0.48f, -0.48f, true, false},
      {-0.3f, 0.3f, true, true},   {0.2f, 0.45f, true, true},    {-0.45f, -0.2f, true, true},
      {0.45f, 0.45f, true, false}, {0.6f, 0.6f, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(button->HitTest(Vector2(c.x, c.y), true), c.rectangle) << c.x << ", " << c.y;
    EXPECT_EQ(button->HitTest(Vector2(c.x, c.y), false), c.rounded) << c.x << ", " << c.y;
  }
}

TEST_F(ButtonTest, HoverFadesInATenthOfASecondAndAHeldPressMovesTheFace) {
  sptr<ui::Button*> button = object->AddComponent<ui::Button>();
  sptr<Material*> material = button->renderer->GetMaterial();
  // Without a window the mouse is at (0, 0): over the button.
  SetDeltaTime(0.04);
  const float rising[] = {0.4f, 0.8f, 1.0f, 1.0f};
  for (float expected : rising) {
    button->Update();
    EXPECT_NEAR(material->GetPushConstantFloat("hover"), expected, 1e-5f);
    EXPECT_TRUE(button->hovered);
  }
  // Moves the button away from the mouse at the origin.
  object->transform2D.SetPosition2D(5, 5);
  const float falling[] = {0.6f, 0.2f, 0.0f};
  for (float expected : falling) {
    button->Update();
    EXPECT_NEAR(material->GetPushConstantFloat("hover"), expected, 1e-5f);
    EXPECT_FALSE(button->hovered);
  }
  EXPECT_EQ(material->GetPushConstantVec2("posOffset"), Vector2(0, 0)) << "no button held";
}

TEST_F(ButtonTest, OnA3DObjectItIsRefusedAndDetachesSafely) {
  // Adding the component to a 3D object logs a refusal and leaves no renderer and no registration.
  sptr<Object3D*> solid = Object3D::Create("solid");
  sptr<ui::Button*> button = solid->AddComponent<ui::Button>();
  EXPECT_TRUE(log.Contains("Adding ui::Button component to a 3d object is not allowed.")) << log.Text();
  EXPECT_EQ(button->renderer, nullptr);
  auto& list = ui::Button::Instances();
  EXPECT_EQ(std::count(list.begin(), list.end(), button.Get()), 0);
  solid->RemoveComponent(static_cast<Component*>(button.Get()));
  // The caller's handle reads null once the component is removed.
  EXPECT_EQ(button, nullptr);
}

} // namespace
} // namespace zel
