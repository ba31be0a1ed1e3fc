// Two-body (Keplerian) motion about the Sun: the heliocentric state of an
// elliptic orbit from its osculating elements. Used to sample small-body data
// files and as the analytic reference of their interpolation.
#pragma once

#include "common/Extended.hpp"
#include "frames/Frames.hpp"

namespace mv {

// Gaussian gravitational constant k (AU^(3/2) / day, IAU 1976); GM of the Sun = k^2.
inline constexpr Extended kGaussK = 0.01720209895L;

// Osculating elements referred to the ecliptic and equinox J2000. Angles in
// radians, the semi-major axis in AU, the epoch a JD (TT).
struct TKeplerElements {
    Extended Epoch = J2000;
    Extended A = 1.0L;     // semi-major axis
    Extended E = 0.0L;     // eccentricity, 0 <= E < 1
    Extended I = 0.0L;     // inclination
    Extended Node = 0.0L;  // longitude of the ascending node
    Extended Peri = 0.0L;  // argument of perihelion
    Extended M = 0.0L;     // mean anomaly at Epoch
};

// Heliocentric ecliptic J2000 position (AU) and velocity (AU/day) at JD t
// (TT) for the two-body problem with GM = k^2 (a massless body): mean motion
// k / a^1.5; Kepler's equation solved by Newton's method to 1e-18 rad; the
// orbital-plane state rotated by the perihelion, inclination and node
// (Meeus, Astronomical Algorithms, ch. 30 and 33). Exact to the precision of
// 80-bit arithmetic. Elliptic orbits only (E < 1).
void KeplerState(const TKeplerElements& el, Extended t, TVector& pos, TVector& vel);

}  // namespace mv
