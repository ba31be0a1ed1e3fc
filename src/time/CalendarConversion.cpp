#include "time/CalendarConversion.hpp"

#include <cmath>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"

namespace mv {

namespace {

const char* const kLeapMark = "\xC2\xB7";  // "·"

std::string IntroductionText(Extended introduction)
{
    TGregorianCal g;
    g.SetShowFraction(false);
    g.SetCalendarJD(introduction);
    return g.GetText();
}

}  // namespace

std::string CalendarCaption(TCalendarKind kind, Extended introduction)
{
    switch (kind) {
        case TCalendarKind::JulianGregorian:
            return "Julian/Gregorian calendar (" + IntroductionText(introduction) + ")";
        case TCalendarKind::Gregorian:
            return "Gregorian calendar (proleptic)";
        case TCalendarKind::Julian:
            return "Julian calendar";
        case TCalendarKind::Islamic:
            return "Islamic calendar";
        case TCalendarKind::Hebrew:
            return "Hebrew calendar";
        case TCalendarKind::Egyptian:
            return "Egyptian calendar";
        case TCalendarKind::Coptic:
            return "Coptic calendar";
        case TCalendarKind::Mayan:
            return "Mayan calendars";
    }
    return {};
}

TCalendarConversion::TCalendarConversion()
{
    calendars_[0] = std::make_unique<TJulianGregorianCal>();
    calendars_[1] = std::make_unique<TGregorianCal>();
    calendars_[2] = std::make_unique<TJulianCal>();
    calendars_[3] = std::make_unique<TMoslemCal>();
    calendars_[4] = std::make_unique<THebrewCal>();
    calendars_[5] = std::make_unique<TEgyptianCal>();
    calendars_[6] = std::make_unique<TCopticCal>();
    calendars_[7] = std::make_unique<TMayanCal>();
    Apply(StartJD);
}

TJulianGregorianCal& TCalendarConversion::JulianGregorian()
{
    return static_cast<TJulianGregorianCal&>(Cal(TCalendarKind::JulianGregorian));
}

void TCalendarConversion::Apply(Extended jd)
{
    for (auto& c : calendars_) c->SetCalendarJD(jd);
    jd_ = jd;
}

void TCalendarConversion::SetJD(Extended jd)
{
    // The first calendar checks the range before any calendar changes.
    calendars_[0]->SetCalendarJD(jd);
    Apply(jd);
}

void TCalendarConversion::SetTimeShift(Extended seconds)
{
    if (!(seconds >= -43200.0L && seconds <= 43200.0L))
        throw ECalendarRangeError(
            FormatMsg("%f is not within the valid range of %f..%f", {seconds, -43200.0L, 43200.0L}));
    for (auto& c : calendars_) c->SetTimeShift(seconds / 86400.0L);
    timeShiftSeconds_ = seconds;
}

Extended TCalendarConversion::Introduction() const
{
    return static_cast<const TJulianGregorianCal&>(Calendar(TCalendarKind::JulianGregorian)).Introduction();
}

void TCalendarConversion::SetIntroduction(Extended jd)
{
    JulianGregorian().SetIntroduction(jd);
}

TCalendarRow TCalendarConversion::Row(TCalendarKind kind) const
{
    const TCalendar& c = Calendar(kind);
    TCalendarRow r;
    r.Kind = kind;
    r.Caption = CalendarCaption(kind, Introduction());
    if (kind == TCalendarKind::Islamic) r.YearSuffix = "AH";
    r.Year = c.Year();
    r.Month = c.Month();
    r.Day = c.Day();
    r.DayFraction = c.DayFraction();
    r.MonthsPerYear = c.MonthsPerYear();
    r.YearText = std::to_string(c.Year());
    r.MonthText = c.MonthName(c.Month());
    r.DayText = std::to_string(c.Day()) + TCalendar::FractionText(c.DayFraction());
    r.DateText = c.GetText();
    r.Leap = c.Leap();
    if (kind == TCalendarKind::Hebrew) {
        std::int32_t length = c.DaysInYear() % 10;  // 3 deficient, 4 regular, 5 complete
        r.Mark = length == 3 ? "-" : length == 4 ? "\xC2\xB1" : "+";
        r.Red = r.Leap;
    } else if (r.Leap) {
        r.Mark = kLeapMark;
    }
    if (kind == TCalendarKind::Mayan) {
        const auto& m = static_cast<const TMayanCal&>(c);
        r.LongCount = m.LongCountText();
        r.Haab = m.HaabText();
        r.Tzolkin = m.TzolkinText();
    }
    return r;
}

std::vector<TCalendarRow> TCalendarConversion::Rows() const
{
    std::vector<TCalendarRow> rows;
    rows.reserve(CalendarKindCount);
    for (int k = 0; k < CalendarKindCount; ++k) rows.push_back(Row(static_cast<TCalendarKind>(k)));
    return rows;
}

void TCalendarConversion::SetDate(TCalendarKind kind, std::int32_t year, std::int32_t month, Extended fraction,
                                  std::int32_t day)
{
    TCalendar& c = Cal(kind);
    c.SetDate(year, month, fraction, day);  // unchanged on failure
    Apply(c.JD());
}

void TCalendarConversion::EnterDate(TCalendarKind kind, std::string_view yearText, std::int32_t month,
                                    std::string_view dayText)
{
    const TCalendar& c = Calendar(kind);
    const std::string yearMsg = "Invalid calendar date (year number in " + c.Name() + ").";
    const std::string dayMsg = "Invalid calendar date (day number in " + c.Name() + ").";
    if (kind == TCalendarKind::Mayan) throw ECalendarRangeError(dayMsg);

    std::int32_t year = 0;
    if (!TryStrToInt(yearText, year)) throw ECalendarRangeError(yearMsg);
    Extended dayValue = 0;
    if (!TryStrToFloat(dayText, dayValue) || !std::isfinite(dayValue) || dayValue < 1 || dayValue >= 2147483647.0L)
        throw ECalendarRangeError(dayMsg);
    Extended whole = std::floor(dayValue);
    auto day = static_cast<std::int32_t>(whole);
    Extended fraction = dayValue - whole;

    switch (c.CheckCalendarDate(year, month, day)) {
        case 0:
            break;
        case 1:
            throw ECalendarRangeError(yearMsg);
        default:
            throw ECalendarRangeError(dayMsg);
    }
    try {
        SetDate(kind, year, month, fraction, day);
    } catch (const ECalendarRangeError&) {
        // A valid date whose instant lies outside 3000 BC .. AD 3000.
        throw ECalendarRangeError(yearMsg);
    }
}

void TCalendarConversion::SetLongCount(std::string_view text, std::optional<Extended> fraction)
{
    auto& m = static_cast<TMayanCal&>(Cal(TCalendarKind::Mayan));
    std::int32_t b = 0, ka = 0, t = 0, u = 0, ki = 0;
    ParseLongCount(text, b, ka, t, u, ki);
    if (fraction)
        m.SetLongCount(b, ka, t, u, ki, *fraction);
    else
        m.SetLongCount(b, ka, t, u, ki);
    Apply(m.JD());
}

void TCalendarConversion::StepMonth(TCalendarKind kind, int delta)
{
    if (kind == TCalendarKind::Mayan || delta == 0) return;
    const TCalendar& c = Calendar(kind);
    std::int32_t count = c.MonthCount(c.Year());
    std::int32_t month = c.Month() - 1 + (delta > 0 ? 1 : -1);
    month = ((month % count) + count) % count + 1;
    std::int32_t day = std::min(c.Day(), c.MonthLength(c.Year(), month));
    // Days dropped by the Gregorian reform: go on to the first day that exists.
    while (day < c.MonthLength(c.Year(), month) && c.CheckCalendarDate(c.Year(), month, day) == 3) ++day;
    SetDate(kind, c.Year(), month, c.DayFraction(), day);
}

}  // namespace mv
