// mvcli doc: prints the grid of an ephemeris document through mvcli table.
#include "cli/DocCommand.hpp"

#include <filesystem>
#include <ostream>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv::cli {

namespace fs = std::filesystem;

namespace {

// The system's two-line messages ("...\r\nfile name") on one terminal line.
std::string OneLine(std::string text)
{
    for (std::size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, ": ");
    return text;
}

// Messages of the document reader: the last one is kept, the small-body
// dialog becomes a warning.
struct TCliDocumentUI : TDocumentUI {
    std::ostream* Err = nullptr;
    std::string Last;
    void ShowMessage(const std::string& text) override
    {
        // The document's JPL ephemeris is missing: the series serves, the user is told.
        if (text.rfind("Could not initialize ephemeris.", 0) == 0) {
            *Err << "mvcli: " << OneLine(text) << " (the built-in series DE404 is used)\n";
            return;
        }
        Last = text;
    }
    void SmallBodyFileMissing(std::int32_t body, const std::string& file) override
    {
        *Err << "mvcli: small body " << (body - bSmallBody1 + 1) << ": the data file '" << file << "' was not found\n";
    }
};

}  // namespace

void LoadDocumentIntoEngine(const std::string& fileName, TEphemeris& eph, const std::string& dataDir, std::ostream& err,
                            const std::string& deDir)
{
    const fs::path file(fileName);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw EUsageError("--doc: cannot read the document '" + fileName + "'");
    const fs::path dataFiles = dataDir.empty() ? file.parent_path() : fs::path(dataDir);

    TTimeControl control(eph.Observer());
    TDocumentHost host(eph, control, {dataFiles, dataFiles / "DeltaT", dataFiles, fs::temp_directory_path()});
    host.SetJPLDir(deDir);
    TCliDocumentUI ui;
    ui.Err = &err;
    host.SetUI(&ui);
    std::string scriptError;
    host.Recalculate = [&] {
        control.SetValidRange(eph.FirstJD(), eph.LastJD());
        if (!control.RunScript()) {
            scriptError = control.InfoText();
            return false;
        }
        eph.DateTimeList().Assign(control.List());
        return true;
    };

    // Read-only: printing a document never rewrites it.
    TFreeBase store;
    store.SetFileName(file);
    store.SetOpenFlag(TFBOpenFlag::ReadOnly);
    if (!store.Open()) throw EUsageError(OneLine(NotADocumentMessage(fileName)));
    bool ok = false;
    try {
        ok = host.LoadDocument(store);
    } catch (const EMiravelError& e) {
        store.Close();
        throw EUsageError(e.what());
    }
    store.Close();
    if (!ok) throw EUsageError(OneLine(ui.Last.empty() ? OpenFailedMessage(fileName) : ui.Last));
    if (!scriptError.empty()) throw EUsageError(scriptError);
}

int DocCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty() || args[0] == "--help") {
        (args.empty() ? err : out) << "Usage: mvcli doc FILE [table options]\n"
                                      "Prints the grid of an ephemeris document (.mv) or template (.mvt): its\n"
                                      "script builds the instants; options of mvcli table given after the file\n"
                                      "override the document's values (see mvcli table --help).\n";
        return args.empty() ? 2 : 0;
    }
    std::vector<std::string> tableArgs = {"--doc", args[0]};
    tableArgs.insert(tableArgs.end(), args.begin() + 1, args.end());
    return TableCommand(tableArgs, out, err);
}

}  // namespace mv::cli
