// The tabulated perturbers of an orbit integration.
#include "orbits/PlanetTable.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "orbits/ElementCatalog.hpp"
#include "orbits/OrbitIntegrator.hpp"
#include "sources/DEEphemeris.hpp"

namespace mv {

namespace {

// Sun / body mass ratios (JPL DE405).
constexpr Extended kMassRatio[] = {
    6023600.0L,                  // Mercury
    408523.71L,                  // Venus
    332946.050895L,              // Earth
    332946.050895L * 81.30056L,  // Moon: Earth / EMRAT
    3098708.0L,                  // Mars system
    1047.3486L,                  // Jupiter system
    3497.898L,                   // Saturn system
    22902.98L,                   // Uranus system
    19412.24L,                   // Neptune system
    135200000.0L,                // Pluto system
};
// GM of the Sun in km^3/s^2 (DE440), for the asteroid GMs given in km^3/s^2.
constexpr Extended kGMSunKm = 132712440041.279419L;
constexpr Extended kAsteroidGMKm[] = {62.6284L, 13.665L, 17.288L};  // Ceres, Pallas, Vesta (DE440)

constexpr const char* kNames[] = {"Mercury", "Venus",   "Earth", "Moon",  "Mars",   "Jupiter", "Saturn",
                                  "Uranus",  "Neptune", "Pluto", "Ceres", "Pallas", "Vesta"};

// The fitted series: source body id (TDEEphemeris), nominal interval (days), degree.
struct TFitSpec {
    int Body;
    double Interval;
    int Degree;
};
enum { fMercury, fVenus, fEMB, fMoon, fMars, fJupiter, fSaturn, fUranus, fNeptune, fPluto, kFitCount };
// clang-format off
constexpr TFitSpec kFitSpecs[kFitCount] = {
    {0, 32.0, 16},    // Mercury
    {1, 64.0, 12},    // Venus
    {2, 64.0, 12},    // Earth-Moon barycentre
    {9, 32.0, 20},    // Moon, geocentric
    {3, 128.0, 12},   // Mars
    {4, 256.0, 12},   // Jupiter
    {5, 512.0, 12},   // Saturn
    {6, 1024.0, 12},  // Uranus
    {7, 1024.0, 12},  // Neptune
    {8, 1024.0, 12},  // Pluto
};
// clang-format on

// Osculating elements of Ceres, Pallas and Vesta (JPL Small-Body Database,
// epoch JD 2459800.5 TDB, solutions 48, JPL 53, 36; ecliptic J2000): a, e,
// i, node, argument of perihelion, mean anomaly.
struct TAsteroidElements {
    double A, E, I, Node, Peri, M;
};
constexpr double kAsteroidEpoch = 2459800.5;
// clang-format off
constexpr TAsteroidElements kAsteroidElements[3] = {
    {2.766619044655007, 0.07863575691875528, 10.58679512153367, 80.2664361119415, 73.53162522557164, 334.3271698971151},
    {2.769463340774141, 0.229986445975499, 34.92714126736759, 172.9179047880803, 310.8426241527283, 315.0911121671828},
    {2.361987199696643, 0.08840189374260063, 7.140782834645754, 103.800809741353, 151.2577798334132, 61.19229900418838},
};
// clang-format on

}  // namespace

Extended PerturberGM(int perturber)
{
    if (perturber >= 0 && perturber <= pPluto) return kGMSun / kMassRatio[perturber];
    if (perturber >= pCeres && perturber <= pVesta) return kGMSun * kAsteroidGMKm[perturber - pCeres] / kGMSunKm;
    return 0.0L;
}

const char* PerturberName(int perturber)
{
    return perturber >= 0 && perturber < kPerturberCount ? kNames[perturber] : "";
}

double AsteroidPerturberEpoch()
{
    return kAsteroidEpoch;
}

struct TPlanetTable::TFit {
    int Body = 0;
    int Degree = 0;
    double Origin = 0.0;
    double Interval = 0.0;
    std::size_t Count = 0;
    std::vector<double> Coef;  // per interval: Degree + 1 triples (x, y, z) of coefficients
    std::vector<char> Done;
    std::vector<double> Tau;     // the Chebyshev nodes cos(pi (k + 1/2) / n)
    std::vector<double> Cosine;  // cos(pi j (k + 1/2) / n), row j
};

TPlanetTable::TPlanetTable(std::unique_ptr<TDEEphemeris> source, double fromJD, double toJD)
    : source_(std::move(source)), from_(fromJD), to_(toJD)
{
    if (!source_) throw EMiravelError("No planetary source.");
    if (!(fromJD < toJD)) throw EMiravelError("Invalid span of the planet table.");
    sourceName_ = source_->Description;
    const double lo = fromJD - 1.0, hi = toJD + 1.0;
    if (!(lo >= source_->FirstJD && hi < source_->LastJD)) {
        std::ostringstream m;
        m.precision(10);
        m << "The span JD " << fromJD << " .. " << toJD << " is outside the range of the planets (JD "
          << source_->FirstJD << " .. " << source_->LastJD << ", " << source_->Description << ").";
        throw EMiravelError(m.str());
    }
    source_->TimeIsET = 1;
    source_->EvaluateDeltaT = 0;
    source_->Frame = 0;
    source_->EquinoxJ2000 = 1;
    source_->UnitsKm = 0;
    source_->ApplyNutation = 0;
    source_->NeedVelocity = 0;
    source_->NeedSpherical = 0;
    moonToEarth_ = 1.0L / (1.0L + source_->EMRAT);
    for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        if (!source_->HasBody(b))
            throw EMiravelError("The planetary source lacks a body (" + source_->Description + ").");

    fits_.resize(kFitCount);
    for (int f = 0; f < kFitCount; ++f) {
        TFit& fit = fits_[f];
        fit.Body = kFitSpecs[f].Body;
        fit.Degree = kFitSpecs[f].Degree;
        fit.Origin = lo;
        fit.Count = static_cast<std::size_t>(std::ceil((hi - lo) / kFitSpecs[f].Interval));
        fit.Interval = (hi - lo) / static_cast<double>(fit.Count);
        fit.Coef.assign(fit.Count * 3 * static_cast<std::size_t>(fit.Degree + 1), 0.0);
        fit.Done.assign(fit.Count, 0);
        const int n = fit.Degree + 1;
        fit.Tau.resize(static_cast<std::size_t>(n));
        fit.Cosine.resize(static_cast<std::size_t>(n * n));
        for (int k = 0; k < n; ++k) fit.Tau[static_cast<std::size_t>(k)] = std::cos(kPi * (k + 0.5L) / n);
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                fit.Cosine[static_cast<std::size_t>(j * n + k)] =
                    static_cast<double>(std::cos(kPi * ((j * (2 * k + 1)) % (4 * n)) / (2.0L * n)));
    }
}

TPlanetTable::~TPlanetTable() = default;

TVector TPlanetTable::SourcePosition(int f, double t) const
{
    source_->Compute(fits_[f].Body, t);
    ++evaluations_;
    return source_->Position;
}

const double* TPlanetTable::Coefficients(int f, double t, double& tau) const
{
    TFit& fit = fits_[f];
    const double u = (t - fit.Origin) / fit.Interval;
    const std::size_t i = u <= 0.0 ? 0 : std::min(fit.Count - 1, static_cast<std::size_t>(u));
    const std::size_t n = static_cast<std::size_t>(fit.Degree + 1);
    double* c = &fit.Coef[i * 3 * n];
    const double a = fit.Origin + static_cast<double>(i) * fit.Interval;
    if (!fit.Done[i]) {
        std::vector<TVector> samples(n);
        for (std::size_t k = 0; k < n; ++k) samples[k] = SourcePosition(f, a + 0.5 * fit.Interval * (fit.Tau[k] + 1.0));
        for (std::size_t j = 0; j < n; ++j)
            for (int comp = 0; comp < 3; ++comp) {
                Extended sum = 0.0L;
                for (std::size_t k = 0; k < n; ++k) sum += samples[k][comp] * fit.Cosine[j * n + k];
                sum *= 2.0L / static_cast<Extended>(n);
                if (j == 0) sum *= 0.5L;
                c[3 * j + static_cast<std::size_t>(comp)] = static_cast<double>(sum);
            }
        fit.Done[i] = 1;
    }
    tau = 2.0 * (t - a) / fit.Interval - 1.0;
    return c;
}

TVector TPlanetTable::Evaluate(int f, double t) const
{
    double tau = 0.0;
    const double* c = Coefficients(f, t, tau);
    const int n = fits_[f].Degree + 1;
    // Clenshaw's recurrence, the three components side by side.
    double b1[3] = {0.0, 0.0, 0.0}, b2[3] = {0.0, 0.0, 0.0};
    const double tau2 = 2.0 * tau;
    for (int j = n - 1; j >= 1; --j) {
        const double* cj = c + 3 * j;
        for (int comp = 0; comp < 3; ++comp) {
            const double b0 = tau2 * b1[comp] - b2[comp] + cj[comp];
            b2[comp] = b1[comp];
            b1[comp] = b0;
        }
    }
    return {tau * b1[0] - b2[0] + c[0], tau * b1[1] - b2[1] + c[1], tau * b1[2] - b2[2] + c[2]};
}

TVector TPlanetTable::EarthMoonBarycentre(double t) const
{
    return Evaluate(fEMB, t);
}

TVector TPlanetTable::Position(int perturber, double t) const
{
    switch (perturber) {
        case pMercury:
            return Evaluate(fMercury, t);
        case pVenus:
            return Evaluate(fVenus, t);
        case pMars:
            return Evaluate(fMars, t);
        case pJupiter:
            return Evaluate(fJupiter, t);
        case pSaturn:
            return Evaluate(fSaturn, t);
        case pUranus:
            return Evaluate(fUranus, t);
        case pNeptune:
            return Evaluate(fNeptune, t);
        case pPluto:
            return Evaluate(fPluto, t);
        case pEarth:
        case pMoon: {
            const TVector emb = Evaluate(fEMB, t);
            const TVector moon = Evaluate(fMoon, t);
            const Extended f = perturber == pEarth ? -moonToEarth_ : 1.0L - moonToEarth_;
            return {emb[0] + f * moon[0], emb[1] + f * moon[1], emb[2] + f * moon[2]};
        }
        case pCeres:
        case pPallas:
        case pVesta: {
            if (!asteroidsReady_ || asteroidStates_.size() < 2) return {0.0L, 0.0L, 0.0L};
            const int b = perturber - pCeres;
            const double first = from_ - 1.0;
            double u = (t - first) / asteroidStep_;
            std::size_t i = u <= 0.0 ? 0 : std::min(asteroidStates_.size() - 2, static_cast<std::size_t>(u));
            const Extended s = static_cast<Extended>(u) - static_cast<Extended>(i);
            const auto& p0 = asteroidStates_[i];
            const auto& p1 = asteroidStates_[i + 1];
            // Cubic Hermite interpolation from positions and velocities.
            const Extended h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s);
            const Extended h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
            TVector out{};
            for (int c = 0; c < 3; ++c)
                out[c] = h00 * p0[6 * b + c] + h10 * asteroidStep_ * p0[6 * b + 3 + c] + h01 * p1[6 * b + c] +
                         h11 * asteroidStep_ * p1[6 * b + 3 + c];
            return out;
        }
        default:
            return {0.0L, 0.0L, 0.0L};
    }
}

bool TPlanetTable::PrepareAsteroids(std::string& error, const std::function<bool(double)>& progress) const
{
    if (asteroidsReady_) return true;
    if (!(kAsteroidEpoch >= from_ - 1.0 && kAsteroidEpoch <= to_ + 1.0)) {
        error = "The planet table does not reach the epoch of the asteroid elements (JD 2459800.5).";
        return false;
    }
    std::array<Extended, 18> state0{};
    std::array<Extended, 3> gm{};
    for (int b = 0; b < 3; ++b) {
        TOrbitalElements el;
        el.EpochJD = kAsteroidEpoch;
        el.E = kAsteroidElements[b].E;
        el.Q = kAsteroidElements[b].A * (1.0 - el.E);
        el.A = kAsteroidElements[b].A;
        el.I = kAsteroidElements[b].I;
        el.Node = kAsteroidElements[b].Node;
        el.Peri = kAsteroidElements[b].Peri;
        el.MeanAnomaly = kAsteroidElements[b].M;
        TVector r, v;
        ConicState(el, kGMSun, r, v);
        for (int c = 0; c < 3; ++c) {
            state0[6 * b + c] = r[c];
            state0[6 * b + 3 + c] = v[c];
        }
        gm[b] = PerturberGM(pCeres + b);
    }
    TForceModel model;
    model.Planets = this;
    for (int p = pMercury; p <= pPluto; ++p) model.Use[p] = true;
    // As perturbers their positions need not be better than about 1e-9 AU.
    model.Tolerance = 1e-12L;
    const double first = from_ - 1.0, last = to_ + 1.0;
    const std::size_t count = static_cast<std::size_t>(std::ceil((last - first) / 4.0)) + 1;
    const double step = (last - first) / static_cast<double>(count - 1);
    std::vector<std::array<double, 18>> states(count);
    std::size_t done = 0;
    const bool ok = IntegrateSamples(
        model, 3, state0.data(), gm.data(), kAsteroidEpoch, first, step, count,
        [&](std::size_t k, const Extended* x) {
            for (int c = 0; c < 18; ++c) states[k][static_cast<std::size_t>(c)] = static_cast<double>(x[c]);
            ++done;
            return !progress || (done % 256 != 0) || progress(static_cast<double>(done) / static_cast<double>(count));
        },
        error);
    if (!ok) return false;
    asteroidStep_ = step;
    asteroidStates_ = std::move(states);
    asteroidsReady_ = true;
    return true;
}

double TPlanetTable::CheckFits(int perturber, int everyNth) const
{
    int f = -1;
    switch (perturber) {
        case pMercury:
            f = fMercury;
            break;
        case pVenus:
            f = fVenus;
            break;
        case pEarth:
            f = fEMB;
            break;
        case pMoon:
            f = fMoon;
            break;
        case pMars:
            f = fMars;
            break;
        case pJupiter:
            f = fJupiter;
            break;
        case pSaturn:
            f = fSaturn;
            break;
        case pUranus:
            f = fUranus;
            break;
        case pNeptune:
            f = fNeptune;
            break;
        case pPluto:
            f = fPluto;
            break;
        default:
            return 0.0;
    }
    const TFit& fit = fits_[f];
    double worst = 0.0;
    if (everyNth <= 0) return worst;
    const int n = fit.Degree + 1;
    for (std::size_t i = 0; i < fit.Count; i += static_cast<std::size_t>(everyNth)) {
        if (!fit.Done[i]) continue;
        const double a = fit.Origin + static_cast<double>(i) * fit.Interval;
        for (int k = 0; k < n; ++k) {
            // Between Chebyshev nodes k and k + 1, and at the interval's ends.
            const double tau = k + 1 < n ? std::cos(kPi * (k + 1.0) / n) : (k % 2 == 0 ? 1.0 : -1.0);
            const double t = a + 0.5 * fit.Interval * (tau + 1.0);
            const TVector s = SourcePosition(f, t);
            const TVector e = Evaluate(f, t);
            const double d = static_cast<double>(std::sqrt(
                (s[0] - e[0]) * (s[0] - e[0]) + (s[1] - e[1]) * (s[1] - e[1]) + (s[2] - e[2]) * (s[2] - e[2])));
            worst = std::max(worst, d);
        }
    }
    return worst;
}

}  // namespace mv
