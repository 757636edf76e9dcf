#pragma once
// The change each setter makes to the settings record, as a plain function
// of the record: the setters apply them to the application's record (and
// save it), and the window's own operations hand them to its services.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/prefs/prefs.h"

namespace vantorel {

using PrefsChange = std::function<void(Prefs&)>;

// "light" and "dark" choose those; any other word System.
Appearance appearance_from_word(std::string_view word);
// "side-by-side" and "redline" choose those; any other word Page.
Layout layout_from_word(std::string_view word);

PrefsChange reviewer_change(std::string text);
PrefsChange tags_change(std::string text);
PrefsChange appearance_change(std::string_view word);
PrefsChange change_author_change(std::string text);
PrefsChange redline_suffix_change(std::string text);
PrefsChange track_formatting_change(bool on);
PrefsChange layout_change(Layout layout);
PrefsChange folder_pane_change(bool shown);
PrefsChange only_changes_change(bool on);
PrefsChange show_comments_change(bool on);
PrefsChange show_formatting_change(bool on);
// The width kept for the side panel; none for its default.
PrefsChange side_panel_width_change(std::optional<std::uint32_t> width);
// No project open; the recent projects are left as they are.
PrefsChange clear_open_project_change();
// The project first in the recent projects (at most eight) and the open one.
PrefsChange remember_open_project_change(std::filesystem::path project);

}  // namespace vantorel
