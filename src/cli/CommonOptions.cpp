#include "cli/CommonOptions.hpp"

#include <cmath>
#include <fstream>
#include <iterator>

#include "cli/ProgramFiles.hpp"
#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "databases/Locations.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"
#include "time/TextFormats.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv::cli {

namespace {

Extended NumberArg(const std::string& option, const std::string& text)
{
    Extended v = 0;
    if (!TryStrToFloat(text, v)) throw EUsageError(option + ": '" + text + "' is not a number");
    return v;
}

std::int32_t IntegerArg(const std::string& option, const std::string& text)
{
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) throw EUsageError(option + ": '" + text + "' is not a whole number");
    return v;
}

}  // namespace

std::vector<std::string> SplitList(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::string cur;
    for (char c : text) {
        if (c == separator) {
            items.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    items.push_back(Trim(cur));
    return items;
}

std::string OptionValue(const std::vector<std::string>& args, std::size_t& i)
{
    if (i + 1 >= args.size()) throw EUsageError(args[i] + " needs a value");
    return args[++i];
}

bool ParseCommonOption(const std::vector<std::string>& args, std::size_t& i, TCommonOptions& o)
{
    const std::string& a = args[i];
    if (a == "--lat")
        o.Latitude = NumberArg(a, OptionValue(args, i));
    else if (a == "--lon")
        o.LongitudeEast = NumberArg(a, OptionValue(args, i));
    else if (a == "--elev")
        o.Elevation = NumberArg(a, OptionValue(args, i));
    else if (a == "--pressure")
        o.Pressure = NumberArg(a, OptionValue(args, i));
    else if (a == "--temperature")
        o.Temperature = NumberArg(a, OptionValue(args, i));
    else if (a == "--place")
        o.Place = OptionValue(args, i);
    else if (a == "--tz")
        o.TimeZone = IntegerArg(a, OptionValue(args, i));
    else if (a == "--ut")
        o.UseET = false, o.UseETGiven = true;
    else if (a == "--et")
        o.UseET = true, o.UseETGiven = true;
    else if (a == "--time-shift") {
        o.TimeShift = IntegerArg(a, OptionValue(args, i));
        o.TimeShiftGiven = true;
        if (o.TimeShift < -43200 || o.TimeShift > 43200) throw EUsageError("Time shift value out of range.");
    } else if (a == "--jd") {
        o.Instants = TCommonOptions::TInstants::JDList;
        o.JDs = SplitList(OptionValue(args, i));
    } else if (a == "--start") {
        o.Instants = TCommonOptions::TInstants::Series;
        o.Start = OptionValue(args, i);
    } else if (a == "--step") {
        o.Step = OptionValue(args, i);
    } else if (a == "--count") {
        o.Count = IntegerArg(a, OptionValue(args, i));
    } else if (a == "--script") {
        o.Instants = TCommonOptions::TInstants::Script;
        o.ScriptFile = OptionValue(args, i);
        o.ScriptText.clear();
    } else if (a == "--script-text") {
        o.Instants = TCommonOptions::TInstants::Script;
        o.ScriptText = OptionValue(args, i);
        o.ScriptFile.clear();
    } else if (a == "--doc") {
        o.DocFile = OptionValue(args, i);
    } else if (a == "--data-dir") {
        o.DataDir = OptionValue(args, i);
    } else {
        return false;
    }
    ++i;
    return true;
}

std::string ReadScriptFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) throw EUsageError("cannot read the script file '" + fileName + "'");
    return text;
}

void ApplyObserverOptions(const TCommonOptions& o, TObserverData& obs)
{
    try {
        if (o.Place) {
            if (o.Latitude && o.LongitudeEast) {
                // A place typed with its coordinates is named, not looked up.
                obs.SetPlace(*o.Place);
            } else {
                // The location database: position, elevation and standard
                // time zone; the list's time shift stays --time-shift.
                const TPlace p = FindPlace(CatalogFile("user.db", o.DataDir, "--place"), *o.Place);
                const Extended lat = static_cast<Extended>(p.Lat) * kDegToRad;
                const Extended lon = -static_cast<Extended>(p.Long) * kDegToRad;
                CheckGeoLatitude(lat);
                CheckGeoLongitude(lon);
                obs.SetPlace(p.City + " (" + p.Country + ")");
                obs.SetGeoLatitude(lat);
                obs.SetGeoLongitude(lon);
                if (p.Elev < 9900) obs.SetGeoElevation(p.Elev);
                obs.SetStdTimeZone(static_cast<std::int32_t>(std::lround(p.TimeZone * 3600.0)));
                obs.SetDSTRules(std::string());
            }
        }
        if (o.Latitude) obs.SetGeoLatitude(*o.Latitude * kDegToRad);
        if (o.LongitudeEast) obs.SetGeoLongitude(-*o.LongitudeEast * kDegToRad);  // stored west positive
        if (o.Elevation) obs.SetGeoElevation(*o.Elevation);
        if (o.Pressure) obs.SetPressure(*o.Pressure);
        if (o.Temperature) obs.SetTemperature(*o.Temperature);
        if (o.TimeZone) obs.SetStdTimeZone(*o.TimeZone);
    } catch (const EMiravelError& e) {
        throw EUsageError(e.what());
    }
}

void ApplyCommonOptions(const TCommonOptions& o, TEphemeris& eph)
{
    ApplyObserverOptions(o, eph.Observer());
    try {
        TDateTimeList& list = eph.DateTimeList();
        if (o.DocFile.empty() || o.TimeShiftGiven) list.SetTimeShift(o.TimeShift);
        if (o.DocFile.empty() || o.UseETGiven) eph.SetUseET(o.UseET ? 1 : 0);
        switch (o.Instants) {
            case TCommonOptions::TInstants::Default:
                break;
            case TCommonOptions::TInstants::JDList: {
                if (o.JDs.size() > static_cast<std::size_t>(TDateTimeList::MaxItems))
                    throw EUsageError(FormatMsg("--jd: at most %d instants", {TDateTimeList::MaxItems}));
                list.Clear();
                list.SetSort(false);
                for (const auto& text : o.JDs) {
                    if (text.empty()) throw EUsageError("--jd: an empty item in the list");
                    list.Add(StrToFloat(text));
                }
                if (list.LastIndex() > kLastRowIndex)
                    throw EUsageError(
                        FormatMsg("--jd: %d instants give list indices 0 .. %d; the result table holds %d .. %d",
                                  {list.Count(), list.LastIndex(), kFirstRowIndex, kLastRowIndex}));
                break;
            }
            case TCommonOptions::TInstants::Series: {
                if (o.Step.empty()) throw EUsageError("--start needs --step");
                if (o.Count < 1 || o.Count > kLastRowIndex + 1)
                    throw EUsageError(FormatMsg("--count: %d instants do not fit the list indices 0 .. %d",
                                                {o.Count, kLastRowIndex}));
                Extended start = 0;
                if (!TryStrToFloat(o.Start, start)) start = StrToJD(o.Start, o.TimeShift);
                Extended step = DHMS(o.Step);
                list.CreateList(o.Count - 1, 0, step, start);
                break;
            }
            case TCommonOptions::TInstants::Script: {
                TTimeControl control(eph.Observer());
                control.SetValidRange(eph.FirstJD(), eph.LastJD());
                control.SetText(o.ScriptFile.empty() ? o.ScriptText : ReadScriptFile(o.ScriptFile));
                if (!control.RunScript()) throw EUsageError(control.InfoText());
                list.Assign(control.List());
                break;
            }
        }
    } catch (const EUsageError&) {
        throw;
    } catch (const EMiravelError& e) {
        throw EUsageError(e.what());
    }
}

const char* CommonOptionsHelp()
{
    return "Observer:   --lat DEG (north +)  --lon DEG (east +)  --elev M  --pressure MBAR\n"
           "            --temperature C  --place NAME  --tz SECONDS\n"
           "            (--place: a place of the location database, \"City\" or \"City (Country)\"; its\n"
           "            position, elevation and zone, which --lat/--lon/--elev/--tz override; with both\n"
           "            --lat and --lon NAME is only the place's name)\n"
           "Time:       --ut (default) | --et   --time-shift SECONDS (local = scale + shift)\n"
           "Instants:   --jd JD[,JD...]  (order kept)\n"
           "            --start DATETIME|JD --step DHMS|DAYS --count N  (index 0 at start)\n"
           "            --script FILE | --script-text TEXT  (a time control script; it sets the\n"
           "            time scale and time shift itself)\n"
           "Document:   --doc FILE  (an ephemeris document or template: its request, script and\n"
           "            selection; the other options override its values)\n"
           "Files:      --data-dir DIR  (directory of small-body files and tables; default the\n"
           "            per-user program directory's \"Data Files\" and catalogues)\n";
}

}  // namespace mv::cli
