// Frame-loop function, component-update and per-frame callback registries.
#include "Engine/core/Registries.h"

#include "Engine/core/Log.h"
#include "Engine/core/Messages.h"

#include <algorithm>

namespace zel {

// constinit: the lists must exist before any static initialiser of another
// unit registers into them, whatever the initialisation order.
constinit std::vector<frameloopFunction> frameloopFunctions;
constinit std::vector<ComponentUpdateFunction> ComponentUpdateList;
constinit std::vector<FrameCallback> FrameCallbackList;

namespace {
constinit std::vector<ComponentUpdateSlot> componentUpdateSlots;

std::vector<frameloopFunction>::iterator FindFrameloopFunction(const std::string& name) {
  return std::find_if(frameloopFunctions.begin(), frameloopFunctions.end(),
                      [&](const frameloopFunction& f) { return f.name == name; });
}
} // namespace

frameloopFunction* StartFrameloopFunction(const std::string& name, std::function<void()> function,
                                          void* heapDataPtr) {
  if (FindFrameloopFunction(name) != frameloopFunctions.end()) return nullptr;
  frameloopFunctions.push_back({name, std::move(function), nullptr});
  frameloopFunction& added = frameloopFunctions.back();
  if (heapDataPtr != nullptr) added.heapDataPtr = heapDataPtr;
  return &added;
}

void StopFrameloopFunction(const std::string& name) {
  auto it = FindFrameloopFunction(name);
  if (it == frameloopFunctions.end()) return;
  if (it->heapDataPtr != nullptr)
    PrintError(messages::core::frameloopLeakPrefix + name + messages::core::frameloopLeakSuffix);
  frameloopFunctions.erase(it);
}

frameloopFunction* GetFrameloopFunction(const std::string& name) {
  auto it = FindFrameloopFunction(name);
  return it == frameloopFunctions.end() ? nullptr : &*it;
}

void RunFrameloopFunctions() {
  // The names present before the first call: entries started during the walk
  // wait for the next frame, and entries stopped during it are skipped.
  std::vector<std::string> names;
  names.reserve(frameloopFunctions.size());
  for (const frameloopFunction& f : frameloopFunctions) names.push_back(f.name);
  for (const std::string& name : names) {
    frameloopFunction* entry = GetFrameloopFunction(name);
    if (entry == nullptr || !entry->function) continue;
    // A copy: the function may start or stop entries, moving the vector.
    std::function<void()> function = entry->function;
    function();
  }
}

const std::vector<ComponentUpdateSlot>& ComponentUpdateSlots() { return componentUpdateSlots; }

void RegisterComponentUpdate(ComponentUpdateSlot slot, ComponentUpdateFunction function) {
  auto position = std::upper_bound(componentUpdateSlots.begin(), componentUpdateSlots.end(), slot);
  const auto index = position - componentUpdateSlots.begin();
  componentUpdateSlots.insert(position, slot);
  ComponentUpdateList.insert(ComponentUpdateList.begin() + index, function);
}

void RunComponentUpdates() {
  const size_t count = ComponentUpdateList.size();
  for (size_t i = 0; i < count; ++i) ComponentUpdateList[i]();
}

void RunFrameCallbacks() {
  for (size_t i = 0; i < FrameCallbackList.size(); ++i) FrameCallbackList[i].function(FrameCallbackList[i].data);
}

} // namespace zel
