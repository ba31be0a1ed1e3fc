#!/usr/bin/env python3
"""Reads an exported table with an independent reader and prints every cell.

Usage: readback.py csv|html|xlsx FILE

Output, one line per item, fields separated by tabs, texts with backslash,
tab, CR and LF escaped as \\\\, \\t, \\r, \\n:
  cell ROW COL s|n TEXT     (n: a numeric cell of a workbook; TEXT is repr of its value)
  merge RANGE               (xlsx: a merged range such as D1:F1; html: ROW COL COLSPAN)
  freeze CELL               (xlsx: the top-left cell of the scrolling area)
  width COL WIDTH           (xlsx: a column's width)
  numfmt ROW COL FORMAT     (xlsx: the number format of a numeric cell)
"""
import csv
import io
import re
import sys
from html.parser import HTMLParser


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def out(*fields):
    sys.stdout.write("\t".join(str(f) for f in fields) + "\n")


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        data = f.read()
    if not data.startswith("\ufeff"):
        out("nobom")
    else:
        data = data[1:]
    for r, row in enumerate(csv.reader(io.StringIO(data, newline=""), strict=True)):
        for c, text in enumerate(row):
            out("cell", r, c, "s", esc(text))


class TableParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.span = 1
        self.title = ""
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
            self.span = int(dict(attrs).get("colspan", "1"))
        elif tag == "title":
            self.in_title = True

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            row = self.rows[-1]
            if self.span > 1:
                out("merge", len(self.rows) - 1, len(row), self.span)
            row.append(self.cell)
            row.extend([""] * (self.span - 1))
            self.cell = None
        elif tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.in_title:
            self.title += data


def read_html(path):
    p = TableParser()
    with open(path, encoding="utf-8", newline="") as f:
        p.feed(f.read())
    p.close()
    out("title", esc(p.title))
    for r, row in enumerate(p.rows):
        for c, text in enumerate(row):
            out("cell", r, c, "s", esc(text))


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import get_column_letter

    wb = openpyxl.load_workbook(path)
    ws = wb["Ephemeris"]
    out("title", esc(wb.properties.title or ""))
    out("freeze", ws.freeze_panes)
    for rng in ws.merged_cells.ranges:
        out("merge", rng.coord)
    for c in range(1, ws.max_column + 1):
        out("width", c - 1, ws.column_dimensions[get_column_letter(c)].width)
    for r, row in enumerate(ws.iter_rows()):
        for c, cell in enumerate(row):
            v = cell.value
            if v is None:
                continue
            if isinstance(v, (int, float)):
                out("cell", r, c, "n", repr(float(v)))
                out("numfmt", r, c, cell.number_format)
            else:
                # Office Open XML escapes control characters as _xHHHH_ (as
                # Excel reads them); this version of openpyxl leaves them.
                v = re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), v)
                out("cell", r, c, "s", esc(v))


if __name__ == "__main__":
    {"csv": read_csv, "html": read_html, "xlsx": read_xlsx}[sys.argv[1]](sys.argv[2])
