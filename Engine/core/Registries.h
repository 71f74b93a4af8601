// Three ways for code outside the frame loop to run something every frame
// without the loop knowing about it:
//  - named frame-loop functions, started and stopped at run time by name and
//    run by the console's per-frame step;
//  - the component-update list: one update function per component kind,
//    registered by a static initialiser of the unit that defines the kind
//    (in an engine OBJECT library, so the registration survives linking) and
//    run by the frame loop at "fl_componentUpdates";
//  - the per-frame callback list of (function, data) pairs, run after the
//    scene updates.
//
// The component updates run in a fixed order whatever order the linker puts
// the static initialisers in: each registration names its slot and the list
// is kept sorted by slot. Main thread only; no list has a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zel {

struct frameloopFunction {
  std::string name;
  std::function<void()> function;
  // Heap data the function uses; never freed by the registry.
  void* heapDataPtr = nullptr;
};

extern std::vector<frameloopFunction> frameloopFunctions;

// Null (and nothing added) when the name is taken. The pointer is valid until
// the list changes.
frameloopFunction* StartFrameloopFunction(const std::string& name, std::function<void()> function,
                                          void* heapDataPtr = nullptr);
// Removes the first entry with that name; an entry still holding heap data
// logs the likely-leak error first. An unknown name changes nothing.
void StopFrameloopFunction(const std::string& name);
frameloopFunction* GetFrameloopFunction(const std::string& name);
// Runs every entry in list order. Entries a function starts during the walk
// wait for the next frame; entries it stops are not run.
void RunFrameloopFunctions();

using ComponentUpdateFunction = void (*)();

// Where each component kind's update runs in the frame.
enum class ComponentUpdateSlot : uint8_t {
  BehaviorScript = 1,
  Collider2D = 2,
  BoxCollider2D = 3,
  FontRenderer = 4,
  Renderer2D = 5,
  Renderer3D = 6,
  DebugTools = 7,
  TileRenderer = 8,
  UIEventListener = 9,
  UIButton = 10,
};

extern std::vector<ComponentUpdateFunction> ComponentUpdateList;
// The slot of each entry of ComponentUpdateList, same order.
const std::vector<ComponentUpdateSlot>& ComponentUpdateSlots();

// Inserts the function after every entry of a lower or equal slot.
void RegisterComponentUpdate(ComponentUpdateSlot slot, ComponentUpdateFunction function);

// For a static initialiser:
//   static zel::ComponentUpdateRegistration registration(zel::ComponentUpdateSlot::Renderer3D, &UpdateAll);
struct ComponentUpdateRegistration {
  ComponentUpdateRegistration(ComponentUpdateSlot slot, ComponentUpdateFunction function) {
    RegisterComponentUpdate(slot, function);
  }
};

void RunComponentUpdates();

struct FrameCallback {
  void (*function)(void*) = nullptr;
  void* data = nullptr;
};

extern std::vector<FrameCallback> FrameCallbackList;

// Calls every entry with its data; the size is read again before each call.
void RunFrameCallbacks();

} // namespace zel
