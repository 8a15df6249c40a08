#pragma once
// A list of rod ids (authoring aid; play does not use it).
#include <cstdint>
#include <vector>

struct LevelPassData {
    std::vector<int32_t> RodIDs;

    LevelPassData() = default;
    explicit LevelPassData(int32_t rodId) : RodIDs{rodId} {}
    explicit LevelPassData(std::vector<int32_t> rodIds) : RodIDs(std::move(rodIds)) {}
    void Add(int32_t rodId) { RodIDs.push_back(rodId); }
};
