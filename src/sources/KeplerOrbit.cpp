// Two-body motion of an elliptic orbit.
#include "sources/KeplerOrbit.hpp"

#include <cmath>

#include "common/Constants.hpp"

namespace mv {

// Gives position and velocity of an elliptic two-body orbit at time t from the elements, in the
// frame the node, inclination and perihelion angles are measured in.
void KeplerState(const TKeplerElements& el, Extended t, TVector& pos, TVector& vel)
{
    const Extended a = el.A;
    const Extended e = el.E;
    // Mean motion n = k / a^1.5 with the Gaussian constant, in radians per day for a in AU and t
    // in days.
    const Extended n = kGaussK / (a * std::sqrt(a));
    // std::remainder keeps M within -pi .. pi.
    Extended M = std::remainder(el.M + n * (t - el.Epoch), kTwoPi);

    // Kepler's equation E - e sin E = M.
    Extended E = e < 0.8L ? M : (M < 0 ? -kPi : kPi);
    for (int i = 0; i < 60; ++i) {
        const Extended dE = (E - e * std::sin(E) - M) / (1.0L - e * std::cos(E));
        E -= dE;
        if (std::fabs(dE) < 1e-18L) break;
    }
    const Extended cE = std::cos(E), sE = std::sin(E);
    const Extended b = a * std::sqrt(1.0L - e * e);
    // Orbital plane: x toward perihelion.
    const Extended xp = a * (cE - e), yp = b * sE;
    // dE/dt from differentiating Kepler's equation: n / (1 - e cos E).
    const Extended Edot = n / (1.0L - e * cE);
    const Extended vxp = -a * sE * Edot, vyp = b * cE * Edot;

    const Extended cw = std::cos(el.Peri), sw = std::sin(el.Peri);
    const Extended cO = std::cos(el.Node), sO = std::sin(el.Node);
    const Extended ci = std::cos(el.I), si = std::sin(el.I);
    // Columns of the rotation R3(-Node) R1(-I) R3(-Peri).
    const Extended Px = cw * cO - sw * sO * ci, Py = cw * sO + sw * cO * ci, Pz = sw * si;
    const Extended Qx = -sw * cO - cw * sO * ci, Qy = -sw * sO + cw * cO * ci, Qz = cw * si;
    pos = {Px * xp + Qx * yp, Py * xp + Qy * yp, Pz * xp + Qz * yp};
    vel = {Px * vxp + Qx * vyp, Py * vxp + Qy * vyp, Pz * vxp + Qz * vyp};
}

}  // namespace mv
