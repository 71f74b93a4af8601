// rain::TextInput: the viewer's single-line edit box on the bound canvas, a
// dark rectangle (`background`, which takes the clicks) with a line of text
// clipped to it by the stencil buffer. A click inside focuses the box; a
// click outside, Enter or Escape unfocuses it. While focused, the typed
// characters of window 0 are applied every frame and the text is filtered,
// rewritten as a number and cut as TextInputModel describes; a cursor '|'
// blinks after it.
//
// Stencil: the background writes `stencilId` (drawn first, render order
// -10000); the text is drawn only where the stencil equals `stencilId`.
//
// Known limits: main thread only. Construct while the box's canvas is bound.
// The objects belong to the canvas; destroying the box leaves them in place
// with the listener's handlers cleared.
#pragma once

#include "Engine/core/Sptr.h"
#include "viewer/TextInputModel.h"

#include <cstdint>
#include <string>

namespace zel {
class FontRenderer;
class Object2D;
class UIEventListener;
} // namespace zel

namespace rain {

class TextInput : public TextInputModel {
public:
  TextInput(float width, float height, uint8_t stencilId, boxTypes type);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // The text filtered and rewritten as a number; shows at most maxLength characters.
  void SetText(const std::string& s);
  // The frame's typing while focused, the cursor, and Enter or Escape.
  void Update();
  void SetFocused(bool on) { focused = on; }

  zel::sptr<zel::Object2D*> background;
  zel::sptr<zel::Object2D*> textObject;
  zel::sptr<zel::FontRenderer*> textRenderer;

private:
  void Show(const std::string& shown);

  zel::sptr<zel::UIEventListener*> listener;
};

} // namespace rain
