/*
 * Checks the preferences page as a tree of sections, groups and items that stay connected to live
 * settings. The fixture hands render_preferences_page callbacks over a record in memory and a
 * pretend window; tests look items up by id, and reads and writes travel back through those
 * callbacks into the fixture. One rendered page per test is therefore enough, as it sees later
 * changes too. The callbacks capture the fixture and the lookups return references into the page,
 * so both must outlive what is taken from them.
 */
#include "ui/kit/prefs/preferences_page.h"

#include <gtest/gtest.h>

#include "support/base/defaults.h"

#include <string>
#include <vector>

namespace vantorel {
namespace {

// The page over a settings record in memory and a window whose settings it
// holds; `window_open` false stands for a window that is gone.
class PreferencesPage : public ::testing::Test {
protected:
    // The fixed texts put in here, such as the author "jdoe" and the title of the explorer entry,
    // come back in the checks of the rendered page, so the two have to be changed together.
    PreferencesInput input() {
        PreferencesInput in;
        in.prefs = [this] { return prefs_; };
        // A change arrives as a function on the record. It is run straight on prefs_, with no save
        // and no comparison, so a test can look at the field right after the write.
        in.change = [this](const PrefsChange& change) {
            change(prefs_);
            ++changes_;
        };
        in.apply_appearance = [this] { ++appearances_; };
        // An empty optional tells the page that the window is gone. The flag is looked at on each
        // read, so a test may close the window after rendering.
        in.window.read = [this]() -> std::optional<WindowViewSettings> {
            if (!window_open_) return std::nullopt;
            return window_;
        };
        // Makes a setter from a pointer to a member: in_window(&WindowViewSettings::layout) gives
        // a function that assigns its argument to window_.layout. The field is captured by value
        // because the setter outlives this lambda's call, and the flag is tested when the setter
        // runs, so a write to a closed window is dropped at that moment.
        const auto in_window = [this](auto field) {
            return [this, field](auto value) {
                if (window_open_) window_.*field = value;
            };
        };
        in.window.set_folder_pane_shown = in_window(&WindowViewSettings::folder_pane_shown);
        in.window.set_layout = in_window(&WindowViewSettings::layout);
        in.window.set_only_changes = in_window(&WindowViewSettings::only_changes);
        in.window.set_show_comments = in_window(&WindowViewSettings::show_comments);
        in.window.set_show_formatting = in_window(&WindowViewSettings::show_formatting);
        in.default_author = "jdoe";
        in.reviews_folder.description = "Your tags, notes and groups are saved on this computer";
        in.reviews_folder.button =
            PageButton{"open-reviews-folder", "Open folder", "icons/folder-open.svg", false, false, {}};
        in.explorer_entry.title = "Compare with Vantorel";
        in.about.about = std::pair{std::string("Vantorel 0.21.0"), std::string("Word-style redlines")};
        in.updates.title = "Updates";
        return in;
    }

    // Takes the first item with this id in page order. The reference points into the page passed
    // in, so pass a variable that lives on and not a temporary.
    const PrefItem& item(const std::vector<PrefSection>& page, const std::string& id) {
        for (const PrefSection& section : page)
            for (const PrefGroup& group : section.groups)
                for (const PrefItem& found : group.items)
                    if (found.id == id) return found;
        // ADD_FAILURE marks the test as failed but does not leave the function, and a reference
        // still has to be returned. Later checks then speak about the first item of the page,
        // which needs at least one in its first group.
        ADD_FAILURE() << "no item " << id;
        return page.front().groups.front().items.front();
    }

    // Unlike item, ends the test body on an unknown title, because the exception is thrown through
    // it and GoogleTest reports it as a failure.
    static const PrefSection& section(const std::vector<PrefSection>& page, const std::string& title) {
        for (const PrefSection& found : page)
            if (found.title == title) return found;
        throw std::runtime_error("no section " + title);
    }

    Prefs prefs_ = default_prefs();
    int changes_ = 0;
    int appearances_ = 0;
    // Kept apart from prefs_, so a test can tell whether an item wrote to the window or to the
    // settings record.
    WindowViewSettings window_;
    bool window_open_ = true;
};

// The redline's ending is the one the core names its outputs with, in the
// settings record and as the page's default alike.
TEST_F(PreferencesPage, TheRedlineEndingDefaultsToTheCoresSuffix) {
    EXPECT_EQ(default_prefs().redline_suffix, kRedlineSuffix);
    const std::vector<PrefSection> page = render_preferences_page(input());
    EXPECT_EQ(item(page, "redline-suffix").default_value, PrefValue(std::string(kRedlineSuffix)));
}

TEST_F(PreferencesPage, SectionsGroupsAndItemsInTheirOrder) {
    const std::vector<PrefSection> page = render_preferences_page(input());
    std::vector<std::string> shape;
    // Flattens the page to one line per section and an indented line per group, such as "  Saving:
    // redline-suffix". Comparing the whole list catches a moved, missing or extra item as well as
    // a changed title, icon or reset mark.
    for (const PrefSection& s : page) {
        shape.push_back(s.title + " " + s.icon + (s.resettable ? " resettable" : ""));
        for (const PrefGroup& g : s.groups) {
            std::string line = "  " + g.title.value_or("(untitled)") + ":";
            for (const PrefItem& i : g.items) line += " " + i.id;
            shape.push_back(line);
        }
    }
    EXPECT_EQ(shape, (std::vector<std::string>{
                         "General icons/settings.svg resettable",
                         "  Appearance: theme",
                         "  Window: folder-pane",
                         "Comparison icons/file-text.svg resettable",
                         "  Tracked changes: change-author track-formatting",
                         "  Saving: redline-suffix",
                         "View icons/eye.svg resettable",
                         "  Comparison view: layout only-changes word-comments formatting-changes",
                         "Review icons/tag.svg resettable",
                         "  Comments: reviewer",
                         "  Tags: tags",
                         "  Saved reviews: reviews-folder",
                         "Explorer icons/folder.svg",
                         "  Right-click menu: explorer-entry-item",
                         "About icons/info.svg",
                         "  (untitled): about",
                         "  Updates: updates-item",
                     }));
    EXPECT_EQ(section(page, "Comparison").groups[0].description,
              "Apply to the next comparison; press Compare to redo the current one.");
    EXPECT_EQ(section(page, "View").groups[0].description,
              "The toolbar above the document changes these too; the window remembers them.");
    EXPECT_EQ(item(page, "theme").entries,
              (std::vector<DropdownEntry>{{"system", "Use system setting"}, {"light", "Light"}, {"dark", "Dark"}}));
    EXPECT_EQ(item(page, "layout").entries,
              (std::vector<DropdownEntry>{
                  {"page", "Page layout"}, {"redline", "Redline"}, {"side-by-side", "Side by side"}}));
    EXPECT_EQ(item(page, "change-author").description,
              "The name Word shows on every insertion and deletion of the redline, such as your firm's. Empty for "
              "\"vantorel\".");
    EXPECT_EQ(item(page, "reviewer").description,
              "The author of the review comments Save redline\u2026 writes into the redline. Empty for your account "
              "name, \"jdoe\".");
    EXPECT_EQ(item(page, "explorer-entry-item").title, "Compare with Vantorel");
    EXPECT_EQ(item(page, "reviews-folder").title, "Where reviews are kept");
    EXPECT_EQ(item(page, "reviews-folder").element.button->id, "open-reviews-folder");
    EXPECT_FALSE(item(page, "about").title);
}

TEST_F(PreferencesPage, TypedTagsAreStoredWithTheirColours) {
    const std::vector<PrefSection> page = render_preferences_page(input());
    const PrefItem& tags = item(page, "tags");
    EXPECT_EQ(tags.read(), PrefValue(std::string("Technical, Pricing, Liability, Term, For client")));
    tags.write(PrefValue(std::string("Pricing (purple), Term")));
    EXPECT_EQ(prefs_.tags, (std::vector<std::string>{"Pricing", "Term"}));
    // Colours are kept beside the list under the tag's name in lower case: "Pricing (purple)"
    // becomes the tag Pricing and an entry from pricing to purple. Term has no colour and gets no
    // entry.
    EXPECT_EQ(prefs_.tag_colours, (std::map<std::string, std::string>{{"pricing", "purple"}}));
    EXPECT_EQ(tags.read(), PrefValue(std::string("Pricing (purple), Term")));
    EXPECT_TRUE(section_shows_reset(section(page, "Review")));
    reset_section(section(page, "Review"));
    EXPECT_EQ(prefs_.tags, default_prefs().tags);
    // Restoring the list alone would not do: Pricing is a default tag as well, so a purple left
    // behind would show again as "Pricing (purple)" and the section would still differ from its
    // default.
    EXPECT_TRUE(prefs_.tag_colours.empty());
    EXPECT_FALSE(section_shows_reset(section(page, "Review")));
}

TEST_F(PreferencesPage, ResettingComparisonBringsBackItsDefaults) {
    const std::vector<PrefSection> page = render_preferences_page(input());
    const PrefSection& comparison = section(page, "Comparison");
    EXPECT_FALSE(section_shows_reset(comparison));
    // Texts go to the setters exactly as typed, blanks included.
    item(page, "change-author").write(PrefValue(std::string(" Smith & Co ")));
    item(page, "redline-suffix").write(PrefValue(std::string("-blackline")));
    item(page, "track-formatting").write(PrefValue(false));
    EXPECT_EQ(prefs_.change_author, " Smith & Co ");
    EXPECT_EQ(prefs_.redline_suffix, "-blackline");
    EXPECT_FALSE(prefs_.track_formatting);
    // The description keeps naming the default ending.
    EXPECT_NE(item(page, "redline-suffix").description.find("contract v2-redline.docx"), std::string::npos);
    EXPECT_TRUE(section_shows_reset(comparison));
    reset_section(comparison);
    EXPECT_EQ(prefs_.redline_suffix, "-redline");
    EXPECT_EQ(prefs_.change_author, "");
    EXPECT_TRUE(prefs_.track_formatting);
    EXPECT_FALSE(section_shows_reset(comparison));
    // Element items and the two sections without defaults never reset.
    EXPECT_FALSE(section_shows_reset(section(page, "Explorer")));
    EXPECT_FALSE(section_shows_reset(section(page, "About")));
}

TEST_F(PreferencesPage, ThemeAndTheWindowsItemsGoWhereTheyBelong) {
    const std::vector<PrefSection> page = render_preferences_page(input());
    item(page, "theme").write(PrefValue(std::string("dark")));
    EXPECT_EQ(prefs_.appearance, Appearance::Dark);
    // Writing the theme has two effects, storing the choice and applying it at once; the counter
    // proves the second.
    EXPECT_EQ(appearances_, 1);
    EXPECT_EQ(item(page, "theme").read(), PrefValue(std::string("dark")));
    item(page, "theme").write(PrefValue(std::string("system")));
    EXPECT_EQ(prefs_.appearance, Appearance::System);

    item(page, "layout").write(PrefValue(std::string("side-by-side")));
    EXPECT_EQ(window_.layout, Layout::SideBySide);
    // Starting from side by side shows that an unknown word really sets Page and is not just
    // ignored.
    item(page, "layout").write(PrefValue(std::string("anything")));
    EXPECT_EQ(window_.layout, Layout::Page);
    item(page, "folder-pane").write(PrefValue(false));
    EXPECT_FALSE(window_.folder_pane_shown);
    EXPECT_EQ(item(page, "folder-pane").read(), PrefValue(false));
    // The theme is back at system by now, so the hidden folder pane alone makes General differ
    // from its defaults.
    EXPECT_TRUE(section_shows_reset(section(page, "General")));
    item(page, "only-changes").write(PrefValue(true));
    item(page, "word-comments").write(PrefValue(false));
    item(page, "formatting-changes").write(PrefValue(false));
    // The layout already fell back to Page above, so it is moved away first; otherwise its reset
    // would prove nothing.
    window_.layout = Layout::Redline;
    reset_section(section(page, "View"));
    EXPECT_EQ(window_.layout, Layout::Page);
    EXPECT_FALSE(window_.only_changes);
    EXPECT_TRUE(window_.show_comments);
    EXPECT_TRUE(window_.show_formatting);

    // A window that is gone reads off and "page", and takes no change.
    window_open_ = false;
    // show_comments was just reset to true, so the false read here can only come from the missing
    // window.
    EXPECT_EQ(item(page, "word-comments").read(), PrefValue(false));
    EXPECT_EQ(item(page, "layout").read(), PrefValue(std::string("page")));
    item(page, "only-changes").write(PrefValue(true));
    window_open_ = true;
    EXPECT_FALSE(window_.only_changes);
}

TEST_F(PreferencesPage, TheSearchFindsItemsByTheirWords) {
    const std::vector<PrefSection> page = render_preferences_page(input());
    // Collects the ids in page order. The checks compare the full list, so a query that matches
    // one item too many fails as well.
    const auto found = [&](const std::string& query) {
        std::vector<std::string> ids;
        for (const PrefSection& s : page)
            for (const PrefGroup& g : s.groups)
                for (const PrefItem& i : g.items)
                    if (item_matches(i, query)) ids.push_back(i.id);
        return ids;
    };
    EXPECT_EQ(found("blackline"), (std::vector<std::string>{"redline-suffix"}));
    // Neither the id nor the title of this item contains the word, so the search also covers other
    // text that the item carries.
    EXPECT_EQ(found("AUTOSAVE"), (std::vector<std::string>{"reviews-folder"}));
    EXPECT_EQ(found("context menu"), (std::vector<std::string>{"explorer-entry-item"}));
    EXPECT_EQ(found("theme"), (std::vector<std::string>{"theme"}));
    EXPECT_EQ(found("reviewer"), (std::vector<std::string>{"reviewer"}));
    EXPECT_TRUE(found("nothing like it").empty());
    // An empty query matches every item. The number is that of the ids listed in the order test
    // above and has to follow it.
    EXPECT_EQ(found("").size(), 15u);
}

}  // namespace
}  // namespace vantorel
