#pragma once
// The folder of document pairs the comparison tests read.

#include <filesystem>

namespace vantorel::test {

inline const std::filesystem::path kPairs = std::filesystem::path(VANTOREL_FIXTURES) / "pairs";

}  // namespace vantorel::test
