// TDateTimeList: the ordered instants of a calculation, one result row each.
// Items are addressed by index FirstIndex .. LastIndex; an equidistant list
// around JD0 runs from -StepsB to StepsA so that index 0 is JD0 itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Extended.hpp"

namespace mv {

class TDateTimeList {
public:
    static constexpr std::int32_t MaxItems = 2049;  // 1024 steps on each side of JD0

    TDateTimeList() = default;

    void Clear();
    // Appends one item (then sorts when Sort is on). Raises EMiravelError
    // "The maximum number of items (%d) was reached." or
    // "Value to be added (%f) is out of range (%f .. %f)."; the list is unchanged then.
    void Add(Extended jd);
    // Replaces the items by jd0 + stepSize * d for d = -stepsB .. stepsA; FirstIndex = -stepsB.
    void CreateList(std::int32_t stepsA, std::int32_t stepsB, Extended stepSize, Extended jd0);
    void Assign(const TDateTimeList& other);

    // "Index out of range." outside FirstIndex .. LastIndex.
    Extended Items(std::int32_t k) const;
    Extended ItemET(std::int32_t k) const;
    Extended ItemUT(std::int32_t k) const;
    std::string ItemStr(std::int32_t k) const;

    // Index of the item nearest to jd (first of ties); FirstIndex - 1 when empty.
    std::int32_t IndexOfNearest(Extended jd) const;
    bool IsEquidistant() const;

    std::int32_t Count() const { return count_; }
    std::int32_t FirstIndex() const { return firstIndex_; }
    std::int32_t LastIndex() const { return firstIndex_ + count_ - 1; }
    Extended JDMin() const;
    Extended JDMax() const;
    Extended IvlMin() const;
    Extended IvlMax() const;

    std::int32_t TimeShift() const { return timeShift_; }
    bool UseET() const { return useET_; }
    bool Sort() const { return sort_; }
    const std::string& Title() const { return title_; }
    bool ShowSeconds() const { return showSeconds_; }
    Extended LowerLimit() const { return lowerLimit_; }
    Extended UpperLimit() const { return upperLimit_; }

    // "Time shift value out of range." outside -43200 .. 43200.
    void SetTimeShift(std::int32_t seconds);
    void SetUseET(bool useET) { useET_ = useET; }  // reinterprets, does not convert
    void SetSort(bool sort);                       // sorts when switched on
    void SetFirstIndex(std::int32_t index) { firstIndex_ = index; }
    void SetShowSeconds(bool show) { showSeconds_ = show; }
    void SetTitle(std::string title) { title_ = std::move(title); }

private:
    void CheckIndex(std::int32_t k) const;
    void SortItems();
    void InsertLast();

    std::array<Extended, MaxItems> items_{};
    std::int32_t count_ = 0;
    std::int32_t timeShift_ = 0;
    bool useET_ = false;
    bool sort_ = true;
    std::string title_;
    std::int32_t firstIndex_ = 0;
    bool showSeconds_ = true;
    Extended lowerLimit_ = 625673.5L;
    Extended upperLimit_ = 2816787.5L;
};

}  // namespace mv
