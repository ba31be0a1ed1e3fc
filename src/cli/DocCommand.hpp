// mvcli doc FILE / mvcli table --doc FILE: an ephemeris document's request.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mv {
class TEphemeris;
}

namespace mv::cli {

// Reads the document (".mv" or ".mvt") into eph without writing the file
// back: its settings, observer, selections, small bodies (looked up in
// dataDir, or in the document's directory when dataDir is empty), fixed
// stars and delta T table (from dataDir/DeltaT); then runs its time control
// script and makes the script's list the engine's list. The document's JPL
// ephemeris is looked up in deDir (empty: as the small bodies); when it is
// not there the built-in series serves and the reason is reported on err.
// Raises EUsageError with the system's message when the file is not a
// document, a value is out of range or the script fails; a missing
// small-body file is reported on err.
void LoadDocumentIntoEngine(const std::string& fileName, TEphemeris& eph, const std::string& dataDir, std::ostream& err,
                            const std::string& deDir = {});

// mvcli doc FILE [table options] = mvcli table --doc FILE [table options].
int DocCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mv::cli
