// The text of the viewer's single-line edit box: what typing and SetText keep,
// the number rewrite, the blinking cursor and the number read back.
//
// Filters: an integer box keeps digits and '-', a float box also '.' and ',';
// while typing, '-' passes only as the first character. Other box types keep
// any text. After filtering, a number box that reads its text as a number
// (integer or float, C locale, like stream extraction) rewrites it as that
// number clamped to minValue..maxValue: decimal for an integer, six digits
// after the point for a float ("1.500000"). Text that does not read as a
// number ("-", "", or an integer outside the int range) stays as filtered.
//
// Typing cuts the text to maxLength characters; SetText keeps the full text
// and only the shown string is cut.
//
// Known limits: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rain {

class TextInputModel {
public:
  enum boxTypes : uint8_t { Text = 0, Integer = 1, Float = 2 };

  union Limit {
    int asInt;
    float asFloat;
  };

  explicit TextInputModel(boxTypes type);

  // text = s filtered and rewritten as a number; returns the string to show
  // (text cut to maxLength).
  std::string SetText(std::string_view s);
  // text = s (the text with this frame's typed characters applied) filtered
  // with the typing rules, rewritten as a number and cut to maxLength.
  void Type(std::string_view s);
  // The string shown while focused at the given application time: text, then
  // '|' during the first half of every second. Unfocused: text.
  std::string Shown(double applicationTime) const;

  int GetInt(bool* ok) const;
  float GetFloat(bool* ok) const;
  // Stored as floats in a float box and as ints otherwise.
  void SetLimits(int min, int max);

  std::string text;
  boxTypes boxType;
  int maxLength = 256;
  Limit maxValue{};
  Limit minValue{};
  bool focused = false;
};

namespace textinput {
// The characters of s that pass the box's filter (typing: the rules while
// typing, where '-' passes only as the first character of s).
std::string Filter(std::string_view s, TextInputModel::boxTypes type, bool typing);
} // namespace textinput

} // namespace rain
