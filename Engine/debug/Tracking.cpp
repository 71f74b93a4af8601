// Value tracking for the debug overlay (see Debug.h): the tracked list, the
// text of each value type and the ages of copied values.
#include "Engine/debug/Debug.h"

#include "Engine/core/Time.h"
#include "Engine/platform/Numbers.h"

#include <algorithm>

namespace zel::Debug {

std::vector<TrackedValue> trackedValues;

namespace {

std::string Fixed(double v) { return platform::FormatFixed(v, 6); }

// Calls f with the value's pointer cast to the type of the code; false for an unknown code.
template <typename F> bool WithType(TrackedValueType type, void* value, F f) {
  switch (type) {
  case 0: f(static_cast<float*>(value)); return true;
  case 1: f(static_cast<double*>(value)); return true;
  case 2: f(static_cast<int8_t*>(value)); return true;
  case 3: f(static_cast<int16_t*>(value)); return true;
  case 4: f(static_cast<int32_t*>(value)); return true;
  case 5: f(static_cast<int64_t*>(value)); return true;
  case 6: f(static_cast<uint8_t*>(value)); return true;
  case 7: f(static_cast<uint16_t*>(value)); return true;
  case 8: f(static_cast<uint32_t*>(value)); return true;
  case 9: f(static_cast<uint64_t*>(value)); return true;
  case 10: f(static_cast<bool*>(value)); return true;
  case 11: f(static_cast<Vector2*>(value)); return true;
  case 12: f(static_cast<Vector3*>(value)); return true;
  case 13: f(static_cast<Vector3d*>(value)); return true;
  case 14: f(static_cast<Quaternion*>(value)); return true;
  case 15: f(static_cast<Matrix4x4*>(value)); return true;
  case 16: f(static_cast<std::string*>(value)); return true;
  default: return false;
  }
}

std::string MatrixText(const Matrix4x4& m) {
  std::string text = "\n";
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) text += "[" + Fixed(m.m[column * 4 + row]) + "]";
    if (row < 3) text += "\n";
  }
  return text;
}

template <typename T> std::string ValueText(const T& v) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return Fixed(static_cast<double>(v));
  else if constexpr (std::is_same_v<T, bool>) return v ? "1" : "0";
  else if constexpr (std::is_integral_v<T>) return std::to_string(v);
  else if constexpr (std::is_same_v<T, Vector3d>) return DoubleVector3ToString(v);
  else if constexpr (std::is_same_v<T, Matrix4x4>) return MatrixText(v);
  else if constexpr (std::is_same_v<T, std::string>) return v;
  else return v.ToString();
}

} // namespace

std::string DoubleVector3ToString(const Vector3d& v) {
  return "(" + Fixed(v.x) + ", " + Fixed(v.y) + ", " + Fixed(v.z) + ")";
}

void TrackedValue::FreeValue() {
  if (!owned || !value) return;
  WithType(type, value, [](auto* p) { delete p; });
  value = nullptr;
}

std::string FormatTrackedValue(TrackedValue& entry) {
  std::string text;
  if (entry.value) WithType(entry.type, entry.value, [&](auto* p) { text = ValueText(*p); });
  if (!entry.owned) return text;
  if (entry.age == -1.0f) entry.age = 0;
  else entry.age = static_cast<float>(static_cast<double>(entry.age) + GetDeltaTime());
  std::string age = Fixed(entry.age);
  const size_t dot = age.find('.');
  age = dot == std::string::npos ? std::string() : age.substr(0, dot + 2);
  return text + "<" + age + ">";
}

void TrackPointer(void* pointer, TrackedValueType type, const std::string& name) {
  for (const TrackedValue& entry : trackedValues)
    if (entry.value == pointer || entry.name == name) return;
  trackedValues.push_back({.owned = false, .age = 0, .name = name, .type = type, .value = pointer});
  SetOverlayVisible(true);
}

void TrackCopy(void* heapCopy, TrackedValueType type, const std::string& name) {
  for (TrackedValue& entry : trackedValues) {
    if (!entry.owned || entry.name != name) continue;
    entry.FreeValue();
    entry.value = heapCopy;
    entry.type = type;
    entry.age = -1;
    return;
  }
  trackedValues.push_back({.owned = true, .age = 0, .name = name, .type = type, .value = heapCopy});
}

void ClearTrackedValues() {
  for (size_t i = trackedValues.size(); i-- > 0;) {
    if (!trackedValues[i].owned) continue;
    trackedValues[i].FreeValue();
    trackedValues.erase(trackedValues.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

} // namespace zel::Debug
