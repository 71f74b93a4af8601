#include "rwfiles/GateLocks.h"

#include "rwfiles/Messages.h"
#include "rwfiles/Utilities.h"
#include "rwfiles/detail/Text.h"

#include <unordered_map>

namespace nuv {

std::set<std::string> GateFlipBlacklist;

std::vector<GateLock> GateLocks::Read(const std::filesystem::path& file) {
  std::vector<GateLock> entries;
  if (!FileExists(file, true)) return entries;
  std::optional<std::string> text = detail::ReadFile(detail::ResolvePath(file));
  if (!text) return entries;
  detail::ForEachLine(*text, false, [&](std::string_view line) {
    if (line == "[MERGE]" || line == "[ENDMERGE]") return;
    if (line.find_first_not_of(" \t") == std::string_view::npos) return; // a blank line is no gate
    GateLock lock;
    std::vector<std::string_view> fields = detail::Split(line, ':', false);
    lock.name = detail::RemoveBlanks(fields[0]);
    if (lock.name.starts_with(kGateAddMarker)) {
      lock.addMarker = true;
      lock.name.erase(0, kGateAddMarker.size());
    }
    for (size_t i = 1; i < fields.size(); ++i) {
      if (i <= 2) {
        std::optional<int> karma = detail::ReadInt(fields[i]);
        if (!karma) detail::Report(messages::gateKarmaParse);
        (i == 1 ? lock.karmaA : lock.karmaB) = karma.value_or(1);
      } else {
        lock.rest = detail::RemoveBlanks(fields[i]);
      }
    }
    entries.push_back(std::move(lock));
  });
  return entries;
}

void GateLocks::Merge(const std::filesystem::path& baseFile, const std::filesystem::path& modFile) {
  std::vector<GateLock> base = Read(baseFile);
  std::vector<GateLock> mod = Read(modFile);
  hasLocks = !base.empty() || !mod.empty();

  // A gate whose flipped name another entry has cannot be matched under it.
  // Names are counted once and looked up, so repeated gates cost no more
  // than distinct ones.
  GateFlipBlacklist.clear();
  std::unordered_map<std::string, size_t> nameCounts;
  for (const GateLock& lock : base) ++nameCounts[lock.name];
  std::vector<std::string> flipped(base.size());
  std::vector<bool> blacklisted(base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    flipped[i] = FlipGateName(base[i].name);
    auto found = nameCounts.find(flipped[i]);
    // Another entry: one more than itself when the name flips onto itself.
    const size_t others = found == nameCounts.end() ? 0 : found->second - (flipped[i] == base[i].name ? 1 : 0);
    if (others > 0) GateFlipBlacklist.insert(ToLower(base[i].name));
  }
  for (size_t i = 0; i < base.size(); ++i) blacklisted[i] = IsFlipBlacklisted(base[i].name, false);

  std::vector<GateLock> added;
  for (const GateLock& entry : mod) {
    bool matched = false;
    for (size_t i = 0; i < base.size(); ++i) {
      GateLock& candidate = base[i];
      if (candidate.name == entry.name || (!blacklisted[i] && entry.name == flipped[i])) {
        candidate = entry;
        candidate.merged = true;
        flipped[i] = FlipGateName(candidate.name);
        blacklisted[i] = IsFlipBlacklisted(candidate.name, false);
        matched = true;
        break;
      }
    }
    if (!matched) added.push_back(entry);
  }
  base.insert(base.end(), added.begin(), added.end());
  locks = std::move(base);
}

void GateLocks::Write(const std::filesystem::path& file) const {
  if (!hasLocks) return;
  std::string text = "[MERGE]\n";
  for (const GateLock& lock : locks) {
    if (!lock.merged) continue;
    if (lock.addMarker) text += kGateAddMarker;
    text += lock.name + " : " + std::to_string(lock.karmaA) + " : " + std::to_string(lock.karmaB);
    if (!lock.rest.empty()) text += " : " + lock.rest;
    text += "\n";
  }
  text += "[ENDMERGE]\n";
  detail::WriteFile(detail::ResolvePath(file), text);
}

GateLock* GateLocks::Find(const std::string& name) {
  const std::string wanted = ToUpper(name);
  for (GateLock& lock : locks)
    if (lock.name == wanted) return &lock;
  return nullptr;
}

std::string FlipGateName(const std::string& name) {
  std::vector<std::string> pieces = SplitString(name, '_', true);
  if (pieces.size() < 3) {
    detail::Report(messages::gateFlipFailed, name, "']\n");
    return name;
  }
  return pieces[0] + "_" + pieces[2] + "_" + pieces[1];
}

bool IsFlipBlacklisted(const std::string& name, bool verbose) {
  const std::string lowered = ToLower(name);
  bool listed = GateFlipBlacklist.contains(lowered);
  if (listed && verbose) detail::Report("[ ", name, messages::gateBlacklisted);
  return listed;
}

} // namespace nuv
