// Inputs that once crashed the package reader under the fuzzer: each must now
// read (or fail) cleanly, and what reads must write back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "office/package/package.h"

namespace vantorel {
namespace {

TEST(FuzzCrashes, ReplayCleanly) {
    const std::filesystem::path dir = std::filesystem::path(VANTOREL_FIXTURES) / "crashes";
    int replayed = 0;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no crash inputs recorded in " << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto package = read_package(bytes.str());
        if (package) {
            auto written = package_bytes(*package);
            ASSERT_TRUE(written) << entry.path();
            auto again = read_package(*written);
            ASSERT_TRUE(again) << entry.path();
            EXPECT_EQ(again->parts.size(), package->parts.size()) << entry.path();
        } else {
            EXPECT_FALSE(package.error().messages.empty()) << entry.path();
        }
        ++replayed;
    }
    if (replayed == 0) GTEST_SKIP() << "no crash inputs recorded in " << dir;
}

}  // namespace
}  // namespace vantorel
