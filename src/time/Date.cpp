/*
 * TDate keeps one instant jd_ and a local offset timeShift_ in seconds. SetJD and SetTimeShift
 * check, store and then call Recompute, which rebuilds the calendar fields through JDToDateTime
 * and fires OnChange, so listeners always see fields that match the stored instant. The text
 * methods build a fresh record on each call instead of reading the cached fields.
 */
#include "time/Date.hpp"

#include <cmath>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"
#include "time/DeltaT.hpp"
#include "time/TextFormats.hpp"

namespace mv {

TDate::TDate()
{
    decimalYear_ = DecimalYearFromJD(jd_);
    Recompute();
}

void TDate::SetJD(Extended jd)
{
    // The negated test also rejects NaN, since every comparison with NaN is false; nothing is
    // stored when it throws.
    if (!(jd >= MinJD && jd <= MaxJD)) throw EMiravelError(FormatMsg("Julian date out of range (%f).", {jd}));
    jd_ = jd;
    decimalYear_ = DecimalYearFromJD(jd);
    Recompute();
}

void TDate::SetTimeShift(std::int32_t t)
{
    // 43200 seconds is 12 hours on either side.
    if (t < -43200 || t > 43200) throw EMiravelError(FormatMsg("Time shift out of range (%d).", {t}));
    timeShift_ = t;
    Recompute();
}

void TDate::SetShowSeconds(bool show)
{
    showSeconds_ = show;
    if (OnChange) OnChange(*this);
}

TDateTimeRec TDate::Record() const
{
    return JDToDateTime(jd_, timeShift_);
}

void TDate::Recompute()
{
    TDateTimeRec r = Record();
    day_ = r.Day;
    month_ = r.Month;
    hour_ = r.Hour;
    minute_ = r.Minute;
    second_ = r.Second;
    // A negative record year moves up by one, so -1 becomes 0 and -44 becomes -43, giving the
    // astronomical numbering that Year() reports.
    year_ = r.Year < 0 ? r.Year + 1 : r.Year;
    if (OnChange) OnChange(*this);
}

std::string TDate::DateTimeStr() const
{
    return FormatDateTime(Record(), showSeconds_);
}
std::string TDate::DateStr() const
{
    return FormatDate(Record());
}
std::string TDate::TimeStr() const
{
    return FormatTime(Record(), showSeconds_);
}
Extended TDate::ET() const
{
    return UTToET(jd_);
}
Extended TDate::UT() const
{
    return ETToUT(jd_);
}

void TDate::ReadData(TValueReader& stream)
{
    std::int32_t shift = stream.ReadInteger();
    std::string dst = stream.ReadString();
    std::int32_t layout = stream.ReadInteger();
    bool showSeconds = stream.ReadBoolean();
    bool showMarker = stream.ReadBoolean();
    std::string marker = stream.ReadString();
    std::string spare = stream.ReadString();
    Extended jd = stream.ReadFloat();
    // Members are assigned only after every read has succeeded. SetJD comes last so that its
    // Recompute uses the time shift just read.
    timeShift_ = shift;
    dstRules_ = std::move(dst);
    layout_ = static_cast<std::uint8_t>(layout);
    showSeconds_ = showSeconds;
    showMarker_ = showMarker;
    marker_ = std::move(marker);
    spare_ = std::move(spare);
    SetJD(jd);
}

}  // namespace mv
