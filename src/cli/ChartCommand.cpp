// mvcli chart: the star chart of an ephemeris run written as a picture.
#include <QGuiApplication>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "cli/DocCommand.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "sources/SBECS.hpp"
#include "starchart/StarChart.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "store/Paths.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"

namespace mv::cli {

namespace {

const char* kChartHelp =
    "Usage: mvcli chart --out FILE [options]\n"
    "Draws the star chart of an ephemeris run: stars, constellations, deep-sky objects, the bodies\n"
    "at one instant of the list and their paths over the whole list.\n\n"
    "Picture:   --out FILE (.png, .jpg/.jpeg, .bmp)  --size WxH (default 1200x800, at most 16384 a side)\n"
    "           --fov DEG (field of view = picture height, 2 .. 180, default 60)\n"
    "Chart:     equatorial (default): --center RA_DEG,DEC_DEG | --center-body NAME, --epoch JD|YEAR\n"
    "           (a value below 10000 is a decimal year; default JD 2451544.5)\n"
    "           horizontal: --horizontal with --az DEG --alt DEG (default the zenith) | --center-body\n"
    "           NAME; --azimuth south|north (the convention of --az)\n"
    "Bodies:    --bodies LIST (sun moon mercury venus mars jupiter saturn uranus neptune pluto sb1..sb3;\n"
    "           default the Sun, the Moon and the planets)  --index N (the instant shown; default the\n"
    "           list's 0)  --no-paths (no paths over the list)  --small-body N=FILE.mvd\n"
    "Items:     --items LIST / --no-items LIST (names or numbers 0..60: stars names bayer flamsteed\n"
    "           faint-stars deep-sky open-clusters globular-clusters nebulae planetary-nebulae galaxies\n"
    "           galaxy-clusters boundaries constellation-names figures grid ecliptic legend and the\n"
    "           bodies)  --no-legend  --grid-mode 1|2|3 (horizontal: equatorial, horizontal, both)\n"
    "Catalogues: --catalog FILE (mv.db)  --faint FILE (faint.dat)  --deepsky FILE (deepsky.dat);\n"
    "           default the data directory's, the program directory's or the installed ones\n"
    "A document (--doc) with a star chart section draws the chart it describes; options override it.\n";

// The chart's series numbers of the bodies, built once on the first call. The numbers 2, 11, 12
// and 13 are absent, which matches the series skipped at 904.
const std::map<std::string, std::int32_t>& ChartBodyNames()
{
    static const std::map<std::string, std::int32_t> names = {
        {"sun", 10},   {"moon", 9},    {"mercury", 0}, {"venus", 1}, {"mars", 3}, {"jupiter", 4}, {"saturn", 5},
        {"uranus", 6}, {"neptune", 7}, {"pluto", 8},   {"sb1", 14},  {"sb2", 15}, {"sb3", 16}};
    return names;
}

std::string Lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Accepts a listed name (trimmed, any letter case) or the number of a listed body: "Mars" and "3"
// both give 3, while "2" is rejected.
std::int32_t ChartBodyArg(const std::string& option, const std::string& text)
{
    const std::string t = Lower(Trim(text));
    auto it = ChartBodyNames().find(t);
    if (it != ChartBodyNames().end()) return it->second;
    std::int32_t id = 0;
    if (TryStrToInt(t, id))
        for (const auto& [name, body] : ChartBodyNames())
            if (body == id) return id;
    throw EUsageError(option + ": '" + text + "' is not a body of the star chart");
}

// The negated range tests made by callers also reject a NaN returned here.
double NumberArg(const std::string& option, const std::string& text)
{
    Extended v = 0;
    if (!TryStrToFloat(Trim(text), v)) throw EUsageError(option + ": '" + text + "' is not a number");
    return static_cast<double>(v);
}

// A file of the chart: the given one, else dataDir/name, else the program
// directory's, else the installed one (empty when none exists).
std::string ChartFile(const std::string& given, const std::string& dataDir, const char* name)
{
    // An explicit file is returned without checking that it exists. So is dataDir/name, which
    // means --data-dir stops the search at that directory. A missing file is reported later by the
    // loader.
    if (!given.empty()) return given;
    std::error_code ec;
    if (!dataDir.empty()) return (std::filesystem::path(dataDir) / name).string();
    const std::filesystem::path user = DefaultProgramDirectory() / name;
    if (std::filesystem::is_regular_file(user, ec)) return user.string();
    const std::vector<std::filesystem::path> dirs = ReadOnlyDataDirectories();
    const std::filesystem::path installed = FindDataFile(dirs, name);
    if (!installed.empty()) return installed.string();
    // When no copy is found, the name under the first read-only directory is returned, or the bare
    // name if there is none.
    return dirs.empty() ? std::string(name) : (dirs.front() / name).string();
}

// The one QGuiApplication of the process; without a display the offscreen
// platform draws the text.
void EnsureGuiApplication()
{
    // Creates the application only once per process. Later calls return here.
    if (QGuiApplication::instance() != nullptr) return;
    // The platform's notes on the missing runtime directory of a session
    // without a desktop are no concern of a picture writer.
    static QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.startsWith(QLatin1String("QStandardPaths: "))) return;
            if (previous != nullptr) previous(type, context, message);
        });
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // The offscreen platform is chosen only when both DISPLAY and WAYLAND_DISPLAY are unset or
    // empty.
    if ((display == nullptr || *display == 0) && (wayland == nullptr || *wayland == 0))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // argc and argv are static because QGuiApplication keeps references to them for its whole
    // life. The application itself stays alive until the process exits.
    static int argc = 1;
    static char name[] = "mvcli";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

// Argument errors return 2, and so do errors while the document is loaded and the ephemeris is
// computed. A failure to create the engine or to write the picture returns 1.
int ChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TCommonOptions common;
    std::string outFile;
    int width = 1200, height = 800;
    double fov = 60;
    bool fovGiven = false;
    std::optional<std::pair<double, double>> center, horizontalCenter;
    std::optional<double> az, alt;
    std::string centerBody;
    std::optional<Extended> epoch;
    bool horizontal = false;
    std::optional<int> azimuthMode;
    std::vector<std::int32_t> bodies;
    bool bodiesGiven = false;
    std::optional<std::int32_t> index;
    bool paths = true;
    std::vector<std::pair<int, bool>> items;
    std::optional<int> gridMode;
    std::string catalogFile, faintFile, deepSkyFile;
    std::vector<std::pair<std::int32_t, std::string>> smallBodies;

    try {
        // ParseCommonOption advances i past what it consumes, hence the continue. The other
        // branches read their value through OptionValue and rely on the ++i at 812.
        for (std::size_t i = 0; i < args.size();) {
            const std::string& a = args[i];
            if (a == "--help") {
                out << kChartHelp << CommonOptionsHelp();
                return 0;
            }
            if (ParseCommonOption(args, i, common)) continue;
            if (a == "--out") {
                outFile = OptionValue(args, i);
            } else if (a == "--size") {
                // Lowered so that "1200X800" is accepted.
                const std::string v = Lower(OptionValue(args, i));
                const auto x = v.find('x');
                std::int32_t w = 0, h = 0;
                if (x == std::string::npos || !TryStrToInt(v.substr(0, x), w) || !TryStrToInt(v.substr(x + 1), h) ||
                    w < 1 || h < 1 || w > 16384 || h > 16384)
                    throw EUsageError("--size: expected WxH with 1 .. 16384 pixels a side, not '" + v + "'");
                width = w;
                height = h;
            } else if (a == "--fov") {
                fov = NumberArg(a, OptionValue(args, i));
                // Written as a negated range so that NaN is rejected too.
                if (!(fov >= 2 && fov <= 180)) throw EUsageError("--fov: the field of view lies in 2 .. 180 degrees");
                fovGiven = true;
            } else if (a == "--center") {
                const auto f = SplitList(OptionValue(args, i));
                if (f.size() != 2) throw EUsageError("--center: expected RA_DEG,DEC_DEG");
                const double ra = NumberArg(a, f[0]), dec = NumberArg(a, f[1]);
                if (!(ra >= 0 && ra <= 360) || !(dec >= -90 && dec <= 90))
                    throw EUsageError("--center: right ascension 0 .. 360, declination -90 .. 90 degrees");
                center = std::make_pair(ra, dec);
            } else if (a == "--center-body") {
                centerBody = OptionValue(args, i);
                // Only checked here. The name is resolved again at 939, after the ephemeris
                // exists.
                ChartBodyArg(a, centerBody);
            } else if (a == "--epoch") {
                const double v = NumberArg(a, OptionValue(args, i));
                // A value below 10000 is a decimal year (2000.0 goes through JDFromDecimalYear). A
                // larger value such as 2451544.5 is taken as a Julian date.
                epoch = v < 10000 ? JDFromDecimalYear(v) : static_cast<Extended>(v);
                if (!(*epoch >= MinJD && *epoch <= MaxJD))
                    throw EUsageError("--epoch: the epoch lies outside 3000 BC .. AD 3000");
            } else if (a == "--horizontal") {
                horizontal = true;
            } else if (a == "--az") {
                az = NumberArg(a, OptionValue(args, i));
            } else if (a == "--alt") {
                alt = NumberArg(a, OptionValue(args, i));
                if (!(*alt >= -90 && *alt <= 90)) throw EUsageError("--alt: the altitude lies in -90 .. 90 degrees");
            } else if (a == "--azimuth") {
                const std::string v = Lower(OptionValue(args, i));
                if (v != "south" && v != "north") throw EUsageError("--azimuth: south or north, not '" + v + "'");
                // north gives 1 and south gives 0 for SetAzimuthMode.
                azimuthMode = v == "north" ? 1 : 0;
            } else if (a == "--bodies") {
                // A later --bodies replaces an earlier one. Empty list entries are skipped, so an
                // empty value shows no body.
                bodiesGiven = true;
                bodies.clear();
                for (const auto& b : SplitList(OptionValue(args, i)))
                    if (!b.empty()) bodies.push_back(ChartBodyArg(a, b));
            } else if (a == "--index") {
                std::int32_t n = 0;
                const std::string v = OptionValue(args, i);
                if (!TryStrToInt(v, n)) throw EUsageError("--index: '" + v + "' is not a whole number");
                index = n;
            } else if (a == "--no-paths") {
                paths = false;
            } else if (a == "--items" || a == "--no-items") {
                for (const auto& name : SplitList(OptionValue(args, i))) {
                    // Entries are kept in order and applied after every default at 908, so
                    // "--items grid --no-items grid" ends with the grid off.
                    const int item = ChartItemByName(name);
                    if (item < 0) throw EUsageError(a + ": unknown item '" + name + "'");
                    items.emplace_back(item, a == "--items");
                }
            } else if (a == "--no-legend") {
                items.emplace_back(chartitem::Legend, false);
            } else if (a == "--grid-mode") {
                std::int32_t n = 0;
                const std::string v = OptionValue(args, i);
                if (!TryStrToInt(v, n) || n < 1 || n > 3) throw EUsageError("--grid-mode: 1, 2 or 3, not '" + v + "'");
                gridMode = n;
            } else if (a == "--catalog") {
                catalogFile = OptionValue(args, i);
            } else if (a == "--faint") {
                faintFile = OptionValue(args, i);
            } else if (a == "--deepsky") {
                deepSkyFile = OptionValue(args, i);
            } else if (a == "--small-body") {
                const std::string v = OptionValue(args, i);
                const auto eq = v.find('=');
                std::int32_t n = 0;
                // N picks small-body slot 1 to 3. The file is loaded only after the engine exists
                // (844).
                if (eq == std::string::npos || !TryStrToInt(v.substr(0, eq), n) || n < 1 || n > 3)
                    throw EUsageError("--small-body: expected N=FILE.mvd with N 1 .. 3");
                smallBodies.emplace_back(n, v.substr(eq + 1));
            } else {
                throw EUsageError("unknown option '" + a + "' (see mvcli chart --help)");
            }
            ++i;
        }
        if (outFile.empty()) throw EUsageError("--out FILE is required");
        // The extension is compared in lower case, so ".PNG" is accepted.
        const std::string ext = Lower(std::filesystem::path(outFile).extension().string());
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".bmp")
            throw EUsageError("--out: the picture type follows the extension: .png, .jpg, .jpeg or .bmp");
        // Azimuth and altitude only make sense for the horizontal chart. Explicit coordinates and
        // a centre body are mutually exclusive.
        if ((az.has_value() || alt.has_value()) && !horizontal) throw EUsageError("--az and --alt need --horizontal");
        if (center && horizontal) throw EUsageError("--center is for equatorial charts; use --az and --alt");
        if (center && !centerBody.empty()) throw EUsageError("--center and --center-body exclude each other");
    } catch (const EUsageError& e) {
        err << "mvcli chart: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << "mvcli chart: " << e.what() << "\n";
        return 2;
    }

    std::unique_ptr<TEphemeris> engine;
    try {
        engine = std::make_unique<TEphemeris>(404, common.DataDir);
    } catch (const EMiravelError& e) {
        err << "mvcli chart: " << e.what() << "\n";
        return 1;
    }
    TEphemeris& eph = *engine;
    TStarChart chart;
    chart.DrawingEnabled = false;
    bool docHasChart = false;
    try {
        // A document is loaded into the engine first, so that the common options applied next
        // override it.
        const bool fromDoc = !common.DocFile.empty();
        if (fromDoc) LoadDocumentIntoEngine(common.DocFile, eph, common.DataDir, err);
        ApplyCommonOptions(common, eph);
        // Slot 1 maps to bSmallBody1, slot 3 to bSmallBody1 + 2. A file that does not load is a
        // usage error.
        for (auto& [slot, file] : smallBodies) {
            TSBEC* sb = eph.SmallBody(bSmallBody1 - 1 + slot);
            sb->Load(file);
            if (!sb->Assigned) throw EUsageError("--small-body: '" + file + "' is not a readable small-body file");
        }
        if (azimuthMode) eph.SetAzimuthMode(*azimuthMode);
        // --horizontal sets the same mode that 931 tests. Without it, the equatorial mode is set
        // unless a document already left a mode the chart can use.
        if (horizontal)
            eph.SetEphMode(6);
        else if (!fromDoc || !TStarChart::ChartAvailable(eph))
            eph.SetEphMode(3);
        // If the chart still cannot use the ephemeris, the difference mode and refraction are
        // switched off.
        if (!TStarChart::ChartAvailable(eph)) {
            eph.SetDiffMode(0);
            eph.SetRefraction(0);
        }
        // The default list holds the Sun, the Moon and the planets, in the numbering of
        // ChartBodyNames.
        if (!bodiesGiven) bodies = {10, 9, 0, 1, 3, 4, 5, 6, 7, 8};
        for (std::int32_t b : bodies)
            if (IsSmallBody(b) && !eph.SmallBody(b)->Assigned)
                throw EUsageError(FormatMsg("--bodies: %s is not computed (no small-body file; see --small-body)",
                                            {std::string(GenericBodyName(b))}));
        // The positions of every shown body, and of the Sun and the Moon for
        // the Moon's phase and the Earth's shadow.
        for (std::int32_t b = 0; b < kBodyCount; ++b)
            for (std::int32_t c = 0; c < kColumnCount; ++c) eph.SetSelected(b, c, false);
        // The Moon (9) and the Sun (10) are always computed, even when not shown. Only columns 0
        // to 2 are selected for each body.
        std::vector<std::int32_t> computed = bodies;
        computed.push_back(9);
        computed.push_back(10);
        for (std::int32_t b : computed)
            for (std::int32_t c = 0; c < 3; ++c) eph.SetSelected(b, c, true);
        eph.Calculate();

        if (fromDoc) {
            TFreeBase store;
            store.SetFileName(common.DocFile);
            store.SetOpenFlag(TFBOpenFlag::ReadOnly);
            // Only a chart the document shows: a section without data would
            // give every colour its missing-key default.
            if (store.Open()) {
                // A section without HasData set to 1 is ignored, and the chart keeps its own
                // defaults.
                if (store.ReadInteger(std::string(docsec::StarChart) + "\\HasData", 0) == 1)
                    docHasChart = chart.LoadFromDocument(store, docsec::StarChart);
                store.Close();
            }
        }
    } catch (const EUsageError& e) {
        err << "mvcli chart: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << "mvcli chart: " << e.what() << "\n";
        return 2;
    }

    const TDateTimeList& list = eph.DateTimeList();
    // Without --index, the instant is 0 if the list's indices include it, otherwise the first
    // index. For indices 5 .. 9 that is 5, and for -3 .. 3 it is 0.
    const std::int32_t shown = index.value_or(list.FirstIndex() <= 0 && list.LastIndex() >= 0 ? 0 : list.FirstIndex());
    if (shown < list.FirstIndex() || shown > list.LastIndex()) {
        err << "mvcli chart: --index: " << shown << " lies outside the list's indices " << list.FirstIndex() << " .. "
            << list.LastIndex() << "\n";
        return 2;
    }

    // The application must exist before the chart is attached and rendered, since drawing text
    // needs it.
    EnsureGuiApplication();
    chart.AttachEphemeris(&eph);
    // Sets the flags of the bodies in ChartBodyNames only. A document's own choice of bodies is
    // kept unless --bodies was given.
    for (std::int32_t b = 0; b < kChartSeriesCount; ++b)
        if (b <= 16 && b != 2 && b != 11 && b != 12 && b != 13 && (bodiesGiven || !docHasChart))
            chart.SetItemFlag(b, std::find(bodies.begin(), bodies.end(), b) != bodies.end());
    // Galaxy clusters stay off unless a document chart asks for them. --items can still switch
    // them on at 908.
    if (!docHasChart) chart.SetItemFlag(chartitem::GalaxyClusters, false);
    for (const auto& [item, on] : items) chart.SetItemFlag(item, on);
    if (gridMode) chart.GridMode = *gridMode;

    // Catalogues: what is missing is reported and left out.
    const std::string dbFile = ChartFile(catalogFile, common.DataDir, "mv.db");
    // A catalogue that fails to load is reported and left out. The chart is drawn without it.
    std::string why;
    if (!chart.LoadStars(dbFile, 1, &why)) err << "mvcli chart: no bright stars: " << why << "\n";
    chart.FaintStarFile = ChartFile(faintFile, common.DataDir, "faint.dat");
    chart.DeepSkyFile = ChartFile(deepSkyFile, common.DataDir, "deepsky.dat");
    // Faint stars are drawn only from a radius of 6000 pixels on (90 degrees).
    const bool faintShown = std::lrint(90.0 * height / fov) >= 6000 || docHasChart;
    if (chart.ItemFlag(chartitem::Stars) && chart.ItemFlag(chartitem::FaintStars) && faintShown &&
        !chart.LoadFaintStars())
        err << "mvcli chart: no faint stars: " << chart.FaintStarFile << " is missing or not a faint-star file\n";
    if (chart.ItemFlag(chartitem::DeepSky) && !chart.LoadDeepSkyObjects())
        err << "mvcli chart: no deep-sky objects: " << chart.DeepSkyFile << " is missing or not a deep-sky file\n";

    // The chart: paths, epoch, instant, view.
    chart.FillPaths();
    // Without a document chart, paths are shown for every series. A document's own settings are
    // kept otherwise, and --no-paths clears them all.
    for (auto& s : chart.Series()) s.ShowPositions = s.ShowPositions || (paths && !docHasChart);
    if (!paths)
        for (auto& s : chart.Series()) s.ShowPositions = false;
    // The epoch is the document's or the default. A horizontal chart uses the shown instant
    // instead, and --epoch overrides both.
    Extended chartEpoch = docHasChart ? chart.Epoch() : kChartDefaultEpoch;
    if (horizontal || eph.EphMode() == 6) chartEpoch = list.Items(shown);
    if (epoch) chartEpoch = *epoch;
    chart.SetEpoch(chartEpoch);
    if (!fovGiven && docHasChart) fov = chart.ViewAngle();
    // Applies the field of view while keeping the current centre, before the time index and the
    // centring below.
    chart.SetView(fov, chart.ViewLatitude(), chart.ViewLongitude());
    chart.InvalidateTimeIndex();
    chart.SetTimeIndex(shown);
    // The centre comes from the first of these that applies: --center-body, --center, the
    // horizontal --alt/--az (default the zenith, 90 and 0), the document's held body, the first
    // listed body (or 3 when the list is empty), and finally 0, 0.
    if (!centerBody.empty()) {
        const std::int32_t b = ChartBodyArg("--center-body", centerBody);
        if (!chart.CenterOnBody(b)) {
            err << "mvcli chart: --center-body: " << centerBody << " has no position at the instant shown\n";
            return 2;
        }
    } else if (center) {
        chart.SetView(fov, center->second, center->first);
    } else if (chart.Horizontal()) {
        chart.SetView(fov, alt.value_or(90.0), az.value_or(0.0));
    } else if (docHasChart) {
        if (chart.HoldCentered) chart.CenterOnBody(chart.CenteredBody);
    } else if (!chart.CenterOnBody(bodies.empty() ? 3 : bodies.front())) {
        chart.SetView(fov, 0, 0);
    }

    const QImage image = chart.RenderImage(QSize(width, height));
    QImageWriter writer(QString::fromStdString(outFile));
    const std::string ext = Lower(std::filesystem::path(outFile).extension().string());
    // The format follows the extension already checked at 816. JPEG is written at quality 100.
    writer.setFormat(ext == ".png" ? "png" : ext == ".bmp" ? "bmp" : "jpeg");
    if (ext == ".jpg" || ext == ".jpeg") writer.setQuality(100);
    // A failed write returns 1 with the writer's own reason.
    if (!writer.write(image)) {
        err << "mvcli chart: cannot write " << outFile << ": " << writer.errorString().toStdString() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace mv::cli
