#pragma once
// Appends one JSON record per line to a file. A line goes out in one write, so a crash leaves at
// worst the last line unfinished and never touches the lines before it.
#include <filesystem>
#include <nlohmann/json.hpp>

namespace tu::sdk {

bool AppendJsonLine(const std::filesystem::path& file, const nlohmann::json& record);

}  // namespace tu::sdk
