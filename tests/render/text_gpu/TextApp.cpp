// The text pixel-test application: font-renderer components on a 3D object
// (orthographic camera of 4 x 3 units: the window's left half centre is at
// x = -1) and on a 2D object of the camera's canvas, probed after a few
// presented frames; and the component's life cycle reported as "app:" lines.
#include "Engine/assets/Font.h"
#include "Engine/assets/FontLoader.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Sptr.h"
#include "Engine/render/FontRenderer.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/Renderer2D.h"
#include "Engine/render/Renderer3D.h"
#include "Engine/scene/Camera.h"
#include "Engine/scene/Canvas.h"
#include "Engine/scene/Object.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/support/HarnessApp.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace zel::test::harness::app;

std::vector<sptr<Object3D*>> objects;
std::vector<sptr<Object2D*>> objects2D;

sptr<Camera*> MakeCamera() { return zel::test::harness::MakeCamera({0.25f, 0.5f, 0.75f, 1}); }

sptr<Font*> DefaultFont() {
  if (GetDefaultFont() == nullptr) LoadDefaultFont();
  return GetDefaultFont();
}

// A red capital I (a solid bar), centred on its object.
void ShowBar(FontRenderer& text, float size) {
  text.text = "<c(1,0,0)>I";
  text.size = size;
  text.SetAlignment(1, 1);
  text.UpdateMesh();
}

std::string Count(const char* what, size_t n) { return std::string(what) + " " + std::to_string(n); }

void Release() {
  objects.clear();
  objects2D.clear();
  cameras.clear();
  SetDefaultFont(sptr<Font*>());
}

std::map<std::string, Scenario> Scenarios() {
  std::map<std::string, Scenario> s;
  s["text3d"] = {[] {
                   MakeCamera();
                   DefaultFont();
                   sptr<Object3D*> object = Object3D::Create(-1, 0, -5, "text");
                   ShowBar(*object->AddComponent<FontRenderer>(), 1.5f);
                   objects.push_back(object);
                 },
                 [](int frame) {
                   if (frame < settle) return true;
                   // The bar spans y -0.75 .. about 0.15 around the object: probe at y = -0.3.
                   Probe("text", Main(), 0.25f, 0.6f);
                   Probe("beside", Main(), 0.25f - 0.1f, 0.6f);
                   Probe("elsewhere", Main(), 0.75f, 0.5f);
                   return false;
                 }};
  s["text2d"] = {[] {
                   sptr<Camera*> camera = MakeCamera();
                   DefaultFont();
                   sptr<Object2D*> object(new Object2D("text"));
                   camera->GetCanvas()->AddChild(object);
                   ShowBar(*object->AddComponent<FontRenderer>(), 0.25f);
                   objects2D.push_back(object);
                 },
                 [](int frame) {
                   if (frame < settle) return true;
                   for (int i = 0; i <= 20; ++i)
                     for (int j = 0; j <= 20; ++j)
                       Probe("grid" + std::to_string(i) + "_" + std::to_string(j), Main(), i / 20.0f, j / 20.0f);
                   return false;
                 }};
  // The default font through the pack loader: its size and atlas levels.
  s["atlas"] = {[] {
                  MakeCamera();
                  sptr<Font*> font = DefaultFont();
                  if (font == nullptr) return;
                  Say("heightOfA " + std::to_string(font->heightOfA * 1024));
                  if (font->atlas != nullptr)
                    Say("atlas " + std::to_string(font->atlas->width) + "x" + std::to_string(font->atlas->height) +
                        " levels " + std::to_string(font->atlas->mipLevels));
                },
                [](int frame) { return frame < 2; }};
  // Blank and tag-only texts draw nothing and end nothing; SetFont leaves an
  // empty mesh until the next UpdateMesh.
  s["lifecycle"] = {
      [] {
        MakeCamera();
        sptr<Font*> font = DefaultFont();
        Say(std::string("font ") + (font != nullptr ? "loaded" : "missing"));
        Say(std::string("atlas ") + (font->atlas != nullptr && font->atlas->hasGpuResources ? "ok" : "none"));

        sptr<Object3D*> object = Object3D::Create(-1, 0, -5, "text");
        objects.push_back(object);
        Say(Count("components before", object->GetComponentCount()));
        sptr<FontRenderer*> text = object->AddComponent<FontRenderer>();
        Say(Count("components after", object->GetComponentCount()));
        Say(Count("renderers3d", object->GetRendererCount()));
        Say(std::string("default font ") + (text->font == font ? "taken" : "not taken"));
        Say(std::string("material ") + text->renderer->GetMaterial()->GetName());
        for (const char* blank : {" ", "\n \n", "<c(1,0,0)>"}) {
          text->text = blank;
          text->UpdateMesh();
          Say(Count("blank vertices", text->renderer->GetMesh()->GetVertexCount()));
        }
        text->text = "ab";
        text->UpdateMesh();
        Say(Count("ab vertices", text->renderer->GetMesh()->GetVertexCount()));
        Mesh* before = text->renderer->GetMesh().Get();
        text->SetFont(font);
        Say(std::string("setfont mesh ") + (text->renderer->GetMesh().Get() != before ? "new" : "same") + " " +
            std::to_string(text->renderer->GetMesh()->GetVertexCount()));
        text->UpdateMesh();
        Say(Count("updated vertices", text->renderer->GetMesh()->GetVertexCount()));

        // Held, so that the new material cannot take the old one's address.
        sptr<Material*> firstMaterial = text->renderer->GetMaterial();
        text->OnDetach();
        Say(Count("detached renderers3d", object->GetRendererCount()));
        Say(std::string("detached renderer ") + (text->renderer == nullptr ? "null" : "kept"));
        text->OnAttach(object->transform);
        Say(Count("reattached renderers3d", object->GetRendererCount()));
        Say(std::string("reattached material ") + (text->renderer->GetMaterial() != firstMaterial ? "new" : "same"));
        object->RemoveComponent(static_cast<Component*>(text.Get()));
        Say(Count("removed components", object->GetComponentCount()));

        sptr<Object2D*> flat(new Object2D("flat"));
        cameras[0]->GetCanvas()->AddChild(flat);
        objects2D.push_back(flat);
        sptr<FontRenderer*> flatText = flat->AddComponent<FontRenderer>();
        Say(Count("renderers2d", flat->GetRendererCount()));
        FontRenderer fresh;
        Say("fresh " + std::to_string(fresh.size) + " " + std::to_string(fresh.colourTags) + " " +
            std::to_string(fresh.horizontal) + " " + std::to_string(fresh.vertical) + " " +
            (fresh.font == nullptr && fresh.renderer == nullptr ? "empty" : "set"));
      },
      [](int frame) { return frame < settle; }};
  for (auto& entry : s)
    entry.second.teardown = Release;
  return s;
}

} // namespace

int main(int argc, char** argv) { return zel::test::harness::RunApp(argc, argv, Scenarios()); }
