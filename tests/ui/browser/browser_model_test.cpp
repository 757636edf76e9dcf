/*
 * Checks the text and the panel model behind the folder pane without making a widget. A
 * FolderBrowser holds the folder, its listing and the sort order; browser_panel_model turns it,
 * with the two compared documents and today's date, into a plain value that is compared field by
 * field. The input points at the browser, so a test changes the browser and builds the model again
 * to see the effect. Tests that need only state set the folder directly, while those that need
 * rows write files under root_ and have set_browser_folder read them.
 */
#include "ui/features/browser/browser_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ui/features/browser/entry_text.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Today is passed in, not read from the clock, so the cases stay fixed. The same date gives the
// time, the same year gives day and month, and another year gives the full date, a later one too:
// 2027-01-01 is only fifteen days ahead.
TEST(BrowserEntryText, TheShortTimeTodayThisYearAndBefore) {
    const LocalDateTime today{2026, 12, 17, 11, 30};
    struct Case {
        LocalDateTime modified;
        const char* text;
    };
    // The calendar day decides, not the hours passed: 23:59 on 16 December is under twelve hours
    // before 11:30 on the 17th, yet it reads "16 Dec". A time later today, 14:05, still reads as a
    // time.
    const Case cases[] = {
        {{2026, 12, 17, 14, 5}, "14:05"},   {{2026, 12, 17, 0, 0}, "00:00"},     {{2026, 3, 5, 14, 5}, "5 Mar"},
        {{2026, 12, 16, 23, 59}, "16 Dec"}, {{2024, 3, 5, 14, 5}, "2024-03-05"}, {{2027, 1, 1, 9, 0}, "2027-01-01"},
    };
    for (const Case& c : cases) EXPECT_EQ(browser_modified_text(c.modified, today), c.text) << c.text;
    EXPECT_EQ(browser_modified_stamp({2024, 3, 5, 9, 7}), "2024-03-05 09:07");
}

// The tooltip grows by lines: the name, then the modified time if there is one, then the click
// help if the last argument asks for it.
TEST(BrowserEntryText, TooltipsSayWhenAndHowAClickFillsTheSlots) {
    EXPECT_EQ(browser_entry_tooltip("Archive", std::nullopt, false), "Archive");
    EXPECT_EQ(browser_entry_tooltip("Archive", LocalDateTime{2024, 3, 5, 9, 7}, false),
              "Archive\nModified 2024-03-05 09:07");
    // The name is cut off so that the help is compared alone, with the newline that separates the
    // two.
    const std::string document = browser_entry_tooltip("Lease.docx", std::nullopt, true);
    const std::string how = document.substr(std::string("Lease.docx").size());
    EXPECT_EQ(how,
              "\nClick to compare: it fills the empty slot, then replaces the revised document. Shift+click makes it "
              "the original.");
    EXPECT_EQ(how.size(), 114u);
}

TEST(BrowserEntryText, FileTimesAreShownInLocalTime) {
    testing::Environment tz(std::map<std::string, std::optional<std::string>>{{"TZ", "UTC"}});
    // The C library keeps the zone it has read, so without this call the conversion could still
    // use the zone from before TZ changed.
    tzset();
    // 2024-03-05 09:07:30 UTC.
    const auto when = std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + std::chrono::hours(9) +
                      std::chrono::minutes(7) + std::chrono::seconds(30);
    EXPECT_EQ(local_date_time(std::chrono::system_clock::time_point(when)), (LocalDateTime{2024, 3, 5, 9, 7}));
    // The file clock may count from another epoch than the system clock, so the same instant has
    // to be converted before its parts are taken. The 30 seconds are dropped in both cases.
    EXPECT_EQ(local_date_time(std::chrono::file_clock::from_sys(when)), (LocalDateTime{2024, 3, 5, 9, 7}));
}

// Joins each row's id and name, so that one comparison checks the order, the numbering and the
// names together.
std::vector<std::string> ids(const BrowserPanelModel& model) {
    std::vector<std::string> out;
    for (const BrowserRowModel& row : model.rows) out.push_back(row.id + " " + row.name);
    return out;
}

TEST(BrowserPanel, WithoutAFolderItOffersOne) {
    FolderBrowser browser;
    // The input's fields are the browser, the original, the revised document, whether a comparison
    // runs, and today. With no folder set, only the first matters here.
    const BrowserPanelModel model = browser_panel_model({&browser, {}, {}, false, {}});
    EXPECT_EQ(model.caption, "Folder");
    ASSERT_EQ(model.header.size(), 5u);
    // Up and refresh act on the present folder and are disabled without one. The other three need
    // no folder.
    const std::vector<BrowserButtonModel> header = {
        {"browser-up", "icons/arrow-up.svg", "Up one folder", false},
        {"browser-choose", "icons/folder-open.svg", "Choose a folder\u2026", true},
        {"browser-refresh", "icons/refresh-cw.svg", "Read the folder again", false},
        {"browser-project", "icons/briefcase.svg",
         "Projects: keep a matter's documents and every version of each together", true},
        {"browser-close", "icons/panel-left-close.svg", "Hide the folder pane (Ctrl+B)", true},
    };
    EXPECT_EQ(model.header, header);
    EXPECT_EQ(model.folder_name, "No folder");
    EXPECT_FALSE(model.folder_name_tooltip);
    EXPECT_EQ(model.folder_path, "");
    EXPECT_FALSE(model.folder_path_tooltip);
    EXPECT_TRUE(model.sort_row.empty());
    EXPECT_TRUE(model.rows.empty());
    // The empty text speaks of a folder that lists no documents. Without a folder the hint takes
    // that part.
    EXPECT_FALSE(model.empty_text);
    EXPECT_EQ(model.hint, "Pick a document, or a folder, and its .docx and .pptx files are listed here.");
    EXPECT_EQ(model.choose_empty_label, "Choose folder\u2026");
}

// The icon shows the order in force, and the tooltip names the order the next click would set, so
// the two point opposite ways.
TEST(BrowserPanel, TheSortButtonsSayWhatAClickSets) {
    FolderBrowser browser;
    browser.folder = fs::path("/matter/Deals");
    // Builds the model afresh at each call, so every change of the sort below is seen without a
    // new input.
    const auto row = [&] { return browser_panel_model({&browser, {}, {}, false, {}}).sort_row; };
    // Name ascending, as a window starts.
    std::vector<SortButtonModel> buttons = row();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], (SortButtonModel{"browser-sort-name", "Name", BrowserKey::Name, "icons/arrow-up.svg",
                                           "Sort by name, Z to A"}));
    EXPECT_EQ(buttons[1], (SortButtonModel{"browser-sort-modified", "Modified", BrowserKey::Modified, std::nullopt,
                                           "Sort by date modified, newest first"}));
    // A new key starts in its own direction, newest first for Modified. Setting the same key again
    // reverses it.
    set_browser_sort(browser, BrowserKey::Modified);
    buttons = row();
    EXPECT_EQ(buttons[0].icon, std::nullopt);
    EXPECT_EQ(buttons[0].tooltip, "Sort by name, A to Z");
    EXPECT_EQ(buttons[1].icon, "icons/arrow-down.svg");
    EXPECT_EQ(buttons[1].tooltip, "Sort by date modified, oldest first");
    set_browser_sort(browser, BrowserKey::Modified);
    EXPECT_EQ(row()[1].tooltip, "Sort by date modified, newest first");
    // The first call returns to Name from A to Z and the second reverses it, so the tooltip then
    // offers A to Z again.
    set_browser_sort(browser, BrowserKey::Name);
    set_browser_sort(browser, BrowserKey::Name);
    EXPECT_EQ(row()[0].icon, "icons/arrow-down.svg");
    EXPECT_EQ(row()[0].tooltip, "Sort by name, A to Z");
}

class BrowserPanelFolder : public testing::FolderTest {};

TEST_F(BrowserPanelFolder, RowsMarkTheSlotsAndShowTimesOnlyByModified) {
    // The files hold a single letter, so they can be listed only by name, not by being readable
    // documents.
    for (const char* name : {"Lease v1.docx", "Lease v2.docx", "Deck.pptx"}) write(root_ / name, "x");
    fs::create_directories(root_ / "Archive");
    FolderBrowser browser;
    set_browser_folder(browser, root_);
    // The files have just been written, so the real date is needed for their times to count as
    // today's.
    const LocalDateTime today = local_date_time(std::chrono::system_clock::now());
    // Version 2 is the original and version 1 the revised document, so the badges below can come
    // only from the paths in the input.
    BrowserPanelInput input{&browser, root_ / "Lease v2.docx", root_ / "Lease v1.docx", false, today};
    BrowserPanelModel model = browser_panel_model(input);
    EXPECT_EQ(model.folder_name, root_.filename().string());
    EXPECT_EQ(model.folder_name_tooltip, root_.filename().string());
    EXPECT_EQ(model.folder_path, root_.string());
    EXPECT_EQ(model.sort_caption, "Sort by");
    // Folders come before documents, and each kind is numbered from 0 in the sorted order, not in
    // the order of writing.
    EXPECT_EQ(ids(model), (std::vector<std::string>{"folder-0 Archive", "document-0 Deck.pptx",
                                                    "document-1 Lease v1.docx", "document-2 Lease v2.docx"}));
    EXPECT_FALSE(model.empty_text);
    const BrowserRowModel& folder = model.rows[0];
    EXPECT_TRUE(folder.folder);
    EXPECT_TRUE(folder.chevron);
    EXPECT_EQ(folder.icon, "icons/folder.svg");
    EXPECT_EQ(folder.badge, std::nullopt);
    EXPECT_EQ(model.rows[1].slot, RowSlot::None);
    EXPECT_EQ(model.rows[1].icon, "icons/file-text.svg");
    EXPECT_EQ(model.rows[2].slot, RowSlot::Revised);
    EXPECT_EQ(model.rows[2].badge, "Revised");
    EXPECT_EQ(model.rows[3].badge, "Original");
    // Only the first line is compared, because the next one holds the time of writing.
    EXPECT_EQ(model.rows[3].tooltip.substr(0, model.rows[3].tooltip.find('\n')), "Lease v2.docx (Original)");
    for (const BrowserRowModel& row : model.rows) {
        EXPECT_EQ(row.modified_text, std::nullopt) << row.name;
        EXPECT_TRUE(row.active);
        EXPECT_NE(row.tooltip.find("\nModified "), std::string::npos);
    }
    // By time a file changed today shows the time of day only; while a
    // comparison runs the documents are inactive, the folders not.
    set_browser_sort(browser, BrowserKey::Modified);
    input.comparison_running = true;
    model = browser_panel_model(input);
    for (const BrowserRowModel& row : model.rows) {
        ASSERT_TRUE(row.modified_text) << row.name;
        // The time of writing is not known beforehand, so only the length is checked: "14:05" has
        // five characters.
        EXPECT_EQ(row.modified_text->size(), 5u) << *row.modified_text;
        EXPECT_EQ(row.active, row.folder) << row.name;
    }
}

TEST_F(BrowserPanelFolder, EmptyFoldersAndErrorsSayWhy) {
    fs::create_directories(root_ / "Only folders" / "Inner");
    FolderBrowser browser;
    set_browser_folder(browser, root_ / "Only folders");
    BrowserPanelModel model = browser_panel_model({&browser, {}, {}, false, {}});
    EXPECT_EQ(ids(model), (std::vector<std::string>{"folder-0 Inner"}));
    // The empty text depends on the documents, not on the rows: the subfolder is listed and the
    // text still appears.
    EXPECT_EQ(model.empty_text, "No .docx or .pptx files in this folder.");
    set_browser_folder(browser, root_ / "Only folders" / "Inner");
    model = browser_panel_model({&browser, {}, {}, false, {}});
    EXPECT_TRUE(model.rows.empty());
    EXPECT_EQ(model.empty_text, "No .docx or .pptx files in this folder.");
    EXPECT_EQ(model.sort_row.size(), 2u);

    // This folder was never made, so reading it fails. The error then replaces the empty text,
    // although there are no documents either.
    set_browser_folder(browser, root_ / "gone");
    model = browser_panel_model({&browser, {}, {}, false, {}});
    ASSERT_TRUE(model.error);
    EXPECT_EQ(*model.error, "The folder could not be read: " + *browser.listing.error);
    EXPECT_FALSE(model.empty_text);
    // The header and sort row stay usable.
    EXPECT_TRUE(model.header[0].enabled);
    EXPECT_TRUE(model.header[2].enabled);
    EXPECT_EQ(model.sort_row.size(), 2u);

    // At a root the name is the whole path and there is no way up.
    browser.folder = fs::path("/");
    // The folder is set without reading it, so the old error stays in the listing. Only the name
    // and the header are checked.
    model = browser_panel_model({&browser, {}, {}, false, {}});
    EXPECT_EQ(model.folder_name, "/");
    EXPECT_FALSE(model.header[0].enabled);
}

// The first argument wins over the other two. Without it, the third hides the pane even when the
// second asks for the project.
TEST(SidePanel, WhatTheBodyShows) {
    EXPECT_EQ(side_panel(true, true, false), SidePanel::Settings);
    EXPECT_EQ(side_panel(true, false, true), SidePanel::Settings);
    EXPECT_EQ(side_panel(false, true, false), SidePanel::Project);
    EXPECT_EQ(side_panel(false, false, false), SidePanel::Folder);
    EXPECT_EQ(side_panel(false, true, true), SidePanel::None);
    EXPECT_EQ(side_panel_id(SidePanel::Project), "project-pane");
    EXPECT_EQ(resize_handle_id(SidePanel::Project), "project-resize");
    EXPECT_EQ(side_panel_id(SidePanel::Folder), "browser");
    EXPECT_EQ(resize_handle_id(SidePanel::Folder), "browser-resize");
}

TEST(SlotOfPath, PathsCompareByTheirParts) {
    const fs::path original = "/m/Lease v1.docx";
    const fs::path revised = "/m/Lease v2.docx";
    EXPECT_EQ(slot_of_path(original, revised, "/m//Lease v1.docx"), RowSlot::Original);
    // Comparing the paths with == would not match here, since std::filesystem keeps "." as a part
    // of its own. A doubled separator makes no extra part, but letter case counts.
    EXPECT_EQ(slot_of_path(original, revised, "/m/./Lease v2.docx"), RowSlot::Revised);
    EXPECT_EQ(slot_of_path(original, revised, "/m/lease v2.docx"), RowSlot::None);
    // An empty slot matches no path.
    EXPECT_EQ(slot_of_path(std::nullopt, std::nullopt, "/m/Lease v1.docx"), RowSlot::None);
}

}  // namespace
}  // namespace vantorel
