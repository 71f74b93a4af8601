// Small string and number helpers shared by the configuration store, the
// console, debug drawing, materials and the viewer. Byte-wise; numbers are
// formatted in the C locale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct Vector4;

std::string Trim(const std::string& text);
std::string ToLower(const std::string& text);
bool StringToBool(const std::string& text);
bool ContainsString(const std::string& word, const std::vector<std::string>& list, bool ignoreCase);

// Console argument parsers: on failure they log "parameter '<text>' not
// recognized as a valid <type>." and return the default.
float ParseFloat(const std::string& text, float defaultValue);
long long ParseLong(const std::string& text, long long defaultValue);
int ParseInt(const std::string& text, int defaultValue);
// A leading minus sign is refused rather than wrapped around.
unsigned int ParseUnsignedInt(const std::string& text, unsigned int defaultValue);
bool ParseBool(const std::string& text, bool defaultValue);

std::string FormatBytes(uint64_t bytes, uint64_t kbFrom, uint64_t mbFrom, uint64_t gbFrom);

std::string ColorTag(int r, int g, int b, int a);
std::string ColorTag(float r, float g, float b, float a);
std::string ColorTag(const Vector4& colour);

std::string FloatToString(float value, uint8_t decimals);

} // namespace zel

bool StrEqual(const char* a, const char* b);
std::string CopyString(std::string text);
