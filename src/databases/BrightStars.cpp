/*
 * Parses fixed-width catalogue lines and note lines into TBSCStar and TBSCNote, stores them in the
 * SQLite tables bsc and BSCNotes, and reads them back for search and display. kBSCColumns ties the
 * row paths together: InsertBSCStars binds values in its order and ReadBSCStar reads result
 * columns by the same positions, so any column change must be made in both and in the schema.
 * ParseBSCSearch turns search text into a WHERE clause, bound parameters and a sort key.
 * TBSCBrowser holds the last query, its rows and a current index, and rebuilds the rows on each
 * Search or SortBy.
 */
#include "databases/BrightStars.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "frames/Constellations.hpp"
#include "sources/FixStar.hpp"
#include "time/TextFormats.hpp"

namespace mv {

namespace {

// Code is the letter stored after '*' in Bayer values, and Name is used for display and for search
// words.
struct TGreek {
    char Code;
    const char* Name;
    const char* Abbrev;  // as in the catalogue's name field
};

constexpr std::array<TGreek, 24> kGreek = {{
    {'a', "alpha", "Alp"},  {'b', "beta", "Bet"}, {'g', "gamma", "Gam"}, {'d', "delta", "Del"}, {'e', "epsilon", "Eps"},
    {'z', "zeta", "Zet"},   {'h', "eta", "Eta"},  {'q', "theta", "The"}, {'i', "iota", "Iot"},  {'k', "kappa", "Kap"},
    {'l', "lambda", "Lam"}, {'m', "mu", "Mu"},    {'n', "nu", "Nu"},     {'x', "xi", "Xi"},     {'o', "omicron", "Omi"},
    {'p', "pi", "Pi"},      {'r', "rho", "Rho"},  {'s', "sigma", "Sig"}, {'t', "tau", "Tau"},   {'u', "upsilon", "Ups"},
    {'j', "phi", "Phi"},    {'c', "chi", "Chi"},  {'y', "psi", "Psi"},   {'w', "omega", "Ome"},
}};

// Bytes first..last (1-based, inclusive) of a fixed-width line, blanks trimmed;
// bytes beyond the line's end count as blanks.
std::string Field(std::string_view line, std::size_t first, std::size_t last)
{
    // A 100-byte line with first 97 and last 102 yields bytes 97–100. A field that starts past the
    // end yields empty text.
    if (first > line.size()) return {};
    const std::size_t n = std::min(last, line.size()) - first + 1;
    return Trim(line.substr(first - 1, n));
}

// A catalogue number as printed (" +.375", "-0.553", "1127."); nullopt for
// blanks or text that is no number.
std::optional<double> Number(std::string_view text)
{
    // " +.375" becomes "0.375", "-.553" becomes "-0.553" and "1127." becomes "1127.0" before
    // TryStrToFloat sees them.
    std::string s = Trim(text);
    if (s.empty()) return std::nullopt;
    if (s[0] == '+') s.erase(0, 1);
    if (!s.empty() && s[0] == '.') s.insert(0, "0");
    if (s.size() > 1 && s[0] == '-' && s[1] == '.') s.insert(1, "0");
    if (!s.empty() && s.back() == '.') s += '0';
    Extended v = 0;
    if (!TryStrToFloat(s, v)) return std::nullopt;
    return static_cast<double>(v);
}

// Blank text, unparsable text and an explicit zero all give 0, which the table code treats as
// absent.
std::int32_t Integer(std::string_view text)
{
    std::int32_t v = 0;
    std::string s = Trim(text);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    return TryStrToInt(s, v) ? v : 0;
}

// Unlike Integer, this keeps a blank field apart from a stored 0. A leading '+' is not stripped
// here.
std::optional<std::int32_t> OptInteger(std::string_view text)
{
    std::int32_t v = 0;
    std::string s = Trim(text);
    if (s.empty() || !TryStrToInt(s, v)) return std::nullopt;
    return v;
}

// Accepts three or more characters made only of capitals, spaces, hyphens and apostrophes, with at
// least one letter and a capital at both ends.
bool IsUpperName(std::string_view s)
{
    if (s.size() < 3) return false;
    bool letter = false;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') {
            letter = true;
        } else if (c != ' ' && c != '-' && c != '\'') {
            return false;
        }
    }
    return letter && std::isupper(static_cast<unsigned char>(s.front())) &&
           std::isupper(static_cast<unsigned char>(s.back()));
}

// A letter is upper-cased at the start or after a space or hyphen, and lower-cased anywhere else.
// An apostrophe does not start a word, so "AL NA'IR" becomes "Al Na'ir".
std::string TitleCase(std::string_view s)
{
    std::string out(s);
    bool start = true;
    for (char& c : out) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            c = start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            start = false;
        } else {
            start = c == ' ' || c == '-';
        }
    }
    return out;
}

// "Peacock", "Deneb Kaitos Shemali", "Al Sanam al Nakah": capitalised words
// (articles al/el allowed), no digits, at most four words.
bool IsShortName(std::string_view s)
{
    // Words are split on single spaces, so a double, leading or trailing space produces an empty
    // word and rejects the text.
    if (s.empty() || s.size() > 30) return false;
    int words = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = s.find(' ', i);
        if (j == std::string_view::npos) j = s.size();
        std::string_view w = s.substr(i, j - i);
        if (w.empty()) return false;
        ++words;
        const bool article = w == "al" || w == "el";
        // Only "al" and "el" may start in lower case. After the first character, each word allows
        // only lower-case letters, apostrophes and hyphens.
        if (!article && !std::isupper(static_cast<unsigned char>(w[0]))) return false;
        for (char c : w.substr(1)) {
            if (!std::islower(static_cast<unsigned char>(c)) && c != '\'' && c != '-') return false;
        }
        i = j + 1;
    }
    return words <= 4;
}

// Splits on both ';' and '.' and trims each piece. Because the loop runs while i <= size, a
// trailing separator adds an empty entry and empty text gives one empty entry: "A; B." yields "A",
// "B" and "".
std::vector<std::string> SplitEntries(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t j = text.find_first_of(";.", i);
        if (j == std::string_view::npos) j = text.size();
        out.push_back(Trim(text.substr(i, j - i)));
        i = j + 1;
    }
    return out;
}

std::string Fixed(const std::optional<double>& v, int decimals)
{
    return v ? FloatToFixed(*v, decimals) : std::string();
}

// A linear, case-insensitive scan over constellations 1..kConstellationCount. 0 means no match,
// here and in ConstellationOfFullName.
int ConstellationOfAbbrev(std::string_view word)
{
    const std::string u = UpperCase(word);
    for (int n = 1; n <= kConstellationCount; ++n) {
        if (UpperCase(ConstellationAbbreviation(n)) == u) return n;
    }
    return 0;
}

int ConstellationOfFullName(std::string_view text)
{
    const std::string u = UpperCase(text);
    for (int n = 1; n <= kConstellationCount; ++n) {
        if (UpperCase(ConstellationName(n)) == u) return n;
    }
    return 0;
}

// Only digits are allowed, plus a sign as the first character of a longer word. "-" alone, "12a"
// and "1.5" are therefore rejected before TryStrToInt runs.
bool IsInteger(std::string_view word, std::int32_t& n)
{
    if (word.empty()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (!(std::isdigit(static_cast<unsigned char>(c)) || (i == 0 && (c == '-' || c == '+') && word.size() > 1))) {
            return false;
        }
    }
    return TryStrToInt(word, n);
}

bool IsLatinLetter(std::string_view word)
{
    return word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]));
}

std::string ConText(const TBSCStar& s)
{
    return s.Con;
}

}  // namespace

// ---- names --------------------------------------------------------------------

std::string_view GreekLetterName(char code)
{
    // A code not in kGreek gives an empty view.
    for (const auto& g : kGreek) {
        if (g.Code == code) return g.Name;
    }
    return {};
}

char GreekLetterCode(std::string_view name)
{
    // Matches full names case-insensitively, so "Alpha" gives 'a' while the catalogue form "Alp"
    // gives 0.
    const std::string u = UpperCase(name);
    for (const auto& g : kGreek) {
        if (UpperCase(g.Name) == u) return g.Code;
    }
    return 0;
}

// Bayer values built by ParseBSCCatalogLine are '*', the letter code and an optional suffix: "*a2"
// becomes "alpha 2" and "*a" becomes "alpha". Values without '*' are returned as stored, and an
// unknown code is shown as the letter itself.
std::string BayerText(std::string_view bayer)
{
    if (bayer.empty()) return {};
    if (bayer[0] != '*') return std::string(bayer);
    if (bayer.size() < 2) return {};
    std::string name(GreekLetterName(bayer[1]));
    if (name.empty()) name = std::string(1, bayer[1]);
    const std::string rest = Trim(bayer.substr(2));
    return rest.empty() ? name : name + " " + rest;
}

std::string StarDisplayName(const TBSCStar& star)
{
    // Falls back in turn from the proper name to the Bayer text with constellation, then the
    // Flamsteed number with constellation, then the SAO number.
    if (!Trim(star.Name).empty()) return Trim(star.Name);
    const std::string bay = BayerText(star.Bayer);
    if (!bay.empty()) return bay + " " + ConText(star);
    if (star.Flamsteed > 0) return FormatMsg("%d %s", {star.Flamsteed, ConText(star)});
    return FormatMsg("SAO %d", {star.SAO});
}

std::string StarOtherNames(const TBSCStar& star)
{
    // Each identifier is added only when present (non-empty Bayer text or a positive number), in a
    // fixed order, joined with ", ".
    std::vector<std::string> parts;
    const std::string bay = BayerText(star.Bayer);
    if (!bay.empty()) parts.push_back(bay + " " + star.Con);
    if (star.Flamsteed > 0) parts.push_back(FormatMsg("%d %s", {star.Flamsteed, star.Con}));
    if (star.FK5 > 0) parts.push_back(FormatMsg("FK5: %d", {star.FK5}));
    if (star.SAO > 0) parts.push_back(FormatMsg("SAO %d", {star.SAO}));
    if (star.HR > 0) parts.push_back(FormatMsg("HR %d", {star.HR}));
    if (star.HD > 0) parts.push_back(FormatMsg("HD %d", {star.HD}));
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

// ---- the source files ------------------------------------------------------------

std::optional<TBSCStar> ParseBSCCatalogLine(std::string_view line)
{
    TBSCStar s;
    const std::string hr = Field(line, 1, 4);
    // A positive HR in bytes 1–4 is the only requirement, so lines without one give nullopt. Every
    // other field may be blank.
    if (hr.empty() || !TryStrToInt(hr, s.HR) || s.HR <= 0) return std::nullopt;
    s.Flamsteed = Integer(Field(line, 5, 7));
    const std::string greek = Field(line, 8, 10);
    // Bytes 8–10, trimmed, are compared with the catalogue forms. A match stores '*', the code and
    // byte 11, for example "*a2"; no match leaves Bayer empty. Name is never filled from the line.
    for (const auto& g : kGreek) {
        if (greek == g.Abbrev) {
            s.Bayer = std::string("*") + g.Code + Field(line, 11, 11);
            break;
        }
    }
    s.Con = Field(line, 12, 14);
    s.DM = Field(line, 15, 25);
    s.HD = Integer(Field(line, 26, 31));
    s.SAO = Integer(Field(line, 32, 37));
    s.FK5 = Integer(Field(line, 38, 41));
    s.IRFlag = Field(line, 42, 42);
    s.r_IRflag = Field(line, 43, 43);
    s.Multiple = Field(line, 44, 44);
    s.ADS = Field(line, 45, 49);
    s.ADSComp = Field(line, 50, 51);
    s.VarID = Field(line, 52, 60);
    const auto rah = Number(Field(line, 76, 77));
    const auto ram = Number(Field(line, 78, 79));
    const auto ras = Number(Field(line, 80, 83));
    const auto ded = Number(Field(line, 85, 86));
    const auto dem = Number(Field(line, 87, 88));
    const auto des = Number(Field(line, 89, 90));
    // The position is set only when all six parts parse; otherwise FRA and FDEC stay unset.
    if (rah && ram && ras && ded && dem && des) {
        // Hours times 15 give degrees, which are then turned into radians: 6h 45m 9s is 6.7525 h =
        // 101.2875° ≈ 1.7678 rad.
        const Extended ra = (static_cast<Extended>(*rah) + *ram / 60.0L + *ras / 3600.0L) * 15.0L * kPi / 180.0L;
        Extended dec = (static_cast<Extended>(*ded) + *dem / 60.0L + *des / 3600.0L) * kPi / 180.0L;
        // The sign comes from byte 84 alone because the degree field has none. This is what keeps
        // declinations between -1° and 0° negative.
        if (Field(line, 84, 84) == "-") dec = -dec;
        s.FRA = static_cast<double>(ra);
        s.FDEC = static_cast<double>(dec);
    }
    s.GLON = Number(Field(line, 91, 96));
    s.GLAT = Number(Field(line, 97, 102));
    s.Vmag = Number(Field(line, 103, 107));
    s.n_Vmag = Field(line, 108, 108);
    s.u_Vmag = Field(line, 109, 109);
    s.BV = Number(Field(line, 110, 114));
    s.u_BV = Field(line, 115, 115);
    s.UB = Number(Field(line, 116, 120));
    s.u_UB = Field(line, 121, 121);
    s.RI = Number(Field(line, 122, 126));
    s.n_RI = Field(line, 127, 127);
    s.Spectral = Field(line, 128, 147);
    s.n_SpType = Field(line, 148, 148);
    s.pmRA = Number(Field(line, 149, 154));
    s.pmDEC = Number(Field(line, 155, 160));
    s.n_Parallax = Field(line, 161, 161);
    s.Parallax = Number(Field(line, 162, 166));
    s.RadVel = Number(Field(line, 167, 170));
    s.n_RadVel = Field(line, 171, 174);
    s.l_RotVel = Field(line, 175, 176);
    s.RotVel = Number(Field(line, 177, 179));
    s.u_RotVel = Field(line, 180, 180);
    s.Dmag = Number(Field(line, 181, 184));
    s.Sep = Number(Field(line, 185, 190));
    s.MultID = Field(line, 191, 194);
    s.MultCnt = OptInteger(Field(line, 195, 196));
    s.NoteFlag = Field(line, 197, 197);
    return s;
}

std::optional<TBSCNote> ParseBSCNoteLine(std::string_view line)
{
    TBSCNote n;
    const std::string hr = Field(line, 2, 5);
    // Note lines carry HR in bytes 2–5. Count in bytes 6–7 is what Notes uses to order the lines
    // within one category.
    if (hr.empty() || !TryStrToInt(hr, n.HR) || n.HR <= 0) return std::nullopt;
    n.Count = Integer(Field(line, 6, 7));
    n.Category = Field(line, 8, 11);
    n.Note = Field(line, 13, 132);
    return n;
}

std::string ProperNameFromNotes(std::string_view joinedNotes)
{
    // The first all-capitals entry anywhere wins, title-cased. Only when there is none is the
    // first entry returned as it stands, and only if it passes IsShortName.
    const std::vector<std::string> entries = SplitEntries(joinedNotes);
    for (const auto& e : entries) {
        if (IsUpperName(e)) return TitleCase(e);
    }
    if (!entries.empty() && IsShortName(entries.front())) return entries.front();
    return {};
}

// ---- tables ------------------------------------------------------------------------

namespace {

// Column list of `bsc` in insertion and selection order.
constexpr const char* kBSCColumns =
    "HR, NAME, Bayer, Flamsteed, Con, FK5, SAO, HD, DM, FRA, FDEC, pmRA, pmDEC, Parallax, RadVel, RotVel, "
    "GLON, GLAT, Vmag, \"B-V\", \"U-B\", \"R-I\", Spectral, MultCnt, MultID, Dmag, Sep, IRFlag, r_IRflag, "
    "Multiple, ADS, ADSComp, VarID, n_Vmag, u_Vmag, \"u_B-V\", \"u_U-B\", \"n_R-I\", n_SpType, n_Parallax, "
    "n_RadVel, l_RotVel, u_RotVel, NoteFlag, MarkAsDouble, MarkAsVariable";
// Must equal the number of names in kBSCColumns, because it sets how many ?n placeholders
// InsertBSCStars generates.
constexpr int kBSCColumnCount = 46;

// Empty texts, and non-positive integers in IntOrNull, are stored as NULL; TextAt and IntAt turn
// them back into "" and 0.
TSQLValue TextOrNull(const std::string& s)
{
    if (s.empty()) return std::monostate{};
    return s;
}

TSQLValue IntOrNull(std::int32_t v)
{
    if (v <= 0) return std::monostate{};
    return static_cast<std::int64_t>(v);
}

TSQLValue RealOrNull(const std::optional<double>& v)
{
    if (!v) return std::monostate{};
    return *v;
}

// These read NULL back as the values the parser uses for blank fields: "" for text, 0 for integers
// and nullopt in RealAt.
std::string TextAt(const TSQLStatement& st, int i)
{
    return st.IsNull(i) ? std::string() : st.Text(i);
}
std::int32_t IntAt(const TSQLStatement& st, int i)
{
    return st.IsNull(i) ? 0 : static_cast<std::int32_t>(st.Int(i));
}
std::optional<double> RealAt(const TSQLStatement& st, int i)
{
    if (st.IsNull(i)) return std::nullopt;
    return st.Real(i);
}

}  // namespace

void CreateBSCSchema(TSQLiteDB& db)
{
    // IF NOT EXISTS means repeated calls leave existing tables and rows alone.
    db.Exec(
        "CREATE TABLE IF NOT EXISTS bsc ("
        "HR INTEGER PRIMARY KEY, NAME VARCHAR(50), Bayer VARCHAR(4), Flamsteed INTEGER, Con VARCHAR(3), "
        "FK5 INTEGER, SAO INTEGER, HD INTEGER, DM VARCHAR(11), FRA DOUBLE, FDEC DOUBLE, pmRA DOUBLE, "
        "pmDEC DOUBLE, Parallax DOUBLE, RadVel DOUBLE, RotVel DOUBLE, GLON DOUBLE, GLAT DOUBLE, Vmag DOUBLE, "
        "\"B-V\" DOUBLE, \"U-B\" DOUBLE, \"R-I\" DOUBLE, Spectral VARCHAR(20), MultCnt INTEGER, "
        "MultID VARCHAR(4), Dmag DOUBLE, Sep DOUBLE, IRFlag VARCHAR(1), r_IRflag VARCHAR(1), "
        "Multiple VARCHAR(1), ADS VARCHAR(5), ADSComp VARCHAR(2), VarID VARCHAR(9), n_Vmag VARCHAR(1), "
        "u_Vmag VARCHAR(1), \"u_B-V\" VARCHAR(1), \"u_U-B\" VARCHAR(1), \"n_R-I\" VARCHAR(1), "
        "n_SpType VARCHAR(1), n_Parallax VARCHAR(1), n_RadVel VARCHAR(4), l_RotVel VARCHAR(2), "
        "u_RotVel VARCHAR(1), NoteFlag VARCHAR(1), MarkAsDouble BOOLEAN DEFAULT 0, "
        "MarkAsVariable BOOLEAN DEFAULT 0)");
    // The NOCASE index serves the "Con = ? COLLATE NOCASE" filters built by ParseBSCSearch.
    db.Exec("CREATE INDEX IF NOT EXISTS bsc_con ON bsc (Con COLLATE NOCASE)");
    db.Exec(
        "CREATE TABLE IF NOT EXISTS BSCNotes ("
        "ID INTEGER PRIMARY KEY, HR INTEGER, Category VARCHAR(4), Count SMALLINT, Note VARCHAR(120))");
    db.Exec("CREATE INDEX IF NOT EXISTS bscnotes_hr ON BSCNotes (HR)");
}

void InsertBSCStars(TSQLiteDB& db, const std::vector<TBSCStar>& stars)
{
    std::string sql = std::string("INSERT INTO bsc (") + kBSCColumns + ") VALUES (";
    // Builds "?1, ?2, … ?46" so that each value binds by its position in kBSCColumns.
    for (int i = 1; i <= kBSCColumnCount; ++i) sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    sql += ")";
    TSQLStatement st = db.Prepare(sql);
    for (const auto& s : stars) {
        // The vector must follow kBSCColumns exactly. MultCnt is bound from the optional itself
        // because 0 is a valid count.
        const std::vector<TSQLValue> v = {
            static_cast<std::int64_t>(s.HR),
            TextOrNull(s.Name),
            TextOrNull(s.Bayer),
            IntOrNull(s.Flamsteed),
            TextOrNull(s.Con),
            IntOrNull(s.FK5),
            IntOrNull(s.SAO),
            IntOrNull(s.HD),
            TextOrNull(s.DM),
            RealOrNull(s.FRA),
            RealOrNull(s.FDEC),
            RealOrNull(s.pmRA),
            RealOrNull(s.pmDEC),
            RealOrNull(s.Parallax),
            RealOrNull(s.RadVel),
            RealOrNull(s.RotVel),
            RealOrNull(s.GLON),
            RealOrNull(s.GLAT),
            RealOrNull(s.Vmag),
            RealOrNull(s.BV),
            RealOrNull(s.UB),
            RealOrNull(s.RI),
            TextOrNull(s.Spectral),
            s.MultCnt ? TSQLValue(static_cast<std::int64_t>(*s.MultCnt)) : TSQLValue(std::monostate{}),
            TextOrNull(s.MultID),
            RealOrNull(s.Dmag),
            RealOrNull(s.Sep),
            TextOrNull(s.IRFlag),
            TextOrNull(s.r_IRflag),
            TextOrNull(s.Multiple),
            TextOrNull(s.ADS),
            TextOrNull(s.ADSComp),
            TextOrNull(s.VarID),
            TextOrNull(s.n_Vmag),
            TextOrNull(s.u_Vmag),
            TextOrNull(s.u_BV),
            TextOrNull(s.u_UB),
            TextOrNull(s.n_RI),
            TextOrNull(s.n_SpType),
            TextOrNull(s.n_Parallax),
            TextOrNull(s.n_RadVel),
            TextOrNull(s.l_RotVel),
            TextOrNull(s.u_RotVel),
            TextOrNull(s.NoteFlag),
            static_cast<std::int64_t>(s.MarkAsDouble ? 1 : 0),
            static_cast<std::int64_t>(s.MarkAsVariable ? 1 : 0)};
        st.BindAll(v);
        st.Run();
    }
}

void InsertBSCNotes(TSQLiteDB& db, const std::vector<TBSCNote>& notes)
{
    TSQLStatement st = db.Prepare("INSERT INTO BSCNotes (ID, HR, Category, Count, Note) VALUES (?1, ?2, ?3, ?4, ?5)");
    // IDs start at 1 on every call and follow the order of the vector.
    std::int64_t id = 0;
    for (const auto& n : notes) {
        st.Bind(1, ++id);
        st.Bind(2, static_cast<std::int64_t>(n.HR));
        st.Bind(3, std::string_view(n.Category));
        st.Bind(4, static_cast<std::int64_t>(n.Count));
        st.Bind(5, std::string_view(n.Note));
        st.Run();
    }
}

std::string_view BSCSelectColumns()
{
    return kBSCColumns;
}

// Reads by position in kBSCColumns order, so the statement must select exactly BSCSelectColumns.
TBSCStar ReadBSCStar(const TSQLStatement& st)
{
    TBSCStar s;
    int i = 0;
    s.HR = IntAt(st, i++);
    s.Name = TextAt(st, i++);
    s.Bayer = TextAt(st, i++);
    s.Flamsteed = IntAt(st, i++);
    s.Con = TextAt(st, i++);
    s.FK5 = IntAt(st, i++);
    s.SAO = IntAt(st, i++);
    s.HD = IntAt(st, i++);
    s.DM = TextAt(st, i++);
    s.FRA = RealAt(st, i++);
    s.FDEC = RealAt(st, i++);
    s.pmRA = RealAt(st, i++);
    s.pmDEC = RealAt(st, i++);
    s.Parallax = RealAt(st, i++);
    s.RadVel = RealAt(st, i++);
    s.RotVel = RealAt(st, i++);
    s.GLON = RealAt(st, i++);
    s.GLAT = RealAt(st, i++);
    s.Vmag = RealAt(st, i++);
    s.BV = RealAt(st, i++);
    s.UB = RealAt(st, i++);
    s.RI = RealAt(st, i++);
    s.Spectral = TextAt(st, i++);
    // Read directly so that a stored 0 stays 0 and NULL leaves MultCnt unset.
    if (!st.IsNull(i)) s.MultCnt = static_cast<std::int32_t>(st.Int(i));
    ++i;
    s.MultID = TextAt(st, i++);
    s.Dmag = RealAt(st, i++);
    s.Sep = RealAt(st, i++);
    s.IRFlag = TextAt(st, i++);
    s.r_IRflag = TextAt(st, i++);
    s.Multiple = TextAt(st, i++);
    s.ADS = TextAt(st, i++);
    s.ADSComp = TextAt(st, i++);
    s.VarID = TextAt(st, i++);
    s.n_Vmag = TextAt(st, i++);
    s.u_Vmag = TextAt(st, i++);
    s.u_BV = TextAt(st, i++);
    s.u_UB = TextAt(st, i++);
    s.n_RI = TextAt(st, i++);
    s.n_SpType = TextAt(st, i++);
    s.n_Parallax = TextAt(st, i++);
    s.n_RadVel = TextAt(st, i++);
    s.l_RotVel = TextAt(st, i++);
    s.u_RotVel = TextAt(st, i++);
    s.NoteFlag = TextAt(st, i++);
    s.MarkAsDouble = IntAt(st, i++) != 0;
    s.MarkAsVariable = IntAt(st, i++) != 0;
    return s;
}

std::optional<TBSCStar> FindBSCStar(TSQLiteDB& db, std::int32_t hr)
{
    TSQLStatement st = db.Prepare(std::string("SELECT ") + kBSCColumns + " FROM bsc WHERE HR = ?1");
    st.Bind(1, static_cast<std::int64_t>(hr));
    // Gives nullopt when no row has this HR.
    if (!st.Step()) return std::nullopt;
    return ReadBSCStar(st);
}

// ---- search --------------------------------------------------------------------------

TBSCQuery ParseBSCSearch(std::string_view text)
{
    TBSCQuery q;
    const std::string t = Trim(text);
    const std::string up = UpperCase(t);
    // Empty text, "ALL" or "HR" returns an empty query: no filter and ordering by HR.
    if (t.empty() || up == "ALL" || up == "HR") return q;
    // Full constellation names are tried before the text is split into words, so a name of several
    // words is matched whole and searched by its upper-cased abbreviation.
    if (const int n = ConstellationOfFullName(t); n > 0) {
        q.Where = "(Con = ?1 COLLATE NOCASE)";
        q.Params = {UpperCase(ConstellationAbbreviation(n))};
        return q;
    }
    // Lists only stars that have that number, sorted by it and showing it in the first column.
    if (up == "FK5" || up == "SAO") {
        q.Where = up == "FK5" ? "(FK5 >= 1)" : "(SAO >= 1)";
        q.SortKey = up;
        q.FirstColumn = up;
        q.FirstColumnWidth = up == "SAO" ? 48 : 31;
        return q;
    }
    // At most three words; the third takes the rest.
    std::vector<std::string> w;
    std::size_t i = 0;
    // "gamma 2 Foo Bar" gives the three words "gamma", "2" and "Foo Bar".
    while (i < t.size() && w.size() < 3) {
        while (i < t.size() && t[i] == ' ') ++i;
        if (i >= t.size()) break;
        if (w.size() == 2) {
            w.push_back(Trim(t.substr(i)));
            break;
        }
        std::size_t j = t.find(' ', i);
        if (j == std::string::npos) j = t.size();
        w.push_back(t.substr(i, j - i));
        i = j;
    }
    // The text is escaped for LIKE and followed by '%', so names beginning with it match.
    const auto nameLike = [&](const std::string& prefix) {
        q.Where = "(NAME LIKE ?1 ESCAPE '\\')";
        q.Params = {EscapeLike(prefix) + "%"};
    };
    std::int32_t n = 0;
    if (w.size() == 1) {
        const std::string& w1 = w[0];
        // The tests run in a fixed order: a constellation abbreviation is never treated as an HR
        // number, Greek letter or name. A Greek name matches Bayer values that begin with '*' and
        // its code.
        if (const int c = ConstellationOfAbbrev(w1); c > 0) {
            q.Where = "(Con = ?1 COLLATE NOCASE)";
            q.Params = {UpperCase(w1)};
        } else if (IsInteger(w1, n)) {
            q.Where = "(HR = ?1)";
            q.Params = {static_cast<std::int64_t>(n)};
        } else if (const char g = GreekLetterCode(w1); g != 0) {
            q.Where = "(Bayer LIKE ?1 ESCAPE '\\')";
            q.Params = {std::string("\\*") + g + "%"};
        } else {
            nameLike(w1);
        }
        return q;
    }
    if (w.size() == 2) {
        const std::string& w1 = w[0];
        const std::string& w2 = w[1];
        const bool abbr2 = ConstellationOfAbbrev(w2) > 0;
        const char g = GreekLetterCode(w1);
        if (g != 0 && abbr2) {
            q.Where = "((Con = ?1 COLLATE NOCASE) AND (Bayer LIKE ?2 ESCAPE '\\'))";
            q.Params = {UpperCase(w2), std::string("\\*") + g + "%"};
        } else if (IsLatinLetter(w1) && abbr2) {
            q.Where = "((Con = ?1 COLLATE NOCASE) AND (Bayer LIKE ?2 ESCAPE '\\'))";
            q.Params = {UpperCase(w2), w1 + "%"};
        } else if (IsInteger(w1, n) && abbr2) {
            q.Where = "((Con = ?1 COLLATE NOCASE) AND (Flamsteed = ?2))";
            q.Params = {UpperCase(w2), static_cast<std::int64_t>(n)};
        } else if (UpperCase(w1) == "HR" && IsInteger(w2, n)) {
            q.Where = "(HR = ?1)";
            q.Params = {static_cast<std::int64_t>(n)};
        } else if (UpperCase(w1) == "SAO" && IsInteger(w2, n)) {
            q.Where = "(SAO = ?1)";
            q.Params = {static_cast<std::int64_t>(n)};
        } else {
            nameLike(w1 + " " + w2);
        }
        return q;
    }
    // A Greek name, a number and an abbreviation together search both the "*g2…" and "*g 2…" forms
    // of Bayer within that constellation. Any other three words form one name prefix.
    const char g = GreekLetterCode(w[0]);
    if (g != 0 && IsInteger(w[1], n) && ConstellationOfAbbrev(w[2]) > 0) {
        q.Where = "((Con = ?1 COLLATE NOCASE) AND ((Bayer LIKE ?2 ESCAPE '\\') OR (Bayer LIKE ?3 ESCAPE '\\')))";
        q.Params = {UpperCase(w[2]), std::string("\\*") + g + EscapeLike(w[1]) + "%",
                    std::string("\\*") + g + " " + EscapeLike(w[1]) + "%"};
        return q;
    }
    nameLike(w[0] + " " + w[1] + " " + w[2]);
    return q;
}

std::string BSCSortExpression(std::string_view key)
{
    // Only these fixed expressions ever reach ORDER BY; any other key, including an empty one,
    // sorts by HR. The CASE forms place NULL values after real ones.
    const std::string k = UpperCase(key);
    if (k == "NAME") return "CASE WHEN NAME IS NULL THEN 'zzz' ELSE NAME END";
    if (k == "BAYER") return "CASE WHEN Bayer IS NULL THEN 'zzz' ELSE Bayer END";
    if (k == "FLAMSTEED") return "CASE WHEN Flamsteed IS NULL THEN 1000 ELSE Flamsteed END";
    if (k == "VMAG") return "CASE WHEN Vmag IS NULL THEN 1000 ELSE Vmag END";
    if (k == "FK5" || k == "SAO" || k == "CON" || k == "HR" || k == "HD") return k == "CON" ? "Con" : k;
    return "HR";
}

std::string BSCQueryText(const TBSCQuery& q)
{
    std::string sql = std::string("SELECT ") + kBSCColumns + " FROM bsc";
    if (!q.Where.empty()) sql += " WHERE " + q.Where;
    // HR is appended as a tie-breaker so that rows with equal sort values keep a fixed order.
    return sql + " ORDER BY " + BSCSortExpression(q.SortKey) + ", HR";
}

// ---- browser -------------------------------------------------------------------------

TBSCBrowser::TBSCBrowser(const std::string& fileName) : db_(fileName, true)
{
    // A file without the bsc table is rejected at construction.
    if (!db_.HasTable("bsc")) throw EMiravelError(kErrorOpeningDatabase);
}

void TBSCBrowser::Run()
{
    // Rows are collected locally and moved in only at the end, so a throw while stepping leaves
    // the previous rows_ in place. current_ then becomes 0, or -1 when nothing matched.
    std::vector<TBSCStar> rows;
    TSQLStatement st = db_.Prepare(BSCQueryText(query_));
    st.BindAll(query_.Params);
    while (st.Step()) rows.push_back(ReadBSCStar(st));
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
}

bool TBSCBrowser::Search(std::string_view text)
{
    // The whole query is replaced, so a sort chosen through SortBy is lost unless the new text
    // sets one.
    query_ = ParseBSCSearch(text);
    Run();
    return !rows_.empty();
}

void TBSCBrowser::SortBy(std::string_view key)
{
    // Remembers the current star's HR so it stays selected after the re-sort. With no current row
    // hr is 0, and the first row chosen by Run stays current unless some row has HR 0.
    const std::int32_t hr = current_ >= 0 ? rows_[static_cast<std::size_t>(current_)].HR : 0;
    query_.SortKey = std::string(key);
    Run();
    MoveToHR(hr);
}

void TBSCBrowser::OpenWith(std::string_view conAbbreviation, std::int32_t hr)
{
    const int n = ConstellationOfAbbrev(conAbbreviation);
    // An unknown abbreviation gives an empty search, which lists every star. When hr is not among
    // the rows, the first row stays current.
    Search(n > 0 ? std::string(ConstellationName(n)) : std::string());
    MoveToHR(hr);
}

const TBSCStar* TBSCBrowser::CurrentStar() const
{
    return current_ >= 0 ? &rows_[static_cast<std::size_t>(current_)] : nullptr;
}

void TBSCBrowser::MoveTo(int index)
{
    // With 5 rows, MoveTo(9) selects index 4 and MoveTo(-3) selects index 0.
    current_ = rows_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
}

bool TBSCBrowser::MoveToHR(std::int32_t hr)
{
    // A linear scan. When hr is not found, current_ is left unchanged and false is returned.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].HR == hr) {
            current_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::string TBSCBrowser::FirstColumnText(const TBSCStar& star) const
{
    // Shows the number the query lists by (FK5 or SAO when set, otherwise HR); a zero value shows
    // as empty text.
    std::int32_t v = star.HR;
    if (query_.FirstColumn == "FK5") v = star.FK5;
    if (query_.FirstColumn == "SAO") v = star.SAO;
    return v > 0 ? FormatMsg("%d", {v}) : std::string();
}

std::vector<TDetailSection> TBSCBrowser::Details() const
{
    std::vector<TDetailSection> out;
    const TBSCStar* s = CurrentStar();
    if (s == nullptr) return out;
    const std::string deg = DegreeSign;
    out.push_back({"Star Name", {{"Star Name", StarDisplayName(*s)}, {"Other Names", StarOtherNames(*s)}}});

    TDetailSection pos{"Position, Motion, Parallax", {}};
    // Position rows are always present, with an empty value when the data is absent. Parallax and
    // rotational velocity rows appear only when positive.
    pos.Rows.push_back({"Right ascension (J2000)", s->FRA ? FormatHMS(RadToHMS(*s->FRA), 3) : ""});
    pos.Rows.push_back({"Declination (J2000)", s->FDEC ? FormatDMS(RadToDMS(*s->FDEC), 2) : ""});
    pos.Rows.push_back({"Proper motion in RA", s->pmRA ? Fixed(s->pmRA, 3) + " \"/yr" : ""});
    pos.Rows.push_back({"Proper motion in DEC", s->pmDEC ? Fixed(s->pmDEC, 3) + " \"/yr" : ""});
    if (s->Parallax && *s->Parallax > 0) pos.Rows.push_back({"Trigonometric Parallax", Fixed(s->Parallax, 3) + "\""});
    pos.Rows.push_back({"Radial velocity", s->RadVel ? Fixed(s->RadVel, 1) + " km/s" : ""});
    if (s->RotVel && *s->RotVel > 0) pos.Rows.push_back({"Rotational velocity", Fixed(s->RotVel, 0) + " km/s"});
    pos.Rows.push_back({"Galactic longitude", s->GLON ? Fixed(s->GLON, 2) + deg : ""});
    pos.Rows.push_back({"Galactic latitude", s->GLAT ? Fixed(s->GLAT, 2) + deg : ""});
    out.push_back(std::move(pos));

    TDetailSection mag{"Magnitude, Spectra", {}};
    // Magnitude and spectral class always appear, possibly empty; colour indices appear only when
    // known.
    mag.Rows.push_back({"Visual magnitude", Fixed(s->Vmag, 2)});
    mag.Rows.push_back({"Spectral class", Trim(s->Spectral)});
    if (s->BV) mag.Rows.push_back({"B-V", Fixed(s->BV, 2)});
    if (s->UB) mag.Rows.push_back({"U-B", Fixed(s->UB, 2)});
    if (s->RI) mag.Rows.push_back({"R-I", Fixed(s->RI, 2)});
    out.push_back(std::move(mag));

    TDetailSection mult{"Double / Multiple Information", {}};
    if (s->MultCnt) mult.Rows.push_back({"Components", FormatMsg("%d", {*s->MultCnt})});
    if (!Trim(s->MultID).empty()) mult.Rows.push_back({"Component ID", Trim(s->MultID)});
    if (s->Dmag) mult.Rows.push_back({"Mag. difference", Fixed(s->Dmag, 1)});
    if (s->Sep && *s->Sep > 0) mult.Rows.push_back({"Separation", Fixed(s->Sep, 2) + "\""});
    // This section is added even when it has no rows.
    out.push_back(std::move(mult));
    return out;
}

std::vector<std::pair<std::string, std::string>> TBSCBrowser::Notes(std::int32_t hr)
{
    std::vector<std::pair<std::string, std::string>> out;
    // Ordering by Category and then Count keeps each category's lines adjacent and in sequence,
    // which the merge below relies on.
    TSQLStatement st = db_.Prepare("SELECT Category, Note FROM BSCNotes WHERE HR = ?1 ORDER BY Category, Count");
    st.Bind(1, static_cast<std::int64_t>(hr));
    while (st.Step()) {
        const std::string cat = Trim(st.Text(0));
        const std::string note = st.Text(1);
        // Consecutive lines with the same trimmed category are joined with a space into one entry.
        if (!out.empty() && out.back().first == cat) {
            out.back().second += " " + note;
        } else {
            out.emplace_back(cat, note);
        }
    }
    return out;
}

void ApplyStarTo(const TBSCStar& star, TFixStar& fixStar)
{
    // Missing coordinates and motions become 0, and a missing magnitude becomes 99.
    fixStar.SetName(StarDisplayName(star));
    fixStar.SetRA2000(star.FRA.value_or(0.0));
    fixStar.SetDEC2000(star.FDEC.value_or(0.0));
    fixStar.SetPmRA(star.pmRA.value_or(0.0));
    fixStar.SetPmDEC(star.pmDEC.value_or(0.0));
    fixStar.SetMagnitude(star.Vmag.value_or(99.0));
    fixStar.SetHR(star.HR);
    fixStar.SetConstellation(star.Con);
}

}  // namespace mv
