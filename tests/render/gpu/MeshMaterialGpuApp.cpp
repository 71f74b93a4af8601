// A small application on the engine for the mesh and material GPU test, run as
// a child process with validation on. Before the first frame it checks the
// built-in quad, uploads and frees meshes (CreateQuad, a mesh with its own
// layout, a cleared mesh, a refused index list), and builds materials whose
// descriptor sets get written: a texture by name on "sprite", a uniform
// buffer by name on "Zelmora/UI_Button", push constants on the default
// material. A few frames flush the queued work, then it quits.
// Progress lines start with "app: ".
#include "Engine/assets/Texture.h"
#include "Engine/core/Callbacks.h"
#include "Engine/engine/EngineMain.h"
#include "Engine/core/Zel.h"
#include "Engine/render/Material.h"
#include "Engine/render/Mesh.h"
#include "Engine/render/MeshDefaults.h"
#include "Engine/vulkan/Buffer.h"
#include "Engine/vulkan/PipelineRegistry.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int frame = 0;
std::vector<zel::sptr<zel::Mesh*>> meshes;
std::vector<zel::sptr<zel::Material*>> materials;
zel::sptr<zel::Texture*> texture;
vk::Buffer* buttonBuffer = nullptr; // released before shutdown, so nothing is left for exit

void Say(const std::string& text) {
  std::printf("app: %s\n", text.c_str());
  std::fflush(stdout);
}

void BeforeFirstFrame() {
  using namespace zel;
  const Mesh& quad = *meshDefaults.quad;
  Say("quad " + std::to_string(quad.GetVertexCount()) + " " + std::to_string(quad.GetIndexCount()) +
      (quad.vertexBuffer.IsNull() || quad.indexBuffer.IsNull() ? " without buffers" : " with buffers"));
  Say(std::string("materials ") + (materialDefaults.errorMaterial != nullptr ? "error " : "") +
      (materialDefaults.defaultMaterial != nullptr ? "default" : ""));

  for (int i = 0; i < 8; ++i)
    meshes.push_back(Mesh::CreateQuad(true));
  sptr<Mesh*> coloured(new Mesh());
  const float data[3][7] = {{0, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 0, 1, 1}};
  coloured->SetVertices(static_cast<const void*>(data), 3, VertexStructure(28, POSITION_0, COLOR_0));
  const unsigned triangle[3] = {0, 1, 2};
  coloured->SetIndices(triangle, 3u);
  coloured->Apply(true);
  meshes.push_back(coloured);
  sptr<Mesh*> refused(new Mesh());
  const unsigned past[3] = {0, 1, 7};
  refused->SetVertices(static_cast<const void*>(data), 3, VertexStructure(28, POSITION_0, COLOR_0));
  refused->SetIndices(past, 3u);
  refused->Apply(true);
  Say(std::string("refused mesh ") +
      (refused->indexBuffer.IsNull() && refused->IsEmpty() ? "not uploaded" : "uploaded"));
  meshes.push_back(refused);
  sptr<Mesh*> cleared = Mesh::CreateQuad(true);
  cleared->Clear();

  auto* pixels = new uint8_t[16]{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  texture = sptr<Texture*>(new Texture(pixels, 2, 2, textureFilterNearest, textureFilterDefault, nullptr));
  sptr<Material*> sprite(new Material("sprite", GetPipeline("sprite")));
  sprite->SetTexture("mainTex", texture);
  sprite->SetTexture("mainTex", texture, false);
  materials.push_back(sprite);

  sptr<Material*> button(new Material(GetPipeline("Zelmora/UI_Button")));
  buttonBuffer = new vk::Buffer();
  Graphics::CreateBuffer(144, *buttonBuffer, BufferType::Uniform);
  const std::vector<uint8_t> zeros(144, 0);
  Graphics::BufferData(*buttonBuffer, 0, 144, zeros.data());
  button->SetBuffer("ButtonUBO", buttonBuffer);
  materials.push_back(button);

  sptr<Material*> coloured2 = Material::CreateDefault();
  coloured2->SetPushConstantColor("color", Vector4(0.5f, 0.5f, 0.5f, 1));
  materials.push_back(coloured2);
  materials.push_back(sptr<Material*>(new Material(*button))); // a copy: fresh sets, null buffer
  Say("set up");
}

void FrameUpdate() {
  ++frame;
  if (frame == 3) {
    // Everything goes while frames still run: the deferred queues release it.
    meshes.clear();
    materials.clear();
    Say("released");
  }
  if (frame == 6) {
    texture = nullptr;
    zel::Graphics::FreeBuffer(*buttonBuffer);
    delete buttonBuffer;
    buttonBuffer = nullptr;
    Zel::Quit();
  }
}

} // namespace

int main(int, char**) {
  SetCallback_BeforeFirstFrame(BeforeFirstFrame);
  SetCallback_FrameUpdate(FrameUpdate);
  ZelEngineStartInfo info;
  info.applicationName = "Render GPU test";
  const int result = zel::EngineMain::Start(&info);
  Say("start returned " + std::to_string(result));
  return result;
}
