// Writers of the result grid's texts: plain text, CSV, HTML and xlsx.
#include "export/TableWriters.hpp"

#include <xlsxwriter.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "common/Errors.hpp"
#include "store/AtomicFile.hpp"

namespace mv {

namespace {

// Only ASCII A .. Z are lowered, independent of any locale.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Row and column must lie within Cells; the indices are not checked here.
const std::string& CellOf(const TTextTable& t, std::int32_t row, std::int32_t col)
{
    return t.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// Decimals of a plain decimal text.
int DecimalsOf(std::string_view text)
{
    // Counts every character after the first dot. Example: "12.500" gives 3, so the xlsx number
    // format keeps the trailing zeros.
    const auto dot = text.find('.');
    return dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

std::string HtmlEscape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\r':
                out += "&#13;";
                break;  // a raw CR would be read as a line break
            default:
                out += c;
        }
    }
    return out;
}

// Only fields holding a comma, quote, CR or LF are quoted. Example: a"b becomes "a""b".
std::string CsvField(const std::string& s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A temporary file name for a library that writes files by name only.
class TTempFile {
public:
    // mkstemp fills in the XXXXXX in place and creates the file. The descriptor is closed at once,
    // but the file stays for the library to open by name; the destructor unlinks it.
    TTempFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mvexportXXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw EMiravelError("No temporary file could be created.");
        ::close(fd);
        path_ = pattern;
    }
    ~TTempFile() { ::unlink(path_.c_str()); }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

bool TableFormatOfFile(const std::filesystem::path& file, TTableFormat& format)
{
    const std::string ext = Lower(file.extension().string());
    // Lowering the extension lets ".XLSX" or ".Htm" match. On false, format is left untouched.
    if (ext == ".xlsx")
        format = TTableFormat::Xlsx;
    else if (ext == ".html" || ext == ".htm")
        format = TTableFormat::Html;
    else if (ext == ".txt")
        format = TTableFormat::Text;
    else if (ext == ".csv")
        format = TTableFormat::Csv;
    else
        return false;
    return true;
}

const char* TableFormatExtension(TTableFormat format)
{
    switch (format) {
        case TTableFormat::Xlsx:
            return "xlsx";
        case TTableFormat::Html:
            return "html";
        case TTableFormat::Text:
            return "txt";
        case TTableFormat::Csv:
            return "csv";
    }
    return "";
}

// Trace for "-0.50": the sign is skipped, one integer digit, two fraction digits. Significant
// digits count from the first non-zero, so "5" and "0" give 2, and the result is true. The empty
// text, "-", ".5" and "5." are all rejected by the digit counts.
bool IsPlainDecimal(std::string_view text)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    std::size_t intDigits = 0, fracDigits = 0, significant = 0;
    bool seenNonZero = false, dot = false, allZero = true;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (dot || intDigits == 0) return false;
            dot = true;
            continue;
        }
        if (c < '0' || c > '9') return false;
        (dot ? fracDigits : intDigits)++;
        if (c != '0') {
            seenNonZero = true;
            allZero = false;
        }
        if (seenNonZero) ++significant;
    }
    if (intDigits == 0 || (dot && fracDigits == 0)) return false;
    // A single leading zero as in "0.5" passes, because only more than one integer digit with a
    // leading "0" is refused.
    if (intDigits > 1 && text[negative ? 1 : 0] == '0') return false;  // "007" would lose its zeros
    if (negative && allZero) return false;
    // Leading zeros do not count, but trailing ones do: "0.1000" has 4 significant digits.
    return significant <= 15;
}

// ---- plain text ----

std::string TableToText(const TTextTable& t)
{
    const std::int32_t cols = t.ColCount();
    std::vector<std::size_t> width(static_cast<std::size_t>(cols), 0);
    for (std::int32_t r = 0; r < t.RowCount(); ++r)
        for (std::int32_t c = 0; c < cols; ++c) {
            // Row 0 cells with a span other than 1 are skipped: the body name cell spans several
            // columns and its inner cells report 0. Only single-column texts size the columns.
            if (r == 0 && t.SpanAt(c) != 1) continue;
            width[static_cast<std::size_t>(c)] =
                std::max(width[static_cast<std::size_t>(c)], Utf8Length(CellOf(t, r, c)));
        }
    // A body name wider than its columns widens the last of them.
    for (const THeaderSpan& s : t.HeaderSpans) {
        // The span's width is its columns' widths plus the two-blank separators between them.
        // Example: three columns of 5 give 19, so a 22-character name widens the last column by 3.
        std::size_t w = 2 * static_cast<std::size_t>(s.Span - 1);
        for (std::int32_t c = s.Col; c < s.Col + s.Span && c < cols; ++c) w += width[static_cast<std::size_t>(c)];
        const std::size_t need = Utf8Length(CellOf(t, 0, s.Col));
        // The span is clipped to the grid's last column, as in the loop above.
        const std::int32_t last = std::min(s.Col + s.Span, cols) - 1;
        if (need > w) width[static_cast<std::size_t>(last)] += need - w;
    }

    std::string out;
    for (std::int32_t r = 0; r < t.RowCount(); ++r) {
        std::string line;
        for (std::int32_t c = 0; c < cols;) {
            // Spans occur only in row 0; every other row prints one cell per column.
            std::int32_t span = r == 0 ? t.SpanAt(c) : 1;
            if (span == 0) span = 1;  // not reached: a span's inner cells are skipped below
            span = std::min(span, cols - c);
            std::size_t w = 2 * static_cast<std::size_t>(span - 1);
            for (std::int32_t k = c; k < c + span; ++k) w += width[static_cast<std::size_t>(k)];
            const std::string& text = CellOf(t, r, c);
            const std::size_t len = Utf8Length(text);
            if (c > 0) line += "  ";
            if (span > 1) {  // centred over the body's columns
                // Column widening above guarantees w >= len. The odd blank goes to the right: w 19
                // and len 10 give 4 left and 5 right.
                const std::size_t left = (w - len) / 2;
                line.append(left, ' ');
                line += text;
                line.append(w - len - left, ' ');
            } else {
                // std::min keeps the unsigned subtraction from wrapping if a text is wider than
                // its column.
                line.append(w - std::min(w, len), ' ');
                line += text;
            }
            c += span;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

// ---- CSV ----

std::string TableToCsv(const TTextTable& t)
{
    // The UTF-8 byte-order mark comes first. Rows are written cell by cell without span handling,
    // so a body name appears only in its first column.
    std::string out = "\xEF\xBB\xBF";
    for (const auto& row : t.Cells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += ',';
            out += CsvField(row[c]);
        }
        out += "\r\n";
    }
    return out;
}

// ---- HTML ----

std::string TableToHtml(const TTextTable& t, std::string_view title)
{
    std::string out;
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    out += HtmlEscape(title);
    out +=
        "</title>\n<meta name=\"generator\" content=\"Miravel Ephemeris\">\n<style>\n"
        "table { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\n"
        "th, td { border: 1px solid #b0b0b0; padding: 2px 6px; white-space: nowrap; }\n"
        "th { background: #e8e8e8; text-align: center; }\n"
        "td { text-align: right; }\n"
        "td.fixed { background: #f4f4f4; }\n"
        "</style>\n</head>\n<body>\n<table>\n<caption>";
    out += HtmlEscape(title);
    out += "</caption>\n<thead>\n";
    const std::int32_t cols = t.ColCount();
    for (std::int32_t r = 0; r < t.RowCount(); ++r) {
        // <tbody> opens on the first data row. With no data rows, the closing tag after the loop
        // ends <thead> instead.
        if (r == t.HeaderRows) out += "</thead>\n<tbody>\n";
        out += "<tr>";
        const bool header = r < t.HeaderRows;
        for (std::int32_t c = 0; c < cols;) {
            std::int32_t span = r == 0 ? t.SpanAt(c) : 1;
            if (span < 1) span = 1;
            span = std::min(span, cols - c);
            if (header) {
                out += span > 1 ? "<th colspan=\"" + std::to_string(span) + "\">" : std::string("<th>");
                out += HtmlEscape(CellOf(t, r, c));
                out += "</th>";
            } else {
                // Data cells in the first FixedCols columns get the grey "fixed" class.
                out += c < t.FixedCols ? "<td class=\"fixed\">" : "<td>";
                out += HtmlEscape(CellOf(t, r, c));
                out += "</td>";
            }
            c += span;
        }
        out += "</tr>\n";
    }
    out += t.RowCount() <= t.HeaderRows ? "</thead>\n" : "</tbody>\n";
    out += "</table>\n</body>\n</html>\n";
    return out;
}

// ---- xlsx ----

std::string TableToXlsx(const TTextTable& t, std::string_view title)
{
    // libxlsxwriter writes only to a named file. The bytes are read back from it before tmp's
    // destructor removes it.
    TTempFile tmp;
    lxw_workbook* wb = workbook_new(tmp.Path().c_str());
    if (wb == nullptr) throw EMiravelError("The workbook could not be created.");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Ephemeris");
    // fail closes the workbook to release it and then throws, so every later error path leaves no
    // open workbook.
    auto fail = [&](lxw_error e) {
        workbook_close(wb);
        throw EMiravelError(std::string("The workbook could not be written: ") + lxw_strerror(e) + ".");
    };
    if (ws == nullptr) fail(LXW_ERROR_MEMORY_MALLOC_FAILED);

    lxw_format* header0 = workbook_add_format(wb);
    format_set_bold(header0);
    format_set_align(header0, LXW_ALIGN_CENTER);
    lxw_format* header1 = workbook_add_format(wb);
    format_set_bold(header1);
    format_set_align(header1, LXW_ALIGN_RIGHT);
    lxw_format* textFmt = workbook_add_format(wb);
    format_set_align(textFmt, LXW_ALIGN_RIGHT);
    // Each decimal count gets one format, created on first use and reused. Example: 3 decimals
    // give code "0.000".
    std::map<int, lxw_format*> numberFmts;  // by decimals
    auto numberFormat = [&](int decimals) {
        auto it = numberFmts.find(decimals);
        if (it != numberFmts.end()) return it->second;
        lxw_format* f = workbook_add_format(wb);
        std::string code = "0";
        if (decimals > 0) code += "." + std::string(static_cast<std::size_t>(decimals), '0');
        format_set_num_format(f, code.c_str());
        numberFmts[decimals] = f;
        return f;
    };

    const std::int32_t cols = t.ColCount();
    std::vector<std::size_t> width(static_cast<std::size_t>(cols), 0);
    for (std::int32_t r = 0; r < t.RowCount(); ++r) {
        const bool header = r < t.HeaderRows;
        for (std::int32_t c = 0; c < cols; ++c) {
            const std::string& text = CellOf(t, r, c);
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            lxw_error e = LXW_NO_ERROR;
            // A spanning name becomes a merged range. continue skips the width update, so the name
            // does not widen its first column.
            if (r == 0 && t.SpanAt(c) > 1) {
                const std::int32_t last = std::min(c + t.SpanAt(c), cols) - 1;
                e = worksheet_merge_range(ws, row, col, row, static_cast<lxw_col_t>(last), text.c_str(), header0);
                if (e != LXW_NO_ERROR) fail(e);
                continue;
            }
            // Inner cells of a span and empty texts write nothing.
            if (r == 0 && t.SpanAt(c) == 0) continue;
            if (text.empty()) continue;
            // Header rows always hold strings. Data cells that pass IsPlainDecimal become numbers
            // shown with their own count of decimals.
            if (!header && IsPlainDecimal(text)) {
                double v = 0;
                std::from_chars(text.data(), text.data() + text.size(), v);
                e = worksheet_write_number(ws, row, col, v, numberFormat(DecimalsOf(text)));
            } else {
                e = worksheet_write_string(ws, row, col, text.c_str(), header ? (r == 0 ? header0 : header1) : textFmt);
            }
            if (e != LXW_NO_ERROR) fail(e);
            if (r > 0 || t.SpanAt(c) == 1)
                width[static_cast<std::size_t>(c)] = std::max(width[static_cast<std::size_t>(c)], Utf8Length(text));
        }
    }
    for (std::int32_t c = 0; c < cols; ++c) {
        // Two characters of padding are added, and the width is capped at 255.
        const double w = std::min<double>(static_cast<double>(width[static_cast<std::size_t>(c)]) + 2.0, 255.0);
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), w, nullptr);
    }
    // The pane freezes below the header rows, clamped to the row count, and right of the fixed
    // columns, with a negative count treated as 0.
    if (t.RowCount() > 0)
        worksheet_freeze_panes(ws, static_cast<lxw_row_t>(std::min(t.HeaderRows, t.RowCount())),
                               static_cast<lxw_col_t>(std::max(t.FixedCols, 0)));

    // titleText is a local that outlives workbook_close, so the pointer set into props stays valid
    // while the workbook is written.
    const std::string titleText(title);
    lxw_doc_properties props{};
    props.title = const_cast<char*>(titleText.c_str());
    props.author = const_cast<char*>("Miravel Ephemeris");
    props.comments = const_cast<char*>("Miravel Ephemeris export");
    workbook_set_properties(wb, &props);

    // workbook_close writes the temporary file and frees wb. A failure here raises directly, since
    // the workbook is already closed.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        throw EMiravelError(std::string("The workbook could not be written: ") + lxw_strerror(e) + ".");
    return ReadAll(tmp.Path());
}

std::string TableFileContents(const TTextTable& table, TTableFormat format, std::string_view title)
{
    switch (format) {
        case TTableFormat::Xlsx:
            return TableToXlsx(table, title);
        case TTableFormat::Html:
            return TableToHtml(table, title);
        case TTableFormat::Text:
            return TableToText(table);
        case TTableFormat::Csv:
            return TableToCsv(table);
    }
    // Reached only for a value outside the enumerators; it gives empty contents.
    return {};
}

void WriteTableFile(const std::filesystem::path& file, TTableFormat format, const TTextTable& table,
                    std::string_view title)
{
    const std::string data = TableFileContents(table, format, title);
    // The whole file is built in memory first. ReplaceFileContents reporting false raises an error
    // naming the file.
    if (!ReplaceFileContents(file, data.data(), data.size()))
        throw EMiravelError("The file \"" + file.string() + "\" could not be written.");
}

}  // namespace mv
