#!/usr/bin/env python3
"""Reference places of Polaris for the fixed-star proper-motion tests,
computed once with the Swiss Ephemeris program swetest (Debian packages
swetest 2.10.03 and swe-data 4.0-20221111; star data from its sefstars.txt:
Polaris, ICRS, RA 02 31 49.09456, Dec +89 15 50.7923, mu-alpha cos(delta)
+44.48 mas/yr, mu-delta -11.85 mas/yr, radial velocity -16.42 km/s,
parallax 7.54 mas).

swetest propagates the star rigorously as a space motion (position plus
velocity vector, radial velocity and parallax included). Flags: -bary
barycentric (no annual parallax), -j2000 -icrs no precession and no frame
bias (so the catalogue frame stays as it is), -nonut -noaberr -nodefl mean
geometric direction. Input JD is TT.

Output: tests/sources/data/fixstar_polaris_swetest.txt, one line per instant:
JD (TT), right ascension and declination in degrees as swetest prints them
(7 decimals, 0.4 mas).
"""
import pathlib
import subprocess

JDS = [2378495.0, 2415020.0, 2488070.0, 2524595.0]  # 1800, 1900, 2100, 2200

out = pathlib.Path(__file__).resolve().parents[2] / "tests/sources/data/fixstar_polaris_swetest.txt"
lines = ["# Polaris, rigorous space motion by swetest 2.10.03 (tools/refdata/make_fixstar_refs.py)",
         "# JD(TT) RA(deg) Dec(deg), barycentric, ICRS/J2000 equator and equinox, no aberration"]
for jd in JDS:
    res = subprocess.run(
        ["swetest", "-edir/usr/share/libswe/ephe", "-pf", "-xfPolaris", f"-j{jd}", "-fad", "-j2000",
         "-icrs", "-nonut", "-noaberr", "-nodefl", "-bary", "-head", "-s1", "-n1"],
        check=True, capture_output=True, text=True).stdout.split()
    lines.append(f"{jd:.1f} {res[-2]} {res[-1]}")
out.write_text("\n".join(lines) + "\n")
print(out.read_text())
