// mvcli smallbody: small-body data files ("*.mvd") integrated from the
// osculating elements of the element catalogues, and look-ups in them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "cli/ProgramFiles.hpp"
#include "common/Errors.hpp"
#include "databases/SmallBodies.hpp"
#include "orbits/ElementCatalog.hpp"
#include "orbits/SmallBodyMaker.hpp"
#include "time/JulianDate.hpp"

namespace mv::cli {

namespace {

namespace fs = std::filesystem;

const char* kHelp =
    "Usage: mvcli smallbody OBJECT... --from YEAR|JD --to YEAR|JD [options]\n"
    "       mvcli smallbody --list QUERY\n"
    "Integrates the orbits of minor planets and comets from the osculating elements of JPL's\n"
    "Small-Body Database (the element catalogues asteroids.csv and comets.csv) under the Sun,\n"
    "the planets with the Earth and the Moon apart, Pluto and (minor planets) Ceres, Pallas and\n"
    "Vesta, and writes one small-body data file per object, named by its object name (\"Ceres\" ->\n"
    "Ceres.mvd, \"1P/Halley\" -> 1P_Halley.mvd). OBJECT is a number (\"1\"), name (\"Ceres\"),\n"
    "designation (\"2P\", \"C/1995 O1\") or full name. The node step is chosen per orbit so that\n"
    "the file's interpolation stays under 0.01\" seen from 1 AU; a span that needs more nodes\n"
    "than a file holds is refused (give a larger --step or a shorter span).\n"
    "A YEAR (up to 9999, decimals allowed) is January 1.0 of that year (TDB); larger numbers are\n"
    "Julian dates.\n\n"
    "Options:   --list QUERY  (objects whose number, name or designation matches QUERY)\n"
    "           --step DAYS  (node step; default: chosen per orbit)\n"
    "           --out DIR  (default: the program directory's \"Data Files\"; the small-body\n"
    "                       index is updated when the files go there)\n"
    "           --de N --de-dir DIR  (the planets from the JPL DE files of number N in DIR\n"
    "                                 instead of the DE404 series)\n"
    "           --perturbers none|planets|planets+asteroids  (default planets+asteroids;\n"
    "                        asteroids perturb minor planets only)\n"
    "           --elements DIR  (where asteroids.csv and comets.csv are read)\n"
    "           --quiet  (no progress on stderr)\n";

double ParseTime(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(v))
        throw EUsageError(option + ": expected a year or a Julian date, not '" + text + "'");
    if (std::fabs(v) < 10000.0) {
        if (v == std::floor(v)) {
            TDateTimeRec rec;
            rec.Year = static_cast<std::int32_t>(v);
            if (rec.Year == 0) throw EUsageError(option + ": there is no year 0");
            return static_cast<double>(JulianDay(rec));
        }
        return static_cast<double>(JDFromDecimalYear(v));
    }
    return v;
}

std::string YearText(double jd)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(DecimalYearFromJD(jd)));
    return buf;
}

std::string TypeText(const TOrbitalElements& el)
{
    return el.Comet ? "comet" : "minor planet";
}

void PrintList(const std::vector<const TOrbitalElements*>& found, std::ostream& out)
{
    for (const TOrbitalElements* el : found) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "  q %.4f AU  e %.4f  i %.3f  epoch JD %.1f", el->Q, el->E, el->I, el->EpochJD);
        out << el->FullName << "  (" << TypeText(*el) << ")" << buf << "\n";
    }
}

std::string ElementsDir(const std::string& given)
{
    if (!given.empty()) return given;
    const std::string file = ReadOnlyDataFile("smallbodies/asteroids.csv");
    if (file.empty()) throw EUsageError("the element catalogues (smallbodies/asteroids.csv) are missing");
    return fs::path(file).parent_path().string();
}

}  // namespace

int SmallBodyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        std::vector<std::string> objects;
        std::string list, outDir, deDir, elementsDir, fromText, toText;
        bool listGiven = false, quiet = false;
        std::int32_t deNumber = 0;
        TSmallBodyRequest request;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--help" || a == "-h") {
                out << kHelp;
                return 0;
            } else if (a == "--list") {
                list = OptionValue(args, i);
                listGiven = true;
            } else if (a == "--from") {
                fromText = OptionValue(args, i);
            } else if (a == "--to") {
                toText = OptionValue(args, i);
            } else if (a == "--step") {
                const std::string v = OptionValue(args, i);
                char* end = nullptr;
                request.StepDays = std::strtod(v.c_str(), &end);
                if (v.empty() || *end != '\0' || !(request.StepDays > 0.0) || request.StepDays > 10000.0)
                    throw EUsageError("--step: expected a positive number of days, not '" + v + "'");
            } else if (a == "--out") {
                outDir = OptionValue(args, i);
            } else if (a == "--de") {
                const std::string v = OptionValue(args, i);
                deNumber = std::atoi(v.c_str());
                if (deNumber <= 0) throw EUsageError("--de: expected a DE number, not '" + v + "'");
            } else if (a == "--de-dir") {
                deDir = OptionValue(args, i);
            } else if (a == "--elements") {
                elementsDir = OptionValue(args, i);
            } else if (a == "--quiet") {
                quiet = true;
            } else if (a == "--perturbers") {
                const std::string v = OptionValue(args, i);
                if (v == "none")
                    request.Perturbers = TPerturbers::None;
                else if (v == "planets")
                    request.Perturbers = TPerturbers::Planets;
                else if (v == "planets+asteroids")
                    request.Perturbers = TPerturbers::PlanetsAndAsteroids;
                else
                    throw EUsageError("--perturbers: expected none, planets or planets+asteroids, not '" + v + "'");
            } else if (!a.empty() && a[0] == '-' && a.size() > 1 && !std::isdigit(static_cast<unsigned char>(a[1]))) {
                throw EUsageError("unknown option '" + a + "' (see mvcli smallbody --help)");
            } else {
                objects.push_back(a);
            }
        }

        TElementCatalog catalog;
        std::string error;
        if (!catalog.Load(ElementsDir(elementsDir), error)) throw EUsageError(error);

        if (listGiven) {
            const auto found = catalog.Find(list, 50);
            if (found.empty()) {
                const auto near = catalog.NearMatches(list, 10);
                err << "mvcli smallbody: nothing matches '" << list << "'";
                if (!near.empty()) {
                    err << "; near matches:\n";
                    PrintList(near, err);
                } else {
                    err << "\n";
                }
                return 1;
            }
            PrintList(found, out);
            return 0;
        }

        if (objects.empty()) throw EUsageError("no object given (see mvcli smallbody --help)");
        if (fromText.empty() || toText.empty()) throw EUsageError("--from and --to are required");
        request.FromJD = ParseTime("--from", fromText);
        request.ToJD = ParseTime("--to", toText);
        if (!(request.FromJD < request.ToJD)) throw EUsageError("--from must lie before --to");
        if (deNumber != 0) {
            if (deDir.empty()) throw EUsageError("--de needs --de-dir DIR");
            request.DENumber = deNumber;
            request.DEDirectory = deDir;
        } else if (!deDir.empty()) {
            throw EUsageError("--de-dir needs --de N");
        }

        // Every object first: an unknown one stops the run before any work.
        std::vector<const TOrbitalElements*> chosen;
        for (const std::string& name : objects) {
            const TOrbitalElements* el = catalog.FindExact(name);
            if (el != nullptr) {
                chosen.push_back(el);
                continue;
            }
            auto candidates = catalog.Find(name, 10);
            std::string message = "'" + name + "' ";
            if (candidates.size() > 1 || (candidates.size() == 1 && !candidates.front()->Comet)) {
                message += "does not name one object of the element catalogues; it matches:";
            } else {
                candidates = catalog.NearMatches(name, 10);
                message += "is not in the element catalogues";
                message += candidates.empty() ? "" : "; near matches:";
            }
            for (const TOrbitalElements* c : candidates) message += "\n  " + c->FullName;
            throw EUsageError(message);
        }

        bool toProgramDir = false;
        if (outDir.empty()) {
            outDir = ProgramDataFilesDir();
            if (outDir.empty()) throw EUsageError("no writable program directory: give --out DIR");
            toProgramDir = true;
        }
        std::error_code ec;
        if (!fs::is_directory(outDir, ec)) throw EUsageError("--out: '" + outDir + "' is not a directory");

        std::vector<TSmallBodyResult> results;
        int lastPercent = -1;
        const bool ok = MakeSmallBodyFiles(chosen, request, outDir, results, error, [&](double f) {
            const int percent = static_cast<int>(f * 100.0);
            if (!quiet && percent != lastPercent) {
                err << "\rIntegrating: " << percent << "%" << std::flush;
                lastPercent = percent;
            }
            return true;
        });
        if (!quiet && lastPercent >= 0) err << "\r" << std::string(20, ' ') << "\r";
        for (const TSmallBodyResult& r : results) {
            char buf[300];
            std::snprintf(buf, sizeof buf,
                          "  JD %.1f .. %.4f (%s .. %s)  step %.6g days  %ld nodes  interpolation %.4f\"", r.FromJD,
                          r.ToJD, YearText(r.FromJD).c_str(), YearText(r.ToJD).c_str(), r.StepDays, r.Nodes,
                          r.InterpolationError);
            out << (fs::path(outDir) / r.FileName).string() << buf << "\n";
        }
        if (!ok) {
            err << "mvcli smallbody: " << error << "\n";
            return 1;
        }
        if (toProgramDir) {
            const std::string db = CatalogFile("mv.db", "", "smallbody");
            TSmallBodyIndex index(db, outDir);
            index.Rebuild();  // a file made again today keeps its creation date: Sync would not refresh it
        }
        return 0;
    } catch (const EUsageError& e) {
        err << "mvcli smallbody: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << "mvcli smallbody: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace mv::cli
