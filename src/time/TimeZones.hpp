// The named time zones the program knows (GMT, CET, EST ...) with their
// offsets from UT in minutes: the script language's zone constants and the
// event calculator's zone list come from this one table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mv {

struct TTimeZoneConstant {
    std::string_view Name;
    std::int32_t Minutes;  // local time - UT
};

// The table, in the order the zone list shows it.
std::span<const TTimeZoneConstant> TimeZoneConstants();

}  // namespace mv
