#pragma once
// Where the game's data (levels, catalogue, phrase tables) is read from.
#include <filesystem>
#include <string>

namespace tu {

// `--assets` when given; else the installed data beside the executable (<prefix>/bin/twistup or
// <prefix>/games/twistup reads <prefix>/share/twistup) when it holds levels; else the source tree the
// build was made from, so a build runs where it was built.
std::filesystem::path FindAssetsDir(const std::string& flag, const std::filesystem::path& executable,
                                    const std::filesystem::path& sourceTree);
// The running executable (/proc/self/exe, links resolved); empty when the system does not say.
std::filesystem::path RunningExecutable();

}  // namespace tu
