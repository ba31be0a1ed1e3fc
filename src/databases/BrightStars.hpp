// The Bright Star Catalogue tables of "mv.db": `bsc` (one row per HR number)
// and `BSCNotes` (the catalogue's remarks), the reader of the catalogue's
// fixed-width source files, and the logic of the catalogue browser: the
// search-text grammar, the sort expressions, the display texts and the
// details of a star.
//
// Source: Hoffleit & Warren, The Bright Star Catalogue, 5th Revised Ed.
// (Preliminary Version), ADC 1991 (CDS V/50), files catalog.dat and
// notes.dat, byte layout as in their ReadMe.
//
// Units in `bsc`: FRA, FDEC radians (J2000); pmRA (mu-alpha cos delta) and
// pmDEC arcseconds per year; Parallax arcseconds; RadVel, RotVel km/s; GLON,
// GLAT degrees. A value the catalogue leaves blank is NULL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "databases/DetailRows.hpp"
#include "databases/SQLiteDB.hpp"

namespace mv {

class TFixStar;

// One star as the browser and the builders hold it. Optional numbers are
// NULL in the table.
struct TBSCStar {
    std::int32_t HR = 0;
    std::string Name;                       // proper name ("Sirius"), may be empty
    std::string Bayer;                      // "*a1" (Greek letter code + index) or a Latin letter, may be empty
    std::int32_t Flamsteed = 0;             // 0 none
    std::string Con;                        // constellation abbreviation
    std::int32_t FK5 = 0, SAO = 0, HD = 0;  // 0 none
    std::string DM;
    std::optional<double> FRA, FDEC;       // radians, J2000
    std::optional<double> pmRA, pmDEC;     // arcseconds per year
    std::optional<double> Parallax;        // arcseconds
    std::optional<double> RadVel, RotVel;  // km/s
    std::optional<double> GLON, GLAT;      // degrees
    std::optional<double> Vmag, BV, UB, RI;
    std::string Spectral;
    std::optional<std::int32_t> MultCnt;
    std::string MultID;
    std::optional<double> Dmag, Sep;
    std::string IRFlag, r_IRflag, Multiple, ADS, ADSComp, VarID, n_Vmag, u_Vmag, u_BV, u_UB, n_RI, n_SpType, n_Parallax,
        n_RadVel, l_RotVel, u_RotVel, NoteFlag;
    bool MarkAsDouble = false, MarkAsVariable = false;
};

// One remark line of notes.dat.
struct TBSCNote {
    std::int32_t HR = 0;
    std::int32_t Count = 0;
    std::string Category;  // "N:", "D:", "VAR:" (right blanks removed)
    std::string Note;
};

// ---- names --------------------------------------------------------------------

// The Greek letter of a Bayer letter code ('a' alpha ... 'z' zeta); "" for
// 'f', 'v' and other characters.
std::string_view GreekLetterName(char code);
// The letter code of a Greek letter name compared ignoring case ("ALPHA" ->
// 'a'); 0 when the text is no Greek letter name.
char GreekLetterCode(std::string_view name);
// BayStr: "*a1" -> "alpha 1", "*b" -> "beta", a value without "*" itself,
// "" for an empty value.
std::string BayerText(std::string_view bayer);
// Display name: NAME when not blank; else BayStr + " " + Con; else
// Flamsteed + " " + Con (Flamsteed > 0); else "SAO " + SAO.
std::string StarDisplayName(const TBSCStar& star);
// "Other Names": BayStr + " " + Con, Flamsteed + " " + Con, "FK5: " + FK5,
// "SAO " + SAO, "HR " + HR, "HD " + HD, the empty ones left out, joined by ", ".
std::string StarOtherNames(const TBSCStar& star);

// ---- the source files ------------------------------------------------------------

// One line of catalog.dat (blank-stripped lines are padded). Missing values
// stay empty; a line without an HR number gives nullopt. The constellation is
// taken from the name field when given, otherwise left empty (the builder
// computes it from the position). Bayer from the name's Greek abbreviation
// ("Alp" -> "*a") and its superscript digit; Name stays empty (see
// ProperNameFromNotes).
std::optional<TBSCStar> ParseBSCCatalogLine(std::string_view line);
// One line of notes.dat; nullopt for a line without an HR number.
std::optional<TBSCNote> ParseBSCNoteLine(std::string_view line);
// The proper name of a star from its "N:" remarks joined in order: the first
// entry (separated by ";" or ".") written wholly in capitals, in title case
// ("SIRIUS" -> "Sirius", "RIGIL KENT" -> "Rigil Kent"); failing that the first
// entry of the first remark when it is a short name of capitalised words
// ("Peacock"); else "".
std::string ProperNameFromNotes(std::string_view joinedNotes);

// ---- tables ------------------------------------------------------------------------

// Creates `bsc` and `BSCNotes` when missing.
void CreateBSCSchema(TSQLiteDB& db);
void InsertBSCStars(TSQLiteDB& db, const std::vector<TBSCStar>& stars);
void InsertBSCNotes(TSQLiteDB& db, const std::vector<TBSCNote>& notes);
// The columns the browser and the star chart read, in the order ReadBSCStar expects.
std::string_view BSCSelectColumns();
TBSCStar ReadBSCStar(const TSQLStatement& st);

// ---- search --------------------------------------------------------------------------

// The query a search text stands for: a WHERE condition with numbered
// parameters ("" for none), the parameters, the sort key and the list's
// first column.
struct TBSCQuery {
    std::string Where;
    std::vector<TSQLValue> Params;
    std::string SortKey = "VMag";
    std::string FirstColumn = "HR";
    int FirstColumnWidth = 31;
};

// The search-text grammar: the text is trimmed and split at blanks into at
// most three words (the third takes the rest); the first rule that fits wins
// (empty/ALL/HR, constellation name, FK5, SAO, then by word count).
TBSCQuery ParseBSCSearch(std::string_view text);
// ORDER BY expression of a sort key: "Name" and "Bayer" with empty values
// as "zzz", "Flamsteed" and "VMag" with empty values as 1000, any other
// column name alone (unknown names fall back to "HR").
std::string BSCSortExpression(std::string_view key);
// The whole statement.
std::string BSCQueryText(const TBSCQuery& q);

// The catalogue browser (the logic behind the star catalogue dialog).
class TBSCBrowser {
public:
    // Opens the catalogue database. Raises EMiravelError("Error opening
    // database.") when it cannot be opened or has no `bsc` table.
    explicit TBSCBrowser(const std::string& fileName);

    // Runs the search for a text; returns whether rows were found (false:
    // the dialog shows NotFoundMessage and hides the details).
    bool Search(std::string_view text);
    // Sorts by a list column ("HR"/"FK5"/"SAO", "Name", "Bayer", "Flamsteed",
    // "Con", "VMag") and returns to the star with the same HR.
    void SortBy(std::string_view key);
    // Opening with a star: searches its constellation's full name and moves
    // to its HR number.
    void OpenWith(std::string_view conAbbreviation, std::int32_t hr);

    const std::vector<TBSCStar>& Rows() const { return rows_; }
    int Current() const { return current_; }
    const TBSCStar* CurrentStar() const;
    void MoveTo(int index);
    bool MoveToHR(std::int32_t hr);
    const TBSCQuery& Query() const { return query_; }

    // The list's first column text of a row (HR, FK5 or SAO number).
    std::string FirstColumnText(const TBSCStar& star) const;

    // Detail sections of the current row: "Star Name" (name, other names),
    // "Position, Motion, Parallax", "Magnitude, Spectra", "Double / Multiple
    // Information"; empty when there is no current row.
    std::vector<TDetailSection> Details() const;
    // "Notes": one (category, joined text) pair per category of the star.
    std::vector<std::pair<std::string, std::string>> Notes(std::int32_t hr);

    static constexpr const char* NotFoundMessage = "The search was not successful.";
    static constexpr const char* Caption =
        "The Bright Star Catalogue, 5th Revised Ed. (Preliminary Version) (Hoffleit+, 1991)";

private:
    void Run();

    TSQLiteDB db_;
    TBSCQuery query_;
    std::vector<TBSCStar> rows_;
    int current_ = -1;
};

// On OK the chosen star goes into a fixed-star slot: name (display name),
// J2000 position, proper motions, magnitude (99 when none), HR and
// constellation.
void ApplyStarTo(const TBSCStar& star, TFixStar& fixStar);

// Reads one star by HR number (nullopt when absent).
std::optional<TBSCStar> FindBSCStar(TSQLiteDB& db, std::int32_t hr);

}  // namespace mv
