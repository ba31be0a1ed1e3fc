#include "ui/StatusTexts.hpp"

#include <cmath>
#include <cstdlib>

#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"

namespace mv {

std::string ListStepText(const TDateTimeList& list)
{
    if (!list.IsEquidistant())
        return "variable (" + FloatToFixed(list.IvlMin(), 3) + "-" + FloatToFixed(list.IvlMax(), 3) + " d)";
    const Extended step = list.IvlMin();
    const auto total = static_cast<long long>(std::nearbyint(std::fabs(step) * 86400.0L));
    const long long days = total / 86400;
    const long long hours = total / 3600 % 24;
    const long long minutes = total / 60 % 60;
    const long long seconds = total % 60;
    std::string text = step < 0 ? "-" : "";
    if (days > 0)
        text += std::to_string(days) + "d " + std::to_string(hours) + "h " + std::to_string(minutes) + "m " +
                std::to_string(seconds) + "s";
    else if (hours > 0)
        text += std::to_string(hours) + "h " + std::to_string(minutes) + "m " + std::to_string(seconds) + "s";
    else if (minutes > 0)
        text += std::to_string(minutes) + "m " + std::to_string(seconds) + "s";
    else
        text += std::to_string(seconds) + "s";
    return text + " (" + FloatToFixed(step, 4) + " d)";
}

std::string TimeShiftText(std::int32_t seconds)
{
    const long long a = std::llabs(static_cast<long long>(seconds));
    return (seconds < 0 ? "-" : "") +
           FormatMsg("%dh %dm %ds", {static_cast<long long>(a / 3600), static_cast<long long>(a / 60 % 60),
                                     static_cast<long long>(a % 60)});
}

std::array<std::string, kStatusPanelCount> StatusPanelTexts(const TEphemeris& eph)
{
    std::array<std::string, kStatusPanelCount> t;
    const TEphType type = eph.EphType();
    const bool topo = IsTopocentric(type);
    t[0] = std::string(EphModeCaption(eph.EphMode()));
    t[1] = std::string(DiffModeCaption(eph.DiffMode()));
    t[2] = ListStepText(eph.DateTimeList());
    t[3] = IsPositional(type) ? eph.Observer().Place() : std::string();
    t[4] = TimeShiftText(eph.DateTimeList().TimeShift());
    t[5] = type == TEphType::TopoHorizontal ? (eph.AzimuthMode() != 0 ? "N" : "S") : "";
    if (IsHeliocentric(type))
        t[6] = "mean equinox of date";
    else if (IsGeocentric(type))
        t[6] = eph.Nutation() != 0 ? "true equinox of date" : "mean equinox of date";
    t[7] = eph.Refraction() != 0 && topo ? "refraction" : "";
    bool refShown = false;
    for (std::int32_t body = 0; body < kBodyCount && !refShown; ++body) refShown = eph.IsSelected(body, colSeparation);
    if (refShown && IsPositional(type)) t[8] = "ref.: " + eph.BodyName(eph.RefObject());
    return t;
}

}  // namespace mv
