/* Reference apparent places of the Sun, the Moon and the planets for the
 * apparent-place tests (tests/engine/ApparentPlaceTest.cpp), computed once
 * with the Swiss Ephemeris library of Debian (libswe 2.10.03, package
 * libswe2.0; ephemeris files of swe-data 4.0-20221111, compressed from JPL
 * DE431). Not built by CMake and not run by the tests.
 *
 * Models set to those of the program: precession Laskar (1986) (long and
 * short term), nutation IAU 1980, no frame bias (SEFLG_ICRS as well: the
 * DE431 frame is not rotated to the dynamical J2000 frame), no gravitational
 * light deflection (SEFLG_NOGDEFL). Light time and annual aberration are on;
 * the output is geocentric right ascension and declination referred to the
 * true equator and equinox of date, and the distance of the astrometric
 * place (light time on, aberration off: the geometric distance of the
 * retarded body).
 *
 * Two files are written (mode argument):
 *   jpl      SEFLG_SWIEPH: the DE431-based files. What remains against the
 *            program is the DE404 series' own error.
 *   moshier  SEFLG_MOSEPH: Swiss Ephemeris' copy of Moshier's analytical
 *            DE404 series (the same series as the program), evaluated
 *            independently. What remains is the pipeline's own difference
 *            (apart from the Earth, which Swiss Ephemeris derives from the
 *            barycentre with a short lunar series: up to about 0.1").
 *
 * Columns: engine body id, name, JD (TT), RA (deg, 0..360), Dec (deg),
 * geocentric distance (AU), phase angle (deg), illuminated fraction,
 * elongation (deg), apparent diameter (arcseconds), visual magnitude (the
 * last five from swe_pheno with the same flags; its diameters use the
 * library's own radii, its magnitudes the formulas of Mallama and Hilton
 * (2018), so both are loose references only).
 *
 * The library's header is not installed here, so the few declarations used
 * are written out below (they match swephexp.h of 2.10.03).
 *
 * Build and run (from the repository root):
 *   cc -O2 -o /tmp/apparent_refs tools/refdata/make_apparent_refs.c \
 *      /usr/lib/x86_64-linux-gnu/libswe.so.2.0 -lm
 *   /tmp/apparent_refs jpl > tests/engine/data/apparent_jpl.txt
 *   /tmp/apparent_refs moshier > tests/engine/data/apparent_moshier.txt
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int int32;
extern void swe_set_ephe_path(const char *path);
extern void swe_set_astro_models(char *samod, int32 iflag);
extern int32 swe_calc(double tjd, int ipl, int32 iflag, double *xx, char *serr);
extern int32 swe_pheno(double tjd, int32 ipl, int32 iflag, double *attr, char *serr);
extern char *swe_version(char *s);

#define SEFLG_SWIEPH 2
#define SEFLG_MOSEPH 4
#define SEFLG_NOABERR 1024
#define SEFLG_NOGDEFL 512
#define SEFLG_EQUATORIAL (2 * 1024)
#define SEFLG_ICRS (128 * 1024)

/* Order of the model string (2.10): delta T, precession long term,
 * precession short term, nutation, frame bias, JPL Horizons mode, JPL
 * Horizons approximation, sidereal time. Laskar 1986 = 2, IAU 1980 = 1,
 * no bias = 1; 0 keeps the default. */
static char kModels[] = "0,2,2,1,1,0,0,0";

struct Body {
    int engineId;
    int sweId;
    const char *name;
};

static const struct Body kBodies[] = {
    {10, 0, "Sun"},     {9, 1, "Moon"},   {0, 2, "Mercury"}, {1, 3, "Venus"},   {3, 4, "Mars"},
    {4, 5, "Jupiter"}, {5, 6, "Saturn"}, {6, 7, "Uranus"},  {7, 8, "Neptune"}, {8, 9, "Pluto"},
};

int main(int argc, char **argv) {
    char serr[256], version[256];
    int32 ephe;
    double jds[64];
    int n = 0, i, b;

    if (argc != 2 || (strcmp(argv[1], "jpl") != 0 && strcmp(argv[1], "moshier") != 0)) {
        fprintf(stderr, "usage: %s jpl|moshier\n", argv[0]);
        return 2;
    }
    ephe = strcmp(argv[1], "jpl") == 0 ? SEFLG_SWIEPH : SEFLG_MOSEPH;
    swe_set_ephe_path("/usr/share/libswe/ephe");
    swe_set_astro_models(kModels, ephe);

    /* 36 instants over 1800 .. 2200 (a step that is no whole number of days
     * or months, so that the Moon and the inner planets take many phases),
     * then 12 over 3000 BC .. AD 3000, clear of the range ends. */
    for (i = 0; i < 36; ++i) jds[n++] = 2378496.5 + 117.318 + i * 4058.2319;
    for (i = 0; i < 12; ++i) jds[n++] = 626400.25 + i * 182000.371;

    printf("# Geocentric apparent places, true equator and equinox of date, from libswe %s\n",
           swe_version(version));
    printf("# ephemeris: %s\n", ephe == SEFLG_SWIEPH ? "Swiss Ephemeris files (JPL DE431)"
                                                     : "Moshier analytical series (DE404 fit)");
    printf("# astro models: %s (delta T, precession long and short term Laskar 1986, nutation IAU 1980,\n"
           "#   frame bias none, ...; swetest -amod%s reports these names)\n", kModels, kModels);
    printf("# flags: equatorial, ICRS (no frame bias), no light deflection; aberration and light time on\n");
    printf("# made by tools/refdata/make_apparent_refs.c\n");
    printf("# id name jd_tt ra_deg dec_deg dist_au phase_angle_deg phase elongation_deg diameter_arcsec mag\n");
    printf("[apparent] %d\n", n * (int)(sizeof kBodies / sizeof kBodies[0]));
    for (i = 0; i < n; ++i) {
        for (b = 0; b < (int)(sizeof kBodies / sizeof kBodies[0]); ++b) {
            double xx[6], tr[6], attr[20];
            const int32 flags = ephe | SEFLG_EQUATORIAL | SEFLG_ICRS | SEFLG_NOGDEFL;
            memset(attr, 0, sizeof attr);
            if (swe_calc(jds[i], kBodies[b].sweId, flags, xx, serr) < 0 ||
                swe_calc(jds[i], kBodies[b].sweId, flags | SEFLG_NOABERR, tr, serr) < 0 ||
                swe_pheno(jds[i], kBodies[b].sweId, flags, attr, serr) < 0) {
                fprintf(stderr, "swe error at %.6f body %d: %s\n", jds[i], kBodies[b].sweId, serr);
                return 1;
            }
            if (kBodies[b].sweId == 0) {
                attr[0] = 0.0;  /* the Sun: no phase from swe_pheno */
                attr[1] = 1.0;
                attr[2] = 0.0;
            }
            attr[3] *= 3600.0;
            printf("%2d %-7s %.6f %.10f %.10f %.12f %.6f %.7f %.6f %.4f %.3f\n", kBodies[b].engineId,
                   kBodies[b].name, jds[i], xx[0], xx[1], tr[2], attr[0], attr[1], attr[2], attr[3],
                   attr[4]);
        }
    }
    return 0;
}
