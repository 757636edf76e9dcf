#pragma once
// The fixtures folder beside a test program's sources (vantorel_test sets
// VANTOREL_FIXTURES for each program).

#include <filesystem>

namespace vantorel::test {

inline const std::filesystem::path kFixtures = VANTOREL_FIXTURES;

}  // namespace vantorel::test
