#!/usr/bin/python3
"""Reference states for the JPL DE binary file reader, evaluated by python3-jplephem.

Reads tests/sources/data/de405_1999_2001_be.bin (big-endian "unx" layout:
header record, constants record, data records of two JDs and the
coefficients), regroups each body's coefficients into the per-sub-interval
arrays that jplephem's (deprecated) numpy Ephemeris class expects
(sets x components x coefficients, with jalpha/jomega as the span) and lets
jplephem.ephem.Ephemeris evaluate positions and velocities (its own
Chebyshev recurrence and derivative). Nothing of the program is used.

Output: tests/sources/data/de405_jplephem_states.txt, one line per state:
  body jd x y z vx vy vz
body 0..10 as the file's pointer table (Mercury .. Pluto, Moon geocentric,
Sun), 11 nutations (2 components; z and vz 0), 12 librations; units km and
km/day (radians and radians/day for 11 and 12), barycentric ICRF.
Times: 40 pseudo-random instants, every record boundary, the file's first
and last JD (the last JD exactly: the end of the last record), and the
midpoints of sub-intervals.

Usage: /usr/bin/python3 tools/refdata/make_defile_refs.py  (from the repository root;
Debian packages python3-jplephem, python3-numpy).
"""
import os
import random
import struct
import sys
import tempfile
import types

import numpy as np
from jplephem.ephem import Ephemeris

SRC = "tests/sources/data/de405_1999_2001_be.bin"
OUT = "tests/sources/data/de405_jplephem_states.txt"
RECLEN = 8144


def main():
    data = open(SRC, "rb").read()
    off = 252 + 2400
    first, last, span = struct.unpack(">3d", data[off:off + 24])
    ncon, = struct.unpack(">i", data[off + 24:off + 28])
    au, emrat = struct.unpack(">2d", data[off + 28:off + 44])
    ipt = struct.unpack(">36i", data[off + 44:off + 44 + 144])
    denum, = struct.unpack(">i", data[off + 188:off + 192])
    lpt = struct.unpack(">3i", data[off + 192:off + 204])
    ptrs = [ipt[3 * i:3 * i + 3] for i in range(12)] + [lpt]
    nrec = len(data) // RECLEN - 2
    recs = [np.frombuffer(data[(k + 2) * RECLEN:(k + 3) * RECLEN], dtype=">f8").astype(float)
            for k in range(nrec)]
    assert denum == 405 and span == 32.0

    tmp = tempfile.mkdtemp()
    names = []
    for body, (s, n, m) in enumerate(ptrs):
        if s == 0:
            continue
        c = 2 if body == 11 else 3
        sets = []
        for r in recs:
            for i in range(m):
                block = r[s - 1 + i * c * n: s - 1 + (i + 1) * c * n].reshape(c, n)
                sets.append(block)
        np.save(os.path.join(tmp, "jpl-b%d.npy" % body), np.array(sets))
        names.append(body)
    consts = np.array([(b"jalpha", first), (b"jomega", last), (b"EMRAT", emrat), (b"AU", au)],
                      dtype=object)
    np.save(os.path.join(tmp, "constants.npy"), consts, allow_pickle=True)
    module = types.SimpleNamespace(__name__="de405", __file__=os.path.join(tmp, "__init__.py"))
    # np.load of the object array needs allow_pickle in newer numpy.
    orig_load = np.load
    np.load = lambda p, *a, **k: orig_load(p, *a, allow_pickle=True, **k)
    eph = Ephemeris(module)

    rnd = random.Random(405)
    times = [first, last] + [first + span * k for k in range(1, nrec)]
    times += [round(first + rnd.random() * (last - first), 6) for _ in range(40)]
    times += [first + 5 * span + (i + 0.5) * span / 8 for i in range(8)]
    times = sorted(set(times))

    with open(OUT, "w") as f:
        f.write("# body jd x y z vx vy vz (km, km/day; 11 nutations, 12 librations in rad, rad/day)\n")
        f.write("# made by tools/refdata/make_defile_refs.py with python3-jplephem from de405_1999_2001_be.bin\n")
        f.write("# AU %.17g EMRAT %.17g\n" % (au, emrat))
        for body in names:
            for t in times:
                pv = eph.compute("b%d" % body, t)
                c = len(pv) // 2
                p = list(pv[:c]) + [0.0] * (3 - c)
                v = list(pv[c:]) + [0.0] * (3 - c)
                f.write("%d %.6f %s\n" % (body, t, " ".join("%.17g" % x for x in p + v)))
    print("wrote", OUT, len(names) * len(times), "states")


if __name__ == "__main__":
    sys.exit(main())
