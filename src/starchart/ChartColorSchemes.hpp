// Colour scheme files "*.csf", shared by the star chart and the 3D viewer: an
// INI text with the section "[Colors]" and the keys "Color0" .. "Color60",
// each a decimal integer holding a 0x00BBGGRR colour (red in the low byte).
//
//   [Colors]
//   Color0=16744576
//   Color1=12632256
//   ...
//
// Reading keeps the colour of every key the file does not hold (or holds with
// a value that is not a number), so a scheme may name only some entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mv {

inline constexpr int kColorSchemeEntries = 61;
using TColorScheme = std::array<std::uint32_t, kColorSchemeEntries>;  // 0x00BBGGRR values

// The 0x00BBGGRR value of an ARGB colour (alpha dropped) and the opaque ARGB
// colour of a 0x00BBGGRR value.
std::uint32_t BgrFromArgb(std::uint32_t argb);
std::uint32_t OpaqueArgbFromBgr(std::uint32_t bgr);

// Writes all 61 entries; false (error set) when the file cannot be written.
bool WriteColorScheme(const std::string& file, const TColorScheme& colors, std::string* error = nullptr);
// Reads the entries the file holds into colors. False, with colors unchanged
// and error set, when the file cannot be read or is not a colour scheme (no
// "[Colors]" section, or text that is not INI lines).
bool ReadColorScheme(const std::string& file, TColorScheme& colors, std::string* error = nullptr);

}  // namespace mv
