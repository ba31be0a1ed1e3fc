// Passage search, run by hand (target mv_passage_search, not part of the
// default build): finds the perihelion, aphelion and node passages of
// Jupiter, Saturn, Uranus and Neptune over JD 625673.5 .. 2816787.5 from the
// program's own DE404 series and writes them as the data text file
// data/passages/passages.txt, from which the build generates the passage
// tables of the core (tools/passages/PassageGen.cpp).
//
// Method:
//   heliocentric distance r(t) = R of the planet's series (geometric, JD ET);
//   heliocentric latitude b(t) on the mean ecliptic of date: the series
//   vector (equator J2000) precessed to the date and rotated by the mean
//   obliquity of the date.
//   Both are sampled every `step` days. Every local extremum of the samples is
//   refined by bisection on the sign of r(t + 0.5) - r(t - 0.5) (the zero of
//   the central difference is the extremum for any locally quadratic r), and
//   every sign change of b by bisection on b, both to 1e-6 day.
//   Near an apsis the Sun's reflex motion (mainly Jupiter's 11.9-year
//   period, about 0.005 AU) can give the heliocentric distance of a planet
//   with a small eccentricity (Neptune) a few neighbouring extrema (minimum,
//   maximum, minimum near a perihelion). A maximum counts as an aphelion only
//   when r exceeds the mean of all samples of r, a minimum as a perihelion
//   only below it; events of one kind closer than a quarter of the orbital
//   period are one passage, and the extremum with the greatest (aphelion) or
//   least (perihelion) distance is kept. The same grouping guards the node
//   lists (it merges nothing there in this range).
//
// Usage: mv_passage_search > data/passages/passages.txt
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "time/JulianDate.hpp"

namespace {

using mv::Extended;

struct TPlanet {
    const char* Name;
    std::int32_t Series;
    double Step;    // sampling step, days
    double Period;  // sidereal period, days (for the grouping)
};

const TPlanet kPlanets[] = {
    {"Jupiter", mv::sJupiter, 2.0, 4332.59},
    {"Saturn", mv::sSaturn, 4.0, 10759.2},
    {"Uranus", mv::sUranus, 4.0, 30688.5},
    {"Neptune", mv::sNeptune, 4.0, 60182.0},
};

struct TEvent {
    double JD;
    Extended Value;  // r for apsides (selection of the extreme one)
};

Extended Distance(std::int32_t series, double t)
{
    return mv::EvaluateSeries(series, t).R;
}

// Heliocentric latitude on the mean ecliptic of date, radians.
Extended LatitudeOfDate(std::int32_t series, double t)
{
    mv::TVector v = mv::EvaluateSeries(series, t).Position;
    mv::Precess(v, -1, t);
    mv::EquToEcl(v, t);
    return mv::ToSpherical(v)[1];
}

// Root of f between a and b (f(a), f(b) of opposite signs, or one zero), to 1e-6 day.
double Bisect(const std::function<Extended(double)>& f, double a, double b)
{
    const bool negA = f(a) < 0;
    while (b - a > 1e-6) {
        const double m = 0.5 * (a + b);
        if ((f(m) < 0) == negA)
            a = m;
        else
            b = m;
    }
    return 0.5 * (a + b);
}

// Groups events closer than `gap` and keeps the one `better` prefers.
std::vector<TEvent> Group(const std::vector<TEvent>& in, double gap,
                          const std::function<bool(const TEvent&, const TEvent&)>& better, const char* what)
{
    std::vector<TEvent> out;
    for (const TEvent& e : in) {
        if (!out.empty() && e.JD - out.back().JD < gap) {
            std::fprintf(stderr, "%s: %.4f and %.4f are one passage\n", what, out.back().JD, e.JD);
            if (better(e, out.back())) out.back() = e;
            continue;
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace

int main()
{
    const double lo = static_cast<double>(mv::MinJD), hi = static_cast<double>(mv::MaxJD);
    struct TList {
        std::string Planet, Kind;
        std::vector<TEvent> Events;
    };
    std::vector<TList> lists;
    for (const TPlanet& p : kPlanets) {
        std::vector<TEvent> aph, per, asc, desc;
        const auto slope = [&](double t) { return Distance(p.Series, t + 0.5) - Distance(p.Series, t - 0.5); };
        const auto lat = [&](double t) { return LatitudeOfDate(p.Series, t); };
        const double h = p.Step;
        Extended r0 = Distance(p.Series, lo - h), r1 = Distance(p.Series, lo);
        Extended b0 = lat(lo);
        Extended sum = 0;
        long count = 0;
        for (double t = lo; t <= hi; t += h) {
            sum += r1;
            ++count;
            const Extended r2 = Distance(p.Series, t + h);
            if ((r1 > r0 && r1 >= r2) || (r1 < r0 && r1 <= r2)) {
                const double jd = Bisect(slope, t - h, t + h);
                (r1 > r0 ? aph : per).push_back({jd, Distance(p.Series, jd)});
            }
            r0 = r1;
            r1 = r2;
            const Extended b1 = lat(t + h);
            if ((b0 < 0) != (b1 < 0)) {
                const double jd = Bisect(lat, t, t + h);
                (b0 < 0 ? asc : desc).push_back({jd, 0});
            }
            b0 = b1;
        }
        const Extended mean = sum / count;
        std::erase_if(aph, [&](const TEvent& e) { return e.Value <= mean; });
        std::erase_if(per, [&](const TEvent& e) { return e.Value >= mean; });
        const double gap = p.Period / 4;
        const auto farther = [](const TEvent& a, const TEvent& b) { return a.Value > b.Value; };
        const auto nearer = [](const TEvent& a, const TEvent& b) { return a.Value < b.Value; };
        const auto earlier = [](const TEvent&, const TEvent&) { return false; };
        lists.push_back({p.Name, "aphelion", Group(aph, gap, farther, p.Name)});
        lists.push_back({p.Name, "perihelion", Group(per, gap, nearer, p.Name)});
        lists.push_back({p.Name, "ascending", Group(asc, gap, earlier, p.Name)});
        lists.push_back({p.Name, "descending", Group(desc, gap, earlier, p.Name)});
    }

    std::size_t total = 0;
    for (TList& l : lists) {
        std::erase_if(l.Events, [&](const TEvent& e) { return e.JD < lo || e.JD > hi; });
        total += l.Events.size();
    }
    std::printf("# Perihelion, aphelion and node passages of Jupiter, Saturn, Uranus and Neptune,\n");
    std::printf("# JD 625673.5 .. 2816787.5, dynamical time (JDE), from the DE404 series of this\n");
    std::printf("# program (tools/passages/PassageSearch.cpp; see data/passages/README.md).\n");
    std::printf("# Apsides: extrema of the heliocentric distance; nodes: sign changes of the\n");
    std::printf("# heliocentric latitude on the mean ecliptic of date. Columns: planet kind JDE.\n");
    std::printf("[passages] %zu\n", total);
    for (const TList& l : lists) {
        std::fprintf(stderr, "%s %s: %zu\n", l.Planet.c_str(), l.Kind.c_str(), l.Events.size());
        for (const TEvent& e : l.Events) std::printf("%s %s %.4f\n", l.Planet.c_str(), l.Kind.c_str(), e.JD);
    }
    return 0;
}
