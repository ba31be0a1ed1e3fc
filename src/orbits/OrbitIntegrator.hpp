// The orbit integrator: heliocentric equations of motion of one or a few
// bodies under the Sun (with its first post-Newtonian term), the tabulated
// perturbers (direct and indirect terms) and each other, integrated with the
// Bulirsch-Stoer method with step control and dense output (Boost.Odeint),
// and sampled at equidistant times. Also the state of a conic from its
// elements (ellipse, parabola, hyperbola).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "common/Extended.hpp"
#include "frames/Frames.hpp"
#include "orbits/PlanetTable.hpp"

namespace mv {

struct TOrbitalElements;

// The forces on the integrated bodies.
struct TForceModel {
    const TPlanetTable* Planets = nullptr;    // may be null when no perturber is used
    std::array<bool, kPerturberCount> Use{};  // perturbers taken from the table
    bool EarthMoonApart = true;               // false: the Earth-Moon barycentre as one body
    Extended EarthMoonSplitDistance = 0.2L;   // beyond this (AU) from the barycentre it is one body
    bool Relativity = true;                   // the Sun's first post-Newtonian term
    Extended CentralGM = kGMSun;              // GM of the central term (the Sun's, plus a body's own)
    // Error tolerance of the step control, absolute and relative, per
    // component of position (AU) and velocity (AU/day).
    Extended Tolerance = 3e-15L;
};

// Heliocentric acceleration of a massless body at (r, v), time t (TDB).
void Acceleration(const TForceModel& model, double t, const TVector& r, const TVector& v, TVector& a);

// Counters of an integration.
struct TIntegrationStats {
    long Steps = 0;
    long Evaluations = 0;
    double SmallestStep = 0.0;       // days
    double ClosestApproach = 1e300;  // AU, to a perturbing body of the table
    int ClosestBody = -1;
};

// Called for sample k at time first + k step with the positions and
// velocities (6 per body: x, y, z, vx, vy, vz). Returns false to stop.
using TSampleSink = std::function<bool(std::size_t k, const Extended* state)>;

// Integrates `bodies` (1 or 3) bodies from their states at epoch forward and
// backward over the sample times first + k step, k = 0 .. count - 1, calling
// sink for each in order of integration (first backward from the epoch, then
// forward). gm: each integrated body's GM (0: massless), by which it
// attracts the other integrated bodies (and the Sun, the indirect term).
// Returns false with a message when the integration fails (a step below one
// second: a collision) or the sink stops it ("Cancelled.").
bool IntegrateSamples(const TForceModel& model, std::size_t bodies, const Extended* state0, const Extended* gm,
                      double epoch, double first, double step, std::size_t count, const TSampleSink& sink,
                      std::string& error, TIntegrationStats* stats = nullptr);

// Heliocentric ecliptic J2000 state (AU, AU/day) at the elements' epoch of a
// body moving on the conic of the elements about a centre of the given GM:
// ellipse (mean anomaly, or time of perihelion), parabola (Barker's
// equation) or hyperbola.
void ConicState(const TOrbitalElements& el, Extended gm, TVector& pos, TVector& vel);

// The same at time t.
void ConicStateAt(const TOrbitalElements& el, Extended gm, Extended t, TVector& pos, TVector& vel);

}  // namespace mv
