#pragma once
// The main window's state as a plain record, and the services its
// operations use (notifications, redraws, timers, background jobs, the open
// dialog, the clock), so that the window's logic runs and is tested without
// a display. The widgets (compare_view.h) only read the record.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/slot_checks.h"
#include "install/integration.h"
#include "ipc/request.h"
#include "kit/root.h"
#include "package/package.h"
#include "preview/model.h"
#include "prefs/prefs.h"
#include "review/editing.h"
#include "review/store.h"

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
    std::optional<ReviewLocation> review_location;
    bool even_and_odd_headers = false;
};

using CompareResult = std::variant<CompareOutcome, std::string>;

struct ComparisonState {
    enum class Kind { None, Running, Failed, Done };
    Kind kind = Kind::None;
    std::string message;                             // Failed
    std::shared_ptr<const CompareOutcome> outcome;   // Done
    std::optional<CompareRequest> request;           // Done: the request it came from

    bool running() const { return kind == Kind::Running; }
};

// Which element holds the keyboard focus, as far as the window's logic moves it.
enum class Focus { View, OriginalInput, RevisedInput };

// Words selected in a row's text, for a text comment: the row, the paragraph
// of the row, and byte offsets into its text.
struct TextSelection {
    std::size_t row = 0;
    std::size_t paragraph = 0;
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const TextSelection&) const = default;
};

struct FolderBrowser {
    std::optional<std::filesystem::path> folder;
    float width = 260.0F;
    bool descending = false;
    bool hidden = false;
};

struct AppView {
    // The comparison.
    std::optional<std::filesystem::path> original_path;
    std::optional<std::filesystem::path> revised_path;
    std::array<std::string, 2> slot_inputs;  // the editable path line of each slot, original first
    bool slot_input_guard = false;           // raised while the program writes a slot input
    std::optional<Slot> next_slot;           // none: both slots filled
    ComparisonState comparison;
    std::optional<std::size_t> current_change;
    ReviewState review_state;
    // An edit of the review waits for its delayed save.
    bool review_save_pending = false;

    // What is shown of the comparison.
    std::shared_ptr<const PreviewDocument> preview;
    float page_zoom = 1.0F;
    bool even_and_odd_headers = false;

    // View settings, copied from the settings when the view is built.
    Layout layout = Layout::Page;
    bool only_changes = false;
    bool show_comments = true;
    bool show_formatting = true;

    FolderBrowser folder_browser;

    // The selection of words for a text comment, and whether the pointer is
    // still dragging it.
    std::optional<TextSelection> text_selection;
    bool selecting_text = false;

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
    // The system's open dialog for one file; the task gets the chosen file,
    // or none when the dialog was cancelled or failed (dialogs).
    std::function<void(std::function<void(AppView&, const Services&, std::optional<std::filesystem::path>)>)>
        open_file;
    std::function<std::chrono::system_clock::time_point()> now;  // clock
    // The settings record as it stands, and a change of it that is saved.
    std::function<Prefs()> prefs;
    std::function<void(const std::function<void(Prefs&)>&)> update_prefs;
    // The application's reviews folder when VANTOREL_REVIEWS_DIR is not set;
    // asked by the compare job.
    DataReviewsFolder data_reviews;
    // One line for standard error.
    std::function<void(const std::string&)> warn;
    // The menu entry and project file type; none where the window is not given one.
    DesktopIntegration* integration = nullptr;
};

// The view for the launch documents (the first fills the original slot, the
// last of the others the revised one; project files are left to the project
// pane) or, when given, the review document alone in the original slot.
// The first comparison starts at once when the documents suit.
AppView build_app_view(const std::vector<std::filesystem::path>& documents,
                       const std::optional<std::filesystem::path>& review, const Services& services);

// The preferences page in the side panel: opened with the menu entry's
// present state, closed with the focus back on the view.
void open_settings(AppView& view, const Services& services);
void close_settings(AppView& view, const Services& services);

// Removes this copy's menu entry, or registers this copy (also over another
// copy's entry), and says how it went.
void toggle_explorer_entry(AppView& view, const Services& services);

// The folder pane's up button: the parent of the listed folder.
void folder_up(AppView& view, const Services& services);

// What a slot row shows.
struct SlotRowModel {
    std::string id;       // "name-original", "name-revised"
    std::string label;    // "Original", "Revised"
    std::string name;     // the file name, or "No document"
    std::string tooltip;  // the full path, or empty
    bool empty = true;
    bool editing = false;  // the slot input is shown instead of the name
    bool enabled = true;   // the input and the browse button
};

SlotRowModel slot_row_model(const AppView& view, Slot slot);

}  // namespace vantorel
