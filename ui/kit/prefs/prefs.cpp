/*
 * Turns the settings record into JSON text and back, works out where the settings file lies, and
 * edits the parts of the record that need more than an assignment: the recent projects and the tag
 * line. Reading runs from settings_path through read_prefs, which hands each recognised key to
 * read_field to fill a record that starts from the defaults. Writing runs through write_prefs,
 * which first makes sure that a file already there is one read_prefs accepts, then replaces it
 * with the text from prefs_json. A key therefore has to be known to both directions, or a value
 * would be lost on the next round trip.
 */
#include "ui/kit/prefs/prefs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "records/text_comments/comment_file.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/json/json.h"
#include "ui/kit/prefs/data_folder.h"
#include "ui/kit/toolkit/app_context.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// A word's position is its enum value. Reading casts the index found to the enum and
// appearance_word and layout_word index with the enum, so reordering either side changes what
// existing files mean.
constexpr std::array<std::string_view, 3> kAppearanceWords{"system", "light", "dark"};
constexpr std::array<std::string_view, 3> kLayoutWords{"redline", "side-by-side", "page"};

// Each enumerator is the index of its key in kFields, for example kLayout is 6 and kFields[6] is
// "layout". A new setting goes at the same position in both, and also needs a case in read_field
// and a line in prefs_json.
enum Field : std::size_t {
    kAppearance,
    kFolderPane,
    kSidePanelWidth,
    kChangeAuthor,
    kTrackFormatting,
    kRedlineSuffix,
    kLayout,
    kOnlyChanges,
    kShowComments,
    kShowFormatting,
    kReviewer,
    kTags,
    kTagColours,
    kRecentProjects,
    kOpenProject,
};

constexpr json::Field kFields[] = {
    {"appearance"},     {"folder-pane"}, {"side-panel-width"}, {"change-author"},   {"track-formatting"},
    {"redline-suffix"}, {"layout"},      {"only-changes"},     {"show-comments"},   {"show-formatting"},
    {"reviewer"},       {"tags"},        {"tag-colours"},      {"recent-projects"}, {"open-project"},
};

constexpr json::RecordShape kShape{"Prefs", kFields, false};

// One of the words, as a string only.
Result<std::size_t> read_word(const json::Decoder& d, const json::Value& value,
                              std::span<const std::string_view> words) {
    if (value.kind != json::Kind::String) return fail(d.invalid_type(value, "a string"));
    return json::read_variant(d, value, words, false);
}

Result<std::filesystem::path> read_path(const json::Decoder& d, const json::Value& value) {
    VANTOREL_ASSIGN_OR_RETURN(auto text, json::read_string(d, value));
    return fs::path(std::move(text));
}

// Stores one value in its member of prefs. A failure may leave earlier fields already set, which
// does no harm because read_prefs then drops the whole record.
Status read_field(const json::Decoder& d, std::size_t field, const json::Value& value, Prefs& prefs) {
    switch (field) {
    case kAppearance: {
        auto index = read_word(d, value, kAppearanceWords);
        if (!index) return fail(std::move(index.error()));
        prefs.appearance = static_cast<Appearance>(*index);
        return {};
    }
    case kLayout: {
        VANTOREL_ASSIGN_OR_RETURN(auto index, read_word(d, value, kLayoutWords));
        prefs.layout = static_cast<Layout>(index);
        return {};
    }
    case kFolderPane: return json::assign(json::read_bool(d, value), prefs.folder_pane);
    case kSidePanelWidth: {
        VANTOREL_ASSIGN_OR_RETURN(auto width, json::read_u32(d, value));
        prefs.side_panel_width = width;
        return {};
    }
    case kChangeAuthor: return json::assign(json::read_string(d, value), prefs.change_author);
    case kTrackFormatting: return json::assign(json::read_bool(d, value), prefs.track_formatting);
    case kRedlineSuffix: return json::assign(json::read_string(d, value), prefs.redline_suffix);
    case kOnlyChanges: return json::assign(json::read_bool(d, value), prefs.only_changes);
    case kShowComments: return json::assign(json::read_bool(d, value), prefs.show_comments);
    case kShowFormatting: return json::assign(json::read_bool(d, value), prefs.show_formatting);
    case kReviewer: return json::assign(json::read_string(d, value), prefs.reviewer);
    case kTags: return json::assign(json::read_string_list(d, value), prefs.tags);
    case kTagColours: return json::assign(json::read_string_map(d, value), prefs.tag_colours);
    case kRecentProjects:
        return json::assign(
            json::read_list<fs::path>(d, value, [&](const json::Value& item) { return read_path(d, item); }),
            prefs.recent_projects);
    // prefs_json writes null when there is no open project, so this key takes a nullable path.
    case kOpenProject:
        return json::assign(
            json::read_nullable<fs::path>(value, [&](const json::Value& item) { return read_path(d, item); }),
            prefs.open_project);
    }
    // Every enumerator has a case that returns, so only an index outside the enum gets here.
    return {};
}

const char* environment(const char* name) { return std::getenv(name); }

// Settings beside the reviews folder: the folder's last name component
// replaced, or, when it has none (a root, "..", "."), the name added below it.
fs::path beside_reviews(const std::string& value) {
    // Works on the text alone, without touching the disk. "/a/reviews/" gives "/a/settings.json",
    // "reviews" gives "settings.json", "/" gives "/settings.json" and ".." gives
    // "../settings.json".
    const bool absolute = value.starts_with('/');
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive so that the piece after a final slash is visited too; it is empty and
    // gets dropped. With no slash left, find's npos is cut to the size, start becomes size + 1 and
    // the loop ends.
    while (start <= value.size()) {
        const std::size_t slash = std::min(value.find('/', start), value.size());
        std::string part = value.substr(start, slash - start);
        // "." counts only at the start of a relative path.
        if (!part.empty() && !(part == "." && (absolute || !parts.empty()))) parts.push_back(std::move(part));
        start = slash + 1;
    }
    // A ".." is kept as a part and not resolved, so a value ending in it has no name to replace. A
    // later "." was dropped above, so "a/." is treated as "a".
    if (parts.empty() || parts.back() == "." || parts.back() == "..") return fs::path(value) / "settings.json";
    parts.pop_back();
    std::string parent = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) parent += (i ? "/" : "") + parts[i];
    if (parent.empty()) return fs::path("settings.json");
    return fs::path(parent) / "settings.json";
}

Error could_not_write(const fs::path& path, Error cause) {
    return std::move(cause).context(fmt::format("could not write {}", display_path(path)));
}

// A file already at the path that does not read as settings is kept.
Status check_replaceable(const fs::path& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is missing counts as a file
    // that exists. Reading it then fails and the write is refused.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return {};
    Result<std::string> bytes = read_file(path);
    // Has to come before read_prefs, which would refuse blank text as invalid JSON and so block
    // the write.
    if (bytes && is_blank_text(*bytes)) return {};
    Error cause;
    if (bytes) {
        Result<Prefs> read = read_prefs(*bytes);
        if (read) return {};
        cause = std::move(read.error());
    } else {
        cause = std::move(bytes.error());
    }
    return fail(could_not_write(path, std::move(cause).context("the file there cannot be read and is kept as it is")));
}

}  // namespace

std::string_view appearance_word(Appearance appearance) {
    return kAppearanceWords[static_cast<std::size_t>(appearance)];
}
std::string_view layout_word(Layout layout) { return kLayoutWords[static_cast<std::size_t>(layout)]; }

Prefs default_prefs() { return Prefs{}; }

// Only whether a variable is set is tested, so one set to an empty value still wins over the later
// choices. Only the data folder can yield no location.
std::optional<fs::path> settings_path() {
    if (const char* file = environment("VANTOREL_SETTINGS")) return fs::path(file);
    if (const char* reviews = environment("VANTOREL_REVIEWS_DIR")) return beside_reviews(reviews);
    return data_item_path("settings.json");
}

Result<Prefs> read_prefs(std::string_view bytes) {
    VANTOREL_ASSIGN_OR_RETURN(auto tree, json::parse(bytes));
    const json::Decoder d(bytes);
    // Keys absent from the file keep these values.
    Prefs prefs = default_prefs();
    Status read = json::read_record(d, tree, kShape, [&](std::size_t field, const json::Value& value) {
        return read_field(d, field, value, prefs);
    });
    if (!read) return fail(std::move(read.error()));
    return prefs;
}

std::string prefs_json(const Prefs& prefs) {
    using nlohmann::ordered_json;
    // ordered_json keeps insertion order, so the order of the statements below is the order of
    // keys in the file. The plain json type would sort them.
    ordered_json out = ordered_json::object();
    out["appearance"] = appearance_word(prefs.appearance);
    out["folder-pane"] = prefs.folder_pane;
    if (prefs.side_panel_width) out["side-panel-width"] = *prefs.side_panel_width;
    out["change-author"] = prefs.change_author;
    out["track-formatting"] = prefs.track_formatting;
    out["redline-suffix"] = prefs.redline_suffix;
    out["layout"] = layout_word(prefs.layout);
    out["only-changes"] = prefs.only_changes;
    out["show-comments"] = prefs.show_comments;
    out["show-formatting"] = prefs.show_formatting;
    out["reviewer"] = prefs.reviewer;
    // Written even when empty: the default record has tags of its own, and leaving the key out
    // would bring them back on the next read.
    out["tags"] = prefs.tags;
    // Leaving this out loses nothing, since the default is an empty map.
    if (!prefs.tag_colours.empty()) {
        ordered_json colours = ordered_json::object();
        for (const auto& [name, colour] : prefs.tag_colours) colours[name] = colour;
        out["tag-colours"] = std::move(colours);
    }
    ordered_json recent = ordered_json::array();
    for (const fs::path& project : prefs.recent_projects)
        if (is_valid_utf8(project.native())) recent.push_back(project.native());
    out["recent-projects"] = std::move(recent);
    if (prefs.open_project && is_valid_utf8(prefs.open_project->native()))
        out["open-project"] = prefs.open_project->native();
    else
        out["open-project"] = nullptr;
    return json::write_pretty(out);
}

Status write_prefs(const Prefs& prefs, const fs::path& path) {
    const fs::path parent = path.parent_path();
    // A bare file name has an empty parent, and there is no folder to create.
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return fail(Error(ec.message()).context(fmt::format("could not create {}", display_path(parent))));
    }
    // Must run before replace_file, after which the old content is gone.
    if (Status kept = check_replaceable(path); !kept) return kept;
    Status written = replace_file(path, prefs_json(prefs));
    if (!written) return fail(could_not_write(path, std::move(written.error())));
    return {};
}

Prefs read_settings() {
    // A failure at any of the three steps falls through to the defaults, so one bad value costs
    // the whole record. The damaged file stays on disk, because write_prefs will not replace it.
    if (const std::optional<fs::path> path = settings_path())
        if (Result<std::string> bytes = read_file(*path))
            if (Result<Prefs> read = read_prefs(*bytes)) return std::move(*read);
    return default_prefs();
}

void load_prefs(kit::AppContext& app_context) { app_context.set_global(read_settings()); }

void remember_project(Prefs& p, const fs::path& project) {
    constexpr std::size_t recent_projects_kept = 8;
    // Removing old entries first makes a project already listed move to the front and not appear
    // twice. The project passed must not be an element of this list, which shifts here before
    // project is read again.
    std::erase_if(p.recent_projects, [&](const fs::path& entry) { return same_path_text(entry, project); });
    p.recent_projects.insert(p.recent_projects.begin(), project);
    // A new project on a full list makes nine entries, and the oldest is cut off.
    if (p.recent_projects.size() > recent_projects_kept) p.recent_projects.resize(recent_projects_kept);
    p.open_project = project;
}

std::string default_author_name() {
    const char* found = nullptr;
    for (const char* name : {"USERNAME", "USER"}) {
        const char* value = environment(name);
        // The first variable that qualifies ends the search even if it is blank. A USERNAME of
        // spaces therefore gives "Reviewer" without USER being tried.
        if (value && is_valid_utf8(value)) {
            found = value;
            break;
        }
    }
    std::string name = found ? trim_whitespace(found) : std::string();
    return name.empty() ? "Reviewer" : name;
}

std::string reviewer_name(const Prefs& prefs) {
    std::string name = trim_whitespace(prefs.reviewer);
    // Never empty, since default_author_name has its own fallback.
    return name.empty() ? default_author_name() : name;
}

std::string tags_text(const Prefs& prefs) {
    std::string out;
    for (const std::string& tag : prefs.tags) {
        if (!out.empty()) out += ", ";
        out += tag;
        // Colours are keyed by the lower-cased name, as parse_tags_text stores them, while the
        // line shows the tag's own spelling.
        const auto found = prefs.tag_colours.find(unicode_lower(tag));
        if (found == prefs.tag_colours.end()) continue;
        // A stored word that is not a known colour is left off the line, so parsing that line
        // again drops it.
        if (const std::optional<TagColour> colour = parse_tag_colour(found->second))
            out += fmt::format(" ({})", tag_colour_name(*colour));
    }
    return out;
}

void parse_tags_text(Prefs& prefs, std::string_view text) {
    std::vector<std::string> tags;
    std::map<std::string, std::string> colours;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view piece = trim_whitespace_view(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        std::string name(piece);
        std::optional<TagColour> colour;
        // In "Pricing (teal)", 14 characters long, open is 8, so inside is the 4 characters from
        // 9, "teal", and the name is the trimmed first 8. If the word in brackets is no colour,
        // the whole piece stays the name, brackets included.
        if (piece.ends_with(')')) {
            const std::size_t open = piece.rfind('(', piece.size() - 1);
            if (open != std::string_view::npos) {
                const std::string_view inside = piece.substr(open + 1, piece.size() - open - 2);
                if (const std::optional<TagColour> word = parse_tag_colour(inside)) {
                    name = trim_whitespace(piece.substr(0, open));
                    // A colour with no name before it is not a tag.
                    if (name.empty()) continue;
                    colour = word;
                }
            }
        }
        const bool seen = std::any_of(tags.begin(), tags.end(),
                                      [&](const std::string& tag) { return equal_ignoring_ascii_case(tag, name); });
        // The first mention wins with its spelling and colour: "Term, term (teal)" gives one tag,
        // Term, without a colour.
        if (seen) continue;
        // Stores the colour's own name and not the text as typed.
        if (colour) colours[unicode_lower(name)] = std::string(tag_colour_name(*colour));
        tags.push_back(std::move(name));
    }
    // Both are replaced together, so colours of tags no longer on the line go too.
    prefs.tags = std::move(tags);
    prefs.tag_colours = std::move(colours);
}

}  // namespace vantorel
