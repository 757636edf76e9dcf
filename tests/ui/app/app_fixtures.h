#pragma once
// The folder of the window tests' fixtures.

#include <filesystem>

namespace vantorel::testing {

inline const std::filesystem::path kFixtures = VANTOREL_UI_APP_FIXTURES;

}  // namespace vantorel::testing
