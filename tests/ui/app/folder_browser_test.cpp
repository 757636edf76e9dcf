/*
 * Exercises the folder browser's functions on a plain FolderBrowser value, with no window, against
 * real files in a temporary tree that the fixture builds afresh for each test. Choosing a folder,
 * sorting, refreshing or going up changes the browser in place, and the tests then compare its
 * folder, sort and listing. With no read_folder callback the listing is ready when the call
 * returns. With one, the call starts a numbered read, and the rows arrive later through
 * finish_folder_read, which accepts or drops them by that number. Sorting hand-made entries and
 * resizing the side panel need no files at all.
 */
#include "ui/window/compare_window/folder_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Keeps the order of the entries, so comparing the result checks the sorting as well as which
// entries were listed.
std::vector<std::string> names(const std::vector<BrowserEntry>& entries) {
    std::vector<std::string> out;
    for (const BrowserEntry& entry : entries) out.push_back(entry.name);
    return out;
}

using Names = std::vector<std::string>;

// Of the eleven files written here, four count as documents: the three drafts and Offer.PPTX. The
// others each miss by one trait, such as a leading dot, the "~$" prefix or a near-miss extension,
// so a filter that is too loose changes the expected names and the count of 4.
class BrowserListingTest : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        folder_ = root_ / "Matter";
        // Nothing has created folder_ yet, so this relies on write making the missing parent
        // folders.
        for (const char* name : {"Draft 10.docx", "Draft 2.docx", "draft 1.docx", "~$Draft 2.docx", ".backup.docx",
                                 "notes.txt", "Offer.PPTX", "a.docx.bak", "a.docm", ".docx", "x.docxx"})
            write(folder_ / name, "x");
        fs::create_directories(folder_ / "Archive");
        fs::create_directories(folder_ / "Drafts.docx");  // a folder, whatever its name
        fs::create_directories(folder_ / ".git");
        fs::create_directories(root_ / "Elsewhere");
        fs::create_directory_symlink(root_ / "Elsewhere", folder_ / "Link to elsewhere");
        // The target is never created, so the name looks like a document while the link leads
        // nowhere.
        fs::create_symlink(folder_ / "missing.docx", folder_ / "broken.docx");
    }

    fs::path folder_;
};

TEST_F(BrowserListingTest, FoldersFirstThenDocumentsInNaturalOrder) {
    FolderBrowser browser;
    set_browser_folder(browser, folder_);
    EXPECT_EQ(browser.folder, folder_);
    EXPECT_FALSE(browser.listing.error);
    // A link to a folder is no sub-folder, and a broken link no document.
    EXPECT_EQ(names(browser.listing.subfolders), (Names{"Archive", "Drafts.docx"}));
    // Natural order compares runs of digits as numbers, so 2 comes before 10, where plain text
    // order would put "10" first. Case is ignored both in the names ("draft 1" before "Draft 2")
    // and in the extension (".PPTX").
    EXPECT_EQ(names(browser.listing.documents), (Names{"draft 1.docx", "Draft 2.docx", "Draft 10.docx", "Offer.PPTX"}));
    EXPECT_EQ(browser.listing.documents.front().path, folder_ / "draft 1.docx");
    EXPECT_TRUE(browser.listing.documents.front().modified);

    // A new browser sorts by name ascending, so choosing the same key flips it to descending, and
    // the sub-folders turn round with the documents.
    set_browser_sort(browser, BrowserKey::Name);
    EXPECT_EQ(browser.sort, (BrowserSort{BrowserKey::Name, true}));
    EXPECT_EQ(names(browser.listing.documents), (Names{"Offer.PPTX", "Draft 10.docx", "Draft 2.docx", "draft 1.docx"}));
    EXPECT_EQ(names(browser.listing.subfolders), (Names{"Drafts.docx", "Archive"}));
}

TEST_F(BrowserListingTest, SortClicksAndTheTimesOrder) {
    const auto now = fs::file_time_type::clock::now();
    const std::pair<const char*, int> minutes[] = {
        {"Draft 10.docx", -30}, {"Draft 2.docx", 0}, {"draft 1.docx", 0}, {"Offer.PPTX", -90}};
    // The times must be set before the folder is read, because the entries carry the time found
    // then. The two drafts at offset 0 get exactly the same time, which makes them the tie.
    for (const auto& [name, offset] : minutes) fs::last_write_time(folder_ / name, now + std::chrono::minutes(offset));
    FolderBrowser browser;
    set_browser_folder(browser, folder_);
    struct Click {
        BrowserKey key;
        BrowserSort sort;
        Names documents;
    };
    // The clicks build on each other, so their order matters. A repeated key flips the direction,
    // while a new key begins with its own: Modified with the newest first, Name from A to Z. The
    // last click therefore gives ascending names although the first one left them descending.
    const Click clicks[] = {
        {BrowserKey::Name, {BrowserKey::Name, true}, {"Offer.PPTX", "Draft 10.docx", "Draft 2.docx", "draft 1.docx"}},
        // Newest first; equal times by name, never reversed.
        {BrowserKey::Modified,
         {BrowserKey::Modified, true},
         {"draft 1.docx", "Draft 2.docx", "Draft 10.docx", "Offer.PPTX"}},
        {BrowserKey::Modified,
         {BrowserKey::Modified, false},
         {"Offer.PPTX", "Draft 10.docx", "draft 1.docx", "Draft 2.docx"}},
        {BrowserKey::Name, {BrowserKey::Name, false}, {"draft 1.docx", "Draft 2.docx", "Draft 10.docx", "Offer.PPTX"}},
    };
    for (const Click& click : clicks) {
        // Files that appear meanwhile show only once the folder is read again.
        write(folder_ / "late.docx", "x");
        // Without a reader this reorders the rows already held, so late.docx, which is on the disk
        // at this moment, stays out of the result.
        set_browser_sort(browser, click.key);
        EXPECT_EQ(browser.sort, click.sort);
        EXPECT_EQ(names(browser.listing.documents), click.documents);
        fs::remove(folder_ / "late.docx");
    }
}

TEST(BrowserEntryOrder, EntriesWithoutATimeComeFirstAscendingAndLastDescending) {
    using Time = fs::file_time_type;
    BrowserListing listing;
    listing.documents = {{"b.docx", {}, Time(std::chrono::hours(2))},
                         {"untimed z.docx", {}, std::nullopt},
                         {"a.docx", {}, Time(std::chrono::hours(1))},
                         {"untimed a.docx", {}, std::nullopt}};
    // An entry without a time ranks below every real time, hence first here and last when
    // descending. The two untimed ones tie and fall back to their names, a before z in both
    // directions.
    sort_browser_listing(listing, {BrowserKey::Modified, false});
    EXPECT_EQ(names(listing.documents), (Names{"untimed a.docx", "untimed z.docx", "a.docx", "b.docx"}));
    sort_browser_listing(listing, {BrowserKey::Modified, true});
    EXPECT_EQ(names(listing.documents), (Names{"b.docx", "a.docx", "untimed a.docx", "untimed z.docx"}));
}

TEST_F(BrowserListingTest, AFolderThatCannotBeReadShowsItsErrorAndStaysShown) {
    FolderBrowser browser;
    set_browser_folder(browser, folder_);
    const fs::path missing = root_ / "Not yet";
    set_browser_folder(browser, missing);
    // The failed folder still becomes the current one, which lets a later refresh retry it.
    EXPECT_EQ(browser.folder, missing);
    ASSERT_TRUE(browser.listing.error);
    EXPECT_NE(browser.listing.error->find("No such file or directory (os error 2)"), std::string::npos)
        << *browser.listing.error;
    // The four rows of the folder shown before must not remain under the error.
    EXPECT_TRUE(browser.listing.documents.empty());
    // A file is no folder either.
    set_browser_folder(browser, folder_ / "notes.txt");
    ASSERT_TRUE(browser.listing.error);
    EXPECT_NE(browser.listing.error->find("Not a directory"), std::string::npos);
    // Read again once it is there; up still works from the error.
    set_browser_folder(browser, missing);
    write(missing / "Offer.docx", "x");
    refresh_browser(browser);
    EXPECT_FALSE(browser.listing.error);
    EXPECT_EQ(names(browser.listing.documents), (Names{"Offer.docx"}));
    EXPECT_TRUE(browser_up(browser));
    EXPECT_EQ(browser.folder, root_);
}

TEST_F(BrowserListingTest, FollowingTheDocumentsAndTheFilesWritten) {
    FolderBrowser browser;
    // With no folder shown there is nothing to go up from, and a document that does not exist does
    // not set one.
    EXPECT_FALSE(browser_up(browser));
    EXPECT_FALSE(show_folder_of(browser, folder_ / "missing.docx"));
    EXPECT_FALSE(browser.folder);
    EXPECT_TRUE(show_folder_of(browser, folder_ / "Draft 2.docx"));
    EXPECT_EQ(browser.folder, folder_);
    // The second document of the shown folder reads nothing again.
    write(folder_ / "new.docx", "x");
    EXPECT_FALSE(show_folder_of(browser, folder_ / "Draft 10.docx"));
    // new.docx is already on the disk, so a count of 4 proves that the folder was not read again.
    EXPECT_EQ(browser.listing.documents.size(), 4u);
    // A file written into the shown folder lists it again (written with
    // another separator form); one written elsewhere leaves the list.
    EXPECT_FALSE(refresh_folder_after_write(browser, root_ / "Elsewhere" / "x-redline.docx"));
    EXPECT_EQ(browser.listing.documents.size(), 4u);
    // The doubled separator makes the text differ from the shown folder's path, so the match
    // cannot be a plain comparison of strings.
    EXPECT_TRUE(refresh_after_write(browser, fs::path(folder_.string() + "//new.docx")));
    EXPECT_TRUE(refresh_folder_after_write(browser, folder_ / "new.docx"));
    EXPECT_EQ(browser.listing.documents.size(), 5u);
    // Another folder's document switches the folder.
    write(root_ / "Elsewhere" / "Other.docx", "x");
    EXPECT_TRUE(show_folder_of(browser, root_ / "Elsewhere" / "Other.docx"));
    EXPECT_EQ(names(browser.listing.documents), (Names{"Other.docx"}));

    // A root has no parent, nor has a bare name.
    browser.folder = fs::path("/");
    EXPECT_FALSE(browser_parent(browser));
    EXPECT_FALSE(browser_up(browser));
    EXPECT_EQ(browser.folder, fs::path("/"));
    browser.folder = fs::path("Matter");
    EXPECT_FALSE(browser_parent(browser));
}

TEST_F(BrowserListingTest, WithAReaderOnlyTheLastReadIsTakenInTheOrderShownNow) {
    struct Read {
        fs::path folder;
        BrowserSort sort;
        std::uint64_t number;
    };
    std::vector<Read> started;
    FolderBrowser browser;
    // Only records what was asked for, so the test decides when each read ends and in which order.
    browser.read_folder = [&](fs::path folder, BrowserSort sort, std::uint64_t number) {
        started.push_back({std::move(folder), sort, number});
    };
    // The disk is read here, at the end, with the folder and sort noted at the start. The result
    // is true when the browser takes the rows and false when a later read has replaced this one.
    const auto finish = [&](const Read& read) {
        return finish_folder_read(browser, read.number, read.sort, read_browser_folder(read.folder, read.sort));
    };
    set_browser_folder(browser, folder_);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(browser.folder, folder_);
    EXPECT_TRUE(browser.reading);
    EXPECT_TRUE(browser.listing.documents.empty());
    ASSERT_TRUE(finish(started[0]));
    EXPECT_FALSE(browser.reading);
    EXPECT_EQ(names(browser.listing.documents), (Names{"draft 1.docx", "Draft 2.docx", "Draft 10.docx", "Offer.PPTX"}));

    // The same folder read again keeps its rows meanwhile; another folder's go at once.
    refresh_browser(browser);
    EXPECT_EQ(browser.listing.documents.size(), 4u);
    set_browser_folder(browser, root_ / "Elsewhere");
    EXPECT_TRUE(browser.listing.documents.empty());
    // The earlier read ends last: it is dropped, and the browser still waits for its own.
    EXPECT_FALSE(finish(started[1]));
    EXPECT_TRUE(browser.reading);
    EXPECT_EQ(browser.folder, root_ / "Elsewhere");

    // A sort clicked while the folder is read applies to what comes.
    set_browser_folder(browser, folder_);
    set_browser_sort(browser, BrowserKey::Name);  // Z to A
    // Finishing the latest entry holds whether or not the click started a read of its own.
    ASSERT_TRUE(finish(started.back()));
    EXPECT_EQ(names(browser.listing.documents), (Names{"Offer.PPTX", "Draft 10.docx", "Draft 2.docx", "draft 1.docx"}));

    // A sort clicked once the rows are there: the reader sorts, the rows stay until it is done.
    const std::size_t reads = started.size();
    // The sort was descending, so this click flips it to ascending. The browser's sort changes at
    // once, but the rows keep the old order until the new read is finished.
    set_browser_sort(browser, BrowserKey::Name);  // A to Z
    ASSERT_EQ(started.size(), reads + 1);
    EXPECT_EQ(started.back().sort, (BrowserSort{BrowserKey::Name, false}));
    EXPECT_TRUE(browser.reading);
    EXPECT_EQ(names(browser.listing.documents), (Names{"Offer.PPTX", "Draft 10.docx", "Draft 2.docx", "draft 1.docx"}));
    ASSERT_TRUE(finish(started.back()));
    EXPECT_EQ(names(browser.listing.documents), (Names{"draft 1.docx", "Draft 2.docx", "Draft 10.docx", "Offer.PPTX"}));
}

TEST(SidePanelWidth, ADragStaysWithinItsRangeAndADoubleClickResetsIt) {
    FolderBrowser browser;
    EXPECT_EQ(browser.width, 260.0F);
    // Each pair is the pointer position and the width expected from it. The range is 180 to 640:
    // 179.5 is raised to 180, 640.5 is cut to 640, and 333 passes unchanged.
    const std::pair<float, float> drags[] = {{100, 180}, {900, 640}, {179.5F, 180}, {333, 333}, {640.5F, 640}};
    EXPECT_FALSE(browser.width_set);
    for (const auto& [pointer, width] : drags) {
        resize_side_panel(browser, pointer);
        EXPECT_EQ(browser.width, width) << pointer;
        // A drag counts as a chosen width even when it was clamped; only the reset clears the
        // mark.
        EXPECT_TRUE(browser.width_set);
    }
    reset_side_panel_width(browser);
    EXPECT_EQ(browser.width, 260.0F);
    EXPECT_FALSE(browser.width_set);
}

}  // namespace
}  // namespace vantorel
