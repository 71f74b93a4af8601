// zel::Tags: the tag registry.
#include "Engine/scene/Tags.h"

#include "Engine/core/Log.h"
#include "Engine/scene/detail/Messages.h"

#include <algorithm>

namespace zel {

// A tag's id is its index in tagNames, and tagIds maps each name back to that index; Register
// appends to both together so they stay in step.
std::vector<std::string> Tags::tagNames;
std::unordered_map<std::string, int32_t> Tags::tagIds;

void Tags::Register(const std::string& name) {
  // Registering a name again does nothing, so ids stay stable: registering "a", "b", "a" gives a =
  // 0 and b = 1.
  if (tagIds.contains(name)) return;
  tagIds.emplace(name, static_cast<int32_t>(tagNames.size()));
  tagNames.push_back(name);
}

std::string Tags::GetName(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= tagNames.size()) {
    PrintError(messages::scene::tagOutOfRangePrefix + std::to_string(id) + messages::scene::tagOutOfRangeSuffix);
    return std::string();
  }
  return tagNames[static_cast<size_t>(id)];
}

int32_t Tags::GetId(const std::string& name) {
  auto it = tagIds.find(name);
  return it == tagIds.end() ? -1 : it->second;
}

void Tags::Add(std::vector<int32_t>& tags, const std::string& name) {
  Register(name);
  // Register runs first, so GetId here cannot return -1, and Has keeps the same id from being
  // appended twice.
  if (!Has(tags, GetId(name))) tags.push_back(GetId(name));
}

void Tags::Remove(std::vector<int32_t>& tags, const std::string& name) {
  const int32_t id = GetId(name);
  // A name that was never registered cannot be in any list; it returns without registering it.
  if (id == -1) return;
  auto it = std::find(tags.begin(), tags.end(), id);
  if (it != tags.end()) tags.erase(it);
}

bool Tags::Has(const std::vector<int32_t>& tags, const std::string& name) {
  const int32_t id = GetId(name);
  return id != -1 && Has(tags, id);
}

bool Tags::Has(const std::vector<int32_t>& tags, int32_t id) {
  return std::find(tags.begin(), tags.end(), id) != tags.end();
}

} // namespace zel
