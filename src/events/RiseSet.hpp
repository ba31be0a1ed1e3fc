// TRCSCalculator: rise, culmination (upper transit) and set of one body for
// one observer within the 24 hours that follow a start instant, and the
// three-point root finder behind the rise/set search.
//
// Units: JDs in days (UT unless said otherwise), angles in radians, the
// observer's longitude positive WEST.
//
// Method: the altitude of the body's geometric centre is taken from its
// geocentric apparent place (DE404 series for the Sun and the planets, the
// lunar series for the Moon: light time, annual aberration, precession and
// IAU 1980 nutation, true equator and equinox of date) at ET = UT + delta T
// and the local MEAN sidereal angle GMST(UT) - longitude (IAU 1982, Meeus
// eq. 12.4); no parallax, no refraction model. Refraction, semidiameter and
// the Moon's parallax are folded into fixed horizon altitudes h0 (Meeus,
// Astronomical Algorithms ch. 15): Sun and fixed stars -34', planets -21',
// Moon +23' (0.7275 x mean parallax - 34'). A fixed star keeps its apparent
// place of the start instant over the window.
//   Rise and set: f = sin h - sin h0 sampled every 30 minutes (fixed stars:
//   every hour), each hour (two hours) fitted by a parabola through three
//   samples (Meeus ch. 3) whose roots are the events. Culmination: bisection
//   on the sign of the altitude's rate (the change over the minute centred
//   on the instant) to 0.00025 day, then linear interpolation of the rate's
//   zero inside the last bracket: the instant of maximum altitude.
// Accuracy: against an exact root search on libswe's JPL-based apparent
// places with the same horizon altitudes (Sun and Moon, 2025, latitudes
// -34 to +70 degrees), rise and set agree within 4 s, the culmination within
// 5 s. Near grazing events (a body that just touches the
// horizon within an hour) the parabola fit may miss a rise/set pair or find
// one that is not there.
// The Moon's light time comes from the distance of the previous evaluation
// and delta T is taken once per day of searching (see Altitude); both change
// the altitude by under 0.1".
#pragma once

#include <cstdint>
#include <memory>

#include "common/Constants.hpp"
#include "common/Extended.hpp"
#include "time/Date.hpp"

namespace mv {

class TObserverData;
class TFixStar;
class TDEEphemeris;

// Roots of the parabola through (-1, y1), (0, y2), (+1, y3) (Meeus,
// Astronomical Algorithms ch. 3, three-point interpolation):
//   a = (y3 - y1) / 2, c = (y1 + y3) / 2 - y2, extremum xm = -a / (2c) with
//   value ym = y2 + (a + c xm) xm; discriminant D = a^2 - 4 y2 c, no root
//   when D < 0; else r1,2 = xm -/+ sqrt(D) / (2 |c|), each root with |r| <= 1
//   counts, and when r1 < -1 R1 takes the value of r2 (so R1 holds the root
//   when only one counts).
// A straight line (c = 0) gives a non-finite xm and no root counted; NaN
// input gives no root. Exact to rounding.
struct TThreePointRoots {
    std::int32_t Count = 0;  // roots within -1 .. +1: 0, 1 or 2
    Extended R1 = 0.0L;
    Extended R2 = 0.0L;
    Extended XM = 0.0L;  // abscissa of the extremum
    Extended YM = 0.0L;  // value at the extremum
};
TThreePointRoots ThreePointRoots(Extended y1, Extended y2, Extended y3);

// Horizon altitude h0 (radians) at which a body counts as rising or setting:
// Moon (9) +23' (0.383333 deg), Sun (10) and fixed stars (17 .. 19) -34'
// (-0.566667 deg), any other (the planets) -21' (-0.35 deg).
Extended HorizonAltitude(std::int32_t body);

class TRCSCalculator {
public:
    // Body Sun (10), StartJD 2451544.5, counts 0, the observer's defaults, an
    // empty fixed star, and its own DE404 series source.
    TRCSCalculator();
    ~TRCSCalculator();
    TRCSCalculator(const TRCSCalculator&) = delete;
    TRCSCalculator& operator=(const TRCSCalculator&) = delete;

    // Engine body id: Mercury 0, Venus 1, Mars .. Pluto 3 .. 8, Moon 9, Sun
    // 10, Fixed Star 1 17. Any other id raises EMiravelError "Body not
    // allowed here (%s)." with its generic name ("EMB", "Earth", "Small
    // Body", "Fixstar", ...) and leaves the calculator unchanged; the same
    // body again does nothing.
    std::int32_t Body() const { return body_; }
    void SetBody(std::int32_t body);

    // UT. Outside 625673.5 .. 2816787.5 (NaN too) raises EMiravelError
    // "Starting date out of range (%f)." and leaves the calculator unchanged.
    Extended StartJD() const { return startJD_; }
    void SetStartJD(Extended jd);

    // The calculator's own observer; SetObserver copies the place, weather,
    // name, time zone and DST rules of another (not its OnChange handler).
    TObserverData& Observer() { return *observer_; }
    const TObserverData& Observer() const { return *observer_; }
    void SetObserver(const TObserverData& observer);

    // The star used for Fixed Star 1 (its catalogue data; the calculator
    // switches precession, nutation and aberration on when it computes it).
    // AssignFixStar copies another star's catalogue data.
    TFixStar& FixStar() { return *star_; }
    const TFixStar& FixStar() const { return *star_; }
    void AssignFixStar(const TFixStar& star);

    // Searches rise, culmination and set from StartJD:
    //   1. counts and intervals to 0; for Fixed Star 1 the star's apparent
    //      place at StartJD (its ET);
    //   2. each event found within StartJD .. StartJD + 1 sets its date and
    //      its count to 1;
    //   3. second events: a rise found less than 1/24 day after StartJD is
    //      searched again from the rise + 0.01 day, a culmination likewise
    //      from the culmination + 0.01 day, a set from the set + 0.01 day; one
    //      found again less than one day after StartJD makes the count 2 and
    //      the interval the difference to the first (the dates keep the
    //      first event).
    // Every sample of the rise/set search is used as computed (a small first
    // sample is not set to 0, which would report a set just after the start
    // as a rise at the start, or a grazing body as rising or setting there).
    // A body that neither rises nor sets in the window gives counts 0.
    // Errors of the sources (none inside the valid range) propagate.
    void Calculate();
    // The same for some of the events only (a set of rcsRise, rcsCulmination,
    // rcsSet): the others keep count 0 and are not searched (a list of rises
    // skips the culmination's bisection).
    void Calculate(std::uint32_t events);
    enum : std::uint32_t { rcsRise = 1, rcsCulmination = 2, rcsSet = 4, rcsAll = 7 };

    // The events (UT); callers set their TimeShift to show local times.
    TDate& Rise() { return rise_; }
    TDate& Culmination() { return culmination_; }
    TDate& Set() { return set_; }
    const TDate& Rise() const { return rise_; }
    const TDate& Culmination() const { return culmination_; }
    const TDate& Set() const { return set_; }

    std::int32_t RiseCount() const { return riseCount_; }
    std::int32_t CulminationCount() const { return culminationCount_; }
    std::int32_t SetCount() const { return setCount_; }
    // Days; meaningful when the count is 2.
    Extended RiseInterval() const { return riseInterval_; }
    Extended CulminationInterval() const { return culminationInterval_; }
    Extended SetInterval() const { return setInterval_; }

    // Geometric altitude (radians, no refraction) of the body's centre at UT
    // jd for the observer, as the searches use it. For Fixed Star 1 the place
    // last computed by Calculate (or ComputeStarPlace) is used. Delta T is
    // reused within a day of the instant it was last evaluated for, and the
    // Moon's light time comes from its previous distance (under 0.1" in all).
    Extended Altitude(Extended jd);
    // Computes Fixed Star 1's apparent place for StartJD (as Calculate does).
    void ComputeStarPlace();

private:
    struct TRiseSetResult {
        bool HasRise = false;
        bool HasSet = false;
        Extended Rise = 0.0L;
        Extended Set = 0.0L;
    };
    TRiseSetResult SearchRiseSet(Extended start);
    bool SearchCulmination(Extended start, Extended& culmination);

    std::int32_t body_ = 10;
    Extended startJD_ = kJD2000Jan1;
    std::unique_ptr<TObserverData> observer_;
    std::unique_ptr<mv::TFixStar> star_;
    std::unique_ptr<TDEEphemeris> source_;
    Extended starRA_ = 0.0L;
    Extended starDec_ = 0.0L;
    Extended moonDistance_ = 0.0L;  // AU, of the last lunar evaluation (light time)
    Extended deltaTJD_ = -1.0L;     // UT JD at which deltaT_ was evaluated
    Extended deltaT_ = 0.0L;        // days
    TDate rise_;
    TDate culmination_;
    TDate set_;
    std::int32_t riseCount_ = 0;
    std::int32_t culminationCount_ = 0;
    std::int32_t setCount_ = 0;
    Extended riseInterval_ = 0.0L;
    Extended culminationInterval_ = 0.0L;
    Extended setInterval_ = 0.0L;
};

}  // namespace mv
