// The registered instances of a UI component kind, in registration order,
// and the per-frame pass over them. The pass updates the instances
// registered before it began; one that an update removed (or destroyed)
// meanwhile is skipped, so handlers may remove any instance, their own
// included.
#pragma once

#include <algorithm>
#include <vector>

namespace zel::ui::detail {

template <typename T> class InstanceList {
public:
  // Appends the instance unless it is listed already.
  void Add(T* instance) {
    if (!Contains(instance)) instances.push_back(instance);
  }
  // Removes the first entry of the instance; nothing when it is absent.
  void Remove(T* instance) {
    auto it = std::find(instances.begin(), instances.end(), instance);
    if (it != instances.end()) instances.erase(it);
  }
  bool Contains(T* instance) const { return std::find(instances.begin(), instances.end(), instance) != instances.end(); }

  void UpdateAll() {
    const std::vector<T*> pass = instances;
    for (T* instance : pass)
      if (Contains(instance)) instance->Update();
  }

  std::vector<T*> instances;
};

} // namespace zel::ui::detail
