/* Reference rise, set and culmination times of the Sun and the Moon for the
 * rise/set tests (tests/events/RiseSetTest.cpp), computed once with the
 * Swiss Ephemeris library of Debian (libswe 2.10.03, package libswe2.0;
 * ephemeris files of swe-data, compressed from JPL DE431). Not built by CMake
 * and not run by the tests.
 *
 * The events are defined as the program defines them, and found here by an
 * independent exhaustive search:
 *   altitude h of the body's centre from its geocentric apparent place
 *   (swe_calc_ut: light time, aberration, precession Laskar 1986, nutation
 *   IAU 1980, true equator and equinox of date; no parallax, no refraction),
 *   with the hour angle from the Greenwich MEAN sidereal time (IAU 1982,
 *   Meeus eq. 12.4) plus the east longitude;
 *   rise / set: h crosses the horizon altitude h0 upward / downward, with
 *   h0 = -34' for the Sun and +23' for the Moon (Meeus ch. 15);
 *   culmination: the maximum of h (upper transit).
 * The altitude is scanned in steps of 2 minutes over the period and every
 * crossing (every maximum) refined by bisection to 1e-7 day (0.01 s).
 * Delta T is libswe's (within about a second of the program's for 2025).
 *
 * Output: one line per event: observer number, body (engine id 10 Sun,
 * 9 Moon), kind (R rise, S set, C culmination), JD (UT).
 *
 * The library's header is not installed here, so the few declarations used
 * are written out below (they match swephexp.h of 2.10.03).
 *
 * Build and run (from the repository root):
 *   cc -O2 -o /tmp/riseset_refs tools/refdata/make_riseset_refs.c \
 *      /usr/lib/x86_64-linux-gnu/libswe.so.2.0 -lm
 *   /tmp/riseset_refs > tests/events/data/riseset_swetest.txt
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

typedef int int32;
extern void swe_set_ephe_path(const char *path);
extern void swe_set_astro_models(char *samod, int32 iflag);
extern int32 swe_calc_ut(double tjd_ut, int ipl, int32 iflag, double *xx, char *serr);
extern char *swe_version(char *s);

#define SEFLG_SWIEPH 2
#define SEFLG_NOGDEFL 512
#define SEFLG_EQUATORIAL (2 * 1024)
#define SEFLG_ICRS (128 * 1024)

static char kModels[] = "0,2,2,1,1,0,0,0";
static const double kDeg = 3.14159265358979323846 / 180.0;

struct Observer {
    const char *name;
    double latDeg, lonEastDeg;
};

/* Mid latitude north, mid latitude south, and north of the polar circle
 * (midnight sun in June, polar night in December). */
static const struct Observer kObservers[] = {
    {"Berlin", 52.52, 13.40},
    {"Sydney", -33.87, 151.21},
    {"Tromso", 69.65, 18.96},
};

struct Period {
    double first, last; /* JD UT */
};

/* 2025 May 30 .. June 30 and 2025 November 29 .. December 24 (the tests use
 * the days 2025 June 1 .. 28 and December 1 .. 21). */
static const struct Period kPeriods[] = {
    {2460825.5, 2460857.5},
    {2461008.5, 2461034.5},
};

static int g_body; /* libswe body: 0 Sun, 1 Moon */
static double g_lat, g_lon;

static double Gmst(double jd) {
    const double d = jd - 2451545.0, t = d / 36525.0;
    return 280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
}

static double Altitude(double jd) {
    double xx[6];
    char serr[256];
    if (swe_calc_ut(jd, g_body, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_ICRS | SEFLG_NOGDEFL, xx, serr) < 0) {
        fprintf(stderr, "swe error at %.6f: %s\n", jd, serr);
        return NAN;
    }
    const double h = (Gmst(jd) + g_lon - xx[0]) * kDeg;
    const double dec = xx[1] * kDeg, phi = g_lat * kDeg;
    return asin(sin(phi) * sin(dec) + cos(phi) * cos(dec) * cos(h));
}

static double H0(void) { return (g_body == 0 ? -34.0 : 23.0) / 60.0 * kDeg; }
static double F(double jd) { return Altitude(jd) - H0(); }
/* Slope of the altitude (central difference over 10 s). */
static double Slope(double jd) { return Altitude(jd + 5.0 / 86400) - Altitude(jd - 5.0 / 86400); }

static double Bisect(double (*fn)(double), double lo, double hi) {
    const double flo = fn(lo);
    while (hi - lo > 1e-7) {
        const double mid = 0.5 * (lo + hi);
        if ((fn(mid) > 0) == (flo > 0))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

int main(void) {
    char version[256];
    const double step = 2.0 / 1440.0;
    size_t o, p;
    int b;
    swe_set_ephe_path("/usr/share/libswe/ephe");
    swe_set_astro_models(kModels, SEFLG_SWIEPH);
    printf("# Rise (R), set (S) and culmination (C) of the Sun (10) and the Moon (9), JD UT\n");
    printf("# from libswe %s (JPL DE431 files), geocentric apparent places, mean sidereal time,\n",
           swe_version(version));
    printf("# no refraction, horizon altitudes Sun -34', Moon +23'; exhaustive search, 0.01 s\n");
    printf("# made by tools/refdata/make_riseset_refs.c\n");
    printf("# observers:");
    for (o = 0; o < sizeof kObservers / sizeof kObservers[0]; ++o)
        printf(" %zu=%s(%.2f,%.2fE)", o, kObservers[o].name, kObservers[o].latDeg, kObservers[o].lonEastDeg);
    printf("\n# observer body kind jd_ut\n");
    for (o = 0; o < sizeof kObservers / sizeof kObservers[0]; ++o) {
        g_lat = kObservers[o].latDeg;
        g_lon = kObservers[o].lonEastDeg;
        for (b = 0; b < 2; ++b) {
            g_body = b;
            for (p = 0; p < sizeof kPeriods / sizeof kPeriods[0]; ++p) {
                double t = kPeriods[p].first;
                double f0 = F(t), s0 = Slope(t);
                while (t < kPeriods[p].last) {
                    const double t1 = t + step;
                    const double f1 = F(t1), s1 = Slope(t1);
                    if ((f0 < 0) != (f1 < 0))
                        printf("%zu %d %c %.8f\n", o, b == 0 ? 10 : 9, f1 > f0 ? 'R' : 'S', Bisect(F, t, t1));
                    if (s0 > 0 && s1 <= 0) printf("%zu %d C %.8f\n", o, b == 0 ? 10 : 9, Bisect(Slope, t, t1));
                    t = t1;
                    f0 = f1;
                    s0 = s1;
                }
            }
        }
    }
    return 0;
}
