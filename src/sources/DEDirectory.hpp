// The JPL ephemerides a directory holds: every DE binary file (any name, either
// byte order) and every SPK kernel with a DE ephemeris, grouped into versions
// ("DE405", "DE440 (SPK)") with their spans. Files are recognised by their
// content, not their names: a DE binary file by a header whose DE number and
// constant count are plausible in one byte order, a kernel by its DAF/SPK
// file record.
//
// A version of DE binary files is available when at least one file of it is
// there, except for the versions of the old installations ("unxp1600.405"
// ...): when any of their expected names is present, every one of them must
// be (DEFilesAvailable).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// How a version is stored; Any in requests: binary files when there are
// some, else a kernel.
enum class TDEFormat : std::uint8_t { Binary = 0, SPK = 1, Any = 2 };

struct TDEVersion {
    std::int32_t DENumber = 0;
    TDEFormat Format = TDEFormat::Binary;
    double FirstJD = 0.0;            // earliest first JD of the files
    double LastJD = 0.0;             // latest last JD
    std::vector<std::string> Files;  // full paths, sorted by name
    std::string Title;               // first title line, or the first segment name of a kernel
    bool Available = false;          // usable (see the rule above)
    // "DE405", "DE440 (SPK)".
    std::string Caption() const;
};

// A file that looks like an ephemeris but cannot be read, with the reader's
// message; DENumber is its plausible DE number (0 when unknown).
struct TDEFileProblem {
    std::string File;
    std::string Message;
    std::int32_t DENumber = 0;
    TDEFormat Format = TDEFormat::Binary;
};

struct TDEDirectory {
    std::string Directory;                 // as given, ending with a separator
    std::vector<TDEVersion> Versions;      // by DE number, binary files before kernels
    std::vector<TDEFileProblem> Problems;  // in file name order
    // The version of that number and format (Any: binary files first);
    // nullptr when there is none. Unavailable versions count too.
    const TDEVersion* Find(std::int32_t deNumber, TDEFormat format) const;
    // The available version of the highest DE number (binary files before a
    // kernel of the same number); nullptr when there is none.
    const TDEVersion* Newest() const;
};

// Reads the first bytes of every regular file directly in `directory` (a
// separator is added when missing) and opens those that look like
// ephemerides (their headers or summaries only). Never throws for the
// files' contents; an unreadable directory gives an empty result.
TDEDirectory ScanDEDirectory(const std::string& directory);

// "1950-01-01" style date (proleptic Gregorian from 1582 October 15, Julian
// before; astronomical year numbering, so 1 BC is year 0) of a JD for spans.
std::string DEDateText(double jd);

}  // namespace mv
