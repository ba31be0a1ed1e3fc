// TEphemeris: the calculation object at the centre of the program. It holds one
// complete ephemeris request (type, bodies, instants, observer, output form),
// owns the objects the request needs (planetary source, date/time list,
// observer, small-body containers, fixed stars, local calendar) and the result
// table that one run over the date/time list fills: twelve values per body and
// row, a heliocentric position vector per body and row, and sixteen global
// (time-related) columns computed on demand.
//
// Units of the stored results: angles in degrees, distances and coordinates in
// AU, velocities in AU per day, magnitudes, phase as the illuminated fraction,
// apparent diameter in arcseconds, constellation numbers 1..88 (0 none).
// Global columns (GlobalValue) return radians for angles and days for times.
//
// Body ids (TBodyId, sources/BodyIds.hpp): 0 Mercury, 1 Venus, 2 EMB, 3 Mars,
// 4 Jupiter, 5 Saturn, 6 Uranus, 7 Neptune, 8 Pluto, 9 Moon, 10 Sun,
// 11 nutation and 12 libration (inside the planetary sources only), 13 Earth,
// 14..16 small bodies, 17..19 fixed stars.
//
// Ephemeris types (EphMode; TEphType, EphemerisTypes.hpp): 0 heliocentric
// ecliptic, 1 heliocentric equatorial, 2 geocentric apparent ecliptic,
// 3 geocentric apparent equatorial, 4 topocentric ecliptic, 5 topocentric
// equatorial, 6 horizontal, 7 mean orbital elements, 8 the Moon's osculating
// elements, 9 lunar libration. The columns of each type and the global
// columns are named there too (TPlaceColumn, TElementColumn,
// TLibrationColumn, TGlobalColumn).
//
// Single-threaded: Calculate runs on the caller's thread and fires its events
// synchronously; handlers must not start another run or change settings.
//
// The result texts, the table layout in an attached view and the search in a
// column are operations of this class too; they are defined in
// ResultTexts.cpp / ResultTable.cpp (section "Result texts, table view and
// search" below).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/Extended.hpp"
#include "engine/EphemerisTypes.hpp"
#include "frames/Frames.hpp"
#include "sources/DEDirectory.hpp"

namespace mv {

class TDEEphemeris;
class TSBEC;
class TFixStar;
class TObserverData;
class TDateTimeList;
class TCalendar;
class TTableView;  // the attached table view (ResultTable.hpp)

// ---- dimensions -------------------------------------------------------------

inline constexpr std::int32_t kBodyCount = 20;          // body ids 0 .. 19
inline constexpr std::int32_t kColumnCount = 12;        // columns 0 .. 11 per body
inline constexpr std::int32_t kGlobalColumnCount = 16;  // global columns 0 .. 15
inline constexpr std::int32_t kFirstRowIndex = -1024;   // list indices held by the tables
inline constexpr std::int32_t kLastRowIndex = 1024;
inline constexpr std::int32_t kRowCount = kLastRowIndex - kFirstRowIndex + 1;  // 2049
inline constexpr std::int32_t kEphModeCount = 10;                              // EphMode 0 .. 9
inline constexpr std::int32_t kDiffModeCount = 5;                              // DiffMode 0 .. 4
inline constexpr std::int32_t kLocalCalendarCount = 9;                         // LocalCalendar 0 (none) .. 8
inline constexpr std::int32_t kDisplayBodyCount = 18;                          // bodies shown in tables

// The "no body" id of the grid operations.
inline constexpr std::int32_t kNoBody = 255;

// Display order of the bodies in every table and list: Sun, Mercury, Venus,
// EMB, Earth, Moon, Mars .. Pluto, small bodies 1..3, fixed stars 1..3.
inline constexpr std::array<std::int32_t, kDisplayBodyCount> kBodyDisplayOrder = {
    bSun,    bMercury, bVenus, bEMB,        bEarth,      bMoon,       bMars,     bJupiter,  bSaturn,
    bUranus, bNeptune, bPluto, bSmallBody1, bSmallBody2, bSmallBody3, bFixStar1, bFixStar2, bFixStar3};

// Generic name of a body id: "Mercury" .. "Pluto", "EMB", "Moon", "Sun",
// "Nutation", "Libration", "Earth", "Small Body" (14..16), "Fixstar"
// (17..19); "" for any other id. TEphemeris::BodyName gives the assigned
// small body's and fixed star's own names instead.
std::string_view GenericBodyName(std::int32_t id);

// A set of body ids as a bit mask (bit id set = member).
using TBodySet = std::uint32_t;
inline constexpr bool BodyInSet(TBodySet set, std::int32_t id)
{
    return id >= 0 && id < kBodyCount && ((set >> id) & 1u) != 0;
}

// The bodies of each type (fixed):
//   0, 1: 0..8, 13..19;  2..6: 0, 1, 3..10, 14..19;  7: 0, 1, 3..7, 9, 13;  8, 9: 9.
// An EphMode outside 0..9 gives the empty set.
TBodySet AvailableBodiesOf(std::int32_t ephMode);

// ---- type and difference captions -------------------------------------------

// Short caption ("ecl. heliocentric" .. "lunar libration"), list caption
// ("heliocentric ecliptical data" .. "lunar libration") and long title of the
// printed headers ("Ecliptical heliocentric coordinates" .. "Lunar libration")
// of an EphMode; "" outside 0..9.
std::string_view EphModeCaption(std::int32_t ephMode);
std::string_view EphModeListCaption(std::int32_t ephMode);
std::string_view EphModeTitle(std::int32_t ephMode);

// Caption of a DiffMode ("normal mode", "differences (per hour)",
// "differences (per day)", "differences (interval)", "positive diff.
// (interval)") and its long caption ("Normal mode", "Differences (per hour)",
// "Differences (per day)", "Differences (per interval)", "Pos. differences
// (per interval)"); "" outside 0..4.
std::string_view DiffModeCaption(std::int32_t diffMode);
std::string_view DiffModeLongCaption(std::int32_t diffMode);

// Caption of column col (0..11) in type ephMode ("" for an empty cell of the
// column catalogue). Raises EMiravelError "Index out of range." for a column
// outside 0..11; an EphMode outside 0..9 gives "".
std::string ColumnCaptionOf(std::int32_t ephMode, std::int32_t col);

// Creates the calendar object of a LocalCalendar value (1 Julian/Gregorian,
// 2 Gregorian, 3 Julian, 4 Moslem, 5 Hebrew, 6 Egyptian, 7 Coptic, 8 Mayan);
// nullptr for 0 or any other value.
std::unique_ptr<TCalendar> CreateLocalCalendar(std::int32_t kind);

// ---- result storage -----------------------------------------------------------

// Values: [body][column][row], row = list index - kFirstRowIndex.
using TValueTable = std::array<std::array<std::array<Extended, kRowCount>, kColumnCount>, kBodyCount>;
// Vectors: [body][component x, y, z][row].
using TVectorTable = std::array<std::array<std::array<Extended, kRowCount>, 3>, kBodyCount>;

// One data column of the table view (GridColumnInfo).
struct TGridColumnInfo {
    std::int32_t Body = kNoBody;  // body id, kNoBody when there is no such column
    std::int32_t Column = 0;      // 0..11
    std::string Text;             // BodyName + ": " + ColumnCaption
};

// The last search (Find / FindNext).
struct TLastSearch {
    std::int32_t Body = 0;
    std::int32_t Column = 0;
    std::int32_t Kind = 0;
    Extended Value = 0.0L;
    bool Valid = false;
};

class TEphemeris {
public:
    using TEvent = std::function<void(TEphemeris&)>;

    // Creates the engine: the date/time list with 101 instants JD 2451544.5 + k
    // (k = -50 .. 50, indices -50 .. 50, UT), the observer with its defaults,
    // three fixed stars and three small-body containers, every setting at its
    // default, cleared tables, dataDir as data directory (also given to the
    // small-body containers), and the planetary source: 404 the series source
    // TDE404, any other DE number the JPL DE binary files of that version in
    // dataDir, else its SPK kernels (CreateDESource). A source that cannot be
    // set up raises EMiravelError "Could not initialize ephemeris." with the
    // cause nested (ErrorWithCauses gives both).
    TEphemeris(std::int32_t deNumber, const std::string& dataDir);
    ~TEphemeris();
    TEphemeris(const TEphemeris&) = delete;
    TEphemeris& operator=(const TEphemeris&) = delete;

    // ---- source -------------------------------------------------------------
    TDEEphemeris& Source() { return *source_; }
    const TDEEphemeris& Source() const { return *source_; }
    std::int32_t DENumber() const;
    // Replaces the planetary source as the constructor chooses it (format:
    // the version's DE binary files, its SPK kernels, or Any). Nothing
    // happens when the source already is that version in that format; a new
    // source marks the results obsolete. A failure raises "Could not
    // initialize ephemeris." (cause nested) and leaves the engine unchanged.
    void SetPlanetarySource(std::int32_t deNumber, TDEFormat format, const std::string& directory);
    // Validity range of the planetary source (JDE); the source computes
    // FirstJD <= t < LastJD.
    Extended FirstJD() const;
    Extended LastJD() const;

    // ---- owned objects --------------------------------------------------------
    TObserverData& Observer() { return *observer_; }
    const TObserverData& Observer() const { return *observer_; }
    TDateTimeList& DateTimeList() { return *list_; }
    const TDateTimeList& DateTimeList() const { return *list_; }
    // nullptr unless id is 17..19.
    TFixStar* FixedStar(std::int32_t id);
    const TFixStar* FixedStar(std::int32_t id) const;
    // nullptr unless id is 14..16.
    TSBEC* SmallBody(std::int32_t id);
    const TSBEC* SmallBody(std::int32_t id) const;
    // The local calendar object, nullptr when LocalCalendar is 0.
    TCalendar* LocalCalendarObject() { return calendar_.get(); }
    const TCalendar* LocalCalendarObject() const { return calendar_.get(); }

    // ---- settings (document keys) -------------------------------------------
    std::uint8_t EphMode() const { return ephMode_; }
    // EphMode as its enumeration (the setter keeps it within 0..9).
    TEphType EphType() const { return static_cast<TEphType>(ephMode_); }
    std::uint8_t DiffMode() const { return diffMode_; }
    std::uint8_t Nutation() const { return nutation_; }
    std::uint8_t EquinoxJ2000() const { return equinoxJ2000_; }
    std::uint8_t AzimuthMode() const { return azimuthMode_; }
    std::uint8_t MagMode() const { return magMode_; }
    std::uint8_t MoonCorrection() const { return moonCorrection_; }
    std::uint8_t CorrectionMode() const { return correctionMode_; }
    std::uint8_t Refraction() const { return refraction_; }
    std::uint8_t RefObject() const { return refObject_; }
    std::uint8_t UseET() const;  // the list's time scale
    std::uint8_t LocalCalendar() const { return localCalendar_; }

    // Setters: compare with the stored value; on a change store it and call
    // SetNeedsRecalculation(true). Values that would address outside the
    // tables are refused with EMiravelError "Index out of range." and leave
    // the engine unchanged: EphMode above 9, DiffMode above 4, RefObject above
    // 19, LocalCalendar above 8. The other byte settings take any value
    // (0 off, anything else on, as the document stores them).
    void SetEphMode(std::int32_t mode);
    void SetEphType(TEphType type) { SetEphMode(static_cast<std::int32_t>(type)); }
    void SetDiffMode(std::int32_t mode);
    void SetNutation(std::int32_t value);
    void SetEquinoxJ2000(std::int32_t value);
    void SetAzimuthMode(std::int32_t value);
    void SetMagMode(std::int32_t value);
    // Also switches the process-wide lunar correction.
    void SetMoonCorrection(std::int32_t value);
    // Also switches the seven planet correction switches (0 Mercury, EMB and
    // Mars on, the others off; 1 all on; 2 all off).
    void SetCorrectionMode(std::int32_t value);
    void SetRefraction(std::int32_t value);
    void SetRefObject(std::int32_t id);
    // Forwards to the list (reinterprets its JDs, no conversion).
    void SetUseET(std::int32_t value);
    // Frees the old calendar object and creates the new one; sets
    // NeedsRecalculation without firing the event.
    void SetLocalCalendar(std::int32_t kind);

    // Format settings: plain accessors (no comparison, no obsolete mark).
    std::uint8_t AngleFmt = 0;     // 0 sexagesimal, 1 decimal degrees
    std::uint8_t RAFmt = 0;        // 0 hours, 1 degrees
    std::uint8_t DateTimeFmt = 0;  // 0 date and time, 1 date, 2 time, 3 year
    std::uint8_t DeltaTFmt = 1;    // 0 seconds, 1 HH:MM:SS
    std::uint8_t MoonDistFmt = 1;  // 0 AU, 1 km, 2 Earth radii
    std::uint8_t PhaseFmt = 0;     // 0 percent, 1 decimal
    std::uint8_t VelocityFmt = 0;  // 0 km/s, 1 AU/day

    // The data directory (initially the one given at creation); also passed
    // to the three small-body containers.
    void SetDataDir(const std::string& dir);
    const std::string& DataDir() const { return dataDir_; }

    // ---- selections ---------------------------------------------------------
    // DataSelection[body][col] and GlobalSelection[i], all false at creation.
    // The setters raise "Index out of range." for body outside 0..19, col
    // outside 0..11, i outside 0..15; the getters give false there.
    void SetSelected(std::int32_t body, std::int32_t col, bool flag);
    bool IsSelected(std::int32_t body, std::int32_t col) const;
    void SetGlobalSelected(std::int32_t i, bool flag);
    bool IsGlobalSelected(std::int32_t i) const;

    // ---- run control --------------------------------------------------------
    // One run over the whole list (see Ephemeris.cpp). An exception of a
    // source ends the run at that row: rows computed so far stay stored,
    // Progress keeps its value, NeedsRecalculation stays set, no stop event,
    // no grid refresh; the exception reaches the caller.
    void Calculate();
    // Stores the flag; when true fires OnNeedRecalculation.
    void SetNeedsRecalculation(bool flag);
    bool NeedsRecalculation() const { return needsRecalculation_; }
    // 0..100 per cent.
    std::int32_t Progress() const { return progress_; }
    // Incremented at the start of every run.
    std::int32_t RunCount() const { return runCount_; }
    // List index of the last row the last run completed (FirstIndex - 1 when
    // it completed none); after a failed run, the rows up to it hold results.
    std::int32_t LastCalculatedIndex() const { return lastCalculatedIndex_; }
    // Every entry of both tables 0; the last search invalid.
    void ClearResults();

    TEvent OnNeedRecalculation;
    TEvent OnStartCalculation;
    TEvent OnStopCalculation;
    TEvent OnProgress;

    // ---- results --------------------------------------------------------------
    // Stored value of (body, col) at list index. "Index out of range." for an
    // index outside -1024..1024, col outside 0..11 or body outside 0..19.
    Extended Value(std::int32_t body, std::int32_t col, std::int32_t index) const;
    // Stored heliocentric equatorial position component (0 x, 1 y, 2 z, AU).
    // "Index out of range." for an index outside -1024..1024, comp outside
    // 0..2 or body outside 0..19.
    Extended VectorValue(std::int32_t body, std::int32_t comp, std::int32_t index) const;
    // The whole tables (row = list index - kFirstRowIndex).
    const TValueTable& Values() const { return *values_; }
    const TVectorTable& Vectors() const { return *vectors_; }
    // ColumnApplies(body, col) and BodyValidAt(body, JDE of the row). False
    // for an index outside the list. Ranges as Value.
    bool HasValue(std::int32_t body, std::int32_t col, std::int32_t index) const;

    // Caption of column col in the current type; "Index out of range." for
    // col outside 0..11.
    std::string ColumnCaption(std::int32_t col) const;
    // "Mercury" .. "Earth"; for 14..16 the assigned small body's name or
    // "not assigned"; for 17..19 the star's name; "" for other ids.
    std::string BodyName(std::int32_t id) const;
    // "idx", "time span", ... "LMST"; column 4 is the local calendar's name
    // ("" without a calendar). "" outside 0..15.
    std::string GlobalColumnCaption(std::int32_t i) const;
    // Value of global column i (TGlobalColumn, EphemerisTypes.hpp, which
    // gives each column's quantity and unit) at list index: radians, days or
    // JDs. "Index out of range." when index is outside the list's
    // first..last index or i outside 0..15. gcLocalCalendar sets the local
    // calendar to the list's time shift and the row's JD.
    Extended GlobalValue(std::int32_t i, std::int32_t index);

    // The bodies of the current type and whether id is one of them.
    TBodySet AvailableBodies() const { return AvailableBodiesOf(ephMode_); }
    bool BodyInMode(std::int32_t id) const;
    // Whether column col of body id has a meaning in the current type.
    bool ColumnApplies(std::int32_t id, std::int32_t col) const;
    // Whether body id has data at JDE jde (ids 0..13 and 17..19: in the
    // current type's set and FirstJD <= jde <= LastJD; 14..16: the container
    // is assigned and covers jde).
    bool BodyValidAt(std::int32_t id, Extended jde) const;

    // Equatorial rectangular position (AU) and velocity (AU per day) of body
    // id at JDE jde without nutation, referred to the equinox of JD 2451544.5
    // (equinoxJ2000) or of jde: heliocentric for 0..8, 13 (planetary source)
    // and 14..16 (small-body container), geocentric for the Moon (9). Other
    // ids (and unassigned small bodies) give zero vectors. Source errors
    // propagate. The callback of the apparent-place pipeline.
    void GetBodyState(std::int32_t id, bool equinoxJ2000, TVector& pos, TVector& vel, Extended jde);
    // The position part alone (the same vector, bit for bit; about half the
    // cost of a planet's state).
    void GetBodyPosition(std::int32_t id, bool equinoxJ2000, TVector& pos, Extended jde);

    // ---- result texts, table view and search (ResultTexts.cpp, ResultTable.cpp)
    // "n.a." when HasValue is false, else the stored value written by the
    // column's kind. "Index out of range." as Value.
    std::string CellText(std::int32_t body, std::int32_t col, std::int32_t index) const;
    // CellText of a row whose instant in ET (the list's ItemET(index)) the
    // caller has at hand: the grid refill and the table writers convert each
    // row's time once, not once per cell.
    std::string CellTextAtET(std::int32_t body, std::int32_t col, std::int32_t index, Extended jde) const;
    // Text of global column i at list index. "Index out of range." as GlobalValue.
    std::string GlobalCellText(std::int32_t i, std::int32_t index);
    // Attaches a table view (nullptr detaches); the view is not owned.
    void SetTableView(TTableView* view) { view_ = view; }
    TTableView* TableView() const { return view_; }
    bool GridEnabled() const { return gridEnabled_; }
    // Stores the flag; true refreshes the grid at once.
    void SetGridEnabled(bool flag);
    // Lays out and fills the attached view (nothing without a view or while
    // the grid is disabled). Clears the selection of cells that do not apply.
    void RefreshGrid();
    std::int32_t GridColumn() const;
    void SetGridColumn(std::int32_t c);
    std::int32_t GridRowIndex() const;
    void SetGridRowIndex(std::int32_t index);
    TGridColumnInfo GridColumnInfo(std::int32_t n) const;
    std::int32_t GridColumnOf(std::int32_t body, std::int32_t col) const;
    // Search kinds 0 minimum, 1 maximum, 2 extreme, 3 local minimum, 4 local
    // maximum, 5 local extreme, 6 enclosing pair, 7 nearest. Returns the found
    // flag; index receives the list index (0 on failure).
    bool Find(std::int32_t body, std::int32_t col, std::int32_t kind, Extended value, std::int32_t start,
              std::int32_t& index);
    bool FindNext(std::int32_t start, std::int32_t& index);
    const TLastSearch& LastSearch() const { return lastSearch_; }

private:
    struct TRowScratch;  // values of all bodies at one instant (EphemerisRow.hpp)

    void CheckRowIndex(std::int32_t index) const;
    void CheckListIndices() const;
    void PushCorrectionSwitches();
    void CalculateRow(std::int32_t index, Extended t);
    // All bodies at JDE t into out (values and vectors), with the type's
    // elongations and angular separations (EphemerisBodies.cpp).
    void ComputeAllBodies(Extended t, TRowScratch& out);
    void ComputeElongations(Extended t, TRowScratch& out) const;
    void ComputeSeparations(Extended t, TRowScratch& out) const;

    std::unique_ptr<TDEEphemeris> source_;
    std::unique_ptr<TDateTimeList> list_;
    std::unique_ptr<TObserverData> observer_;
    std::array<std::unique_ptr<TSBEC>, 3> smallBodies_;
    std::array<std::unique_ptr<TFixStar>, 3> fixStars_;
    std::unique_ptr<TCalendar> calendar_;
    // The result tables (10 MB together) are fresh zeroed pages from the
    // system, not cleared a second time before the first run (resultsZero_).
    struct TTableDeleter {
        void operator()(TValueTable* p) const;
        void operator()(TVectorTable* p) const;
    };
    std::unique_ptr<TValueTable, TTableDeleter> values_;
    std::unique_ptr<TVectorTable, TTableDeleter> vectors_;
    bool resultsZero_ = true;                   // both tables hold zeros only
    std::unique_ptr<TRowScratch> scratch_;      // values at t
    std::unique_ptr<TRowScratch> scratchPrev_;  // values at t - dt (differences)

    std::uint8_t ephMode_ = 0;
    std::uint8_t diffMode_ = 0;
    std::uint8_t nutation_ = 0;
    std::uint8_t equinoxJ2000_ = 0;
    std::uint8_t azimuthMode_ = 0;
    std::uint8_t magMode_ = 1;
    std::uint8_t moonCorrection_ = 1;
    std::uint8_t correctionMode_ = 1;
    std::uint8_t refraction_ = 0;
    std::uint8_t refObject_ = 0;
    std::uint8_t localCalendar_ = 0;

    std::array<std::array<bool, kColumnCount>, kBodyCount> dataSelection_{};
    std::array<bool, kGlobalColumnCount> globalSelection_{};

    bool needsRecalculation_ = true;
    std::int32_t progress_ = 0;
    std::int32_t runCount_ = 0;
    std::int32_t lastCalculatedIndex_ = -1;
    std::string dataDir_;
    bool runEquidistant_ = true;  // list facts taken at the start of a run
    Extended runIvlMin_ = 0.0L;
    std::array<std::int32_t, 3> runStarConstellation_{};  // fixed stars' constellation numbers

    // States of ids 0..13 at the last two exact (JDE, equinox) asked for
    // during a run, most recent first (the Earth's state serves every body of
    // a row and survives the Earth's light-time place for the Sun; the
    // position at t of a planet serves both its apparent place and its vector).
    struct TStateCacheEntry {
        Extended T = 0.0L;
        bool J2000 = false;
        bool Valid = false;
        bool HasVel = false;  // Vel computed (false after a position-only call)
        TVector Pos{};
        TVector Vel{};
    };
    static constexpr std::size_t kStateCacheDepth = 2;
    using TStateCacheLine = std::array<TStateCacheEntry, kStateCacheDepth>;
    std::array<TStateCacheLine, 14> stateCache_{};
    bool stateCacheActive_ = false;
    void InvalidateStateCache();
    // The entry of id for (jde, equinox) (with a velocity when needVel), moved
    // to the front; nullptr when there is none.
    TStateCacheEntry* FindCachedState(std::int32_t id, bool equinoxJ2000, Extended jde, bool needVel);
    // The front entry of id, made free for a new state (the oldest is dropped).
    TStateCacheEntry& NewCachedState(std::int32_t id);

    // Table view and search state (ResultTable.cpp).
    TTableView* view_ = nullptr;
    bool gridEnabled_ = true;
    TLastSearch lastSearch_;
};

}  // namespace mv
