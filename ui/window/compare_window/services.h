#pragma once
// The services the window's operations use (notifications, redraws,
// timers, background jobs, the system's dialogs, the clock, the settings),
// so that the window's logic runs and is tested without a display.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/review/review_storage.h"
#include "ui/kit/install/updates.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/kit/toolkit/notification.h"

namespace vantorel {

struct WindowState;
struct MenuEntryModel;
struct Services;
class DesktopIntegration;
class LaunchCompare;
struct DisplayDocument;

// A step run on the UI thread with the view, only while the view exists.
using ViewTask = std::function<void(WindowState&, const Services&)>;

struct Services {
    std::function<void(kit::Notification)> notify;
    std::function<void()> redraw;
    // Runs the task after the delay (scheduler).
    std::function<void(std::chrono::milliseconds, ViewTask)> schedule;
    // Runs the job off the UI thread, then the task it gives (executor).
    std::function<void(std::function<ViewTask()>)> spawn;
    // Runs the task once the window has drawn its next frame (none: at once),
    // for work that would otherwise take the cores the frame is drawn with.
    std::function<void(ViewTask)> after_frame;
    // The folder pane reads its folders through spawn (the window's), not at once.
    bool folders_in_background = false;
    // The system's dialogs, which do not block the window; the task gets the
    // chosen path, or none when the dialog was cancelled or failed. A filter
    // names the files a dialog offers, in the toolkit's form ("Word
    // documents (*.docx)", several joined by ";;"); empty: every file. The
    // open dialog for one file, its button labelled with the prompt:
    using Chosen = std::function<void(WindowState&, const Services&, std::optional<std::filesystem::path>)>;
    std::function<void(std::string prompt, std::string filter, Chosen)> open_file;
    // The open dialog for several files, started in the folder (an empty
    // path: the toolkit's choice), which gets them in the order chosen (none
    // when it was cancelled):
    using ChosenFiles = std::function<void(WindowState&, const Services&, std::vector<std::filesystem::path>)>;
    std::function<void(std::filesystem::path folder, std::string prompt, std::string filter, ChosenFiles)> open_files;
    // The folder dialog for one folder:
    std::function<void(std::string prompt, Chosen)> choose_folder;
    // The save dialog, opened in the folder with the suggested file name:
    std::function<void(std::filesystem::path folder, std::string name, std::string filter, Chosen)> save_file;
    // A question with a button that goes ahead (labelled so) and one that
    // does not; the task runs only when the user goes ahead.
    std::function<void(std::string question, std::string go_ahead, ViewTask)> confirm;
    // Opens the file with the program the system associates with it.
    std::function<void(std::filesystem::path)> open_externally;
    // Asks the system's file manager to show the file, selected in its folder.
    std::function<void(std::filesystem::path)> show_in_folder;
    // Puts the text on the system's clipboard.
    std::function<void(std::string)> copy_text;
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
    // Shapes the words of a running comparison's first paragraphs ahead of
    // its result (shape_first_paragraphs); none where nothing is drawn.
    std::function<void(const WindowState&, const Services&, std::shared_ptr<const DisplayDocument>)>
        shape_first_paragraphs;
    // The menu entry and project file type; none where the window is not given one.
    DesktopIntegration* integration = nullptr;
    // The update state and its two actions: a check, and the restart into a
    // downloaded update with these documents (the error's text when it
    // fails; the program has ended otherwise); a stale state refreshed.
    std::function<Updates()> updates;
    std::function<void()> check_for_updates;
    std::function<std::optional<std::string>(const std::optional<std::filesystem::path>&,
                                             const std::optional<std::filesystem::path>&)>
        restart_to_update;
    std::function<void()> refresh_updates_if_stale;
    // Puts the stored appearance setting into effect.
    std::function<void()> apply_appearance;
    // The roads from one feature of the window to another, which never
    // include each other: set by the window that puts the features together.
    // What the panes do once a comparison has been applied (the marks of the
    // changes made without tracking, an issue's link that waited for it):
    ViewTask comparison_applied;
    // Our turn on the shown draft, which the filter bar's "start-turn" and
    // the document menu's turn entry start.
    ViewTask start_turn;
    // What other features add to the open project's menu in the pane's
    // header (the documents report's submenu), appended to the entries.
    std::function<void(const WindowState&, std::vector<MenuEntryModel>&)> project_menu_entries;
    // What the features add to the toolbar's document menu (the issues
    // list's export, the submenus of the report with earlier versions and
    // of the key changes memo), appended to the window's own entries.
    std::function<void(const WindowState&, std::vector<MenuEntryModel>&)> document_menu_entries;
};

// The dialogs' filters.
inline constexpr const char* kWordFilter = "Word documents (*.docx)";
inline constexpr const char* kPdfFilter = "PDF files (*.pdf)";
inline constexpr const char* kMarkdownFilter = "Markdown files (*.md)";
inline constexpr const char* kExcelFilter = "Excel workbooks (*.xlsx)";
// The documents a project keeps versions of; the other files stay within reach.
inline constexpr const char* kVersionFilter = "Word documents and presentations (*.docx *.pptx);;All files (*)";
inline constexpr const char* kProjectFilter = "Vantorel projects (*.vantorel);;All files (*)";

// A redraw and a notification through the services, where the window has them.
void redraw(const Services& services);
void notify(const Services& services, kit::NotificationKind kind, std::string text);
// The change made to the settings record (and saved when it really changed).
void change_prefs(const Services& services, const PrefsChange& change);

}  // namespace vantorel
