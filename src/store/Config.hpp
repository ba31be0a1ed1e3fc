// Keys and defaults of the configuration store "mv.ini" (a TFreeBase held by
// the main window as Cfg). Besides these keys the store holds the complete
// document of the last exit. Colours are 32-bit 0x00BBGGRR values; a top byte
// of 0xFF names a system colour (low byte = the system colour index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

class TFreeBase;

namespace cfg {

inline constexpr std::string_view LRUCount = "Main\\LRU\\Count";        // integer, default 0
inline constexpr std::string_view LRUItemPrefix = "Main\\LRU\\Item ";   // + n, string, default ""
inline constexpr std::string_view Toolbar = "Main\\Toolbar";            // integer, default 1 (shown)
inline constexpr std::string_view Color1 = "Main\\C1";                  // background of grid, plots, editor, memo
inline constexpr std::string_view Color2 = "Main\\C2";                  // header and frame colour
inline constexpr std::string_view Color3 = "Main\\C3";                  // font colour
inline constexpr std::string_view DateTimeControl = "DateTimeControl";  // node: script editor appearance

inline constexpr std::int32_t DefaultLRUCount = 0;
inline constexpr std::int32_t DefaultToolbar = 1;
inline constexpr std::int32_t DefaultColor1 = 0xFFFFFF;  // white
inline constexpr std::int32_t DefaultColor2 = 0xF0FBFF;
inline constexpr std::int32_t DefaultColor3 = 0x800000;  // navy

// The colours dialog's "Set default colors": the system window colour, 0xEEEEEE, navy.
inline constexpr std::int32_t SystemWindowColor = static_cast<std::int32_t>(0xFF000005u);
inline constexpr std::int32_t ResetColor1 = SystemWindowColor;
inline constexpr std::int32_t ResetColor2 = 0xEEEEEE;
inline constexpr std::int32_t ResetColor3 = 0x800000;

// "Main\LRU\Item " + n.
std::string LRUItemKey(std::int32_t n);

}  // namespace cfg

struct TMainColors {
    std::int32_t Background = cfg::DefaultColor1;   // "Main\C1"
    std::int32_t HeaderFrame = cfg::DefaultColor2;  // "Main\C2"
    std::int32_t Font = cfg::DefaultColor3;         // "Main\C3"
};

// Reads "Main\C1" to "Main\C3", each key absent taking its default.
TMainColors ReadMainColors(const TFreeBase& store);
// Writes the three keys; false when the store refused a write (inactive).
bool WriteMainColors(TFreeBase& store, const TMainColors& colors);
// "Main\Toolbar" (default 1); any value other than 0 shows the tool bar.
bool ReadToolbarVisible(const TFreeBase& store);

}  // namespace mv
