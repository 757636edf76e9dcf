#pragma once
// The main window's state as a plain record, and the services its
// operations use (notifications, redraws, timers, background jobs, the open
// dialog, the clock), so that the window's logic runs and is tested without
// a display. The widgets (compare_view.h) only read the record.

#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/project_pane_state.h"
#include "app/shown_rows.h"
#include "app/slot_checks.h"
#include "app/text_review.h"
#include "comments/word_comments.h"
#include "install/integration.h"
#include "ipc/request.h"
#include "kit/root.h"
#include "package/package.h"
#include "pages/row_sections.h"
#include "prefs/comments.h"
#include "prefs/prefs.h"
#include "preview/model.h"
#include "redline/state.h"
#include "review/editing.h"
#include "review/store.h"
#include "view/shown.h"
#include "view/view.h"

namespace vantorel {

// The six counts of a comparison's summary.
struct CompareCounts {
    std::uint64_t insertions = 0;
    std::uint64_t deletions = 0;
    std::uint64_t moves = 0;
    std::uint64_t formatting_changes = 0;
    std::uint64_t untracked_blocks = 0;
    std::uint64_t untracked_stories = 0;

    bool operator==(const CompareCounts&) const = default;
};

// What a successful compare job gives.
struct CompareOutcome {
    std::shared_ptr<const Package> redline;  // two Word documents only
    std::optional<CompareCounts> counts;     // none for a document reviewed alone
    // The compared document as shown, or the text of the error that kept the
    // redline from being read back.
    std::variant<std::shared_ptr<const PreviewDocument>, std::string> view;
    std::vector<std::string> fingerprints;
    std::vector<std::size_t> reference_only_changes;
    // The Word comments of the documents placed on the view, less the echoes
    // of the text comments.
    std::vector<PlacedComment> word_comments;
    // The text comments of the revised document (or of the document reviewed alone).
    std::optional<CommentsOpened> text_comments;
    // One mark per change made without tracking, when that check ran.
    std::optional<std::vector<bool>> untracked;
    std::optional<ReviewLocation> review_location;
    bool even_and_odd_headers = false;
    // The redline's listed changes (two Word documents), which the later
    // check for changes made without tracking matches against.
    std::shared_ptr<const std::vector<RedlineChange>> changes;
    // Built by the job from `view` and the Word comments (which it then
    // holds no more) rather than on the UI thread.
    std::optional<FullView> full_view;
    // The paragraphs the text comments anchor in, when there are text comments.
    std::shared_ptr<const CommentParagraphs> comment_paragraphs;
};

using CompareResult = std::variant<CompareOutcome, std::string>;

// The compare job of the launch documents, started as soon as the settings
// are read, before the toolkit has started, so that reading and comparing
// the pair overlap the window's start. The window's first run takes it over
// when it would start the same request. `deliver` and `reach_ui` may be
// called on any thread; the rest is touched on the UI thread only.
class LaunchCompare {
public:
    explicit LaunchCompare(CompareRequest request) : request_(std::move(request)) {}

    // What the job compares; its date is the one stamped on the changes.
    const CompareRequest& request() const { return request_; }

    // Runs a step on the UI thread.
    using Post = std::function<void(std::function<void()>)>;
    // The job's result, from the job's thread: posted to `finish` on the UI
    // thread once `reach_ui` has told how, kept until then (the job may end
    // before the toolkit has started).
    static void deliver(const std::shared_ptr<LaunchCompare>& launch, CompareResult result);
    // How to reach the UI thread; an empty post stops the posting, and once
    // it returns nothing is posted any more.
    static void reach_ui(const std::shared_ptr<LaunchCompare>& launch, Post post);

    // The job's result: handed to the continuation when one is set, kept until then otherwise.
    void finish(CompareResult result);
    // The continuation: called at once when the result is already there.
    void on_finished(std::function<void(CompareResult)> continuation);

private:
    CompareRequest request_;
    std::optional<CompareResult> result_;
    std::function<void(CompareResult)> continuation_;
    std::mutex handover_;  // guards the two below
    std::optional<CompareResult> delivered_;
    Post post_;
};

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
struct ComparisonDone {
    std::optional<std::string> view_error;  // what kept the preview from being read
    RedlineSave redline_save;
    CompareRequest request;
    std::shared_ptr<const Package> redline;
    std::optional<CompareCounts> counts;
    std::shared_ptr<const std::vector<RedlineChange>> changes;  // the redline's listed changes
};

struct ComparisonState {
    enum class Kind { None, Running, Failed, Done };
    Kind kind = Kind::None;
    std::string message;                 // Failed
    std::optional<ComparisonDone> done;  // Done

    bool running() const { return kind == Kind::Running; }
};

// Which element holds the keyboard focus, as far as the window's logic moves it.
// Nothing: no element of the window holds it; Other: another input does.
enum class Focus { Nothing, View, OriginalInput, RevisedInput, NewDocumentInput, Other };

enum class BrowserSort { Name, Modified };

// A folder pane entry as it is sorted: its name as shown, and its
// modification time when that could be read.
struct BrowserEntry {
    std::string name;
    std::optional<std::filesystem::file_time_type> modified;

    bool operator==(const BrowserEntry&) const = default;
};

// The order of two entries under the pane's sort key and direction. By
// name: natural name order, reversed when descending. By time: timed
// entries by time, reversed when descending; an entry without a time
// before the timed ones ascending and after them descending; equal or no
// times fall back to natural name order, never reversed.
std::weak_ordering browser_entry_order(const BrowserEntry& a, const BrowserEntry& b, BrowserSort sort, bool descending);

struct FolderBrowser {
    std::optional<std::filesystem::path> folder;
    std::vector<std::filesystem::path> subfolders;
    std::vector<std::filesystem::path> documents;
    float width = 260.0F;
    BrowserSort sort = BrowserSort::Name;
    bool descending = false;
    bool hidden = false;
};

struct AppView {
    ProjectPaneState project_pane;

    // The comparison.
    std::optional<std::filesystem::path> original_path;
    std::optional<std::filesystem::path> revised_path;
    std::array<std::string, 2> slot_inputs;  // the editable path line of each slot, original first
    bool slot_input_guard = false;           // raised while the program writes a slot input
    std::optional<Slot> next_slot;           // none: both slots filled
    ComparisonState comparison;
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

    // What is shown of the comparison.
    std::shared_ptr<const PreviewDocument> preview;
    std::shared_ptr<const ComparisonView> full_view;
    std::shared_ptr<const ComparisonView> shown_view;
    bool has_formatting_changes = false;
    std::shared_ptr<const PageSetup> page_setup;
    std::shared_ptr<const std::vector<ShownRow>> shown_rows = std::make_shared<const std::vector<ShownRow>>();
    std::shared_ptr<const std::vector<RowSection>> row_sections = std::make_shared<const std::vector<RowSection>>();
    RowListState row_list;
    float page_zoom = 1.0F;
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
    std::optional<std::vector<std::filesystem::path>> earlier_versions;

    // The window itself.
    Focus focus = Focus::View;
    // Whether a menu entry is registered and whether it is this copy's.
    std::optional<RegisteredCommand> explorer_entry;
    bool settings_open = false;
    bool turn_running = false;
};

struct Services;

// A step run on the UI thread with the view, only while the view exists.
using ViewTask = std::function<void(AppView&, const Services&)>;

struct Services {
    std::function<void(kit::Notification)> notify;
    std::function<void()> redraw;
    // Runs the task after the delay (scheduler).
    std::function<void(std::chrono::milliseconds, ViewTask)> schedule;
    // Runs the job off the UI thread, then the task it gives (executor).
    std::function<void(std::function<ViewTask()>)> spawn;
    // The system's dialogs; the task gets the chosen path, or none when the
    // dialog was cancelled or failed. The open dialog for one file, its
    // button labelled with the prompt:
    using Chosen = std::function<void(AppView&, const Services&, std::optional<std::filesystem::path>)>;
    std::function<void(std::string prompt, Chosen)> open_file;
    // The folder dialog for one folder:
    std::function<void(std::string prompt, Chosen)> choose_folder;
    // The save dialog, opened in the folder with the suggested file name:
    std::function<void(std::filesystem::path folder, std::string name, Chosen)> save_file;
    std::function<std::chrono::system_clock::time_point()> now;  // clock
    // The settings record as it stands.
    std::function<Prefs()> prefs;
    // A change of the settings record, saved when it really changed (the setters).
    std::function<void(const std::function<void(Prefs&)>&)> update_prefs;
    // The names of the installed font families, and the theme's family.
    std::function<std::vector<std::string>()> installed_fonts;
    std::function<std::string()> ui_font_family;
    // The application's reviews folder when VANTOREL_REVIEWS_DIR is not set;
    // asked by the compare job.
    DataReviewsFolder data_reviews;
    // One line for standard error.
    std::function<void(const std::string&)> warn;
    // The compare job started at launch, handed out once (then none).
    std::function<std::shared_ptr<LaunchCompare>()> take_launch_compare;
    // The menu entry and project file type; none where the window is not given one.
    DesktopIntegration* integration = nullptr;
};

// A redraw and a notification through the services, where the window has them.
void redraw(const Services& services);
void notify(const Services& services, kit::NotificationKind kind, std::string text);

// The view for the launch documents (the first fills the original slot, the
// last of the others the revised one; project files are left to the project
// pane) or, when given, the review document alone in the original slot.
// The first comparison starts at once when the documents suit.
AppView build_app_view(const std::vector<std::filesystem::path>& documents,
                       const std::optional<std::filesystem::path>& review, const Services& services);

// The slot paths that build_app_view gives the launch documents, original first.
std::pair<std::optional<std::filesystem::path>, std::optional<std::filesystem::path>> launch_slot_paths(
    const std::vector<std::filesystem::path>& documents, const std::optional<std::filesystem::path>& review);

// The preferences page in the side panel: opened with the menu entry's
// present state, closed with the focus back on the view.
void open_settings(AppView& view, const Services& services);
void close_settings(AppView& view, const Services& services);

// Removes this copy's menu entry, or registers this copy (also over another
// copy's entry), and says how it went.
void toggle_explorer_entry(AppView& view, const Services& services);

// The folder pane's refresh button: the listed folder read again.
void refresh_folder_pane(AppView& view, const Services& services);

// The folder pane's up button: the parent of the listed folder.
void folder_up(AppView& view, const Services& services);

// The listed folder has a parent to go up to (a root or a bare name has none).
bool folder_has_parent(const FolderBrowser& browser);

// The folder pane's choose buttons: the folder dialog, and the chosen folder listed.
void choose_pane_folder(AppView& view, const Services& services);

// Lists the folder's subfolders and its .docx and .pptx files (any case;
// not names beginning with "." or the "~$" lock files), each in the pane's
// sort order.
void set_folder(FolderBrowser& browser, const std::filesystem::path& folder);

// The folder pane lists the file's folder, unless it already does (paths
// equal by components) or the path names no existing file or has no folder.
void show_folder_of(FolderBrowser& browser, const std::filesystem::path& file);

// After a file was written: the folder pane lists its folder again when it
// shows that folder, so that the new file appears.
void refresh_folder_after_write(FolderBrowser& browser, const std::filesystem::path& written);

// What a slot row shows.
struct SlotRowModel {
    std::string id;       // "name-original", "name-revised"
    std::string label;    // "Original", "Revised"
    std::string name;     // the file name, or "No document"
    std::string tooltip;  // slot_path_tooltip of the slot's path
    bool empty = true;
    bool editing = false;  // the slot input is shown instead of the name
    bool enabled = true;   // the input and the browse button
};

SlotRowModel slot_row_model(const AppView& view, Slot slot);

}  // namespace vantorel
