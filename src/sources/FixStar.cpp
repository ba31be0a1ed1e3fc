/*
 * Computes the place of one fixed star for a requested time from its J2000 catalogue data, and
 * holds that data behind setters that fire change events. Compute chains proper motion, then
 * either precession with optional nutation and aberration or the plain J2000 place, and stores
 * angles wrapped into fixed ranges. The position setters and switches set the changed flag that
 * Compute clears. The aberration helpers split the time-only terms from the per-direction formula,
 * so Compute evaluates the time terms once and applies them to both the equatorial and the
 * ecliptic place.
 */
#include "sources/FixStar.hpp"

#include <cmath>
#include <utility>

#include "common/Constants.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"
#include "frames/Constellations.hpp"
#include "frames/FastTrig.hpp"
#include "frames/Frames.hpp"

namespace mv {

namespace {

// x reduced into 0 .. 2 pi (non-finite values pass through).
Extended Reduce2Pi(Extended x)
{
    // std::fmod keeps the sign of x, so a negative x leaves a negative remainder that needs the
    // shift below.
    Extended r = std::fmod(x, kTwoPi);
    if (r < 0.0L) r += kTwoPi;
    if (r >= kTwoPi) r -= kTwoPi;  // a tiny negative value rounded up to 2 pi
    return r;
}

// x wrapped into -pi .. pi (non-finite values pass through).
Extended WrapPi(Extended x)
{
    if (x >= -kPi && x <= kPi) return x;
    // Shifting by pi first makes the reduction land in -pi .. pi: x = 4 gives Reduce2Pi(7.1416) =
    // 0.8584, minus pi = -2.2832, which is 4 - 2 pi.
    Extended r = Reduce2Pi(x + kPi) - kPi;
    return r;
}

bool SameValue(Extended a, Extended b)
{
    return a == b;  // NaN never equals: a NaN setter always acts
}

}  // namespace

int ConstellationOfText(std::string_view text)
{
    const std::string key = UpperCase(text);
    const auto& abbr = ConstellationAbbreviations();
    const auto& names = ConstellationNames();
    const auto& gens = ConstellationGenitives();
    int found = 0;
    // No early exit, so a later match overwrites an earlier one; the result is the 1-based index.
    for (int k = 0; k < kConstellationCount; ++k) {
        if (UpperCase(abbr[k]) == key || UpperCase(names[k]) == key || UpperCase(gens[k]) == key) found = k + 1;
    }
    return found;
}

namespace {

// The parts of the annual aberration that depend on the time only (Meeus,
// Astronomical Algorithms, 2nd ed., eqs. 23.3, 25.2 to 25.4): kappa cos S,
// kappa sin S, e kappa cos p, e kappa sin p, cos eps and tan eps.
struct TAberrationTerms {
    Extended KCosS, KSinS, EKCosP, EKSinP, CosEps, TanEps;
};

TAberrationTerms AberrationTerms(Extended t)
{
    // T counts Julian centuries of 36525 days from J2000.
    const Extended T = (t - J2000) / 36525.0L;
    const Extended kappa = kAberrationConstantArcsec * kArcsecToRad;
    const Extended M = (357.52911L + 35999.05029L * T - 0.0001537L * T * T) * kDegToRad;
    Extended sM, cM, s2M, c2M, s3M, c3M;
    FastSinCos(M, sM, cM);
    FastSinCos(2.0L * M, s2M, c2M);
    FastSinCos(3.0L * M, s3M, c3M);
    const Extended C =
        (1.914602L - 0.004817L * T - 0.000014L * T * T) * sM + (0.019993L - 0.000101L * T) * s2M + 0.000289L * s3M;
    // True longitude of the Sun: mean longitude plus the equation of the centre C, converted from
    // degrees.
    const Extended S = MeanSunLongitude(t) + C * kDegToRad;
    const Extended e = 0.016708634L - 0.000042037L * T - 0.0000001267L * T * T;
    const Extended p = (102.93735L + 1.71946L * T + 0.00046L * T * T) * kDegToRad;
    const Extended eps = MeanObliquity(t);
    Extended sS, cS, sp, cp;
    FastSinCos(S, sS, cS);
    FastSinCos(p, sp, cp);
    return {kappa * cS, kappa * sS, e * kappa * cp, e * kappa * sp, std::cos(eps), std::tan(eps)};
}

void ApplyAberration(const TAberrationTerms& k, Extended alpha, Extended delta, Extended& dAlpha, Extended& dDelta)
{
    Extended sa, ca, sd, cd;
    FastSinCos(alpha, sa, ca);
    FastSinCos(delta, sd, cd);
    // q is the shared factor tan eps cos delta - sin alpha sin delta of the declination
    // correction.
    const Extended q = k.TanEps * cd - sa * sd;
    // The first group is the circular-orbit term, the second the eccentricity term; dividing by
    // cos delta makes the right-ascension correction grow toward the poles.
    dAlpha = (-(ca * k.KCosS * k.CosEps + sa * k.KSinS) + (ca * k.EKCosP * k.CosEps + sa * k.EKSinP)) / cd;
    dDelta = -(k.KCosS * k.CosEps * q + ca * sd * k.KSinS) + (k.EKCosP * k.CosEps * q + ca * sd * k.EKSinP);
}

}  // namespace

void AnnualAberration(Extended alpha, Extended delta, Extended t, Extended& dAlpha, Extended& dDelta)
{
    ApplyAberration(AberrationTerms(t), alpha, delta, dAlpha, dDelta);
}

// Defaults describe a sample star in Tau with all three switches on and the changed flag set; the
// computed place stays zero until Compute.
TFixStar::TFixStar()
    : dec2000_(0.420712L),
      ra2000_(0.992591L),
      pmRA_(0.0013L),
      pmDEC_(-0.047L),
      epoch_(kJD2000Jan1),
      magnitude_(2.87L),
      name_("Miravel"),
      cns_("Tau"),
      hr_(1165),
      nutation_(true),
      changed_(true),
      aberration_(true),
      precession_(true),
      cnsName_("Taurus")
{}

void TFixStar::Fire(const TEvent& event)
{
    // An empty std::function is skipped, so unset events cost nothing.
    if (event) event(*this);
}

void TFixStar::PositionChanged()
{
    // OnChange runs before the flag is set, so its handler still sees the old Changed();
    // OnPositionChange sees it true.
    Fire(OnChange);
    changed_ = true;
    Fire(OnPositionChange);
}

void TFixStar::SetName(const std::string& value)
{
    if (value == name_) return;
    name_ = value;
    Fire(OnChange);
}

void TFixStar::SetMagnitude(Extended value)
{
    if (SameValue(value, magnitude_)) return;
    magnitude_ = value;
    Fire(OnChange);
}

void TFixStar::SetHR(std::int32_t value)
{
    if (value == hr_) return;
    hr_ = value;
    Fire(OnChange);
}

void TFixStar::SetRA2000(Extended value)
{
    if (SameValue(value, ra2000_)) return;
    ra2000_ = value;
    PositionChanged();
}

void TFixStar::SetDEC2000(Extended value)
{
    if (SameValue(value, dec2000_)) return;
    dec2000_ = value;
    PositionChanged();
}

void TFixStar::SetPmRA(Extended value)
{
    if (SameValue(value, pmRA_)) return;
    pmRA_ = value;
    PositionChanged();
}

void TFixStar::SetPmDEC(Extended value)
{
    if (SameValue(value, pmDEC_)) return;
    pmDEC_ = value;
    PositionChanged();
}

void TFixStar::SetNutation(bool value)
{
    if (value == nutation_) return;
    nutation_ = value;
    PositionChanged();
}

void TFixStar::SetAberration(bool value)
{
    if (value == aberration_) return;
    aberration_ = value;
    PositionChanged();
}

void TFixStar::SetPrecession(bool value)
{
    if (value == precession_) return;
    precession_ = value;
    PositionChanged();
}

void TFixStar::SetConstellation(std::string_view text)
{
    const int n = ConstellationOfText(text);
    // An unknown text falls back to constellation 1 instead of 0; OnChange fires even when the
    // constellation is unchanged.
    const int k = n > 0 ? n : 1;
    cns_ = std::string(ConstellationAbbreviation(k));
    cnsName_ = std::string(mv::ConstellationName(k));
    Fire(OnChange);
}

void TFixStar::Compute(Extended t)
{
    epoch_ = t;

    // 1. Proper motion. pmRA is mu-alpha cos(delta), an arc on the sky; the
    //    right ascension moves by pmRA / cos(delta). A declination whose
    //    cosine is exactly 0 (only reachable through non-finite or absurd
    //    input) gets no motion in right ascension. The catalogue's epoch is
    //    2000 January 1, 0h.
    const Extended y = (t - kJD2000Jan1) / 365.25L;
    const Extended cosDec = std::cos(dec2000_);
    // Example: pmRA 0.0013"/yr at a declination whose cosine is 0.5 moves the right ascension by
    // 0.0026"/yr.
    const Extended raRate = cosDec != 0.0L ? pmRA_ / cosDec : 0.0L;
    Extended alpha = ra2000_ + y * raRate * kArcsecToRad;
    Extended delta = dec2000_ + y * pmDEC_ * kArcsecToRad;
    Extended lambda, beta;

    if (precession_) {
        // 2. Precession to the mean equator and equinox of t.
        TVector v = ToRectangular({alpha, delta, 1.0L});
        Precess(v, -1, t);
        TVector s = ToSpherical(v);
        alpha = s[0];
        delta = s[1];
        // The ecliptic place is taken from the mean equator before nutation, so nutation reaches
        // it only through dpsi.
        TVector e = v;
        EquToEcl(e, t);
        s = ToSpherical(e);
        lambda = s[0];
        beta = s[1];

        if (nutation_) {
            Nutate(v, t);
            s = ToSpherical(v);
            alpha = s[0];
            delta = s[1];
            // The namespace qualifier reaches the free nutation function; the unqualified name
            // would be this class's flag getter.
            lambda += mv::Nutation().DPsi;
        }

        if (aberration_) {
            const TAberrationTerms k = AberrationTerms(t);
            Extended da, dd;
            ApplyAberration(k, alpha, delta, da, dd);
            alpha += da;
            delta += dd;

            // The ecliptic place through the equator (mean obliquity of t).
            TVector w = ToRectangular({lambda, beta, 1.0L});
            EclToEqu(w, t);
            s = ToSpherical(w);
            ApplyAberration(k, s[0], s[1], da, dd);
            w = ToRectangular({s[0] + da, s[1] + dd, 1.0L});
            EquToEcl(w, t);
            s = ToSpherical(w);
            lambda = s[0];
            beta = s[1];
        }
    } else {
        // 3. The J2000 place with its ecliptic coordinates.
        TVector e = ToRectangular({alpha, delta, 1.0L});
        // The ecliptic of the fixed J2000 epoch, whatever t is.
        EquToEcl(e, kJD2000Jan1);
        const TVector s = ToSpherical(e);
        lambda = s[0];
        beta = s[1];
    }

    // 4. Store.
    ra_ = Reduce2Pi(alpha);
    dec_ = WrapPi(delta);
    lon_ = Reduce2Pi(lambda);
    lat_ = WrapPi(beta);
    changed_ = false;
}

void TFixStar::Assign(const TFixStar& other)
{
    // Self-assignment only recomputes the place for the current epoch.
    if (&other == this) {
        Compute(epoch_);
        return;
    }
    name_ = other.name_;
    magnitude_ = other.magnitude_;
    cns_ = other.cns_;
    cnsName_ = other.cnsName_;
    ra2000_ = other.ra2000_;
    dec2000_ = other.dec2000_;
    pmRA_ = other.pmRA_;
    pmDEC_ = other.pmDEC_;
    hr_ = other.hr_;
    nutation_ = other.nutation_;
    OnChange = other.OnChange;
    OnPositionChange = other.OnPositionChange;
    // Computing for the other's epoch also clears the changed flag.
    Compute(other.epoch_);
}

void TFixStar::ReadLegacy(TValueReader& stream)
{
    // Read everything first: a stream error leaves the star as it was.
    std::string name = stream.ReadString();
    std::string cns = stream.ReadString();
    const std::int32_t hr = stream.ReadInteger();
    const Extended magnitude = stream.ReadFloat();
    const Extended ra2000 = stream.ReadFloat();
    const Extended dec2000 = stream.ReadFloat();
    const Extended pmRA = stream.ReadFloat();
    const Extended pmDEC = stream.ReadFloat();
    const Extended epoch = stream.ReadFloat();
    const bool precession = stream.ReadBoolean();
    const bool aberration = stream.ReadBoolean();
    const bool nutation = stream.ReadBoolean();

    // Fields are assigned only after every read succeeded, so a stream error leaves the star as it
    // was.
    name_ = std::move(name);
    cns_ = std::move(cns);
    // An unknown abbreviation passes 0 on to the name lookup, unlike SetConstellation, which falls
    // back to 1.
    cnsName_ = std::string(mv::ConstellationName(ConstellationOfText(cns_)));
    hr_ = hr;
    magnitude_ = magnitude;
    ra2000_ = ra2000;
    dec2000_ = dec2000;
    pmRA_ = pmRA;
    pmDEC_ = pmDEC;
    precession_ = precession;
    aberration_ = aberration;
    nutation_ = nutation;
    Compute(epoch);
}

}  // namespace mv
