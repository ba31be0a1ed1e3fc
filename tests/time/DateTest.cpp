/*
 * Exercises TDate: its defaults, the calendar fields and strings derived from the Julian date and
 * time shift, range checks that leave the previous state intact, the OnChange callback, the ET and
 * UT views through delta T, and reading settings from a value stream. Each test builds its own
 * TDate, and the ET/UT test resets the global delta T state first because both views depend on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.hpp"
#include "common/Errors.hpp"
#include "common/ValueStream.hpp"
#include "time/Date.hpp"
#include "time/DeltaT.hpp"

using namespace mv;

namespace {

using mv::test::MessageOf;

}  // namespace

TEST(Date, DefaultsAndDerivedFields)
{
    TDate d;
    // The default JD 2451544.5 is 2000-01-01 at 0h, which matches the decimal year 2000.0 and the
    // date string checked below.
    EXPECT_EQ(d.JD(), 2451544.5L);
    EXPECT_EQ(d.DecimalYear(), 2000.0L);
    EXPECT_EQ(d.Year(), 2000);
    EXPECT_EQ(d.Month(), 1);
    EXPECT_EQ(d.Day(), 1);
    EXPECT_EQ(d.TimeShift(), 0);
    EXPECT_TRUE(d.ShowSeconds());
    EXPECT_EQ(d.Marker(), " *");
    EXPECT_FALSE(d.ShowMarker());
    EXPECT_EQ(d.DateTimeStr(), "2000-01-01  00:00:00");

    d.SetJD(1721057.5L + 0.75L);  // 1 BC January 1, 18h: astronomical year 0
    EXPECT_EQ(d.Year(), 0);
    EXPECT_EQ(d.Hour(), 18);
    // The year is printed without padding, so astronomical year 0 reads "0-01-01".
    EXPECT_EQ(d.DateStr(), "0-01-01");
    // A shift of 21600 s (6 h) moves 18h to 0h of the next day, so Day becomes 2 and Hour becomes
    // 0.
    d.SetTimeShift(21600);
    EXPECT_EQ(d.Day(), 2);
    EXPECT_EQ(d.Hour(), 0);
    d.SetShowSeconds(false);
    // With seconds hidden, the time string drops its ":ss" part.
    EXPECT_EQ(d.TimeStr(), "00:00");
}

TEST(Date, RangeChecksKeepTheOldState)
{
    TDate d;
    d.SetJD(2451545.0L);
    // The lower bound is 625673.5 (accepted further down as year -2999), and 625673.4 lies just
    // below it. The message shows the value with two decimals.
    EXPECT_EQ(MessageOf([&] { d.SetJD(625673.4L); }), "Julian date out of range (625673.40).");
    // 2816787.51 lies just above the upper bound 2816787.5, which is accepted further down as year
    // 3000.
    EXPECT_EQ(MessageOf([&] { d.SetJD(2816787.51L); }), "Julian date out of range (2816787.51).");
    // NaN fails the range comparison and is reported as "NAN".
    EXPECT_EQ(MessageOf([&] { d.SetJD(std::nanl("")); }), "Julian date out of range (NAN).");
    // After three rejected calls, the JD and the derived hour (noon) still reflect 2451545.0.
    EXPECT_EQ(d.JD(), 2451545.0L);
    EXPECT_EQ(d.Hour(), 12);
    d.SetJD(625673.5L);
    EXPECT_EQ(d.Year(), -2999);
    d.SetJD(2816787.5L);
    EXPECT_EQ(d.Year(), 3000);
    // Shifts up to ±43200 s (12 h) are valid, and one second more is rejected. The shift keeps its
    // old value of 0.
    EXPECT_EQ(MessageOf([&] { d.SetTimeShift(43201); }), "Time shift out of range (43201).");
    EXPECT_EQ(MessageOf([&] { d.SetTimeShift(-43201); }), "Time shift out of range (-43201).");
    EXPECT_EQ(d.TimeShift(), 0);
}

TEST(Date, OnChangeFiresOnEveryChangeAndOnShowSeconds)
{
    TDate d;
    int fired = 0;
    // Counts calls; the callback receives the date by reference.
    d.OnChange = [&](TDate&) { ++fired; };
    d.SetJD(2451545.0L);
    d.SetTimeShift(60);
    d.SetShowSeconds(true);  // no change, still fires
    EXPECT_EQ(fired, 3);
    // JD 0 is out of range, and a setter that throws does not fire OnChange, so the count stays at
    // 3.
    EXPECT_THROW(d.SetJD(0), EMiravelError);
    EXPECT_EQ(fired, 3);
}

TEST(Date, EphemerisAndUniversalTime)
{
    // Restores the start-up delta T so that the expected 63.83 s at 2000.0 holds whatever earlier
    // tests loaded.
    ResetDeltaT();
    TDate d;
    // ET lies delta T after the stored JD and UT lies delta T before it, about 63.83 s each way at
    // the default date.
    EXPECT_NEAR(static_cast<double>((d.ET() - d.JD()) * 86400), 63.83, 1e-6);
    EXPECT_NEAR(static_cast<double>((d.JD() - d.UT()) * 86400), 63.83, 1e-6);
}

TEST(Date, ReadDataFromValueStream)
{
    // The order of values ReadData expects: time shift, DST rules, layout, show seconds, show
    // marker, marker, a further string left empty here, and the JD as a float.
    TValueWriter w;
    w.WriteInteger(50000);  // no range check on the stream's time shift
    w.WriteString("EU");
    w.WriteInteger(2);
    w.WriteBoolean(false);
    w.WriteBoolean(true);
    w.WriteString(" #");
    w.WriteString("");
    w.WriteFloat(2451545.25L);
    TValueReader r(w.Data());
    TDate d;
    d.ReadData(r);
    // AtEnd confirms that ReadData consumed exactly the values written.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(d.TimeShift(), 50000);
    EXPECT_EQ(d.DSTRules(), "EU");
    EXPECT_EQ(d.Layout(), 2);
    EXPECT_FALSE(d.ShowSeconds());
    EXPECT_TRUE(d.ShowMarker());
    EXPECT_EQ(d.Marker(), " #");
    EXPECT_EQ(d.JD(), 2451545.25L);

    // A JD outside the range fails through the setter.
    TValueWriter bad;
    bad.WriteInteger(0);
    bad.WriteString("");
    bad.WriteInteger(0);
    bad.WriteBoolean(true);
    bad.WriteBoolean(false);
    bad.WriteString(" *");
    bad.WriteString("");
    bad.WriteFloat(100.0L);
    TValueReader rb(bad.Data());
    TDate e;
    // The streamed JD goes through the range-checked setter, so 100.0 raises the same error a
    // direct SetJD call would.
    EXPECT_EQ(MessageOf([&] { e.ReadData(rb); }), "Julian date out of range (100.00).");
    // The failed read leaves e at its default JD.
    EXPECT_EQ(e.JD(), 2451544.5L);

    // A truncated stream is a read error.
    std::vector<std::uint8_t> cut(w.Data().begin(), w.Data().begin() + 10);
    // Only the first 10 bytes are kept, so the reader runs out long before the final JD value.
    TValueReader rc(cut);
    TDate f;
    EXPECT_THROW(f.ReadData(rc), EMiravelError);
    // The truncated read throws and f keeps its default JD.
    EXPECT_EQ(f.JD(), 2451544.5L);
}
