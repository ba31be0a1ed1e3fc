// mvcli table: one ephemeris run over a date/time list, printed as text,
// CSV, TSV or JSON; --raw prints the stored numbers instead of the texts.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "cli/DocCommand.hpp"
#include "cli/ProgramFiles.hpp"
#include "cli/TableOutput.hpp"
#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/NumberText.hpp"
#include "databases/BrightStars.hpp"
#include "databases/SQLiteDB.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/HorizontalConvention.hpp"
#include "engine/ResultTable.hpp"
#include "engine/ResultTexts.hpp"
#include "export/TableWriters.hpp"
#include "export/TextTable.hpp"
#include "sources/DEDirectory.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/AtomicFile.hpp"
#include "store/Paths.hpp"
#include "time/DateTimeList.hpp"

namespace mv::cli {

namespace {

// Maps the lowercase body names accepted by --bodies and --ref-object to their ids; the map is
// built once, on the first call, and shared by every later lookup.
const std::map<std::string, std::int32_t>& BodyNames()
{
    static const std::map<std::string, std::int32_t> names = {
        {"sun", bSun},         {"mercury", bMercury}, {"venus", bVenus},     {"emb", bEMB},        {"earth", bEarth},
        {"moon", bMoon},       {"mars", bMars},       {"jupiter", bJupiter}, {"saturn", bSaturn},  {"uranus", bUranus},
        {"neptune", bNeptune}, {"pluto", bPluto},     {"sb1", bSmallBody1},  {"sb2", bSmallBody2}, {"sb3", bSmallBody3},
        {"star1", bFixStar1},  {"star2", bFixStar2},  {"star3", bFixStar3}};
    return names;
}

// Only the ASCII letters A..Z are changed, so the result can be compared with the lowercase keys
// of BodyNames and with lowered captions.
std::string Lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Parses text as an integer and checks that it lies in lo..hi, both inclusive; a parse failure and
// an out-of-range value give the same usage error, which names the option and the allowed range.
std::int32_t IntArg(const std::string& option, const std::string& text, std::int32_t lo, std::int32_t hi)
{
    std::int32_t v = 0;
    if (!TryStrToInt(text, v) || v < lo || v > hi)
        throw EUsageError(FormatMsg("%s: '%s' is not a whole number from %d to %d", {option, text, lo, hi}));
    return v;
}

// A body is given either as a numeric id or as a name; numbers are tried first, so "3" is read as
// an id and never as a name.
std::int32_t BodyArg(const std::string& option, const std::string& text)
{
    std::int32_t id = 0;
    if (TryStrToInt(text, id)) {
        // Ids inside 0..kBodyCount-1 are still refused when they are bNutation or bLibration, so
        // those two can never be requested as bodies.
        if (id < 0 || id >= kBodyCount || id == bNutation || id == bLibration)
            throw EUsageError(option + ": no body with id " + text);
        return id;
    }
    // Only the name lookup trims and lowers the text; the numeric branch above sees the text
    // exactly as given.
    auto it = BodyNames().find(Lower(Trim(text)));
    if (it == BodyNames().end()) throw EUsageError(option + ": unknown body '" + text + "'");
    return it->second;
}

// "N=rest" of --small-body / --star: N in 1..3.
std::pair<std::int32_t, std::string> SlotArg(const std::string& option, const std::string& text)
{
    auto eq = text.find('=');
    if (eq == std::string::npos) throw EUsageError(option + ": expected N=..., got '" + text + "'");
    // Only the first '=' splits the text, so the rest may itself hold '=' or be empty;
    // "2=ceres.mvd" gives slot 2 and "ceres.mvd".
    return {IntArg(option, text.substr(0, eq), 1, 3), text.substr(eq + 1)};
}

using TCell = TOutputCell;

// Printed by --help together with CommonOptionsHelp(), which is then the only output and the
// command exits with 0.
const char* kTableHelp =
    "Usage: mvcli table [options]\n"
    "Calculates one ephemeris over a list of instants and prints it.\n\n"
    "Request:   --type N|CAPTION (0..9)  --bodies LIST (ids or sun mercury venus emb earth moon mars\n"
    "           jupiter saturn uranus neptune pluto sb1..sb3 star1..star3)  --columns LIST (0..11)\n"
    "           --global LIST (0..15)  --nutation 0|1  --refraction 0|1  --azimuth south|north\n"
    "           --diff 0..4  --mag-mode 0..2  --moon-correction 0|1  --correction-mode 0..2\n"
    "           --ref-object ID|NAME  --equinox-j2000  --calendar 0..8\n"
    "           --small-body N=FILE.mvd  --star N=RA_DEG,DEC_DEG[,PMRA,PMDEC[,MAG[,NAME]]]\n"
    "           --star N=HR (Bright Star Catalogue number)  --catalog FILE (its mv.db; default: the\n"
    "           program directory's, else the installed one)\n"
    "Formats:   --angle-fmt 0|1  --ra-fmt 0|1  --datetime-fmt 0..3  --deltat-fmt 0|1\n"
    "           --moondist-fmt 0..2  --phase-fmt 0|1  --velocity-fmt 0|1\n"
    "Output:    --format text|csv|tsv|json|xlsx|html  --raw (stored numbers, 15 significant digits)\n"
    "           --out FILE (write to FILE, through a temporary file, instead of the standard output;\n"
    "           required for xlsx). xlsx and html write the result grid as the desktop program\n"
    "           exports it: two header rows, then one row per instant\n"
    "Source:    --de N|auto: the planetary ephemeris (default 404, the built-in series; N a JPL DE version\n"
    "           (102 .. 441 ...) found in the JPL directory: its DE binary files, else its SPK kernel;\n"
    "           auto: the newest version found, else the series)  --spk (the version's SPK kernel)\n"
    "           --de-dir DIR (the JPL directory; default the data directory)  --de-list (what that\n"
    "           directory holds, then stop)\n";

// The versions of a JPL directory with their spans and files, and the files
// that could not be read.
void PrintDEList(const std::string& directory, std::ostream& out)
{
    // The directory is scanned each time it is listed; nothing of the scan is kept.
    const TDEDirectory found = ScanDEDirectory(directory);
    // An empty directory name is shown as "." so that the heading never ends in a bare "in :".
    out << "JPL ephemerides in " << (found.Directory.empty() ? std::string(".") : found.Directory) << ":\n";
    if (found.Versions.empty()) out << "  none\n";
    for (const TDEVersion& v : found.Versions) {
        char line[160];
        // Each version is one fixed-width line of its caption, its first and last dates and its
        // Julian day span; snprintf cuts anything beyond 159 characters.
        std::snprintf(line, sizeof line, "  %-12s %s .. %s  (JD %.1f .. %.1f)", v.Caption().c_str(),
                      DEDateText(v.FirstJD).c_str(), DEDateText(v.LastJD).c_str(), v.FirstJD, v.LastJD);
        out << line << (v.Available ? "" : "  not usable: files of the old installation missing") << "\n";
        // File names are printed relative to the scanned directory by cutting off as many leading
        // characters as the directory name holds.
        for (const std::string& f : v.Files) out << "      " << f.substr(found.Directory.size()) << "\n";
    }
    for (const TDEFileProblem& p : found.Problems) {
        std::string text = p.Message;
        // CR LF pairs in a problem's message become spaces, so each problem stays on a single
        // output line.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
        out << "  not readable: " << p.File.substr(found.Directory.size()) << ": " << text << "\n";
    }
}

// An error with its causes, one per line.
void PrintError(const std::exception& e, std::ostream& err)
{
    std::string text = ErrorWithCauses(e);
    // Here CR LF pairs become plain line feeds, so a multi-line error with its causes prints one
    // cause per line.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    err << text << "\n";
}

}  // namespace

// Parses the options, builds and configures one ephemeris engine, runs it and writes the result.
// It returns 0 on success, 2 for a usage error and 1 when the engine, the run or the output fails;
// a failed run still writes the rows calculated before it.
int TableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Options are first only collected here; they are applied to the engine later, after any
    // document has been loaded, so the command line overrides the document.
    TCommonOptions common;
    std::int32_t type = 0;
    bool typeGiven = false;
    std::vector<std::int32_t> bodies;
    bool bodiesGiven = false;
    std::vector<std::int32_t> columns;
    std::vector<std::int32_t> globals;
    // Holds only the settings actually given, keyed by the option name; an absent key means the
    // engine or document value stays.
    std::map<std::string, std::int32_t> settings;
    std::vector<std::pair<std::int32_t, std::string>> smallBodies, stars;
    bool equinoxJ2000 = false;
    std::string refObject;
    std::string format = "text";
    std::string outFile;
    bool raw = false;
    // 404 is the built-in series; it stays unless --de names another version or --de auto finds
    // one.
    std::int32_t deNumber = 404;
    bool deGiven = false, deAuto = false, spk = false, deList = false;
    std::string deDir;
    std::string catalogFile;

    try {
        // The ++i at the end of the loop steps past each handled option; ParseCommonOption must
        // move i itself when it takes an option, because continue skips that increment.
        for (std::size_t i = 0; i < args.size();) {
            const std::string& a = args[i];
            if (a == "--help") {
                out << kTableHelp << CommonOptionsHelp();
                return 0;
            }
            // The common options are tried before the table's own, so a name handled there never
            // reaches the checks below.
            if (ParseCommonOption(args, i, common)) continue;
            if (a == "--type") {
                typeGiven = true;
                std::string v = OptionValue(args, i);
                std::int32_t n = 0;
                if (TryStrToInt(v, n)) {
                    // A numeric --type is parsed again through IntArg only for the range check
                    // against the number of modes.
                    type = IntArg(a, v, 0, kEphModeCount - 1);
                } else {
                    type = -1;
                    for (std::int32_t m = 0; m < kEphModeCount; ++m)
                        if (Lower(std::string(EphModeCaption(m))) == Lower(Trim(v))) type = m;
                    if (type < 0) throw EUsageError("--type: unknown type '" + v + "'");
                }
            } else if (a == "--bodies") {
                bodiesGiven = true;
                // A repeated --bodies replaces the earlier list instead of adding to it; --columns
                // and --global below behave the same way.
                bodies.clear();
                for (const auto& b : SplitList(OptionValue(args, i))) bodies.push_back(BodyArg(a, b));
            } else if (a == "--columns") {
                columns.clear();
                for (const auto& c : SplitList(OptionValue(args, i)))
                    columns.push_back(IntArg(a, c, 0, kColumnCount - 1));
            } else if (a == "--global") {
                globals.clear();
                for (const auto& g : SplitList(OptionValue(args, i)))
                    globals.push_back(IntArg(a, g, 0, kGlobalColumnCount - 1));
            } else if (a == "--nutation" || a == "--refraction" || a == "--moon-correction") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, 1);
            } else if (a == "--azimuth") {
                std::string v = Lower(OptionValue(args, i));
                if (v != "south" && v != "north") throw EUsageError("--azimuth: south or north, not '" + v + "'");
                // Stored as 1 for north and 0 for south, the value later handed to SetAzimuthMode.
                settings[a] = v == "north" ? 1 : 0;
            } else if (a == "--diff") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, kDiffModeCount - 1);
            } else if (a == "--mag-mode" || a == "--correction-mode") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, 2);
            } else if (a == "--calendar") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, kLocalCalendarCount - 1);
            } else if (a == "--angle-fmt" || a == "--ra-fmt" || a == "--deltat-fmt" || a == "--phase-fmt" ||
                       a == "--velocity-fmt") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, 1);
            } else if (a == "--moondist-fmt") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, 2);
            } else if (a == "--datetime-fmt") {
                settings[a] = IntArg(a, OptionValue(args, i), 0, 3);
            } else if (a == "--ref-object") {
                refObject = OptionValue(args, i);
            } else if (a == "--equinox-j2000") {
                equinoxJ2000 = true;
            } else if (a == "--small-body") {
                smallBodies.push_back(SlotArg(a, OptionValue(args, i)));
            } else if (a == "--star") {
                stars.push_back(SlotArg(a, OptionValue(args, i)));
            } else if (a == "--format") {
                format = Lower(OptionValue(args, i));
                // xlsx and html are accepted here beside the formats that IsOutputFormat knows;
                // they take the separate grid path after the run.
                if (!IsOutputFormat(format) && format != "xlsx" && format != "html")
                    throw EUsageError("--format: text, csv, tsv, json, xlsx or html, not '" + format + "'");
            } else if (a == "--out") {
                outFile = OptionValue(args, i);
                if (outFile.empty()) throw EUsageError("--out: the file name is empty");
            } else if (a == "--de") {
                const std::string v = Lower(Trim(OptionValue(args, i)));
                deGiven = true;
                // With auto the version number is chosen after the scan further down; otherwise
                // the number is checked to lie in 1..kDEMaxNumber.
                deAuto = v == "auto";
                if (!deAuto) deNumber = IntArg(a, v, 1, kDEMaxNumber);
            } else if (a == "--spk") {
                spk = true;
            } else if (a == "--de-list") {
                deList = true;
            } else if (a == "--de-dir") {
                deDir = OptionValue(args, i);
            } else if (a == "--catalog") {
                catalogFile = OptionValue(args, i);
            } else if (a == "--raw") {
                raw = true;
            } else {
                throw EUsageError("unknown option '" + a + "' (see mvcli table --help)");
            }
            ++i;
        }
    } catch (const EUsageError& e) {
        // Usage errors carry the command prefix; other engine errors are printed as they are, and
        // both end with exit code 2.
        err << "mvcli table: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << e.what() << "\n";
        return 2;
    }
    const bool gridFormat = format == "xlsx" || format == "html";
    // xlsx output can only go to a file given with --out; html may also go to the standard output.
    if (format == "xlsx" && outFile.empty()) {
        err << "mvcli table: --format xlsx needs --out FILE\n";
        return 2;
    }
    // The grid formats write the engine's texts, so the raw numbers have no place in them and the
    // combination is refused.
    if (gridFormat && raw) {
        err << "mvcli table: --raw does not apply to --format " << format << "\n";
        return 2;
    }

    // The JPL files are looked up in --de-dir (else the data directory); the
    // small bodies keep the data directory.
    const std::string dataDir = EngineDataDir(common.DataDir);
    const std::string jplDir = deDir.empty() ? dataDir : deDir;
    // --de-list runs before the engine is built and ends the command, so the other request options
    // have no effect with it.
    if (deList) {
        PrintDEList(jplDir, out);
        return 0;
    }
    if (spk && !deGiven) {
        err << "mvcli table: --spk needs --de N or --de auto\n";
        return 2;
    }
    std::unique_ptr<TEphemeris> engine;
    try {
        // The engine always starts on the built-in series 404; any other source is set on it
        // afterwards, once the document and --de are known.
        engine = std::make_unique<TEphemeris>(404, dataDir);
    } catch (const EMiravelError& e) {
        PrintError(e, err);
        return 1;
    }
    TEphemeris& eph = *engine;

    try {
        // A document gives the request (its JPL ephemeris too); the options
        // below override it.
        const bool fromDoc = !common.DocFile.empty();
        // The document is loaded first so that every option applied after it wins over the
        // document's own values.
        if (fromDoc) LoadDocumentIntoEngine(common.DocFile, eph, dataDir, err, jplDir);
        if (deGiven) {
            if (deAuto) {
                const TDEDirectory found = ScanDEDirectory(jplDir);
                const TDEVersion* newest = nullptr;
                // Picks the highest-numbered usable version; with --spk only SPK kernels count.
                // For example, with DE405 and DE430 both available, DE430 is chosen.
                for (const TDEVersion& v : found.Versions)
                    if (v.Available && (!spk || v.Format == TDEFormat::SPK) &&
                        (newest == nullptr || v.DENumber > newest->DENumber))
                        newest = &v;
                if (newest == nullptr)
                    err << "mvcli table: no JPL ephemeris" << (spk ? " kernel" : "") << " in "
                        << (found.Directory.empty() ? std::string(".") : found.Directory)
                        << "; the built-in series DE404 is used\n";
                // When nothing is found a warning is printed and 404 is used, so --de auto never
                // fails for lack of files.
                deNumber = newest != nullptr ? newest->DENumber : 404;
            }
            try {
                // A source that cannot be set ends the command with exit code 1 instead of the
                // usage code 2.
                eph.SetPlanetarySource(deNumber, spk ? TDEFormat::SPK : TDEFormat::Any, jplDir);
            } catch (const EMiravelError& e) {
                PrintError(e, err);
                return 1;
            }
        }
        ApplyCommonOptions(common, eph);
        // The mode is set when there is no document, or when --type overrides it; type is then
        // read back so that later messages name the mode actually in effect.
        if (!fromDoc || typeGiven) eph.SetEphMode(type);
        type = eph.EphMode();
        for (auto& [slot, file] : smallBodies) {
            // Slots 1..3 map onto consecutive ids from bSmallBody1, so slot 2 gives bSmallBody1 +
            // 1.
            TSBEC* sb = eph.SmallBody(bSmallBody1 - 1 + slot);
            sb->Load(file);
            // Load is not relied on to throw; an unassigned body after loading is what marks an
            // unreadable file.
            if (!sb->Assigned) throw EUsageError("--small-body: '" + file + "' is not a readable small-body file");
        }
        for (auto& [slot, spec] : stars) {
            auto f = SplitList(spec);
            std::int32_t hr = 0;
            // A single integer field is read as a catalogue number; anything else is taken as
            // coordinates.
            if (f.size() == 1 && TryStrToInt(f[0], hr)) {
                // A star of the catalogue by its HR number.
                const std::string file =
                    catalogFile.empty() ? CatalogFile("mv.db", common.DataDir, "--star") : catalogFile;
                std::optional<TBSCStar> found;
                {
                    // The database lives only in this block, so it is closed before the star is
                    // applied to the engine.
                    TSQLiteDB db(file, true);
                    found = FindBSCStar(db, hr);
                }
                // A row that has no FRA or no FDEC is refused like a missing star.
                if (!found || !found->FRA || !found->FDEC) {
                    throw EUsageError("--star: HR " + std::to_string(hr) + " is not a star of the catalogue");
                }
                ApplyStarTo(*found, *eph.FixedStar(bFixStar1 - 1 + slot));
                continue;
            }
            // Two to six fields: RA and Dec, then optionally both proper motions together, the
            // magnitude and the name.
            if (f.size() < 2 || f.size() > 6)
                throw EUsageError("--star: expected N=RA_DEG,DEC_DEG[,PMRA,PMDEC[,MAG[,NAME]]]");
            TFixStar* star = eph.FixedStar(bFixStar1 - 1 + slot);
            Extended ra = StrToFloat(f[0]), dec = StrToFloat(f[1]);
            // The negated form also refuses a NaN, since every comparison with NaN is false.
            if (!(ra >= 0 && ra < 360)) throw EUsageError("--star: right ascension must lie in 0 .. 360 degrees");
            if (!(dec >= -90 && dec <= 90)) throw EUsageError("--star: declination must lie in -90 .. 90 degrees");
            // Without a non-empty sixth field the star is named after its slot, e.g. "Star 2".
            star->SetName(f.size() >= 6 && !f[5].empty() ? f[5] : "Star " + std::to_string(slot));
            // The coordinates are given in degrees but stored in radians.
            star->SetRA2000(ra * kDegToRad);
            star->SetDEC2000(dec * kDegToRad);
            if (f.size() >= 4) {
                star->SetPmRA(StrToFloat(f[2]));
                star->SetPmDEC(StrToFloat(f[3]));
            }
            if (f.size() >= 5) star->SetMagnitude(StrToFloat(f[4]));
        }
        // Each setting goes to the engine only when its option was given; otherwise the document's
        // or the engine's own value stays.
        if (settings.count("--nutation")) eph.SetNutation(settings["--nutation"]);
        if (settings.count("--refraction")) eph.SetRefraction(settings["--refraction"]);
        if (settings.count("--moon-correction")) eph.SetMoonCorrection(settings["--moon-correction"]);
        if (settings.count("--azimuth")) eph.SetAzimuthMode(settings["--azimuth"]);
        if (settings.count("--diff")) eph.SetDiffMode(settings["--diff"]);
        if (settings.count("--mag-mode")) eph.SetMagMode(settings["--mag-mode"]);
        if (settings.count("--correction-mode")) eph.SetCorrectionMode(settings["--correction-mode"]);
        if (settings.count("--calendar")) eph.SetLocalCalendar(settings["--calendar"]);
        if (equinoxJ2000) eph.SetEquinoxJ2000(1);
        // The reference object is resolved only now, with the same id-or-name rules as --bodies.
        if (!refObject.empty()) eph.SetRefObject(BodyArg("--ref-object", refObject));
        if (settings.count("--angle-fmt")) eph.AngleFmt = static_cast<std::uint8_t>(settings["--angle-fmt"]);
        if (settings.count("--ra-fmt")) eph.RAFmt = static_cast<std::uint8_t>(settings["--ra-fmt"]);
        if (settings.count("--datetime-fmt")) eph.DateTimeFmt = static_cast<std::uint8_t>(settings["--datetime-fmt"]);
        if (settings.count("--deltat-fmt")) eph.DeltaTFmt = static_cast<std::uint8_t>(settings["--deltat-fmt"]);
        if (settings.count("--moondist-fmt")) eph.MoonDistFmt = static_cast<std::uint8_t>(settings["--moondist-fmt"]);
        if (settings.count("--phase-fmt")) eph.PhaseFmt = static_cast<std::uint8_t>(settings["--phase-fmt"]);
        if (settings.count("--velocity-fmt")) eph.VelocityFmt = static_cast<std::uint8_t>(settings["--velocity-fmt"]);

        // Bodies: the given ones, or every body of the type (small bodies and
        // stars only when given); a document's choice stays unless bodies,
        // columns, small bodies or stars are given.
        const bool keepDocSelection =
            fromDoc && !bodiesGiven && columns.empty() && smallBodies.empty() && stars.empty();
        // With a document and only --columns, the bodies are those that have any column selected
        // in the document, in display order; the new columns then replace the document's.
        if (fromDoc && !bodiesGiven && !columns.empty() && smallBodies.empty() && stars.empty()) {
            // New columns for the document's bodies.
            for (std::int32_t id : kBodyDisplayOrder)
                for (std::int32_t c = 0; c < kColumnCount; ++c)
                    if (eph.IsSelected(id, c)) {
                        bodies.push_back(id);
                        break;
                    }
            bodiesGiven = true;
        }
        // Any override clears the document's whole body selection first, so the result holds only
        // what the options choose.
        if (fromDoc && !keepDocSelection)
            for (std::int32_t b = 0; b < kBodyCount; ++b)
                for (std::int32_t c = 0; c < kColumnCount; ++c) eph.SetSelected(b, c, false);
        // The document's global columns are cleared only when --global is given; otherwise they
        // stay selected.
        if (fromDoc && !globals.empty())
            for (std::int32_t g = 0; g < kGlobalColumnCount; ++g) eph.SetGlobalSelected(g, false);
        // Without given bodies every body of the mode is taken in display order, but small bodies
        // and stars only when their slot was given: --small-body 2=x.mvd adds bSmallBody1 + 1
        // alone.
        if (!bodiesGiven && !keepDocSelection) {
            for (std::int32_t id : kBodyDisplayOrder) {
                if (!eph.BodyInMode(id)) continue;
                bool sb = IsSmallBody(id);
                bool st = IsFixStar(id);
                bool given = false;
                for (auto& s : smallBodies) given = given || (sb && bSmallBody1 - 1 + s.first == id);
                for (auto& s : stars) given = given || (st && bFixStar1 - 1 + s.first == id);
                if ((!sb && !st) || given) bodies.push_back(id);
            }
        }
        for (std::int32_t id : bodies) {
            // Every chosen body, given or default, is checked against the current mode before any
            // of its columns is selected.
            if (!eph.BodyInMode(id))
                throw EUsageError(
                    FormatMsg("--bodies: %s has no data in type %d (%s)",
                              {std::string(GenericBodyName(id)), type, std::string(EphModeCaption(type))}));
            // A small body needs its file; the message names the slot, e.g. slot 3 for bSmallBody1
            // + 2.
            if (IsSmallBody(id) && !eph.SmallBody(id)->Assigned) {
                const std::int32_t slot = id - bSmallBody1 + 1;
                throw EUsageError(FormatMsg("--bodies: small body %d needs --small-body %d=FILE.mvd", {slot, slot}));
            }
            // Without --columns every column that applies to the body is selected; given columns
            // are selected as they are, without that check.
            if (columns.empty()) {
                for (std::int32_t c = 0; c < kColumnCount; ++c)
                    if (eph.ColumnApplies(id, c)) eph.SetSelected(id, c, true);
            } else {
                for (std::int32_t c : columns) eph.SetSelected(id, c, true);
            }
        }
        for (std::int32_t g : globals) eph.SetGlobalSelected(g, true);
        // An empty list is an error only when the instants were set by an option; with the default
        // instants it is left to the run.
        if (!eph.DateTimeList().Count() && common.Instants != TCommonOptions::TInstants::Default)
            throw EUsageError("the list of instants is empty");
        const auto& list = eph.DateTimeList();
        // The list indices must fit the rows of the result table; an empty list skips this check.
        if (list.Count() > 0 && (list.FirstIndex() < kFirstRowIndex || list.LastIndex() > kLastRowIndex))
            throw EUsageError(FormatMsg("the list indices %d .. %d lie outside the result table (%d .. %d)",
                                        {list.FirstIndex(), list.LastIndex(), kFirstRowIndex, kLastRowIndex}));
    } catch (const EUsageError& e) {
        err << "mvcli table: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << e.what() << "\n";
        return 2;
    }

    // The run; a failure keeps the rows before the failing one.
    std::string failure;
    // lastGood is the last row written out: the list's last index after a full run, else the last
    // row the engine finished.
    std::int32_t lastGood = eph.DateTimeList().LastIndex();
    try {
        eph.Calculate();
    } catch (const EMiravelError& e) {
        failure = e.what();
        // The error text is kept and reported only after the output, so the rows before the
        // failure are still written.
        lastGood = eph.LastCalculatedIndex();
    } catch (const std::exception& e) {
        failure = e.what();
        lastGood = eph.LastCalculatedIndex();
    }

    if (gridFormat) {
        // The grid's texts, written by the desktop program's writers.
        try {
            // The grid takes only the rows up to lastGood, the same cut as the text formats.
            const TTextTable table = EngineTable(eph, lastGood);
            // The title is the document's file name without directory and extension, e.g. "Mars
            // 2030" for "plans/Mars 2030.mvd".
            const std::string title = common.DocFile.empty() ? std::string("Miravel Ephemeris")
                                                             : std::filesystem::path(common.DocFile).stem().string();
            const TTableFormat f = format == "xlsx" ? TTableFormat::Xlsx : TTableFormat::Html;
            if (outFile.empty())
                out << TableFileContents(table, f, title);
            else
                WriteTableFile(outFile, f, table, title);
        } catch (const EMiravelError& e) {
            // A writer error ends with 1 at once and is reported instead of any run failure.
            err << "mvcli table: " << e.what() << "\n";
            return 1;
        }
        // After a written grid a run failure is still reported and gives exit code 1.
        if (!failure.empty()) {
            err << failure << "\n";
            return 1;
        }
        return 0;
    }

    const auto dataCells = SelectedDataCells(eph);
    const auto globalCols = SelectedGlobalColumns(eph);
    const TDateTimeList& list = eph.DateTimeList();

    // The header follows the cell order of rowCells: index, date text, Julian day, the selected
    // global columns, then one "body:column" per selected body column.
    std::vector<std::string> header = {"index", "datetime", "jd"};
    for (std::int32_t g : globalCols) header.push_back(eph.GlobalColumnCaption(g));
    for (auto [b, c] : dataCells) header.push_back(eph.BodyName(b) + ":" + eph.ColumnCaption(c));

    // The table goes to the output stream, or with --out through a text in
    // memory to the file (replaced as a whole, never left half-written).
    std::ostringstream fileText;
    // With --out the whole table is first built in memory and written to the file in one step at
    // the end.
    std::ostream& dest = outFile.empty() ? out : fileText;

    // The cells of row k, handed to emit(text, number) one by one. The row's
    // instant in ET is taken once (the validity of every cell depends on it);
    // raw numbers are written into one reused buffer.
    std::string number;
    // emit receives a text and whether it is a number; the view may point into the reused buffer
    // number, so emit must use or copy it before returning.
    const auto rowCells = [&](std::int32_t k, auto&& emit) {
        // The row's instant in ET is computed once and used by every body cell of the row.
        const Extended jde = list.ItemET(k);
        number.clear();
        number += std::to_string(k);
        emit(number, true);
        emit(DateColumnText(list.Items(k), list.TimeShift(), list.ShowSeconds(), eph.DateTimeFmt), false);
        // The Julian day column is the list item itself, with eight decimals.
        emit(FloatToFixed(list.Items(k), 8), true);
        for (std::int32_t g : globalCols) {
            if (raw) {
                // In raw mode global column 2 is left empty on the first row and column 4 keeps
                // its text; every other global column is written as a number with 15 significant
                // digits.
                if (g == 2 && k == list.FirstIndex()) {
                    emit(std::string_view(), false);
                } else if (g == 4) {
                    emit(eph.GlobalCellText(g, k), false);
                } else {
                    number.clear();
                    AppendFloatToGeneral(number, eph.GlobalValue(g, k), 15);
                    emit(number, true);
                }
            } else {
                emit(eph.GlobalCellText(g, k), false);
            }
        }
        for (auto [b, c] : dataCells) {
            if (raw) {
                // HasValue, with the row's instant at hand.
                if (eph.ColumnApplies(b, c) && eph.BodyValidAt(b, jde)) {
                    number.clear();
                    AppendFloatToGeneral(number, eph.Value(b, c, k), 15);
                    emit(number, true);
                } else {
                    emit(std::string_view(), false);
                }
            } else {
                // The text form uses the same ET instant, so each cell text is made without
                // computing the instant again.
                emit(eph.CellTextAtET(b, c, k, jde), false);
            }
        }
    };

    if (format == "csv" || format == "tsv") {
        // Straight into a text buffer: the numbers need no quoting, the texts
        // only when they hold the separator, a quote or a line break.
        const char sep = format == "csv" ? ',' : '\t';
        // Written out in pieces of about 64 KB, whole rows each: a text of the
        // whole table would cost a page fault per 4 KB.
        constexpr std::size_t kPiece = std::size_t{64} << 10;
        std::string text;
        // The extra room for the header is an estimate of 32 characters per column.
        text.reserve(kPiece + header.size() * 32);
        for (std::size_t j = 0; j < header.size(); ++j) {
            if (j) text += sep;
            text += CsvField(header[j], sep);
        }
        text += '\n';
        try {
            for (std::int32_t k = list.FirstIndex(); k <= lastGood; ++k) {
                const std::size_t rowStart = text.size();
                bool first = true;
                try {
                    rowCells(k, [&](std::string_view cell, bool isNumber) {
                        if (!first) text += sep;
                        first = false;
                        // Numbers and texts without the separator, a quote, CR or LF are appended
                        // as they are; only the rest goes through CsvField for quoting.
                        if (isNumber || cell.find_first_of(sep == ',' ? "\",\r\n" : "\"\t\r\n") == std::string::npos)
                            text += cell;
                        else
                            text += CsvField(std::string(cell), sep);
                    });
                } catch (...) {
                    // Cutting back to the row's start keeps the buffer from ending in a partial
                    // line before the error goes on.
                    text.resize(rowStart);  // the failing row is left out
                    throw;
                }
                text += '\n';
                if (text.size() >= kPiece) {
                    dest.write(text.data(), static_cast<std::streamsize>(text.size()));
                    text.clear();
                }
            }
        } catch (const EMiravelError& e) {
            // A failure while writing the cells is reported only when the run itself did not
            // already fail; the rows before it stay in the output.
            if (failure.empty()) failure = e.what();
        }
        // The last piece, shorter than kPiece, is written after the loop, also when a row failed.
        dest.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        std::vector<std::vector<TCell>> rows;
        // The count is kept at zero when no row was calculated, e.g. a first index of 1 with
        // lastGood 0.
        rows.reserve(static_cast<std::size_t>(std::max(0, lastGood - list.FirstIndex() + 1)));
        try {
            for (std::int32_t k = list.FirstIndex(); k <= lastGood; ++k) {
                std::vector<TCell> row;
                row.reserve(header.size());
                // Raw: an empty cell is null in JSON (a stored number that is missing).
                rowCells(k, [&](std::string_view cell, bool isNumber) {
                    // In raw mode an empty cell is marked as a number, so the JSON writer can give
                    // it as null instead of an empty string.
                    row.push_back({std::string(cell), isNumber || (raw && cell.empty())});
                });
                rows.push_back(std::move(row));
            }
        } catch (const EMiravelError& e) {
            // As for CSV, the rows built before the failing one are still written.
            if (failure.empty()) failure = e.what();
        }
        WriteTable(dest, format, header, rows, {1});
    }
    if (!outFile.empty()) {
        const std::string data = fileText.str();
        // The file is replaced as a whole with the text built in memory; a write failure gives
        // exit code 1.
        if (!ReplaceFileContents(outFile, data.data(), data.size())) {
            err << "mvcli table: The file \"" << outFile << "\" could not be written.\n";
            return 1;
        }
    }
    // A failure of the run or of the cells is reported last, after the rows before it were
    // written, and gives exit code 1.
    if (!failure.empty()) {
        err << failure << "\n";
        return 1;
    }
    return 0;
}

}  // namespace mv::cli
