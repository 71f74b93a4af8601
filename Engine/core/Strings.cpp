#include "Engine/core/Strings.h"

#include "Engine/core/Log.h"
#include "Engine/core/Vector.h"
#include "Engine/platform/Numbers.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace zel {

namespace {
constexpr const char* kWhitespace = " \t\n\r\f\v";

template <typename T> T ReportParseFailure(const std::string& text, T defaultValue, const char* typeWord) {
  CommandConsole::PrintError("parameter '" + text + "' not recognized as a valid " + typeWord + ".");
  return defaultValue;
}

template <typename T>
T ParseWithStream(const std::string& text, T defaultValue, const char* typeWord) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  T value{};
  if (!(stream >> value)) return ReportParseFailure(text, defaultValue, typeWord);
  return value;
}
} // namespace

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(kWhitespace);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

std::string ToLower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool StringToBool(const std::string& text) {
  static const char* const truths[] = {"1", "on", "true", "t", "tr", "tru", "y", "ye", "yes"};
  const std::string lower = ToLower(text);
  for (const char* t : truths)
    if (lower == t) return true;
  return false;
}

bool ContainsString(const std::string& word, const std::vector<std::string>& list, bool ignoreCase) {
  const std::string lowerWord = ignoreCase ? ToLower(word) : word;
  for (const std::string& entry : list) {
    if (ignoreCase ? ToLower(entry) == lowerWord : entry == word) return true;
  }
  return false;
}

float ParseFloat(const std::string& text, float defaultValue) { return ParseWithStream<float>(text, defaultValue, "float"); }
long long ParseLong(const std::string& text, long long defaultValue) {
  return ParseWithStream<long long>(text, defaultValue, "long");
}
int ParseInt(const std::string& text, int defaultValue) { return ParseWithStream<int>(text, defaultValue, "int"); }
unsigned int ParseUnsignedInt(const std::string& text, unsigned int defaultValue) {
  // Stream extraction would wrap "-5" around to 4294967291.
  const size_t first = text.find_first_not_of(kWhitespace);
  if (first != std::string::npos && text[first] == '-') return ReportParseFailure(text, defaultValue, "unsigned int");
  return ParseWithStream<unsigned int>(text, defaultValue, "unsigned int");
}
bool ParseBool(const std::string& text, bool defaultValue) { return ParseWithStream<bool>(text, defaultValue, "bool"); }

namespace {
// Keeps at most `keep` characters after the decimal point (dropped, not rounded).
std::string CutDecimals(std::string text, size_t keep) {
  size_t dot = text.find('.');
  if (dot != std::string::npos && text.size() - dot - 1 > keep) text.resize(dot + 1 + keep);
  return text;
}
} // namespace

std::string FormatBytes(uint64_t bytes, uint64_t kbFrom, uint64_t mbFrom, uint64_t gbFrom) {
  float v = static_cast<float>(bytes);
  const char* unit;
  if (bytes >= gbFrom) {
    unit = "gb";
    v /= 1000000000.0f;
  } else if (bytes >= mbFrom) {
    unit = "mb";
    v /= 1000000.0f;
  } else if (bytes < kbFrom) {
    unit = "b";
  } else {
    unit = "kb";
    v /= 1000.0f;
  }
  return CutDecimals(platform::FormatFixed(static_cast<double>(v), 6), 2) + unit;
}

std::string ColorTag(float r, float g, float b, float a) {
  auto f = [](float c) { return platform::FormatFixed(static_cast<double>(c), 6); };
  return "<c(" + f(r) + ", " + f(g) + ", " + f(b) + ", " + f(a) + ")>";
}

std::string ColorTag(const Vector4& colour) { return ColorTag(colour.x, colour.y, colour.z, colour.w); }

std::string ColorTag(int r, int g, int b, int a) {
  return ColorTag(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                  static_cast<float>(a) / 255.0f);
}

std::string FloatToString(float value, uint8_t decimals) {
  if (decimals > 6) decimals = 6;
  std::string text = platform::FormatFixed(static_cast<double>(value), 6);
  size_t dot = text.find('.');
  if (dot == std::string::npos) return text;
  if (decimals == 0) return text.substr(0, dot);
  return text.substr(0, dot + 1 + decimals);
}

} // namespace zel

bool StrEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

std::string CopyString(std::string text) { return std::string(text.data(), text.size()); }
