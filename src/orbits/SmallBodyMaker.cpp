// Small-body data files from osculating elements.
#include "orbits/SmallBodyMaker.hpp"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "orbits/OrbitIntegrator.hpp"
#include "orbits/PlanetTable.hpp"
#include "sources/DE404.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

constexpr double kArcsecPerRadian = 206264.80624709636;
// 0.01" seen from 1 AU, in AU, less 12% for the terms beyond the leading one
// and the planets' share of the jerk.
constexpr double kNodeTolerance = 0.0088 / kArcsecPerRadian;
// The error a file must keep (arcseconds at 1 AU): a chosen step that misses
// it (a close approach to a planet) is made finer once.
constexpr double kNodeLimit = 0.01;
constexpr double kMaxStepDays = 32.0;
// The step control's tolerance for a file: the integration then drifts from
// the exact solution by about 1e-10 AU per century (two-body test), far below
// the nodes' 0.01" (5e-8 AU at 1 AU).
constexpr Extended kFileTolerance = 1e-13L;
// Node intervals one file holds: 512 records of 1024 nodes sharing their ends.
constexpr long kMaxIntervals = static_cast<long>(kSBECMaxRecords) * (kSBECMaxNodes - 1);
// Beyond the span, the planet table reaches this far (the last record may
// end past the span by a node or two).
constexpr double kTableMargin = 2.0 * kMaxStepDays + 2.0;

std::string Num(double v, int digits = 10)
{
    std::ostringstream s;
    s << std::setprecision(digits) << v;
    return s.str();
}

std::string Fixed(double v, int decimals)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// The calendar date of a JD as "yyyy-mm-dd.dd" (TDB).
std::string DateOf(double jd)
{
    const TDateTimeRec d = JDToDateTime(jd, 0);
    const double dayFraction = std::fmod(jd + 0.5, 1.0);
    std::ostringstream s;
    s << d.Year << "-" << std::setw(2) << std::setfill('0') << d.Month << "-" << std::setw(2) << std::setfill('0')
      << d.Day << "." << std::setw(2) << std::setfill('0') << static_cast<int>(std::floor(dayFraction * 100.0));
    return s.str();
}

// The orbit classes in words (the small-body index filters by them).
std::string ClassText(const TOrbitalElements& el)
{
    // clang-format off
    static const std::pair<const char*, const char*> kClasses[] = {
        {"MBA", "Main-belt Asteroid"}, {"IMB", "Inner Main-belt Asteroid"}, {"OMB", "Outer Main-belt Asteroid"},
        {"MCA", "Mars-crossing Asteroid"}, {"AMO", "Amor Asteroid; NEO"}, {"APO", "Apollo Asteroid; NEO"},
        {"ATE", "Aten Asteroid; NEO"}, {"IEO", "Interior-Earth Object; NEO"}, {"TJN", "Jupiter Trojan"},
        {"CEN", "Centaur"}, {"TNO", "TNO"}, {"JFc", "Jupiter-family Comet"}, {"JFC", "Jupiter-family Comet"},
        {"HTC", "Halley-type Comet"}, {"ETc", "Encke-type Comet"}, {"CTc", "Chiron-type Comet"},
        {"COM", "Comet"}, {"PAR", "Parabolic Comet"}, {"HYP", "Hyperbolic Comet"},
    };
    // clang-format on
    std::string text = el.OrbitClass;
    for (const auto& [code, words] : kClasses)
        if (el.OrbitClass == code) text = words;
    if (!el.Comet && el.Number == 1) text = "Dwarf Planet; " + text;
    return text;
}

// The object id text (at most 19 characters).
std::string IdText(const TOrbitalElements& el)
{
    if (!el.Comet && el.Number > 0) return std::to_string(el.Number);
    return el.Designation.substr(0, 19);
}

std::string PerturberText(const TForceModel& m)
{
    std::string planets;
    bool any = false;
    for (int p = pMercury; p <= pPluto; ++p) any = any || m.Use[p];
    if (!any) return "the Sun alone (two-body motion)";
    std::string s = "the Sun (with its relativistic term), Mercury to Pluto with the Earth and the Moon apart";
    std::string asteroids;
    for (int p = pCeres; p <= pVesta; ++p)
        if (m.Use[p]) asteroids += std::string(asteroids.empty() ? "" : ", ") + PerturberName(p);
    if (!asteroids.empty()) s += ", and " + asteroids;
    return s;
}

TSBECHeader MakeHeader(const TOrbitalElements& el, const TForceModel& model, const std::string& planetSource,
                       double stepDays)
{
    TSBECHeader h;
    h.ObjectName = SmallBodyObjectName(el);
    h.ObjectType = el.Comet ? 1 : 0;
    h.ObjectID = el.Number;
    h.ObjectIDText = IdText(el);
    h.Origin = 10;
    h.CreationDate = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
    if (el.Comet) {
        h.NameDescription = "Comet " + el.FullName;
    } else {
        h.NameDescription = "Minor planet " + el.FullName;
        if (!el.Designation.empty()) h.NameDescription += ", provisional designation " + el.Designation;
    }
    std::string remarks = "Osculating elements of epoch JD " + Fixed(el.EpochJD, 1) + " TDB (" + DateOf(el.EpochJD) +
                          ")" + (el.OrbitId.empty() ? "" : ", orbit solution " + el.OrbitId) +
                          ", integrated numerically under " + PerturberText(model) + "; planets from " + planetSource +
                          ". Node step " + Num(stepDays, 8) + " days.";
    if (el.Comet) {
        remarks += " No non-gravitational forces.";
        if (el.K1Default) remarks += " K1 is not published for this comet: the usual 10 of the total-magnitude law.";
    } else if (!std::isfinite(el.G) && std::isfinite(el.H)) {
        remarks += " G is not published for this minor planet: the usual 0.15.";
    }
    h.Remarks = remarks;

    std::vector<std::string> lines;
    auto add = [&lines](const std::string& key, const std::string& value) { lines.push_back(key + " = " + value); };
    if (el.Comet) {
        if (std::isfinite(el.M1)) add("M1", Num(el.M1, 6));
        if (std::isfinite(el.K1)) add("K1", Num(el.K1, 6));
        if (std::isfinite(el.M2)) add("M2", Num(el.M2, 6));
        if (el.K1Default) add("K1NOTE", "K1 not published; 10 assumed (the usual default of the total-magnitude law)");
    } else {
        if (std::isfinite(el.H)) add("H", Num(el.H, 6));
        if (std::isfinite(el.H)) add("G", Num(std::isfinite(el.G) ? el.G : 0.15, 6));
        if (std::isfinite(el.H) && !std::isfinite(el.G)) add("GNOTE", "G not published; 0.15 assumed");
        if (std::isfinite(el.DiameterKm) && el.DiameterKm > 0) add("RAD", Num(el.DiameterKm / 2.0, 8));
        if (std::isfinite(el.Albedo) && el.Albedo > 0) add("ALBEDO", Num(el.Albedo, 6));
        if (std::isfinite(el.RotationHours) && el.RotationHours > 0) add("ROTPER", Num(el.RotationHours / 24.0, 8));
    }
    add("EPOCH", Fixed(el.EpochJD, 1));
    add("EC", Num(el.E, 16));
    add("QR", Num(el.Q, 16));
    if (el.E < 1.0) {
        const double a = el.Q / (1.0 - el.E);
        add("A", Num(a, 16));
        add("ADIST", Num(a * (1.0 + el.E), 16));
        const double n = std::sqrt(static_cast<double>(kGMSun)) / (a * std::sqrt(a)) * 180.0 / static_cast<double>(kPi);
        add("N", Num(n, 12));
        add("PER", Num(360.0 / n / 365.25, 12));
    }
    add("IN", Num(el.I, 16));
    add("OM", Num(el.Node, 16));
    add("W", Num(el.Peri, 16));
    if (el.HasPerihelionTime)
        add("TP", Fixed(el.PerihelionJD, 6) + " (" + DateOf(el.PerihelionJD) + ")");
    else
        add("MA", Num(el.MeanAnomaly, 16));
    if (!el.OrbitClass.empty()) add("CLASS", ClassText(el));
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kSBECDataLines); ++i)
        h.DataLines[i] = lines[i];

    h.Source =
        "JPL Small-Body Database elements, integrated by Miravel Ephemeris (epoch JD " + Fixed(el.EpochJD, 1) + " TDB)";
    h.Rights =
        "Elements: JPL Small-Body Database, NASA/JPL-Caltech. File: Miravel Ephemeris; free to copy and "
        "redistribute.";
    return h;
}

// Writes the nodes as data records of at most kSBECMaxNodes nodes sharing
// their boundary nodes; the last record holds the rest (at least 3 nodes).
std::vector<std::uint8_t> BuildFile(TSBECHeader h, double firstJD, std::int32_t stepSeconds,
                                    const std::vector<std::array<double, 6>>& nodes)
{
    const double step = stepSeconds / 86400.0;
    const std::size_t total = nodes.size();
    std::vector<std::vector<std::uint8_t>> records;
    h.RecordRange = {};
    std::size_t start = 0;
    int k = 0;
    while (start + 1 < total) {
        const std::size_t n = std::min<std::size_t>(kSBECMaxNodes, total - start);
        std::vector<TSBECNode> enc(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto& s = nodes[start + i];
            enc[i] = EncodeSBECNode({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, h.PositionScale, h.VelocityScale);
        }
        const double jd0 = firstJD + static_cast<double>(start) * step;
        h.RecordRange[static_cast<std::size_t>(k)] = {jd0, firstJD + static_cast<double>(start + n - 1) * step};
        records.push_back(EncodeSBECRecord(jd0, stepSeconds, static_cast<std::int32_t>(n), enc));
        start += n - 1;
        ++k;
    }
    h.RecordCount = k;
    h.JDStart = h.RecordRange[0][0];
    h.JDEnd = h.RecordRange[static_cast<std::size_t>(k - 1)][1];
    std::vector<std::uint8_t> file = EncodeSBECHeader(h);
    file.resize(kSBECRecordSize, 0);
    for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
    return file;
}

std::unique_ptr<TDEEphemeris> PlanetSource(const TSmallBodyRequest& r)
{
    if (!r.DEFile.empty()) return std::make_unique<TDExxx>(std::vector<std::string>{r.DEFile}, r.DEFile);
    if (r.DENumber != 0) return CreateDEFileSource(r.DENumber, r.DEDirectory);
    return std::make_unique<TDE404>();
}

bool UsesAsteroids(const TOrbitalElements& el, const TSmallBodyRequest& r)
{
    return r.Perturbers == TPerturbers::PlanetsAndAsteroids && !el.Comet;
}

// The span of the planet table an object needs: its file's span (with room
// for the last record) and its epoch.
void NeededSpan(const TOrbitalElements& el, const TSmallBodyRequest& r, double& lo, double& hi)
{
    lo = std::min(r.FromJD, el.EpochJD) - 1.0;
    hi = std::max(r.ToJD + kTableMargin, el.EpochJD + 1.0);
    if (UsesAsteroids(el, r)) {
        lo = std::min(lo, AsteroidPerturberEpoch() - 1.0);
        hi = std::max(hi, AsteroidPerturberEpoch() + 1.0);
    }
}

bool CheckRequest(const TSmallBodyRequest& r, std::string& error)
{
    if (!std::isfinite(r.FromJD) || !std::isfinite(r.ToJD) || !(r.FromJD < r.ToJD)) {
        error = "The span is empty: the start must lie before the end.";
        return false;
    }
    if (r.StepDays < 0.0 || !std::isfinite(r.StepDays) || (r.StepDays > 0.0 && r.StepDays * 86400.0 < 1.0) ||
        r.StepDays * 86400.0 > 2147483647.0) {
        error = "Invalid node step.";
        return false;
    }
    return true;
}

}  // namespace

std::string SmallBodyObjectName(const TOrbitalElements& el)
{
    if (el.Comet) return !el.FullName.empty() ? el.FullName : el.Designation;
    if (!el.Name.empty()) return el.Name;
    return !el.Designation.empty() ? el.Designation : el.FullName;
}

std::string SmallBodyFileName(const TOrbitalElements& el)
{
    return SBECFileNameOf(SmallBodyObjectName(el));
}

double ChooseNodeStep(const TOrbitalElements& el)
{
    // The largest jerk |d^3r/dt^3| = GM / r^3 sqrt(v^2 + 3 vr^2) along the conic.
    const double gm = static_cast<double>(kGMSun);
    const double e = el.E, q = el.Q, p = q * (1.0 + e);
    const double numax = e < 1.0 ? static_cast<double>(kPi) : std::acos(-1.0 / e) * 0.999;
    double jerk = 0.0;
    const int samples = 20000;
    for (int i = 0; i <= samples; ++i) {
        const double nu = numax * i / samples;
        const double r = p / (1.0 + e * std::cos(nu));
        const double vr = std::sqrt(gm / p) * e * std::sin(nu);
        const double vt = std::sqrt(gm / p) * (1.0 + e * std::cos(nu));
        const double j = gm / (r * r * r) * std::sqrt(vr * vr + vt * vt + 3.0 * vr * vr);
        jerk = std::max(jerk, j);
    }
    double h = std::cbrt(kNodeTolerance / (0.0625 * jerk));
    h = std::min(h, kMaxStepDays);
    h = std::floor(h * 1440.0) / 1440.0;  // whole minutes
    return std::max(h, 1.0 / 1440.0);
}

double MaxFileSpan(double stepDays)
{
    return static_cast<double>(kMaxIntervals) * stepDays;
}

std::shared_ptr<const TPlanetTable> MakePlanetTable(double fromJD, double toJD, const std::string& deFile,
                                                    std::string& error, const std::function<bool(double)>& progress)
{
    TSmallBodyRequest r;
    r.FromJD = fromJD;
    r.ToJD = toJD;
    r.DEFile = deFile;
    auto table = MakePlanetTable(r, fromJD, toJD, error);
    if (table && progress && !progress(1.0)) {
        error = "Cancelled.";
        return nullptr;
    }
    return table;
}

std::shared_ptr<const TPlanetTable> MakePlanetTable(const TSmallBodyRequest& request, double fromJD, double toJD,
                                                    std::string& error)
{
    try {
        double lo = fromJD, hi = toJD;
        if (request.Perturbers == TPerturbers::PlanetsAndAsteroids) {
            lo = std::min(lo, AsteroidPerturberEpoch() - 1.0);
            hi = std::max(hi, AsteroidPerturberEpoch() + 1.0);
        }
        return std::make_shared<const TPlanetTable>(PlanetSource(request), lo, hi);
    } catch (const std::exception& e) {
        error = ErrorWithCauses(e);
        return nullptr;
    }
}

bool MakeSmallBodyFile(const TOrbitalElements& elements, const TSmallBodyRequest& request, const std::string& outDir,
                       TSmallBodyResult& result, std::string& error,
                       const std::function<bool(double fraction)>& progress)
{
    if (!CheckRequest(request, error)) return false;
    double lo = 0.0, hi = 0.0;
    NeededSpan(elements, request, lo, hi);
    std::shared_ptr<const TPlanetTable> table;
    if (request.Perturbers != TPerturbers::None) {
        table = MakePlanetTable(request, lo, hi, error);
        if (!table) return false;
    }
    return MakeSmallBodyFile(elements, request, table, outDir, result, error, progress);
}

namespace {

// One run at the request's step (0: chosen per orbit). retryStep is set
// (and false returned with an empty error) when a chosen step missed the
// interpolation limit and a finer one fits the file.
bool MakeOnce(const TOrbitalElements& el, const TSmallBodyRequest& request,
              const std::shared_ptr<const TPlanetTable>& planets, const std::string& outDir, TSmallBodyResult& result,
              std::string& error, const std::function<bool(double fraction)>& progress, double& retryStep)
{
    retryStep = 0.0;
    if (!CheckRequest(request, error)) return false;
    const std::string objectName = SmallBodyObjectName(el);
    if (!(el.Q > 0.0) || !(el.E >= 0.0) || !std::isfinite(el.EpochJD)) {
        error = objectName + ": invalid orbital elements.";
        return false;
    }

    // Node step and count.
    double step = request.StepDays > 0.0 ? request.StepDays : ChooseNodeStep(el);
    const std::int32_t stepSeconds = static_cast<std::int32_t>(std::llround(step * 86400.0));
    step = stepSeconds / 86400.0;
    long intervals = static_cast<long>(std::ceil((request.ToJD - request.FromJD) / step - 1e-9));
    intervals = std::max(intervals, 2L);
    if (intervals % (kSBECMaxNodes - 1) == 1) ++intervals;  // the last record keeps 3 nodes
    if (intervals > kMaxIntervals) {
        std::ostringstream m;
        m << objectName << ": the span of " << Fixed((request.ToJD - request.FromJD) / 365.25, 1) << " years needs "
          << intervals << " node intervals at a step of " << Num(step, 6) << " days; a data file holds at most "
          << kMaxIntervals << " (" << Fixed(MaxFileSpan(step) / 365.25, 1)
          << " years at this step). Shorten the span or give a larger step.";
        error = m.str();
        return false;
    }
    const double firstJD = request.FromJD;
    const double lastJD = firstJD + static_cast<double>(intervals) * step;

    // Forces.
    TForceModel model;
    model.Planets = planets.get();
    model.Tolerance = kFileTolerance;
    // Without perturbers: two-body motion, without the relativistic term too.
    model.Relativity = request.Perturbers != TPerturbers::None;
    if (request.Perturbers != TPerturbers::None) {
        if (!planets) {
            error = "No planet table.";
            return false;
        }
        for (int p = pMercury; p <= pPluto; ++p) model.Use[p] = true;
        if (UsesAsteroids(el, request)) {
            for (int p = pCeres; p <= pVesta; ++p) model.Use[p] = true;
            // An asteroid does not perturb itself.
            if (el.Number == 1) model.Use[pCeres] = false;
            if (el.Number == 2) model.Use[pPallas] = false;
            if (el.Number == 4) model.Use[pVesta] = false;
        }
        const double lo = std::min(firstJD, el.EpochJD), hi = std::max(lastJD, el.EpochJD);
        if (!(lo >= planets->FromJD() && hi <= planets->ToJD())) {
            std::ostringstream m;
            m.precision(10);
            m << objectName << ": the integration from the epoch JD " << el.EpochJD << " over JD " << lo << " .. " << hi
              << " leaves the planet table (JD " << planets->FromJD() << " .. " << planets->ToJD() << ").";
            error = m.str();
            return false;
        }
        if (UsesAsteroids(el, request) && !planets->PrepareAsteroids(error)) return false;
    }

    // The state at the epoch and the integration, sampled at the nodes and
    // at the midpoints between them.
    TVector r0, v0;
    ConicState(el, kGMSun, r0, v0);
    const std::array<Extended, 6> x0{r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
    const Extended gm0 = 0.0L;
    const std::size_t nodeCount = static_cast<std::size_t>(intervals) + 1;
    std::vector<std::array<double, 6>> nodes(nodeCount);
    std::vector<std::array<double, 3>> mids(nodeCount - 1);
    const std::size_t samples = 2 * nodeCount - 1;
    std::size_t done = 0;
    bool cancelled = false;
    TIntegrationStats stats;
    const bool ok = IntegrateSamples(
        model, 1, x0.data(), &gm0, el.EpochJD, firstJD, step / 2.0, samples,
        [&](std::size_t k, const Extended* x) {
            if (k % 2 == 0) {
                for (int c = 0; c < 6; ++c) nodes[k / 2][static_cast<std::size_t>(c)] = static_cast<double>(x[c]);
            } else {
                for (int c = 0; c < 3; ++c) mids[k / 2][static_cast<std::size_t>(c)] = static_cast<double>(x[c]);
            }
            ++done;
            if (progress && done % 512 == 0 && !progress(static_cast<double>(done) / static_cast<double>(samples))) {
                cancelled = true;
                return false;
            }
            return true;
        },
        error, &stats);
    if (!ok) {
        if (!cancelled) error = objectName + ": " + error;
        return false;
    }

    // The interpolation error at the midpoints (the reader's three-point
    // formula around the nearer node, q = 0.5 or -0.5 at the ends).
    double worst = 0.0;
    for (std::size_t j = 0; j + 1 < nodeCount; ++j) {
        std::size_t e = std::clamp<std::size_t>(j, 1, nodeCount - 2);
        const double q = static_cast<double>(j) + 0.5 - static_cast<double>(e);
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double ym = nodes[e - 1][c], y0 = nodes[e][c], yp = nodes[e + 1][c];
            const double y = y0 + q * (yp - ym) / 2.0 + q * q * (yp - 2.0 * y0 + ym) / 2.0;
            d2 += (y - mids[j][c]) * (y - mids[j][c]);
        }
        worst = std::max(worst, std::sqrt(d2));
    }

    if (request.StepDays == 0.0 && worst * kArcsecPerRadian > kNodeLimit) {
        double finer = step * std::cbrt(kNodeTolerance / worst);
        finer = std::floor(finer * 1440.0) / 1440.0;
        if (finer >= 1.0 / 1440.0 && (request.ToJD - request.FromJD) / finer < static_cast<double>(kMaxIntervals) - 2) {
            retryStep = finer;
            error.clear();
            return false;
        }
    }

    // Scales: the largest distance and speed of the span, with a margin.
    double rmax = 0.0, vmax = 0.0;
    for (const auto& n : nodes) {
        rmax = std::max({rmax, std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])});
        vmax = std::max({vmax, std::fabs(n[3]), std::fabs(n[4]), std::fabs(n[5])});
    }
    TSBECHeader h = MakeHeader(el, model, planets ? planets->SourceName() : std::string("none"), step);
    h.PositionScale = std::floor(2147483000.0 / (rmax * 1.001));
    h.VelocityScale = std::floor(2147483000.0 / (vmax * 1.001));

    // Written under a temporary name, renamed when complete.
    const std::string fileName = SBECFileNameOf(objectName);
    fs::path dir = outDir.empty() ? fs::path(".") : fs::path(outDir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "The data directory " + dir.string() + " does not exist.";
        return false;
    }
    const fs::path target = dir / fileName;
    const fs::path temp = dir / ("." + fileName + "." + std::to_string(::getpid()) + ".part");
    try {
        const std::vector<std::uint8_t> bytes = BuildFile(h, firstJD, stepSeconds, nodes);
        WriteSBECFile(temp.string(), bytes);
    } catch (const std::exception& e) {
        fs::remove(temp, ec);
        error = objectName + ": " + e.what() + " (cannot write in the data directory " + dir.string() + ")";
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = objectName + ": cannot write " + target.string();
        return false;
    }
    result.FileName = fileName;
    result.ObjectName = objectName;
    result.FromJD = firstJD;
    result.ToJD = lastJD;
    result.StepDays = step;
    result.Nodes = static_cast<long>(nodeCount);
    result.InterpolationError = worst * kArcsecPerRadian;
    result.ClosestApproach = stats.ClosestApproach < 1e299 ? stats.ClosestApproach : 0.0;
    result.ClosestBody = stats.ClosestBody >= 0 ? PerturberName(stats.ClosestBody) : "";
    if (progress) progress(1.0);
    return true;
}

}  // namespace

bool MakeSmallBodyFile(const TOrbitalElements& el, const TSmallBodyRequest& request,
                       const std::shared_ptr<const TPlanetTable>& planets, const std::string& outDir,
                       TSmallBodyResult& result, std::string& error,
                       const std::function<bool(double fraction)>& progress)
{
    double retryStep = 0.0;
    if (MakeOnce(el, request, planets, outDir, result, error, progress, retryStep)) return true;
    if (retryStep == 0.0) return false;
    // A close approach to a planet: the nodes made finer once.
    TSmallBodyRequest finer = request;
    finer.StepDays = retryStep;
    return MakeOnce(el, finer, planets, outDir, result, error, progress, retryStep);
}

bool MakeSmallBodyFiles(const std::vector<const TOrbitalElements*>& elements, const TSmallBodyRequest& request,
                        const std::string& outDir, std::vector<TSmallBodyResult>& results, std::string& error,
                        const std::function<bool(double fraction)>& progress)
{
    results.clear();
    if (!CheckRequest(request, error)) return false;
    if (elements.empty()) return true;
    std::shared_ptr<const TPlanetTable> table;
    bool asteroids = false;
    if (request.Perturbers != TPerturbers::None) {
        double lo = request.FromJD, hi = request.ToJD;
        for (const TOrbitalElements* el : elements) {
            double a = 0.0, b = 0.0;
            NeededSpan(*el, request, a, b);
            lo = std::min(lo, a);
            hi = std::max(hi, b);
            asteroids = asteroids || UsesAsteroids(*el, request);
        }
        TSmallBodyRequest r = request;
        if (!asteroids) r.Perturbers = TPerturbers::Planets;
        table = MakePlanetTable(r, lo, hi, error);
        if (!table) return false;
    }
    // The asteroids' own integration counts as one object in the progress.
    const double total = static_cast<double>(elements.size()) + (asteroids ? 1.0 : 0.0);
    double base = 0.0;
    if (asteroids) {
        if (!table->PrepareAsteroids(error, [&](double f) { return !progress || progress(f / total); })) return false;
        base = 1.0;
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        TSmallBodyResult r;
        const double offset = base + static_cast<double>(i);
        if (!MakeSmallBodyFile(*elements[i], request, table, outDir, r, error,
                               [&](double f) { return !progress || progress((offset + f) / total); }))
            return false;
        results.push_back(r);
    }
    return true;
}

}  // namespace mv
