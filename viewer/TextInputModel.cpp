#include "viewer/TextInputModel.h"

#include "Engine/platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rain {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> ReadInt(std::string_view text) {
  std::optional<long long> value = zel::platform::ParseInteger(text);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

} // namespace

std::string textinput::Filter(std::string_view s, TextInputModel::boxTypes type, bool typing) {
  if (type != TextInputModel::Integer && type != TextInputModel::Float) return std::string(s);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    bool keep = IsDigit(c) || (c == '-' && (!typing || i == 0));
    if (type == TextInputModel::Float && (c == '.' || c == ',')) keep = true;
    if (keep) out += c;
  }
  return out;
}

TextInputModel::TextInputModel(boxTypes type) : boxType(type) {
  if (type == Integer) {
    maxValue.asInt = std::numeric_limits<int>::max();
    minValue.asInt = std::numeric_limits<int>::min();
  } else {
    maxValue.asFloat = std::numeric_limits<float>::max();
    minValue.asFloat = -std::numeric_limits<float>::max();
  }
}

namespace {

// The number rewrite of a filtered text.
std::string Rewrite(std::string text, const TextInputModel& box) {
  if (box.boxType == TextInputModel::Integer) {
    if (std::optional<int> v = ReadInt(text))
      return std::to_string(std::clamp(*v, box.minValue.asInt, box.maxValue.asInt));
  } else if (box.boxType == TextInputModel::Float) {
    if (std::optional<float> v = zel::platform::ParseFloat(text)) {
      const float clamped = std::clamp(*v, box.minValue.asFloat, box.maxValue.asFloat);
      return zel::platform::FormatFixed(static_cast<double>(clamped), 6);
    }
  }
  return text;
}

std::string Cut(const std::string& text, int maxLength) {
  const size_t limit = static_cast<size_t>(std::max(maxLength, 0));
  return text.size() > limit ? text.substr(0, limit) : text;
}

} // namespace

std::string TextInputModel::SetText(std::string_view s) {
  text = Rewrite(textinput::Filter(s, boxType, false), *this);
  return Cut(text, maxLength);
}

void TextInputModel::Type(std::string_view s) { text = Cut(Rewrite(textinput::Filter(s, boxType, true), *this), maxLength); }

std::string TextInputModel::Shown(double applicationTime) const {
  if (!focused) return text;
  const auto halfSeconds = static_cast<long long>(std::floor(applicationTime * 2.0));
  return halfSeconds % 2 == 0 ? text + '|' : text;
}

int TextInputModel::GetInt(bool* ok) const {
  if (ok) *ok = false;
  std::optional<int> v = ReadInt(text);
  if (!v) return std::numeric_limits<int>::min();
  if (ok) *ok = true;
  return *v;
}

float TextInputModel::GetFloat(bool* ok) const {
  if (ok) *ok = false;
  std::optional<float> v = zel::platform::ParseFloat(text);
  if (!v) return -std::numeric_limits<float>::max();
  if (ok) *ok = true;
  return *v;
}

void TextInputModel::SetLimits(int min, int max) {
  if (boxType == Float) {
    minValue.asFloat = static_cast<float>(min);
    maxValue.asFloat = static_cast<float>(max);
  } else {
    minValue.asInt = min;
    maxValue.asInt = max;
  }
}

} // namespace rain
