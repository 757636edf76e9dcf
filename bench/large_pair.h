#pragma once
// What the benchmarks on the shared large pair have in common.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/redline/options.h"
#include "office/package/package.h"

namespace vantorel::bench {

inline const std::filesystem::path kCorpus = std::filesystem::path(VANTOREL_SOURCE_DIR) / "../shared/corpus/large-pair";

inline const CompareOptions kOptions{"Bench", "2024-01-01T00:00:00Z", true};

// The package at the path; the benchmark stops with the error otherwise.
inline Package must_open(const std::filesystem::path& path) {
    Result<Package> package = open_package(path);
    if (!package) {
        std::fprintf(stderr, "%s\n", package.error().to_string().c_str());
        std::exit(1);
    }
    return std::move(*package);
}

}  // namespace vantorel::bench
