#pragma once
// The desktop program's settings: the record, the file settings.json, where
// it lies, and the values derived from it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/view/layout.h"
#include "support/base/defaults.h"
#include "support/base/result.h"

namespace vantorel {

namespace kit {
class AppContext;
}

enum class Appearance : std::uint8_t { System, Light, Dark };

// "system", "light", "dark"; "redline", "side-by-side", "page".
std::string_view appearance_word(Appearance appearance);
std::string_view layout_word(Layout layout);

// The settings record, one per process, a global of the application.
struct Prefs {
    Appearance appearance = Appearance::System;
    bool folder_pane = true;
    // The width the side panel was dragged to, in pixels; none: its default.
    std::optional<std::uint32_t> side_panel_width;
    std::string change_author;
    bool track_formatting = true;
    std::string redline_suffix = std::string(kRedlineSuffix);
    Layout layout = Layout::Page;
    bool only_changes = false;
    bool show_comments = true;
    bool show_formatting = true;
    std::string reviewer;
    std::vector<std::string> tags{"Technical", "Pricing", "Liability", "Term", "For client"};
    // Lower-cased tag name to colour word, ordered by the names' bytes.
    std::map<std::string, std::string> tag_colours;
    std::vector<std::filesystem::path> recent_projects;  // most recent first
    std::optional<std::filesystem::path> open_project;
};

Prefs default_prefs();

// VANTOREL_SETTINGS; else settings.json beside the folder VANTOREL_REVIEWS_DIR
// names; else the data folder's settings.json. Computed afresh each time.
std::optional<std::filesystem::path> settings_path();

// The record from the file's bytes: one object, unknown keys skipped, absent
// keys defaulted, anything else refused.
Result<Prefs> read_prefs(std::string_view bytes);

// The file's text: two-space indentation, keys in field order,
// "side-panel-width" left out when none and "tag-colours" when empty, no
// final line break. Paths that are not valid UTF-8
// cannot be written as JSON text and are left out (an open project of that
// kind is written as null).
std::string prefs_json(const Prefs& prefs);

// Writes the record through a temporary file and a rename, creating the
// folder ("could not create {}"). A file at the path that exists but cannot be
// read as settings is left as it is and the write fails ("could not write
// {}"): it may hold what the user wants back. A file that is empty or blank
// holds nothing and is replaced.
Status write_prefs(const Prefs& prefs, const std::filesystem::path& path);

// The settings file's record, or the defaults when there is no location or
// the file cannot be read. Says nothing.
Prefs read_settings();

// Puts the project first in the recent projects (at most eight) and makes it
// the open project.
void remember_project(Prefs& prefs, const std::filesystem::path& project);

// Reads the settings file into the Prefs global (read_settings).
void load_prefs(kit::AppContext& app_context);

// The reviewer setting trimmed, else the user's name.
std::string reviewer_name(const Prefs& prefs);

// USERNAME, else USER (each only when set and valid UTF-8), trimmed; else
// "Reviewer".
std::string default_author_name();

// The tags as one editable line: "Pricing (teal), Term".
std::string tags_text(const Prefs& prefs);

// Replaces the tags and their colours with what the line says.
void parse_tags_text(Prefs& prefs, std::string_view text);

}  // namespace vantorel
