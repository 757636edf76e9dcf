/*
 * Gives tests process state and files that are undone when they end. Environment records what a
 * variable held before its first change and its destructor writes that back, while FolderTest
 * makes an empty folder under the system's temporary one before each test and removes it
 * afterwards. A derived fixture that overrides SetUp or TearDown must call the ones here, or root_
 * is not prepared or removed.
 */
#pragma once
// A scratch folder per test, environment variables set for one test, and
// small file helpers, shared by the desktop program's tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::testing {

// Sets environment variables and puts the old values back when dropped.
class Environment {
public:
    Environment() = default;
    explicit Environment(const std::map<std::string, std::optional<std::string>>& values) { set(values); }
    // A copy would hold the same saved values and write them back a second time.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        for (const auto& [name, value] : saved_) put(name, value);
    }

    void set(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            // Only the first change saves: with A at 0, setting it to 1 and then 2 still restores
            // 0.
            if (!saved_.contains(name)) {
                const char* old = std::getenv(name.c_str());
                // An empty optional records that the variable was unset, so restoring removes it
                // instead of leaving it empty.
                saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            }
            put(name, value);
        }
    }

private:
    static void put(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Short, so that socket paths below it stay within their limit.
        root_ = std::filesystem::temp_directory_path() /
                ("vui-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()));
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart; a folder left by an earlier process with the same id is cleared here.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        (void)info;
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the call reports failure without throwing, so a folder that cannot be
        // removed does not fail the test.
        std::filesystem::remove_all(root_, ec);
    }

    static int& counter() {
        static int count = 0;
        return count;
    }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<std::string> names_in(const std::filesystem::path& folder) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
        // Directory iteration has no fixed order, so sorting lets tests compare against a fixed
        // list.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path root_;
};

}  // namespace vantorel::testing
