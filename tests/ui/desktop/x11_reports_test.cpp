// The reports of the document menu on an X server, as a person makes them:
// a lease in five rounds opened as a project, v3 compared with v5, the
// document menu opened with the mouse, the earlier versions' submenu shown,
// v1 ticked there beside v2, its "Export PDF…" chosen and a name typed into
// the save dialog; then the key-changes memo saved as Word under a name typed
// without extension, and as PDF; last the documents report from the project
// menu's submenu; then an issue raised from a group on the card, the issues
// tables (those linked to the comparison, the matter's response to
// comments, and for v4 against v5 its review's group), and our turn on v5
// with one change declined. A screenshot of each step, the pages of the
// PDFs as pictures and the Word files go to the shots folder for a person
// to look at.
// Runs under Xvfb, in the test ui_desktop_xvfb_reports.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "main_fixture.h"
#include "office/package/package.h"
#include "records/project/documents.h"
#include "records/project/project.h"
#include "support/docx.h"
#include "support/lease.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/start.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/ipc/instance.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/window_views/program_icons.h"
#include "x11_tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::run_for_shot;
using testing::X11Test;

class ReportsOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        xdotool_ = run_for_shot("xdotool", {"version"});
    }

    void TearDown() override {
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!root_.empty()) X11Test::TearDown();
    }

    // The whole screen, so that open menus and dialogs are in the picture.
    void shoot_screen(const std::string& name) {
        QTest::qWait(400);
        const fs::path picture = shots_ / name;
        EXPECT_TRUE(testing::grab_picture(picture.string(), 0)) << picture;
    }

    // The pages of a PDF as pictures, "{stem}-{page}.png".
    void shoot_pages(const fs::path& pdf, const std::string& stem) {
        if (!run_for_shot("pdftoppm", {"-png", "-r", "70", QString::fromStdString(pdf.string()),
                                       QString::fromStdString((shots_ / stem).string())}))
            std::cout << "[ SKIPPED  ] no pictures of " << pdf << ": pdftoppm is missing\n";
    }

    // A person moves the pointer there and clicks; the toolkit's click without xdotool.
    void click_at(QWidget* widget, QPoint local) {
        const QPoint at = widget->mapToGlobal(local);
        if (!xdotool_ || !run_for_shot("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                                   QString::number(at.y()), "click", "1"}))
            QTest::mouseClick(widget, Qt::LeftButton, {}, local);
        QTest::qWait(200);
    }

    void hover(QWidget* widget, QPoint local) {
        const QPoint at = widget->mapToGlobal(local);
        if (!xdotool_ ||
            !run_for_shot("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}))
            QTest::mouseMove(widget, local);
        QTest::qWait(300);
    }

    // The open menu whose entries include the label, and that entry.
    static std::pair<QMenu*, QAction*> menu_entry(const QString& label) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu || !menu->isVisible()) continue;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(label)) return {menu, action};
        }
        return {nullptr, nullptr};
    }

    // Points at the open menu's entry, or clicks it; false when no open menu has it within 10 s.
    bool choose(const QString& label, bool click = true) {
        std::pair<QMenu*, QAction*> found;
        if (!QTest::qWaitFor(
                [&] {
                    found = menu_entry(label);
                    return found.first != nullptr;
                },
                10000)) {
            ADD_FAILURE() << "no open menu has " << label.toStdString();
            return false;
        }
        const QPoint centre = found.first->actionGeometry(found.second).center();
        if (click)
            click_at(found.first, centre);
        else
            hover(found.first, centre);
        return true;
    }

    // Clicks the entry of the submenu that the open menu's entry leads to, once it is shown.
    bool choose_in_submenu(const QString& submenu, const QString& label) {
        const std::pair<QMenu*, QAction*> parent = menu_entry(submenu);
        QMenu* menu = parent.second ? parent.second->menu() : nullptr;
        if (!menu || !QTest::qWaitFor([&] { return menu->isVisible(); }, 10000)) {
            ADD_FAILURE() << "the submenu " << submenu.toStdString() << " is not shown";
            return false;
        }
        for (QAction* action : menu->actions())
            if (action->text().startsWith(label)) {
                click_at(menu, menu->actionGeometry(action).center());
                return true;
            }
        ADD_FAILURE() << "the submenu " << submenu.toStdString() << " has no " << label.toStdString();
        return false;
    }

    // Opens the button's menu as a click does. The menu runs its own event
    // loop until it closes, so the steps run from a timer once it is up.
    void with_menu(QPushButton* button, const std::function<void()>& steps) {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ran || !QApplication::activePopupWidget()) return;
            ran = true;
            poll.stop();
            steps();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        poll.start(50);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran && !QApplication::activePopupWidget(); }, 30000))
            << "the menu did not open";
    }

    // The save dialog once it is up: the name typed over the suggested one, then Enter.
    void type_into_save_dialog(const QString& name, const std::string& shot) {
        QFileDialog* dialog = testing::shown_file_dialog();
        ASSERT_TRUE(dialog);
        QTest::qWait(300);
        auto* line = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        if (!xdotool_ || !run_for_shot("xdotool", {"type", "--delay", "15", name})) QTest::keyClicks(line, name);
        QTest::qWait(200);
        if (!shot.empty()) shoot_screen(shot);
        if (!xdotool_ || !run_for_shot("xdotool", {"key", "Return"})) QTest::keyClick(line, Qt::Key_Return);
    }

    static bool shown(kit::Window& window, const kit::Notification& notice) {
        const auto& all = window.root()->notifications();
        return std::find(all.begin(), all.end(), notice) != all.end();
    }

    static std::string notices(kit::Window& window) {
        std::string out;
        for (const kit::Notification& notice : window.root()->notifications()) out += notice.text + "\n";
        return out;
    }

    // Types the title into the card's group input and enters it: a new
    // group holding the current change.
    void make_group(kit::Window& window, const QString& title) {
        auto* input = window.findChild<QLineEdit*>("group-input");
        ASSERT_TRUE(input && input->isVisible());
        click_at(input, input->rect().center());
        if (!xdotool_ || !run_for_shot("xdotool", {"type", "--delay", "15", title})) QTest::keyClicks(input, title);
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->text() == title; }, 5000));
        QTest::keyClick(input, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* menu = window.findChild<QPushButton*>("group-menu");
                return menu && menu->text() == "Group: " + title;
            },
            5000));
    }

    // An issues table saved from the menu's entry under the path typed into
    // the save dialog; its notice is "{task} saved to {path}".
    void save_table(kit::Window& window, QPushButton* menu, const QString& entry, const fs::path& path,
                    const std::string& task, const std::string& shot) {
        with_menu(menu, [&] { choose(entry); });
        type_into_save_dialog(QString::fromStdString(path.string()), "");
        const kit::Notification saved{kit::NotificationKind::Success, task + " saved to " + path.string()};
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(window, saved); }, 60000)) << notices(window);
        EXPECT_TRUE(fs::exists(path));
        shoot_screen(shot);
    }

    bool xdotool_ = false;
};

TEST_F(ReportsOnX11, TheReportWithEarlierVersionsTheMemoAndTheDocumentsReport) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "redline"})");
    const fs::path matter = root_ / "Deal";
    fs::create_directories(matter / "Lease");
    const std::vector<std::string> bodies = test::lease_rounds();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        ASSERT_TRUE(save_package(test::docx(bodies[i]), matter / "Lease" / fmt::format("Lease v{}.docx", i + 1)));
    Result<Project> created = create_project_file(matter, "Mill Lane lease");
    ASSERT_TRUE(created) << created.error().to_string();
    Project project = std::move(*created);
    std::vector<Version>& versions = project.documents.at(0).versions;
    std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) { return a.file < b.file; });
    const char* labels[] = {"Heads of terms", "Our draft", "Their mark-up", "Their second mark-up", "Their final"};
    const char* parties[] = {"Buyer", "Seller", "Buyer", "Buyer", "Buyer"};
    for (std::size_t v = 0; v < versions.size(); ++v) {
        versions[v].label = labels[v];
        versions[v].party = parties[v];
    }
    project.our_party = "Seller";
    ASSERT_TRUE(store_project(project));

    ClaimOutcome claimed = claim_single_instance({});
    ASSERT_TRUE(std::holds_alternative<BecameInstance>(claimed));
    BecameInstance instance = std::move(std::get<BecameInstance>(claimed));
    kit::AppContext app_context;
    app_context.set_assets(std::make_shared<IconAssets>());
    const auto installer = not_installed_framework();
    kit::Window& window =
        open_main_window(app_context, *installer, UiLaunch{{}, std::nullopt, std::move(instance.receiver)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    window.resize(1400, 900);
    auto* view = static_cast<RootWidget*>(window.findChild<QWidget*>("compare-window"));
    ASSERT_TRUE(view);
    open_project_in_pane(view->state(), view->services(), project.path);
    set_slot_paths(view->state(), view->services(), matter / "Lease" / "Lease v3.docx",
                   matter / "Lease" / "Lease v5.docx");
    const WindowState& state = view->state();
    // The steps run in a lambda, so that a failed one still closes the window below.
    [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state.comparison.kind == ComparisonState::Kind::Done && state.shown_view; }, 60000));
        view->refresh();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // The document menu, its earlier versions' submenu, and the report.
        auto* save_menu = window.findChild<QPushButton*>("save-menu");
        ASSERT_TRUE(save_menu);
        // v1 ticked beside v2, which is ticked from the start, then the export.
        with_menu(save_menu, [&] {
            if (!choose("Export PDF with earlier versions", false)) return;
            shoot_screen("reports-earlier-versions-menu.png");
            choose_in_submenu("Export PDF with earlier versions", "v1 \u00b7 Heads of terms");
        });
        ASSERT_TRUE(state.chosen_earlier_versions && state.chosen_earlier_versions->size() == 2u);
        with_menu(save_menu, [&] {
            if (!choose("Export PDF with earlier versions", false)) return;
            shoot_screen("reports-earlier-versions-ticked.png");
            choose_in_submenu("Export PDF with earlier versions", "Export PDF\u2026");
        });
        const fs::path report = root_ / "Lease v5 with earlier versions.pdf";
        type_into_save_dialog(QString::fromStdString(report.string()), "reports-earlier-save-dialog.png");
        const kit::Notification saved{kit::NotificationKind::Success, "PDF report saved to " + report.string()};
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(window, saved); }, 60000)) << notices(window);
        shoot_screen("reports-earlier-saved.png");
        shoot_pages(report, "reports-earlier-page");

        // The first change tagged Pricing on its card, then the memo as Word, named without extension.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        ASSERT_EQ(state.current_change, 0u);
        // The card comes up with the current change: clicked once it is laid out.
        QPushButton* pricing = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pricing = window.findChild<QPushButton*>("tag1");
                return pricing && pricing->isVisible();
            },
            5000));
        QTest::qWait(300);
        ASSERT_EQ(pricing->text(), "Pricing");
        click_at(pricing, pricing->rect().center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.findChild<QPushButton*>("tag1")->toolTip().startsWith("Remove the tag Pricing"); },
            5000));
        with_menu(save_menu, [&] {
            if (!choose("Key changes memo", false)) return;
            shoot_screen("reports-memo-menu.png");
            choose_in_submenu("Key changes memo", "Export Word\u2026");
        });
        type_into_save_dialog(QString::fromStdString((root_ / "Memo for the client").string()),
                              "reports-memo-save-dialog.png");
        const fs::path memo = root_ / "Memo for the client.docx";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const kit::Notification& notice : window.root()->notifications())
                    if (notice.text.starts_with("Key changes memo saved to " + memo.string())) return true;
                return false;
            },
            60000))
            << notices(window);
        EXPECT_TRUE(fs::exists(memo));
        shoot_screen("reports-memo-saved.png");
        // The Word files and PDFs stay in the shots folder, for a person to open.
        std::error_code ignored;
        fs::copy_file(memo, shots_ / "reports-memo.docx", fs::copy_options::overwrite_existing, ignored);
        fs::copy_file(report, shots_ / "reports-earlier.pdf", fs::copy_options::overwrite_existing, ignored);

        // The same memo as PDF, its pages as pictures.
        with_menu(save_menu, [&] {
            if (!choose("Key changes memo", false)) return;
            choose_in_submenu("Key changes memo", "Export PDF\u2026");
        });
        const fs::path memo_pdf = root_ / "Memo for the client.pdf";
        type_into_save_dialog(QString::fromStdString(memo_pdf.string()), "reports-memo-pdf-save-dialog.png");
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(memo_pdf); }, 60000)) << notices(window);
        QTest::qWait(300);
        shoot_pages(memo_pdf, "reports-memo-page");

        // The documents report from the project menu of the pane's header.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* project_menu = window.findChild<QPushButton*>("project-menu");
        ASSERT_TRUE(project_menu && project_menu->isVisible());
        with_menu(project_menu, [&] {
            if (!choose("Export PDF of documents", false)) return;
            shoot_screen("reports-documents-menu.png");
            choose_in_submenu("Export PDF of documents", "Export PDF\u2026");
        });
        const fs::path documents = root_ / "Mill Lane documents.pdf";
        type_into_save_dialog(QString::fromStdString(documents.string()), "reports-documents-save-dialog.png");
        const kit::Notification documents_saved{kit::NotificationKind::Success,
                                                "PDF report of 1 document saved to " + documents.string()};
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(window, documents_saved); }, 60000)) << notices(window);
        shoot_screen("reports-documents-saved.png");
        shoot_pages(documents, "reports-documents-page");

        // A group made on the first change's card and an issue raised from
        // the group: the card shows the issue, marked as the group's.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        make_group(window, "Rent");
        auto* issue_menu = window.findChild<QPushButton*>("issue-menu");
        ASSERT_TRUE(issue_menu && issue_menu->isVisible());
        testing::click_menu_entry(issue_menu, "New issue from the group Rent");
        QPushButton* chip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                chip = window.findChild<QPushButton*>("issue-linked0");
                return chip && chip->isVisible();
            },
            10000));
        EXPECT_TRUE(chip->text().contains("(group)")) << chip->text().toStdString();
        shoot_screen("reports-card-group-issue.png");

        // The issues linked to the comparison, from the document menu.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const fs::path linked = root_ / "Linked issues.docx";
        save_table(window, save_menu, "Export issues list", linked, "Issues list", "reports-issues-linked-saved.png");

        // The whole matter's issues as a response to comments, from the issues tab's Export.
        auto* issues_export = window.findChild<QPushButton*>("issues-export");
        ASSERT_TRUE(issues_export && issues_export->isVisible());
        const fs::path response = root_ / "Response.docx";
        save_table(window, issues_export, "Response to comments (Word)", response, "Response to comments",
                   "reports-issues-response-saved.png");

        // v4 against v5, which no issue is linked to: its review's group is the table's row.
        set_slot_paths(view->state(), view->services(), matter / "Lease" / "Lease v4.docx",
                       matter / "Lease" / "Lease v5.docx");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return state.comparison.kind == ComparisonState::Kind::Done && state.shown_view &&
                       state.comparison.done->request.original.filename() == "Lease v4.docx";
            },
            60000));
        view->refresh();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        ASSERT_EQ(state.current_change, 0u);
        make_group(window, "Rent terms");
        const fs::path groups = root_ / "Groups.docx";
        save_table(window, save_menu, "Export issues list", groups, "Issues list", "reports-issues-groups-saved.png");

        // The change declined on its card, then our turn: the working copy becomes v6.
        auto* decline = window.findChild<QPushButton*>("decline-change");
        ASSERT_TRUE(decline && decline->isVisible());
        click_at(decline, decline->rect().center());
        QPushButton* turn = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                turn = window.findChild<QPushButton*>("start-turn");
                return turn && turn->isVisible() && turn->isEnabled();
            },
            5000));
        click_at(turn, turn->rect().center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const kit::Notification& notice : window.root()->notifications())
                    if (notice.text.starts_with("Lease \u00b7 v6 Working copy added: ")) return true;
                return false;
            },
            60000))
            << notices(window);
        const fs::path copy = matter / "Lease" / "Lease v5 - working copy.docx";
        EXPECT_TRUE(fs::exists(copy));
        shoot_screen("reports-turn-saved.png");
        for (const auto& [written, name] :
             {std::pair{linked, "reports-issues-linked.docx"}, std::pair{response, "reports-issues-response.docx"},
              std::pair{groups, "reports-issues-groups.docx"}, std::pair{copy, "reports-turn-working-copy.docx"}})
            fs::copy_file(written, shots_ / name, fs::copy_options::overwrite_existing, ignored);
    }();

    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    release_instance_socket(instance);
}

}  // namespace
}  // namespace vantorel
