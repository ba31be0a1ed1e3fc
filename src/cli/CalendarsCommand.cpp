// mvcli calendars: one instant in the eight calendars.
//
//   mvcli calendars --jd JD [--time-shift SECONDS] [--introduction JD] [--format csv|text]
//   mvcli calendars --from NAME --date Y-M-D[.fraction] [same options]
//
// NAME is julian-gregorian, gregorian, julian, islamic, hebrew, egyptian, coptic
// or mayan (the date then is the long count, "13.0.0.0.0"). Every row of the
// conversion dialog is printed with its date text, then the Mayan long count,
// haab and tzolkin and the Julian date. Exit status: 0 done, 1 invalid value or
// date (the calendar's own message), 2 wrong usage.
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/CalendarConversion.hpp"

namespace mv::cli {

namespace {

// Printed to the output stream with status 0 for --help, and to the error stream after every usage
// problem, where Usage returns status 2.
const char* const kUsage =
    "Usage: mvcli calendars --jd JD [--time-shift SECONDS] [--introduction JD] [--format csv|text]\n"
    "       mvcli calendars --from NAME --date Y-M-D[.fraction] [--time-shift SECONDS] [--introduction JD]\n"
    "                       [--format csv|text]\n"
    "NAME: julian-gregorian, gregorian, julian, islamic, hebrew, egyptian, coptic, mayan\n"
    "      (for mayan the date is the long count, for example 13.0.0.0.0)\n";

// The names accepted by --from. The look-up at 354 compares exactly, so letter case counts:
// "Gregorian" is reported as an unknown calendar.
const std::pair<const char*, TCalendarKind> kNames[] = {
    {"julian-gregorian", TCalendarKind::JulianGregorian},
    {"gregorian", TCalendarKind::Gregorian},
    {"julian", TCalendarKind::Julian},
    {"islamic", TCalendarKind::Islamic},
    {"hebrew", TCalendarKind::Hebrew},
    {"egyptian", TCalendarKind::Egyptian},
    {"coptic", TCalendarKind::Coptic},
    {"mayan", TCalendarKind::Mayan},
};

// Each option that takes a value keeps its raw text until every usage check has passed. An empty
// optional means the option was not given, and a repeated option keeps its last value. Numbers are
// converted only inside the try block, so usage errors (status 2) are found before value errors
// (status 1).
struct Options {
    std::optional<std::string> jd, timeShift, introduction, from, date;
    std::string format = "text";
};

// One printed row. An empty mark leaves out the third column in text output.
struct Line {
    std::string name, date, mark;
};

// Returns 2 so that callers can end with "return Usage(...)".
int Usage(std::ostream& err, const std::string& problem)
{
    err << "mvcli calendars: " << problem << "\n" << kUsage;
    return 2;
}

// Text that StrToFloat rejects raises that function's own error. A result it accepts but that is
// infinite or NaN is rejected here with the same kind of error.
Extended Number(const std::string& text)
{
    Extended v = StrToFloat(text);  // raises the conversion's own message
    if (!std::isfinite(v)) throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}

// "Y-M-D[.fraction]" with an optional sign on the year.
void SetTypedDate(TCalendarConversion& conv, TCalendarKind kind, const std::string& text)
{
    const std::string bad = "'" + text + "' is not a valid date (Y-M-D[.fraction])";
    std::string s = Trim(text);
    // Skips a leading sign so that its minus is not taken as a separator. For "-44-3-15", p1 is 3
    // and p2 is 5.
    std::size_t start = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    std::size_t p1 = s.find('-', start);
    std::size_t p2 = p1 == std::string::npos ? std::string::npos : s.find('-', p1 + 1);
    // Exactly two separators must follow the sign. "2024-01" and "2024-1-5-1" are rejected, and so
    // is a negative day such as "2000-1--3", because its minus is a third separator.
    if (p1 == std::string::npos || p2 == std::string::npos || s.find('-', p2 + 1) != std::string::npos)
        throw EConvertError(bad);
    std::int32_t year = StrToInt(s.substr(0, p1));
    std::int32_t month = StrToInt(s.substr(p1 + 1, p2 - p1 - 1));
    std::string dayText = s.substr(p2 + 1);
    // The day may carry a fraction, for example "15.75".
    Extended dayValue = Number(dayText);
    // Keeps the whole part within the range of std::int32_t before the cast at 266.
    if (dayValue < -2147483648.0L || dayValue >= 2147483648.0L) throw ECalendarRangeError("Invalid day number");
    // For 15.75, whole is 15 and the fraction 0.75 is passed with it. floor also splits negative
    // values downward, so -0.25 gives -1 and 0.75.
    Extended whole = std::floor(dayValue);
    conv.SetDate(kind, year, month, dayValue - whole, static_cast<std::int32_t>(whole));
}

// Quotes a field only if it holds a comma, a quote, a CR or an LF, and doubles each inner quote:
// a"b becomes "a""b".
std::string CsvField(const std::string& s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// The Mayan row becomes three lines (long count, haab, tzolkin). Every other row keeps its
// caption, date text and mark. The Julian day number with five decimals always comes last.
std::vector<Line> Lines(const TCalendarConversion& conv)
{
    std::vector<Line> lines;
    for (const auto& row : conv.Rows()) {
        if (row.Kind == TCalendarKind::Mayan) {
            lines.push_back({"Mayan long count", row.LongCount, ""});
            lines.push_back({"Haab", row.Haab, ""});
            lines.push_back({"Tzolkin", row.Tzolkin, ""});
            continue;
        }
        std::string mark = row.Mark;
        // The leap-year flag of a row is shown as text appended to its mark.
        if (row.Red) mark += " (leap year)";
        lines.push_back({row.Caption, row.DateText, mark});
    }
    lines.push_back({"Julian day number", FloatToFixed(conv.JD(), 5), ""});
    return lines;
}

void Print(const TCalendarConversion& conv, const std::string& format, std::ostream& out)
{
    auto lines = Lines(conv);
    if (format == "csv") {
        out << "calendar,date,mark\n";
        for (const auto& l : lines)
            out << CsvField(l.name) << "," << CsvField(l.date) << "," << CsvField(l.mark) << "\n";
        return;
    }
    // The widths span every line so that the columns align, with two spaces between them. With
    // "Haab" (4) and "Julian day number" (17), "Haab" is followed by 15 spaces.
    std::size_t nameWidth = 0, dateWidth = 0;
    for (const auto& l : lines) {
        nameWidth = std::max(nameWidth, l.name.size());
        dateWidth = std::max(dateWidth, l.date.size());
    }
    for (const auto& l : lines) {
        std::string text = l.name + std::string(nameWidth - l.name.size() + 2, ' ') + l.date;
        // The mark column is padded and written only when there is a mark, so lines without one
        // have no trailing spaces.
        if (!l.mark.empty()) text += std::string(dateWidth - l.date.size() + 2, ' ') + l.mark;
        out << text << "\n";
    }
}

}  // namespace

int CalendarsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help is answered where it is met. An unknown option or a missing value earlier in the
        // list returns the usage error first.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        // A null slot means --format, the only option kept in a plain string with a default.
        std::optional<std::string>* slot = nullptr;
        if (a == "--jd")
            slot = &o.jd;
        else if (a == "--time-shift")
            slot = &o.timeShift;
        else if (a == "--introduction")
            slot = &o.introduction;
        else if (a == "--from")
            slot = &o.from;
        else if (a == "--date")
            slot = &o.date;
        else if (a != "--format")
            return Usage(err, "unknown option '" + a + "'");
        // Every known option takes the next argument as its value, even if that argument begins
        // with "--".
        if (i + 1 >= args.size()) return Usage(err, "option '" + a + "' needs a value");
        if (slot)
            *slot = args[++i];
        else
            o.format = args[++i];
    }
    if (o.format != "text" && o.format != "csv") return Usage(err, "unknown format '" + o.format + "'");
    // The two ways of giving the instant exclude each other. --from and --date are needed
    // together.
    if (o.jd && (o.from || o.date)) return Usage(err, "give either --jd or --from with --date");
    if (!o.jd && !(o.from && o.date)) return Usage(err, "give --jd, or --from with --date");
    std::optional<TCalendarKind> kind;
    if (o.from) {
        for (const auto& [name, k] : kNames)
            if (*o.from == name) kind = k;
        if (!kind) return Usage(err, "unknown calendar '" + *o.from + "'");
    }

    TCalendarConversion conv;
    try {
        // The introduction and the time shift are set on the conversion before the instant is
        // given.
        if (o.introduction) conv.SetIntroduction(Number(*o.introduction));
        if (o.timeShift) conv.SetTimeShift(Number(*o.timeShift));
        if (o.jd) {
            conv.SetJD(Number(*o.jd));
        } else if (*kind == TCalendarKind::Mayan) {
            // For mayan, the whole --date text is the long count, passed with a zero day fraction.
            conv.SetLongCount(*o.date, Extended{0});
        } else {
            SetTypedDate(conv, *kind, *o.date);
        }
    } catch (const EMiravelError& e) {
        err << e.what() << "\n";
        return 1;
    }
    Print(conv, o.format, out);
    return 0;
}

}  // namespace mv::cli
