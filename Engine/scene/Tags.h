// zel::Tags: the process-wide registry that gives string tags small integer
// ids (their registration order). Objects keep the ids of their tags in their
// `tags` list. Tags are never unregistered.
//
// Known limits: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zel {

class Tags {
public:
  static std::vector<std::string> tagNames;
  static std::unordered_map<std::string, int32_t> tagIds;

  static void Register(const std::string& name);
  // An invalid id logs "tag #<id> is out of range." and gives an empty string.
  static std::string GetName(int32_t id);
  // -1 when the name is not registered.
  static int32_t GetId(const std::string& name);
  // Registers a new name; appends its id unless the list already holds it.
  static void Add(std::vector<int32_t>& tags, const std::string& name);
  // Erases the first occurrence of the name's id; never changes the registry.
  static void Remove(std::vector<int32_t>& tags, const std::string& name);
  static bool Has(const std::vector<int32_t>& tags, const std::string& name);
  static bool Has(const std::vector<int32_t>& tags, int32_t id);
};

} // namespace zel
