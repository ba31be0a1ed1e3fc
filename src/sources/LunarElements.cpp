// The Moon's mean and osculating elements and its physical ephemeris (declared in
// sources/LunarElements.hpp).
#include "sources/LunarElements.hpp"

#include <cmath>
#include <limits>

#include "common/Constants.hpp"
#include "sources/DE404.hpp"
#include "sources/LunarTheory.hpp"

namespace mv {

namespace {

constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
// Inclination of the mean lunar equator to the ecliptic (IAU), radians.
constexpr Extended kLunarEquatorI = 1.54242L * kDegToRad;

Extended Reduce360(Extended x)
{
    return x - 360.0L * std::floor(x / 360.0L);
}
Extended ReduceTwoPi(Extended x)
{
    return x - 2.0L * kPi * std::floor(x / (2.0L * kPi));
}
// Into -pi .. pi.
Extended WrapPi(Extended x)
{
    const Extended r = ReduceTwoPi(x);
    return r > kPi ? r - 2.0L * kPi : r;
}

TVector Cross(const TVector& a, const TVector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Extended Dot(const TVector& a, const TVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Lunar node of the mean elements, degrees (not reduced).
Extended MeanNodeDeg(Extended T)
{
    return 125.0445479L + T * (-1934.1362891L + T * (0.0020754L + T * (1.0L / 467441.0L - T / 60616000.0L)));
}

TMoonElements NaNElements()
{
    return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
}

}  // namespace

TMoonElements MoonMeanElements(Extended t)
{
    const Extended T = (t - J2000) / 36525.0L;
    TMoonElements el{};
    el.A = 0.00257L;
    el.E = 0.0549L;
    el.I = 5.145396L;
    if (!std::isfinite(T)) {
        el.Node = el.Perigee = el.MeanLongitude = kNaN;
        return el;
    }
    el.Node = Reduce360(MeanNodeDeg(T));
    el.Perigee =
        Reduce360(83.3532465L + T * (4069.0137287L + T * (-0.01032L + T * (-1.0L / 80053.0L + T / 18999000.0L))));
    el.MeanLongitude =
        Reduce360(218.3164477L + T * (481267.88123421L + T * (-0.0015786L + T * (1.0L / 538841.0L - T / 65194000.0L))));
    return el;
}

TMoonElements OsculatingElementsFromState(const TVector& r, const TVector& v, Extended gm)
{
    TMoonElements el{};
    const Extended rr = std::sqrt(Dot(r, r));
    const Extended v2 = Dot(v, v);
    el.A = 1.0L / (2.0L / rr - v2 / gm);

    const TVector h = Cross(r, v);
    const Extended hxy = std::hypot(h[0], h[1]);
    el.I = std::atan2(hxy, h[2]) / kDegToRad;
    // Ascending node: direction of z x h = (-hy, hx, 0); 0 for an orbit in the reference plane.
    const Extended node = hxy > 0.0L ? std::atan2(h[0], -h[1]) : 0.0L;
    el.Node = Reduce360(node / kDegToRad);

    // Eccentricity vector (v x h) / gm - r / |r|, pointing to the pericentre.
    const TVector vh = Cross(v, h);
    const TVector ev = {vh[0] / gm - r[0] / rr, vh[1] / gm - r[1] / rr, vh[2] / gm - r[2] / rr};
    el.E = std::sqrt(Dot(ev, ev));

    // In-plane axes: n toward the node, m = h^ x n, 90 deg ahead in the direction of motion.
    const Extended hm = std::sqrt(Dot(h, h));
    const TVector hu = {h[0] / hm, h[1] / hm, h[2] / hm};
    const TVector n = {std::cos(node), std::sin(node), 0.0L};
    const TVector m = Cross(hu, n);
    // Argument of the pericentre (from the eccentricity vector) and argument of latitude of r;
    // for a circular orbit the pericentre falls on the body itself.
    const Extended u = std::atan2(Dot(r, m), Dot(r, n));
    const Extended omega = el.E > 0.0L ? std::atan2(Dot(ev, m), Dot(ev, n)) : u;
    el.Perigee = Reduce360((node + omega) / kDegToRad);

    // Mean anomaly from the eccentric anomaly (elliptic orbits only).
    const Extended nu = u - omega;
    const Extended e = el.E;
    const Extended E = std::atan2(std::sqrt(1.0L - e * e) * std::sin(nu), e + std::cos(nu));
    const Extended M = E - e * std::sin(E);
    el.MeanLongitude = Reduce360((node + omega + M) / kDegToRad);
    return el;
}

TMoonElements MoonOsculatingElements(Extended t)
{
    if (!std::isfinite(t)) return NaNElements();
    // Geometric geocentric positions in the mean equator and equinox of J2000 (inertial).
    constexpr Extended kStep = 1.0L / 64.0L;
    TVector p[5];
    TVector spherical;
    for (int k = 0; k < 5; ++k) MoonPosition(true, true, 1, false, t + (k - 2) * kStep, spherical, p[k]);
    TVector r = p[2];
    TVector v;
    for (int j = 0; j < 3; ++j) v[j] = (p[0][j] - 8.0L * p[1][j] + 8.0L * p[3][j] - p[4][j]) / (12.0L * kStep);
    // Rotate the state to the mean equator, then the mean ecliptic, of date.
    Precess(r, -1, t);
    Precess(v, -1, t);
    const TObliquity eps = ObliquityOf(t);
    EquToEcl(r, eps);
    EquToEcl(v, eps);
    return OsculatingElementsFromState(r, v, kGMEarthMoon);
}

TMoonPhysical MoonPhysicalEphemeris(Extended t)
{
    if (!std::isfinite(t)) return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    const Extended T = (t - J2000) / 36525.0L;

    // The Moon: apparent geocentric ecliptic coordinates of date.
    TVector moon, moonRect;
    MoonPosition(true, false, 0, true, t, moon, moonRect);
    const Extended lam = moon[0];
    const Extended bet = moon[1];
    const Extended moonDist = moon[2];

    // The Sun: the EMB and lunar series at the retarded time, Earth from the EMB, precessed to
    // the mean equinox of date.
    const Extended tr = t - kLightTimeAU;
    const TSeriesPoint emb = EvaluateSeries(sEMB, static_cast<double>(tr));
    TVector moonSph, moonJ2000;
    MoonPosition(true, true, 1, false, tr, moonSph, moonJ2000);
    TVector earth = EarthFromEMB(emb.Position, moonJ2000);
    Precess(earth, -1, t);
    TVector sun = {-earth[0], -earth[1], -earth[2]};
    const Extended sunDist = std::sqrt(Dot(sun, sun));

    NutationAngles(t);
    const Extended dpsi = Nutation().DPsi;
    const Extended deps = Nutation().DEps;
    const Extended eps = MeanObliquity(t) + deps;  // true obliquity
    EquToEcl(sun, t);
    const Extended lam0 = std::atan2(sun[1], sun[0]) + dpsi;
    const Extended bet0 = std::asin(sun[2] / sunDist);

    // Apparent right ascension and declination from the apparent ecliptic coordinates.
    const Extended se = std::sin(eps), ce = std::cos(eps);
    auto toEquatorial = [&](Extended l, Extended b, Extended& ra, Extended& dec) {
        const Extended sl = std::sin(l), cl = std::cos(l), sb = std::sin(b), cb = std::cos(b);
        ra = std::atan2(sl * ce * cb - sb * se, cl * cb);
        dec = std::asin(sb * ce + cb * se * sl);
    };
    Extended alpha, delta, alpha0, delta0;
    toEquatorial(lam, bet, alpha, delta);
    toEquatorial(lam0, bet0, alpha0, delta0);

    // Fundamental arguments (Meeus ch. 47), radians.
    const Extended Om = MeanNodeDeg(T) * kDegToRad;
    const Extended F =
        (93.272095L + T * (483202.0175233L + T * (-0.0036539L + T * (-1.0L / 3526000.0L + T / 863310000.0L)))) *
        kDegToRad;
    const Extended D =
        (297.8501921L + T * (445267.1114034L + T * (-0.0018819L + T * (1.0L / 545868.0L - T / 113065000.0L)))) *
        kDegToRad;
    const Extended M = (357.5291092L + T * (35999.0502909L + T * (-0.0001536L + T / 24490000.0L))) * kDegToRad;
    const Extended Mp =
        (134.9633964L + T * (477198.8675055L + T * (0.0087414L + T * (1.0L / 69699.0L - T / 14712000.0L)))) * kDegToRad;
    const Extended K1 = (119.75L + 131.849L * T) * kDegToRad;
    const Extended K2 = (72.56L + 20.186L * T) * kDegToRad;
    const Extended E = 1.0L - 0.002516L * T - 0.0000074L * T * T;

    // Physical librations (Eckhardt), degrees then radians.
    using std::cos;
    using std::sin;
    const Extended rho = (-0.02752L * cos(Mp) - 0.02245L * sin(F) + 0.00684L * cos(Mp - 2 * F) - 0.00293L * cos(2 * F) -
                          0.00085L * cos(2 * F - 2 * D) - 0.00054L * cos(Mp - 2 * D) - 0.0002L * sin(Mp + F) -
                          0.0002L * cos(Mp + 2 * F) - 0.0002L * cos(Mp - F) + 0.00014L * cos(Mp + 2 * F - 2 * D)) *
                         kDegToRad;
    const Extended sigma =
        (-0.02816L * sin(Mp) + 0.02244L * cos(F) - 0.00682L * sin(Mp - 2 * F) - 0.00279L * sin(2 * F) -
         0.00083L * sin(2 * F - 2 * D) + 0.00069L * sin(Mp - 2 * D) + 0.0004L * cos(Mp + F) - 0.00025L * sin(2 * Mp) -
         0.00023L * sin(Mp + 2 * F) + 0.0002L * cos(Mp - F) + 0.00019L * sin(Mp - F) +
         0.00013L * sin(Mp + 2 * F - 2 * D) - 0.0001L * cos(Mp - 3 * F)) *
        kDegToRad;
    const Extended tau =
        (0.0252L * E * sin(M) + 0.00473L * sin(2 * Mp - 2 * F) - 0.00467L * sin(Mp) + 0.00396L * sin(K1) +
         0.00276L * sin(2 * Mp - 2 * D) + 0.00196L * sin(Om) - 0.00183L * cos(Mp - F) + 0.00115L * sin(Mp - 2 * D) -
         0.00096L * sin(Mp - D) + 0.00046L * sin(2 * F - 2 * D) - 0.00039L * sin(Mp - F) - 0.00032L * sin(Mp - M - D) +
         0.00027L * sin(2 * Mp - M - 2 * D) + 0.00023L * sin(K2) - 0.00014L * sin(2 * D) +
         0.00014L * cos(2 * Mp - 2 * F) - 0.00012L * sin(Mp - 2 * F) - 0.00012L * sin(2 * Mp) +
         0.00011L * sin(2 * Mp - 2 * M - 2 * D)) *
        kDegToRad;

    const Extended sI = std::sin(kLunarEquatorI), cI = std::cos(kLunarEquatorI);
    // Total (optical + physical) libration for the Moon seen in the ecliptic direction (l, b):
    // its geocentric place gives the sub-Earth point, its heliocentric place the sub-solar point.
    auto librations = [&](Extended l, Extended b, Extended& lib, Extended& bib) {
        const Extended W = l - dpsi - Om;
        const Extended sW = sin(W), cW = cos(W), sb = sin(b), cb = cos(b);
        const Extended A = std::atan2(sW * cb * cI - sb * sI, cW * cb);
        const Extended lp = WrapPi(A - F);
        const Extended bp = std::asin(-sW * cb * sI - sb * cI);
        lib = WrapPi(lp - tau + (rho * cos(A) + sigma * sin(A)) * std::tan(bp));
        bib = bp + sigma * cos(A) - rho * sin(A);
    };

    TMoonPhysical ph{};
    librations(lam, bet, ph.L, ph.B);

    // Position angle of the axis.
    const Extended V = Om + dpsi + sigma / sI;
    const Extended X = sin(kLunarEquatorI + rho) * sin(V);
    const Extended Y = sin(kLunarEquatorI + rho) * cos(V) * ce - cos(kLunarEquatorI + rho) * se;
    const Extended omega = std::atan2(X, Y);
    ph.P = std::asin(std::sqrt(X * X + Y * Y) * cos(alpha - omega) / cos(ph.B));

    // Selenographic position of the Sun: the heliocentric direction of the Moon.
    const Extended k = moonDist / sunDist;
    const Extended lamH = lam0 + kPi + k * cos(bet) * sin(lam0 - lam);
    const Extended betH = k * bet;
    librations(lamH, betH, ph.L0, ph.B0);
    ph.C0 = ReduceTwoPi(kPi / 2.0L - ph.L0);

    // Position angle of the bright limb.
    ph.Chi = ReduceTwoPi(std::atan2(cos(delta0) * sin(alpha0 - alpha),
                                    sin(delta0) * cos(delta) - cos(delta0) * sin(delta) * cos(alpha0 - alpha)));
    return ph;
}

}  // namespace mv
