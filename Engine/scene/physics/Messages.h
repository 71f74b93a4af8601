// Texts of the rigid-body library skevPhys.
#pragma once

#include <string>

namespace zel::messages::physics {

inline constexpr const char* infoPrefix = "[SkevPhys]: ";
inline constexpr const char* errorPrefix = "[SkevPhys ERROR]: ";
inline constexpr const char* simulationCreated = "Simulation Created!";
inline constexpr const char* framesSkipped = "Physics frame(s) skipped. maximum steps exceeded.";

// An Add on a full pool; kind is "body", "box" or "sphere".
inline std::string PoolFull(const std::string& kind, uint32_t capacity) {
  return "No free " + kind + " slot: all " + std::to_string(capacity) + " are taken.";
}

} // namespace zel::messages::physics
