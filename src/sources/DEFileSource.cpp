// TDExxx: planetary states from the JPL DE binary files; the engine's choice
// of a JPL source.
#include "sources/DEFileSource.hpp"

#include <algorithm>
#include <exception>
#include <memory>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "frames/Frames.hpp"
#include "sources/SPKSource.hpp"

namespace mv {

TDExxx::TDExxx(const std::string& directory, const std::string& mask)
{
    // Errors raised by the list while loading pass through unchanged, so TakeDescription only runs
    // on a loaded list.
    files_.Load(directory, mask);
    TakeDescription();
}

TDExxx::TDExxx(const std::vector<std::string>& files, const std::string& what)
{
    files_.LoadFiles(files, what);
    TakeDescription();
}

// Copies the version's header values from the loaded list into the source's public fields. Both
// constructors need this before any Compute, since HelioState reads EMRAT and Compute reads
// AUinKm.
void TDExxx::TakeDescription()
{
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
    // The Earth (13) is derived from the Earth-Moon barycentre (2) and the Moon (9), so it needs
    // both.
    if (body == 13) return files_.HasBody(2) && files_.HasBody(9);
    return false;
}

void TJPLSource::OutOfRange(double te) const
{
    // The message carries the DE number and the requested date in %g form.
    throw EMiravelError(FormatMsg("Julian date out of range.\r\n(DE%d JDE: %g)", {DENumber, te}));
}

TDEState TDExxx::HelioState(std::int32_t body, double te, bool velocity)
{
    // The files may leave gaps between their spans.
    if (!files_.Covers(te)) OutOfRange(te);
    TDEState s;
    if (body <= 8) {
        s = files_.BodyState(body, 0, true, te, velocity);
    } else if (body == 9) {
        s = files_.MoonState(0, te, velocity);
    } else {  // 13: the Earth from the barycentre of the Earth-Moon system
        s = files_.BodyState(2, 0, true, te, velocity);
        const TDEState moon = files_.MoonState(0, te, velocity);
        // The Earth lies Moon/(EMRAT+1) from the barycentre, opposite the geocentric Moon, so all
        // six components (position and velocity) are shifted by that share.
        const Extended f = 1.0L / (EMRAT + 1.0L);
        for (std::size_t j = 0; j < 6; ++j) s[j] -= moon[j] * f;
    }
    return s;
}

void TJPLSource::Compute(std::int32_t body, double t)
{
    TDEEphemeris::Compute(body, t);
    // Ids 10 to 12 and above 13 keep what the base Compute left.
    if (body == 10 || body == 11 || body == 12 || body > 13) return;

    const double te = TimeET;
    // Rotation epoch: the fixed J2000 epoch when EquinoxJ2000 is set, else the date itself.
    const Extended e = EquinoxJ2000 ? kJD2000Jan1 : static_cast<Extended>(te);
    const bool velocity = NeedVelocity != 0;
    const TDEState s = HelioState(body, te, velocity);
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
            // Nutation in longitude reaches only the spherical longitude; P and V stay on the mean
            // ecliptic.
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
            // AU/day to km/s: multiply by the AU in km and divide by 86400 seconds a day, so an AU
            // of 149597870.7 km turns 1 AU/day into about 1731.5 km/s.
            V[i] *= AUinKm / 86400.0L;
        }
        // Only the distance is scaled; the two angles of S keep their radians.
        S[2] *= AUinKm;
    }
    Spherical = S;
    Position = P;
    Velocity = V;
}

namespace {

std::string WithSeparator(const std::string& directory)
{
    // An empty directory stays empty, so file names are then taken as relative.
    if (directory.empty() || directory.back() == '/' || directory.back() == '\\') return directory;
    return directory + '/';
}

std::unique_ptr<TDEEphemeris> LoadVersion(std::int32_t deNumber, TDEFormat format, const std::string& dir)
{
    const TDEDirectory found = ScanDEDirectory(dir);
    const TDEVersion* v = found.Find(deNumber, format);
    // Binary files under the old names: the twelve-name rule, then every
    // file under the mask together with the version's files of other names.
    const bool oldNames = (format == TDEFormat::Binary || format == TDEFormat::Any) &&
                          !DEExpectedFiles(deNumber).empty() && DEAnyExpectedFilePresent(deNumber, dir);
    // The old-name path is taken only when the scan found no version of that number or found it as
    // binary files; an SPK-only find goes on to the normal path.
    if (oldNames && (v == nullptr || v->Format == TDEFormat::Binary)) {
        if (!DEFilesAvailable(deNumber, dir))
            throw EMiravelError(FormatMsg("Ephemeris files of DE%d incomplete.\r\n(%s)",
                                          {deNumber, dir + "unx*." + std::to_string(deNumber)}));
        TDEFileList probe;
        std::vector<std::string> files;
        const std::string mask = "unx*." + std::to_string(deNumber);
        // Loading every file under the mask makes a foreign or damaged file fail here instead of
        // being skipped.
        probe.Load(dir, mask);  // a foreign or damaged file under the mask raises its message
        for (std::size_t i = 0; i < probe.Count(); ++i) files.push_back(probe.File(i).FileName());
        // Files of the scanned version that the mask missed are appended, each name only once, by
        // exact string comparison.
        if (v != nullptr)
            for (const std::string& f : v->Files)
                if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
        return std::make_unique<TDExxx>(files, dir + mask);
    }
    if (v == nullptr || !v->Available) {
        // A damaged file of that version explains its absence best.
        for (const TDEFileProblem& p : found.Problems)
            if (p.DENumber == deNumber && (format == TDEFormat::Any || format == p.Format))
                throw EMiravelError(p.Message);
        throw EMiravelError(
            FormatMsg("No JPL DE%d ephemeris in the directory.\r\n(%s)", {deNumber, dir.empty() ? "." : dir}));
    }
    if (v->Format == TDEFormat::SPK) return std::make_unique<TSPKSource>(v->Files);
    return std::make_unique<TDExxx>(v->Files, v->Caption());
}

}  // namespace

std::unique_ptr<TDEEphemeris> CreateDESource(std::int32_t deNumber, TDEFormat format, const std::string& directory)
{
    try {
        // Raised inside the try so that it is wrapped like every other failure.
        if (deNumber < 1 || deNumber > kDEMaxNumber)
            throw EMiravelError(FormatMsg("No JPL DE%d ephemeris in the directory.\r\n(%s)",
                                          {deNumber, directory.empty() ? "." : directory}));
        return LoadVersion(deNumber, format, WithSeparator(directory));
    } catch (const std::exception&) {
        // Any std::exception becomes the nested cause of the outer error; other thrown types pass
        // through unwrapped.
        std::throw_with_nested(EMiravelError("Could not initialize ephemeris."));
    }
}

std::unique_ptr<TDEEphemeris> CreateDEFileSource(std::int32_t deNumber, const std::string& directory)
{
    return CreateDESource(deNumber, TDEFormat::Any, directory);
}

std::string ErrorWithCauses(const std::exception& e)
{
    std::string text = e.what();
    try {
        // Throws the nested cause, if any, so the handlers below can reach it; with no nested
        // exception nothing is thrown.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        const std::string more = ErrorWithCauses(inner);
        // An empty cause or one repeating the outer message adds no line.
        if (!more.empty() && more != text) text += "\r\n" + more;
    } catch (...) {
    }
    return text;
}

}  // namespace mv
