/*
 * Builds window states by plain function calls and checks what they hold, with no real window
 * behind them. build_app_view makes a WindowState from the launch documents and
 * apply_instance_request changes it afterwards; both act through the Services of a FakeWindow,
 * whose notifications, queued jobs and redraw count are then read back. The other tests call
 * helpers for slot names, key bindings and icons, which take their input directly and need no
 * fake.
 */
#include "ui/app/assembly/window_start.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/window_views/toolbar.h"

#include <gtest/gtest.h>

#include <QSvgRenderer>

#include "fake_services.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Documents go in one after another: the first to Original, the next to Revised, and a further one
// replaces the revised document. With a, b and c, c takes the place of b, so a and c remain and
// next_slot is empty.
TEST(LaunchDocuments, FillTheSlotsInOrder) {
    testing::FakeWindow window;
    const Services services = window.services();
    WindowState none = build_app_view({}, std::nullopt, services);
    EXPECT_FALSE(none.original_path);
    EXPECT_EQ(none.next_slot, Slot::Original);

    WindowState one = build_app_view({"/m/a.docx"}, std::nullopt, services);
    EXPECT_EQ(one.original_path, fs::path("/m/a.docx"));
    EXPECT_FALSE(one.revised_path);
    EXPECT_EQ(one.next_slot, Slot::Revised);

    WindowState three = build_app_view({"/m/a.docx", "/m/b.docx", "/m/c.docx"}, std::nullopt, services);
    EXPECT_EQ(three.original_path, fs::path("/m/a.docx"));
    EXPECT_EQ(three.revised_path, fs::path("/m/c.docx"));
    EXPECT_FALSE(three.next_slot);

    // One fake serves the three launches above, so this covers them together: unlike a second
    // launch, filling slots at start gives no notification.
    EXPECT_TRUE(window.shown.empty());
    EXPECT_TRUE(window.jobs.empty());  // documents that do not exist are not compared

    // The second argument opens one document on its own. It takes the original slot, and next_slot
    // is empty even though Revised is unfilled. The list was empty until here, so the warning
    // comes from this call.
    WindowState review = build_app_view({}, fs::path("/m/r.docx"), services);
    EXPECT_EQ(review.original_path, fs::path("/m/r.docx"));
    EXPECT_FALSE(review.revised_path);
    EXPECT_FALSE(review.next_slot);
    EXPECT_EQ(window.shown, (std::vector<kit::Notification>{
                                {kit::NotificationKind::Warning, "Choose one Word document to review on its own"}}));
}

TEST(SecondLaunch, EachDocumentFillsTheNextSlotWithANotification) {
    testing::FakeWindow window;
    const Services services = window.services();
    WindowState view = build_app_view({}, std::nullopt, services);
    std::vector<kit::Notification>& shown = window.shown;
    // Building the view may redraw too; starting from zero leaves only the requests below in the
    // count.
    window.redraws = 0;
    int& redraws = window.redraws;
    // An activation and an empty list of documents fill no slot, show nothing and add no redraw to
    // the total checked at the end.
    apply_instance_request(view, services, InstanceRequest::activate());
    apply_instance_request(view, services, InstanceRequest::add({}));
    EXPECT_TRUE(shown.empty());
    apply_instance_request(view, services, InstanceRequest::add({"/m/a.docx", "/m/b.docx", "/m/c.docx"}));
    EXPECT_EQ(view.original_path, fs::path("/m/a.docx"));
    EXPECT_EQ(view.revised_path, fs::path("/m/c.docx"));
    EXPECT_FALSE(view.next_slot);
    // Each document is announced, even b, which c replaces within the same request.
    EXPECT_EQ(shown, (std::vector<kit::Notification>{{kit::NotificationKind::Info, "Added as the original document"},
                                                     {kit::NotificationKind::Info, "Added as the revised document"},
                                                     {kit::NotificationKind::Info, "Added as the revised document"}}));
    EXPECT_EQ(redraws, 2);  // the next slot's move and the drop itself, once for the request
}

TEST(SlotRows, NameTooltipAndTheEmptyText) {
    WindowState view;
    view.original_path = fs::path("/m/Lease v2.docx");
    // A path ending in a slash has an empty filename(), so the row counts as empty although the
    // slot holds a value. The tooltip still shows that path; only after the reset below does its
    // first line go.
    view.revised_path = fs::path("/m/");
    const SlotRowModel original = slot_row_model(view, Slot::Original);
    EXPECT_EQ(original.id, "name-original");
    EXPECT_EQ(original.label, "Original");
    EXPECT_EQ(original.name, "Lease v2.docx");
    EXPECT_EQ(original.tooltip, "/m/Lease v2.docx\nClick to type or paste a path");
    EXPECT_FALSE(original.empty);
    const SlotRowModel revised = slot_row_model(view, Slot::Revised);
    EXPECT_EQ(revised.name, "No document");  // a path without a file name
    EXPECT_EQ(revised.tooltip, "/m/\nClick to type or paste a path");
    EXPECT_TRUE(revised.empty);
    view.revised_path.reset();
    EXPECT_EQ(slot_row_model(view, Slot::Revised).tooltip, "Click to type or paste a path");

    // Two files of one name: enough of their folders to tell them apart.
    view.original_path = fs::path("/m/Offer/Lease.docx");
    view.revised_path = fs::path("/m/Draft/Lease.docx");
    // The row of one slot depends on the document in the other, so changing either path can change
    // both names.
    EXPECT_EQ(slot_row_model(view, Slot::Original).name, "Offer/Lease.docx");
    EXPECT_EQ(slot_row_model(view, Slot::Revised).name, "Draft/Lease.docx");
    const struct {
        const char* path;
        const char* other;
        const char* shown;
    } cases[] = {
        {"/m/Offer/Lease.docx", "/m/Offer/Lease v2.docx", "Lease.docx"},
        {"/m/Offer/Lease.docx", "/m/Offer/Lease.docx", "Lease.docx"},  // the same file twice
        {"/a/Deal/Sent/Lease.docx", "/b/Deal/Sent/Lease.docx", "a/Deal/Sent/Lease.docx"},
        {"/Deal/Lease.docx", "/x/Deal/Lease.docx", "/Deal/Lease.docx"},
        {"/x/Deal/Lease.docx", "/Deal/Lease.docx", "x/Deal/Lease.docx"},
    };
    // Parent folders are added from the right until the two paths differ: Sent and Deal agree in
    // the third case, so the name reaches back to a and b. Different file names, or equal paths,
    // need no folder. A path that runs out of folders shows its root, as "/Deal/Lease.docx" does.
    for (const auto& c : cases) EXPECT_EQ(slot_file_name(c.path, fs::path(c.other)), c.shown) << c.path;
    EXPECT_EQ(slot_file_name("/m/Lease.docx", std::nullopt), "Lease.docx");
}

TEST(KeyMap, EveryBindingWithCtrlAndCmdButTheAltOnes) {
    const std::vector<kit::KeyBinding> bindings = compare_key_bindings();
    // Keys, action name and context must all match, and a count of exactly 1 finds a doubled
    // binding as well as a missing one.
    const auto count = [&](const std::string& keys, const std::string& action, const char* context) {
        return std::count_if(bindings.begin(), bindings.end(), [&](const kit::KeyBinding& b) {
            return b.keystrokes == keys && b.action.name == action && b.context == context;
        });
    };
    for (const auto& [keys, action] : std::vector<std::pair<std::string, std::string>>{
             {"enter", "RunCompare"},
             {"s", "SaveRedline"},
             {",", "OpenSettings"},
             {"b", "ToggleBrowser"},
             {"o", "OpenProject"},
             {"shift-n", "NewProject"},
             {"r", "ToggleReviewed"},
             {"shift-a", "AcceptChange"},
             {"shift-d", "DeclineChange"},
             {"alt-m", "CommentOnSelection"},
             {"alt-up", "PreviousComment"},
             {"alt-down", "NextComment"},
         }) {
        EXPECT_EQ(count("ctrl-" + keys, "compare_window::" + action, "CompareWindow"), 1) << keys;
        EXPECT_EQ(count("cmd-" + keys, "compare_window::" + action, "CompareWindow"), 1) << keys;
    }
    // The action's argument counts from zero: cmd-1 carries 0 and cmd-9 carries 8.
    for (int i = 1; i <= 9; ++i) {
        const auto tag = std::find_if(bindings.begin(), bindings.end(), [&](const kit::KeyBinding& b) {
            return b.keystrokes == "cmd-" + std::to_string(i);
        });
        // Must be fatal, because the next line dereferences the iterator.
        ASSERT_NE(tag, bindings.end());
        EXPECT_EQ(tag->action, (kit::Action{"compare_window::ToggleTag", i - 1}));
    }
    // Without ctrl or cmd the arrows step through changes; the rows above bind the same keys with
    // them to the comments.
    EXPECT_EQ(count("alt-up", "compare_window::PreviousChange", "CompareWindow"), 1);
    EXPECT_EQ(count("alt-down", "compare_window::NextChange", "CompareWindow"), 1);
    EXPECT_EQ(count("escape", "compare_window::CloseSettings", "SettingsPage"), 1);
    // Twelve actions and nine digits, each bound twice, plus alt-up, alt-down and escape make 45.
    // The total catches a binding that no lookup above names.
    EXPECT_EQ(bindings.size(), 2u * (12 + 9) + 3);
    for (const kit::KeyBinding& binding : bindings)
        EXPECT_TRUE(kit::portable_keystroke(binding.keystrokes)) << binding.keystrokes;
}

TEST(KeyMap, InstalledRowByRowThenEscapeThenTheDigits) {
    const std::vector<kit::KeyBinding> bindings = compare_key_bindings();
    // Two alt keys and twelve pairs make the first 26, then escape, then nine pairs of digits.
    // Fatal, since fixed indexes are read below.
    ASSERT_EQ(bindings.size(), 26u + 1 + 18);
    std::vector<std::string> first;
    for (std::size_t i = 0; i < 26; ++i) first.push_back(bindings[i].keystrokes);
    EXPECT_EQ(first, (std::vector<std::string>{
                         "alt-down",     "alt-up",     "ctrl-alt-down", "cmd-alt-down", "ctrl-alt-up",  "cmd-alt-up",
                         "ctrl-alt-m",   "cmd-alt-m",  "ctrl-enter",    "cmd-enter",    "ctrl-s",       "cmd-s",
                         "ctrl-r",       "cmd-r",      "ctrl-shift-a",  "cmd-shift-a",  "ctrl-shift-d", "cmd-shift-d",
                         "ctrl-b",       "cmd-b",      "ctrl-,",        "cmd-,",        "ctrl-o",       "cmd-o",
                         "ctrl-shift-n", "cmd-shift-n"}));
    EXPECT_EQ(bindings[26],
              (kit::KeyBinding{"escape", {"compare_window::CloseSettings", std::nullopt}, "SettingsPage"}));
    for (int digit = 1; digit <= 9; ++digit) {
        const kit::Action tag{"compare_window::ToggleTag", digit - 1};
        // Digit 1 sits at 27 and 28, digit 9 at 43 and 44, the last two of the 45, with ctrl
        // before cmd.
        const std::size_t at = 27 + 2 * static_cast<std::size_t>(digit - 1);
        EXPECT_EQ(bindings[at], (kit::KeyBinding{"ctrl-" + std::to_string(digit), tag, "CompareWindow"}));
        EXPECT_EQ(bindings[at + 1], (kit::KeyBinding{"cmd-" + std::to_string(digit), tag, "CompareWindow"}));
    }
}

TEST(Icons, TheProgramsOwnThenTheLibrarys) {
    const IconAssets assets;
    for (const char* path : {"icons/tag.svg", "icons/flag.svg", "icons/briefcase.svg", "icons/file-plus.svg",
                             "icons/folder-plus.svg", "icons/message-square.svg", "icons/arrow-left-right.svg",
                             "icons/git-compare-arrows.svg", "icons/trash.svg"}) {
        const Result<std::optional<std::string>> loaded = assets.load(path);
        // Two layers are checked before the double dereference: the Result may hold an error, and
        // the optional inside may be empty for an unknown icon.
        ASSERT_TRUE(loaded && *loaded) << path;
        const std::string& svg = **loaded;
        EXPECT_NE(svg.find("viewBox=\"0 0 24 24\""), std::string::npos) << path;
        // Checked as text, because the renderer would also accept an icon with a fixed colour,
        // which could not follow the colour of the text around it.
        EXPECT_NE(svg.find("stroke=\"currentColor\""), std::string::npos) << path;
        QSvgRenderer renderer(QByteArray::fromStdString(svg));
        EXPECT_TRUE(renderer.isValid()) << path;
    }
    // An empty path, like the unknown name below, is an empty value and not an error.
    EXPECT_EQ(assets.load("").value(), std::nullopt);
    EXPECT_TRUE(assets.load("icons/info.svg").value());
    EXPECT_EQ(assets.load("icons/no-such-icon.svg").value(), std::nullopt);
}

}  // namespace
}  // namespace vantorel
