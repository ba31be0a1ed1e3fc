#!/usr/bin/python3
"""A small SPK kernel made from JPL DE405 coefficients, checked with jplephem,
and the reference states of the program's SPK reader.

Input: tests/sources/data/de405_1999_2001_be.bin (24 records of JPL DE405,
big-endian). Output:

  tests/sources/data/de405_2000_mixed.bsp
      data records 11..18 (JD 2451472.5 .. 2451728.5) as an SPK kernel in
      the NAIF DAF format, little-endian ("LTL-IEEE"), laid out like JPL's
      own DE kernels: the barycentres 1..9 and the Sun 10 relative to the
      solar-system barycentre 0, the Moon 301 and the Earth 399 relative to
      the Earth-Moon barycentre 3 (the geocentric Moon times EMRAT/(1+EMRAT)
      and times -1/(1+EMRAT), as JPL derives them), and 199, 299, 499 relative
      to their barycentres (zero). Every DE sub-interval becomes one record;
      the coefficients are copied unchanged. Segments of type 2 (Chebyshev
      position), except Mars (4) and Jupiter (5), which are of type 3
      (position and velocity; the velocity coefficients are the derivative
      of the position series, numpy.polynomial.chebyshev.chebder, divided by
      the record's half-length). The summaries are split over two summary
      records (the second after the data) so that the reader follows the
      list. Segment names "DE-0405LE-0405", as in JPL's kernels.

  tests/sources/data/de405_2000_spk_jplephem.txt
      states of every segment (target, centre) at record boundaries, the
      kernel's ends and random instants, evaluated by python3-jplephem's SPK
      reader (its own DAF reader and Chebyshev recurrence): JD, position km,
      velocity km/day.

Before writing the reference the kernel is checked: jplephem must read its
segments as written, and its positions must agree with a direct Chebyshev
evaluation (numpy.polynomial.chebyshev.chebval) of the DE file's own
coefficients to 1 mm, and its velocities with the derivative to 1 mm/day.

Usage: /usr/bin/python3 tools/refdata/make_spk_fixture.py  (from the
repository root; Debian packages python3-jplephem, python3-numpy).
"""
import random
import struct
import sys

import numpy as np
from numpy.polynomial import chebyshev as C
from jplephem.spk import SPK

SRC = "tests/sources/data/de405_1999_2001_be.bin"
OUT = "tests/sources/data/de405_2000_mixed.bsp"
REF = "tests/sources/data/de405_2000_spk_jplephem.txt"
RECLEN = 8144
FIRST_REC, LAST_REC = 11, 18
J2000 = 2451545.0
DAY = 86400.0
NAME = b"DE-0405LE-0405"
FTPSTR = b"FTPSTR:\r:\n:\r\n:\r\x00:\x81:\x10\xce:ENDFTP"
TYPE3 = {4, 5}


def read_de():
    data = open(SRC, "rb").read()
    first, last, span = struct.unpack(">3d", data[2652:2676])
    au, emrat = struct.unpack(">2d", data[2680:2696])
    ipt = struct.unpack(">36i", data[2696:2840])
    ptrs = [ipt[3 * i:3 * i + 3] for i in range(12)]
    recs = []
    for k in range(FIRST_REC, LAST_REC + 1):
        recs.append(np.array(struct.unpack(">1018d", data[(k + 1) * RECLEN:(k + 2) * RECLEN])))
    return span, emrat, ptrs, recs


def body_records(recs, ptr, span, scale=1.0):
    """(mid s, radius s, coefficients 3 x n) of every sub-interval of the DE records."""
    s, n, m = ptr
    out = []
    for r in recs:
        start = r[0]
        for i in range(m):
            block = r[s - 1 + i * 3 * n: s - 1 + (i + 1) * 3 * n].reshape(3, n) * scale
            mid = (start + (i + 0.5) * span / m - J2000) * DAY
            radius = span / (2 * m) * DAY
            out.append((mid, radius, block))
    return out


def segment_words(records, seg_type):
    """The data words of a type 2 or 3 segment, closed by INIT, INTLEN, RSIZE, N."""
    n = records[0][2].shape[1]
    words = []
    for mid, radius, block in records:
        words += [mid, radius]
        words += list(block.ravel())
        if seg_type == 3:
            for j in range(3):
                d = C.chebder(block[j]) / radius
                words += list(d) + [0.0]
    radius = records[0][1]
    init = records[0][0] - radius
    rsize = 2 + (3 if seg_type == 2 else 6) * n
    words += [init, 2 * radius, float(rsize), float(len(records))]
    return words


def comment_record():
    lines = [
        "Test kernel of Miravel Ephemeris: JPL DE405 coefficients of JD 2451472.5 .. 2451728.5",
        "(1999-10-21 .. 2000-07-03) copied from the binary DE405 file into SPK segments of types 2 and 3.",
        "JPL Planetary Ephemeris DE405, NASA Jet Propulsion Laboratory: U.S. Government material,",
        "not subject to copyright protection (17 U.S.C. 403).",
        "Made by tools/refdata/make_spk_fixture.py.",
    ]
    text = b"\x00".join(l.encode("ascii") for l in lines) + b"\x00\x04"
    assert len(text) <= 1000
    return text.ljust(1024, b"\x00")


def build():
    span, emrat, ptrs, recs = read_de()
    segs = []  # (target, center, type, records)
    for b in range(9):
        t = 3 if b + 1 in TYPE3 else 2
        segs.append((b + 1, 0, t, body_records(recs, ptrs[b], span)))
    segs.append((10, 0, 2, body_records(recs, ptrs[10], span)))
    segs.append((301, 3, 2, body_records(recs, ptrs[9], span, emrat / (1.0 + emrat))))
    segs.append((399, 3, 2, body_records(recs, ptrs[9], span, -1.0 / (1.0 + emrat))))
    start, end = recs[0][0], recs[-1][1]
    for planet in (1, 2, 4):
        zero = [((start + end) / 2 - J2000) * DAY, (end - start) / 2 * DAY, np.zeros((3, 2))]
        segs.append((planet * 100 + 99, planet, 2, [tuple(zero)]))

    # Records: 1 file record, 2 comments, 3 summaries, 4 names, data, then
    # the second summary record and its names.
    first_summaries = 8
    data_words = []
    descr = []
    address = 4 * 128 + 1
    for target, center, t, records in segs:
        words = segment_words(records, t)
        a0 = records[0][0] - records[0][1]
        a1 = records[-1][0] + records[-1][1]
        descr.append((a0, a1, target, center, 1, t, address, address + len(words) - 1))
        data_words += words
        address += len(words)
    free = address
    pad = (-len(data_words)) % 128
    data_words += [0.0] * pad
    data_records = len(data_words) // 128
    second = 4 + data_records + 1

    def summary_record(items, nxt, prev):
        b = struct.pack("<3d", float(nxt), float(prev), float(len(items)))
        for a0, a1, target, center, frame, t, i0, i1 in items:
            b += struct.pack("<2d6i", a0, a1, target, center, frame, t, i0, i1)
        names = b"".join(NAME.ljust(40, b" ") for _ in items)
        return b.ljust(1024, b"\x00") + names.ljust(1024, b" ")

    fr = b"DAF/SPK " + struct.pack("<2i", 2, 6) + b"DE405 TEST KERNEL".ljust(60, b" ")
    fr += struct.pack("<3i", 3, second, free) + b"LTL-IEEE"
    fr = fr.ljust(699, b"\x00") + FTPSTR
    fr = fr.ljust(1024, b"\x00")
    out = fr + comment_record()
    out += summary_record(descr[:first_summaries], second, 0)
    out += struct.pack("<%dd" % len(data_words), *data_words)
    out += summary_record(descr[first_summaries:], 0, 3)
    open(OUT, "wb").write(out)
    print("wrote", OUT, len(out), "bytes,", len(segs), "segments")
    return span, emrat, ptrs, recs, segs


def check_and_reference(span, emrat, ptrs, recs, segs):
    kernel = SPK.open(OUT)
    got = [(s.target, s.center, s.data_type, s.frame) for s in kernel.segments]
    want = [(t, c, ty, 1) for t, c, ty, _ in segs]
    assert got == want, (got, want)

    start, end = recs[0][0], recs[-1][1]
    rnd = random.Random(2000)
    times = [start, end] + [start + span * k for k in range(1, len(recs))]
    times += [start + span * k + span / 8 * i for k in range(len(recs)) for i in (1, 3)]
    times += [round(start + rnd.random() * (end - start), 6) for _ in range(24)]
    times = sorted(set(times))

    # Independent check: jplephem's SPK evaluation against chebval of the DE coefficients.
    worst_p = worst_v = 0.0
    for target, center, t, records in segs:
        seg = kernel[center, target]
        for jd in times:
            k = min(int((jd - start) // (2 * records[0][1] / DAY)), len(records) - 1)
            mid, radius, block = records[k]
            x = ((jd - J2000) * DAY - mid) / radius
            p = np.array([C.chebval(x, block[j]) for j in range(3)])
            v = np.array([C.chebval(x, C.chebder(block[j])) for j in range(3)]) / radius * DAY
            if t == 2:
                pos, vel = seg.compute_and_differentiate(jd)
            else:
                comp = seg.compute(jd)
                pos, vel = comp[:3], comp[3:] * DAY
            worst_p = max(worst_p, float(np.max(np.abs(pos - p))))
            worst_v = max(worst_v, float(np.max(np.abs(vel - v))))
    print("jplephem SPK vs DE coefficients: max |dpos| %.3e km, max |dvel| %.3e km/day" % (worst_p, worst_v))
    assert worst_p < 1e-6 and worst_v < 1e-6

    with open(REF, "w") as f:
        f.write("# target center jd x y z (km) vx vy vz (km/day), from python3-jplephem's SPK reader\n")
        f.write("# kernel de405_2000_mixed.bsp, made and checked by tools/refdata/make_spk_fixture.py\n")
        f.write("# EMRAT %.17g\n" % emrat)
        rows = 0
        for target, center, t, records in segs:
            seg = kernel[center, target]
            for jd in times:
                if t == 2:
                    pos, vel = seg.compute_and_differentiate(jd)
                else:
                    comp = seg.compute(jd)
                    pos, vel = comp[:3], comp[3:] * DAY
                f.write("%d %d %.6f %s\n" % (target, center, jd, " ".join("%.17g" % x for x in list(pos) + list(vel))))
                rows += 1
    print("wrote", REF, rows, "states")


def main():
    check_and_reference(*build())


if __name__ == "__main__":
    sys.exit(main())
