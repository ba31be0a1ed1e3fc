#!/usr/bin/python3
"""Reference places of bright stars for the star chart tests, computed with
ERFA (pyerfa, the Python binding of the IAU SOFA routines), independently of
the program's own precession and proper-motion code.

For each star: the J2000 catalogue place and proper motion of the Bright
Star Catalogue (as the built mv.db holds them: FRA, FDEC in radians, pmRA =
mu_alpha cos(delta) and pmDEC in arcseconds per year) are carried to the
epoch with eraPmsafe (space motion; no radial velocity, the parallax raised by eraPmsafe so that the space motion stays physical), then
rotated with the IAU 2006 bias-precession matrix eraPmat06 to the mean
equator and equinox of the epoch (TT). Output: HR, epoch JD, right
ascension and declination in degrees.

Usage: tools/refdata/make_chart_star_refs.py BUILD/data/mv.db > tests/starchart/data/star_places_erfa.txt
"""
import math
import sqlite3
import sys

import erfa
import numpy as np

EPOCHS = [2433282.5, 2462502.5]  # 1950 January 1.0, 2030 January 1.0 (TT)
db = sqlite3.connect(sys.argv[1])
rows = db.execute(
    "SELECT HR, NAME, FRA, FDEC, pmRA, pmDEC, Vmag FROM bsc WHERE Vmag <= 2.6 AND FRA IS NOT NULL "
    "AND pmRA IS NOT NULL ORDER BY HR").fetchall()
# Every second star, spread over the sky (about three dozen).
rows = rows[::2]
mas = math.pi / 180 / 3600
print("# Mean places of Bright Star Catalogue stars at two epochs, computed with ERFA %s" % erfa.__version__)
print("# (eraPmsafe from J2000.0 with the catalogue proper motion, then eraPmat06).")
print("# Generator: tools/refdata/make_chart_star_refs.py; input: the bsc table of mv.db.")
print("# Columns: HR, epoch (JD TT), right ascension (deg), declination (deg).")
print("[places] %d" % (len(rows) * len(EPOCHS)))
for hr, name, fra, fdec, pmra, pmdec, vmag in rows:
    pmr = pmra * mas / math.cos(fdec)  # dRA/dt, radians per year
    pmd = pmdec * mas
    for ep in EPOCHS:
        ra2, dec2, *_ = erfa.pmsafe(fra, fdec, pmr, pmd, 0.0, 0.0, 2451545.0, 0.0, ep, 0.0)
        rp = erfa.pmat06(ep, 0.0)
        v = rp @ erfa.s2c(ra2, dec2)
        ra, dec = erfa.c2s(v)
        ra = math.degrees(erfa.anp(ra))
        print("%5d %.1f %13.8f %13.8f" % (hr, ep, ra, math.degrees(dec)))
