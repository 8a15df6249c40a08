// Replaces the global operator new of the test binary; kept in its own file so the replacement is
// not inlined next to its callers.
#include "platform/physics/tests/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};
}  // namespace

void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tu::physics::test {

AllocationCounter::AllocationCounter() {
    gCount = 0;
    gCounting = true;
}
AllocationCounter::~AllocationCounter() {
    gCounting = false;
}
long AllocationCounter::Count() const {
    return gCount.load();
}

}  // namespace tu::physics::test
