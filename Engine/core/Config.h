// The settings store behind config.ini: one process-wide ordered table of
// text keys and text values, loaded once at start-up, read through typed
// getters that carry their own bounds and defaults, and written back when a
// setting changed. The file is flat "key = value" lines without sections.
// Main thread only; no locks.
//
// Limits: comments, blank lines and the order of the loaded file are not
// kept on saving; a key holding '=' or a value holding a line feed does not
// read back as it was set; leading and trailing blanks of values are trimmed
// on loading.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace zel {

class Config {
public:
  Config() = delete;

  // Ordered byte-wise by key, so "Z" sorts before "a".
  static std::map<std::string, std::string> entries;
  // True after any Set; cleared when a save succeeds.
  static bool dirty;

  // config.ini in Zel::GetDataFolder().
  static std::filesystem::path FilePath();

  // Adds the entries of config.ini to the store; a missing file adds nothing.
  // Malformed lines and duplicate keys are logged and skipped (the first value
  // of a key wins). Neither clears the store nor changes `dirty`.
  static void Load();

  // Writes every entry, in key order, to config.ini.tmp and renames it over
  // config.ini. On any failure config.ini stays as it was, an error is logged
  // (once until a save succeeds again), `dirty` stays true so that the next
  // save tries again, and false is returned.
  static bool Save();

  // Inserts or replaces; marks the store dirty even when the value is unchanged.
  static void Set(const std::string& key, const std::string& value);

  // The stored value, or "null" when the key is absent.
  static std::string GetString(const std::string& key);

  // The value read as a number and clamped to [minimum, maximum] (minimum
  // applied first); the default, unclamped, when the key is absent, holds
  // "null" or does not start with a number that fits the type.
  static int GetInt(const std::string& key, int minimum, int maximum, int defaultValue);
  static float GetFloat(const std::string& key, float minimum, float maximum, float defaultValue);
};

} // namespace zel
