// mvcli events: the event calculator's list of one kind of event around a
// start instant, one row per event: the JD in the chosen scale, the cell text
// and the description.
#include <map>
#include <numbers>
#include <ostream>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "cli/TableOutput.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "events/EventCalculator.hpp"
#include "sources/BodyIds.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv::cli {

namespace {

const char* kEventsHelp =
    "Usage: mvcli events --kind KIND [options]\n"
    "Lists astronomical events of one kind before and after a start instant.\n\n"
    "Kinds:     equinox --which 0..3 (spring, summer, autumn, winter)   besselian\n"
    "           phase --phase 0..3 (new, first quarter, full, last quarter)   perigee   apogee\n"
    "           lunar-node --node 0|1   perihelion --body B   aphelion --body B\n"
    "           node --body B --node 0|1   (B: 0 earth, 1 mercury .. 7 neptune, or the name)\n"
    "           conjunction, opposition --body mars..neptune\n"
    "           superior-conjunction, inferior-conjunction, east-elongation, west-elongation\n"
    "              --body mercury|venus\n"
    "           rise, culmination, set --body ID|NAME (0 mercury, 1 venus, 3 mars .. 8 pluto,\n"
    "              9 moon, 10 sun) with the observer options below\n"
    "Range:     --start DATETIME|JD|today|tomorrow (default 2000-01-01 0h)\n"
    "           --after N  --before N  (events after and before the start, 0..512, default 12)\n"
    "Time:      --ut (default) | --et   --time-shift SECONDS (local = scale + shift)\n"
    "Observer:  --lat DEG (north +)  --lon DEG (east +)  --elev M  --place NAME  --tz SECONDS\n"
    "Output:    --format text|csv|tsv|json   columns jd (8 decimals, in the chosen scale), text,\n"
    "           description\n";

std::string Lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::int32_t WholeArg(const std::string& option, const std::string& text, std::int32_t lo, std::int32_t hi)
{
    std::int32_t v = 0;
    if (!TryStrToInt(text, v) || v < lo || v > hi)
        throw EUsageError(FormatMsg("%s: '%s' is not a whole number from %d to %d", {option, text, lo, hi}));
    return v;
}

// --body of the passages and phenomena: event codes 0 Earth .. 7 Neptune.
std::int32_t PlanetArg(const std::string& text)
{
    static const std::map<std::string, std::int32_t> names = {{"earth", 0},  {"mercury", 1}, {"venus", 2},
                                                              {"mars", 3},   {"jupiter", 4}, {"saturn", 5},
                                                              {"uranus", 6}, {"neptune", 7}};
    auto it = names.find(Lower(Trim(text)));
    if (it != names.end()) return it->second;
    return WholeArg("--body", text, 0, 7);
}

// --body of rise, culmination and set: engine ids.
std::int32_t RiseSetBodyArg(const std::string& text)
{
    static const std::map<std::string, std::int32_t> names = {
        {"mercury", bMercury}, {"venus", bVenus},     {"mars", bMars},   {"jupiter", bJupiter}, {"saturn", bSaturn},
        {"uranus", bUranus},   {"neptune", bNeptune}, {"pluto", bPluto}, {"moon", bMoon},       {"sun", bSun}};
    auto it = names.find(Lower(Trim(text)));
    if (it != names.end()) return it->second;
    std::int32_t id = WholeArg("--body", text, bMercury, bSun);
    if (id == bEMB) throw EUsageError("--body: 2 is the Earth-Moon barycentre, which does not rise");
    return id;
}

struct TKindInfo {
    TEventKind Kind;
    std::int32_t Which;  // -1: from --which / --phase / --node
    enum { None, Planet, RiseSetBody } Body;
};

const std::map<std::string, TKindInfo>& Kinds()
{
    static const std::map<std::string, TKindInfo> kinds = {
        {"equinox", {TEventKind::EquinoxSolstice, -1, TKindInfo::None}},
        {"besselian", {TEventKind::BesselianYear, 0, TKindInfo::None}},
        {"phase", {TEventKind::LunarPhase, -1, TKindInfo::None}},
        {"perigee", {TEventKind::LunarPerigee, 0, TKindInfo::None}},
        {"apogee", {TEventKind::LunarApogee, 0, TKindInfo::None}},
        {"lunar-node", {TEventKind::LunarNode, -1, TKindInfo::None}},
        {"perihelion", {TEventKind::Perihelion, 0, TKindInfo::Planet}},
        {"aphelion", {TEventKind::Aphelion, 0, TKindInfo::Planet}},
        {"node", {TEventKind::Node, -1, TKindInfo::Planet}},
        {"conjunction", {TEventKind::Phenomenon, 0, TKindInfo::Planet}},
        {"opposition", {TEventKind::Phenomenon, 1, TKindInfo::Planet}},
        {"superior-conjunction", {TEventKind::Phenomenon, 2, TKindInfo::Planet}},
        {"inferior-conjunction", {TEventKind::Phenomenon, 3, TKindInfo::Planet}},
        {"east-elongation", {TEventKind::Phenomenon, 4, TKindInfo::Planet}},
        {"west-elongation", {TEventKind::Phenomenon, 5, TKindInfo::Planet}},
        {"rise", {TEventKind::Rise, 0, TKindInfo::RiseSetBody}},
        {"culmination", {TEventKind::Culmination, 0, TKindInfo::RiseSetBody}},
        {"set", {TEventKind::Set, 0, TKindInfo::RiseSetBody}}};
    return kinds;
}

}  // namespace

int EventsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string kindText, format = "text", start;
    std::optional<std::string> which, phase, node, body;
    std::optional<std::int32_t> after, before;
    TCommonOptions common;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string a = args[i];
            if (a == "--help" || a == "-h") {
                out << kEventsHelp;
                return 0;
            } else if (a == "--kind") {
                kindText = Lower(OptionValue(args, i));
            } else if (a == "--which") {
                which = OptionValue(args, i);
            } else if (a == "--phase") {
                phase = OptionValue(args, i);
            } else if (a == "--node") {
                node = OptionValue(args, i);
            } else if (a == "--body") {
                body = OptionValue(args, i);
            } else if (a == "--start") {
                start = OptionValue(args, i);
            } else if (a == "--after") {
                // The calculator clamps to 0 .. 512; accept any whole number.
                after = WholeArg(a, OptionValue(args, i), -1000000, 1000000);
            } else if (a == "--before") {
                before = WholeArg(a, OptionValue(args, i), -1000000, 1000000);
            } else if (a == "--format") {
                format = Lower(OptionValue(args, i));
                if (!IsOutputFormat(format))
                    throw EUsageError("--format: text, csv, tsv or json, not '" + format + "'");
            } else if (a == "--jd" || a == "--step" || a == "--count" || a == "--script" || a == "--script-text" ||
                       a == "--doc") {
                throw EUsageError(a + ": not an option of mvcli events");
            } else if (ParseCommonOption(args, i, common)) {
                --i;  // it stops after its value; the loop steps on
            } else {
                throw EUsageError("unknown option '" + a + "' (see mvcli events --help)");
            }
        }
        if (kindText.empty()) throw EUsageError("--kind is required (see mvcli events --help)");
        auto k = Kinds().find(kindText);
        if (k == Kinds().end()) throw EUsageError("--kind: unknown kind '" + kindText + "'");
        const TKindInfo& info = k->second;

        TEventSpec spec;
        spec.Kind = info.Kind;
        spec.Which = info.Which;
        if (info.Which < 0) {
            if (info.Kind == TEventKind::EquinoxSolstice)
                spec.Which = which ? WholeArg("--which", *which, 0, 3) : 0;
            else if (info.Kind == TEventKind::LunarPhase)
                spec.Which = phase ? WholeArg("--phase", *phase, 0, 3) : 0;
            else
                spec.Which = node ? WholeArg("--node", *node, 0, 1) : 0;
        }
        if (info.Body != TKindInfo::None) {
            if (!body) throw EUsageError("--kind " + kindText + " needs --body");
            spec.Body = info.Body == TKindInfo::Planet ? PlanetArg(*body) : RiseSetBodyArg(*body);
            if (!EventSpecAllowed(spec)) throw EUsageError(FormatMsg("Invalid parameter (Body=%d).", {spec.Body}));
        }

        TEventCalculator calc;
        calc.UseET = common.UseET;
        calc.TimeShift = common.TimeShift;
        if (after) calc.StepsA = *after;
        if (before) calc.StepsB = *before;
        ApplyObserverOptions(common, calc.Observer());
        if (!start.empty()) {
            Extended jd = 0.0L;
            if (TryStrToFloat(start, jd)) {
                if (!(jd >= TEventCalculator::kFirstJD && jd <= TEventCalculator::kLastJD))
                    throw EMiravelError(FormatMsg("Starting date out of range (%f).", {jd}));
                calc.StartJD = jd;
            } else if (!calc.ReadStart(start)) {
                throw EUsageError("--start: '" + start + "' is not a date/time in range (e.g. 2024-03-20 12:00)");
            }
        }
        calc.Run(spec);

        std::vector<std::vector<TOutputCell>> rows;
        for (const TEventRow& r : calc.Rows()) {
            if (r.Text.empty()) continue;  // outside the JDs the program covers
            Extended jd = r.JD;
            if (calc.UseET && r.IsUT) jd = UTToET(jd);
            if (!calc.UseET && !r.IsUT) jd = ETToUT(jd);
            rows.push_back({{FloatToFixed(jd, 8), true}, {r.Text, false}, {calc.Description(), false}});
        }
        WriteTable(out, format, {"jd", "text", "description"}, rows, {1, 2});
        return 0;
    } catch (const EUsageError& e) {
        err << "mvcli events: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace mv::cli
