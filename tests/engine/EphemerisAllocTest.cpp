// A calculation run allocates no memory per row: the global allocation
// functions of this test program count while a run is being watched.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"

namespace {

// Counting happens only while this is set, so allocations made by the test framework and by the
// warm-up run stay out of the count.
std::atomic<bool> g_watch{false};
std::atomic<long> g_allocations{0};

void* CountedAlloc(std::size_t size)
{
    if (g_watch.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-size request still gets a distinct, non-null block, as operator new must return one.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    // Reached only when malloc fails, and the request has already been counted.
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return CountedAlloc(size);
}
void* operator new[](std::size_t size)
{
    return CountedAlloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms share the counter and turn the exception into a null return.
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    // Every replacement new takes its memory from malloc, so free matches all of them.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace mv;

TEST(EphemerisAllocation, NoAllocationDuringARun)
{
    auto e = std::make_unique<TEphemeris>(404, "");
    // This gives indices -1024 .. 1024, the whole index range the engine accepts.
    e->DateTimeList().CreateList(1024, 1024, 1.0L, 2451544.5L);  // 2049 rows
    int progressEvents = 0;
    e->OnProgress = [&progressEvents](TEphemeris&) { ++progressEvents; };
    struct Case {
        int Mode, Diff;
    };
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{6, 0}, Case{3, 2}, Case{2, 4}, Case{7, 0}, Case{9, 1}}) {
        e->SetEphMode(c.Mode);
        e->SetDiffMode(c.Diff);
        // Types 0 and 1 give the Sun no separation column, so body 3 is their reference.
        e->SetRefObject(c.Mode <= 1 ? 3 : 10);
        // The first run may allocate; only the second one is measured.
        e->Calculate();  // warm-up
        g_allocations = 0;
        g_watch = true;
        e->Calculate();
        g_watch = false;
        EXPECT_EQ(g_allocations.load(), 0) << "type " << c.Mode << ", differences " << c.Diff;
        EXPECT_FALSE(e->NeedsRecalculation());
    }
    EXPECT_GT(progressEvents, 0);
    // The counter itself works.
    g_watch = true;
    // make_unique calls operator new once, so the count must read exactly 1.
    auto probe = std::make_unique<int>(1);
    g_watch = false;
    EXPECT_EQ(g_allocations.load(), 1);
}
