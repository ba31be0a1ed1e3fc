#include <gtest/gtest.h>

#include "time/JulianDate.hpp"

using namespace mv;

TEST(JulianDate, Smoke)
{
    TDateTimeRec r;
    r.Year = 2000; r.Month = 1; r.Day = 1; r.Hour = 12;
    EXPECT_EQ(JulianDay(r), 2451545.0L);
}
