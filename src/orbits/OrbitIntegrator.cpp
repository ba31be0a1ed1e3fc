// The orbit integrator over Boost.Odeint's Bulirsch-Stoer stepper with dense
// output, in 80-bit arithmetic.
#include "orbits/OrbitIntegrator.hpp"

#include <algorithm>
#include <boost/numeric/odeint.hpp>
#include <cmath>
#include <limits>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "orbits/ElementCatalog.hpp"

namespace mv {

namespace odeint = boost::numeric::odeint;

namespace {

// Error tolerances of the step control (absolute and relative, per component
// of position (AU) and velocity (AU/day)) and the largest step.
constexpr Extended kMaxStep = 64.0L;                 // days
constexpr Extended kSmallestStep = 1.0L / 86400.0L;  // one second: below it the run fails (a collision)

inline Extended Dot(const TVector& a, const TVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The perturbers used at one instant, in double precision (their pull is a
// small part of the acceleration).
struct TPerturberSet {
    int Count = 0;
    std::array<int, kPerturberCount> Id{};
    std::array<double, kPerturberCount> X{}, Y{}, Z{}, GM{};
    double Indirect[3] = {0.0, 0.0, 0.0};  // sum of GM R / |R|^3: the Sun's acceleration
    // The Earth and the Moon: one body at the barycentre unless an
    // integrated body comes within the model's split distance.
    bool EarthMoon = false;
    double Emb[3] = {0.0, 0.0, 0.0};
    double EmbGM = 0.0;
    bool SplitDone = false;
    double Earth[3] = {0.0, 0.0, 0.0}, Moon[3] = {0.0, 0.0, 0.0};
    double EarthGM = 0.0, MoonGM = 0.0;
};

void AddIndirect(TPerturberSet& s, const double* r, double gm)
{
    const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    const double g = gm / (r2 * std::sqrt(r2));
    for (int c = 0; c < 3; ++c) s.Indirect[c] += g * r[c];
}

void Fill(const TForceModel& m, double t, TPerturberSet& s)
{
    s.Count = 0;
    if (m.Planets == nullptr) return;
    s.EarthMoon = m.Use[pEarth] && m.Use[pMoon] && m.EarthMoonApart;
    for (int p = 0; p < kPerturberCount; ++p) {
        if (!m.Use[p] || (s.EarthMoon && (p == pEarth || p == pMoon))) continue;
        const TVector r = m.Planets->Position(p, t);
        const int i = s.Count++;
        s.Id[i] = p;
        s.X[i] = static_cast<double>(r[0]);
        s.Y[i] = static_cast<double>(r[1]);
        s.Z[i] = static_cast<double>(r[2]);
        s.GM[i] = static_cast<double>(PerturberGM(p));
        const double v[3] = {s.X[i], s.Y[i], s.Z[i]};
        AddIndirect(s, v, s.GM[i]);
    }
    if (s.EarthMoon) {
        const TVector e = m.Planets->EarthMoonBarycentre(t);
        for (int c = 0; c < 3; ++c) s.Emb[c] = static_cast<double>(e[c]);
        s.EmbGM = static_cast<double>(PerturberGM(pEarth) + PerturberGM(pMoon));
        AddIndirect(s, s.Emb, s.EmbGM);
        s.SplitDone = false;
    }
}

void SplitEarthMoon(const TForceModel& m, double t, TPerturberSet& s)
{
    if (s.SplitDone) return;
    const TVector e = m.Planets->Position(pEarth, t);
    const TVector o = m.Planets->Position(pMoon, t);
    for (int c = 0; c < 3; ++c) {
        s.Earth[c] = static_cast<double>(e[c]);
        s.Moon[c] = static_cast<double>(o[c]);
    }
    s.EarthGM = static_cast<double>(PerturberGM(pEarth));
    s.MoonGM = static_cast<double>(PerturberGM(pMoon));
    s.SplitDone = true;
}

// The direct pull of a point mass at p on a body at r; returns the distance.
inline double Pull(const double* r, double px, double py, double pz, double gm, double* a)
{
    const double dx = px - r[0], dy = py - r[1], dz = pz - r[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double d = std::sqrt(d2);
    const double f = gm / (d2 * d);
    a[0] += f * dx;
    a[1] += f * dy;
    a[2] += f * dz;
    return d;
}

// Acceleration of a body at (r, v) from the Sun and the perturbers.
void BodyAcceleration(const TForceModel& m, double t, TPerturberSet& s, const TVector& r, const TVector& v,
                      TVector& acc, TIntegrationStats* stats)
{
    const Extended r2 = Dot(r, r);
    const Extended rn = std::sqrt(r2);
    const Extended r3 = r2 * rn;
    const Extended mu = m.CentralGM;
    for (int c = 0; c < 3; ++c) acc[c] = -mu * r[c] / r3;
    if (m.Relativity) {
        // The Sun's first post-Newtonian term (Schwarzschild, isotropic
        // heliocentric form): GM / (c^2 r^3) ((4 GM / r - v^2) r + 4 (r.v) v).
        const Extended c2 = kLightAUPerDay * kLightAUPerDay;
        const Extended k = kGMSun / (c2 * r3);
        const Extended rv = Dot(r, v);
        const Extended f = 4.0L * kGMSun / rn - Dot(v, v);
        for (int c = 0; c < 3; ++c) acc[c] += k * (f * r[c] + 4.0L * rv * v[c]);
    }
    if (s.Count == 0 && !s.EarthMoon) return;
    const double rd[3] = {static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2])};
    double a[3] = {-s.Indirect[0], -s.Indirect[1], -s.Indirect[2]};
    double closest = 1e300;
    int closestBody = -1;
    for (int i = 0; i < s.Count; ++i) {
        const double d = Pull(rd, s.X[i], s.Y[i], s.Z[i], s.GM[i], a);
        if (d < closest) {
            closest = d;
            closestBody = s.Id[i];
        }
    }
    if (s.EarthMoon) {
        const double dx = s.Emb[0] - rd[0], dy = s.Emb[1] - rd[1], dz = s.Emb[2] - rd[2];
        const double split = static_cast<double>(m.EarthMoonSplitDistance);
        if (dx * dx + dy * dy + dz * dz > split * split) {
            const double d = Pull(rd, s.Emb[0], s.Emb[1], s.Emb[2], s.EmbGM, a);
            if (d < closest) {
                closest = d;
                closestBody = pEarth;
            }
        } else {
            SplitEarthMoon(m, t, s);
            const double de = Pull(rd, s.Earth[0], s.Earth[1], s.Earth[2], s.EarthGM, a);
            const double dm = Pull(rd, s.Moon[0], s.Moon[1], s.Moon[2], s.MoonGM, a);
            if (de < closest) {
                closest = de;
                closestBody = pEarth;
            }
            if (dm < closest) {
                closest = dm;
                closestBody = pMoon;
            }
        }
    }
    for (int c = 0; c < 3; ++c) acc[c] += a[c];
    if (stats != nullptr && closest < stats->ClosestApproach) {
        stats->ClosestApproach = closest;
        stats->ClosestBody = closestBody;
    }
}

template <std::size_t N>
struct TSystem {
    using State = std::array<Extended, 6 * N>;
    const TForceModel* Model;
    std::array<Extended, N> GM;
    TIntegrationStats* Stats;

    void operator()(const State& x, State& dx, Extended time) const
    {
        const double t = static_cast<double>(time);
        TPerturberSet s;
        Fill(*Model, t, s);
        if (Stats != nullptr) ++Stats->Evaluations;
        for (std::size_t i = 0; i < N; ++i) {
            const TVector r{x[6 * i], x[6 * i + 1], x[6 * i + 2]};
            const TVector v{x[6 * i + 3], x[6 * i + 4], x[6 * i + 5]};
            TVector a{};
            BodyAcceleration(*Model, t, s, r, v, a, Stats);
            // The other integrated bodies (direct and indirect terms).
            for (std::size_t j = 0; j < N; ++j) {
                if (j == i || GM[j] == 0.0L) continue;
                const double rd[3] = {static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2])};
                const double rj[3] = {static_cast<double>(x[6 * j]), static_cast<double>(x[6 * j + 1]),
                                      static_cast<double>(x[6 * j + 2])};
                const double gmj = static_cast<double>(GM[j]);
                double aj[3] = {0.0, 0.0, 0.0};
                Pull(rd, rj[0], rj[1], rj[2], gmj, aj);
                const double rj2 = rj[0] * rj[0] + rj[1] * rj[1] + rj[2] * rj[2];
                const double g = gmj / (rj2 * std::sqrt(rj2));
                for (int c = 0; c < 3; ++c) a[c] += aj[c] - g * rj[c];
            }
            for (int c = 0; c < 3; ++c) {
                dx[6 * i + c] = v[c];
                dx[6 * i + 3 + c] = a[c];
            }
        }
    }
};

template <std::size_t N>
bool Run(const TForceModel& model, const Extended* state0, const Extended* gm, double epoch, double first, double step,
         std::size_t count, const TSampleSink& sink, std::string& error, TIntegrationStats* stats)
{
    using State = typename TSystem<N>::State;
    TSystem<N> sys{&model, {}, stats};
    for (std::size_t i = 0; i < N; ++i) sys.GM[i] = gm[i];
    State x0{};
    std::copy(state0, state0 + 6 * N, x0.begin());

    // Samples before the epoch (backward, nearest first), then from it on.
    const Extended fk = std::ceil((static_cast<Extended>(epoch) - first) / step);
    const std::size_t split = fk <= 0 ? 0 : (fk >= static_cast<Extended>(count) ? count : static_cast<std::size_t>(fk));

    // Backward runs integrate in reversed time tau = -t, the state keeping
    // the velocities d/dt (dx/dtau = -f(x, -tau)): the stepper's step control
    // then always moves forward (its backward steps are needlessly small).
    for (int direction : {-1, 1}) {
        if (direction < 0 && split == 0) continue;
        if (direction > 0 && split >= count) continue;
        const Extended sigma = direction;
        auto system = [&sys, sigma](const State& x, State& dx, Extended tau) {
            sys(x, dx, sigma * tau);
            if (sigma < 0)
                for (auto& d : dx) d = -d;
        };
        odeint::bulirsch_stoer_dense_out<State, Extended, State, Extended> stepper(model.Tolerance, model.Tolerance,
                                                                                   1.0L, 1.0L, kMaxStep, true);
        const Extended tau0 = sigma * static_cast<Extended>(epoch);
        stepper.initialize(x0, tau0, 0.5L);
        bool stepped = false;
        std::size_t k = direction > 0 ? split : split - 1;
        for (;;) {
            const Extended tk = static_cast<Extended>(first) + static_cast<Extended>(k) * step;
            const Extended tauk = sigma * tk;
            State x{};
            if (tauk == tau0) {
                x = x0;
            } else {
                while (!stepped || stepper.current_time() < tauk) {
                    stepper.do_step(system);
                    stepped = true;
                    const Extended h = stepper.current_time() - stepper.previous_time();
                    if (stats != nullptr) {
                        ++stats->Steps;
                        if (stats->SmallestStep == 0.0 || h < stats->SmallestStep)
                            stats->SmallestStep = static_cast<double>(h);
                    }
                    if (!(h >= kSmallestStep) || !std::isfinite(static_cast<double>(stepper.current_state()[0]))) {
                        error = "The integration failed near JD " +
                                std::to_string(static_cast<double>(sigma * stepper.current_time())) +
                                " (step below one second: a collision or a near miss of a perturbing body).";
                        return false;
                    }
                }
                stepper.calc_state(tauk, x);
            }
            if (!sink(k, x.data())) {
                error = "Cancelled.";
                return false;
            }
            if (direction > 0) {
                if (++k >= count) break;
            } else {
                if (k == 0) break;
                --k;
            }
        }
    }
    return true;
}

// Rotation of an orbital-plane vector (x toward perihelion) to the ecliptic.
void ToEcliptic(const TOrbitalElements& el, Extended xp, Extended yp, TVector& out)
{
    const Extended d2r = kPi / 180.0L;
    const Extended cw = std::cos(el.Peri * d2r), sw = std::sin(el.Peri * d2r);
    const Extended cO = std::cos(el.Node * d2r), sO = std::sin(el.Node * d2r);
    const Extended ci = std::cos(el.I * d2r), si = std::sin(el.I * d2r);
    const Extended Px = cw * cO - sw * sO * ci, Py = cw * sO + sw * cO * ci, Pz = sw * si;
    const Extended Qx = -sw * cO - cw * sO * ci, Qy = -sw * sO + cw * cO * ci, Qz = cw * si;
    out = {Px * xp + Qx * yp, Py * xp + Qy * yp, Pz * xp + Qz * yp};
}

}  // namespace

void Acceleration(const TForceModel& model, double t, const TVector& r, const TVector& v, TVector& a)
{
    TPerturberSet s;
    Fill(model, t, s);
    BodyAcceleration(model, t, s, r, v, a, nullptr);
}

bool IntegrateSamples(const TForceModel& model, std::size_t bodies, const Extended* state0, const Extended* gm,
                      double epoch, double first, double step, std::size_t count, const TSampleSink& sink,
                      std::string& error, TIntegrationStats* stats)
{
    if (count == 0) return true;
    if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(epoch)) {
        error = "Invalid integration span.";
        return false;
    }
    try {
        if (bodies == 1) return Run<1>(model, state0, gm, epoch, first, step, count, sink, error, stats);
        if (bodies == 3) return Run<3>(model, state0, gm, epoch, first, step, count, sink, error, stats);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    error = "Unsupported number of integrated bodies.";
    return false;
}

void ConicStateAt(const TOrbitalElements& el, Extended gm, Extended t, TVector& pos, TVector& vel)
{
    const Extended e = el.E;
    const Extended q = el.Q;
    const Extended p = q * (1.0L + e);  // semi-latus rectum
    Extended nu = 0.0L;                 // true anomaly
    const Extended d2r = kPi / 180.0L;
    if (e < 1.0L) {
        const Extended a = q / (1.0L - e);
        const Extended n = std::sqrt(gm / (a * a * a));
        const Extended M0 = el.HasPerihelionTime ? n * (static_cast<Extended>(el.EpochJD) - el.PerihelionJD)
                                                 : static_cast<Extended>(el.MeanAnomaly) * d2r;
        const Extended M = std::remainder(M0 + n * (t - static_cast<Extended>(el.EpochJD)), kTwoPi);
        Extended E = e < 0.8L ? M : (M < 0 ? -kPi : kPi);
        for (int i = 0; i < 100; ++i) {
            const Extended dE = (E - e * std::sin(E) - M) / (1.0L - e * std::cos(E));
            E -= dE;
            if (std::fabs(dE) < 1e-19L) break;
        }
        nu = std::atan2(std::sqrt(1.0L - e * e) * std::sin(E), std::cos(E) - e);
    } else {
        // Time since perihelion (a hyperbolic or parabolic orbit has it given).
        const Extended dt =
            el.HasPerihelionTime ? t - static_cast<Extended>(el.PerihelionJD) : t - static_cast<Extended>(el.EpochJD);
        if (e == 1.0L) {
            // Barker's equation: s^3 + 3 s = W, s = tan(nu / 2).
            const Extended W = 3.0L * std::sqrt(gm / (2.0L * q * q * q)) * dt;
            const Extended Y = std::cbrt(W / 2.0L + std::sqrt(W * W / 4.0L + 1.0L));
            const Extended s = Y - 1.0L / Y;
            nu = 2.0L * std::atan(s);
        } else {
            const Extended a = q / (e - 1.0L);
            const Extended n = std::sqrt(gm / (a * a * a));
            const Extended M = n * dt;
            // e sinh H - H = M.
            Extended H = std::asinh(M / e);
            for (int i = 0; i < 200; ++i) {
                const Extended dH = (e * std::sinh(H) - H - M) / (e * std::cosh(H) - 1.0L);
                H -= dH;
                if (std::fabs(dH) < 1e-19L * std::max<Extended>(1.0L, std::fabs(H))) break;
            }
            nu = std::atan2(std::sqrt(e * e - 1.0L) * std::sinh(H), e - std::cosh(H));
        }
    }
    const Extended cn = std::cos(nu), sn = std::sin(nu);
    const Extended r = p / (1.0L + e * cn);
    const Extended k = std::sqrt(gm / p);
    ToEcliptic(el, r * cn, r * sn, pos);
    ToEcliptic(el, -k * sn, k * (e + cn), vel);
}

void ConicState(const TOrbitalElements& el, Extended gm, TVector& pos, TVector& vel)
{
    ConicStateAt(el, gm, static_cast<Extended>(el.EpochJD), pos, vel);
}

}  // namespace mv
