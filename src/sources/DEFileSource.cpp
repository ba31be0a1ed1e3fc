// TDExxx: planetary states from the JPL DE binary files.
#include "sources/DEFileSource.hpp"

#include <memory>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "frames/Frames.hpp"

namespace mv {

TDExxx::TDExxx(const std::string& directory, const std::string& mask)
{
    files_.Load(directory, mask);
    DENumber = files_.DENumber();
    Description = files_.Title();
    FirstJD = files_.FirstJD();
    LastJD = files_.LastJD();
    AUinKm = files_.AU();
    EMRAT = files_.EMRAT();
}

bool TDExxx::HasBody(std::int32_t body) const
{
    if (body >= 0 && body <= 10) return files_.HasBody(body);
    if (body == 13) return files_.HasBody(2) && files_.HasBody(9);
    return false;
}

void TDExxx::Compute(std::int32_t body, double t)
{
    TDEEphemeris::Compute(body, t);
    if (body == 10 || body == 11 || body == 12 || body > 13) return;

    const double te = TimeET;
    const Extended e = EquinoxJ2000 ? kJD2000Jan1 : static_cast<Extended>(te);
    const bool velocity = NeedVelocity != 0;
    TDEState s;
    if (body <= 8) {
        s = files_.BodyState(body, 0, true, te, velocity);
    } else if (body == 9) {
        s = files_.MoonState(0, te, velocity);
    } else {  // 13: the Earth from the barycentre of the Earth-Moon system
        s = files_.BodyState(2, 0, true, te, velocity);
        const TDEState moon = files_.MoonState(0, te, velocity);
        const Extended f = 1.0L / (EMRAT + 1.0L);
        for (std::size_t j = 0; j < 6; ++j) s[j] -= moon[j] * f;
    }
    TVector P{s[0], s[1], s[2]};
    TVector V{s[3], s[4], s[5]};

    if (!EquinoxJ2000) {
        Precess(P, -1, te);
        if (velocity) Precess(V, -1, te);
    }
    TVector S;
    if (Frame == 0) {
        const TObliquity eps = ObliquityOf(e);
        EquToEcl(P, eps);
        if (velocity) EquToEcl(V, eps);
        S = ToSpherical(P);
        if (ApplyNutation) {
            NutationAngles(e);
            S[0] += Nutation().DPsi;
        }
    } else {
        if (ApplyNutation) {
            TVector q = P;
            Nutate(q, e);
            S = ToSpherical(q);
        } else {
            S = ToSpherical(P);
        }
    }
    if (UnitsKm) {
        for (int i = 0; i < 3; ++i) {
            P[i] *= AUinKm;
            V[i] *= AUinKm / 86400.0L;
        }
        S[2] *= AUinKm;
    }
    Spherical = S;
    Position = P;
    Velocity = V;
}

std::unique_ptr<TDEEphemeris> CreateDEFileSource(std::int32_t deNumber, const std::string& directory)
{
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    try {
        if (!DEFilesAvailable(deNumber, dir)) throw EMiravelError("Could not initialize ephemeris.");
        return std::make_unique<TDExxx>(dir, "unx*." + std::to_string(deNumber));
    } catch (const std::exception&) {
        throw EMiravelError("Could not initialize ephemeris.");
    }
}

}  // namespace mv
