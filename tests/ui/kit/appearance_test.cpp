// The system appearance from the desktop portal. The tests that need a
// session bus run in the program's second test, under a private bus of its
// own (dbus-run-session); elsewhere they are skipped.

#include "ui/kit/toolkit/appearance.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>

#include "process.h"
#include "ui/kit/toolkit/portal_appearance.h"

namespace vantorel::kit {
namespace {

using namespace std::chrono_literals;

// Only the variable's presence counts: even an empty value marks the private bus.
bool on_private_bus() { return std::getenv("VANTOREL_PRIVATE_BUS") != nullptr; }

// 1 alone means dark. 0 and 2 are light, and so is a value without a meaning of its own, such as
// 7.
TEST(PortalAppearance, TheColourSchemeValues) {
    EXPECT_EQ(mode_of_color_scheme(0), ThemeMode::Light);
    EXPECT_EQ(mode_of_color_scheme(1), ThemeMode::Dark);
    EXPECT_EQ(mode_of_color_scheme(2), ThemeMode::Light);
    EXPECT_EQ(mode_of_color_scheme(7), ThemeMode::Light);
}

// The address is overwritten for the whole process and not put back. The skip comes first, so a
// run on the private bus keeps the address that the PortalOnBus tests need.
TEST(PortalAppearance, WithoutASessionBusTheAppearanceIsLight) {
    if (on_private_bus()) GTEST_SKIP() << "runs without a bus";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantorel-test-bus", 1);
    EXPECT_EQ(portal_appearance()->mode(), ThemeMode::Light);
}

class PortalOnBus : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests of this fixture need no check
    // of their own.
    void SetUp() override {
        if (!on_private_bus()) GTEST_SKIP() << "needs the private session bus of the test ui_kit_portal";
    }
};

TEST_F(PortalOnBus, NoPortalOnTheBusMeansLight) { EXPECT_EQ(portal_appearance()->mode(), ThemeMode::Light); }

TEST_F(PortalOnBus, TheSettingIsReadAndFollowedThroughItsSignal) {
    testing::Process portal({FAKE_PORTAL_BINARY});
    // The fake prints "ready" only after it has registered its object and its name. A read before
    // that could find no portal and give light.
    ASSERT_TRUE(portal.wait_for_output("ready\n", 20s)) << portal.output();
    auto appearance = portal_appearance();
    // The fake starts at 1, so dark can't be the light that stands in for an absent portal.
    EXPECT_EQ(appearance->mode(), ThemeMode::Dark);
    int changes = 0;
    Subscription watching = appearance->on_change([&] { ++changes; });
    portal.write_input("set 2\n");
    // qWaitFor handles events while it polls, so the change signal can arrive during the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance->mode() == ThemeMode::Light; }, 10000));
    EXPECT_EQ(changes, 1);
    portal.write_input("set 0\nset 1\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance->mode() == ThemeMode::Dark; }, 10000));
    EXPECT_EQ(changes, 2);  // "no preference" after "prefers light" changed nothing
    // The end of its input makes the fake quit its event loop, so the wait below can return.
    portal.close_input();
    portal.wait();
}

TEST_F(PortalOnBus, AnOlderPortalWithoutReadOneIsReadThroughRead) {
    // With this flag the fake answers ReadOne with an UnknownMethod error, and Read wraps the
    // value in two variants. Dark therefore needs both the second call and the unwrapping of both
    // layers.
    testing::Process portal({FAKE_PORTAL_BINARY, "--no-read-one"});
    ASSERT_TRUE(portal.wait_for_output("ready\n", 20s)) << portal.output();
    EXPECT_EQ(portal_appearance()->mode(), ThemeMode::Dark);
    portal.close_input();
    portal.wait();
}

}  // namespace
}  // namespace vantorel::kit
