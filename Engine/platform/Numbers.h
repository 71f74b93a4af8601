// Numbers as text in the C locale, whatever locale the process runs in: the
// game's files and config.ini always use '.' as the decimal point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zel::platform {

// Leading blanks (space, tab) are skipped; the number must start right after
// them; trailing characters are ignored, as with stream extraction, which
// also refuses "inf", "nan" and a second sign ("+-5").
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<long long> ParseInteger(std::string_view text);

// Shortest text that reads back to the same value ("1.5", "0.1", "3").
std::string FormatShortest(double value);
std::string FormatShortest(float value);
// Fixed notation with `decimals` digits after the point ("%.*f" in the C locale).
std::string FormatFixed(double value, int decimals);

} // namespace zel::platform
