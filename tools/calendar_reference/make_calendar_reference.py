#!/usr/bin/python3
"""Writes tests/time/data/calendars_convertdate.txt: calendar dates over the whole
valid range (3000 BC .. AD 3000) computed by an independent program, the
Python package convertdate (Debian package python3-convertdate, MIT licence;
its algorithms follow J. Walker's Fourmilab calendar converter).

Before writing, the script checks convertdate against the Reingold & Dershowitz
sample data kept in tests/time/data/calendars_reingold_dershowitz.txt, so that
both references agree on their conventions.

Run:  /usr/bin/python3 tools/calendar_reference/make_calendar_reference.py
"""
import os
import sys

from convertdate import armenian, coptic, gregorian, hebrew, islamic, julian, mayan

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "tests", "time", "data")

MIN_JD = 625673.5   # 3000 BC January 1, 0h
MAX_JD = 2816787.5  # AD 3000 January 1, 0h
# Egyptian dates are Armenian (invariant) dates shifted by the epoch difference
# (Reingold & Dershowitz: armenian-from-fixed(d) = egyptian-from-fixed(d - 474230)).
EGYPTIAN_MINUS_ARMENIAN_EPOCH = -474230

def row(jd):
    """All dates of the civil day that begins at midnight jd (x.5)."""
    jy, jm, jd_ = julian.from_jd(jd)
    gy, gm, gd = gregorian.from_jd(jd)
    iy, im, id_ = islamic.from_jd(jd)
    hy, hm, hd = hebrew.from_jd(jd)
    # Both calendars repeat every 365 days: move far enough forward for convertdate's
    # Armenian range and take the same number of years off again.
    ey, em, ed = armenian.from_jd(jd - EGYPTIAN_MINUS_ARMENIAN_EPOCH + 365 * 4000)
    ey -= 4000
    cy, cm, cd = coptic.from_jd(jd)
    lc = mayan.from_jd(jd + 0.25)
    hday, hmonth = mayan.to_haab(jd + 0.25)
    tnum, tname = mayan.to_tzolkin(jd + 0.25)
    # convertdate spells the names in the modern orthography: take the positions.
    haab_month = mayan.HAAB.index(hmonth) + 1
    tz_name = mayan.TZOLKIN.index(tname) + 1
    return [int(v) for v in (gy, gm, gd, jy, jm, jd_, iy, im, id_, hy, hm, hd, ey, em, ed, cy, cm, cd,
                             *lc, haab_month, hday, tnum, tz_name)]


def check_against_reingold_dershowitz():
    bad = 0
    with open(os.path.join(DATA, "calendars_reingold_dershowitz.txt")) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            v = [int(x) for x in line.split()]
            rd, ref = v[0], v[1:]
            if ref[3] < 0:  # historical Julian year to astronomical
                ref[3] += 1
            got = row(rd + 1721424.5)
            if got != ref:
                bad += 1
                print("convertdate differs at R.D. %d:\n  ref %s\n  got %s" % (rd, ref, got), file=sys.stderr)
    return bad


def main():
    if check_against_reingold_dershowitz():
        sys.exit("convertdate disagrees with the Reingold & Dershowitz sample data")
    jds = [MIN_JD, MIN_JD + 1, MAX_JD - 1, MAX_JD]
    step = 7919  # a prime number of days: the samples fall on every weekday and month position
    jd = MIN_JD + 123
    while jd < MAX_JD:
        jds.append(jd)
        jd += step
    jds = sorted(set(jds))
    out = os.path.join(DATA, "calendars_convertdate.txt")
    with open(out, "w") as f:
        f.write("# Calendar dates over 3000 BC .. AD 3000 computed with the Python package convertdate 2.4.0\n"
                "# (Debian python3-convertdate, MIT licence) by tools/calendar_reference/make_calendar_reference.py.\n"
                "# Columns: JD of the civil day's midnight (x.5); then, for that civil day,\n"
                "# gregorian y m d, julian y m d (astronomical years), islamic y m d, hebrew y m d,\n"
                "# egyptian y m d, coptic y m d, long count b k t u k, haab month day, tzolkin number name.\n"
                "# Islamic/Hebrew dates are those of the daylight hours, Egyptian/Coptic those after noon.\n")
        for jd in jds:
            f.write("%.1f %s\n" % (jd, " ".join(str(x) for x in row(jd))))
    print("wrote %d dates to %s" % (len(jds), out))


if __name__ == "__main__":
    main()
