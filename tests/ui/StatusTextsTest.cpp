// The status bar texts: list step, time shift and the request panels.
#include "ui/StatusTexts.hpp"

#include <gtest/gtest.h>

#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"

namespace mv {
namespace {

// Each case builds a list of four items spaced by Step; ListStepText prints that step as days,
// hours, minutes and seconds, and adds the day value to four decimals. For example, 1.5/24 +
// 20/86400 is 0.06273 d, which shows as "1h 30m 20s (0.0627 d)". Leading zero units are dropped,
// so 7 s shows as "7s", and a negative step carries its sign on the first unit.
TEST(StatusTexts, ListStep)
{
    struct TCase {
        Extended Step;
        const char* Text;
    };
    const TCase cases[] = {
        {15.0L, "15d 0h 0m 0s (15.0000 d)"},
        {1.0L / 24.0L, "1h 0m 0s (0.0417 d)"},
        {1.5L / 24.0L + 20.0L / 86400.0L, "1h 30m 20s (0.0627 d)"},
        {90.0L / 86400.0L, "1m 30s (0.0010 d)"},
        {-90.0L / 86400.0L, "-1m 30s (-0.0010 d)"},
        {7.0L / 86400.0L, "7s (0.0001 d)"},
        {-2.25L, "-2d 6h 0m 0s (-2.2500 d)"},
    };
    for (const TCase& c : cases) {
        TDateTimeList list;
        // Sorting is off so that a negative step keeps its falling order instead of being
        // reordered.
        list.SetSort(false);
        for (int k = 0; k < 4; ++k) list.Add(2451544.5L + c.Step * k);
        EXPECT_EQ(ListStepText(list), c.Text) << static_cast<double>(c.Step);
    }
    // This list is sorted by default, and its two gaps are 0.5 d and 2.25 d, so the text gives the
    // smallest and largest gap with three decimals.
    TDateTimeList uneven;
    uneven.Add(2451544.5L);
    uneven.Add(2451545.0L);
    uneven.Add(2451547.25L);
    EXPECT_EQ(ListStepText(uneven), "variable (0.500-2.250 d)");
}

// The shift is in seconds and is always printed with hours, minutes and seconds: 3725 s is 1 h, 2
// min and 5 s, and -5400 s becomes "-1h 30m 0s".
TEST(StatusTexts, TimeShift)
{
    EXPECT_EQ(TimeShiftText(-5400), "-1h 30m 0s");
    EXPECT_EQ(TimeShiftText(3600), "1h 0m 0s");
    EXPECT_EQ(TimeShiftText(0), "0h 0m 0s");
    EXPECT_EQ(TimeShiftText(-43200), "-12h 0m 0s");
    EXPECT_EQ(TimeShiftText(3725), "1h 2m 5s");
}

// StatusPanelTexts returns one text per status panel, indexed 0..8, and each text is derived from
// a single ephemeris setting set below.
TEST(StatusTexts, PanelsFollowTheRequest)
{
    TEphemeris eph(404, "");
    eph.DateTimeList().CreateList(2, 2, 1.0L, 2451544.5L);
    eph.DateTimeList().SetTimeShift(-5400);
    eph.SetEphMode(6);
    eph.SetAzimuthMode(1);
    eph.SetRefraction(1);
    eph.SetDiffMode(2);
    eph.SetSelected(bMars, 11, true);
    eph.SetRefObject(bMoon);
    // The panels are, in order: type, mode, list step, place, time shift, azimuth origin, equinox,
    // refraction and reference object.
    auto t = StatusPanelTexts(eph);
    EXPECT_EQ(t[0], "hor. topocentric");
    EXPECT_EQ(t[1], "differences (per day)");
    EXPECT_EQ(t[2], "1d 0h 0m 0s (1.0000 d)");
    EXPECT_EQ(t[3], TObserverData::DefaultPlace);
    EXPECT_EQ(t[4], "-1h 30m 0s");
    EXPECT_EQ(t[5], "N");
    EXPECT_EQ(t[6], "");
    EXPECT_EQ(t[7], "refraction");
    EXPECT_EQ(t[8], "ref.: Moon");

    // Mode 3 has no azimuth text, but it does show which equinox nutation selects.
    eph.SetEphMode(3);
    eph.SetNutation(1);
    t = StatusPanelTexts(eph);
    EXPECT_EQ(t[5], "");
    EXPECT_EQ(t[6], "true equinox of date");
    EXPECT_EQ(t[7], "");  // refraction only for the topocentric types
    eph.SetNutation(0);
    EXPECT_EQ(StatusPanelTexts(eph)[6], "mean equinox of date");

    // Mean elements: no place, no equinox, no reference object.
    eph.SetEphMode(7);
    t = StatusPanelTexts(eph);
    EXPECT_EQ(t[0], "mean elements");
    EXPECT_EQ(t[3], "");
    EXPECT_EQ(t[6], "");
    EXPECT_EQ(t[8], "");
    // Going back to mode 0 brings the equinox text back, so the blank panels of mode 7 come from
    // the mode alone.
    eph.SetEphMode(0);
    EXPECT_EQ(StatusPanelTexts(eph)[6], "mean equinox of date");
}

}  // namespace
}  // namespace mv
