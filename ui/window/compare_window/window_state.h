#pragma once
// The main window's state as a plain record, which the window's operations
// (with the services of services.h) change and the widgets only read; and
// the window's own few operations on it: the preferences page, the menu
// entry, the folder pane's buttons.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/pages/row_sections.h"
#include "document/view/layout.h"
#include "document/view/shown.h"
#include "engine/redline/state.h"
#include "records/review/editing.h"
#include "records/review/group_operations.h"
#include "ui/kit/install/integration.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/folder_browser.h"
#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {

struct Package;
struct PageSetup;
struct DisplayDocument;
struct ComparisonView;
struct RedlineChange;
struct Services;

// How saving the redline stands.
struct RedlineSave {
    enum class Kind { NotSaved, Saving, Saved, SaveFailed };
    Kind kind = Kind::NotSaved;
    std::filesystem::path path;  // Saved
    bool known_utf8 = true;      // Saved: the path has a faithful text form
    std::string error;           // SaveFailed

    bool operator==(const RedlineSave&) const = default;
};

// The applied comparison.
struct AppliedComparison {
    std::optional<std::string> view_error;  // what kept the preview from being read
    RedlineSave redline_save;
    CompareRequest request;
    std::shared_ptr<const Package> redline;
    std::optional<ChangeCounts> counts;
    std::shared_ptr<const std::vector<RedlineChange>> changes;  // the redline's listed changes
    // Which applied comparison this is: a background write started for one
    // comparison reports to it only, never to a later one.
    std::uint64_t generation = 0;
    // The project the job found the documents in, with no project of theirs
    // open: the pane opens it, so that what follows (our turn, the issues)
    // goes to the project that keeps the review.
    std::optional<std::filesystem::path> project_file;
    DocumentKind kind = DocumentKind::Word;  // as the comparison told it
};

struct ComparisonState {
    enum class Kind { None, Running, Failed, Done };
    Kind kind = Kind::None;
    std::string message;                    // Failed
    std::optional<AppliedComparison> done;  // Done

    bool running() const { return kind == Kind::Running; }
};

// The virtualised row list's state, as far as the window's logic moves it;
// the panel measures the rows and scrolls by the least amount to `reveal`.
struct RowListState {
    std::size_t item_count = 0;
    std::size_t top_item = 0;           // the first visible item
    float top_offset = 0.0F;            // pixels of the first item scrolled out of sight
    std::optional<std::size_t> reveal;  // an item to bring into view
    float overdraw = 600.0F;            // pixels measured beyond the visible area
    // Bumped by every reset, so that the panel drops its measured heights.
    std::size_t generation = 0;

    bool operator==(const RowListState&) const = default;
};

// Which element holds the keyboard focus, as far as the window's logic moves it.
// Nothing: no element of the window holds it; Other: another input does.
enum class Focus {
    Nothing,
    View,
    OriginalInput,
    RevisedInput,
    NewDocumentInput,
    VersionPartyInput,  // the version details' "From"
    CommentInput,
    IssueTopicInput,
    Other
};

// The change card's four inputs.
enum class ReviewInput : std::uint8_t { Note, Tag, Rationale, GroupTitle };

struct WindowState {
    ProjectPaneState project_pane;

    // The comparison.
    std::optional<std::filesystem::path> original_path;
    std::optional<std::filesystem::path> revised_path;
    std::array<std::string, 2> slot_inputs;  // the editable path line of each slot, original first
    bool slot_input_guard = false;           // raised while the program writes a slot input
    std::optional<Slot> next_slot;           // none: both slots filled
    ComparisonState comparison;
    std::uint64_t comparisons_applied = 0;  // the generation of the last one applied
    std::optional<std::size_t> current_change;
    ReviewState review_state;
    TextReview text_review;
    // An edit of the review, or of the text comments, waits for its delayed save.
    bool review_save_pending = false;
    bool comments_save_pending = false;
    // The comment-edit counter when the running comparison started.
    std::uint64_t comments_edit_at_start = 0;
    // The note and the group rationale of the current change, as their inputs hold them.
    std::string note_input;
    std::string rationale_input;
    // Raised only while the program writes the note input, or the rationale input.
    bool syncing_note = false;
    bool syncing_rationale = false;
    // The change card's tag input and group-title input keep what was typed
    // while the current change moves; a menu item may ask one of the four
    // inputs to take the keyboard focus.
    std::string tag_input;
    GroupTitleInput group_input{{}, "New group…"};
    std::optional<ReviewInput> focus_review_input;

    // What is shown of the comparison.
    std::shared_ptr<const DisplayDocument> preview;
    std::shared_ptr<const ComparisonView> full_view;
    std::shared_ptr<const ComparisonView> shown_view;
    bool has_formatting_changes = false;
    std::shared_ptr<const PageSetup> page_setup;
    std::shared_ptr<const std::vector<ShownRow>> shown_rows = std::make_shared<const std::vector<ShownRow>>();
    std::shared_ptr<const std::vector<RowSection>> row_sections = std::make_shared<const std::vector<RowSection>>();
    RowListState row_list;
    float page_zoom = 1.0F;
    // The font substitutions (asked, drawn) the fonts bar showed when the
    // user closed it: the bar stays away, this comparison and the next,
    // while the pages need no other.
    std::set<std::pair<std::string, std::string>> dismissed_font_substitutions;
    bool even_and_odd_headers = false;
    // The installed font families, sorted, once each; the theme's family.
    std::shared_ptr<const std::vector<std::string>> installed_fonts =
        std::make_shared<const std::vector<std::string>>();
    std::string ui_font_family;

    // View settings, copied from the settings when the view is built.
    Layout layout = Layout::Page;
    bool only_changes = false;
    bool show_comments = true;
    bool show_formatting = true;

    FolderBrowser folder_browser;
    // The earlier versions picked for the report with earlier versions: none
    // until the first pick.
    std::optional<std::vector<std::filesystem::path>> chosen_earlier_versions;
    // The folders (as project files store them) of the documents left out of
    // the documents report; kept from project to project.
    std::set<std::string> excluded_report_folders;

    // The window itself.
    Focus focus = Focus::View;
    // Whether a menu entry is registered and whether it is this copy's.
    std::optional<RegisteredCommand> explorer_entry;
    // Where that entry stands, for the texts that speak of it.
    MenuPlace menu_place = MenuPlace::Explorer;
    bool settings_open = false;
    bool turn_running = false;
};

// The menu entry as the integration reports it; none without an integration.
std::optional<RegisteredCommand> registered_entry(const Services& services);
MenuPlace menu_place_of(const Services& services);

// The preferences page in the side panel: opened with the menu entry's
// present state, closed with the focus back on the view.
void open_settings(WindowState& view, const Services& services);
void close_settings(WindowState& view, const Services& services);

// Removes this copy's menu entry, or registers this copy (also over another
// copy's entry), and says how it went.
void toggle_explorer_entry(WindowState& view, const Services& services);

// The folder browser's buttons: the shown folder read again; its parent
// (nothing at all without one); the folder dialog, with the chosen folder
// shown once it answers; a sort button's key.
void refresh_browser(WindowState& view, const Services& services);
void browser_up(WindowState& view, const Services& services);
void choose_pane_folder(WindowState& view, const Services& services);
void set_browser_sort(WindowState& view, const Services& services, BrowserKey key);

// The folder browser's reader for a window whose services read folders in
// the background: each read a job of spawn, its listing taken on the UI
// thread when it is still the last read, and the window redrawn.
void read_folders_in_background(FolderBrowser& browser, const Services& services);

// The side panel shown or hidden, with "folder-pane" stored as the shown state.
void set_side_panel_shown(WindowState& view, const Services& services, bool shown);

// ToggleBrowser: the folder pane shown or hidden, and the setting stored.
void toggle_folder_pane(WindowState& view, const Services& services);

// A drag of the side panel's resize handle, its end, which keeps the width
// in "side-panel-width", and its double-click, which takes that away.
void resize_side_panel(WindowState& view, const Services& services, float pointer_x);
void keep_side_panel_width(WindowState& view, const Services& services);
void reset_side_panel_width(WindowState& view, const Services& services);

}  // namespace vantorel
