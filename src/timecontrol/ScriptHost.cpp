#include "timecontrol/ScriptHost.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "events/LunarEvents.hpp"
#include "events/PlanetPassages.hpp"
#include "events/PlanetPhenomena.hpp"
#include "events/RiseSet.hpp"
#include "events/SolarEvents.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "time/TimeZones.hpp"
#include "timecontrol/ScriptUI.hpp"

namespace mv {

namespace {

constexpr std::string_view kUnit = "MV";
using TArgs = std::vector<TScriptValue>;

// An integer argument; a real with an integral value counts as one, anything
// else raises the interpreter's type error.
std::int64_t IntegerOf(const TScriptValue& v)
{
    if (v.Type == TScriptType::Real && std::isfinite(v.Real) && v.Real == std::trunc(v.Real) &&
        std::fabs(v.Real) < 9.0e18L)
        return static_cast<std::int64_t>(v.Real);
    return v.AsInteger();
}

std::int32_t Int32Of(const TScriptValue& v)
{
    std::int64_t i = IntegerOf(v);
    if (i < INT32_MIN || i > INT32_MAX)
        throw EMiravelError(FormatMsg("Integer value out of range (%d).", {static_cast<long long>(i)}));
    return static_cast<std::int32_t>(i);
}

// A boolean; integers count as false (0) and true (any other value).
bool BooleanOf(const TScriptValue& v)
{
    if (v.Type == TScriptType::Integer) return v.Int != 0;
    return v.AsBoolean();
}

// A span of days: a number, or a DHMS text (which also reads a plain number).
bool TrySpan(const TScriptValue& v, Extended& out)
{
    if (v.IsNumber()) {
        out = v.AsReal();
        return true;
    }
    if (v.Type != TScriptType::String) return false;
    try {
        out = DHMS(v.Str);
        return true;
    } catch (const EMiravelError&) {
        return TryStrToFloat(v.Str, out);
    }
}

// An instant: a number (JD), or a date/time text in time shift s, else a number text.
bool TryInstant(const TScriptValue& v, std::int32_t s, Extended& out)
{
    if (v.IsNumber()) {
        out = v.AsReal();
        return true;
    }
    if (v.Type != TScriptType::String) return false;
    try {
        out = StrToJD(v.Str, s);
        return true;
    } catch (const EMiravelError&) {
        return TryStrToFloat(v.Str, out);
    }
}

bool NameIs(const std::string& upper, std::string_view id)
{
    return upper == id;
}

[[noreturn]] void ReadOnly(std::string_view name)
{
    throw EMiravelError(std::string(name) + " is read-only.");
}

std::vector<std::string> SplitItems(const std::string& text)
{
    std::vector<std::string> items;
    std::string cur;
    for (char c : text) {
        if (c == ';') {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    items.push_back(cur);
    return items;
}

// Engine body id of an event body code 1 .. 10 (Mercury .. Pluto, Sun, Moon).
std::int32_t EngineBodyOf(std::int32_t code)
{
    switch (code) {
        case 1:
            return 0;  // Mercury
        case 2:
            return 1;  // Venus
        case 9:
            return 10;  // Sun
        case 10:
            return 9;  // Moon
        default:
            return code;  // Mars 3 .. Pluto 8 share their numbers
    }
}

}  // namespace

TScriptHost::TScriptHost(TDateTimeList& list, const TObserverData& observer) : list_(list), observer_(observer) {}

TScriptHost::~TScriptHost() = default;

void TScriptHost::Reset()
{
    stepsA_ = 0;
    stepsB_ = 0;
    jd0_ = static_cast<double>(DefaultJD0);
    jd1_ = static_cast<double>(DefaultJD0);
    stepSize_ = 1.0;
    row_ = NoRow;
    rcsValid_ = false;  // delta T or the source may have changed since the last run
}

void TScriptHost::SetValidRange(Extended firstJD, Extended lastJD)
{
    firstJD_ = firstJD;
    lastJD_ = lastJD;
}

Extended TScriptHost::JDValue(const TScriptValue& value) const
{
    Extended jd = 0;
    if (!TryInstant(value, list_.TimeShift(), jd)) throw EMiravelError("Invalid date/time statement.");
    return jd;
}

Extended TScriptHost::FromET(Extended jdET) const
{
    // -1 (past a passage table) and 0 (no such event) are passed on as they are.
    if (list_.UseET() || !(jdET >= MinJD && jdET <= MaxJD)) return jdET;
    return ETToUT(jdET);
}

Extended TScriptHost::ToET(Extended jd) const
{
    return list_.UseET() ? jd : UTToET(jd);
}

// ---- variables ---------------------------------------------------------------

bool TScriptHost::GetValue(std::string_view name, TScriptValue& value) const
{
    const std::string id = UpperCase(name);
    if (NameIs(id, "TIMESCALE"))
        value = TScriptValue::FromBoolean(list_.UseET());
    else if (NameIs(id, "TIMESHIFT"))
        value = TScriptValue::FromReal(static_cast<Extended>(list_.TimeShift()) / 86400.0L);
    else if (NameIs(id, "FIRSTINDEX"))
        value = TScriptValue::FromInteger(list_.FirstIndex());
    else if (NameIs(id, "LASTINDEX"))
        value = TScriptValue::FromInteger(list_.LastIndex());
    else if (NameIs(id, "COUNT"))
        value = TScriptValue::FromInteger(list_.Count());
    else if (NameIs(id, "SORT"))
        value = TScriptValue::FromBoolean(list_.Sort());
    else if (NameIs(id, "SHOWSECONDS"))
        value = TScriptValue::FromBoolean(list_.ShowSeconds());
    else if (NameIs(id, "JDMIN"))
        value = TScriptValue::FromReal(list_.JDMin());
    else if (NameIs(id, "JDMAX"))
        value = TScriptValue::FromReal(list_.JDMax());
    else if (NameIs(id, "IVLMIN"))
        value = TScriptValue::FromReal(list_.IvlMin());
    else if (NameIs(id, "IVLMAX"))
        value = TScriptValue::FromReal(list_.IvlMax());
    else if (NameIs(id, "STEPSA"))
        value = TScriptValue::FromInteger(stepsA_);
    else if (NameIs(id, "STEPSB"))
        value = TScriptValue::FromInteger(stepsB_);
    else if (NameIs(id, "JD0"))
        value = TScriptValue::FromReal(jd0_);
    else if (NameIs(id, "JD1"))
        value = TScriptValue::FromReal(jd1_);
    else if (NameIs(id, "STEPSIZE") || NameIs(id, "INTERVAL"))
        value = TScriptValue::FromReal(stepSize_);
    else if (NameIs(id, "ROW"))
        value = TScriptValue::FromInteger(row_);
    else
        return false;
    return true;
}

bool TScriptHost::SetValue(std::string_view name, const TScriptValue& value)
{
    const std::string id = UpperCase(name);
    if (NameIs(id, "TIMESCALE")) {
        list_.SetUseET(BooleanOf(value));
    } else if (NameIs(id, "TIMESHIFT")) {
        Extended days = 0;
        if (!TrySpan(value, days)) throw EMiravelError("Invalid time shift statement.");
        if (!(days >= -0.5L && days <= 0.5L)) throw EMiravelError("Time shift out of range (-0.5 .. 0.5).");
        list_.SetTimeShift(static_cast<std::int32_t>(RoundHalfEven(days * 86400.0L)));
    } else if (NameIs(id, "FIRSTINDEX")) {
        // Any index whose list of up to 2049 items stays within 32-bit indices.
        constexpr std::int64_t lo = INT32_MIN, hi = INT32_MAX - TDateTimeList::MaxItems + 1;
        std::int64_t first = IntegerOf(value);
        if (first < lo || first > hi)
            throw EMiravelError(FormatMsg("%s out of range (%d..%d).", {std::string(name), lo, hi}));
        list_.SetFirstIndex(static_cast<std::int32_t>(first));
    } else if (NameIs(id, "SORT")) {
        list_.SetSort(BooleanOf(value));
    } else if (NameIs(id, "SHOWSECONDS")) {
        list_.SetShowSeconds(BooleanOf(value));
    } else if (NameIs(id, "LASTINDEX") || NameIs(id, "COUNT") || NameIs(id, "JDMIN") || NameIs(id, "JDMAX") ||
               NameIs(id, "IVLMIN") || NameIs(id, "IVLMAX")) {
        ReadOnly(name);
    } else if (NameIs(id, "STEPSA") || NameIs(id, "STEPSB")) {
        std::int64_t n = IntegerOf(value);
        if (n < 0 || n > MaxSteps) throw EMiravelError(std::string(name) + " out of range (0..1024).");
        (id == "STEPSA" ? stepsA_ : stepsB_) = static_cast<std::int32_t>(n);
    } else if (NameIs(id, "JD0") || NameIs(id, "JD1")) {
        const bool first = id == "JD0";
        Extended jd = 0;
        if (!TryInstant(value, list_.TimeShift(), jd))
            throw EMiravelError(first ? "JD0: Invalid date/time statement." : "JD1: Invalid date/time statement.");
        if (!(jd >= firstJD_ && jd <= lastJD_))
            throw EMiravelError(
                FormatMsg(first ? "JD0 (%f) out of range (%f .. %f)." : "JD1 (%f) out of range (%f .. %f).",
                          {jd, firstJD_, lastJD_}));
        (first ? jd0_ : jd1_) = static_cast<double>(jd);
    } else if (NameIs(id, "STEPSIZE") || NameIs(id, "INTERVAL")) {
        Extended s = 0;
        if (!TrySpan(value, s)) throw EMiravelError("Invalid step size statement.");
        if (s <= 0) throw EMiravelError("Step size must be greater than zero.");
        if (!(s <= MaxStepSize)) throw EMiravelError("Step size out of range (0..100000).");
        stepSize_ = static_cast<double>(s);
    } else if (NameIs(id, "ROW")) {
        row_ = Int32Of(value);
    } else {
        return false;
    }
    return true;
}

// ---- registration --------------------------------------------------------------

void TScriptHost::Register(TScriptInterpreter& interpreter)
{
    RegisterConstants(interpreter);
    RegisterTimeFunctions(interpreter);
    RegisterListFunctions(interpreter);
    RegisterEventFunctions(interpreter);
    interpreter.InterpreterGetValue = [this](std::string_view name, TScriptValue& value) {
        return GetValue(name, value);
    };
    interpreter.InterpreterSetValue = [this](std::string_view name, const TScriptValue& value) {
        return SetValue(name, value);
    };
}

void TScriptHost::RegisterConstants(TScriptInterpreter& in)
{
    auto integer = [&in](std::string_view name, std::int64_t v) {
        in.RegisterConstant(kUnit, name, TScriptValue::FromInteger(v));
    };
    auto real = [&in](std::string_view name, Extended v) {
        in.RegisterConstant(kUnit, name, TScriptValue::FromReal(v));
    };

    // Time scales.
    integer("ET", 1);
    integer("UT", 0);

    // Units of time, in days.
    real("day", 1.0L);
    real("hour", 1.0L / 24.0L);
    real("minute", 1.0L / 1440.0L);
    real("second", 1.0L / 86400.0L);
    real("century", 36525.0L);

    // Time zones: offset from UT, as days.
    for (const TTimeZoneConstant& z : TimeZoneConstants()) real(z.Name, static_cast<Extended>(z.Minutes) / 1440.0L);

    // Epochs (JD).
    real("J1900", 2415020.0L);
    real("J1950", 2433282.5L);
    real("J2000", J2000);
    real("J2050", 2469807.5L);
    real("J2100", 2488070.0L);
    real("B1850", 2396758.203L);
    real("B1900", 2415020.313L);
    real("B1950", 2433282.423L);
    real("B1975", 2442413.478L);
    real("B2000", 2451544.533L);
    real("B2025", 2460675.588L);
    real("B2050", 2469806.643L);
    real("B2100", 2488068.753L);

    // Body codes of the event functions, lunar phases and nodes.
    static constexpr std::pair<std::string_view, std::int64_t> codes[] = {
        {"Earth", 0},  {"Mercury", 1}, {"Venus", 2}, {"Mars", 3},      {"Jupiter", 4},   {"Saturn", 5},
        {"Uranus", 6}, {"Neptune", 7}, {"Pluto", 8}, {"Sun", 9},       {"Moon", 10},     {"New", 0},
        {"First", 1},  {"Full", 2},    {"Last", 3},  {"Ascending", 0}, {"Descending", 1}};
    for (const auto& [name, v] : codes) integer(name, v);

    // Periods, in days.
    static constexpr std::pair<std::string_view, Extended> periods[] = {{"JulianYear", 365.25L},
                                                                        {"GregorianYear", 365.2425L},
                                                                        {"TropicalYear", 365.2421897L},
                                                                        {"SiderealYear", 365.25636L},
                                                                        {"AnomalisticYear", 365.25964L},
                                                                        {"SynodicMonth", 29.53059L},
                                                                        {"TropicalMonth", 27.32158L},
                                                                        {"SiderealMonth", 27.32166L},
                                                                        {"AnomalisticMonth", 27.55455L},
                                                                        {"DraconicMonth", 27.21222L},
                                                                        {"Saros", 6585.3333L},
                                                                        {"Inex", 10572.0L},
                                                                        {"MetonicCycle", 6940.6L},
                                                                        {"MerTropical", 87.9684353625L},
                                                                        {"VenTropical", 224.6954336925L},
                                                                        {"MarTropical", 686.9297110125L},
                                                                        {"JupTropical", 4330.595763555L},
                                                                        {"SatTropical", 10746.9404425875L},
                                                                        {"UraTropical", 30588.740341005L},
                                                                        {"NepTropical", 59799.900443625L},
                                                                        {"MerSidereal", 87.96858L},
                                                                        {"VenSidereal", 224.70065L},
                                                                        {"MarSidereal", 686.98038L},
                                                                        {"JupSidereal", 4332.58686L},
                                                                        {"SatSidereal", 10759.20217L},
                                                                        {"UraSidereal", 30685.20533L},
                                                                        {"NepSidereal", 60189.52058L},
                                                                        {"MerSynodic", 115.8775L},
                                                                        {"VenSynodic", 583.9214L},
                                                                        {"MarSynodic", 779.9361L},
                                                                        {"JupSynodic", 398.884L},
                                                                        {"SatSynodic", 378.0919L},
                                                                        {"UraSynodic", 369.656L},
                                                                        {"NepSynodic", 367.4867L}};
    for (const auto& [name, v] : periods) real(name, v);
}

void TScriptHost::RegisterTimeFunctions(TScriptInterpreter& in)
{
    auto fn = [&in](std::string_view name, std::int32_t argc, THostRoutine r, std::uint32_t varParams = 0) {
        in.RegisterFunction(kUnit, name, argc, std::move(r), varParams);
    };
    using V = TScriptValue;

    fn("JulianDay", 6, [this](TArgs& a) {
        TDateTimeRec rec;
        rec.Year = Int32Of(a[0]);
        rec.Month = Int32Of(a[1]);
        rec.Day = Int32Of(a[2]);
        rec.Hour = Int32Of(a[3]);
        rec.Minute = Int32Of(a[4]);
        rec.Second = Int32Of(a[5]);
        rec.TimeShift = list_.TimeShift();
        return V::FromReal(JulianDay(rec));
    });
    fn("Now", 0, [this](TArgs&) { return V::FromReal(Now(list_.TimeShift())); });
    fn("Today", 0, [this](TArgs&) { return V::FromReal(Today(list_.TimeShift())); });
    fn("Tomorrow", 0, [this](TArgs&) { return V::FromReal(Tomorrow(list_.TimeShift())); });

    auto field = [this, &fn](std::string_view name, std::int32_t TDateTimeRec::*member) {
        fn(name, 1,
           [this, member](TArgs& a) { return V::FromInteger(JDToDateTime(JDValue(a[0]), list_.TimeShift()).*member); });
    };
    field("YearFromJD", &TDateTimeRec::Year);
    field("MonthFromJD", &TDateTimeRec::Month);
    field("DayFromJD", &TDateTimeRec::Day);
    field("HourFromJD", &TDateTimeRec::Hour);
    field("MinuteFromJD", &TDateTimeRec::Minute);
    field("SecondFromJD", &TDateTimeRec::Second);

    fn("deltaT", 1, [this](TArgs& a) { return V::FromReal(deltaT(JDValue(a[0]))); });
    fn("ETToUT", 1, [this](TArgs& a) { return V::FromReal(ETToUT(JDValue(a[0]))); });
    fn("UTToET", 1, [this](TArgs& a) { return V::FromReal(UTToET(JDValue(a[0]))); });
    fn("JDToStr", 1, [this](TArgs& a) { return V::FromString(JDToStr(JDValue(a[0]), list_.TimeShift())); });
    fn("JDToDateStr", 1, [this](TArgs& a) { return V::FromString(JDToDateStr(JDValue(a[0]), list_.TimeShift())); });
    fn("JDToTimeStr", 2,
       [this](TArgs& a) { return V::FromString(JDToTimeStr(JDValue(a[0]), list_.TimeShift(), BooleanOf(a[1]))); });
    auto strToJD = [this](TArgs& a) {
        if (a[0].IsNumber()) return V::FromReal(a[0].AsReal());
        return V::FromReal(StrToJD(a[0].AsString(), list_.TimeShift()));
    };
    fn("StrToJD", 1, strToJD);
    fn("JD", 1, strToJD);
    fn("DHMSStr", 1, [](TArgs& a) {
        Extended days = 0;
        if (!TrySpan(a[0], days)) days = DHMS(a[0].AsString());
        return V::FromString(DHMSStr(days));
    });
    fn("DHMS", 1, [](TArgs& a) {
        if (a[0].IsNumber()) return V::FromReal(a[0].AsReal());
        return V::FromReal(DHMS(a[0].AsString()));
    });
    fn("StdTimeZone", 0,
       [this](TArgs&) { return V::FromReal(static_cast<Extended>(observer_.StdTimeZone()) / 86400.0L); });
    fn("MeanLocalTime", 0,
       [this](TArgs&) { return V::FromReal(static_cast<Extended>(observer_.LocalMeanTimeShift()) / 86400.0L); });
}

void TScriptHost::RegisterListFunctions(TScriptInterpreter& in)
{
    auto fn = [&in](std::string_view name, std::int32_t argc, THostRoutine r, std::uint32_t varParams = 0) {
        in.RegisterFunction(kUnit, name, argc, std::move(r), varParams);
    };
    using V = TScriptValue;

    fn("Clear", 0, [this](TArgs&) {
        list_.Clear();
        return V{};
    });
    fn("Add", 1, [this](TArgs& a) {
        Extended jd = 0;
        if (!TryInstant(a[0], list_.TimeShift(), jd)) throw EMiravelError("Invalid date/time statement.");
        list_.Add(static_cast<double>(jd));  // kept in double precision, as the document stores it
        return V{};
    });
    fn("CreateList", 0, [this](TArgs&) {
        list_.CreateList(stepsA_, stepsB_, stepSize_, jd0_);
        return V{};
    });
    fn("GoTo", 1, [this](TArgs& a) {
        row_ = list_.IndexOfNearest(JDValue(a[0]));
        return V{};
    });
    fn("Input", 4, [this](TArgs& a) {
        if (ui_ == nullptr) throw EMiravelError("Input boxes are not available here.");
        return V::FromString(ui_->Input(Int32Of(a[0]), Int32Of(a[1]), a[2].AsString(), a[3].AsString()));
    });
    fn(
        "Selection", 5,
        [this](TArgs& a) {
            if (ui_ == nullptr) throw EMiravelError("Selection boxes are not available here.");
            std::int32_t index = Int32Of(a[4]);
            std::string chosen =
                ui_->Selection(Int32Of(a[0]), Int32Of(a[1]), a[2].AsString(), SplitItems(a[3].AsString()), index);
            a[4] = V::FromInteger(index);
            return V::FromString(std::move(chosen));
        },
        1u << 4);
}

Extended TScriptHost::RiseCulminationSet(Extended jd, std::int32_t body, std::int32_t which)
{
    if (!rcs_) rcs_ = std::make_unique<TRCSCalculator>();
    // One search gives all three events: Rise, Culmination and Set for the
    // same start, body and place reuse it.
    const TRCSKey key{jd,
                      EngineBodyOf(body),
                      observer_.GeoLatitude(),
                      observer_.GeoLongitude(),
                      observer_.GeoElevation(),
                      observer_.Pressure(),
                      observer_.Temperature()};
    if (!(rcsValid_ && key == rcsKey_)) {
        rcsValid_ = false;
        rcs_->SetObserver(observer_);
        rcs_->SetBody(key.Body);
        rcs_->SetStartJD(jd);
        rcs_->Calculate();
        rcsKey_ = key;
        rcsValid_ = true;
    }
    TDate& event = which == 0 ? rcs_->Rise() : which == 1 ? rcs_->Culmination() : rcs_->Set();
    std::int32_t count = which == 0 ? rcs_->RiseCount() : which == 1 ? rcs_->CulminationCount() : rcs_->SetCount();
    event.SetTimeShift(list_.TimeShift());
    return count > 0 ? event.JD() : -1.0L;
}

void TScriptHost::RegisterEventFunctions(TScriptInterpreter& in)
{
    using V = TScriptValue;
    // The body argument checked against its allowed codes.
    auto body = [](const TScriptValue& v, std::int64_t lo, std::int64_t hi) {
        std::int64_t b = IntegerOf(v);
        if (b < lo || b > hi)
            throw EMiravelError(FormatMsg("Invalid parameter (Body=%d).", {static_cast<long long>(b)}));
        return static_cast<std::int32_t>(b);
    };

    static constexpr std::string_view rcsNames[] = {"Rise", "Culmination", "Set"};
    for (std::int32_t which = 0; which < 3; ++which) {
        in.RegisterFunction(kUnit, rcsNames[which], 2, [this, body, which](TArgs& a) {
            Extended jd = JDValue(a[0]);
            return V::FromReal(RiseCulminationSet(jd, body(a[1], 1, 10), which));
        });
    }

    // A phase or node code checked like the body.
    auto code = [](const TScriptValue& v, const char* what, std::int64_t hi) {
        std::int64_t c = IntegerOf(v);
        if (c < 0 || c > hi)
            throw EMiravelError(FormatMsg("Invalid parameter (%s=%d).", {what, static_cast<long long>(c)}));
        return static_cast<std::int32_t>(c);
    };

    in.RegisterFunction(kUnit, "LunarPhase", 2, [this, code](TArgs& a) {
        const Extended jd = JDValue(a[0]);
        const std::int32_t phase = code(a[1], "Phase", 3);
        // The routine gives the phase of the lunation whose mean new moon
        // lies nearest (about) its decimal year: a phase between 10 days
        // before and 43 days after that year. Its result never decreases as
        // the year grows and moves on by one lunation at a time, so trials
        // from 45 days before jd in steps shorter than a lunation meet the
        // FIRST phase after jd (the same one half-day steps would meet;
        // trials starting at jd itself could step over it to the next).
        Extended trial = jd - 45.0L;
        for (int i = 0; i < 40 && std::isfinite(trial); ++i, trial += 5.0L) {
            Extended r = FromET(LunarPhase(phase, DecimalYearFromJD(trial)));
            if (r > jd) return V::FromReal(r);
        }
        return V::FromReal(-1.0L);
    });
    in.RegisterFunction(kUnit, "LunarPerigee", 1, [this](TArgs& a) {
        return V::FromReal(FromET(LunarPerigee(DecimalYearFromJD(JDValue(a[0])))));
    });
    in.RegisterFunction(kUnit, "LunarApogee", 1, [this](TArgs& a) {
        return V::FromReal(FromET(LunarApogee(DecimalYearFromJD(JDValue(a[0])))));
    });
    in.RegisterFunction(kUnit, "LunarNode", 2, [this, code](TArgs& a) {
        const Extended jd = JDValue(a[0]);
        return V::FromReal(FromET(LunarNode(code(a[1], "Node", 1), DecimalYearFromJD(jd))));
    });

    in.RegisterFunction(kUnit, "Node", 3, [this, body, code](TArgs& a) {
        const Extended jd = JDValue(a[0]);
        const std::int32_t b = body(a[1], 1, 7);
        return V::FromReal(FromET(Node(b, code(a[2], "Node", 1), ToET(jd))));
    });
    in.RegisterFunction(kUnit, "Aphelion", 2, [this, body](TArgs& a) {
        const Extended jd = JDValue(a[0]);
        return V::FromReal(FromET(Aphelion(body(a[1], 0, 7), ToET(jd))));
    });
    in.RegisterFunction(kUnit, "Perihelion", 2, [this, body](TArgs& a) {
        const Extended jd = JDValue(a[0]);
        return V::FromReal(FromET(Perihelion(body(a[1], 0, 7), ToET(jd))));
    });

    // Planetary phenomena: the next event after the given instant.
    struct TPhenomenon {
        std::string_view Name;
        std::int32_t Kind, FirstBody, LastBody;
    };
    static constexpr TPhenomenon phenomena[] = {{"Opposition", 1, 3, 7},       {"Conjunction", 0, 3, 6},
                                                {"SupConjunction", 2, 1, 2},   {"InfConjunction", 3, 1, 2},
                                                {"GrEastElongation", 4, 1, 2}, {"GrWestElongation", 5, 1, 2}};
    for (const TPhenomenon& p : phenomena) {
        in.RegisterFunction(kUnit, p.Name, 2, [this, body, p](TArgs& a) {
            const Extended jd = JDValue(a[0]);
            const std::int32_t b = body(a[1], p.FirstBody, p.LastBody);
            return V::FromReal(FromET(PlanetPhenomenon(b, p.Kind, prNext, DecimalYearFromJD(jd))));
        });
    }

    static constexpr std::string_view seasons[] = {"SpringEquinox", "SummerSolstice", "AutumnEquinox",
                                                   "WinterSolstice"};
    for (std::int32_t kind = 0; kind < 4; ++kind) {
        in.RegisterFunction(kUnit, seasons[kind], 1, [this, kind](TArgs& a) {
            return V::FromReal(FromET(EquinoxSolstice(Int32Of(a[0]), kind)));
        });
    }
    in.RegisterFunction(kUnit, "BeginOfBesselianYear", 1,
                        [this](TArgs& a) { return V::FromReal(FromET(BeginOfBesselianYear(Int32Of(a[0])))); });
}

}  // namespace mv
