#pragma once
// The environment of the desktop program's process tests: a private socket
// folder, a user of its own, a settings file, a home and a data folder in the
// test's folder, and the offscreen platform.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ui_fixture.h"

namespace vantorel::testing {

class DesktopTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        run_ = root_ / "run";
        std::filesystem::create_directories(run_);
        std::filesystem::permissions(run_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        user_ = "t" + std::to_string(::getpid()) + "x" + std::to_string(counter());
        env_ = {{"XDG_RUNTIME_DIR", run_.string()},
                {"USERNAME", user_},
                {"USER", user_},
                {"HOME", (root_ / "home").string()},
                // Registering writes here, never into the user's own folder.
                {"XDG_DATA_HOME", (root_ / "data").string()},
                {"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                {"VANTOREL_REVIEWS_DIR", std::nullopt},
                {"APPDATA", std::nullopt},
                {"LOCALAPPDATA", std::nullopt},
                {"QT_QPA_PLATFORM", "offscreen"}};
        in_process_.set(env_);
    }

    std::map<std::string, std::optional<std::string>> env(
        const std::map<std::string, std::optional<std::string>>& more = {}) const {
        auto all = env_;
        for (const auto& [name, value] : more) all[name] = value;
        return all;
    }

    std::filesystem::path socket_path() const { return run_ / ("vantorel-ui.v1." + user_); }

    std::filesystem::path run_;
    std::string user_;
    std::map<std::string, std::optional<std::string>> env_;
    Environment in_process_;
};

// A test of the window on an X server: it runs only under Xvfb, in the
// tests ui_desktop_xvfb_*, one per suite, and keeps its pictures in the
// shots folder. A subclass that extends SetUp returns when this one skipped.
class X11Test : public DesktopTest {
protected:
    void SetUp() override {
        if (std::getenv("VANTOREL_NO_XVFB")) GTEST_SKIP() << "xvfb-run is missing: the window is not checked on X11";
        if (!std::getenv("VANTOREL_XVFB")) GTEST_SKIP() << "runs under Xvfb, in the tests ui_desktop_xvfb_*";
        DesktopTest::SetUp();
        const char* shots = std::getenv("VANTOREL_SHOTS_DIR");
        shots_ = shots ? std::filesystem::path(shots) : root_ / "shots";
        std::filesystem::create_directories(shots_);
    }

    std::filesystem::path shots_;
};

}  // namespace vantorel::testing
