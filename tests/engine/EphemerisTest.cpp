// TEphemeris: creation and captions, setters (comparison, obsolete mark,
// events), selections, the run (events, progress, empty list, rejected list,
// failure at a row), validity and applicability, differences and their
// normalisation, global columns, and end-to-end values against outside
// references:
//  - libswe / swetest (Swiss Ephemeris 2.10.03, Debian): data/apparent_moshier.txt and
//    data/apparent_jpl.txt (tools/refdata/make_apparent_refs.c), data/ecliptic_swetest.txt
//    (tools/refdata/make_engine_refs.py), data/horizontal_swetest.txt
//    (tools/refdata/make_horizontal_refs.py);
//  - Meeus, Astronomical Algorithms (2nd ed.): examples 31.a, 41.a, 48.a, 53.a.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/FixStar.hpp"
#include "sources/LunarTheory.hpp"
#include "sources/SBECS.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"

using namespace mv;

namespace {

constexpr Extended kDeg = kPi / 180.0L;

std::unique_ptr<TEphemeris> NewEngine()
{
    return std::make_unique<TEphemeris>(404, "");
}

// Replaces the engine's list by the given JDs (in ET when et), in this order.
void SetList(TEphemeris& e, const std::vector<Extended>& jds, bool et = true, bool sort = true)
{
    TDateTimeList& l = e.DateTimeList();
    l.Clear();
    l.SetSort(sort);
    e.SetUseET(et ? 1 : 0);
    for (Extended jd : jds) l.Add(jd);
}

// Angle difference a - b in degrees, wrapped into -180 .. 180.
Extended AngleDiff(Extended a, Extended b)
{
    Extended d = std::fmod(a - b, 360.0L);
    if (d > 180.0L) d -= 360.0L;
    if (d < -180.0L) d += 360.0L;
    return d;
}

// Separation in arcseconds of two (lon, lat) in degrees.
Extended SepArcsec(Extended lon1, Extended lat1, Extended lon2, Extended lat2)
{
    const Extended c = std::sin(lat1 * kDeg) * std::sin(lat2 * kDeg) +
                       std::cos(lat1 * kDeg) * std::cos(lat2 * kDeg) * std::cos((lon1 - lon2) * kDeg);
    const Extended dl = AngleDiff(lon1, lon2) * std::cos(lat1 * kDeg), db = lat1 - lat2;
    // small-angle form where it is more accurate
    if (c > 0.9999L) return std::sqrt(dl * dl + db * db) * 3600.0L;
    return std::acos(std::min(1.0L, c)) / kDeg * 3600.0L;
}

std::string DataPath(const char* name)
{
    return std::string(MV_TEST_DIR) + "/data/" + name;
}

// Lines of a data file after its "[...] n" header.
std::vector<std::string> DataLines(const char* name)
{
    std::ifstream f(DataPath(name));
    EXPECT_TRUE(f.good()) << name;
    std::vector<std::string> lines;
    std::string line;
    bool body = false;
    while (std::getline(f, line)) {
        if (!body) {
            body = !line.empty() && line[0] == '[';
            continue;
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Restores the process-wide correction switches that a run pushes.
struct TCorrectionGuard {
    TPlanetCorrectionSwitches Planets = PlanetCorrectionSwitches();
    bool Moon = MoonCorrectionSwitch();
    ~TCorrectionGuard()
    {
        PlanetCorrectionSwitches() = Planets;
        SetMoonCorrectionSwitch(Moon);
    }
};

// Event recorder.
struct TEvents {
    std::vector<std::string> Log;
    std::vector<int> Progress;
    void Attach(TEphemeris& e)
    {
        e.OnNeedRecalculation = [this](TEphemeris&) { Log.push_back("need"); };
        e.OnStartCalculation = [this](TEphemeris&) { Log.push_back("start"); };
        e.OnStopCalculation = [this](TEphemeris&) { Log.push_back("stop"); };
        e.OnProgress = [this](TEphemeris& s) {
            Log.push_back("progress");
            Progress.push_back(s.Progress());
        };
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(Log.begin(), Log.end(), what)); }
};

}  // namespace

// ---- creation, names and captions ------------------------------------------------

TEST(Ephemeris, CreationDefaults)
{
    auto e = NewEngine();
    EXPECT_EQ(e->DENumber(), 404);
    EXPECT_EQ(e->FirstJD(), 625673.5L);
    EXPECT_EQ(e->LastJD(), 2816787.5L);
    EXPECT_TRUE(e->NeedsRecalculation());
    const TDateTimeList& l = e->DateTimeList();
    EXPECT_EQ(l.Count(), 101);
    EXPECT_EQ(l.FirstIndex(), -50);
    EXPECT_EQ(l.LastIndex(), 50);
    EXPECT_EQ(l.Items(-50), 2451544.5L - 50);
    EXPECT_EQ(l.Items(50), 2451544.5L + 50);
    EXPECT_FALSE(l.UseET());
    EXPECT_EQ(e->EphMode(), 0);
    EXPECT_EQ(e->DiffMode(), 0);
    EXPECT_EQ(e->MagMode(), 1);
    EXPECT_EQ(e->MoonCorrection(), 1);
    EXPECT_EQ(e->CorrectionMode(), 1);
    EXPECT_EQ(e->DeltaTFmt, 1);
    EXPECT_EQ(e->MoonDistFmt, 1);
    EXPECT_EQ(e->LocalCalendarObject(), nullptr);
    EXPECT_EQ(e->Observer().Place(), "Berlin (Germany)");
    for (int b = 0; b < kBodyCount; ++b)
        for (int c = 0; c < kColumnCount; ++c) {
            EXPECT_FALSE(e->IsSelected(b, c));
            EXPECT_EQ(e->Value(b, c, 0), 0.0L);
        }
    for (int i = 0; i < kGlobalColumnCount; ++i) EXPECT_FALSE(e->IsGlobalSelected(i));
    EXPECT_NE(e->FixedStar(17), nullptr);
    EXPECT_EQ(e->FixedStar(16), nullptr);
    EXPECT_NE(e->SmallBody(14), nullptr);
    EXPECT_EQ(e->SmallBody(17), nullptr);
}

TEST(Ephemeris, OtherSourcesCannotBeSetUp)
{
    for (int de : {0, 200, 202, 403, 405, 406, 999, -1}) {
        try {
            TEphemeris e(de, "");
            ADD_FAILURE() << de;
        } catch (const EMiravelError& ex) {
            EXPECT_STREQ(ex.what(), "Could not initialize ephemeris.") << de;
        }
    }
}

TEST(Ephemeris, NamesCaptionsAndSets)
{
    auto e = NewEngine();
    EXPECT_EQ(e->BodyName(10), "Sun");
    EXPECT_EQ(e->BodyName(2), "EMB");
    EXPECT_EQ(e->BodyName(13), "Earth");
    EXPECT_EQ(e->BodyName(14), "not assigned");
    EXPECT_EQ(e->BodyName(17), e->FixedStar(17)->Name());
    EXPECT_EQ(GenericBodyName(15), "Small Body");
    EXPECT_EQ(GenericBodyName(19), "Fixstar");
    EXPECT_EQ(GenericBodyName(20), "");

    EXPECT_EQ(EphModeCaption(6), "hor. topocentric");
    EXPECT_EQ(EphModeListCaption(8), "osculating lunar orbital elements");
    EXPECT_EQ(EphModeTitle(9), "Lunar libration");
    EXPECT_EQ(DiffModeCaption(4), "positive diff. (interval)");
    EXPECT_EQ(DiffModeLongCaption(3), "Differences (per interval)");

    struct Case {
        int mode, col;
        const char* caption;
    };
    const Case cases[] = {{0, 0, "longitude"},
                          {1, 0, "right asc."},
                          {1, 1, "declination"},
                          {0, 10, ""},
                          {0, 9, "orbital vel."},
                          {2, 9, "elongation"},
                          {2, 10, "mean elon."},
                          {3, 9, ""},
                          {3, 10, "con."},
                          {4, 0, "longitude"},
                          {5, 1, "declination"},
                          {6, 0, "azimuth"},
                          {6, 1, "altitude"},
                          {6, 3, ""},
                          {7, 2, "mean lon."},
                          {7, 3, "lon. of. peri."},
                          {8, 2, ""},
                          {8, 4, "lon. asc. node"},
                          {9, 5, "col (sun)"},
                          {9, 6, "PA limb"},
                          {9, 7, ""},
                          {2, 11, "ang. sep."}};
    for (const Case& c : cases) EXPECT_EQ(ColumnCaptionOf(c.mode, c.col), c.caption) << c.mode << "/" << c.col;
    EXPECT_THROW(e->ColumnCaption(12), EMiravelError);
    EXPECT_THROW(e->ColumnCaption(-1), EMiravelError);

    const std::set<int> helio = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19};
    const std::set<int> geo = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19};
    const std::set<int> mean = {0, 1, 3, 4, 5, 6, 7, 9, 13};
    for (int m = 0; m < kEphModeCount; ++m)
        for (int id = 0; id < kBodyCount; ++id) {
            const bool expected = m <= 1 ? helio.count(id) : m <= 6 ? geo.count(id) : m == 7 ? mean.count(id) : id == 9;
            EXPECT_EQ(BodyInSet(AvailableBodiesOf(m), id), expected) << m << "/" << id;
        }
    EXPECT_EQ(kBodyDisplayOrder.front(), 10);
    EXPECT_EQ(kBodyDisplayOrder[4], 13);
    EXPECT_EQ(kBodyDisplayOrder[5], 9);
    EXPECT_EQ(kBodyDisplayOrder.back(), 19);
}

// ---- setters ---------------------------------------------------------------------------

TEST(Ephemeris, SettersCompareStoreAndMarkObsolete)
{
    TCorrectionGuard guard;
    auto e = NewEngine();
    e->DateTimeList().CreateList(1, 1, 1.0L, 2451544.5L);
    e->Calculate();
    ASSERT_FALSE(e->NeedsRecalculation());
    TEvents ev;
    ev.Attach(*e);

    using Setter = void (TEphemeris::*)(std::int32_t);
    using Getter = std::uint8_t (TEphemeris::*)() const;
    struct Case {
        const char* name;
        Setter set;
        Getter get;
        int other;
    };
    const Case cases[] = {
        {"EphMode", &TEphemeris::SetEphMode, &TEphemeris::EphMode, 3},
        {"DiffMode", &TEphemeris::SetDiffMode, &TEphemeris::DiffMode, 2},
        {"Nutation", &TEphemeris::SetNutation, &TEphemeris::Nutation, 1},
        {"EquinoxJ2000", &TEphemeris::SetEquinoxJ2000, &TEphemeris::EquinoxJ2000, 1},
        {"AzimuthMode", &TEphemeris::SetAzimuthMode, &TEphemeris::AzimuthMode, 1},
        {"MagMode", &TEphemeris::SetMagMode, &TEphemeris::MagMode, 2},
        {"MoonCorrection", &TEphemeris::SetMoonCorrection, &TEphemeris::MoonCorrection, 0},
        {"CorrectionMode", &TEphemeris::SetCorrectionMode, &TEphemeris::CorrectionMode, 2},
        {"Refraction", &TEphemeris::SetRefraction, &TEphemeris::Refraction, 1},
        {"RefObject", &TEphemeris::SetRefObject, &TEphemeris::RefObject, 9},
        {"UseET", &TEphemeris::SetUseET, &TEphemeris::UseET, 1},
    };
    for (const Case& c : cases) {
        e->SetNeedsRecalculation(false);
        ev.Log.clear();
        const int old = ((*e).*c.get)();
        ((*e).*c.set)(old);  // same value: nothing happens
        EXPECT_FALSE(e->NeedsRecalculation()) << c.name;
        EXPECT_TRUE(ev.Log.empty()) << c.name;
        ((*e).*c.set)(c.other);
        EXPECT_EQ(((*e).*c.get)(), c.other) << c.name;
        EXPECT_TRUE(e->NeedsRecalculation()) << c.name;
        EXPECT_EQ(ev.Count("need"), 1) << c.name;
    }
    EXPECT_TRUE(e->DateTimeList().UseET());

    // The correction setters switch the process-wide corrections.
    e->SetMoonCorrection(1);
    EXPECT_TRUE(MoonCorrectionSwitch());
    e->SetMoonCorrection(0);
    EXPECT_FALSE(MoonCorrectionSwitch());
    e->SetCorrectionMode(0);
    const TPlanetCorrectionSwitches s0 = PlanetCorrectionSwitches();
    EXPECT_TRUE(s0.Mercury && s0.EMB && s0.Mars);
    EXPECT_FALSE(s0.Jupiter || s0.Uranus || s0.Neptune || s0.Pluto);
    e->SetCorrectionMode(1);
    const TPlanetCorrectionSwitches s1 = PlanetCorrectionSwitches();
    EXPECT_TRUE(s1.Mercury && s1.EMB && s1.Mars && s1.Jupiter && s1.Uranus && s1.Neptune && s1.Pluto);
    e->SetMoonCorrection(1);

    // Refused values leave the engine unchanged and fire nothing.
    e->SetNeedsRecalculation(false);
    ev.Log.clear();
    EXPECT_THROW(e->SetEphMode(10), EMiravelError);
    EXPECT_THROW(e->SetEphMode(-1), EMiravelError);
    EXPECT_THROW(e->SetDiffMode(5), EMiravelError);
    EXPECT_THROW(e->SetRefObject(20), EMiravelError);
    EXPECT_THROW(e->SetLocalCalendar(9), EMiravelError);
    EXPECT_EQ(e->EphMode(), 3);
    EXPECT_EQ(e->DiffMode(), 2);
    EXPECT_EQ(e->RefObject(), 9);
    EXPECT_FALSE(e->NeedsRecalculation());
    EXPECT_TRUE(ev.Log.empty());

    // The local calendar: a new object, obsolete without the event.
    e->SetLocalCalendar(5);
    ASSERT_NE(e->LocalCalendarObject(), nullptr);
    EXPECT_EQ(e->LocalCalendar(), 5);
    EXPECT_EQ(e->GlobalColumnCaption(4), e->LocalCalendarObject()->Name());
    EXPECT_TRUE(e->NeedsRecalculation());
    EXPECT_TRUE(ev.Log.empty());
    e->SetLocalCalendar(0);
    EXPECT_EQ(e->LocalCalendarObject(), nullptr);
    EXPECT_EQ(e->GlobalColumnCaption(4), "");

    // Plain accessors and selections.
    e->SetNeedsRecalculation(false);
    e->AngleFmt = 1;
    e->SetSelected(10, 0, true);
    e->SetGlobalSelected(3, true);
    EXPECT_TRUE(e->IsSelected(10, 0));
    EXPECT_TRUE(e->IsGlobalSelected(3));
    EXPECT_FALSE(e->IsSelected(255, 0));
    EXPECT_FALSE(e->NeedsRecalculation());
    EXPECT_THROW(e->SetSelected(20, 0, true), EMiravelError);
    EXPECT_THROW(e->SetSelected(0, 12, true), EMiravelError);
    EXPECT_THROW(e->SetGlobalSelected(16, true), EMiravelError);

    e->SetDataDir("/tmp/mvdata");
    EXPECT_EQ(e->DataDir(), "/tmp/mvdata");
    EXPECT_EQ(e->SmallBody(15)->DataDir(), "/tmp/mvdata/");
}

// ---- the run ---------------------------------------------------------------------------

TEST(Ephemeris, RunEventsAndProgress)
{
    auto e = NewEngine();
    TEvents ev;
    ev.Attach(*e);
    const int runs = e->RunCount();
    e->Calculate();  // the default list of 101 days
    EXPECT_EQ(e->RunCount(), runs + 1);
    EXPECT_FALSE(e->NeedsRecalculation());
    EXPECT_EQ(e->Progress(), 0);
    ASSERT_GE(ev.Log.size(), 4u);
    EXPECT_EQ(ev.Log[0], "progress");
    EXPECT_EQ(ev.Log[1], "start");
    EXPECT_EQ(ev.Log.back(), "stop");
    EXPECT_EQ(ev.Count("need"), 0);
    EXPECT_LE(ev.Count("progress"), 101);
    // Each reported percentage differs from the one before, and the last one is 0.
    for (std::size_t k = 1; k < ev.Progress.size(); ++k) EXPECT_NE(ev.Progress[k], ev.Progress[k - 1]);
    EXPECT_EQ(ev.Progress.back(), 0);
    EXPECT_EQ(*std::max_element(ev.Progress.begin(), ev.Progress.end()), 99);
    // Every row of the type's set was computed: the Earth at 1 AU, Pluto's vector.
    for (int k = -50; k <= 50; ++k) {
        EXPECT_NEAR(static_cast<double>(e->Value(13, 2, k)), 1.0, 0.02);
        EXPECT_GT(std::fabs(e->VectorValue(8, 0, k)), 1.0L);
    }
    // Outside the list the table holds zeros.
    EXPECT_EQ(e->Value(13, 2, 51), 0.0L);
    EXPECT_FALSE(e->HasValue(13, 2, 51));
}

TEST(Ephemeris, EmptyListGetsOneRow)
{
    auto e = NewEngine();
    e->DateTimeList().Clear();
    e->Calculate();
    ASSERT_EQ(e->DateTimeList().Count(), 1);
    EXPECT_EQ(e->DateTimeList().FirstIndex(), 0);
    EXPECT_EQ(e->DateTimeList().Items(0), 2451544.5L);
    EXPECT_NE(e->Value(0, 0, 0), 0.0L);
    EXPECT_TRUE(e->HasValue(0, 0, 0));
}

TEST(Ephemeris, IndexErrors)
{
    auto e = NewEngine();
    for (int idx : {1025, -1025}) {
        EXPECT_THROW(e->Value(0, 0, idx), EMiravelError);
        EXPECT_THROW(e->VectorValue(0, 0, idx), EMiravelError);
    }
    try {
        e->Value(0, 0, 1025);
        ADD_FAILURE();
    } catch (const EMiravelError& ex) {
        EXPECT_STREQ(ex.what(), "Index out of range.");
    }
    EXPECT_THROW(e->Value(0, 12, 0), EMiravelError);
    EXPECT_THROW(e->Value(0, -1, 0), EMiravelError);
    EXPECT_THROW(e->VectorValue(0, 3, 0), EMiravelError);
    EXPECT_THROW(e->GlobalValue(0, 51), EMiravelError);
    EXPECT_THROW(e->GlobalValue(16, 0), EMiravelError);
    EXPECT_NO_THROW(e->Value(19, 11, 1024));
    EXPECT_NO_THROW(e->VectorValue(19, 2, -1024));
}

TEST(Ephemeris, ListBeyondTheTableIsRejectedBeforeTheRun)
{
    auto e = NewEngine();
    TDateTimeList& l = e->DateTimeList();
    l.Clear();
    for (int k = 0; k < 1030; ++k) l.Add(2451544.5L + k);  // indices 0 .. 1029
    TEvents ev;
    ev.Attach(*e);
    const int runs = e->RunCount();
    EXPECT_THROW(e->Calculate(), EMiravelError);
    EXPECT_EQ(e->RunCount(), runs);
    EXPECT_TRUE(ev.Log.empty());
    EXPECT_TRUE(e->NeedsRecalculation());
    l.SetFirstIndex(-1024);  // -1024 .. 5 fits
    EXPECT_NO_THROW(e->Calculate());
}

TEST(Ephemeris, FailureAtARowKeepsTheEarlierRows)
{
    auto e = NewEngine();
    e->SetEphMode(3);
    SetList(*e, {2816780.5L, 2816783.5L}, true);
    e->Calculate();  // a first complete run
    // The last row lies at the end of the series' range: the source refuses it.
    TEvents ev;
    ev.Attach(*e);
    SetList(*e, {2816780.5L, 2816783.5L, 2816787.5L}, true);
    e->SetNeedsRecalculation(true);
    try {
        e->Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EMiravelError& ex) {
        const std::string msg = ex.what();
        EXPECT_EQ(msg.rfind("Julian date out of range.", 0), 0u) << msg;
        EXPECT_NE(msg.find("(DE404 JDE: 2816787.5)"), std::string::npos) << msg;
    }
    EXPECT_TRUE(e->NeedsRecalculation());
    EXPECT_EQ(ev.Count("stop"), 0);
    EXPECT_EQ(ev.Count("start"), 1);
    EXPECT_EQ(e->Progress(), 67);  // the last reported value stays
    EXPECT_NE(e->Value(10, 0, 0), 0.0L);
    EXPECT_NE(e->Value(4, 0, 1), 0.0L);
    EXPECT_EQ(e->Value(10, 0, 2), 0.0L);
    // BodyValidAt includes LastJD, although the source does not.
    EXPECT_TRUE(e->BodyValidAt(4, 2816787.5L));
    EXPECT_FALSE(e->BodyValidAt(4, 2816787.6L));

    // At exactly FirstJD the heliocentric types compute, while the apparent
    // places need the planets at the retarded time before the range: the run
    // ends there with the source's message.
    SetList(*e, {625673.5L, 625674.5L}, true);
    e->SetEphMode(0);
    EXPECT_NO_THROW(e->Calculate());
    EXPECT_NE(e->Value(0, 0, 0), 0.0L);
    e->SetEphMode(3);
    EXPECT_THROW(e->Calculate(), EMiravelError);
    EXPECT_TRUE(e->NeedsRecalculation());
}

// ---- validity and applicability --------------------------------------------------------

TEST(Ephemeris, ValidityAndApplicability)
{
    auto e = NewEngine();
    e->DateTimeList().CreateList(2, 2, 1.0L, 2451544.5L);
    e->SetEphMode(2);
    e->SetRefObject(10);
    e->Calculate();
    // A body outside the type's set has no value anywhere.
    for (int c = 0; c < kColumnCount; ++c) {
        EXPECT_FALSE(e->HasValue(13, c, 0)) << c;
        EXPECT_FALSE(e->HasValue(2, c, 0)) << c;
        EXPECT_FALSE(e->HasValue(14, c, 0)) << c;  // unassigned small body
    }
    // Type 2: the Sun's latitude and elongation have no value, its mean elongation has.
    EXPECT_FALSE(e->HasValue(10, 1, 0));
    EXPECT_FALSE(e->HasValue(10, 9, 0));
    EXPECT_TRUE(e->HasValue(10, 10, 0));
    EXPECT_TRUE(e->HasValue(10, 0, 0));
    // The reference object's own separation has no value, the others have.
    EXPECT_FALSE(e->HasValue(10, 11, 0));
    EXPECT_TRUE(e->HasValue(9, 11, 0));
    // Fixed stars: no distance, magnitude, phase, diameter; elongation yes.
    for (int c : {2, 3, 4, 5, 6, 7, 8}) EXPECT_FALSE(e->HasValue(17, c, 0)) << c;
    EXPECT_TRUE(e->HasValue(17, 9, 0));
    // The Sun's separation from the Moon equals the Moon's elongation magnitude
    // in longitude only roughly; it lies between 0 and 180 degrees.
    const Extended sep = e->Value(9, 11, 0);
    EXPECT_GT(sep, 0.0L);
    EXPECT_LT(sep, 180.0L);

    // Types 0 and 1 with the Sun as reference: no separation anywhere.
    e->SetEphMode(0);
    for (int id : {0, 1, 3, 8, 13, 17}) EXPECT_FALSE(e->ColumnApplies(id, 11)) << id;
    e->SetRefObject(3);
    EXPECT_TRUE(e->ColumnApplies(0, 11));
    EXPECT_FALSE(e->ColumnApplies(3, 11));
    EXPECT_FALSE(e->ColumnApplies(0, 10));
    for (int c = 2; c <= 10; ++c) EXPECT_FALSE(e->ColumnApplies(17, c)) << c;
    // A reference object the type does not compute (the Moon in type 0) gives no separation.
    e->SetRefObject(9);
    EXPECT_FALSE(e->ColumnApplies(0, 11));
    // Types 2 to 6 with EMB or Earth as reference: none either.
    e->SetEphMode(4);
    e->SetRefObject(13);
    EXPECT_FALSE(e->ColumnApplies(0, 11));
    e->SetRefObject(2);
    EXPECT_FALSE(e->ColumnApplies(0, 11));
    for (int c : {3, 4, 5, 9}) EXPECT_FALSE(e->ColumnApplies(0, c)) << c;
    for (int c : {7, 8}) EXPECT_FALSE(e->ColumnApplies(15, c)) << c;
    for (int c : {2, 6, 7, 8}) EXPECT_FALSE(e->ColumnApplies(18, c)) << c;
    EXPECT_TRUE(e->ColumnApplies(18, 10));
    e->SetEphMode(7);
    EXPECT_FALSE(e->ColumnApplies(13, 4));
    EXPECT_FALSE(e->ColumnApplies(13, 5));
    EXPECT_TRUE(e->ColumnApplies(13, 3));
    EXPECT_FALSE(e->ColumnApplies(0, 6));
    EXPECT_FALSE(e->ColumnApplies(8, 0));  // Pluto is not offered
    e->SetEphMode(8);
    EXPECT_FALSE(e->ColumnApplies(9, 2));
    EXPECT_TRUE(e->ColumnApplies(9, 5));
    e->SetEphMode(9);
    EXPECT_TRUE(e->ColumnApplies(9, 6));
    EXPECT_FALSE(e->ColumnApplies(9, 7));
    EXPECT_FALSE(e->ColumnApplies(10, 0));

    // A type change without a run keeps the old numbers (type 2 Sun longitude).
    EXPECT_NE(e->Value(10, 0, 0), 0.0L);
    EXPECT_TRUE(e->NeedsRecalculation());

    // Validity range of the series, ends included.
    e->SetEphMode(3);
    EXPECT_TRUE(e->BodyValidAt(10, 625673.5L));
    EXPECT_FALSE(e->BodyValidAt(10, 625673.4L));
    EXPECT_FALSE(e->BodyValidAt(13, 2451545.0L));  // not in type 3's set
    EXPECT_FALSE(e->BodyValidAt(14, 2451545.0L));  // unassigned small body
}

// Column applicability of every type for one body of each kind, with Mercury
// as the reference object, against the table of the defined behaviour ('x':
// the column has a meaning). Mercury's own separation never has one.
TEST(Ephemeris, ApplicabilityTableOfEveryType)
{
    struct TRow {
        int Type;
        int Body;
        const char* Columns;  // columns 0 .. 11
    };
    const TRow rows[] = {
        // heliocentric: place, x y z, vx vy vz, speed, separation; stars their angles
        {0, bMars, "xxxxxxxxxx.x"},
        {0, bEarth, "xxxxxxxxxx.x"},
        {0, bEMB, "xxxxxxxxxx.x"},
        {0, bSmallBody1, "xxxxxxxxxx.x"},
        {0, bFixStar1, "xx.........x"},
        {0, bSun, "............"},
        {0, bMoon, "............"},
        {1, bPluto, "xxxxxxxxxx.x"},
        {1, bFixStar3, "xx.........x"},
        {1, bMercury, "xxxxxxxxxx.."},
        // ecliptic geocentric: elongations; the Sun without latitude and elongation
        {2, bMars, "xxxxxxxxxxxx"},
        {2, bSun, "x.xxxxxxx.xx"},
        {2, bMoon, "xxxxxxxxxxxx"},
        {2, bSmallBody2, "xxxxxxx..xxx"},
        {2, bFixStar2, "xx.......xxx"},
        {2, bEarth, "............"},
        {2, bEMB, "............"},
        // equatorial geocentric: constellation, no elongation
        {3, bSun, "xxxxxxxxx.xx"},
        {3, bMoon, "xxxxxxxxx.xx"},
        {3, bSmallBody3, "xxxxxxx...xx"},
        {3, bFixStar1, "xx........xx"},
        // topocentric: no rectangular position
        {4, bVenus, "xxx...xxx.xx"},
        {5, bSun, "xxx...xxx.xx"},
        {6, bMoon, "xxx...xxx.xx"},
        {6, bSmallBody1, "xxx...x...xx"},
        {5, bFixStar1, "xx........xx"},
        {6, bEarth, "............"},
        // mean elements: the Earth without node and inclination, no Pluto, no Sun
        {7, bMars, "xxxxxx......"},
        {7, bMoon, "xxxxxx......"},
        {7, bEarth, "xxxx........"},
        {7, bPluto, "............"},
        {7, bSun, "............"},
        {7, bFixStar1, "............"},
        // the Moon's osculating elements (no mean longitude) and libration
        {8, bMoon, "xx.xxx......"},
        {8, bMars, "............"},
        {9, bMoon, "xxxxxxx....."},
        {9, bSun, "............"},
    };
    auto e = NewEngine();
    e->SetRefObject(bMercury);
    for (const TRow& r : rows) {
        e->SetEphMode(r.Type);
        std::string got;
        for (int c = 0; c < kColumnCount; ++c) got += e->ColumnApplies(r.Body, c) ? 'x' : '.';
        EXPECT_EQ(got, r.Columns) << "type " << r.Type << " body " << r.Body;
    }
}

// ---- differences -------------------------------------------------------------------

TEST(Ephemeris, DifferencesWrapThroughZero)
{
    // The Earth's heliocentric longitude passes 0 at the September equinox
    // (2000 September 22, about 17h UT); it grows by about 0.041 degrees per hour.
    auto e = NewEngine();
    e->DateTimeList().CreateList(12, 12, 1.0L / 24.0L, 2451810.2L);
    e->SetDiffMode(1);
    e->Calculate();
    bool crossed = false;
    e->SetDiffMode(0);
    auto plain = NewEngine();
    plain->DateTimeList().CreateList(12, 12, 1.0L / 24.0L, 2451810.2L);
    plain->Calculate();
    for (int k = -12; k <= 12; ++k) {
        const Extended d = e->Value(13, 0, k);
        EXPECT_GT(d, 0.038L) << k;
        EXPECT_LT(d, 0.044L) << k;
        if (k > -12 && plain->Value(13, 0, k) < plain->Value(13, 0, k - 1)) crossed = true;
        // the radius vector changes by a tiny amount; latitude differences stay tiny
        EXPECT_LT(std::fabs(e->Value(13, 1, k)), 1e-4L);
    }
    EXPECT_TRUE(crossed);

    // A decreasing longitude with DiffMode 4: a list running backwards by one
    // hour is equidistant with the interval -1 h, so each difference is about
    // -0.041 degrees, shown as 359.959.
    auto back = NewEngine();
    std::vector<Extended> jds;
    for (int k = 0; k < 10; ++k) jds.push_back(2451810.7L - k / 24.0L);
    SetList(*back, jds, false, false);
    back->SetDiffMode(4);
    back->Calculate();
    for (int k = 0; k < 10; ++k) {
        EXPECT_GT(back->Value(13, 0, k), 359.955L) << k;
        EXPECT_LT(back->Value(13, 0, k), 359.962L) << k;
    }
}

TEST(Ephemeris, DifferencesOfAnIrregularListAndConstellations)
{
    auto e = NewEngine();
    SetList(*e, {2451544.5L, 2451545.5L, 2451547.5L, 2451548.0L}, true);
    e->SetEphMode(3);
    e->SetDiffMode(3);
    e->Calculate();
    for (int id = 0; id < kBodyCount; ++id)
        for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(e->Value(id, c, 0), 0.0L) << id << "/" << c;
    // The interval of row 2 is 2 days: the Sun moves about 2 degrees in RA.
    EXPECT_NEAR(static_cast<double>(e->Value(10, 0, 2)), 2.2, 0.2);
    EXPECT_NEAR(static_cast<double>(e->Value(10, 0, 3)), 0.55, 0.05);
    // The constellation keeps its plain number; vectors are not differenced.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(e->Value(10, 10, k), ConstellationOfText("Sgr")) << k;
        EXPECT_NE(e->VectorValue(0, 0, k), 0.0L);
    }
    auto plain = NewEngine();
    SetList(*plain, {2451544.5L, 2451545.5L, 2451547.5L, 2451548.0L}, true);
    plain->SetEphMode(3);
    plain->Calculate();
    for (int k = 0; k <= 3; ++k) EXPECT_EQ(e->VectorValue(5, 1, k), plain->VectorValue(5, 1, k));
    // Per day on the same list: each row against the same instant one day before.
    e->SetDiffMode(2);
    e->Calculate();
    EXPECT_NEAR(static_cast<double>(e->Value(10, 0, 0)), 1.1, 0.1);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 0, 0)), 13.0, 3.0);
}

// ---- global columns --------------------------------------------------------------------

TEST(Ephemeris, GlobalColumns)
{
    auto e = NewEngine();
    // Meeus example 12.a: 1987 April 10, 0h UT, GMST 13h10m46.3668s.
    e->DateTimeList().CreateList(2, 1, 0.5L, 2446895.5L);
    e->DateTimeList().SetTimeShift(3600);
    e->Calculate();
    EXPECT_EQ(e->GlobalValue(0, -1), -1.0L);
    EXPECT_EQ(e->GlobalValue(1, -1), -0.5L);
    EXPECT_EQ(e->GlobalValue(1, 2), 1.0L);
    EXPECT_EQ(e->GlobalValue(2, -1), 0.0L);
    EXPECT_EQ(e->GlobalValue(2, 1), 0.5L);
    EXPECT_EQ(e->GlobalValue(3, 0), 2446895.5L);
    EXPECT_EQ(e->GlobalValue(4, 0), 0.0L);  // no local calendar
    EXPECT_NEAR(static_cast<double>(e->GlobalValue(5, 0) * 86400.0L), 55.3, 1.0);
    const Extended gmst = (e->GlobalValue(14, 0) - 2400000.5L) * 24.0L;
    EXPECT_NEAR(static_cast<double>(gmst), 13.0 + 10.0 / 60 + 46.3668 / 3600, 1e-7);
    // LMST: 13.511 degrees east adds 13.511 / 15 hours.
    const Extended lmst = (e->GlobalValue(15, 0) - 2400000.5L) * 24.0L;
    EXPECT_NEAR(static_cast<double>(lmst - gmst), 13.511 / 15.0, 1e-9);
    // Meeus 22.a (1987 April 10, 0h TD): dpsi -3.788", deps +9.443", eps0 23 26' 27.407".
    e->SetUseET(1);
    EXPECT_NEAR(static_cast<double>(e->GlobalValue(8, 0) / kArcsecToRad), -3.788, 0.002);
    EXPECT_NEAR(static_cast<double>(e->GlobalValue(7, 0) / kArcsecToRad), 9.443, 0.002);
    EXPECT_NEAR(static_cast<double>(e->GlobalValue(6, 0) / kDeg), 23.0 + 26.0 / 60 + 27.407 / 3600, 2e-6);
    // The equation of time stays within a quarter hour; the apparent time
    // follows the UT by it plus the longitude.
    const Extended eot = e->GlobalValue(12, 0);
    EXPECT_LT(std::fabs(eot), 0.0125L);
    EXPECT_NEAR(static_cast<double>(e->GlobalValue(13, 0) - e->DateTimeList().ItemUT(0) - eot), 13.511 / 360.0, 1e-9);
    // A local calendar's epoch.
    e->SetLocalCalendar(2);
    EXPECT_EQ(e->GlobalValue(4, 0), e->DateTimeList().ItemUT(0) - e->LocalCalendarObject()->Epoch());
    EXPECT_EQ(e->LocalCalendarObject()->JD(), 2446895.5L);
    EXPECT_EQ(e->LocalCalendarObject()->TimeShift(), 3600.0L / 86400.0L);

    // Without index 0 the time span raises the list's error.
    SetList(*e, {2451544.5L, 2451545.5L});
    e->DateTimeList().SetFirstIndex(1);
    EXPECT_THROW(e->GlobalValue(1, 1), EMiravelError);
    EXPECT_EQ(e->GlobalValue(3, 2), 2451545.5L);
    EXPECT_THROW(e->GlobalValue(3, 0), EMiravelError);
    EXPECT_THROW(e->GlobalValue(3, 3), EMiravelError);
}

// ---- end-to-end values ------------------------------------------------------------------

namespace {

struct TApparentRef {
    int Id;
    Extended JD, RA, Dec, Dist, Phase, Diameter;
};

std::vector<TApparentRef> ReadApparent(const char* name, Extended first, Extended last)
{
    std::vector<TApparentRef> out;
    for (const std::string& line : DataLines(name)) {
        std::istringstream s(line);
        TApparentRef r{};
        std::string body;
        Extended phaseAngle, elong, mag;
        s >> r.Id >> body >> r.JD >> r.RA >> r.Dec >> r.Dist >> phaseAngle >> r.Phase >> elong >> r.Diameter >> mag;
        if (s && r.JD >= first && r.JD <= last) out.push_back(r);
    }
    return out;
}

std::vector<Extended> DistinctJDs(const std::vector<TApparentRef>& refs)
{
    std::set<Extended> s;
    for (const auto& r : refs) s.insert(r.JD);
    return {s.begin(), s.end()};
}

}  // namespace

TEST(Ephemeris, Type3AgainstLibswe)
{
    // 1800 .. 2200: the DE404 series evaluated by libswe (same series: the
    // engine's plumbing must add nothing) and DE431.
    // libswe's copy of the series has none of the optional corrections.
    TCorrectionGuard guard;
    struct Source {
        const char* File;
        bool Corrections;
        Extended Limit[11];  // arcseconds by id 0..10
    };
    const Source sources[] = {
        {"apparent_moshier.txt", false, {0.2L, 0.2L, 0, 0.2L, 0.2L, 0.2L, 0.2L, 0.2L, 0.2L, 0.2L, 0.2L}},
        {"apparent_jpl.txt", true, {0.5L, 1.0L, 0, 1.5L, 1.5L, 1.0L, 2.0L, 3.0L, 7.0L, 5.0L, 0.5L}},
    };
    for (const Source& src : sources) {
        const auto refs = ReadApparent(src.File, 2378000.0L, 2524600.0L);
        ASSERT_GT(refs.size(), 200u);
        auto e = NewEngine();
        e->SetEphMode(3);
        e->SetNutation(1);
        e->SetMoonCorrection(src.Corrections ? 1 : 0);
        e->SetCorrectionMode(src.Corrections ? 1 : 2);
        SetList(*e, DistinctJDs(refs), true);
        e->Calculate();
        std::map<int, Extended> worstPos, worstDist, worstPhase, worstDiam;
        for (const auto& r : refs) {
            const int k = e->DateTimeList().IndexOfNearest(r.JD);
            ASSERT_EQ(e->DateTimeList().Items(k), r.JD);
            const Extended sep = SepArcsec(e->Value(r.Id, 0, k), e->Value(r.Id, 1, k), r.RA, r.Dec);
            worstPos[r.Id] = std::max(worstPos[r.Id], sep);
            worstDist[r.Id] = std::max(worstDist[r.Id], std::fabs(e->Value(r.Id, 2, k) / r.Dist - 1.0L));
            worstPhase[r.Id] = std::max(worstPhase[r.Id], std::fabs(e->Value(r.Id, 7, k) - r.Phase));
            worstDiam[r.Id] = std::max(worstDiam[r.Id], std::fabs(e->Value(r.Id, 8, k) / r.Diameter - 1.0L));
            EXPECT_GE(e->Value(r.Id, 0, k), 0.0L);
            EXPECT_LT(e->Value(r.Id, 0, k), 360.0L);
            const Extended con = e->Value(r.Id, 10, k);
            EXPECT_TRUE(con >= 1.0L && con <= 88.0L) << r.Id;
            // The fixed star's constellation comes from its catalogue text.
            EXPECT_EQ(e->Value(17, 10, k), ConstellationOfText(e->FixedStar(17)->Cns()));
        }
        std::printf(
            "Type 3 against %s, 1800..2200 (largest RA/Dec error \", relative distance, phase, diameter ratio):\n",
            src.File);
        for (const auto& [id, p] : worstPos) {
            std::printf("  %-8s %.3f\"  %.2e  %.5f  %.4f\n", GenericBodyName(id).data(), static_cast<double>(p),
                        static_cast<double>(worstDist[id]), static_cast<double>(worstPhase[id]),
                        static_cast<double>(worstDiam[id]));
            EXPECT_LT(p, src.Limit[id]) << GenericBodyName(id);
            // The Moon's distance: libswe omits the light-time term of 2.7e-7 AU sin(alpha-sun - alpha-moon).
            const Extended distLimit = id == 9 ? 2e-5L : std::max(2e-7L, src.Limit[id] * 5e-6L);
            EXPECT_LT(worstDist[id], distLimit) << GenericBodyName(id);
            EXPECT_LT(worstPhase[id], 0.001L) << GenericBodyName(id);
            const Extended diamLimit = (id == 9 || id == 10) ? 0.0005L : 0.04L;
            EXPECT_LT(worstDiam[id], diamLimit) << GenericBodyName(id);
        }
    }
}

TEST(Ephemeris, Types0And2AgainstSwetest)
{
    struct Row {
        bool Helio;
        int Id;
        Extended JD, Lon, Lat, R, X, Y, Z;
    };
    std::vector<Row> rows;
    std::set<Extended> jdset;
    for (const std::string& line : DataLines("ecliptic_swetest.txt")) {
        std::istringstream s(line);
        std::string kind;
        Row r{};
        s >> kind >> r.Id >> r.JD >> r.Lon >> r.Lat >> r.R;
        r.Helio = kind == "helio";
        if (r.Helio) s >> r.X >> r.Y >> r.Z;
        ASSERT_TRUE(s) << line;
        rows.push_back(r);
        jdset.insert(r.JD);
    }
    ASSERT_EQ(rows.size(), 190u);
    const std::vector<Extended> jds(jdset.begin(), jdset.end());

    auto helio = NewEngine();
    SetList(*helio, jds, true);
    helio->Calculate();
    auto geo = NewEngine();
    geo->SetEphMode(2);
    geo->SetNutation(1);
    SetList(*geo, jds, true);
    geo->Calculate();

    // Bounds in arcseconds (the series against DE431, 1800 .. 2200 as above).
    const std::map<int, Extended> limit = {{0, 0.7L}, {1, 1.0L}, {13, 0.7L}, {3, 1.5L}, {4, 1.5L}, {5, 1.0L},
                                           {6, 2.0L}, {7, 3.0L}, {8, 7.0L},  {9, 5.0L}, {10, 0.7L}};
    std::map<int, Extended> worstHelio, worstGeo, worstXYZ, worstElong;
    for (const Row& r : rows) {
        TEphemeris& e = r.Helio ? *helio : *geo;
        const int k = e.DateTimeList().IndexOfNearest(r.JD);
        const Extended sep = SepArcsec(e.Value(r.Id, 0, k), e.Value(r.Id, 1, k), r.Lon, r.Lat);
        if (r.Helio) {
            worstHelio[r.Id] = std::max(worstHelio[r.Id], sep);
            const Extended dxyz = std::max({std::fabs(e.Value(r.Id, 3, k) - r.X), std::fabs(e.Value(r.Id, 4, k) - r.Y),
                                            std::fabs(e.Value(r.Id, 5, k) - r.Z)});
            worstXYZ[r.Id] = std::max(worstXYZ[r.Id], dxyz / r.R);
            EXPECT_NEAR(static_cast<double>(e.Value(r.Id, 2, k) / r.R), 1.0,
                        static_cast<double>(limit.at(r.Id) * 5e-6L));
            // The orbital velocity is the length of the velocity vector.
            const Extended v =
                std::sqrt(e.Value(r.Id, 6, k) * e.Value(r.Id, 6, k) + e.Value(r.Id, 7, k) * e.Value(r.Id, 7, k) +
                          e.Value(r.Id, 8, k) * e.Value(r.Id, 8, k));
            EXPECT_NEAR(static_cast<double>(e.Value(r.Id, 9, k)), static_cast<double>(v), 1e-15);
        } else {
            worstGeo[r.Id] = std::max(worstGeo[r.Id], sep);
            EXPECT_NEAR(static_cast<double>(e.Value(r.Id, 2, k) / r.R), 1.0,
                        static_cast<double>(limit.at(r.Id) * 5e-6L));
        }
    }
    // Elongations from the reference longitudes: body minus Sun, outer
    // planets Sun minus body, the Moon and the outer planets in 0 .. 360.
    for (const Row& r : rows) {
        if (r.Helio || r.Id == 10) continue;
        const auto sun = std::find_if(rows.begin(), rows.end(),
                                      [&](const Row& q) { return !q.Helio && q.Id == 10 && q.JD == r.JD; });
        ASSERT_NE(sun, rows.end());
        Extended ref = AngleDiff(r.Lon, sun->Lon);
        if (r.Id >= 3 && r.Id <= 8) ref = -ref;
        if (r.Id >= 3 && r.Id <= 9 && ref < 0) ref += 360.0L;
        const int k = geo->DateTimeList().IndexOfNearest(r.JD);
        const Extended el = geo->Value(r.Id, 9, k);
        if (r.Id >= 3) {
            EXPECT_GE(el, 0.0L);
            EXPECT_LT(el, 360.0L);
        } else {
            EXPECT_GE(el, -180.0L);
            EXPECT_LE(el, 180.0L);
        }
        worstElong[r.Id] = std::max(worstElong[r.Id], std::fabs(AngleDiff(el, ref)) * 3600.0L);
    }
    std::printf("Types 0 and 2 against swetest (DE431), largest errors in arcseconds:\n");
    for (const auto& [id, l] : limit) {
        std::printf("  %-8s helio %.3f\" (xyz %.1e rel.)  geo %.3f\"  elongation %.3f\"\n", GenericBodyName(id).data(),
                    static_cast<double>(worstHelio[id]), static_cast<double>(worstXYZ[id]),
                    static_cast<double>(worstGeo[id]), static_cast<double>(worstElong[id]));
        EXPECT_LT(worstHelio[id], l) << id;
        EXPECT_LT(worstGeo[id], l) << id;
        EXPECT_LT(worstXYZ[id], l * 5e-6L) << id;
        if (id != 10 && id != 13) {
            EXPECT_LT(worstElong[id], l + 0.5L) << id;
        }
    }
}

TEST(Ephemeris, Type6AgainstSwetest)
{
    // Azimuth (from the south) and airless altitude of the Sun and the Moon.
    // swetest uses the apparent sidereal time, the WGS84 ellipsoid and
    // includes the diurnal aberration (up to 0.32"); rows whose delta T
    // differs from this program's by more than 0.5 s are left out (the
    // extrapolations of delta T differ far from the present).
    struct Row {
        Extended EastLon, Lat, Elev, JD, DeltaT, Az, Alt;
        int Body;
    };
    std::vector<Row> rows;
    for (const std::string& line : DataLines("horizontal_swetest.txt")) {
        std::istringstream s(line);
        std::string name;
        Row r{};
        Extended armc, ra, dec, dist, tra, tdec, tdist;
        s >> name >> r.EastLon >> r.Lat >> r.Elev >> r.Body >> r.JD >> r.DeltaT >> armc >> ra >> dec >> dist >> tra >>
            tdec >> tdist >> r.Az >> r.Alt;
        ASSERT_TRUE(s) << line;
        if (std::fabs(deltaT(r.JD) * 86400.0L - r.DeltaT) < 0.5L) rows.push_back(r);
    }
    ASSERT_GT(rows.size(), 30u);
    Extended worstSun = 0, worstMoon = 0;
    auto e = NewEngine();
    e->SetEphMode(6);
    for (const Row& r : rows) {
        e->Observer().SetGeoLongitude(-r.EastLon * kDeg);
        e->Observer().SetGeoLatitude(r.Lat * kDeg);
        e->Observer().SetGeoElevation(r.Elev);
        SetList(*e, {r.JD}, false);
        e->Calculate();
        const int id = r.Body == 0 ? 10 : 9;
        const Extended az = e->Value(id, 0, 0), alt = e->Value(id, 1, 0);
        // Direction error on the sky: azimuth differences shrink with cos(altitude).
        const Extended err = SepArcsec(az, alt, r.Az, r.Alt);
        (id == 10 ? worstSun : worstMoon) = std::max(id == 10 ? worstSun : worstMoon, err);
        EXPECT_GT(e->Value(id, 2, 0), 0.0L);
        EXPECT_GT(e->Value(id, 8, 0), 1700.0L);  // diameter, arcseconds
    }
    std::printf("Type 6 against swetest, %zu rows: largest direction error Sun %.3f\", Moon %.3f\"\n", rows.size(),
                static_cast<double>(worstSun), static_cast<double>(worstMoon));
    EXPECT_LT(worstSun, 1.5L);
    EXPECT_LT(worstMoon, 4.0L);

    // The azimuth convention: from the north is 180 degrees more.
    SetList(*e, {2451545.25L}, false);
    e->Calculate();
    const Extended southAz = e->Value(10, 0, 0);
    e->SetAzimuthMode(1);
    e->Calculate();
    EXPECT_NEAR(static_cast<double>(AngleDiff(e->Value(10, 0, 0), southAz + 180.0L)), 0.0, 1e-9);
    // Refraction lifts the altitude.
    const Extended airless = e->Value(9, 1, 0);
    e->SetRefraction(1);
    e->Calculate();
    EXPECT_GT(e->Value(9, 1, 0), airless);
    e->SetAzimuthMode(0);
}

TEST(Ephemeris, Type7MeeusExample31a)
{
    // Mercury, 2065 June 24.0 TD, mean equinox of date: L 203.494701, a
    // 0.387098310, e 0.20564510, i 7.006171, node 49.107650, perihelion 78.475382.
    auto e = NewEngine();
    e->SetEphMode(7);
    SetList(*e, {2475460.5L}, true);
    e->Calculate();
    const Extended errs[6] = {e->Value(0, 0, 0) - 0.387098310L, e->Value(0, 1, 0) - 0.20564510L,
                              e->Value(0, 2, 0) - 203.494701L,  e->Value(0, 3, 0) - 78.475382L,
                              e->Value(0, 4, 0) - 49.107650L,   e->Value(0, 5, 0) - 7.006171L};
    Extended worst = 0;
    for (Extended d : errs) worst = std::max(worst, std::fabs(d));
    std::printf("Type 7, Meeus 31.a: largest error %.2Le\n", worst);
    EXPECT_LT(worst, 1e-6L);
    for (int c = 0; c < 6; ++c) EXPECT_TRUE(e->HasValue(0, c, 0)) << c;
    // The Moon's mean elements: fixed a, e, i.
    EXPECT_NEAR(static_cast<double>(e->Value(9, 0, 0)), 0.00257, 1e-12);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 1, 0)), 0.0549, 1e-12);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 5, 0)), 5.145396, 1e-9);
    // Every angle lies in 0 .. 360; the Earth has no node and inclination.
    for (int id : {0, 1, 3, 4, 5, 6, 7, 9, 13}) {
        for (int c = 2; c <= 4; ++c) {
            EXPECT_GE(e->Value(id, c, 0), 0.0L);
            EXPECT_LT(e->Value(id, c, 0), 360.0L);
        }
    }
    EXPECT_FALSE(e->HasValue(13, 4, 0));
    // Type 8 near the published mean values.
    e->SetEphMode(8);
    e->Calculate();
    EXPECT_NEAR(static_cast<double>(e->Value(9, 0, 0) * 149597870.7L), 383400.0, 6000.0);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 1, 0)), 0.0555, 0.03);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 5, 0)), 5.15, 0.2);
}

TEST(Ephemeris, Type9MeeusExample53a)
{
    // 1992 April 12, 0h TD: total l = -1.206 - 0.025 = -1.231, b = 4.194 +
    // 0.006 = 4.200, P = 15.08; l0 = 67.89, b0 = 1.46 (53.a); chi 285.0 (48.a).
    auto e = NewEngine();
    e->SetEphMode(9);
    SetList(*e, {2448724.5L}, true);
    e->Calculate();
    const Extended dl = e->Value(9, 0, 0) + 1.231L, db = e->Value(9, 1, 0) - 4.200L, dP = e->Value(9, 2, 0) - 15.08L,
                   dl0 = e->Value(9, 3, 0) - 67.89L, db0 = e->Value(9, 4, 0) - 1.46L, dchi = e->Value(9, 6, 0) - 285.0L;
    std::printf(
        "Type 9, Meeus 53.a: l %.4Lf (%+.4Lf), b %.4Lf (%+.4Lf), P %.4Lf (%+.4Lf), l0 %+.4Lf, b0 %+.4Lf, "
        "chi %+.4Lf\n",
        e->Value(9, 0, 0), dl, e->Value(9, 1, 0), db, e->Value(9, 2, 0), dP, dl0, db0, dchi);
    EXPECT_LT(std::fabs(dl), 0.003L);
    EXPECT_LT(std::fabs(db), 0.003L);
    EXPECT_LT(std::fabs(dP), 0.005L);
    EXPECT_LT(std::fabs(dl0), 0.005L);
    EXPECT_LT(std::fabs(db0), 0.005L);
    EXPECT_LT(std::fabs(dchi), 0.05L);
    // c0 + l0 = 90 (mod 360).
    EXPECT_NEAR(static_cast<double>(AngleDiff(e->Value(9, 5, 0) + e->Value(9, 3, 0), 90.0L)), 0.0, 1e-9);
    // Differences of the libration are wrapped into -180 .. 180.
    e->SetDiffMode(2);
    e->Calculate();
    for (int c = 0; c <= 6; ++c) {
        EXPECT_GT(e->Value(9, c, 0), -180.0L);
        EXPECT_LE(e->Value(9, c, 0), 180.0L);
    }
    EXPECT_LT(std::fabs(e->Value(9, 5, 0)), 20.0L);  // the colongitude moves about 12 degrees a day
}

TEST(Ephemeris, PhaseAndElongationOfVenusAndTheMoon)
{
    // Venus, 1992 December 20, 0h TD (Meeus 41.a): k = 0.647, and 1992 April
    // 12, 0h TD, the Moon (Meeus 48.a): k = 0.6786, i = 69.0756 degrees, an
    // evening Moon east of the Sun. The elongation in longitude from the
    // apparent longitudes of swetest (DE431) for that instant: Moon
    // 133.1667231, Sun 22.3397871 (data/ecliptic_swetest.txt).
    auto e = NewEngine();
    e->SetEphMode(2);
    e->SetNutation(1);
    SetList(*e, {2448724.5L, 2448976.5L}, true);
    e->Calculate();
    const int moonRow = 0, venusRow = 1;
    std::printf("Phase: Venus %.4Lf (Meeus 0.647), Moon %.4Lf (Meeus 0.6786); Moon elongation %.4Lf\n",
                e->Value(1, 7, venusRow), e->Value(9, 7, moonRow), e->Value(9, 9, moonRow));
    EXPECT_NEAR(static_cast<double>(e->Value(1, 7, venusRow)), 0.647, 0.001);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 7, moonRow)), 0.6786, 0.0005);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 0, moonRow)), 133.1667231, 0.0015);
    // Venus stands east of the Sun (an evening star): positive elongation.
    EXPECT_GT(e->Value(1, 9, venusRow), 40.0L);
    EXPECT_LT(e->Value(1, 9, venusRow), 48.0L);
    const Extended sunLon = e->Value(10, 0, moonRow);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 9, moonRow)), static_cast<double>(e->Value(9, 0, moonRow) - sunLon),
                1e-12);
    EXPECT_NEAR(static_cast<double>(e->Value(9, 9, moonRow)), 133.1667231 - 22.3397871, 0.0015);
    // The mean elongation uses the mean Sun: within the equation of the centre (2 degrees).
    EXPECT_NEAR(static_cast<double>(e->Value(9, 10, moonRow)), static_cast<double>(e->Value(9, 9, moonRow)), 2.1);
    // Type 3 with the Sun as reference: the Moon's separation from the Sun is
    // Meeus's elongation psi = 110.7929 degrees (48.a, from his truncated
    // lunar theory, good to about 10").
    e->SetEphMode(3);
    e->SetRefObject(10);
    e->Calculate();
    EXPECT_NEAR(static_cast<double>(e->Value(9, 11, moonRow)), 110.7929, 0.005);
}
