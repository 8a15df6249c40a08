#pragma once
// Counts calls of the global operator new while an AllocationCounter is alive (one at a time).
namespace tu::physics::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    long Count() const;
};

}  // namespace tu::physics::test
