/*
 * Converts between angles, positions, dates, times, time spans and their text forms. Formatting
 * takes TAngleRec or TDateTimeRec records; parsing trims the text, turns marks and separators into
 * blanks, collapses runs of blanks, splits into items and range-checks each one before building a
 * record. Date parsers work on a copy of the caller's record and copy back only after every check
 * passes, so a thrown EConvertError leaves the caller's value as it was. The script forms at the
 * end chain these with JDToDateTime and JulianDay.
 */
#include "time/TextFormats.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

namespace {

// Largest 32-bit integer as Extended; the bound both for saturating TruncToInt and for rejecting
// decimal angles whose whole units could not be stored.
constexpr Extended IntLimit = 2147483647.0L;

// Round to nearest, halves to even (the system's Round).
inline Extended RoundEven(Extended x)
{
    return RoundHalfEven(x);
}

// Trunc of a non-negative value into a 32-bit field; values beyond the
// field saturate and a NaN gives 0 (no undefined conversion).
std::int32_t TruncToInt(Extended x)
{
    // x == x is false only for NaN, so a NaN gives 0 instead of an undefined conversion.
    if (!(x == x)) return 0;
    x = TruncExact(x);
    // Values at or beyond the limit saturate to the 32-bit maximum (or its negative), so the cast
    // below always fits.
    if (x >= IntLimit) return std::numeric_limits<std::int32_t>::max();
    if (x <= -IntLimit) return -std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(IntegralToInt64(x));
}

// Keeps the sign of x: Frac(-2.75) = -0.75. NormalizeAngle depends on this for negative angles.
Extended Frac(Extended x)
{
    return x - TruncExact(x);
}

// Sexagesimal split of an angle a (degrees or hours); the sign goes to Sign.
TAngleRec SplitUnits(Extended a)
{
    TAngleRec r;
    // The sign is taken before fabs, so -0.0 and 0 both give Sign +1.
    r.Sign = a >= 0 ? 1 : -1;
    a = std::fabs(a);
    if (!std::isfinite(a)) {
        // Nothing sensible to split: keep the value visible in the seconds.
        r.Units = 0;
        r.Minutes = 0;
        r.Seconds = a;
        return r;
    }
    // Example: a = 12.5 gives Units 12, fraction 0.5, Minutes 30 and Seconds 0; a = 5.118 gives 5,
    // 7 and about 4.8.
    r.Units = TruncToInt(a);
    Extended f = Frac(a);
    r.Minutes = TruncToInt(60.0L * f);
    r.Seconds = (60.0L * f - static_cast<Extended>(r.Minutes)) * 60.0L;
    return r;
}

Extended Magnitude(const TAngleRec& rec)
{
    // Unsigned size of the record; Sign is applied by the callers.
    return static_cast<Extended>(rec.Units) + static_cast<Extended>(rec.Minutes) / 60.0L + rec.Seconds / 3600.0L;
}

std::string TwoDigits(long long v)
{
    std::string s = std::to_string(v);
    // Pads only 0..9 to two digits; negative or larger values are printed as they are.
    if (v >= 0 && v < 10) s.insert(s.begin(), '0');
    return s;
}

// Replaces the degree sign (UTF-8 or the single byte 0xB0) and the apostrophe
// by blanks.
std::string BlankAngleMarks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The UTF-8 pair C2 B0 becomes a single blank, so a typed degree sign yields one blank,
        // not two.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xB0) {
            out += ' ';
            ++i;
        } else if (c == 0xB0 || c == '\'') {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string CollapseBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Drops each blank that follows a blank, so runs shrink to one; leading and trailing
        // single blanks survive and are removed by the callers' Trim.
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

std::vector<std::string> SplitAtBlanks(std::string_view text)
{
    std::vector<std::string> items;
    std::string cur;
    // Every blank ends an item, so doubled blanks would give empty items; callers collapse blanks
    // first. Empty text yields one empty item.
    for (char c : text) {
        if (c == ' ') {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    items.push_back(cur);
    return items;
}

[[noreturn]] void PositionCountError(std::size_t n)
{
    throw EConvertError(FormatMsg("invalid number of arguments in position-string (%d)", {static_cast<long long>(n)}));
}

// Checks of a sexagesimal angle typed as integers.
void CheckMinutesSeconds(Extended minutes, Extended seconds)
{
    // Written as !(in range) so a NaN also fails the check.
    if (!(minutes >= 0 && minutes <= 59))
        throw EConvertError(FormatMsg("minutes out of range in position-string (%d)", {minutes}));
    if (!(seconds >= 0 && seconds < 60))
        throw EConvertError(FormatMsg("seconds out of range in position-string (%g)", {seconds}));
}

// A decimal angle whose whole units do not fit the 32-bit field.
void CheckDecimalUnits(Extended value, const char* message)
{
    // fabs < IntLimit is false for NaN and infinities as well as for values too large for Units.
    if (!(std::fabs(value) < IntLimit)) throw EConvertError(FormatMsg(message, {std::trunc(value)}));
}

constexpr const char* DegreesRangeMsg = "degrees out of range in position-string (%d)";
constexpr const char* HoursRangeMsg = "hours out of range in position-string (%d)";

bool BeginsWithMinus(const std::string& item)
{
    return !item.empty() && item.front() == '-';
}

const char* AmPm(const std::string& item)
{
    // Items are upper-cased by ParseTime before this test, so "pm" also matches.
    if (item == "AM") return "AM";
    if (item == "PM") return "PM";
    return nullptr;
}

[[noreturn]] void DHMSError()
{
    throw EConvertError("Invalid DHMS format ([Dd] hh:mm[:ss]).");
}

std::int32_t DHMSInt(std::string_view text)
{
    std::int32_t v = 0;
    // Any text TryStrToInt rejects, including an empty item such as the one left by "1d 12:",
    // becomes the DHMS format error.
    if (!TryStrToInt(text, v)) DHMSError();
    return v;
}

}  // namespace

// ---- conversions ----

TAngleRec RadToDMS(Extended radians)
{
    // 180/pi turns radians into degrees; RadToHMS uses 12/pi because 24 h is one turn.
    return SplitUnits(radians * 180.0L / kPi);
}

TAngleRec RadToHMS(Extended radians)
{
    return SplitUnits(radians * 12.0L / kPi);
}

Extended NormalizeAngle(Extended x)
{
    // a is the angle in turns with its whole turns removed, sign kept; e.g. x = 3 pi/2 gives a =
    // 0.75, b = 1.5 pi > pi, result -pi/2, and x = -3 pi/2 gives a = -0.75 and result +pi/2.
    Extended a = Frac((x / 2.0L) / kPi);
    Extended b = 2.0L * kPi * a;
    if (b > kPi) b -= 2.0L * kPi;
    if (b < -kPi) b += 2.0L * kPi;
    return b;
}

Extended DMSToRad(const TAngleRec& rec)
{
    // Example: 270 deg, Sign +1, becomes 3 pi/2 and is reduced to -pi/2.
    return NormalizeAngle(Magnitude(rec) * static_cast<Extended>(rec.Sign) * kPi / 180.0L);
}

Extended HMSToRad(const TAngleRec& rec)
{
    return NormalizeAngle(Magnitude(rec) * static_cast<Extended>(rec.Sign) * kPi / 12.0L);
}

// ---- angle formatting ----

std::string FormatDMS(const TAngleRec& rec, int precision)
{
    int p = precision < 0 ? 0 : (precision > 3 ? 3 : precision);
    long long units = rec.Units;
    long long minutes = rec.Minutes;
    Extended seconds = rec.Seconds;
    // At precision 0 the seconds are not printed; only strictly more than 30 s moves the minutes
    // up, so exactly 30 s does not round up.
    if (p == 0) {
        if (rec.Seconds > 30) ++minutes;
    } else {
        Extended scale = p == 1 ? 1.0L : (p == 2 ? 10.0L : 100.0L);
        // Scale 1, 10 or 100 gives whole seconds, one or two decimals; e.g. 12 deg 59' 59.6'' at
        // precision 1 rounds to 60 s, carries to 60', then to 13 deg 00' 00''.
        seconds = RoundEven(seconds * scale) / scale;
        if (seconds >= 60) {
            seconds = 0;
            ++minutes;
        }
    }
    if (minutes >= 60) {
        minutes = 0;
        ++units;
    }
    // A carry that reaches a full turn wraps to 0 deg.
    if (units == 360) units = 0;

    std::string s = rec.Sign == -1 ? "-" : "";
    s += std::to_string(units);
    s += DegreeSign;
    s += ' ';
    s += TwoDigits(minutes);
    s += "' ";
    if (p > 0) {
        // Pads seconds below 10 with a zero so the seconds column keeps two integer digits.
        if (seconds < 10) s += '0';
        s += FloatToFixedPrec(seconds, p + 1, p - 1);
        s += "''";
    }
    return s;
}

std::string FormatHMS(const TAngleRec& rec, int precision)
{
    int p = precision < 0 ? 0 : (precision > 3 ? 3 : precision);
    long long units = rec.Units;
    std::string tail;
    if (p == 0) {
        // Minutes and seconds become decimal minutes rounded to one place: 7 min 3.4 s is 7.0567
        // min, 70.567 rounds to 71, so "07.1m".
        Extended m = RoundEven((static_cast<Extended>(rec.Minutes) + rec.Seconds / 60.0L) * 10.0L) / 10.0L;
        if (m >= 60) {
            m = 0;
            ++units;
        }
        if (m < 10) tail += '0';
        tail += FloatToFixedPrec(m, 4, 1);
        tail += 'm';
    } else {
        Extended scale = p == 1 ? 1.0L : (p == 2 ? 10.0L : 100.0L);
        long long minutes = rec.Minutes;
        Extended seconds = RoundEven(rec.Seconds * scale) / scale;
        if (seconds >= 60) {
            seconds = 0;
            ++minutes;
        }
        if (minutes >= 60) {
            minutes = 0;
            ++units;
        }
        tail += TwoDigits(minutes);
        tail += "m ";
        if (seconds < 10) tail += '0';
        tail += FloatToFixedPrec(seconds, p + 1, p - 1);
        tail += 's';
    }
    // A carry reaching 24 h wraps to 0 h.
    if (units == 24) units = 0;
    std::string s = rec.Sign == -1 ? "-" : "";
    s += std::to_string(units);
    s += "h ";
    s += tail;
    return s;
}

namespace {

TAngleRec Unsigned(const TAngleRec& rec)
{
    // Drops the sign so FormatDMS writes no minus; the hemisphere letter carries it instead.
    TAngleRec r = rec;
    r.Sign = 1;
    return r;
}

std::string FormatPlain(const TAngleRec& rec, const char* hemisphere)
{
    long long units = rec.Units;
    long long minutes = rec.Minutes;
    // Seconds rounded to whole (halves to even) and carried into minutes and units; there is no
    // wrap at 360. A non-finite Seconds prints as 0.
    Extended sec = RoundEven(rec.Seconds);
    long long seconds = std::isfinite(sec) ? IntegralToInt64(sec) : 0;
    if (seconds >= 60) {
        seconds = 0;
        ++minutes;
    }
    if (minutes >= 60) {
        minutes = 0;
        ++units;
    }
    return std::to_string(units) + ' ' + std::to_string(minutes) + ' ' + std::to_string(seconds) + hemisphere;
}

}  // namespace

std::string FormatLatitude(const TAngleRec& rec)
{
    // Sign +1 is North, -1 South; precision 1 shows whole seconds, the Short form drops them.
    return FormatDMS(Unsigned(rec), 1) + (rec.Sign == 1 ? " N" : " S");
}

std::string FormatLatitudeShort(const TAngleRec& rec)
{
    return FormatDMS(Unsigned(rec), 0) + (rec.Sign == 1 ? " N" : " S");
}

std::string FormatLatitudePlain(const TAngleRec& rec)
{
    return FormatPlain(rec, rec.Sign == 1 ? " N" : " S");
}

std::string FormatLongitude(const TAngleRec& rec)
{
    // Sign +1 is West, -1 East, matching ParsePosition.
    return FormatDMS(Unsigned(rec), 1) + (rec.Sign == 1 ? " W" : " E");
}

std::string FormatLongitudeShort(const TAngleRec& rec)
{
    return FormatDMS(Unsigned(rec), 0) + (rec.Sign == 1 ? " W" : " E");
}

std::string FormatLongitudePlain(const TAngleRec& rec)
{
    return FormatPlain(rec, rec.Sign == 1 ? " W" : " E");
}

// ---- angle parsing ----

TAngleRec ParseDMS(std::string_view text)
{
    // Example: "12° 34' 56''" becomes "12  34  56  " after the marks are blanked, "12 34 56 "
    // after collapsing, and three items after the last Trim.
    std::string s = Trim(CollapseBlanks(BlankAngleMarks(Trim(text))));
    auto items = SplitAtBlanks(s);
    if (items.size() > 3) PositionCountError(items.size());
    // A single item is decimal degrees; it goes through radians and RadToDMS to get the
    // sexagesimal split and sign.
    if (items.size() == 1) {
        Extended deg = StrToFloat(items[0]);
        CheckDecimalUnits(deg, DegreesRangeMsg);
        return RadToDMS(deg * kPi / 180.0L);
    }
    long long units = StrToInt(items[0]);
    // The sign is taken from the text below, so "-0 30" keeps Sign -1 even though its units parse
    // as 0.
    if (units < 0) units = -units;
    long long minutes = StrToInt(items[1]);
    long long seconds = items.size() == 3 ? StrToInt(items[2]) : 0;
    // The bound is checked on the absolute value, so -360 is accepted.
    if (units > 360) throw EConvertError(FormatMsg(DegreesRangeMsg, {units}));
    CheckMinutesSeconds(static_cast<Extended>(minutes), static_cast<Extended>(seconds));
    TAngleRec r;
    r.Sign = BeginsWithMinus(items[0]) ? -1 : 1;
    r.Units = static_cast<std::int32_t>(units);
    r.Minutes = static_cast<std::int32_t>(minutes);
    r.Seconds = static_cast<Extended>(seconds);
    return r;
}

TAngleRec ParseHMS(std::string_view text)
{
    std::string t = Trim(text);
    // The unit letters h, m, s are blanked, so "5h 7m 3.4s" splits as "5", "7", "3.4".
    for (auto& c : t)
        if (c == 'h' || c == 'm' || c == 's') c = ' ';
    auto items = SplitAtBlanks(Trim(CollapseBlanks(t)));
    if (items.size() > 3) PositionCountError(items.size());
    if (items.size() == 1) {
        Extended hours = StrToFloat(items[0]);
        CheckDecimalUnits(hours, HoursRangeMsg);
        // Hours times 15 gives degrees, then radians; RadToHMS turns it back into hours.
        return RadToHMS(hours * 15.0L * kPi / 180.0L);
    }
    if (items.size() == 2) {
        Extended h = StrToFloat(items[0]);
        Extended m = StrToFloat(items[1]);
        Extended hours = h + m / 60.0L;
        CheckDecimalUnits(hours, HoursRangeMsg);
        // Two items are hours and decimal minutes: 15 h + 0.25 m degrees, e.g. "5 7.5" is 76.875
        // deg, 5h 07m 30s.
        return RadToHMS((15.0L * h + 0.25L * m) * kPi / 180.0L);
    }
    long long units = StrToInt(items[0]);
    // Minutes and seconds may be typed with decimals but are rounded to whole numbers (halves to
    // even), so "3.4s" stores 3.
    Extended minutes = RoundEven(StrToFloat(items[1]));
    Extended seconds = RoundEven(StrToFloat(items[2]));
    // The sign is taken from the text so that "-0 30 0" stays negative.
    int sign = (units < 0 || BeginsWithMinus(items[0])) ? -1 : 1;
    if (units < 0) units = -units;
    if (units > 23) throw EConvertError(FormatMsg(HoursRangeMsg, {units}));
    CheckMinutesSeconds(minutes, seconds);
    TAngleRec r;
    r.Sign = sign;
    r.Units = static_cast<std::int32_t>(units);
    r.Minutes = static_cast<std::int32_t>(minutes);
    r.Seconds = seconds;
    return r;
}

TAngleRec ParsePosition(std::string_view text, char& hemisphere)
{
    std::string s = CollapseBlanks(BlankAngleMarks(Trim(text)));
    auto items = SplitAtBlanks(s);
    // Two to four items: decimal degrees, degrees and minutes, or degrees, minutes and seconds,
    // each followed by the hemisphere letter.
    if (items.size() < 2 || items.size() > 4) PositionCountError(items.size());
    const std::string& last = items.back();
    std::string letter = UpperCase(last);
    if (letter.size() != 1 || (letter[0] != 'E' && letter[0] != 'N' && letter[0] != 'S' && letter[0] != 'W'))
        throw EConvertError(FormatMsg("invalid item in position-string (%s)", {last}));
    char h = letter[0];
    // East and South are the negative directions, so "47.5 E" becomes Sign -1, 47 deg 30'.
    bool negative = h == 'E' || h == 'S';
    TAngleRec r;
    if (items.size() == 2) {
        Extended deg = StrToFloat(items[0]);
        CheckDecimalUnits(deg, DegreesRangeMsg);
        r = SplitUnits(negative ? -deg : deg);
    } else {
        long long units = StrToInt(items[0]);
        long long minutes = StrToInt(items[1]);
        long long seconds = items.size() == 4 ? StrToInt(items[2]) : 0;
        if (units < 0 || units > 180) throw EConvertError(FormatMsg(DegreesRangeMsg, {units}));
        CheckMinutesSeconds(static_cast<Extended>(minutes), static_cast<Extended>(seconds));
        r.Sign = negative ? -1 : 1;
        r.Units = static_cast<std::int32_t>(units);
        r.Minutes = static_cast<std::int32_t>(minutes);
        r.Seconds = static_cast<Extended>(seconds);
    }
    // The letter is written only after every check has passed.
    hemisphere = h;
    return r;
}

namespace {

TAngleRec ParseBoundedPosition(std::string_view text, char first, char second, Extended limit)
{
    char h = ' ';
    TAngleRec r = ParsePosition(text, h);
    // Rejects a valid letter of the other axis, e.g. "10 E" given as a latitude.
    if (h != first && h != second)
        throw EConvertError(FormatMsg("invalid item in position-string (%s)", {std::string(1, h)}));
    // The limit is tested on the full magnitude, so "90 0 1 N" fails although its degrees are in
    // range.
    if (Magnitude(r) > limit) throw EConvertError(FormatMsg("position out of range (%s)", {text}));
    return r;
}

}  // namespace

TAngleRec ParseLatitude(std::string_view text)
{
    return ParseBoundedPosition(text, 'N', 'S', 90.0L);
}

TAngleRec ParseLongitude(std::string_view text)
{
    return ParseBoundedPosition(text, 'E', 'W', 180.0L);
}

// ---- dates and times ----

std::string FormatDate(const TDateTimeRec& rec)
{
    // Historical years below zero become astronomical: -1 (1 BC) prints as 0.
    long long year = rec.Year < 0 ? static_cast<long long>(rec.Year) + 1 : rec.Year;
    return std::to_string(year) + '-' + TwoDigits(rec.Month) + '-' + TwoDigits(rec.Day);
}

std::string FormatTime(const TDateTimeRec& rec, bool showSeconds)
{
    std::string s = TwoDigits(rec.Hour) + ':' + TwoDigits(rec.Minute);
    if (showSeconds) s += ':' + TwoDigits(rec.Second);
    return s;
}

std::string FormatDateTime(const TDateTimeRec& rec, bool showSeconds)
{
    return FormatDate(rec) + "  " + FormatTime(rec, showSeconds);
}

void ParseDate(std::string_view text, TDateTimeRec& rec)
{
    std::string s = Trim(text);
    // Fewer than five characters cannot hold the shortest "y-m-d" form and are rejected.
    if (s.size() < 5) throw EConvertError(FormatMsg("Invalid date (%s).", {text}));
    bool negative = false;
    // A leading minus is cut off first so the dash search below finds only the separators.
    if (s.front() == '-') {
        negative = true;
        s.erase(0, 1);
    }
    auto p1 = s.find('-');
    auto p2 = p1 == std::string::npos ? p1 : s.find('-', p1 + 1);
    if (p2 == std::string::npos) throw EConvertError(FormatMsg("Invalid date format (%s).", {text}));
    long long year = StrToInt(std::string_view(s).substr(0, p1));
    std::int32_t month = StrToInt(std::string_view(s).substr(p1 + 1, p2 - p1 - 1));
    std::int32_t day = StrToInt(std::string_view(s).substr(p2 + 1));
    if (negative) year = -year;
    if (month < 1 || month > 12) throw EConvertError(FormatMsg("Invalid date: month out of range (%s)", {text}));
    if (day < 1 || day > 31) throw EConvertError(FormatMsg("Invalid date: day out of range (%s)", {text}));
    // Example: "0-01-01" gives year 0 and is stored as -1 (1 BC); "-1-01-01" is stored as -2.
    if (year <= 0) year -= 1;  // astronomical to historical: 0 is 1 BC
    TDateTimeRec r = rec;
    r.Year = static_cast<std::int32_t>(year);
    r.Month = month;
    r.Day = day;
    // CheckDate catches days past the month's end and the days skipped in October 1582; rec is
    // written only after it passes.
    if (CheckDate(r) != 0) throw EConvertError(FormatMsg("Invalid date: date does not exist (%s)", {text}));
    rec.Year = r.Year;
    rec.Month = r.Month;
    rec.Day = r.Day;
}

void ParseTime(std::string_view text, TDateTimeRec& rec)
{
    std::string t = Trim(text);
    std::string s;
    s.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == ' ') {
            char next = i + 1 < t.size() ? t[i + 1] : '\0';
            char prev = s.empty() ? '\0' : s.back();
            // A blank is dropped when it stands before another blank or a separator or after a
            // separator, so "07 : 08 PM" becomes "07:08 PM" and only the blank before AM/PM stays.
            if (next == ' ' || next == '.' || next == ':' || prev == '.' || prev == ':') continue;
        }
        s += c;
    }
    for (auto& c : s)
        if (c == '.' || c == ':') c = ' ';
    auto items = SplitAtBlanks(s);
    // SplitAtBlanks returns at least one item, so k cannot wrap; k of 1 to 3 means two to four
    // items.
    std::size_t k = items.size() - 1;
    if (k < 1 || k > 3)
        throw EConvertError(
            FormatMsg("invalid number of arguments in time-string (%d)", {static_cast<long long>(k + 1)}));
    for (auto& item : items) item = UpperCase(item);

    std::int32_t hour = StrToInt(items[0]);
    std::int32_t minute = StrToInt(items[1]);
    std::int32_t second = 0;
    const char* ampm = nullptr;
    // A third item is either AM/PM or seconds; with four items the fourth must be AM or PM.
    if (k == 2) {
        ampm = AmPm(items[2]);
        if (!ampm) second = StrToInt(items[2]);
    } else if (k == 3) {
        second = StrToInt(items[2]);
        ampm = AmPm(items[3]);
        if (!ampm) throw EConvertError(FormatMsg("invalid item in time-string (%s)", {items[3]}));
    }
    // Only a 12-hour clock reading moves to the afternoon.
    if (ampm && ampm[0] == 'P' && hour >= 0 && hour < 12) hour += 12;
    // These checks follow the PM shift, so "19:00 PM" passes unchanged and "25:00" fails.
    if (hour < 0 || hour > 23) throw EConvertError(FormatMsg("hour out of range in time-string (%s)", {hour}));
    if (minute < 0 || minute > 59) throw EConvertError(FormatMsg("minutes out of range in time-string (%d)", {minute}));
    if (second < 0 || second > 59) throw EConvertError(FormatMsg("seconds out of range in time-string (%d)", {second}));
    rec.Hour = hour;
    rec.Minute = minute;
    rec.Second = second;
}

void ParseDateTime(std::string_view text, TDateTimeRec& rec)
{
    std::string s = Trim(text);
    auto blank = s.find(' ');
    // Without a blank the whole text is the date and the time defaults to midnight.
    std::string datePart = blank == std::string::npos ? s : s.substr(0, blank);
    std::string timePart = blank == std::string::npos ? std::string("0:00") : Trim(s.substr(blank + 1));
    TDateTimeRec r = rec;
    // Both parsers fill the copy r; rec changes only when both succeed.
    ParseDate(datePart, r);
    ParseTime(timePart, r);
    rec = r;
}

// ---- time spans ----

std::string DHMSStr(Extended days)
{
    if (!std::isfinite(days)) return FloatToGeneral(days);
    std::string s = days < 0 ? "-" : "";
    Extended d = std::fabs(days);
    // The split of JDToDateTime: whole days, then hours, minutes and seconds
    // rounded to the whole second, with carries.
    TDaySplit split = SplitDays(d);
    Extended Z = split.Days;
    long long hour = split.Hour, minute = split.Minute, second = split.Second;
    // The day count appears only when non-zero: 1.5 gives "1d 12:00:00", 0.25 gives "6:00:00".
    if (Z > 0) s += FloatToFixed(Z, 0) + "d ";
    s += std::to_string(hour) + ':' + TwoDigits(minute) + ':' + TwoDigits(second);
    return s;
}

Extended DHMS(std::string_view text)
{
    std::string s = Trim(text);
    Extended value = 0;
    // A plain real number is taken as days as it stands, before any DHMS parsing.
    if (TryStrToFloat(s, value)) return value;
    if (s.size() < 2) DHMSError();
    bool negative = false;
    if (s.front() == '-') {
        negative = true;
        s.erase(0, 1);
    }
    std::int32_t days = 0, hours = 0, minutes = 0, seconds = 0;
    auto dpos = s.find('d');
    if (dpos != std::string::npos) {
        // Example: "1d 12:30" gives days 1, hours 12, minutes 30, about 1.520833 days.
        days = DHMSInt(std::string_view(s).substr(0, dpos));
        if (days < 0) DHMSError();
        s = Trim(std::string_view(s).substr(dpos + 1));
    }
    auto c1 = s.find(':');
    if (c1 != std::string::npos) {
        hours = DHMSInt(std::string_view(s).substr(0, c1));
        std::string rest = s.substr(c1 + 1);
        auto c2 = rest.find(':');
        if (c2 == std::string::npos) {
            minutes = DHMSInt(rest);
        } else {
            minutes = DHMSInt(std::string_view(rest).substr(0, c2));
            std::string sec = Trim(std::string_view(rest).substr(c2 + 1));
            seconds = sec.empty() ? 0 : DHMSInt(sec);
        }
    } else if (!s.empty()) {
        DHMSError();
    }
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) DHMSError();
    Extended result = static_cast<Extended>(days) + static_cast<Extended>(hours) / 24.0L +
                      static_cast<Extended>(minutes) / 1440.0L + static_cast<Extended>(seconds) / 86400.0L;
    return negative ? -result : result;
}

// ---- script forms ----

std::string JDToStr(Extended jd, std::int32_t timeShift)
{
    return FormatDateTime(JDToDateTime(jd, timeShift), false);
}

std::string JDToDateStr(Extended jd, std::int32_t timeShift)
{
    return FormatDate(JDToDateTime(jd, timeShift));
}

std::string JDToTimeStr(Extended jd, std::int32_t timeShift, bool showSeconds)
{
    return FormatTime(JDToDateTime(jd, timeShift), showSeconds);
}

Extended StrToJD(std::string_view text, std::int32_t timeShift)
{
    TDateTimeRec rec;
    // The other fields keep TDateTimeRec's defaults until ParseDateTime fills the date and time;
    // JulianDay then subtracts the time shift.
    rec.TimeShift = timeShift;
    ParseDateTime(text, rec);
    return JulianDay(rec);
}

}  // namespace mv
