// Palettes and effect colours: the room's settings become the room
// material's palette, fade palette and effect-colour values; the fade amount
// of the shown screen blends the two palettes and also tints the room
// camera's background and the shortcut paths.
//
// A palette number that occurs twice in the palette list (a mod's palette
// with a game palette's number) keeps the current list position when that
// position already shows the number, so stepping through the list moves on.
// Without palette 0 the material binds the engine's default texture.
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/core/Log.h"
#include "Engine/platform/Platform.h"
#include "Engine/render/Material.h"
#include "Engine/scene/Camera.h"
#include "rwfiles/Instance.h"
#include "rwfiles/Mods.h"
#include "rwfiles/Room.h"
#include "viewer/Messages.h"
#include "viewer/Rain.h"
#include "viewer/detail/TextureSettings.h"

#include <algorithm>

namespace rain {

namespace {

constexpr int effectColourCount = 21;
constexpr uint32_t paletteWidth = 32;
constexpr uint32_t paletteHeight = 16;

zel::sptr<zel::Texture*> LoadImage(const std::filesystem::path& path) {
  const zel::TextureSettings settings = detail::ClampedTextureSettings(true);
  return zel::Resources::LoadDisk_Texture(path, zel::textureFilterNearest, &settings);
}

// The palette entry for `number`, falling back to palette 0 (number 0, index
// its position in the list, 0 without it: a list that starts below 0, with a
// palette -1, has palette 0 further on). `index` keeps its value when it
// already names `number`.
nuv::PaletteEntry* ResolvePalette(int& number, int& index) {
  const std::vector<int>& numbers = nuv::PaletteNumbers;
  nuv::PaletteEntry* entry = nuv::FindPalette(number);
  if (!entry) {
    number = 0;
    const auto zero = std::find(numbers.begin(), numbers.end(), 0);
    index = zero == numbers.end() ? 0 : static_cast<int>(zero - numbers.begin());
    return nuv::FindPalette(0);
  }
  if (index >= 0 && index < static_cast<int>(numbers.size()) && numbers[static_cast<size_t>(index)] == number)
    return entry;
  const auto at = std::find(numbers.begin(), numbers.end(), number);
  index = at == numbers.end() ? 0 : static_cast<int>(at - numbers.begin());
  return entry;
}

zel::sptr<zel::Texture*> LoadPalette(const nuv::PaletteEntry* entry) {
  if (!entry) {
    zel::PrintError(messages::noPaletteZero);
    return zel::sptr<zel::Texture*>();
  }
  const std::filesystem::path path = nuv::GetPalettePath(*entry);
  zel::sptr<zel::Texture*> texture = LoadImage(path);
  // The game's palettes are 32 x 16; another size is shown as it is, but a
  // colour the viewer reads by position may come from the wrong place.
  if (texture.Get() && (texture->width != paletteWidth || texture->height != paletteHeight))
    zel::PrintWarning(messages::paletteSizePrefix + path.string() + messages::paletteSizeMiddle +
                      std::to_string(texture->width) + " x " + std::to_string(texture->height) +
                      messages::paletteSizeSuffix);
  return texture;
}

} // namespace

void Rain::LoadRoomSettings() {
  if (!room.Get()) return;
  room->LoadSettings(instance.Get());
  const nuv::RoomSettings& settings = room->settings;
  SetPalettes(settings.palette, settings.fadePalette, fadePanel.GetFadeValue(screenIndex), settings.effectColorA,
              settings.effectColorB);
}

void Rain::SetPalettes(int palette, int fadePalette, float fade, int effectA, int effectB) {
  const nuv::PaletteEntry* paletteEntry = ResolvePalette(palette, paletteIndex);
  const nuv::PaletteEntry* fadeEntry = ResolvePalette(fadePalette, fadePaletteIndex);
  effectA = std::clamp(effectA, 0, effectColourCount - 1);
  effectB = std::clamp(effectB, 0, effectColourCount - 1);
  effectColorA = effectA;
  effectColorB = effectB;

  zel::sptr<zel::Material*> material = RoomMaterial();
  paletteTexture = LoadPalette(paletteEntry);
  fadePaletteTexture = LoadPalette(fadeEntry);
  if (material.Get()) {
    material->SetTexture("palette", paletteTexture, true);
    material->SetTexture("fadePalette", fadePaletteTexture, true);
  }
  if (paletteTable) paletteTable->Set(paletteTexture.Get(), fadePaletteTexture.Get());
  SetFadePaletteFactor(fade);
  if (material.Get() && instance.Get()) {
    const std::filesystem::path effects =
        zel::platform::ResolveCaseInsensitive(instance->inputFolder.string() + "palettes/effectcolors.png");
    material->SetTexture("effects", LoadImage(effects), true);
    material->SetPushConstant("effectA", effectA);
    material->SetPushConstant("effectB", effectB);
  }
  for (RoomIcon& icon : icons) icon.UpdateColour(pathColour);
  fadePanel.ShowValues(palette, fadePalette, effectA, effectB);
}

void Rain::SetFadePaletteFactor(float fade) {
  zel::sptr<zel::Material*> material = RoomMaterial();
  if (!fadePaletteTexture.Get()) {
    if (material.Get()) material->SetPushConstant("fadePaletteFactor", 0.0f);
    return;
  }
  if (material.Get()) material->SetPushConstant("fadePaletteFactor", fade);
  if (!paletteTexture.Get()) return;
  // Column 2 of the top row is the sky colour, column 10 the shortcut colour.
  const int top = paletteTexture->height - 1;
  if (roomCamera.Get()) roomCamera->clearColor = GetPaletteColor(2, top, fade);
  pathColour = GetPaletteColor(10, top, fade);
}

zel::Vector4 Rain::GetPaletteColor(int x, int y, float fade) const {
  if (!paletteTexture.Get() || x < 0 || y < 0) return zel::Vector4(0, 0, 0, 0);
  const zel::Vector4 colour = paletteTexture->GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  if (!fadePaletteTexture.Get()) return colour;
  const zel::Vector4 faded = fadePaletteTexture->GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  return colour * (1 - fade) + faded * fade;
}

} // namespace rain
