/*
 * Exercises TDateTimeList, a capped list of Julian dates addressed from a movable index base. It
 * covers defaults, CreateList around a central JD, the item cap and JD range checks, sorting and
 * duplicates, nearest-index search, equidistance, Assign, and the ET, UT and text views of items.
 * Comparisons go through ItemsOf, which reads by list index from FirstIndex to LastIndex rather
 * than by storage position. The delta T test resets global state first because ItemET and ItemUT
 * depend on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.hpp"
#include "common/Errors.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"

using namespace mv;

namespace {

// Collects items in index order. An empty list has LastIndex = FirstIndex - 1, so the loop body
// never runs and the vector stays empty.
std::vector<long double> ItemsOf(const TDateTimeList& l)
{
    std::vector<long double> v;
    for (int k = l.FirstIndex(); k <= l.LastIndex(); ++k) v.push_back(l.Items(k));
    return v;
}

using mv::test::MessageOf;

}  // namespace

TEST(DateTimeList, DefaultsAndEmptyList)
{
    TDateTimeList l;
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.FirstIndex(), 0);
    // On an empty list LastIndex is FirstIndex - 1, here -1.
    EXPECT_EQ(l.LastIndex(), -1);
    EXPECT_EQ(l.TimeShift(), 0);
    EXPECT_FALSE(l.UseET());
    EXPECT_TRUE(l.Sort());
    EXPECT_TRUE(l.ShowSeconds());
    EXPECT_EQ(l.Title(), "");
    EXPECT_EQ(l.LowerLimit(), 625673.5L);
    EXPECT_EQ(l.UpperLimit(), 2816787.5L);
    // The extremes and intervals are 0 on an empty list, and an empty list counts as equidistant.
    EXPECT_EQ(l.JDMin(), 0);
    EXPECT_EQ(l.JDMax(), 0);
    EXPECT_EQ(l.IvlMin(), 0);
    EXPECT_EQ(l.IvlMax(), 0);
    EXPECT_TRUE(l.IsEquidistant());
    l.SetFirstIndex(5);
    // With no items, IndexOfNearest returns FirstIndex - 1 (here 4), and even index 5 is out of
    // range.
    EXPECT_EQ(l.IndexOfNearest(2451545.0L), 4);
    EXPECT_EQ(MessageOf([&] { l.Items(5); }), "Index out of range.");
}

TEST(DateTimeList, CreateListAroundJD0)
{
    TDateTimeList l;
    // Items are jd0 + s·k for k = -b..a, so k = -1..2 gives 2451544.5 .. 2451546.0. FirstIndex
    // becomes -b, index 0 holds jd0 and Count is a + b + 1 = 4.
    l.CreateList(2, 1, 0.5L, 2451545.0L);
    EXPECT_EQ(ItemsOf(l), (std::vector<long double>{2451544.5L, 2451545.0L, 2451545.5L, 2451546.0L}));
    EXPECT_EQ(l.FirstIndex(), -1);
    EXPECT_EQ(l.LastIndex(), 2);
    EXPECT_EQ(l.Items(0), 2451545.0L);
    // The title records jd0 and the interval with four decimals, plus both step counts as passed.
    EXPECT_EQ(l.Title(), "JD0: 2451545.0000, Interval: 0.5000, StepsA: 2, StepsB: 1");
    EXPECT_TRUE(l.Sort());
    EXPECT_TRUE(l.IsEquidistant());
    EXPECT_EQ(l.IvlMin(), 0.5L);

    // Negative step with Sort on: ascending, first stored item jd0 + s * a.
    l.CreateList(3, 0, -1.0L, 2451545.0L);
    // k = 0..3 with s = -1 produces 2451545 down to 2451542, which sorting stores in reverse.
    EXPECT_EQ(ItemsOf(l), (std::vector<long double>{2451542.0L, 2451543.0L, 2451544.0L, 2451545.0L}));
    // No items when a < -b.
    l.CreateList(-3, 1, 1.0L, 2451545.0L);
    // For a = -3 and b = 1 the range k = -1..-3 is empty, yet FirstIndex is still set to -b.
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.FirstIndex(), -1);
}

TEST(DateTimeList, CapacityAndRange)
{
    TDateTimeList l;
    // 1024 + 1024 + 1 = 2049 items, exactly the cap named in the next message, so the list is
    // full.
    l.CreateList(1024, 1024, 0.25L, 2451545.0L);
    EXPECT_EQ(l.Count(), 2049);
    EXPECT_EQ(l.FirstIndex(), -1024);
    EXPECT_EQ(l.LastIndex(), 1024);
    // Adding to a full list throws, reports the cap and leaves the count unchanged.
    EXPECT_EQ(MessageOf([&] { l.Add(2451545.0L); }), "The maximum number of items (2049) was reached.");
    EXPECT_EQ(l.Count(), 2049);

    TDateTimeList r;
    // Both limits are inclusive, and with Sort on the items come out ascending whatever the order
    // of adding.
    r.Add(2816787.5L);
    r.Add(625673.5L);
    EXPECT_EQ(ItemsOf(r), (std::vector<long double>{625673.5L, 2816787.5L}));
    EXPECT_EQ(MessageOf([&] { r.Add(2816787.6L); }),
              "Value to be added (2816787.60) is out of range (625673.50 .. 2816787.50).");
    EXPECT_EQ(MessageOf([&] { r.Add(625673.4L); }),
              "Value to be added (625673.40) is out of range (625673.50 .. 2816787.50).");
    // NaN and infinity are rejected like any out-of-range value, and neither changes the count.
    EXPECT_EQ(MessageOf([&] { r.Add(std::nanl("")); }),
              "Value to be added (NAN) is out of range (625673.50 .. 2816787.50).");
    EXPECT_THROW(r.Add(HUGE_VALL), EMiravelError);
    EXPECT_EQ(r.Count(), 2);

    // A CreateList that leaves the range keeps what it added, FirstIndex 0 and Sort off.
    TDateTimeList c;
    // From 2816786.5 with step 1, k = 0 and 1 give 2816786.5 and 2816787.5, which fit. k = 2 gives
    // 2816788.5, past the upper limit, so the call throws after two items.
    EXPECT_THROW(c.CreateList(3, 0, 1.0L, 2816786.5L), EMiravelError);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.FirstIndex(), 0);
    EXPECT_FALSE(c.Sort());
}

TEST(DateTimeList, SortingAndDuplicates)
{
    TDateTimeList l;
    // With sorting off, Add keeps the call order.
    l.SetSort(false);
    for (long double jd : {2451547.0L, 2451545.0L, 2451546.0L}) l.Add(jd);
    EXPECT_EQ(ItemsOf(l), (std::vector<long double>{2451547.0L, 2451545.0L, 2451546.0L}));
    // IvlMin is taken over storage neighbours: 2451545 - 2451547 = -2 and 2451546 - 2451545 = 1,
    // so it is -2. JDMin and JDMax look at the values regardless of order.
    EXPECT_EQ(l.IvlMin(), -2.0L);  // storage neighbours
    EXPECT_EQ(l.JDMin(), 2451545.0L);
    EXPECT_EQ(l.JDMax(), 2451547.0L);
    // Turning Sort on reorders the items already stored.
    l.SetSort(true);
    EXPECT_EQ(ItemsOf(l), (std::vector<long double>{2451545.0L, 2451546.0L, 2451547.0L}));
    // A duplicate value is kept as a separate item and inserted in order.
    l.Add(2451546.0L);
    l.Add(2451544.0L);
    EXPECT_EQ(ItemsOf(l), (std::vector<long double>{2451544.0L, 2451545.0L, 2451546.0L, 2451546.0L, 2451547.0L}));
    // Clear empties the list but leaves Sort on.
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_TRUE(l.Sort());

    // A full list added in descending order comes out ascending.
    for (int i = 0; i < TDateTimeList::MaxItems; ++i) l.Add(2460000.0L - i);
    // MaxItems values are added from 2460000 downwards; once sorted, every neighbour differs by
    // exactly 1.
    for (int k = 1; k < l.Count(); ++k) ASSERT_EQ(l.Items(k) - l.Items(k - 1), 1.0L);
}

TEST(DateTimeList, NearestAndEquidistance)
{
    TDateTimeList l;
    l.Add(2451545.0L);
    l.Add(2451546.0L);
    l.SetFirstIndex(5);
    // 2451545.5 is exactly midway between the two items, and the tie goes to the lower index 5.
    // 2451545.6 is nearer to the second item, at index 6.
    EXPECT_EQ(l.IndexOfNearest(2451545.5L), 5);
    EXPECT_EQ(l.IndexOfNearest(2451545.6L), 6);
    // A JD far below every item gives the first index.
    EXPECT_EQ(l.IndexOfNearest(0), 5);

    TDateTimeList e;
    for (long double jd : {2451545.0L, 2451546.0L, 2451547.000001L}) e.Add(jd);
    // A deviation of 1e-6 day from the unit step still counts as equidistant, while one of 0.1 day
    // does not.
    EXPECT_TRUE(e.IsEquidistant());
    TDateTimeList n;
    for (long double jd : {2451545.0L, 2451546.0L, 2451547.1L}) n.Add(jd);
    EXPECT_FALSE(n.IsEquidistant());
}

TEST(DateTimeList, AssignCopiesSettingsAndItems)
{
    TDateTimeList a;
    a.SetTimeShift(3600);
    a.SetUseET(true);
    a.SetShowSeconds(false);
    a.CreateList(1, 1, 1.0L, 2451545.0L);
    TDateTimeList b;
    b.Add(2400000.5L);
    // Assign replaces b's own item 2400000.5 with a's three items. It also carries over
    // FirstIndex, Title, time shift, UseET and ShowSeconds.
    b.Assign(a);
    EXPECT_EQ(ItemsOf(b), ItemsOf(a));
    EXPECT_EQ(b.FirstIndex(), -1);
    EXPECT_EQ(b.Title(), a.Title());
    EXPECT_EQ(b.TimeShift(), 3600);
    EXPECT_TRUE(b.UseET());
    EXPECT_FALSE(b.ShowSeconds());
    b.Assign(b);  // self-assignment keeps the list
    EXPECT_EQ(b.Count(), 3);
}

TEST(DateTimeList, ItemsInBothScalesAndAsText)
{
    ResetDeltaT();
    TDateTimeList l;
    // 2451544.5 is 2000.0, where the built-in delta T is 63.83 s.
    l.Add(2451544.5L);
    // Built-in table: delta T at 2000.0 is 63.83 s.
    EXPECT_NEAR(static_cast<double>((l.ItemET(0) - l.Items(0)) * 86400), 63.83, 1e-6);
    // With UseET off, the stored items are UT: ItemUT returns them unchanged and ItemET adds delta
    // T.
    EXPECT_EQ(l.ItemUT(0), 2451544.5L);
    // With UseET on, the stored items are ET: ItemET returns them unchanged and ItemUT subtracts
    // delta T.
    l.SetUseET(true);
    EXPECT_EQ(l.ItemET(0), 2451544.5L);
    EXPECT_NEAR(static_cast<double>((l.Items(0) - l.ItemUT(0)) * 86400), 63.83, 1e-6);
    l.SetTimeShift(-3600);
    // A shift of -3600 s moves 2000-01-01 0h to 23h of the previous day. The stored value is
    // formatted directly, even though it is ET here.
    EXPECT_EQ(l.ItemStr(0), "1999-12-31  23:00:00");
    l.SetShowSeconds(false);
    // ItemStr keeps the seconds even with ShowSeconds off.
    EXPECT_EQ(l.ItemStr(0), "1999-12-31  23:00:00");
    // -1 and 1 lie on either side of the only valid index, 0, of a one-item list.
    for (int k : {-1, 1}) {
        EXPECT_EQ(MessageOf([&] { l.ItemET(k); }), "Index out of range.");
        EXPECT_EQ(MessageOf([&] { l.ItemUT(k); }), "Index out of range.");
        EXPECT_EQ(MessageOf([&] { l.ItemStr(k); }), "Index out of range.");
    }
}

TEST(DateTimeList, TimeShiftRange)
{
    TDateTimeList l;
    // Both ±43200 s are accepted and one second beyond is rejected. The last accepted value,
    // -43200, remains, and the message differs from TDate's.
    l.SetTimeShift(43200);
    l.SetTimeShift(-43200);
    EXPECT_EQ(MessageOf([&] { l.SetTimeShift(43201); }), "Time shift value out of range.");
    EXPECT_EQ(MessageOf([&] { l.SetTimeShift(-43201); }), "Time shift value out of range.");
    EXPECT_EQ(l.TimeShift(), -43200);
}
