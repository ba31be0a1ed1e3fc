// Writers of the result grid's texts (TTextTable) as aligned plain text, CSV,
// HTML and Excel workbooks (.xlsx). Shared by the desktop program's export
// and mvcli; every file is written through a temporary file and a rename, so
// a failed write never leaves a half-written file under the user's name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "export/TextTable.hpp"

namespace mv {

enum class TTableFormat : std::uint8_t { Xlsx, Html, Text, Csv };

// The format of a file name by its extension (".xlsx", ".html"/".htm",
// ".txt", ".csv", any case); false for any other extension.
bool TableFormatOfFile(const std::filesystem::path& file, TTableFormat& format);

// The extension without dot ("xlsx", "html", "txt", "csv").
const char* TableFormatExtension(TTableFormat format);

// Whether a cell text is a plain decimal number: an optional "-", digits,
// optionally "." and digits, at most 15 significant digits (what a
// spreadsheet keeps exactly), and not a negative zero ("-0.00", which a
// spreadsheet would show without its sign). Such cells become numbers in xlsx.
bool IsPlainDecimal(std::string_view text);

// Plain text: the grid's columns side by side, separated by two blanks, each
// as wide as its widest text, every text right-aligned as in the grid; a body
// name centred over its columns. Lines end in "\n"; no trailing blanks.
std::string TableToText(const TTextTable& table);

// CSV after RFC 4180: "," between fields, "." decimals (the texts' own),
// fields holding ",", '"', CR or LF quoted with inner quotes doubled, lines
// ending in CRLF, UTF-8 with a byte-order mark (so that spreadsheet programs
// read the degree signs right). Row 0 has each body name in its first column.
std::string TableToCsv(const TTextTable& table);

// A complete HTML 5 document (UTF-8): `title` as the page title and caption,
// the two header rows in <thead> (body names with colspan over their columns),
// one <tr> per data row; every text escaped.
std::string TableToHtml(const TTextTable& table, std::string_view title);

// An Excel workbook (Office Open XML) as bytes: one sheet "Ephemeris", the
// header rows bold with each body name merged over its columns, plain decimal
// numbers as numbers shown with their decimals, all other cells as text,
// columns sized to their texts, header rows and fixed columns frozen.
// Raises EMiravelError when the workbook cannot be made.
std::string TableToXlsx(const TTextTable& table, std::string_view title);

// The file's contents in a format.
std::string TableFileContents(const TTextTable& table, TTableFormat format, std::string_view title);

// Writes the table to `file` in `format` through a temporary file and a
// rename. Raises EMiravelError "Cannot write the file %s." (with the reason)
// when the file cannot be written; the old file, if any, is then unchanged.
void WriteTableFile(const std::filesystem::path& file, TTableFormat format, const TTextTable& table,
                    std::string_view title);

}  // namespace mv
