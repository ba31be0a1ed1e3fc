// TEphemeris: creation, settings, selections, run control, stored results,
// validity and applicability, global columns, differences.
// The per-body computations of one instant are in EphemerisBodies.cpp.
#include "engine/Ephemeris.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <utility>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/EphemerisRow.hpp"
#include "engine/Observer.hpp"
#include "frames/Constellations.hpp"
#include "sources/DE404.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/FixStar.hpp"
#include "sources/LunarTheory.hpp"
#include "sources/SBECS.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"

namespace mv {

namespace {

// The one message of every IndexError in this file, thrown for any body, column, row, mode or
// global-column argument outside its range.
const char* const kIndexOutOfRange = "Index out of range.";

// Zero-filled memory for a result table (all bits zero is 0.0). A run writes
// every page of the tables; on Linux they are fresh anonymous pages asked for
// as 2 MB pages, so that the first run takes a handful of page faults instead
// of some 2500 (each costs as much as clearing its page). Elsewhere calloc.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Rounds a byte count up to whole 2 MB pages. For example, 3 MB gives (3 MB + 2 MB - 1) / 2 MB = 2
// pages, so 4 MB; exactly 2 MB stays 2 MB. FreeBlock repeats this rounding, so it unmaps exactly
// the length that ZeroedBlock kept.
std::size_t BlockSize(std::size_t size)
{
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

// On both paths the memory comes back with all bits zero and a failure throws std::bad_alloc. The
// block must be released through FreeBlock with the same size.
void* ZeroedBlock(std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::size_t block = BlockSize(size);
    // One extra huge page is mapped so that a 2 MB-aligned start lies somewhere inside the
    // mapping, wherever the kernel places it.
    void* raw = mmap(nullptr, block + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    // The 2 MB-aligned part; the rest goes back at once.
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds the mapping's start up to the next 2 MB boundary. If the mapping begins 0.5 MB past a
    // boundary, aligned lies 1.5 MB in: that 1.5 MB head is unmapped here and the remaining 0.5 MB
    // beyond aligned + block becomes the tail.
    const std::uintptr_t aligned = (begin + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > begin) munmap(raw, aligned - begin);
    // The mapping ends at begin + block + kHugePage and the kept part ends at aligned + block.
    // When begin is already aligned, the head is empty and the whole extra 2 MB page is the tail.
    const std::size_t tail = begin + block + kHugePage - (aligned + block);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + block), tail);
    void* p = reinterpret_cast<void*>(aligned);
    // The return value is ignored because the block is usable either way; only the page size
    // differs.
    madvise(p, block, MADV_HUGEPAGE);  // a hint: without it the pages are 4 KB
    return p;
#else
    // calloc zero-fills, and this path needs no rounding, since free ignores the size.
    void* p = std::calloc(1, size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
#endif
}

// The size must be the one given to ZeroedBlock, because the mmap path recomputes the mapped
// length from it. A null pointer is ignored, so a deleter on an empty table does nothing.
void FreeBlock(void* p, std::size_t size)
{
    if (p == nullptr) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // BlockSize(size) is exactly the aligned part ZeroedBlock kept after trimming the head and the
    // tail.
    munmap(p, BlockSize(size));
#else
    (void)size;
    std::free(p);
#endif
}

// Allocates one T as zeroed raw memory and runs no constructor, so T is usable only if its
// all-zero bit pattern is a valid state. It is released through FreeBlock with sizeof(T), as
// TTableDeleter does.
template <class T>
T* ZeroedTable()
{
    return static_cast<T*>(ZeroedBlock(sizeof(T)));
}

// Marked noreturn so callers can use it in a switch default or after a check without producing a
// value.
[[noreturn]] void IndexError()
{
    throw EMiravelError(kIndexOutOfRange);
}

// One bit per body id. Body sets are tested by shifting with the id, so every id used here must be
// below the bit width of TBodySet.
constexpr TBodySet Bit(std::int32_t id)
{
    return TBodySet{1} << id;
}
// Inclusive at both ends, so Range(a, a) is Bit(a) and a > b gives the empty set. As a constexpr
// function it is evaluated at compile time for the set constants below.
constexpr TBodySet Range(std::int32_t a, std::int32_t b)
{
    TBodySet s = 0;
    for (std::int32_t i = a; i <= b; ++i) s |= Bit(i);
    return s;
}

// The bodies of the heliocentric types: the planets with EMB, the Earth, the
// small bodies and the fixed stars.
constexpr TBodySet kHelioSet = Range(bMercury, bPluto) | Range(bEarth, bFixStar3);
// The bodies of the apparent-place types: the planets, the Moon, the Sun, the
// small bodies and the fixed stars.
constexpr TBodySet kGeoSet = Bit(bMercury) | Bit(bVenus) | Range(bMars, bSun) | Range(bSmallBody1, bFixStar3);
// The bodies with mean elements: Mercury .. Neptune (Earth for EMB), the Moon.
constexpr TBodySet kMeanElementsSet = Bit(bMercury) | Bit(bVenus) | Range(bMars, bNeptune) | Bit(bMoon) | Bit(bEarth);
// The set shared by the lunar osculating elements and libration types, which AvailableBodiesOf
// reaches by elimination.
constexpr TBodySet kMoonSet = Bit(bMoon);

// Indexed by body id. The three small-body slots and the three fixed-star slots have generic
// names; BodyName replaces them with the assigned object's name.
constexpr std::string_view kBodyNames[kBodyCount] = {"Mercury",    "Venus",      "EMB",       "Mars",    "Jupiter",
                                                     "Saturn",     "Uranus",     "Neptune",   "Pluto",   "Moon",
                                                     "Sun",        "Nutation",   "Libration", "Earth",   "Small Body",
                                                     "Small Body", "Small Body", "Fixstar",   "Fixstar", "Fixstar"};

// Indexed by eph mode in the order of TEphType, since every lookup casts the mode number to that
// enum.
constexpr std::string_view kEphModeCaptions[kEphModeCount] = {
    "ecl. heliocentric", "equ. heliocentric", "ecl. geocentric", "equ. geocentric", "ecl. topocentric",
    "equ. topocentric",  "hor. topocentric",  "mean elements",   "osc. elements",   "lunar libration"};

constexpr std::string_view kEphModeListCaptions[kEphModeCount] = {
    "heliocentric ecliptical data",      "heliocentric equatorial data",
    "geocentric ecliptical data",        "geocentric equatorial data",
    "topocentric ecliptical data",       "topocentric equatorial data",
    "topocentric horizontal data",       "mean orbital elements",
    "osculating lunar orbital elements", "lunar libration"};

constexpr std::string_view kEphModeTitles[kEphModeCount] = {
    "Ecliptical heliocentric coordinates", "Equatorial heliocentric coordinates",
    "Ecliptical geocentric coordinates",   "Equatorial geocentric coordinates",
    "Ecliptical topocentric coordinates",  "Equatorial topocentric coordinates",
    "Horizontal topocentric coordinates",  "Mean orbital elements",
    "Lunar osculating elements",           "Lunar libration"};

constexpr std::string_view kDiffModeCaptions[kDiffModeCount] = {"normal mode", "differences (per hour)",
                                                                "differences (per day)", "differences (interval)",
                                                                "positive diff. (interval)"};

constexpr std::string_view kDiffModeLongCaptions[kDiffModeCount] = {
    "Normal mode", "Differences (per hour)", "Differences (per day)", "Differences (per interval)",
    "Pos. differences (per interval)"};

// Column catalogue by column group: 0 heliocentric (0, 1), 1 ecl. geocentric
// (2), 2 equ. geocentric (3), 3 topocentric (4, 5, 6), 4 mean elements (7),
// 5 osculating elements (8), 6 libration (9).
constexpr std::string_view kColumnCaptions[7][kColumnCount] = {
    {"", "", "distance", "x", "y", "z", "vx", "vy", "vz", "orbital vel.", "", "ang. sep."},
    {"longitude", "latitude", "distance", "x", "y", "z", "magnitude", "phase", "app. dia.", "elongation", "mean elon.",
     "ang. sep."},
    {"right asc.", "declination", "distance", "x", "y", "z", "magnitude", "phase", "app. dia.", "", "con.",
     "ang. sep."},
    {"", "", "distance", "", "", "", "magnitude", "phase", "app. dia.", "", "con.", "ang. sep."},
    {"semi maj. axis", "eccentricity", "mean lon.", "lon. of. peri.", "lon. asc. node", "inclination", "", "", "", "",
     "", ""},
    {"semi maj. axis", "eccentricity", "", "lon. of. peri.", "lon. asc. node", "inclination", "", "", "", "", "", ""},
    {"l", "b", "PA axis", "l (sun)", "b (sun)", "col (sun)", "PA limb", "", "", "", "", ""}};

// Maps each eph mode to its row of kColumnCaptions. For example, mode 6 (horizontal topocentric)
// maps to group 3, whose longitude and latitude captions are empty and are supplied by
// ColumnCaptionOf.
constexpr std::int32_t kCaptionGroup[kEphModeCount] = {0, 0, 1, 2, 3, 3, 3, 4, 5, 6};

// Result-table rows start at list index kFirstRowIndex. Callers check the index against the table
// bounds before using the row.
constexpr std::int32_t RowOf(std::int32_t index)
{
    return index - kFirstRowIndex;
}

// ConstellationOfText (FixStar.hpp) without building upper-case copies: the
// number 1 .. 88 of the constellation whose abbreviation, name or genitive
// equals text regardless of the case of ASCII letters (the last match wins),
// 0 when none does.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Only the letters a..z are folded to upper case; every other byte, including bytes of
    // multi-byte UTF-8 characters, must match exactly. Strings of different length never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Walks all entries without stopping at a match, so a text matching entries k and m > k returns m
// + 1. The names and genitives are indexed by the abbreviation count, so all three lists must be
// at least that long.
std::int32_t ConstellationNumberOfText(std::string_view text)
{
    const auto& abbr = ConstellationAbbreviations();
    const auto& names = ConstellationNames();
    const auto& gens = ConstellationGenitives();
    std::int32_t found = 0;
    for (std::size_t k = 0; k < abbr.size(); ++k)
        if (EqualsIgnoringAsciiCase(abbr[k], text) || EqualsIgnoringAsciiCase(names[k], text) ||
            EqualsIgnoringAsciiCase(gens[k], text))
            found = static_cast<std::int32_t>(k) + 1;
    return found;
}

}  // namespace

// ---- free functions ----------------------------------------------------------

std::string_view GenericBodyName(std::int32_t id)
{
    // Out-of-range ids give an empty view rather than an error.
    return id >= 0 && id < kBodyCount ? kBodyNames[id] : std::string_view{};
}

// The order of the tests decides the set: heliocentric first, then the apparent-place types, then
// mean elements. Every remaining valid type (osculating elements, libration) gets the Moon alone.
// An invalid mode gives the empty set, so no body is in that mode.
TBodySet AvailableBodiesOf(std::int32_t ephMode)
{
    if (ephMode < 0 || ephMode >= kEphModeCount) return 0;
    const auto type = static_cast<TEphType>(ephMode);
    if (IsHeliocentric(type)) return kHelioSet;
    if (IsApparentPlace(type)) return kGeoSet;
    if (type == TEphType::MeanElements) return kMeanElementsSet;
    return kMoonSet;  // the Moon's osculating elements and libration
}

std::string_view EphModeCaption(std::int32_t m)
{
    return m >= 0 && m < kEphModeCount ? kEphModeCaptions[m] : std::string_view{};
}
std::string_view EphModeListCaption(std::int32_t m)
{
    return m >= 0 && m < kEphModeCount ? kEphModeListCaptions[m] : std::string_view{};
}
std::string_view EphModeTitle(std::int32_t m)
{
    return m >= 0 && m < kEphModeCount ? kEphModeTitles[m] : std::string_view{};
}
std::string_view DiffModeCaption(std::int32_t m)
{
    return m >= 0 && m < kDiffModeCount ? kDiffModeCaptions[m] : std::string_view{};
}
std::string_view DiffModeLongCaption(std::int32_t m)
{
    return m >= 0 && m < kDiffModeCount ? kDiffModeLongCaptions[m] : std::string_view{};
}

// A bad column throws, but a bad mode only gives an empty caption. Groups 0 and 3 share one
// caption row across several types, so their longitude and latitude captions are chosen here; for
// example, TopoHorizontal with colLongitude gives "azimuth". The geocentric types fall through to
// the table.
std::string ColumnCaptionOf(std::int32_t ephMode, std::int32_t col)
{
    if (col < 0 || col >= kColumnCount) IndexError();
    if (ephMode < 0 || ephMode >= kEphModeCount) return {};
    // The columns whose caption depends on the type within its group.
    if (col == colLongitude || col == colLatitude) {
        const bool lon = col == colLongitude;
        switch (static_cast<TEphType>(ephMode)) {
            case TEphType::HelioEcliptic:
            case TEphType::TopoEcliptic:
                return lon ? "longitude" : "latitude";
            case TEphType::HelioEquatorial:
            case TEphType::TopoEquatorial:
                return lon ? "right asc." : "declination";
            case TEphType::TopoHorizontal:
                return lon ? "azimuth" : "altitude";
            default:
                break;
        }
    }
    return std::string(kColumnCaptions[kCaptionGroup[ephMode]][col]);
}

// Kind 0 and any unknown kind give no calendar. GlobalColumnCaption and GlobalValue treat a null
// calendar as an empty caption and a value of 0.
std::unique_ptr<TCalendar> CreateLocalCalendar(std::int32_t kind)
{
    switch (kind) {
        case 1:
            return std::make_unique<TJulianGregorianCal>();
        case 2:
            return std::make_unique<TGregorianCal>();
        case 3:
            return std::make_unique<TJulianCal>();
        case 4:
            return std::make_unique<TMoslemCal>();
        case 5:
            return std::make_unique<THebrewCal>();
        case 6:
            return std::make_unique<TEgyptianCal>();
        case 7:
            return std::make_unique<TCopticCal>();
        case 8:
            return std::make_unique<TMayanCal>();
        default:
            return nullptr;
    }
}

// ---- creation -----------------------------------------------------------------

namespace {

// 404: the series; any other DE number: the JPL DE binary files or SPK
// kernels of that version in the directory.
std::unique_ptr<TDEEphemeris> CreatePlanetarySource(std::int32_t deNumber, TDEFormat format,
                                                    const std::string& directory)
{
    // Other DE numbers are passed to CreateDESource with its own errors. A failure while building
    // the series is nested inside an EMiravelError, so callers see one error type with the cause
    // attached.
    if (deNumber != 404) return CreateDESource(deNumber, format, directory);
    try {
        return std::make_unique<TDE404>();
    } catch (const std::exception&) {
        std::throw_with_nested(EMiravelError("Could not initialize ephemeris."));
    }
}

}  // namespace

// The source is built first; if it throws, nothing else has been created.
TEphemeris::TEphemeris(std::int32_t deNumber, const std::string& dataDir)
{
    source_ = CreatePlanetarySource(deNumber, TDEFormat::Any, dataDir);
    list_ = std::make_unique<TDateTimeList>();
    list_->CreateList(50, 50, 1.0L, kJD2000Jan1);
    list_->SetUseET(false);
    observer_ = std::make_unique<TObserverData>();
    for (auto& star : fixStars_) star = std::make_unique<TFixStar>();
    for (auto& sb : smallBodies_) sb = std::make_unique<TSBEC>();
    // The tables come from ZeroedTable and are released by TTableDeleter, which frees them with
    // their exact size.
    values_.reset(ZeroedTable<TValueTable>());
    vectors_.reset(ZeroedTable<TVectorTable>());
    // Marked zero before ClearResults so that the call skips refilling pages that are already
    // zero; writing zeros would touch, and so fault in, every page of both tables.
    resultsZero_ = true;
    scratch_ = std::make_unique<TRowScratch>();
    scratchPrev_ = std::make_unique<TRowScratch>();
    ClearResults();
    // Must follow the creation of the small bodies, because SetDataDir forwards the directory to
    // each of them.
    SetDataDir(dataDir);
}

TEphemeris::~TEphemeris() = default;

std::int32_t TEphemeris::DENumber() const
{
    return source_->DENumber;
}

// Nothing is reloaded when the loaded source already matches the request. For DE 404 the format is
// ignored, and Any accepts whichever kind is loaded; otherwise an SPK request matches only a
// loaded kernel. For example, a loaded DE binary set (Kernel false) with a request for the same
// number as SPK forces a reload. The new source is built before the old one is replaced, so a
// failure keeps the old one.
void TEphemeris::SetPlanetarySource(std::int32_t deNumber, TDEFormat format, const std::string& directory)
{
    const bool same = deNumber == source_->DENumber &&
                      (deNumber == 404 || format == TDEFormat::Any || (format == TDEFormat::SPK) == source_->Kernel);
    if (same) return;
    source_ = CreatePlanetarySource(deNumber, format, directory);
    SetNeedsRecalculation(true);
}
Extended TEphemeris::FirstJD() const
{
    return source_->FirstJD;
}
Extended TEphemeris::LastJD() const
{
    return source_->LastJD;
}

// ---- owned objects ----------------------------------------------------------------

TFixStar* TEphemeris::FixedStar(std::int32_t id)
{
    // Ids outside the fixed-star range give nullptr, which BodyName and the other callers use as
    // the test for "is a fixed star".
    return IsFixStar(id) ? fixStars_[static_cast<std::size_t>(id - bFixStar1)].get() : nullptr;
}
const TFixStar* TEphemeris::FixedStar(std::int32_t id) const
{
    return IsFixStar(id) ? fixStars_[static_cast<std::size_t>(id - bFixStar1)].get() : nullptr;
}
TSBEC* TEphemeris::SmallBody(std::int32_t id)
{
    return IsSmallBody(id) ? smallBodies_[static_cast<std::size_t>(id - bSmallBody1)].get() : nullptr;
}
const TSBEC* TEphemeris::SmallBody(std::int32_t id) const
{
    return IsSmallBody(id) ? smallBodies_[static_cast<std::size_t>(id - bSmallBody1)].get() : nullptr;
}

// ---- settings -------------------------------------------------------------------

namespace {

// Stores value into field when it differs; returns whether it changed.
bool Store(std::uint8_t& field, std::int32_t value)
{
    // The value is narrowed to a byte before the comparison. For example, 257 counts as equal to a
    // stored 1, and setters without CheckByteRange store the low byte.
    const auto v = static_cast<std::uint8_t>(value);
    if (field == v) return false;
    field = v;
    return true;
}

// The range is inclusive, 0 .. last. It throws before anything is stored.
void CheckByteRange(std::int32_t value, std::int32_t last)
{
    if (value < 0 || value > last) IndexError();
}

}  // namespace

// The time scale lives in the date/time list, not in a field of this class, so this setting and
// the list cannot disagree.
std::uint8_t TEphemeris::UseET() const
{
    return list_->UseET() ? 1 : 0;
}

// The mode is range-checked, and the recalculation (and its event) is requested only when the
// stored byte changes.
void TEphemeris::SetEphMode(std::int32_t mode)
{
    CheckByteRange(mode, kEphModeCount - 1);
    if (Store(ephMode_, mode)) SetNeedsRecalculation(true);
}

void TEphemeris::SetDiffMode(std::int32_t mode)
{
    CheckByteRange(mode, kDiffModeCount - 1);
    if (Store(diffMode_, mode)) SetNeedsRecalculation(true);
}

void TEphemeris::SetNutation(std::int32_t value)
{
    if (Store(nutation_, value)) SetNeedsRecalculation(true);
}

void TEphemeris::SetEquinoxJ2000(std::int32_t value)
{
    if (Store(equinoxJ2000_, value)) SetNeedsRecalculation(true);
}

void TEphemeris::SetAzimuthMode(std::int32_t value)
{
    if (Store(azimuthMode_, value)) SetNeedsRecalculation(true);
}

void TEphemeris::SetMagMode(std::int32_t value)
{
    if (Store(magMode_, value)) SetNeedsRecalculation(true);
}

// The switch is pushed to the lunar theory at once, and again at the start of every Calculate
// through PushCorrectionSwitches.
void TEphemeris::SetMoonCorrection(std::int32_t value)
{
    if (Store(moonCorrection_, value)) {
        SetMoonCorrectionSwitch(moonCorrection_ != 0);
        SetNeedsRecalculation(true);
    }
}

void TEphemeris::SetCorrectionMode(std::int32_t value)
{
    if (Store(correctionMode_, value)) {
        SetPlanetCorrectionMode(correctionMode_);
        SetNeedsRecalculation(true);
    }
}

void TEphemeris::SetRefraction(std::int32_t value)
{
    if (Store(refraction_, value)) SetNeedsRecalculation(true);
}

// Only the range is checked here; whether the reference object belongs to the current mode is
// checked later by ColumnApplies.
void TEphemeris::SetRefObject(std::int32_t id)
{
    CheckByteRange(id, kBodyCount - 1);
    if (Store(refObject_, id)) SetNeedsRecalculation(true);
}

void TEphemeris::SetUseET(std::int32_t value)
{
    const bool et = value != 0;
    if (list_->UseET() == et) return;
    list_->SetUseET(et);
    SetNeedsRecalculation(true);
}

// Unlike the other setters, this one sets needsRecalculation_ directly, so OnNeedRecalculation
// does not fire for a change of calendar.
void TEphemeris::SetLocalCalendar(std::int32_t kind)
{
    CheckByteRange(kind, kLocalCalendarCount - 1);
    if (static_cast<std::uint8_t>(kind) == localCalendar_) return;
    auto calendar = CreateLocalCalendar(kind);  // may throw: nothing changed yet
    calendar_ = std::move(calendar);
    localCalendar_ = static_cast<std::uint8_t>(kind);
    needsRecalculation_ = true;
}

// The directory change does not request a recalculation.
void TEphemeris::SetDataDir(const std::string& dir)
{
    dataDir_ = dir;
    for (auto& sb : smallBodies_) sb->SetDataDir(dir);
}

// ---- selections ------------------------------------------------------------------

void TEphemeris::SetSelected(std::int32_t body, std::int32_t col, bool flag)
{
    // The setter throws on a bad body or column, while IsSelected answers false for the same
    // arguments.
    if (body < 0 || body >= kBodyCount || col < 0 || col >= kColumnCount) IndexError();
    dataSelection_[static_cast<std::size_t>(body)][static_cast<std::size_t>(col)] = flag;
}

bool TEphemeris::IsSelected(std::int32_t body, std::int32_t col) const
{
    if (body < 0 || body >= kBodyCount || col < 0 || col >= kColumnCount) return false;
    return dataSelection_[static_cast<std::size_t>(body)][static_cast<std::size_t>(col)];
}

void TEphemeris::SetGlobalSelected(std::int32_t i, bool flag)
{
    // Same split as the per-body selection: out-of-range throws here and reads false in
    // IsGlobalSelected.
    if (i < 0 || i >= kGlobalColumnCount) IndexError();
    globalSelection_[static_cast<std::size_t>(i)] = flag;
}

bool TEphemeris::IsGlobalSelected(std::int32_t i) const
{
    if (i < 0 || i >= kGlobalColumnCount) return false;
    return globalSelection_[static_cast<std::size_t>(i)];
}

// ---- run control ---------------------------------------------------------------------

void TEphemeris::SetNeedsRecalculation(bool flag)
{
    // The event fires only when the flag is set and a handler exists; clearing the flag is silent.
    needsRecalculation_ = flag;
    if (flag && OnNeedRecalculation) OnNeedRecalculation(*this);
}

void TEphemeris::TTableDeleter::operator()(TValueTable* p) const
{
    // Passes the table's size so FreeBlock can recompute the mapped length of the block.
    FreeBlock(p, sizeof(TValueTable));
}

void TEphemeris::TTableDeleter::operator()(TVectorTable* p) const
{
    FreeBlock(p, sizeof(TVectorTable));
}

// The fill is skipped while resultsZero_ holds, which is true after construction or a previous
// clear with no row computed since (CalculateRow clears it). The last search is forgotten in every
// case.
void TEphemeris::ClearResults()
{
    if (!resultsZero_) {
        for (auto& body : *values_)
            for (auto& col : body) col.fill(0.0L);
        for (auto& body : *vectors_)
            for (auto& comp : body) comp.fill(0.0L);
        resultsZero_ = true;
    }
    lastSearch_.Valid = false;
}

// Repeats at each run the switches that SetMoonCorrection and SetCorrectionMode push when they
// change.
void TEphemeris::PushCorrectionSwitches()
{
    SetMoonCorrectionSwitch(moonCorrection_ != 0);
    SetPlanetCorrectionMode(correctionMode_);
}

// Clears every entry of every body's cache line and the previous-row scratch, since both hold
// values computed under earlier settings or sources.
void TEphemeris::InvalidateStateCache()
{
    for (auto& line : stateCache_)
        for (auto& e : line) e.Valid = false;
    scratchPrev_->Valid = false;
}

// An empty list passes, because Calculate then adds a single instant. Otherwise both ends of the
// list must fit between kFirstRowIndex and kLastRowIndex, or the run is refused.
void TEphemeris::CheckListIndices() const
{
    if (list_->Count() == 0) return;
    const std::int32_t first = list_->FirstIndex();
    const std::int32_t last = list_->LastIndex();
    if (first < kFirstRowIndex || last > kLastRowIndex)
        throw EMiravelError(
            FormatMsg("The indices of the date/time list (%d .. %d) lie outside the result table (%d .. %d).",
                      {first, last, kFirstRowIndex, kLastRowIndex}));
}

void TEphemeris::Calculate()
{
    // A list whose indices the tables cannot hold is refused before anything
    // happens (no event, no cleared table).
    CheckListIndices();

    // 1.
    ++runCount_;
    // Starts the progress at 0 and announces it before the start event.
    progress_ = 0;
    if (OnProgress) OnProgress(*this);
    if (OnStartCalculation) OnStartCalculation(*this);
    // 2.
    ClearResults();
    // 3.
    PushCorrectionSwitches();
    // 4.
    if (list_->Count() == 0) list_->Add(kJD2000Jan1);

    // Run-wide facts of the list for the differences.
    runEquidistant_ = list_->IsEquidistant();
    // The interval facts are taken once per run, so CalculateRow does not query the list for them
    // row by row.
    runIvlMin_ = list_->IvlMin();
    // The fixed stars' constellations (a text look-up) once per run.
    for (std::size_t k = 0; k < fixStars_.size(); ++k)
        runStarConstellation_[k] = ConstellationNumberOfText(fixStars_[k]->Cns());

    // The state cache is switched on only for the row loop and invalidated on entry and on exit,
    // including when a row throws. Entries therefore never answer a later run or calls made
    // outside Calculate.
    struct TCacheScope {
        TEphemeris& E;
        explicit TCacheScope(TEphemeris& e) : E(e)
        {
            E.InvalidateStateCache();
            E.stateCacheActive_ = true;
        }
        ~TCacheScope()
        {
            E.stateCacheActive_ = false;
            E.InvalidateStateCache();
        }
    } cacheScope(*this);

    // 5.
    const std::int32_t first = list_->FirstIndex();
    const std::int32_t last = list_->LastIndex();
    const std::int32_t count = list_->Count();
    // first - 1 means no row is finished yet. The value advances only after a row completes, so
    // after an exception it names the last complete row.
    lastCalculatedIndex_ = first - 1;
    for (std::int32_t index = first; index <= last; ++index) {
        const Extended t = list_->ItemET(index);
        // Progress is the rounded percentage of rows done before this one. With 50 rows, the
        // second row gives 2 and the last gives 98, so 100 is never announced; the handler is
        // called only when the rounded value changes.
        const auto p = static_cast<std::int32_t>(
            std::nearbyint(static_cast<double>(index - first) * 100.0 / static_cast<double>(count)));
        if (p != progress_) {
            progress_ = p;
            if (OnProgress) OnProgress(*this);
        }
        CalculateRow(index, t);
        lastCalculatedIndex_ = index;
    }

    // 6.
    progress_ = 0;
    if (OnProgress) OnProgress(*this);
    // Cleared directly, so no recalculation event fires. The grid refresh comes after the stop
    // event.
    needsRecalculation_ = false;
    if (OnStopCalculation) OnStopCalculation(*this);
    RefreshGrid();
}

// Computes all bodies at t into the current scratch and copies them into the tables, which are
// laid out body, column, row. In a difference mode it then replaces the values with the difference
// from the values at t - dt.
void TEphemeris::CalculateRow(std::int32_t index, Extended t)
{
    // Cleared before anything is written, so a later ClearResults refills the tables even if this
    // row throws halfway.
    resultsZero_ = false;
    TRowScratch& cur = *scratch_;
    ComputeAllBodies(t, cur);

    const std::int32_t row = RowOf(index);
    TValueTable& values = *values_;
    TVectorTable& vectors = *vectors_;
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        for (std::int32_t c = 0; c < kColumnCount; ++c) values[id][c][row] = cur.V[id][c];
        for (std::int32_t k = 0; k < 3; ++k) vectors[id][k][row] = cur.Vec[id][k];
    }
    // In normal mode the two scratch buffers are not swapped; only the difference modes carry a
    // previous row.
    if (diffMode_ == 0) return;

    // dt is one hour in mode 1 and one day in mode 2. Modes 3 and 4 use the list's smallest
    // interval for an equidistant list, every row included, and otherwise the gap to the previous
    // item.
    Extended dt = 0.0L;
    switch (diffMode_) {
        case 1:
            dt = 1.0L / 24.0L;
            break;
        case 2:
            dt = 1.0L;
            break;
        default:
            if (runEquidistant_) {
                dt = runIvlMin_;
            } else if (index == list_->FirstIndex()) {
                // No previous instant: the row holds nothing.
                for (std::int32_t id = 0; id < kBodyCount; ++id)
                    for (std::int32_t c = 0; c < kColumnCount; ++c) values[id][c][row] = 0.0L;
                // The first row of an uneven list stays zero, but its values become the previous
                // ones, available to the next row.
                std::swap(scratch_, scratchPrev_);
                return;
            } else {
                // The gap is taken from Items, the list's own time values, while t comes from
                // ItemET.
                dt = list_->Items(index) - list_->Items(index - 1);
            }
            break;
    }

    // The values at t - dt; the previous row's values serve when they belong
    // to exactly that instant (they would come out the same).
    const Extended tPrev = t - dt;
    TRowScratch& prev = *scratchPrev_;
    // The previous row is reused only when its time equals t - dt exactly. In mode 1 with a daily
    // list, t - 1/24 never equals the previous row's time, so a second full computation runs for
    // each row.
    if (!(prev.Valid && prev.T == tPrev)) ComputeAllBodies(tPrev, prev);

    const TEphType type = EphType();
    const bool keepConstellation = HasConstellationColumn(type);
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        // A body that is not valid at both instants gets 0 in every column of the row, for example
        // when the earlier instant lies before the start of the source.
        const bool valid = BodyValidAt(id, t) && BodyValidAt(id, tPrev);
        for (std::int32_t c = 0; c < kColumnCount; ++c) {
            Extended v = cur.V[id][c];
            // When the type shows the constellation, that column keeps its current value, since a
            // difference of constellation numbers has no meaning.
            if (!(c == colConstellation && keepConstellation)) v -= prev.V[id][c];
            values[id][c][row] = valid ? v : 0.0L;
        }
    }

    // Normalisation of the angle differences.
    auto wrapColumns = [&](std::int32_t from, std::int32_t to, Extended (*wrap)(Extended)) {
        for (std::int32_t id = 0; id < kBodyCount; ++id)
            for (std::int32_t c = from; c <= to; ++c) values[id][c][row] = wrap(values[id][c][row]);
    };
    if (IsPositional(type)) {
        // An angle that crosses its zero point gives a small signed step: 359.5 then 0.5 gives 0.5
        // - 359.5 = -359, which wraps to +1.
        wrapColumns(colLongitude, colLatitude, WrapPlusMinus180);
        wrapColumns(colSeparation, colSeparation, WrapPlusMinus180);
        if (type == TEphType::GeoEcliptic) wrapColumns(colElongation, colMeanElongation, WrapPlusMinus180);
        // Positive differences then map the longitude step into 0 .. 360, so a retrograde step of
        // -1 becomes 359.
        if (diffMode_ == 4) wrapColumns(colLongitude, colLongitude, Wrap360);
    } else if (type == TEphType::MeanElements) {
        // Relies on the mean-elements angle columns lying contiguously from colMeanLongitude to
        // colInclination in the column order.
        wrapColumns(colMeanLongitude, colInclination, WrapPlusMinus180);
        if (diffMode_ == 4) wrapColumns(colMeanLongitude, colInclination, Wrap360);
    } else if (type == TEphType::LunarOscElements) {
        // The lunar elements have no mean longitude, so the angle range starts at the perihelion.
        wrapColumns(colPerihelion, colInclination, WrapPlusMinus180);
        if (diffMode_ == 4) wrapColumns(colPerihelion, colNode, Wrap360);
    } else if (type == TEphType::LunarLibration) {
        // The libration columns from colLibrationLon to colLimbPA are all angles and are wrapped
        // together.
        wrapColumns(colLibrationLon, colLimbPA, WrapPlusMinus180);
    }

    // The current values become the previous ones of the next row.
    std::swap(scratch_, scratchPrev_);
}

// ---- results ------------------------------------------------------------------------

void TEphemeris::CheckRowIndex(std::int32_t index) const
{
    // Checks the table bounds, not the current list; rows outside the list read whatever the table
    // holds, normally 0.
    if (index < kFirstRowIndex || index > kLastRowIndex) IndexError();
}

// Returns the raw table entry; whether it means anything is for HasValue to decide.
Extended TEphemeris::Value(std::int32_t body, std::int32_t col, std::int32_t index) const
{
    CheckRowIndex(index);
    if (col < 0 || col >= kColumnCount || body < 0 || body >= kBodyCount) IndexError();
    return (*values_)[body][col][RowOf(index)];
}

Extended TEphemeris::VectorValue(std::int32_t body, std::int32_t comp, std::int32_t index) const
{
    CheckRowIndex(index);
    if (comp < 0 || comp > 2 || body < 0 || body >= kBodyCount) IndexError();
    return (*vectors_)[body][comp][RowOf(index)];
}

// A value exists only when the column applies to the body in this mode, the index lies inside the
// current list, and the body is valid at that instant's ET.
bool TEphemeris::HasValue(std::int32_t body, std::int32_t col, std::int32_t index) const
{
    CheckRowIndex(index);
    if (col < 0 || col >= kColumnCount || body < 0 || body >= kBodyCount) IndexError();
    if (!ColumnApplies(body, col)) return false;
    if (index < list_->FirstIndex() || index > list_->LastIndex()) return false;
    return BodyValidAt(body, list_->ItemET(index));
}

std::string TEphemeris::ColumnCaption(std::int32_t col) const
{
    return ColumnCaptionOf(ephMode_, col);
}

// Small bodies come first, then fixed stars, then the generic names. An unassigned small body
// reads "not assigned", and an unknown id reads empty.
std::string TEphemeris::BodyName(std::int32_t id) const
{
    if (const TSBEC* sb = SmallBody(id)) return sb->Assigned ? sb->Name : std::string("not assigned");
    if (const TFixStar* star = FixedStar(id)) return star->Name();
    return std::string(GenericBodyName(id));
}

bool TEphemeris::BodyInMode(std::int32_t id) const
{
    return BodyInSet(AvailableBodies(), id);
}

// Bodies outside the current mode have no columns. The separation rule is checked first; then each
// type family decides, and any type not handled has none.
bool TEphemeris::ColumnApplies(std::int32_t id, std::int32_t col) const
{
    if (col < 0 || col >= kColumnCount || !BodyInMode(id)) return false;
    const TEphType type = EphType();
    const bool smallBody = IsSmallBody(id);
    const bool star = IsFixStar(id);
    if (col == colSeparation) {
        // The angular separation needs a place and a reference object that the
        // type computes (this rules out the Sun in the heliocentric types, EMB
        // and Earth in the apparent-place types), and is none for the
        // reference object itself.
        if (!IsPositional(type) || id == refObject_ || !BodyInMode(refObject_)) return false;
    }
    if (IsHeliocentric(type)) {
        // Place, rectangular position and velocity, speed, separation; a fixed
        // star has its two angles only.
        if (col > colOrbitalVelocity && col != colSeparation) return false;
        if (star && col >= colDistance && col <= colOrbitalVelocity) return false;
        return true;
    }
    if (IsApparentPlace(type)) {
        // The Sun's geocentric latitude (within an arcsecond of 0) and its
        // elongation from itself are not shown.
        if (type == TEphType::GeoEcliptic && id == bSun && (col == colLatitude || col == colElongation)) return false;
        // Only the ecliptic geocentric type has the elongation.
        if (type != TEphType::GeoEcliptic && col == colElongation) return false;
        // The topocentric types give no rectangular position.
        if (IsTopocentric(type) && col >= colX && col <= colZ) return false;
        // A small body has no phase and no apparent diameter.
        if (smallBody && (col == colPhase || col == colDiameter)) return false;
        // A fixed star has no distance, magnitude, phase or diameter (nor, in
        // the geocentric types, a rectangular position).
        if (star && (col == colDistance || (col >= colX && col <= colDiameter))) return false;
        return true;
    }
    // The remaining types are the element and libration types; each keeps a prefix of the column
    // order.
    switch (type) {
        case TEphType::MeanElements:
            // The Earth's orbit defines the ecliptic: no node, no inclination.
            if (col > colInclination) return false;
            if (id == bEarth && (col == colNode || col == colInclination)) return false;
            return true;
        case TEphType::LunarOscElements:
            return col != colMeanLongitude && col <= colInclination;
        case TEphType::LunarLibration:
            return col <= colLimbPA;
        default:
            return false;
    }
}

bool TEphemeris::BodyValidAt(std::int32_t id, Extended jde) const
{
    // A small body is valid over its own assigned time span, with no check of the mode or the
    // planetary source. Every other body needs membership in the mode and a time within the
    // source's range.
    if (const TSBEC* sb = SmallBody(id)) return sb->Assigned && sb->JDStart <= jde && jde <= sb->JDEnd;
    if (id < 0 || id >= kBodyCount) return false;
    return BodyInMode(id) && FirstJD() <= jde && jde <= LastJD();
}

// ---- global columns ---------------------------------------------------------------

std::string TEphemeris::GlobalColumnCaption(std::int32_t i) const
{
    // Indexed by global column number; the local-calendar slot is empty here because its caption
    // comes from the calendar.
    static constexpr std::string_view kCaptions[kGlobalColumnCount] = {
        "idx",       "time span", "interval",      "JD number",      "",         "delta T",      "obliquity",
        "nut. obl.", "nut. lon.", "general prec.", "lunisol. prec.", "mean sun", "equ. of time", "app. time",
        "GMST",      "LMST"};
    if (i < 0 || i >= kGlobalColumnCount) return {};
    // With no calendar the caption is empty.
    if (i == gcLocalCalendar) return calendar_ ? calendar_->Name() : std::string();
    return std::string(kCaptions[i]);
}

// The index must lie within the current list, a narrower check than the table bounds used by
// Value.
Extended TEphemeris::GlobalValue(std::int32_t i, std::int32_t index)
{
    if (index < list_->FirstIndex() || index > list_->LastIndex()) IndexError();
    if (i < 0 || i >= kGlobalColumnCount) IndexError();
    const TDateTimeList& list = *list_;
    switch (i) {
        case gcIndex:
            return static_cast<Extended>(index);
        case gcTimeSpan:
            return list.Items(index) - list.Items(0);
        case gcInterval:
            // The first item has no predecessor, so its interval is 0.
            return index == list.FirstIndex() ? 0.0L : list.Items(index) - list.Items(index - 1);
        case gcJD:
            return list.Items(index);
        case gcLocalCalendar: {
            if (!calendar_) return 0.0L;
            // The list's time shift, in seconds, is given to the calendar in days before it is set
            // to the item's JD. The result is the item's UT minus the Epoch the calendar then
            // reports.
            calendar_->SetTimeShift(static_cast<Extended>(list.TimeShift()) / 86400.0L);
            calendar_->SetCalendarJD(list.Items(index));
            return list.ItemUT(index) - calendar_->Epoch();
        }
        case gcDeltaT:
            return deltaT(list.Items(index));
        case gcObliquity:
            return MeanObliquity(list.Items(index));
        case gcNutationObliquity:
            // NutationAngles fills the process-wide nutation state, which is read back at once;
            // any later call overwrites it.
            NutationAngles(list.Items(index));
            return mv::Nutation().DEps;
        case gcNutationLongitude:
            NutationAngles(list.Items(index));
            return mv::Nutation().DPsi;
        case gcGeneralPrecession:
            return GeneralPrecession(list.Items(index));
        case gcLunisolarPrecession:
            return LunisolarPrecession(list.Items(index));
        case gcMeanSun:
            // The constant solar aberration, given in arcseconds, is converted to radians and
            // subtracted from the mean longitude.
            return MeanSunLongitude(list.Items(index)) - kSolarAberrationArcsec * kArcsecToRad;
        case gcEquationOfTime:
            return EquationOfTime(list.ItemUT(index));
        case gcApparentTime: {
            const Extended ut = list.ItemUT(index);
            // Longitude over 2 pi is a fraction of a day; for example, a longitude of pi/2 shifts
            // the time by 0.25 day.
            return ut + EquationOfTime(ut) - observer_->GeoLongitude() / kTwoPi;
        }
        case gcGMST:
        case gcLMST: {
            // Sidereal hours become a fraction of a turn with the whole turns dropped; for
            // example, 18 h gives 0.75, plus the kTimeOfDayJD offset. LMST also removes the
            // longitude as a day fraction.
            const Extended turns = GMSTHours(list.ItemUT(index)) / 24.0L;
            Extended v = turns - std::floor(turns) + kTimeOfDayJD;
            if (i == gcLMST) v -= observer_->GeoLongitude() / kTwoPi;
            return v;
        }
        default:
            IndexError();
    }
}

// ---- body states -------------------------------------------------------------------

TEphemeris::TStateCacheEntry* TEphemeris::FindCachedState(std::int32_t id, bool equinoxJ2000, Extended jde,
                                                          bool needVel)
{
    // Each body has a short line of entries ordered most recently used first. A match needs the
    // same time exactly and the same equinox flag; an entry with velocity also serves a position
    // request, but not the reverse. A hit is moved to the front by adjacent swaps, so the others
    // keep their order.
    TStateCacheLine& line = stateCache_[static_cast<std::size_t>(id)];
    for (std::size_t i = 0; i < line.size(); ++i) {
        const TStateCacheEntry& e = line[i];
        if (e.Valid && e.T == jde && e.J2000 == equinoxJ2000 && (e.HasVel || !needVel)) {
            for (std::size_t k = i; k > 0; --k) std::swap(line[k], line[k - 1]);
            return &line[0];
        }
    }
    return nullptr;
}

TEphemeris::TStateCacheEntry& TEphemeris::NewCachedState(std::int32_t id)
{
    TStateCacheLine& line = stateCache_[static_cast<std::size_t>(id)];
    // Shifts every entry down one place, dropping the last, least recently used one, and hands out
    // the front slot.
    for (std::size_t k = line.size() - 1; k > 0; --k) line[k] = line[k - 1];
    // Invalid until the source has delivered (it may throw).
    line[0].Valid = false;
    return line[0];
}

// Small bodies are computed by their own objects, outside the cache. An unassigned small body, and
// any id the source does not serve, gives zero vectors instead of an error.
void TEphemeris::GetBodyState(std::int32_t id, bool equinoxJ2000, TVector& pos, TVector& vel, Extended jde)
{
    if (TSBEC* sb = SmallBody(id)) {
        if (!sb->Assigned) {
            pos = {};
            vel = {};
            return;
        }
        sb->StateAt(equinoxJ2000, jde, pos, vel);
        return;
    }
    if (!IsSourceBody(id)) {
        pos = {};
        vel = {};
        return;
    }
    if (stateCacheActive_) {
        if (const TStateCacheEntry* hit = FindCachedState(id, equinoxJ2000, jde, true)) {
            pos = hit->Pos;
            vel = hit->Vel;
            return;
        }
        TStateCacheEntry& e = NewCachedState(id);
        // The source writes straight into the cache entry. If it throws, the entry stays invalid,
        // because Valid is set only after every field is filled.
        SourceBodyState(*source_, id, equinoxJ2000, e.Pos, e.Vel, jde);
        e.T = jde;
        e.J2000 = equinoxJ2000;
        e.HasVel = true;
        e.Valid = true;
        pos = e.Pos;
        vel = e.Vel;
        return;
    }
    // Outside Calculate every request goes to the source.
    SourceBodyState(*source_, id, equinoxJ2000, pos, vel, jde);
}

// Small bodies and ids the source does not serve go through GetBodyState, and the velocity is
// discarded. Source bodies use the cheaper position-only evaluation.
void TEphemeris::GetBodyPosition(std::int32_t id, bool equinoxJ2000, TVector& pos, Extended jde)
{
    if (SmallBody(id) != nullptr || !IsSourceBody(id)) {
        TVector vel;
        GetBodyState(id, equinoxJ2000, pos, vel, jde);
        return;
    }
    if (stateCacheActive_) {
        if (const TStateCacheEntry* hit = FindCachedState(id, equinoxJ2000, jde, false)) {
            pos = hit->Pos;
            return;
        }
        TStateCacheEntry& e = NewCachedState(id);
        SourceBodyPosition(*source_, id, equinoxJ2000, e.Pos, jde);
        // The entry is marked as having no velocity, so a later state request for the same instant
        // evaluates the source again rather than returning this zero velocity.
        e.Vel = {};
        e.T = jde;
        e.J2000 = equinoxJ2000;
        e.HasVel = false;
        e.Valid = true;
        pos = e.Pos;
        return;
    }
    SourceBodyPosition(*source_, id, equinoxJ2000, pos, jde);
}

}  // namespace mv
