#pragma once
// A scratch matter folder per test, and small file helpers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "office/package/zip.h"

namespace vantorel::testing {

class ProjectFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("vantorel-project-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // Folders a test made read-only must be writable again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }

    // What a test writes at the path for `text`: at a .docx or .pptx path a
    // small package of that kind holding the text (scans take up only files
    // that open as documents; different texts stay different files),
    // anywhere else the text itself.
    static std::string file_bytes(const std::filesystem::path& path, const std::string& text) {
        const std::string extension = path.extension().string();
        const bool word = extension == ".docx" || extension == ".DOCX";
        if (!word && extension != ".pptx" && extension != ".PPTX") return text;
        ZipWriter zip(DosTime{});
        (void)zip.add(word ? "word/document.xml" : "ppt/presentation.xml", "<document>" + text + "</document>");
        return *zip.finish();
    }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file_bytes(path, text);
    }

    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Sets the modification time to 2024-03-01 12:00 UTC plus `seconds`
    // (the same local day from UTC-11 to UTC+11).
    static void set_modified(const std::filesystem::path& path, int seconds) {
        using namespace std::chrono;
        const auto base = sys_days{year{2024} / 3 / 1} + hours{12};
        std::filesystem::last_write_time(path, file_clock::from_sys(base + std::chrono::seconds{seconds}));
    }

    // The names in a folder, sorted.
    static std::vector<std::string> names_in(const std::filesystem::path& folder) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path root_;
};

}  // namespace vantorel::testing
