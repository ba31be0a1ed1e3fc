#!/usr/bin/python3
"""Test fixtures of the JPL DE binary file reader, cut from real JPL files.

A DE binary file is a header record (titles, constant names, span, pointer
table), a record of constant values and data records of two JDs and the
Chebyshev coefficients, all records of one length; the numbers are in the
byte order of the machine that wrote the file. This script copies records
unchanged and converts byte orders by swapping every number in place (the
texts stay as they are), so that every fixture holds JPL's own coefficients.

Commands (run from the repository root; inputs are big-endian DE files):

  le IN OUT FIRST LAST
      data records FIRST..LAST (1-based) of IN as a little-endian file OUT
      (the header's first and last JD set to the span of those records).
      Made: tests/sources/data/de405_1998_1999_le.bin from
      tests/sources/data/de405_1999_2001_be.bin, records 1..8.
  cut IN OUT FIRST LAST
      the same, keeping the big-endian byte order.
      Made: tests/sources/data/de200_2000_be.bin from the DE200 file of
      Debian's casacore-data-jpl-de200 (rebuilt into this layout), the two
      records around JD 2451545.
  pieces IN REFERENCE OUTDIR
      for every instant of the apparent-place reference file REFERENCE that
      lies inside IN, a file with the one data record holding it (the
      instants sit at least 0.65 day after a record's start, more than the
      light time of any planet), alternately little- and big-endian and under
      names that follow no convention, into OUTDIR.
      Made: tests/engine/data/de405_pieces/ from the DE405 file of Debian's
      casacore-data-jpl-de405 (1959-12-10 .. 2060-01-30) and
      tests/engine/data/apparent_jpl.txt.

Usage: /usr/bin/python3 tools/refdata/make_defile_fixtures.py COMMAND ...
"""
import os
import struct
import sys

RECORD_LENGTHS = {102: 6184, 200: 6608, 202: 6608, 403: 8144, 405: 8144, 406: 5824}
OFF_SS, OFF_NCON, OFF_IPT, OFF_DE = 2652, 2676, 2696, 2840


def read_header(data):
    first, last, span = struct.unpack(">3d", data[OFF_SS:OFF_SS + 24])
    ncon, = struct.unpack(">i", data[OFF_NCON:OFF_NCON + 4])
    de, = struct.unpack(">i", data[OFF_DE:OFF_DE + 4])
    if de not in RECORD_LENGTHS or ncon > 400:
        sys.exit("expected a big-endian file of a version with a fixed record length")
    return first, last, span, ncon, RECORD_LENGTHS[de]


def swap_words(block, size, start, end):
    """Reverses the byte order of the size-byte numbers in block[start:end]."""
    out = bytearray(block)
    for i in range(start, end, size):
        out[i:i + size] = out[i:i + size][::-1]
    return bytes(out)


def cut(data, first_rec, last_rec, little):
    first, last, span, ncon, reclen = read_header(data)
    nrec = len(data) // reclen - 2
    if not 1 <= first_rec <= last_rec <= nrec:
        sys.exit("records %d..%d outside 1..%d" % (first_rec, last_rec, nrec))
    header = bytearray(data[:reclen])
    recs = [data[(k + 1) * reclen:(k + 2) * reclen] for k in range(first_rec, last_rec + 1)]
    start, = struct.unpack(">d", recs[0][0:8])
    end, = struct.unpack(">d", recs[-1][8:16])
    header[OFF_SS:OFF_SS + 16] = struct.pack(">2d", start, end)
    consts = data[reclen:2 * reclen]
    if little:
        # Reals of the span, NCON, AU, EMRAT; the integers of the pointer
        # table, the DE number and the libration pointers; the 24 bytes of
        # the lunar mantle and TT-TDB pointers (zeros in these versions).
        h = swap_words(header, 8, OFF_SS, OFF_SS + 24)
        h = swap_words(h, 4, OFF_NCON, OFF_NCON + 4)
        h = swap_words(h, 8, OFF_NCON + 4, OFF_IPT)
        h = swap_words(h, 4, OFF_IPT, 2856 + 24)
        header = h
        consts = swap_words(consts, 8, 0, ncon * 8)
        recs = [swap_words(r, 8, 0, reclen) for r in recs]
    return bytes(header) + consts + b"".join(recs)


def pieces(data, reference, outdir):
    first, last, span, ncon, reclen = read_header(data)
    times = []
    for line in open(reference):
        f = line.split()
        if not f or f[0].startswith("#") or f[0].startswith("["):
            continue
        t = float(f[2])
        if first <= t < last and t not in times:
            times.append(t)
    os.makedirs(outdir, exist_ok=True)
    names = ["lnx_a", "unx.b", "piece-c.eph", "d", "E.405", "f.bin", "g.dat", "h_h", "I", "j.lnx"]
    for i, t in enumerate(sorted(times)):
        k = int((t - first) // span) + 1
        rec_start = first + (k - 1) * span
        assert t - rec_start >= 0.65, "an instant too close to its record's start"
        little = i % 2 == 0
        name = names[i % len(names)] + ("" if i < len(names) else str(i))
        with open(os.path.join(outdir, name), "wb") as out:
            out.write(cut(data, k, k, little))
        print("%s: JD %.6f, record %d, %s-endian" % (name, t, k, "little" if little else "big"))


def main():
    if len(sys.argv) == 6 and sys.argv[1] in ("le", "cut"):
        data = open(sys.argv[2], "rb").read()
        out = cut(data, int(sys.argv[4]), int(sys.argv[5]), sys.argv[1] == "le")
        open(sys.argv[3], "wb").write(out)
        print("wrote", sys.argv[3], len(out), "bytes")
    elif len(sys.argv) == 5 and sys.argv[1] == "pieces":
        pieces(open(sys.argv[2], "rb").read(), sys.argv[3], sys.argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
