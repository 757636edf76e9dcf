/*
 * Builds the main window's state at start and holds the actions that change its settings page,
 * folder browser and Explorer entry. The actions change the view first and ask for a redraw
 * afterwards; an optional service that is not set is done without. LaunchCompare hands one
 * comparison's result to a continuation, whichever of the result, the post and the continuation
 * comes first.
 */
#include "app/app_view.h"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "app/project_pane.h"
#include "app/slots.h"
#include "app/toolbar.h"
#include "base/file.h"
#include "base/time.h"
#include "prefs/path_equality.h"
#include "project/documents.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The error_code overload does not throw for a missing or unreachable path; such a path just
// counts as no regular file.
bool names_regular_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The revised document's folder, else the original's, when it names an existing file.
void show_folder_of_slots(AppView& view) {
    for (const std::optional<fs::path>* path : {&view.revised_path, &view.original_path}) {
        if (*path && names_regular_file(**path)) {
            show_folder_of(view.folder_browser, **path);
            return;
        }
    }
}

std::string entry_name(const fs::path& path) { return display_path(path.filename()); }

// A time that cannot be read gives nullopt, and browser_entry_order then sorts the entry as
// untimed.
std::optional<fs::file_time_type> modified_time(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

void sort_entries(std::vector<fs::path>& entries, BrowserSort sort, bool descending) {
    // Each entry's time and name once, not once per comparison.
    struct Keyed {
        BrowserEntry entry;
        fs::path path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    // The time is read only when it is the sort key, which saves a file system query per entry
    // otherwise. Braced initialisers run left to right, so the name and time are taken before the
    // path is moved away.
    for (fs::path& path : entries)
        keyed.push_back(
            {{entry_name(path), sort == BrowserSort::Modified ? modified_time(path) : std::nullopt}, std::move(path)});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        return browser_entry_order(a.entry, b.entry, sort, descending) < 0;
    });
    entries.clear();
    for (Keyed& entry : keyed) entries.push_back(std::move(entry.path));
}

std::optional<RegisteredCommand> registered_entry(const Services& services) {
    return services.integration ? services.integration->registered_menu_command() : std::nullopt;
}

}  // namespace

void redraw(const Services& services) {
    if (services.redraw) services.redraw();
}

void notify(const Services& services, kit::NotificationKind kind, std::string text) {
    if (services.notify) services.notify({kind, std::move(text)});
}

// The post is called under the lock, so that once reach_ui has taken it away
// no post is still on its way to an application that may be going.
void LaunchCompare::deliver(const std::shared_ptr<LaunchCompare>& launch, CompareResult result) {
    std::lock_guard lock(launch->handover_);
    // No way to the UI yet: the result waits in delivered_ until reach_ui brings a post.
    if (!launch->post_) {
        launch->delivered_ = std::move(result);
        return;
    }
    // The shared_ptr keeps the closure copyable without copying the result, and the captured
    // launch keeps the object alive until the closure has run.
    launch->post_(
        [launch, result = std::make_shared<CompareResult>(std::move(result))] { launch->finish(std::move(*result)); });
}

void LaunchCompare::reach_ui(const std::shared_ptr<LaunchCompare>& launch, Post post) {
    std::lock_guard lock(launch->handover_);
    launch->post_ = std::move(post);
    // An empty post only cuts the way to the UI; a result that is already waiting stays for a
    // later post.
    if (!launch->post_ || !launch->delivered_) return;
    launch->post_([launch, result = std::make_shared<CompareResult>(std::move(*launch->delivered_))] {
        launch->finish(std::move(*result));
    });
    // Emptied so that another call of reach_ui cannot post the same result again.
    launch->delivered_.reset();
}

// Takes no lock, and neither does on_finished. Both use result_ and continuation_, so they must
// run on the same thread, the one the post leads to.
void LaunchCompare::finish(CompareResult result) {
    if (continuation_)
        continuation_(std::move(result));
    else
        result_ = std::move(result);
}

void LaunchCompare::on_finished(std::function<void(CompareResult)> continuation) {
    if (result_) {
        CompareResult result = std::move(*result_);
        // Cleared before the continuation runs, so that a call of on_finished from inside it does
        // not find the moved-from result.
        result_.reset();
        continuation(std::move(result));
        return;
    }
    continuation_ = std::move(continuation);
}

// A review path takes the first slot alone and the documents are not looked at. Otherwise the
// first document goes to the first slot and a later one to the second: a and b give (a, b), a
// alone gives (a, none).
std::pair<std::optional<fs::path>, std::optional<fs::path>> launch_slot_paths(const std::vector<fs::path>& documents,
                                                                              const std::optional<fs::path>& review) {
    if (review) return {*review, std::nullopt};
    std::pair<std::optional<fs::path>, std::optional<fs::path>> slots;
    // Project files go to the project pane.
    for (const fs::path& document : split_dropped_paths(documents).second) {
        if (!slots.first)
            slots.first = document;
        else
            slots.second = document;
    }
    return slots;
}

void open_settings(AppView& view, const Services& services) {
    if (view.settings_open) return;
    // Read at each opening, as the registration can change while the settings are closed.
    view.explorer_entry = registered_entry(services);
    view.settings_open = true;
    view.focus = Focus::View;
    redraw(services);
}

void close_settings(AppView& view, const Services& services) {
    if (!view.settings_open) return;
    view.settings_open = false;
    view.focus = Focus::View;
    redraw(services);
}

void toggle_explorer_entry(AppView& view, const Services& services) {
    if (!services.integration) return;
    DesktopIntegration& integration = *services.integration;
    // Only an entry of this copy is removed. With no entry, or with one that belongs to another
    // copy, the toggle registers this one.
    if (view.explorer_entry && view.explorer_entry->is_this_copy) {
        if (Status removed = integration.unregister_integration(); removed)
            notify(services, kit::NotificationKind::Success, "Removed from the Explorer menu");
        else
            notify(services, kit::NotificationKind::Error, removed.error().to_string());
    } else if (Result<RegistrationOutcome> outcome = integration.register_integration(); outcome) {
        notify(services,
               outcome->kind == RegistrationOutcome::Kind::TopEntryFailed ? kit::NotificationKind::Warning
                                                                          : kit::NotificationKind::Success,
               registration_message(*outcome));
    } else {
        notify(services, kit::NotificationKind::Error, outcome.error().to_string());
    }
    // Asked again whatever the outcome, so that after a failure the view shows what is registered
    // and not what was attempted.
    view.explorer_entry = registered_entry(services);
    redraw(services);
}

std::weak_ordering browser_entry_order(const BrowserEntry& a, const BrowserEntry& b, BrowserSort sort,
                                       bool descending) {
    const std::weak_ordering by_name = natural_order(a.name, b.name);
    // Comparing 0 with an ordering turns it round: less becomes greater, and equivalent stays as
    // it is.
    if (sort == BrowserSort::Name) return descending ? 0 <=> by_name : by_name;
    if (a.modified && b.modified) {
        // Entries of the same time go by name, ascending even when the times are descending.
        if (*a.modified == *b.modified) return by_name;
        const std::weak_ordering by_time = *a.modified <=> *b.modified;
        return descending ? 0 <=> by_time : by_time;
    }
    if (a.modified || b.modified) {
        // Ascending, the entry without a time comes first; descending, last.
        const std::weak_ordering untimed_first = a.modified ? std::weak_ordering::greater : std::weak_ordering::less;
        return descending ? 0 <=> untimed_first : untimed_first;
    }
    return by_name;
}

void set_folder(FolderBrowser& browser, const fs::path& folder) {
    browser.folder = folder;
    browser.subfolders.clear();
    browser.documents.clear();
    std::error_code error;
    // A folder that cannot be opened gives empty lists, and an error on the way ends the loop with
    // the entries read so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        // Kept apart from the loop's error, so that one entry whose kind cannot be read is skipped
        // and the listing goes on.
        std::error_code kind_error;
        if (it->is_directory(kind_error)) {
            if (!entry_name(path).starts_with(".")) browser.subfolders.push_back(path);
        } else if (it->is_regular_file(kind_error) && is_document_file(entry_name(path))) {
            browser.documents.push_back(path);
        }
    }
    sort_entries(browser.subfolders, browser.sort, browser.descending);
    sort_entries(browser.documents, browser.sort, browser.descending);
}

void show_folder_of(FolderBrowser& browser, const fs::path& file) {
    if (!names_regular_file(file) || !file.has_parent_path()) return;
    const fs::path folder = file.parent_path();
    // The folder already shown is not read again here; the two refresh functions do that.
    if (browser.folder && same_path_text(*browser.folder, folder)) return;
    set_folder(browser, folder);
}

void refresh_folder_after_write(FolderBrowser& browser, const fs::path& written) {
    // The folder is passed as a copy, because set_folder assigns browser.folder while it still
    // needs its argument.
    if (browser.folder && same_path_text(*browser.folder, written.parent_path()))
        set_folder(browser, fs::path(*browser.folder));
}

void refresh_folder_pane(AppView& view, const Services& services) {
    if (view.folder_browser.folder) set_folder(view.folder_browser, fs::path(*view.folder_browser.folder));
    redraw(services);
}

bool folder_has_parent(const FolderBrowser& browser) {
    if (!browser.folder) return false;
    // The parent of a root such as "/" is the root itself, and that of a bare name such as "docs"
    // is empty; neither can be gone up to.
    const fs::path parent = browser.folder->parent_path();
    return !parent.empty() && parent != *browser.folder;
}

void folder_up(AppView& view, const Services& services) {
    if (!folder_has_parent(view.folder_browser)) return;
    set_folder(view.folder_browser, view.folder_browser.folder->parent_path());
    redraw(services);
}

void choose_pane_folder(AppView&, const Services& services) {
    if (!services.choose_folder) return;
    // The callback works on the view it is handed once the choice is made and keeps no reference
    // to the present one. No folder chosen leaves the pane as it was.
    services.choose_folder("Select folder",
                           [](AppView& view, const Services& services, std::optional<fs::path> folder) {
                               if (!folder) return;
                               set_folder(view.folder_browser, *folder);
                               redraw(services);
                           });
}

AppView build_app_view(const std::vector<fs::path>& documents, const std::optional<fs::path>& review,
                       const Services& services) {
    AppView view;
    const Prefs prefs = services.prefs ? services.prefs() : default_prefs();
    view.layout = prefs.layout;
    view.only_changes = prefs.only_changes;
    view.show_comments = prefs.show_comments;
    view.show_formatting = prefs.show_formatting;
    view.folder_browser.hidden = !prefs.folder_pane;
    view.review_state.review = fresh_review();
    std::vector<std::string> fonts = services.installed_fonts ? services.installed_fonts() : std::vector<std::string>();
    // Sorted first, since std::unique drops only neighbouring duplicates.
    std::sort(fonts.begin(), fonts.end());
    fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
    view.installed_fonts = std::make_shared<const std::vector<std::string>>(std::move(fonts));
    if (services.ui_font_family) view.ui_font_family = services.ui_font_family();
    view.explorer_entry = registered_entry(services);
    view.project_pane = create_project_inputs();

    // The project is the first project file given, else the one found for the earliest document
    // that has one. The project remembered in the preferences is taken only when no documents were
    // given and its file still exists.
    const auto [projects, others] = split_dropped_paths(documents);
    std::optional<fs::path> project;
    if (!projects.empty()) {
        project = projects.front();
    } else {
        for (const fs::path& document : others)
            if (std::optional<Project> found = find_project_containing(document)) {
                project = found->path;
                break;
            }
        if (!project && documents.empty() && prefs.open_project && names_regular_file(*prefs.open_project))
            project = prefs.open_project;
    }
    // Opened once the window holds the finished view.
    if (project) {
        // The closure holds its own copy of the path, because the local one is gone when it runs.
        if (services.schedule)
            services.schedule(std::chrono::milliseconds(0), [file = *project](AppView& view, const Services& services) {
                open_project_in_pane(view, services, file);
            });
        else
            open_project_in_pane(view, services, *project);
    }

    // Must come before the steps below, which work from the slot paths in the view.
    std::tie(view.original_path, view.revised_path) = launch_slot_paths(documents, review);
    // A review fills one slot only, so review_slot_alone stands in for choosing the next slot and
    // comparing.
    if (review) {
        show_folder_of_slots(view);
        sync_slot_input(view, Slot::Original);
        sync_slot_input(view, Slot::Revised);
        review_slot_alone(view, services);
        return view;
    }
    show_folder_of_slots(view);
    sync_slot_input(view, Slot::Original);
    sync_slot_input(view, Slot::Revised);
    update_next_slot(view, services);
    compare_when_ready(view, services);
    return view;
}

SlotRowModel slot_row_model(const AppView& view, Slot slot) {
    const bool original = slot == Slot::Original;
    const std::optional<fs::path>& path = original ? view.original_path : view.revised_path;
    SlotRowModel model;
    model.id = original ? "name-original" : "name-revised";
    model.label = original ? "Original" : "Revised";
    const std::optional<std::string> caption = path ? version_slot_caption(view, *path) : std::nullopt;
    const std::string name = caption ? *caption : path ? display_path(path->filename()) : std::string();
    // Goes by the name and not the path, so a caption that is an empty string also shows as "No
    // document".
    model.empty = name.empty();
    model.name = model.empty ? "No document" : name;
    model.tooltip = slot_path_tooltip(path);
    model.editing = view.next_slot == slot;
    model.enabled = !view.comparison.running();
    return model;
}

}  // namespace vantorel
