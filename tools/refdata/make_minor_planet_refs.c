/* Reference positions of (1) Ceres, (2) Pallas, (3) Juno and (4) Vesta for
 * the accuracy tests of the small-body integrator, computed once with the
 * Swiss Ephemeris library of Debian (libswe 2.10.03, package libswe-dev) and
 * its ephemeris files of package swe-basic-data (4.0-20221111):
 *   seas_18.se1  the main asteroids 1800 .. 2400 (Astrodienst's numerical
 *                integration, not our elements),
 *   sepl_18.se1  the planets 1800 .. 2400, compressed from JPL DE431,
 *   semo_18.se1  the Moon, from JPL DE431.
 * Every call asks for SEFLG_SWIEPH, and a result the library computed with
 * anything else (its Moshier fallback when a file is missing) stops the
 * program: the planets, the Earth and the Sun come from sepl_18.se1/semo_18.se1,
 * never from Moshier's series. The asteroids are asked for as SE_AST_OFFSET +
 * number, which the library serves from seas_18.se1 (the same body numbers
 * as SE_CERES .. SE_VESTA); the file names the library actually opened are
 * printed in the header.
 * Not built by CMake and not run by the tests.
 *
 * Instants: 0h TT of 2000 January 1 (JD 2451544.5) plus multiples of 200
 * days within 1800 .. 2200 (JD 2378544.5 = 1800-02-18 .. 2524544.5 =
 * 2199-11-13; the planet file's first days are not usable: the library wants
 * the file of the previous 600 years there), and plus multiples of 50 days
 * within 1950 .. 2100 (2433294.5 = 1950-01-13 .. 2488044.5 = 2099-12-07);
 * the union, sorted. The argument of swe_calc is JD TT; the
 * library takes it as the time argument of its JPL-derived files (TDB) as
 * well, TT - TDB being under 2 ms (negligible here: 0.00002" of Ceres'
 * motion).
 *
 * Columns of each line:
 *   jd      JD TT (= TDB within 2 ms)
 *   num     minor planet number 1..4
 *   hx hy hz  heliocentric geometric position (AU) relative to the Sun's
 *           centre (not the barycentre), no light time, ecliptic and mean
 *           equinox of J2000: SEFLG_SWIEPH | SEFLG_HELCTR | SEFLG_TRUEPOS |
 *           SEFLG_J2000 | SEFLG_NONUT | SEFLG_XYZ. The library rotates from
 *           the ICRS to the mean equator of J2000 (frame bias) and then by
 *           the J2000 obliquity of its precession model (printed in the
 *           header as "obliquity").
 *   qx qy qz  the same vector on the ICRS axes (equator, no frame bias):
 *           SEFLG_SWIEPH | SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_J2000 |
 *           SEFLG_NONUT | SEFLG_ICRS | SEFLG_EQUATORIAL | SEFLG_XYZ.
 *           A test that uses another obliquity rotates these.
 *   ra dec  geocentric astrometric direction (degrees) in the ICRS: from
 *           the Earth's centre, the body's position retarded by the light
 *           time, no aberration, no gravitational deflection, no precession
 *           or nutation: SEFLG_SWIEPH | SEFLG_J2000 | SEFLG_NONUT |
 *           SEFLG_ICRS | SEFLG_EQUATORIAL | SEFLG_NOABERR | SEFLG_NOGDEFL.
 *           On the mean equator and equinox of J2000 instead (frame bias
 *           applied) the direction differs by under 0.025".
 *   delta   the distance (AU) between the Earth's centre at jd and the
 *           body at jd - light time (the same call as ra, dec).
 *
 * Build and run (from the repository root):
 *   cc -O2 -o /tmp/minor_planet_refs tools/refdata/make_minor_planet_refs.c -lswe -lm
 *   /tmp/minor_planet_refs > tests/orbits/data/minor_planets_swe.txt
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <swephexp.h>

#define EPHE_DIR "/usr/share/libswe/ephe"

#define HELIO (SEFLG_SWIEPH | SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_J2000 | SEFLG_NONUT | SEFLG_XYZ)
#define HELIO_ICRS (HELIO | SEFLG_ICRS | SEFLG_EQUATORIAL)
#define ASTROMETRIC (SEFLG_SWIEPH | SEFLG_J2000 | SEFLG_NONUT | SEFLG_ICRS | SEFLG_EQUATORIAL | SEFLG_ASTROMETRIC)

static void Calc(double jd, int ipl, int32 flags, double *xx) {
    char serr[AS_MAXCH];
    const int32 ret = swe_calc(jd, ipl, flags, xx, serr);
    if (ret < 0) {
        fprintf(stderr, "swe_calc(%.1f, %d): %s\n", jd, ipl, serr);
        exit(1);
    }
    if ((ret & SEFLG_SWIEPH) == 0) {
        fprintf(stderr, "swe_calc(%.1f, %d) fell back from the ephemeris files (flags %d): %s\n", jd, ipl, ret,
                serr);
        exit(1);
    }
}

static int CompareDoubles(const void *a, const void *b) {
    const double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

int main(void) {
    enum { kMax = 4096 };
    static double jds[kMax];
    size_t n = 0, i, k;
    double jd, xx[6], eps[6], tstart, tend;
    int denum, num;
    char version[AS_MAXCH], name[AS_MAXCH];

    for (jd = 2451544.5 - 200.0 * 365; jd <= 2451544.5 + 200.0 * 365; jd += 200.0) jds[n++] = jd;
    for (jd = 2451544.5 - 50.0 * 365; jd <= 2451544.5 + 50.0 * 730; jd += 50.0) jds[n++] = jd;
    qsort(jds, n, sizeof jds[0], CompareDoubles);
    for (i = 1, k = 1; i < n; ++i)
        if (jds[i] != jds[k - 1]) jds[k++] = jds[i];
    n = k;

    swe_set_ephe_path(EPHE_DIR);
    /* Open the files the rows need, so their names can go into the header. */
    Calc(2451545.0, SE_AST_OFFSET + 1, ASTROMETRIC, xx);
    Calc(2451545.0, SE_ECL_NUT, SEFLG_SWIEPH, eps);
    printf("# (1) Ceres .. (4) Vesta from libswe %s, tools/refdata/make_minor_planet_refs.c\n", swe_version(version));
    printf("# ephemeris files (%s):", EPHE_DIR);
    for (i = 0; i < 3; ++i) {
        const char *file = swe_get_current_file_data((int)i, &tstart, &tend, &denum);
        if (file != NULL) printf(" %s (JD %.1f .. %.1f, DE%d)", file, tstart, tend, denum);
    }
    printf("\n# obliquity of the J2000 ecliptic used for hx hy hz: %.6f arcsec\n", eps[1] * 3600.0);
    printf("# jd_tt num hx hy hz (helio ecl J2000, AU) qx qy qz (helio ICRS eq, AU) ra dec (geo astrometric "
           "ICRS, deg) delta (AU)\n");
    for (num = 1; num <= 4; ++num) {
        swe_get_planet_name(SE_AST_OFFSET + num, name);
        printf("# body %d: %s\n", num, name);
    }
    for (i = 0; i < n; ++i) {
        for (num = 1; num <= 4; ++num) {
            double h[6], q[6], g[6];
            Calc(jds[i], SE_AST_OFFSET + num, HELIO, h);
            Calc(jds[i], SE_AST_OFFSET + num, HELIO_ICRS, q);
            Calc(jds[i], SE_AST_OFFSET + num, ASTROMETRIC, g);
            printf("%.1f %d %.10f %.10f %.10f %.10f %.10f %.10f %.9f %.9f %.10f\n", jds[i], num, h[0], h[1], h[2],
                   q[0], q[1], q[2], g[0], g[1], g[2]);
        }
    }
    swe_close();
    return 0;
}
