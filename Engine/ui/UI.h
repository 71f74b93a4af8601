// zel::UI: UI layouts. A layout is a small text of nested element blocks,
//
//   [panel: menu]{
//     anchor: top_left
//     pos: 10, -10
//     [text: title]{
//       text: Hello, world
//     }
//   }
//
// which Parse turns into a flat list of element descriptions and
// LoadFromString into 2D objects on a canvas: "panel" elements become
// sprites (with an optional image), "text" elements objects with a font
// renderer. Named elements are kept and found again with GetElement.
//
// Lines are cut at line feeds and trimmed; a header line "[type: name]{"
// opens a block, '}' closes it, every other line is "key: value, value".
// Only the key "text" keeps its commas. Any syntax error logs one line
// "UI Parse Failure at line (<n>): ..." and builds nothing; a bad key in the
// builder skips only its element.
//
// Known limits: main thread only (the builder creates objects, materials and
// textures). There is no comment syntax, and a value can hold no ':'.
#pragma once

#include "Engine/core/Sptr.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zel {

class Canvas;
class Object2D;

class UI {
public:
  struct KeyValues {
    std::string key;
    std::vector<std::string> values;
  };

  struct ElementDesc {
    int parent = -1; // position of the enclosing element in the list; -1 at top level
    int index = 0;   // own position in the list
    std::string type;
    std::string name;
    std::vector<KeyValues> keys;
    // What the builder made of the element: a canvas or an object; an empty canvas handle until built.
    std::variant<sptr<Canvas*>, sptr<Object2D*>> built;
  };

  // One classified line of the first parse pass.
  struct ParsedLine {
    struct Part {
      std::string text;
      std::vector<std::string> values;
    };
    // Part 0: a header line as written, or the trimmed key; part 1: the trimmed value part and its values.
    Part parts[2];
    uint8_t count = 0; // 0 empty, 1 header or key only, 2 key and value part
  };

  UI() = default;
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

  // The element list of a layout text; empty after an error (one line logged).
  static std::vector<ElementDesc> Parse(const std::string& text);
  // The pieces std::getline yields: empty pieces count except one after the last delimiter.
  static std::vector<std::string> SplitString(const std::string& text, char delimiter);
  // True when the text holds a character other than '[', ']', '{' and '}'.
  static bool LineHasContent(const std::string& text);

  // Builds every element of the text on parentCanvas, else on the bound
  // canvas, else on the main camera's canvas; the canvas binding is restored.
  void LoadFromString(const std::string& text, sptr<Canvas*> parentCanvas);
  // The first element built under that name, or an empty handle.
  sptr<Object2D*> GetElement(const std::string& name) const;

  sptr<Object2D*> BuildPanel(std::vector<ElementDesc>& elements, int index);
  sptr<Object2D*> BuildText(std::vector<ElementDesc>& elements, int index);
  // Makes the object a child of its parent element's object (or canvas).
  static void AttachToParent(const ElementDesc& element, sptr<Object2D*> object, std::vector<ElementDesc>& elements);

  // A float read by a C-locale stream; 0 and a logged line when there is no number.
  static float ParseFloat(const std::string& value);
  // False, with a logged line naming the lower-cased key, when given < needed.
  static bool CheckParamCount(int given, int needed, const std::string& key);

  std::map<std::string, sptr<Object2D*>> elements;

private:
  // Hands the built object to its element and registers its name.
  sptr<Object2D*> Finish(ElementDesc& element, sptr<Object2D*> object);
};

} // namespace zel
