// Locale-independent number text, built on <charconv>.
#include "Engine/platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zel::platform {

namespace {

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\f' || text[i] == '\v'))
    ++i;
  return text.substr(i);
}

// Stream extraction wants one optional sign and then a digit (or, for
// floating point, a point): it refuses "inf", "nan" and "+-5", all of which
// from_chars alone would take.
bool StartsWithNumber(std::string_view text, bool floating) {
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (floating && text[i] == '.'));
}

template <typename T>
std::optional<T> ParseFloating(std::string_view text) {
  text = SkipBlanks(text);
  if (!StartsWithNumber(text, true)) return std::nullopt;
  // from_chars takes no leading '+'; stream extraction does.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Like stream extraction: overflow saturates to the largest finite value.
    bool negative = !text.empty() && text[0] == '-';
    return negative ? -std::numeric_limits<T>::max() : std::numeric_limits<T>::max();
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

} // namespace

std::optional<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }

std::optional<long long> ParseInteger(std::string_view text) {
  text = SkipBlanks(text);
  if (!StartsWithNumber(text, false)) return std::nullopt;
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::string FormatShortest(double value) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? ptr : buf);
}

std::string FormatShortest(float value) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? ptr : buf);
}

std::string FormatFixed(double value, int decimals) {
  char buf[400];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return std::string(buf, ptr);
}

} // namespace zel::platform
