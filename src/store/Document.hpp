// Ephemeris documents ("*.mv") and templates ("*.mvt"): the record store that
// holds everything needed to redo a calculation and restore the window
// around it (date/time list, engine settings, observer, selections, small
// bodies, fixed stars, the time control script and the panes' settings).
// Results are never stored; loading always ends with a new calculation.
//
// Top level of a document store:
//   title "Miravel Ephemeris Document File", "Version\Major" 3,
//   "Version\Minor" 2, "Main\DeltaT" (file name of the delta T table),
//   "Main\UseInternalDeltaTTable" (0/1), "Main\Layout" (docking layout text),
//   and the sections "Ephemeris", "XYPlot", "DateTimeControl", "ParamPlot",
//   "3D-Viewer", "Star Chart", "Memo".
//
// Every section writer first destroys its own node, so no key of an earlier
// save survives. Booleans are integers 1 and 0; any value other than 0 reads
// as true. A missing key never fails: each read has its default.
//
// The panes of the desktop program that live outside the core (XY plot,
// parametric plot, 3D viewer, star chart, docking layout) plug in through
// TDocumentSection / TDockingLayout; TDocumentHost calls them in the
// document's fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"
#include "store/FreeBase.hpp"

namespace mv {

class TEphemeris;
class TTimeControl;
class TValueReader;

inline constexpr const char* DocumentTitle = "Miravel Ephemeris Document File";
inline constexpr std::int32_t DocumentMajorVersion = 3;
inline constexpr std::int32_t DocumentMinorVersion = 2;
inline constexpr const char* DocumentExtension = ".mv";
inline constexpr const char* TemplateExtension = ".mvt";
inline constexpr const char* StandardTemplateName = "standard.mvt";
inline constexpr const char* LayoutTempFileName = "layout.tmp";
inline constexpr const char* StandardLayoutFileName = "standard.lyt";
inline constexpr const char* LegacyLayoutFileName = "mv2.lyt";

// Section base paths.
namespace docsec {
inline constexpr const char* Ephemeris = "Ephemeris";
inline constexpr const char* DateTimeControl = "DateTimeControl";
inline constexpr const char* XYPlot = "XYPlot";
inline constexpr const char* ParamPlot = "ParamPlot";
inline constexpr const char* Viewer3D = "3D-Viewer";
inline constexpr const char* StarChart = "Star Chart";
inline constexpr const char* Memo = "Memo";
}  // namespace docsec

// ---- messages -----------------------------------------------------------------

// "Invalid file information\r\n" + file name (wrong title or major version).
std::string InvalidFileInformationMessage(const std::string& fileName);
// "An error occurred while opening the file\r\n" + file name (calculation
// or result-dependent sections failed after a successful read).
std::string OpenFailedMessage(const std::string& fileName);
// "An error occured while opening the file\r\n" + file name (neither a
// store nor an older document; spelled "occured" as the program always has).
std::string NotADocumentMessage(const std::string& fileName);
// "An error occurred while saving the file\r\n" + file name.
std::string SaveFailedMessage(const std::string& fileName);
// The conversion question for a document of the older stream format.
std::string ConvertQuestion(const std::string& fileName);

// ---- the memo pane and the time control pane's tool panel ---------------------

struct TMemoData {
    std::string FontName = "Courier New";
    std::int32_t FontSize = 8;
    std::int32_t FontColor = 0;  // 0x00BBGGRR
    std::int32_t FontStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out; reset on reading
    std::string Text;            // the whole text with its line breaks
    bool WordWrap = false;
    // Set by the older-format conversion when it put a text into the memo
    // (the pane is then shown with the caret at the start).
    bool ShowRequested = false;
    bool operator==(const TMemoData&) const = default;
};

struct TToolPanelState {
    std::int32_t Left = 20;
    std::int32_t Top = 20;
    bool Collapsed = true;
    bool operator==(const TToolPanelState&) const = default;
};

// ---- section writers and readers (store, base) ---------------------------------

// Section "Ephemeris": the date/time list, the engine's settings, the
// observer, the formats, reference object, grid row and column, the data
// selection (body outer), the additional information, the small bodies
// 14..16 and the fixed stars 17..19, in this order.
void SaveEphemerisToDocument(TFreeBase& store, std::string_view base, const TEphemeris& eph, std::int32_t row,
                             std::int32_t column);

// Reads the section in the order: list (Clear, TimeShift, UseET,
// ShowSeconds, FirstIndex, Title, items), engine settings (UseET,
// AzimuthMode, CorrectionMode, DiffMode, EphMode, MagMode, MoonCorrection,
// Nutation, Refraction, local calendar, its reform date for the
// Julian/Gregorian calendar), observer, formats, selections, reference
// object, small bodies (their files looked up in smallBodyDir by file name
// only), fixed stars. Returns the body ids (14..16) whose named data file
// could not be loaded. Out-of-range values raise the setters' errors
// ("Time shift value out of range.", "Index out of range.", the observer's
// range messages ...); what was read before stays applied.
std::vector<std::int32_t> LoadEphemerisFromDocument(const TFreeBase& store, std::string_view base, TEphemeris& eph,
                                                    const std::string& smallBodyDir);

// The planetary source of the "Ephemeris" section: "\DE" (integer, the DE
// number, 404 the built-in series; default 404) and "\SPK" (0/1, the
// version's SPK kernels rather than its DE binary files; default 0), looked
// up in deDir. Returns empty when the engine has that source; otherwise the
// engine takes the built-in series and the error text ("Could not initialize
// ephemeris." and its causes, one per line) is returned for the user.
std::string LoadSourceFromDocument(const TFreeBase& store, std::string_view base, TEphemeris& eph,
                                   const std::string& deDir);

// Section "DateTimeControl": "\Text", "\ToolPanel\Left|Top|Collapsed",
// "\TimeDlg\..." (the time dialog's data) and "\ScriptIsProtected".
void SaveTimeControlToDocument(TFreeBase& store, std::string_view base, const TTimeControl& control,
                               const TToolPanelState& panel);
// Missing keys take TTimeDlgData::DocumentDefaults(), the tool panel's
// defaults, an empty script and protection off.
void LoadTimeControlFromDocument(const TFreeBase& store, std::string_view base, TTimeControl& control,
                                 TToolPanelState& panel);

// Section "Memo": "\Font\Name", "\Font\Size", "\Font\Color", "\Text", "\Wordwrap".
void SaveMemoToDocument(TFreeBase& store, std::string_view base, const TMemoData& memo);
void LoadMemoFromDocument(const TFreeBase& store, std::string_view base, TMemoData& memo);

// Destroys the node at path (when there is one).
void DeleteDocumentNode(TFreeBase& store, std::string_view path);

// ---- pluggable panes --------------------------------------------------------------

// A pane that keeps a section of its own (XY plot, parametric plot, 3D
// viewer, star chart).
class TDocumentSection {
public:
    virtual ~TDocumentSection() = default;
    virtual void Reset() = 0;
    virtual void SaveToDocument(TFreeBase& store, const std::string& base) = 0;
    virtual void LoadFromDocument(TFreeBase& store, const std::string& base) = 0;
};

// The slots, in the order of the base paths above.
enum class TDocumentPane { XYPlot = 0, ParamPlot = 1, Viewer3D = 2, StarChart = 3 };

// The docking manager of the desktop program.
class TDockingLayout {
public:
    virtual ~TDockingLayout() = default;
    virtual void Reset() = 0;
    virtual bool SaveToFile(const std::filesystem::path& file) = 0;
    virtual bool LoadFromFile(const std::filesystem::path& file) = 0;
    virtual void ShowResultPane() = 0;
};

// What the user sees: messages, the conversion question, the missing
// small-body file dialog. The defaults do nothing (and answer No).
class TDocumentUI {
public:
    virtual ~TDocumentUI() = default;
    virtual void ShowMessage(const std::string& text);
    virtual bool AskYesNo(const std::string& text);
    virtual void SmallBodyFileMissing(std::int32_t bodyId, const std::string& fileName);
};

// ---- the main window's document operations -------------------------------------

class TDocumentHost {
public:
    // eph and control must outlive the host. programDir holds the layout
    // files; deltaTDir the delta T tables; smallBodyDir the "*.mvd" files;
    // temporaryDir the transient "layout.tmp".
    struct TDirs {
        std::filesystem::path ProgramDir, DeltaT, DataFiles, Temporary;
    };
    TDocumentHost(TEphemeris& eph, TTimeControl& control, TDirs dirs);

    // The document store (active only for one open or save; its FileName
    // names the current document).
    TFreeBase Files;
    TMemoData Memo;
    TToolPanelState TimeControlPanel;
    // Grid row and column written when no table view is attached to the
    // engine; set by every load.
    std::int32_t Row = 0;
    std::int32_t Column = 0;

    void SetSection(TDocumentPane pane, TDocumentSection* section);
    void SetLayout(TDockingLayout* layout) { layout_ = layout; }
    // Where a document's JPL ephemeris is looked up (empty, the default: DataFiles).
    void SetJPLDir(const std::filesystem::path& dir) { jplDir_ = dir; }
    void SetUI(TDocumentUI* ui) { ui_ = ui ? ui : &defaultUI_; }
    TDocumentUI& UI() { return *ui_; }

    // The calculation run at the end of a load: returns whether it
    // succeeded; exceptions count as failure of the open. The default runs
    // the time control script (a failing script shows its information line
    // and leaves the stored list), hands the list to the engine and
    // calculates.
    std::function<bool()> Recalculate;
    // The XY plot's part of an older stream document (version 20, 25 or 26);
    // without a reader the conversion stops there as a failed read.
    std::function<void(TValueReader& stream, std::int32_t version)> ReadLegacyXYPlot;
    // Called with the file name of every ".mv" opened through OpenByExtension.
    std::function<void(const std::filesystem::path&)> OnAddToReopenList;

    // Writes the whole document into an active store.
    void SaveDocument(TFreeBase& store);
    // Checks and reads a whole document from an active store and
    // recalculates; false (and the message) for a wrong title or major
    // version or a failed calculation. Errors of the reading itself (values
    // out of range) propagate.
    bool LoadDocument(TFreeBase& store);
    // File wrappers around Files. OpenDocument: nothing for a missing file;
    // a store is loaded (and written back on deactivation); otherwise the
    // file is tried as an older stream document and, on the user's Yes,
    // converted; else "An error occured while opening the file". Returns
    // whether a document was read.
    bool OpenDocument(const std::filesystem::path& fileName);
    // Saves through a temporary file and a rename; the old file stays when
    // anything fails ("An error occurred while saving the file").
    bool SaveDocumentAs(const std::filesystem::path& fileName);
    // ".mv" (any case) opens a document, ".mvt" a template (then Files has
    // no file name); other extensions and missing files are ignored.
    bool OpenByExtension(const std::filesystem::path& fileName);

    // Clears the panes, the script and the memo (start of every load).
    void ResetPanes();
    // The default calculation (see Recalculate).
    bool DefaultRecalculate();

    TEphemeris& Ephemeris() { return eph_; }
    TTimeControl& TimeControl() { return control_; }
    const TDirs& Dirs() const { return dirs_; }
    TDocumentSection* Section(TDocumentPane pane) const { return sections_[static_cast<std::size_t>(pane)]; }
    TDockingLayout* Layout() const { return layout_; }

    // Loads the delta T table named by a document when a file of that name
    // (its file name part only) exists in the DeltaT directory; true when loaded.
    bool LoadDocumentDeltaT(const std::string& name);

private:
    void RestoreLayout(const std::string& text);
    void SaveLayout(TFreeBase& store);

    TEphemeris& eph_;
    TTimeControl& control_;
    TDirs dirs_;
    std::filesystem::path jplDir_;
    std::array<TDocumentSection*, 4> sections_{};
    TDockingLayout* layout_ = nullptr;
    TDocumentUI defaultUI_;
    TDocumentUI* ui_ = &defaultUI_;
};

// The templates "*.mvt" of a directory, sorted by name, and the one to
// preselect ("standard.mvt" when present, else the first; -1 when empty).
std::vector<std::filesystem::path> ListTemplates(const std::filesystem::path& documentsDir);
std::int32_t PreselectedTemplate(const std::vector<std::filesystem::path>& templates);

}  // namespace mv
