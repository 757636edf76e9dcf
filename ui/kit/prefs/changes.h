#pragma once
// The change each setter makes to the settings record, as a plain function
// of the record: the setters apply them to the application's record (and
// save it), and the window's own operations hand them to its services.

#include <filesystem>
#include <functional>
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

}  // namespace vantorel
