#!/usr/bin/env python3
"""Reference positions of the planets and the Earth-Moon barycentre for the
DE404 series tests, computed once with the Swiss Ephemeris program swetest
(Debian packages swetest 2.10.03 and swe-data 4.0-20221111).

Two references are written to tests/sources/data/:

  planets_moshier.txt  swetest -emos: Swiss Ephemeris' built-in copy of
                       Moshier's analytical DE404 series (the same published
                       series, evaluated independently in C doubles).
  planets_jpl.txt      swetest -eswe with the swe-data files (sepl*.se1,
                       semo*.se1, compressed from JPL DE431).

Flags: -hel heliocentric; -j2000 equinox J2000 (no precession); -icrs no
frame-bias rotation (Moshier's ecliptic J2000 stays as published, and the
DE431 ICRF frame is not rotated to the dynamical J2000 frame; DE404 is
aligned to the ICRF within a few mas); -true no light time; -noaberr
-nodefl geometric; -nonut mean equinox. Input JD is TT (-bj without -ut).
Output columns: heliocentric ecliptic J2000 longitude and latitude (degrees,
11 decimals), radius (AU) and equatorial J2000 x, y, z (AU).

swetest has no body for the Earth-Moon barycentre:
  - JPL mode: EMB = Earth + Moon / (1 + 81.300585), from swetest's heliocentric
    Earth and geocentric Moon (equatorial vectors; the ecliptic triple is
    computed from the sum with the obliquity 84381.448").
  - Moshier mode: swetest's Earth is made from the EMB series minus a short
    lunar series (errors up to 0.13" in the EMB so derived), so the EMB row is
    taken from the same library's evaluation of the EMB series itself, the
    exported routine swi_moshplan2(J, 2, lbr) of libswe 2.10.03 (polar
    ecliptic J2000 L, B in radians, R in AU), called by a small C helper
    compiled here. Its x, y, z use the obliquity 84381.448".
The Earth row is swetest's heliocentric Earth.

Usage: tools/refdata/make_planet_refs.py [output directory]
"""
import math
import os
import subprocess
import sys
import tempfile

EPHE_DIR = "/usr/share/libswe/ephe"
FIRST_JD = 625673.5    # 3000 BC January 1, 0h TT
LAST_JD = 2816787.5    # AD 3000 January 1, 0h TT
EMRAT = 81.300585
EPS = math.radians(84381.448 / 3600.0)   # obliquity of J2000 for the derived EMB row

PLANETS = [("Mercury", "2"), ("Venus", "3"), ("Mars", "4"), ("Jupiter", "5"),
           ("Saturn", "6"), ("Uranus", "7"), ("Neptune", "8"), ("Pluto", "9")]
COMMON = ["-j2000", "-icrs", "-true", "-noaberr", "-nodefl", "-nonut",
          "-fPlbRx", "-head", "-ep", "-g,"]


def instants():
    """A few dozen TT instants spread over the whole range, the two range ends
    included (the last one just inside), plus J2000 and dates in the DE405 file."""
    n = 48
    step = (LAST_JD - FIRST_JD) / n
    jds = [FIRST_JD]
    for k in range(1, n):
        # irregular fractions of a day so that no instant falls on 0h
        jds.append(round(FIRST_JD + k * step + 0.137 * (k % 7), 4))
    jds += [LAST_JD - 0.25, 2451545.0, 2451544.5, 2451300.25, 2451700.75, 2451900.125]
    return sorted(set(jds))


def swetest(jd, mode, extra):
    args = ["swetest", "-bj%.4f" % jd] + mode + extra + COMMON
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        f = [x.strip() for x in line.split(",")]
        if len(f) != 7:
            raise SystemExit("unexpected swetest output: %r (%s)" % (line, " ".join(args)))
        rows[f[0]] = [float(x) for x in f[1:]]
    if "moshier" in out.lower() and "-emos" not in mode:
        raise SystemExit("swetest fell back to the Moshier series: " + out)
    return rows


def emb_row(earth, moon):
    k = 1.0 / (1.0 + EMRAT)
    x, y, z = (earth[3 + i] + k * moon[3 + i] for i in range(3))
    # equator -> ecliptic of J2000
    ye = math.cos(EPS) * y + math.sin(EPS) * z
    ze = -math.sin(EPS) * y + math.cos(EPS) * z
    r = math.sqrt(x * x + y * y + z * z)
    lon = math.degrees(math.atan2(ye, x)) % 360.0
    lat = math.degrees(math.asin(ze / r))
    return [lon, lat, r, x, y, z]


HELPER_C = r"""
#include <stdio.h>
#include <stdlib.h>
int swi_moshplan2(double J, int iplm, double *pobj);
int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        double p[3];
        double jd = atof(argv[i]);
        if (swi_moshplan2(jd, 2, p) != 0) return 1;
        printf("%.17g %.17g %.17g\n", p[0], p[1], p[2]);
    }
    return 0;
}
"""


def moshier_emb(jds):
    """EMB series of libswe (L, B in radians, R in AU) at each JD."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "emb.c")
        exe = os.path.join(tmp, "emb")
        with open(src, "w") as f:
            f.write(HELPER_C)
        subprocess.run(["cc", "-O2", "-o", exe, src, "/usr/lib/x86_64-linux-gnu/libswe.so.2.0", "-lm"],
                       check=True)
        out = subprocess.run([exe] + ["%.4f" % jd for jd in jds], check=True, capture_output=True,
                             text=True).stdout.split("\n")
    rows = {}
    for jd, line in zip(jds, out):
        L, B, R = (float(x) for x in line.split())
        x = R * math.cos(B) * math.cos(L)
        y = R * math.cos(B) * math.sin(L)
        z = R * math.sin(B)
        rows[jd] = [math.degrees(L) % 360.0, math.degrees(B), R,
                    x, math.cos(EPS) * y - math.sin(EPS) * z, math.sin(EPS) * y + math.cos(EPS) * z]
    return rows


def write(path, title, mode, jds):
    lines = []
    emb = moshier_emb(jds) if "-emos" in mode else None
    for jd in jds:
        helio = swetest(jd, mode, ["-hel", "-p" + "".join(p for _, p in PLANETS) + "C"])
        geo = swetest(jd, mode, ["-p1"])
        for name, _ in PLANETS:
            lines.append((jd, name, helio[name]))
        lines.append((jd, "Earth", helio["Earth"]))
        lines.append((jd, "EMB", emb[jd] if emb else emb_row(helio["Earth"], geo["Moon"])))
    with open(path, "w") as f:
        f.write("# %s\n" % title)
        f.write("# Generated by tools/refdata/make_planet_refs.py with swetest 2.10.03 (Debian).\n")
        f.write("# swetest %s -hel %s\n" % (" ".join(mode), " ".join(COMMON)))
        f.write("# Columns: JD (TT), body, heliocentric ecliptic J2000 longitude and latitude (deg),\n")
        f.write("# radius (AU), equatorial J2000 x, y, z (AU).\n")
        if emb:
            f.write("# EMB: libswe's own evaluation of the EMB series, swi_moshplan2(J, 2, lbr).\n")
        else:
            f.write("# EMB = Earth + Moon (geocentric) / (1 + %.6f).\n" % EMRAT)
        f.write("\n[positions] %d\n" % len(lines))
        for jd, name, v in lines:
            f.write("%.4f %s %.11f %.11f %.14f %.17f %.17f %.17f\n" % ((jd, name) + tuple(v)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "tests", "sources", "data")
    jds = instants()
    write(os.path.join(out, "planets_moshier.txt"),
          "Heliocentric positions from Swiss Ephemeris' built-in Moshier DE404 series (-emos).",
          ["-emos"], jds)
    write(os.path.join(out, "planets_jpl.txt"),
          "Heliocentric positions from the Swiss Ephemeris files of JPL DE431 (-eswe, swe-data).",
          ["-eswe", "-edir" + EPHE_DIR], jds)


if __name__ == "__main__":
    main()
