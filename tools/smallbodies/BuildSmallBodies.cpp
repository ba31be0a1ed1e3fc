// Builds the default set of small-body data files from the element
// catalogues: mv_smallbody_build ELEMENTS_DIR OUT_DIR. One planet table (the
// DE404 series) and one integration of Ceres, Pallas and Vesta serve all
// objects. An object whose chosen node step would need more nodes than a file
// holds over 1800-2200 gets the finest step that fits (the comets closest to
// the Sun); the interpolation error each file reaches is printed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "orbits/ElementCatalog.hpp"
#include "orbits/PlanetTable.hpp"
#include "orbits/SmallBodyMaker.hpp"

using namespace mv;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: mv_smallbody_build ELEMENTS_DIR OUT_DIR\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    TElementCatalog catalog;
    std::string error;
    if (!catalog.Load(argv[1], error)) {
        std::fprintf(stderr, "mv_smallbody_build: %s\n", error.c_str());
        return 1;
    }
    const char* names[] = {"Ceres",  "Pallas", "Juno", "Vesta", "Hebe", "Iris",
                           "Hygiea", "Eros",   "1P",   "2P",    "67P",  "C/1995 O1"};
    std::vector<const TOrbitalElements*> objects;
    for (const char* n : names) {
        const TOrbitalElements* el = catalog.FindExact(n);
        if (el == nullptr) {
            std::fprintf(stderr, "mv_smallbody_build: %s is not in the element catalogues\n", n);
            return 1;
        }
        objects.push_back(el);
    }
    TSmallBodyRequest request;
    request.FromJD = 2378496.5;  // 1800 January 1.0
    request.ToJD = 2524593.5;    // 2200 January 1.0
    request.Perturbers = TPerturbers::PlanetsAndAsteroids;
    double lo = request.FromJD - 1.0, hi = request.ToJD + 70.0;
    for (const TOrbitalElements* el : objects) {
        lo = std::min(lo, el->EpochJD - 1.0);
        hi = std::max(hi, el->EpochJD + 1.0);
    }
    const auto table = MakePlanetTable(request, lo, hi, error);
    if (!table || !table->PrepareAsteroids(error)) {
        std::fprintf(stderr, "mv_smallbody_build: %s\n", error.c_str());
        return 1;
    }
    for (const TOrbitalElements* el : objects) {
        TSmallBodyRequest r = request;
        const double span = r.ToJD - r.FromJD;
        if (span > MaxFileSpan(ChooseNodeStep(*el)) * 0.999)
            r.StepDays = std::ceil(span / MaxFileSpan(1.0) * 1.002 * 1440.0) / 1440.0;  // whole minutes
        TSmallBodyResult result;
        if (!MakeSmallBodyFile(*el, r, table, argv[2], result, error, {})) {
            std::fprintf(stderr, "mv_smallbody_build: %s\n", error.c_str());
            return 1;
        }
        std::printf("%-28s step %.5f d  %7ld nodes  interpolation %.4f\"  closest %.4f AU (%s)\n",
                    result.FileName.c_str(), result.StepDays, result.Nodes, result.InterpolationError,
                    result.ClosestApproach, result.ClosestBody.c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Default set of %zu small-body files in %.1f s\n", objects.size(), seconds);
    return 0;
}
