// Precession between J2000 and the mean equator and equinox of date, and the
// accumulated precession angles of the global columns.
#include <cmath>

#include "common/Constants.hpp"
#include "frames/FastTrig.hpp"
#include "frames/Frames.hpp"

namespace mv {

namespace {

// Laskar (1986) general precession in longitude, arcseconds per T
// (T in Julian millennia), highest power first.
constexpr Extended PACoef[] = {-8.66e-10L,  -4.759e-8L, 2.424e-7L, 1.3095e-5L, 1.7451e-4L,
                               -1.8055e-3L, -0.235316L, 0.07732L,  111.1971L,  50290.966L};

// Node of the moving ecliptic on the J2000 ecliptic (Bretagnon and Francou),
// radians, highest power first.
constexpr Extended NodeCoef[] = {6.6402e-16L,      -2.69151e-15L,    -1.547021e-12L,   7.521313e-12L,
                                 6.3190131e-10L,   -3.48388152e-9L,  -1.813065896e-7L, 2.75036225e-8L,
                                 7.4394531426e-5L, -0.042078604317L, 3.052112654975L};

// Inclination of the moving ecliptic on the J2000 ecliptic, radians,
// highest power first.
constexpr Extended InclCoef[] = {
    1.2147e-16L,      7.3759e-17L,       -8.26287e-14L,   2.50341e-13L, 2.4650839e-11L, -5.4000441e-11L, 1.32115526e-9L,
    -5.998737027e-7L, -1.6242797091e-5L, 0.002278495537L, 0.0L};

template <std::size_t N>
Extended Horner(const Extended (&c)[N], Extended x)
{
    Extended r = c[0];
    for (std::size_t i = 1; i < N; ++i) r = r * x + c[i];
    return r;
}

// The three rotations of one precession (t, direction): cosines and sines of
// the first node rotation, the inclination and the second node rotation.
struct TPrecessionRotations {
    Extended T = 0.0L;
    bool Valid = false;
    Extended C1 = 0.0L, S1 = 0.0L, Ci = 0.0L, Si = 0.0L, C3 = 0.0L, S3 = 0.0L;
};

// The rotations of the last few instants of each direction (index 0: to the
// date, 1: to J2000), most recently used first, reused for the same exact t:
// the position and the velocity of one state, and the fixed epochs (B1875.0
// of the constellation look-up) that alternate with the light-time instants
// of the planets.
constexpr int kRecentRotations = 4;
TPrecessionRotations g_rotations[2][kRecentRotations];

const TPrecessionRotations& Rotations(bool toJ2000, Extended t)
{
    TPrecessionRotations* recent = g_rotations[toJ2000 ? 1 : 0];
    int slot = kRecentRotations - 1;  // the least recently used, unless t is found
    for (int i = 0; i < kRecentRotations; ++i)
        if (recent[i].Valid && recent[i].T == t) {
            slot = i;
            break;
        }
    TPrecessionRotations r = recent[slot];
    if (!(r.Valid && r.T == t)) {
        const Extended T = (t - J2000) / 36525.0L / 10.0L;
        const Extended pA = kArcsecToRad * T * Horner(PACoef, T);
        const Extended W = Horner(NodeCoef, T);
        Extended i = Horner(InclCoef, T);
        if (toJ2000) i = -i;
        FastSinCos(toJ2000 ? W + pA : W, r.S1, r.C1);
        FastSinCos(i, r.Si, r.Ci);
        FastSinCos(toJ2000 ? -W : -W - pA, r.S3, r.C3);
        r.T = t;
        r.Valid = true;
    }
    for (int i = slot; i > 0; --i) recent[i] = recent[i - 1];
    recent[0] = r;
    return recent[0];
}

// x' = cos a x + sin a y, y' = -sin a x + cos a y.
void RotateZ(TVector& v, Extended c, Extended s)
{
    const Extended x = c * v[0] + s * v[1];
    v[1] = -s * v[0] + c * v[1];
    v[0] = x;
}

}  // namespace

void Precess(TVector& v, int direction, Extended t)
{
    if (t == J2000) return;
    const bool toJ2000 = direction > 0;
    const TPrecessionRotations& r = Rotations(toJ2000, t);

    // Equator -> ecliptic of the starting epoch.
    EquToEcl(v, toJ2000 ? t : J2000);

    // To the node, through the inclination, back from the node.
    RotateZ(v, r.C1, r.S1);
    {
        const Extended y = r.Ci * v[1] + r.Si * v[2];
        v[2] = -r.Si * v[1] + r.Ci * v[2];
        v[1] = y;
    }
    RotateZ(v, r.C3, r.S3);

    // Ecliptic -> equator of the final epoch.
    EclToEqu(v, toJ2000 ? J2000 : t);
}

void Precess(TVector& v, int direction, Extended t, TVector& spherical)
{
    Precess(v, direction, t);
    spherical = ToSpherical(v);
}

// Lieske et al. (1977), t = -T counted from J2000 back to the date.
Extended GeneralPrecession(Extended jd)
{
    const Extended T = (jd - J2000) / 36525.0L;
    const Extended t = -T;
    const Extended arcsec = (5029.0966L + 2.22226L * T - 0.000042L * T * T) * t + (1.11113L - 0.000042L * T) * t * t -
                            0.000006L * t * t * t;
    return arcsec * kArcsecToRad;
}

Extended LunisolarPrecession(Extended jd)
{
    const Extended T = (jd - J2000) / 36525.0L;
    const Extended t = -T;
    const Extended arcsec = (5038.7784L + 0.49263L * T - 0.000124L * T * T) * t + (-1.07259L - 0.001106L * T) * t * t -
                            0.001147L * t * t * t;
    return arcsec * kArcsecToRad;
}

}  // namespace mv
