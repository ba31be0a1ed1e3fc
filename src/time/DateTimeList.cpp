/*
 * TDateTimeList stores up to MaxItems instants in slots 0..count_-1 of a fixed array and maps an
 * external index k to slot k - firstIndex_. Add is the only path that fills slots: it checks
 * capacity and the lowerLimit_..upperLimit_ range, then, when sort_ is on, moves the new item into
 * ascending order. ItemET and ItemUT read the same stored value as ET or UT, according to useET_.
 */
#include "time/DateTimeList.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

void TDateTimeList::Clear()
{
    count_ = 0;
    firstIndex_ = 0;
}

void TDateTimeList::Add(Extended jd)
{
    // Both checks run before anything is written, so a failing Add leaves the list untouched; the
    // negated range test also rejects NaN.
    if (count_ >= MaxItems) throw EMiravelError(FormatMsg("The maximum number of items (%d) was reached.", {MaxItems}));
    if (!(jd >= lowerLimit_ && jd <= upperLimit_))
        throw EMiravelError(
            FormatMsg("Value to be added (%f) is out of range (%f .. %f).", {jd, lowerLimit_, upperLimit_}));
    items_[static_cast<std::size_t>(count_)] = jd;
    ++count_;
    if (sort_) InsertLast();
}

void TDateTimeList::SortItems()
{
    if (!sort_ || count_ < 2) return;
    // Ascending and stable: equal items keep their order, as a bubble sort
    // with early exit would leave them, in O(n log n) instead of O(n^2).
    std::stable_sort(items_.begin(), items_.begin() + count_);
}

void TDateTimeList::InsertLast()
{
    // The list before the new last item is sorted: move that item down past
    // every strictly greater item (what a bubble sort does, in one pass).
    std::size_t i = static_cast<std::size_t>(count_ - 1);
    Extended v = items_[i];
    // Strict > stops at an equal item, so a duplicate lands after it. Example: 1, 3, 5 plus a new
    // 2 shifts 5 and 3 up one slot and stores 2 in slot 1, giving 1, 2, 3, 5.
    while (i > 0 && items_[i - 1] > v) {
        items_[i] = items_[i - 1];
        --i;
    }
    items_[i] = v;
}

void TDateTimeList::CreateList(std::int32_t a, std::int32_t b, Extended s, Extended jd0)
{
    Clear();
    // Sorting stays off during the fill, so each Add skips InsertLast. SetSort then sorts once if
    // sorting was on, which matters for a negative step, whose grid comes out descending.
    bool keepSort = sort_;
    sort_ = false;
    title_ = "JD0: " + FloatToFixedPrec(jd0, 10, 4) + ", " + "Interval: " + FloatToFixedPrec(s, 10, 4) + ", " +
             "StepsA: " + std::to_string(a) + ", " + "StepsB: " + std::to_string(b);
    // Example: stepsA 2, stepsB 1, step 0.5 and jd0 100 give 99.5, 100, 100.5 and 101 at indices
    // -1..2. The counter is long long, so negating b cannot overflow. firstIndex_ is set only
    // after the loop because Clear reset it to 0.
    for (long long d = -static_cast<long long>(b); d <= a; ++d) Add(jd0 + s * static_cast<Extended>(d));
    SetSort(keepSort);
    firstIndex_ = -b;
}

void TDateTimeList::Assign(const TDateTimeList& other)
{
    // Without this return, Clear would empty the source before its items were copied.
    if (&other == this) return;
    Clear();
    title_ = other.title_;
    timeShift_ = other.timeShift_;
    useET_ = other.useET_;
    firstIndex_ = other.firstIndex_;
    sort_ = other.sort_;
    showSeconds_ = other.showSeconds_;
    // sort_ is copied before the items, and every item goes through this list's own capacity and
    // limit checks.
    for (std::int32_t i = 0; i < other.count_; ++i) Add(other.items_[static_cast<std::size_t>(i)]);
}

void TDateTimeList::CheckIndex(std::int32_t k) const
{
    if (k < firstIndex_ || k > LastIndex()) throw EMiravelError("Index out of range.");
}

Extended TDateTimeList::Items(std::int32_t k) const
{
    CheckIndex(k);
    return items_[static_cast<std::size_t>(k - firstIndex_)];
}

Extended TDateTimeList::ItemET(std::int32_t k) const
{
    Extended v = Items(k);
    return useET_ ? v : UTToET(v);
}

Extended TDateTimeList::ItemUT(std::int32_t k) const
{
    Extended v = Items(k);
    return useET_ ? ETToUT(v) : v;
}

std::string TDateTimeList::ItemStr(std::int32_t k) const
{
    return FormatDateTime(JDToDateTime(Items(k), timeShift_), true);
}

std::int32_t TDateTimeList::IndexOfNearest(Extended jd) const
{
    double best = 1e99;
    std::int32_t pos = -1;
    for (std::int32_t i = 0; i < count_; ++i) {
        // Distances are compared in double. Strict < keeps the first of equal distances, and an
        // empty list leaves pos at -1.
        double diff = std::fabs(static_cast<double>(jd) - static_cast<double>(items_[static_cast<std::size_t>(i)]));
        if (diff < best) {
            best = diff;
            pos = i;
        }
    }
    return firstIndex_ + pos;
}

Extended TDateTimeList::JDMin() const
{
    if (count_ == 0) return 0;
    Extended m = items_[0];
    for (std::int32_t i = 1; i < count_; ++i) m = std::min(m, items_[static_cast<std::size_t>(i)]);
    return m;
}

Extended TDateTimeList::JDMax() const
{
    if (count_ == 0) return 0;
    Extended m = items_[0];
    for (std::int32_t i = 1; i < count_; ++i) m = std::max(m, items_[static_cast<std::size_t>(i)]);
    return m;
}

Extended TDateTimeList::IvlMin() const
{
    if (count_ < 2) return 0;
    // Differences are taken between neighbouring slots, which are the step sizes only when the
    // list is sorted.
    Extended m = items_[1] - items_[0];
    for (std::int32_t i = 2; i < count_; ++i)
        m = std::min(m, items_[static_cast<std::size_t>(i)] - items_[static_cast<std::size_t>(i - 1)]);
    return m;
}

Extended TDateTimeList::IvlMax() const
{
    if (count_ < 2) return 0;
    Extended m = items_[1] - items_[0];
    for (std::int32_t i = 2; i < count_; ++i)
        m = std::max(m, items_[static_cast<std::size_t>(i)] - items_[static_cast<std::size_t>(i - 1)]);
    return m;
}

bool TDateTimeList::IsEquidistant() const
{
    if (count_ < 2) return true;
    // 1e-5 day is under one second.
    return std::fabs(IvlMax() - IvlMin()) <= 1e-5L;
}

void TDateTimeList::SetTimeShift(std::int32_t t)
{
    if (t < -43200 || t > 43200) throw EMiravelError("Time shift value out of range.");
    timeShift_ = t;
}

void TDateTimeList::SetSort(bool sort)
{
    sort_ = sort;
    if (sort_) SortItems();
}

}  // namespace mv
