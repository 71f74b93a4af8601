// Gate-lock files: one gate per line ("GATE_SU_DS : 2 : 1"), the karma each
// side requires. Reads the game's list, merges a mod's list into it (a gate
// also matches under its flipped name GATE_DS_SU unless that name is taken by
// another gate), looks gates up and writes the merged entries as a
// "[MERGE]"..."[ENDMERGE]" block. Blank lines carry no gate. Mods' merge
// files may mark a line "[ADD]GATE_TX_TS : 1 : 2": the marker is kept for
// writing, and lookups and the merge use the bare name.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace nuv {

struct GateLock {
  bool merged = false; // replaced by a mod's entry; only these are written
  bool addMarker = false; // the line began with "[ADD]"; written back before the name
  std::string name;       // without the marker
  int karmaA = 0;
  int karmaB = 0;
  std::string rest;
};

// Lower-cased names of gates whose flipped name is another gate's name, each
// once; every merge starts it afresh.
extern std::set<std::string> GateFlipBlacklist;

inline constexpr std::string_view kGateAddMarker = "[ADD]";

class GateLocks {
public:
  // The file's entries in order; empty when it is not a regular file.
  static std::vector<GateLock> Read(const std::filesystem::path& file);
  void Merge(const std::filesystem::path& baseFile, const std::filesystem::path& modFile);
  // Nothing (no file either) unless a merge found entries.
  void Write(const std::filesystem::path& file) const;
  // The first entry named `name` raised to upper case, or null.
  GateLock* Find(const std::string& name);

  bool hasLocks = false;
  std::vector<GateLock> locks;
};

// GATE_A_B -> GATE_B_A (pieces after the third dropped); a name of fewer than
// three pieces is reported and returned unchanged.
std::string FlipGateName(const std::string& name);
// Whether `name` is blacklisted, compared without regard to ASCII case.
bool IsFlipBlacklisted(const std::string& name, bool verbose);

} // namespace nuv
