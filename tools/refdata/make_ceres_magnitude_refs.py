#!/usr/bin/env python3
"""Reference magnitudes of (1) Ceres for the small-body magnitude tests,
computed once with the Swiss Ephemeris program swetest (Debian packages
swetest 2.10.03 and swe-data; asteroid file seas_18.se1). swetest gives
Ceres the IAU H, G magnitude with H = 3.34, G = 0.12 (Minor Planet Center
values) and its true phase angle.

The container takes the Sun-Earth distance as 1 AU when it forms the phase
angle, so the instants are 0h UT of April 4 and October 4, when the Earth is
within 0.0005 AU of 1 AU from the Sun; the remaining difference is a few
0.001 magnitudes at most.

Output: tests/sources/data/ceres_magnitude_swetest.txt, one line per instant:
JD (UT), heliocentric distance r (AU), geocentric distance delta (AU, true
geometric), Sun-Earth distance (AU), phase angle (degrees), magnitude.
"""
import pathlib
import re
import subprocess


def swetest(args):
    res = subprocess.run(["swetest", "-edir/usr/share/libswe/ephe", "-head"] + args,
                         check=True, capture_output=True, text=True)
    return res.stdout.strip()




out = pathlib.Path(__file__).resolve().parents[2] / "tests/sources/data/ceres_magnitude_swetest.txt"
lines = ["# (1) Ceres, swetest 2.10.03 (tools/refdata/make_ceres_magnitude_refs.py), H 3.34, G 0.12",
         "# JD(UT) r(AU) delta(AU) R_sun(AU) phase(deg) magnitude"]
for year in range(2010, 2031, 2):
    for month in (4, 10):
        date = f"-b4.{month}.{year}"
        jd = float(swetest([date, "-ut0", "-p0", "-fJ"]).split()[0])
        r = float(swetest([date, "-ut0", "-pF", "-fR", "-hel"]).split()[-1])
        geo = swetest([date, "-ut0", "-pF", "-fR+=", "-true"])
        # "delta  dd°mm'ss.ssss  m.mmmm" (phase angle, then the magnitude)
        parts = re.match(r"\s*([\d.]+)\s+(\d+)°\s*(\d+)'\s*([\d.]+)\s+(-?[\d.]+)m", geo)
        delta, mag = float(parts.group(1)), float(parts.group(5))
        phase = int(parts.group(2)) + int(parts.group(3)) / 60 + float(parts.group(4)) / 3600
        sun = float(swetest([date, "-ut0", "-p0", "-fR", "-true"]).split()[-1])
        lines.append(f"{jd:.6f} {r:.9f} {delta:.9f} {sun:.9f} {phase:.6f} {mag:.3f}")
out.write_text("\n".join(lines) + "\n")
print(f"wrote {out}")
