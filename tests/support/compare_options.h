#pragma once
// The comparison options of the tests that build redlines: a fixed author
// and date, formatting changes tracked.

#include "engine/redline/options.h"

namespace vantorel::test {

inline CompareOptions test_options() { return {"vantorel", "2024-03-01T12:00:00Z", true}; }

}  // namespace vantorel::test
