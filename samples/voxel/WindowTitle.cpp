// Window-title texts and the random pick.
#include "samples/voxel/WindowTitle.h"

#include "Engine/core/Log.h"
#include "Engine/core/Random.h"
#include "Engine/vulkan/Window.h"
#include "samples/voxel/Messages.h"

#include <vector>

namespace quarnite::WindowTitle {

// Built once, on the first call, by the static local's initialiser, and kept for the rest of the
// run. Every later call returns the same vector.
const std::vector<std::string>& NoiseCharacters() {
  static const std::vector<std::string> set = [] {
    std::vector<std::string> out;
    for (char c = 'a'; c <= 'x'; ++c) {
      out.push_back(std::string(1, c));
      out.push_back(std::string(1, char(c - 'a' + 'A')));
    }
    out.push_back("y");
    out.push_back("y");
    out.push_back("z");
    out.push_back("Z");
    for (char c = '0'; c <= '9'; ++c)
      out.push_back(std::string(1, c));
    for (char c : std::string("!@#$%^&*()-_=+`~[]{}\\|;:'\"<,>./?"))
      out.push_back(std::string(1, c));
    // Code points 128 to 217 in UTF-8: 0xC2 or 0xC3, then the low six bits.
    for (int code = 128; code <= 217; ++code) {
      // Code 200, for example, gives the bytes 0xC3 and 0x88.
      std::string bytes;
      bytes += char(0xC0 | (code >> 6));
      bytes += char(0x80 | (code & 0x3F));
      out.push_back(bytes);
    }
    return out;
  }();
  return set;
}

// draw is called once with titleTextCount to pick the text. It is called 30 more times with the
// set's size only when the text picked equals nullTerminatorText.
std::string Compose(const std::function<int(int count)>& draw) {
  const std::string text = messages::titleTexts[draw(messages::titleTextCount)];
  std::string title = messages::titlePrefix + text;
  if (text == messages::nullTerminatorText) {
    const std::vector<std::string>& set = NoiseCharacters();
    for (int i = 0; i < 30; ++i)
      title += set[size_t(draw(int(set.size())))];
  }
  return title;
}

// A single Random serves both ranges: SetRange is called again only when IntMax differs from the
// count asked for. With no window 0 the title is only logged.
void SetTitle() {
  zel::Random random(0, messages::titleTextCount);
  const std::string title = Compose([&random](int count) {
    if (random.IntMax() != count) random.SetRange(0, count);
    return random.Next();
  });
  zel::PrintSuccess(title);
  if (zel::Window* window = Zel::GetWindow(0)) window->SetTitle(title);
}

} // namespace quarnite::WindowTitle
