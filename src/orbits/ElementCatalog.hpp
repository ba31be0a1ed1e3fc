// The element catalogues of minor planets and comets: heliocentric osculating
// elements (ecliptic and equinox J2000, TDB epochs) from JPL's Small-Body
// Database, kept in the data directory as "asteroids.csv" and "comets.csv".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// One object's osculating elements and physical data. Angles in degrees,
// distances in AU, times as JD (TDB).
struct TOrbitalElements {
    bool Comet = false;
    std::int32_t Number = 0;  // minor planet number or periodic comet number; 0: none
    std::string Name;         // "Ceres", "Halley", "Hale-Bopp"; may be empty
    std::string Designation;  // "A801 AA", "1P", "C/1995 O1"
    std::string FullName;     // the display name: "(1) Ceres", "1P/Halley", "C/1995 O1 (Hale-Bopp)"

    double EpochJD = 0.0;  // osculation epoch
    double Q = 0.0;        // perihelion distance
    double E = 0.0;        // eccentricity (>= 1: parabolic or hyperbolic)
    double I = 0.0;        // inclination
    double Node = 0.0;     // longitude of the ascending node
    double Peri = 0.0;     // argument of perihelion
    // The time of perihelion passage (comets) or the mean anomaly at the
    // epoch (minor planets, degrees); HasPerihelionTime says which is given.
    bool HasPerihelionTime = false;
    double PerihelionJD = 0.0;
    double MeanAnomaly = 0.0;
    double A = 0.0;  // semi-major axis (0 for e >= 1)

    // Magnitude laws: H, G (minor planets), M1, K1, M2 (comets); NaN: unknown.
    double H = 0.0;
    double G = 0.0;
    double M1 = 0.0;
    double K1 = 0.0;
    double M2 = 0.0;
    bool K1Default = false;  // K1 was not published; the usual 10 is used

    double PeriodYears = 0.0;    // orbital period; NaN: unknown or not elliptic
    double DiameterKm = 0.0;     // NaN: unknown
    double Albedo = 0.0;         // NaN: unknown
    double RotationHours = 0.0;  // NaN: unknown
    std::string OrbitClass;      // "MBA", "APO", "JFc", "HTC", ...
    std::string OrbitId;         // JPL's orbit solution id
};

class TElementCatalog {
public:
    // Reads "asteroids.csv" and "comets.csv" from dataDir. Returns false with
    // a message in error when a file is missing or holds no valid line.
    bool Load(const std::string& dataDir, std::string& error);

    // Objects matching query, best first, at most maxCount: an exact number
    // ("1", "(1)", "1P"), name ("Ceres") or designation ("C/1995 O1") first,
    // then names, designations and full names containing the query (case
    // ignored). An empty query gives nothing.
    std::vector<const TOrbitalElements*> Find(const std::string& query, std::size_t maxCount) const;

    // Objects whose name, designation or full name is close to query (edit
    // distance), nearest first: the suggestions for an object not found.
    std::vector<const TOrbitalElements*> NearMatches(const std::string& query, std::size_t maxCount) const;

    // The one object query names exactly (number, name, designation or full
    // name, case ignored), or nullptr when none or more than one do.
    const TOrbitalElements* FindExact(const std::string& query) const;

    const std::vector<TOrbitalElements>& Objects() const { return objects_; }

private:
    std::vector<TOrbitalElements> objects_;
};

}  // namespace mv
