// Small-body data files ("*.mvd") made from osculating elements: the orbit is
// integrated numerically under the attraction of the Sun, the planets and
// (optionally) the largest asteroids, forward and backward from the
// elements' epoch, and sampled at equidistant nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orbits/ElementCatalog.hpp"

namespace mv {

enum class TPerturbers {
    None,                // two-body motion about the Sun
    Planets,             // Mercury to Pluto (Earth and Moon apart)
    PlanetsAndAsteroids  // and Ceres, Pallas, Vesta (minor planets only)
};

struct TSmallBodyRequest {
    double FromJD = 0.0;  // span of the file (TDB)
    double ToJD = 0.0;
    double StepDays = 0.0;  // node step; 0: chosen per orbit
    TPerturbers Perturbers = TPerturbers::PlanetsAndAsteroids;
    std::string DEFile;         // a JPL DE file for the planets; empty: DENumber or the DE404 series
    std::int32_t DENumber = 0;  // with DEFile empty: the JPL DE files of this number in DEDirectory
    std::string DEDirectory;
};

struct TSmallBodyResult {
    std::string FileName;  // name only, in outDir
    double FromJD = 0.0;   // first and last node
    double ToJD = 0.0;
    double StepDays = 0.0;
    long Nodes = 0;
    std::string ObjectName;
    // Largest error of the file's three-point interpolation, seen from 1 AU
    // (arcseconds), measured at the midpoints between the nodes against the
    // integration.
    double InterpolationError = 0.0;
    double ClosestApproach = 0.0;  // AU, to a perturbing body
    std::string ClosestBody;       // its name
};

// Positions of the perturbing planets over a span, tabulated once (Chebyshev
// fits per body and interval) and shared by every object of a run.
class TPlanetTable;

// Tabulates the planets for [fromJD, toJD] (plus a margin) from the DE404
// series, or from the JPL DE file deFile when it is not empty. Returns null
// with a message in error when the span is outside the source's range or the
// file cannot be read. progress (may be empty) gets fractions 0..1 and may
// return false to cancel (null, error "Cancelled.").
std::shared_ptr<const TPlanetTable> MakePlanetTable(double fromJD, double toJD, const std::string& deFile,
                                                    std::string& error,
                                                    const std::function<bool(double fraction)>& progress = {});
// The same from the planets of the request (DEFile, DENumber and DEDirectory,
// or the DE404 series), over [fromJD, toJD] widened to the epoch of the
// asteroid perturbers when asteroids are wanted.
std::shared_ptr<const TPlanetTable> MakePlanetTable(const TSmallBodyRequest& request, double fromJD, double toJD,
                                                    std::string& error);

// The node step (days) chosen for an orbit: the three-point interpolation
// error 0.0625 h^3 |d^3r/dt^3| at the largest jerk of the two-body orbit
// (found along the conic) kept under 0.0088" seen from 1 AU (the limit 0.01"
// less a margin for the higher terms and the planets' share); whole minutes,
// at least one minute and at most 32 days. MakeSmallBodyFile measures the
// error the nodes reach (at the midpoints, against the integration) and,
// when a chosen step misses 0.01" (a close approach to a planet), makes the
// nodes finer once as far as the file holds them.
double ChooseNodeStep(const TOrbitalElements& elements);
// The longest span (days) one data file holds at a node step.
double MaxFileSpan(double stepDays);

// Integrates one object over the request's span and writes its data file to
// outDir (file name: the object's name by the rule of TSBEC::LoadByName).
// Perturbers: TPerturbers::None is two-body motion (no relativistic term
// either); Planets adds Mercury to Pluto with the Earth and the Moon apart
// and the Sun's relativistic term; PlanetsAndAsteroids adds Ceres, Pallas and
// Vesta for minor planets (comets get the planets only). The
// file is written under a temporary name in outDir and renamed when
// complete: a cancelled (progress returned false) or failed run leaves no
// file under the final name. Returns false with a message in error.
bool MakeSmallBodyFile(const TOrbitalElements& elements, const TSmallBodyRequest& request, const std::string& outDir,
                       TSmallBodyResult& result, std::string& error,
                       const std::function<bool(double fraction)>& progress);

// The same with a planet table made before (it must cover the request's
// span); request.DEFile is then ignored.
bool MakeSmallBodyFile(const TOrbitalElements& elements, const TSmallBodyRequest& request,
                       const std::shared_ptr<const TPlanetTable>& planets, const std::string& outDir,
                       TSmallBodyResult& result, std::string& error,
                       const std::function<bool(double fraction)>& progress);

// Several objects with one planet table: progress runs 0..1 over the whole
// list; results holds one entry per file written. Stops at the first failure
// (error names the object) or on cancel.
bool MakeSmallBodyFiles(const std::vector<const TOrbitalElements*>& elements, const TSmallBodyRequest& request,
                        const std::string& outDir, std::vector<TSmallBodyResult>& results, std::string& error,
                        const std::function<bool(double fraction)>& progress);

// The data file name of an object (the rule of TSBEC::LoadByName applied to
// its object name, SmallBodyObjectName).
std::string SmallBodyFileName(const TOrbitalElements& elements);
// The object name written into the file: "Ceres", "Halley" -> "1P/Halley",
// "C/1995 O1 (Hale-Bopp)"; an unnamed minor planet by its designation.
std::string SmallBodyObjectName(const TOrbitalElements& elements);

}  // namespace mv
