#include "Engine/core/Config.h"

#include "Engine/core/Messages.h"
#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "Engine/core/Zel.h"

#include <cerrno>
#include <fstream>
#include <locale>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace zel {

std::map<std::string, std::string> Config::entries;
bool Config::dirty = false;

namespace {

// A failing save is retried every frame; its error is logged once per streak.
bool saveFailureReported = false;

// Standard formatted extraction in the C locale: leading blanks skipped, an
// optional sign, digits up to the first other character; a value out of the
// type's range fails.
template <typename T>
T ReadNumber(const std::string& key, T minimum, T maximum, T defaultValue) {
  const std::string text = Config::GetString(key);
  if (text == messages::core::configMissingValue) return defaultValue;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  T value{};
  if (!(stream >> value)) return defaultValue;
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

void ParseLine(std::string line, int lineNumber) {
  // Files written on Windows end their lines in CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return;
  const std::string trimmed = Trim(line);
  if (trimmed.starts_with("#") || trimmed.starts_with("//")) return;
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    PrintError(messages::core::configBadLine + std::to_string(lineNumber));
    return;
  }
  std::string key = Trim(line.substr(0, equals));
  std::string value = Trim(line.substr(equals + 1));
  auto [it, inserted] = Config::entries.try_emplace(key, std::move(value));
  if (!inserted) PrintError(messages::core::configDuplicateKeyBegin + key + messages::core::configDuplicateKeyEnd);
}

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

} // namespace

fs::path Config::FilePath() { return Zel::GetDataFolder() / messages::core::configFileName; }

void Config::Load() {
  const fs::path path = FilePath();
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return;
  if (ec) {
    PrintError(messages::core::configUnreadable + path.string() + " (" + ec.message() + ")");
    return;
  }
  if (status.type() == fs::file_type::directory) {
    PrintError(messages::core::configUnreadable + path.string() + " (" + messages::core::configIsFolder + ")");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    PrintError(messages::core::configUnreadable + path.string() + " (" + ErrnoText() + ")");
    return;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) ParseLine(line, ++lineNumber);
}

bool Config::Save() {
  dirty = false;
  const fs::path target = FilePath();
  fs::path temp = target;
  temp += messages::core::configTempSuffix;

  // Never rename a file that was not written in full: a short or failed write
  // would replace every setting.
  std::string failure;
  bool tempCreated = false;
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out.is_open()) {
      failure = temp.string() + " could not be created (" + ErrnoText() + ")";
    } else {
      tempCreated = true;
      for (const auto& [key, value] : entries) out << key << " = " << value << '\n';
      out.close();
      if (out.fail()) failure = temp.string() + " could not be written (" + ErrnoText() + ")";
    }
  }
  if (failure.empty()) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) failure = temp.string() + " could not replace it (" + ec.message() + ")";
  }

  if (!failure.empty()) {
    if (tempCreated) {
      std::error_code ignored;
      fs::remove(temp, ignored);
    }
    dirty = true;
    if (!saveFailureReported) {
      saveFailureReported = true;
      PrintError(messages::core::configSaveFailed + target.string() + ": " + failure + messages::core::configSaveKept);
    }
    return false;
  }
  saveFailureReported = false;
  return true;
}

void Config::Set(const std::string& key, const std::string& value) {
  entries[key] = value;
  dirty = true;
}

std::string Config::GetString(const std::string& key) {
  auto it = entries.find(key);
  return it == entries.end() ? std::string(messages::core::configMissingValue) : it->second;
}

int Config::GetInt(const std::string& key, int minimum, int maximum, int defaultValue) {
  return ReadNumber(key, minimum, maximum, defaultValue);
}

float Config::GetFloat(const std::string& key, float minimum, float maximum, float defaultValue) {
  return ReadNumber(key, minimum, maximum, defaultValue);
}

} // namespace zel
