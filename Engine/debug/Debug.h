// The debug module: its start-up and shutdown (the debug scene "Zel::Debug",
// the debug camera that draws render layer 63 over every other camera, the
// engine font, the "Debug Canvas" with the overlay text), the frames-per-second
// counter, and value tracking: named values shown on the overlay in the
// top-left corner, either a live variable watched through its address (Track)
// or a copy replaced at each call (TrackValue, shown with its age).
//
// Known limits: main thread only; a variable given to Track must outlive the
// run (only ClearTrackedValues removes entries, and it keeps those).
#pragma once

#include "Engine/core/Log.h"
#include "Engine/core/Matrix.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Sptr.h"
#include "Engine/core/Vector.h"
#include "Engine/debug/Messages.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

void Debug_Init();
// Deletes the drawing record, camera, font, canvas and overlay object and
// releases the tracked copies; runs after the scenes are gone.
void Debug_Shutdown();

namespace zel {

class Camera;
class Canvas;
class Font;
class Object2D;
class Scene;

namespace Debug {

inline constexpr uint64_t debugRenderLayer = uint64_t(1) << 63;

extern Scene* DebugScene;
extern sptr<Camera*> debugCamera;
extern sptr<Font*> debugFont;
extern sptr<Canvas*> debugCanvas;
extern sptr<Object2D*> overlayObject;
// The user's wish to see the overlay; the console clears it while open.
extern bool overlayVisible;

// Frame counter, then the overlay shown, refreshed or hidden.
void UpdateOverlay();
void UpdateFpsCounter();
// Enables or disables the Debug Canvas; the next UpdateOverlay decides again.
void SetOverlayVisible(bool enabled);
float GetFPS();
void SetFpsInterval(float seconds);
// The overlay's text: the colour tag and one line per tracked value.
std::string OverlayText();

// Value tracking.
using TrackedValueType = uint8_t;

struct TrackedValue {
  bool owned = false;
  float age = 0; // -1: replaced since the last display
  std::string name;
  TrackedValueType type = 2;
  void* value = nullptr;

  // Deletes an owned copy; nothing for an entry tracked by pointer.
  void FreeValue();
};

extern std::vector<TrackedValue> trackedValues;

// The type code of T; unsupportedType for every type not in the list.
inline constexpr TrackedValueType unsupportedType = 255;
template <typename T> constexpr TrackedValueType TrackedTypeOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, float>) return 0;
  else if constexpr (std::is_same_v<U, double>) return 1;
  else if constexpr (std::is_same_v<U, bool>) return 10;
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    if constexpr (sizeof(U) == 1) return 2;
    else if constexpr (sizeof(U) == 2) return 3;
    else if constexpr (sizeof(U) == 4) return 4;
    else return 5;
  } else if constexpr (std::is_integral_v<U> && std::is_unsigned_v<U>) {
    if constexpr (sizeof(U) == 1) return 6;
    else if constexpr (sizeof(U) == 2) return 7;
    else if constexpr (sizeof(U) == 4) return 8;
    else return 9;
  } else if constexpr (std::is_same_v<U, Vector2>) return 11;
  else if constexpr (std::is_same_v<U, Vector3>) return 12;
  else if constexpr (std::is_same_v<U, Vector3d>) return 13;
  else if constexpr (std::is_same_v<U, Quaternion>) return 14;
  else if constexpr (std::is_same_v<U, Matrix4x4>) return 15;
  else if constexpr (std::is_same_v<U, std::string>) return 16;
  else return unsupportedType;
}

// The entry's value text; an owned entry's age advances and is appended as "<a.b>".
std::string FormatTrackedValue(TrackedValue& entry);
std::string DoubleVector3ToString(const Vector3d& v);

// Appends a watched entry unless the pointer or the name is tracked already.
void TrackPointer(void* pointer, TrackedValueType type, const std::string& name);
// Adds the copy, or replaces the copy of the first owned entry with the name.
void TrackCopy(void* heapCopy, TrackedValueType type, const std::string& name);

template <typename T> void Track(T* pointer, const std::string& name) {
  constexpr TrackedValueType type = TrackedTypeOf<T>();
  if constexpr (type == unsupportedType) PrintError(messages::debug::trackUnsupportedBegin + name + messages::debug::trackUnsupportedEnd);
  else TrackPointer(static_cast<void*>(pointer), type, name);
}

template <typename T> void TrackValue(const T& value, const std::string& name) {
  constexpr TrackedValueType type = TrackedTypeOf<T>();
  if constexpr (type == unsupportedType) PrintError(messages::debug::trackUnsupportedBegin + name + messages::debug::trackUnsupportedEnd);
  else TrackCopy(new std::remove_cv_t<T>(value), type, name);
}

// Removes every owned entry (releasing its copy); watched entries stay in order.
void ClearTrackedValues();

} // namespace Debug
} // namespace zel
