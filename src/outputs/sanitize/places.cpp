// Names that no reader sees (content-control tags, bookmarks, styles,
// building blocks, fonts, themes, smart tags, ink), hidden text wherever it
// stands, and the places whose content is kept but told: links that name
// a person, building blocks, SmartArt text, protection hashes, fonts.

#include "outputs/sanitize/places.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/redline/written_runs.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/stories.h"
#include "outputs/sanitize/story_fields.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

// Attributes that name another style by its id.
constexpr std::array<std::string_view, 10> kStyleReferences = {
    "w:pStyle", "w:rStyle",       "w:tblStyle",  "w:basedOn",           "w:next",
    "w:link",   "w:numStyleLink", "w:styleLink", "w:defaultTableStyle", "w:clickAndTypeStyle"};

// The caller must start `defined` at false: it is set when the element is there and never cleared
// here. An absent element returns false with `defined` untouched, which is how callers tell "says
// shown" from "says nothing".
bool is_on(const XmlElement& properties, std::string_view name, bool& defined) {
    const XmlElement* e = child(properties, name);
    if (!e) return false;
    defined = true;
    return switch_value(attr(*e, "w:val"));
}

// The words of field instructions, quoted ones whole and lists (a table of
// contents' "\t" styles) split at commas, lower-cased: names a field uses.
void add_field_words(const XmlElement& root, std::set<std::string>& out) {
    // The sets built here are matched against bookmark, style and building-block names, so a field
    // in one part can protect a name defined in another.
    for (const FieldSeen& field : fields_of(root))
        for (const std::string& word : field_words(field.instruction)) {
            // The whole word goes in before its pieces, since a name may itself hold a comma. The
            // word `Ann Title,1;Ann Note,2` adds itself and then `ann title`, `1`, `ann note` and
            // `2`.
            out.insert(unicode_lower(word));
            std::size_t start = 0;
            while (start < word.size()) {
                // With no separator left, find_first_of gives npos and the minimum is the word's
                // size, so the last piece runs to the end.
                const std::size_t end = std::min(word.find_first_of(",;", start), word.size());
                out.insert(unicode_lower(trim_whitespace(std::string_view(word).substr(start, end - start))));
                // Stepping past the separator also ends the loop: after the last piece, start is
                // one more than the word's size.
                start = end + 1;
            }
        }
}

// A name of the kind given here: the stem and a number.
bool generic_name(std::string_view name, std::string_view stem) {
    // At least one digit must follow the stem and nothing else may: with the stem `Bookmark`,
    // `Bookmark12` passes, while `Bookmark` and `Bookmark1a` do not.
    return name.size() > stem.size() && name.starts_with(stem) &&
           name.substr(stem.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

// The counter belongs to the caller and goes on from call to call, so names made from one stem
// differ although none is added to `taken`. The names in `taken` must be lower-cased. With
// `bookmark1` taken and the counter at 0, the first result is `Bookmark2`.
std::string fresh_name(std::string_view stem, std::size_t& counter, const std::set<std::string>& taken) {
    for (;;) {
        std::string name = fmt::format("{}{}", stem, ++counter);
        if (!taken.contains(unicode_lower(name))) return name;
    }
}

// The hidden bookmarks Word makes: of contents and cross-references
// ("_Toc12", "_Ref34"), links ("_Hlt56", "_Hlk78"), and its own few.
bool word_hidden_bookmark(std::string_view name) {
    // These two names are matched whole, as no number follows them.
    if (name == "_GoBack" || name == "_PictureBullets") return true;
    // What follows the stem may be digits and underscores, at least one of them: `_Toc123_4`
    // counts as Word's, `_Toc` and `_TocSmith` do not. Case matters here, unlike in the lookups of
    // names that fields use.
    for (std::string_view stem : {"_Toc", "_Ref", "_Hlt", "_Hlk", "_MON_", "_Int_", "_Ole"})
        if (name.size() > stem.size() && name.starts_with(stem) &&
            name.substr(stem.size()).find_first_not_of("0123456789_") == std::string_view::npos)
            return true;
    return false;
}

// What the survey keeps of one style until all parts are read. Without `vanish_defined`, a style
// that switches hiding off would look the same as one that does not mention it, and the search
// along the chain of base styles could not tell where to stop.
struct StyleSeen {
    std::string name;
    std::string based_on;
    bool custom = false;
    bool vanish_defined = false;
    bool vanish = false;
};

}  // namespace

bool is_author_attribute(std::string_view name) { return name == "w:author" || name == "w15:author"; }

// Adds to the entry for this wording, or opens one at the end, so the list keeps the order in
// which things were first cleaned. The wording is the key: two spellings of one thing would be
// reported as two.
void count_cleaned(SanitizeRun& run, std::string_view what, std::uint64_t count) {
    auto it = std::find_if(run.names_cleaned.begin(), run.names_cleaned.end(),
                           [&](const auto& entry) { return entry.first == what; });
    if (it == run.names_cleaned.end())
        run.names_cleaned.emplace_back(std::string(what), count);
    else
        it->second += count;
}

// Reads every document part before it decides on a single new name, because a field, a link and
// the bookmark or style they use may stand in different parts. The maps it fills in `run` are what
// clean_places works from, so it has to come first.
Status survey_parts(SanitizeRun& run) {
    std::set<std::string> used;  // field words and link anchors, lower-cased
    // Bookmarks and blocks are kept twice: the sets drop repeats, and the order vectors make the
    // new numbers follow the first appearance in the document.
    std::set<std::string> bookmarks, block_names, style_ids, style_names;
    std::map<std::string, StyleSeen> styles;
    std::vector<std::string> bookmark_order, block_order;
    for (const std::string& name : document_xml_parts(run.package)) {
        // A part that cannot be read ends the survey here with its error, before any new name has
        // been chosen.
        VANTOREL_ASSIGN_OR_RETURN(auto parsed, read_named_part(run.package, name, NameSet::Word));
        const XmlElement& root = parsed.root;
        survey_stories(root, run);
        // Fields are looked for in story roots alone; styles, fonts and the rest are gathered
        // below from every part.
        if (is_story_root(root.name)) {
            add_field_words(root, used);
            for (const FieldSeen& field : fields_of(root)) {
                const std::vector<std::string> words = field_words(field.instruction);
                if (words.empty()) continue;
                // The kinds are stored in capitals, so a field typed as `toc` is found by the
                // comparison with `TOC` below.
                const std::string kind = unicode_upper(words[0]);
                run.field_kinds.insert(kind);
                for (std::size_t i = 1; i < words.size(); ++i) {
                    const std::string word = unicode_lower(words[i]);
                    // A contents field with one of these switches also collects entries from TC
                    // fields. It is recorded as an extra kind beside `TOC`, so that later steps
                    // can tell it from one built on headings alone.
                    if (kind == "TOC" && (word == "\\f" || word == "\\l")) run.field_kinds.insert("TOC-TC");
                    // The words of SET and ASK are left out because these fields give a bookmark
                    // its value rather than refer to one. They are still in `used`, so the
                    // bookmark's name is kept.
                    if (kind != "SET" && kind != "ASK") run.field_references.insert(word);
                }
            }
        }
        visit_elements(root, [&](const XmlElement& element) {
            const std::string_view n = element.name;
            if (n == "w:hyperlink") {
                // An internal link finds its bookmark by this name, so renaming the bookmark would
                // break the link.
                if (const auto anchor = attr(element, "w:anchor")) used.insert(unicode_lower(*anchor));
            } else if (n == "w:ffData") {
                // A form field's bookmark carries its name, which
                // calculations and macros use.
                if (const XmlElement* field_name = child(element, "w:name"))
                    used.insert(unicode_lower(attr(*field_name, "w:val").value_or("")));
            } else if (n == "w:bookmarkStart") {
                // A bookmark without a name is stored as an empty string, which the renaming loop
                // below passes over.
                const std::string bookmark(attr(element, "w:name").value_or(""));
                if (bookmarks.insert(bookmark).second) bookmark_order.push_back(bookmark);
            } else if (n == "w:docPartPr") {
                if (const XmlElement* block = child(element, "w:name")) {
                    const std::string block_name(attr(*block, "w:val").value_or(""));
                    if (block_names.insert(block_name).second) block_order.push_back(block_name);
                    // Holds the names as written. The check of placeholders in clean_places
                    // compares them with names that have not been changed yet.
                    run.glossary_blocks.insert(block_name);
                }
            } else if (n == "w:rFonts") {
                // Every part is read, so a font named only in a style, a header or the numbering
                // counts as used and stays in the font table.
                for (std::string_view font : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
                    if (const auto value = attr(element, font)) run.used_fonts.insert(unicode_lower(*value));
            } else if (n == "w:sym") {
                if (const auto value = attr(element, "w:font")) run.used_fonts.insert(unicode_lower(*value));
            } else if (n == "w:rPrDefault" && root.name == "w:styles") {
                // The flag is needed for the call and then dropped: at the document's defaults,
                // saying nothing and saying "not hidden" come to the same, as no level lies below.
                bool defined = false;
                if (const XmlElement* properties = child(element, "w:rPr"))
                    run.defaults_hidden = is_on(*properties, "w:vanish", defined);
            } else if (n == "w:style" && root.name == "w:styles") {
                const std::string id(attr(element, "w:styleId").value_or(""));
                // The attribute's presence is asked for on its own as well, so that a paragraph
                // style without `w:default` is not taken for the default one.
                if (attr(element, "w:type") == "paragraph" && switch_value(attr(element, "w:default")) &&
                    attr(element, "w:default"))
                    run.default_paragraph_style = id;
                // The reference stays valid while the fields are filled, and a second definition
                // with the same id writes into the same entry.
                StyleSeen& style = styles[id];
                if (const XmlElement* style_name = child(element, "w:name"))
                    style.name = std::string(attr(*style_name, "w:val").value_or(""));
                if (const XmlElement* base = child(element, "w:basedOn"))
                    style.based_on = std::string(attr(*base, "w:val").value_or(""));
                // Presence and value are both needed here too: a built-in style carries no
                // `w:customStyle`, and it must not be renamed.
                style.custom = switch_value(attr(element, "w:customStyle")) && attr(element, "w:customStyle");
                if (const XmlElement* properties = child(element, "w:rPr")) {
                    // is_on reports through the style's own flag, so `w:vanish` with the value 0
                    // is stored as defined and not hidden, and it overrides a base style that
                    // hides.
                    style.vanish = is_on(*properties, "w:vanish", style.vanish_defined);
                    bool special = false;
                    // When `w:specVanish` is on it wins over whatever `w:vanish` said; when it is
                    // absent or off, the answer from the line above stands.
                    if (is_on(*properties, "w:specVanish", special)) style.vanish = style.vanish_defined = true;
                }
                // Lower-cased, because this set serves as the taken names for fresh_name.
                style_ids.insert(unicode_lower(id));
                run.known_styles.insert(id);
                style_names.insert(unicode_lower(style.name));
            } else if (local_name(n) == "latin" || local_name(n) == "ea" || local_name(n) == "cs" ||
                       local_name(n) == "font") {
                // The theme's fonts, which runs use by their theme slot.
                if (const auto face = attr(element, "typeface")) run.used_fonts.insert(unicode_lower(*face));
            }
        });
    }
    // Runs once survey_stories has seen each part, before any name is decided below.
    finish_story_survey(run);
    // Word's own bookmarks ("_Toc", "_Ref") and those fields and links use
    // keep their names; the last edit's place goes (in the part pass).
    std::size_t counter = 0;
    // Holds the existing names, those about to be replaced included, so a new name cannot meet one
    // that still stands in a part not yet cleaned.
    std::set<std::string> taken;
    // Hidden and visible bookmarks are numbered apart, so both kinds can start at 1.
    std::size_t hidden_counter = 0;
    for (const std::string& b : bookmarks) taken.insert(unicode_lower(b));
    for (const std::string& bookmark : bookmark_order) {
        // Names that are already generic say nothing about anyone and stay. As they are in `taken`
        // as well, the new numbers step round them.
        if (bookmark.empty() || word_hidden_bookmark(bookmark) || generic_name(bookmark, "Bookmark") ||
            generic_name(bookmark, "_Bookmark"))
            continue;
        if (used.contains(unicode_lower(bookmark))) {
            // clean_places reads this set to tell the user that the name was kept.
            run.kept_bookmarks.insert(bookmark);
            continue;
        }
        // A hidden bookmark (its name begins with "_") stays hidden.
        run.bookmark_names[bookmark] = bookmark.starts_with('_') ? fresh_name("_Bookmark", hidden_counter, taken)
                                                                 : fresh_name("Bookmark", counter, taken);
    }
    // The counter and the set are used again for building blocks, so both must be emptied:
    // otherwise the blocks would be numbered on from the bookmarks and avoid the wrong names.
    counter = 0;
    taken.clear();
    for (const std::string& b : block_names) taken.insert(unicode_lower(b));
    for (const std::string& block : block_order)
        if (!block.empty() && !generic_name(block, "Block") && !used.contains(unicode_lower(block)))
            run.block_names[block] = fresh_name("Block", counter, taken);
    // Styles someone made keep their names only where a field shows them.
    std::size_t id_counter = 0, name_counter = 0;
    // The map is sorted by id, so styles are numbered in the order of their ids and not in the
    // order of the styles part.
    for (const auto& [id, style] : styles) {
        // Both the id and the name must be generic for a custom style to be left alone. `Style1`
        // named `Style 1` stays; `Style1` named `Smith Body` gets a new id and a new name.
        if (!style.custom || (generic_name(id, "Style") && generic_name(style.name, "Style "))) continue;
        // A contents field can name a style in its `\t` list, and a changed name would drop that
        // style's entries from the table. A match on the name or on the id is enough to keep both.
        if (used.contains(unicode_lower(style.name)) || used.contains(unicode_lower(id))) continue;
        // The id and the visible name have separate counters and separate taken sets, so their
        // numbers may differ: id `Style4` can go with name `Style 2`.
        run.style_ids[id] = fresh_name("Style", id_counter, style_ids);
        run.style_names[style.name] = fresh_name("Style ", name_counter, style_names);
    }
    // Styles that hide or show their text, through the styles they are
    // based on; a chain that says neither leaves it to what lies below.
    for (const auto& [id, seen] : styles) {
        // The search begins at the style itself, so its own word on hiding comes before that of
        // the styles below it.
        const StyleSeen* style = &seen;
        // The bound of 64 steps ends a loop among styles that are based on one another, which a
        // damaged file may hold.
        for (int depth = 0; style && depth < 64; ++depth) {
            if (style->vanish_defined) {
                // Only a style whose chain gives an answer gets an entry. The missing entry is
                // itself information: hidden_run then goes on to the next level.
                run.style_vanish[id] = style->vanish;
                break;
            }
            const auto base = styles.find(style->based_on);
            // The chain ends at a base that is not defined, or when it comes back to the style it
            // started from; a loop that does not pass through the start is ended by the depth
            // bound instead.
            style = base == styles.end() || base->first == id ? nullptr : &base->second;
        }
    }
    return {};
}

namespace {

// The map goes from the old name to the new one and is matched exactly, case included. An absent
// attribute or a name without a replacement leaves the element alone and counts nothing.
void rename_value(XmlElement& element, std::string_view attribute, const std::map<std::string, std::string>& names,
                  SanitizeRun& run, std::string_view what) {
    const auto value = attr(element, attribute);
    if (!value) return;
    const auto renamed = names.find(std::string(*value));
    if (renamed == names.end()) return;
    set_attr(element, attribute, renamed->second);
    count_cleaned(run, what);
}

// The text a run shows, tabs and breaks as blanks.
std::string run_text(const XmlElement& r) {
    // Deleted text and field instructions are read too, so hidden runs that hold only those are
    // still told. Only the run's direct children are looked at; the text of a text box inside the
    // run belongs to its own paragraphs.
    std::string text;
    for (const XmlNode& node : r.children)
        if (const XmlElement* e = node.as_element()) {
            if (e->name == "w:t" || e->name == "w:delText" || e->name == "w:instrText") text_content(*e, text);
            if (e->name == "w:tab" || e->name == "w:br") text += ' ';
        }
    return text;
}

bool white(std::string_view colour) {
    // Takes the hexadecimal form and the colour's name, in any case; `auto` is not white, as Word
    // picks that colour itself.
    const std::string c = unicode_lower(trim_whitespace(colour));
    return c == "ffffff" || c == "white";
}

// Whether the run is hidden: its own switch first, then its character
// style's, then its paragraph style's (the default one for a paragraph
// that names none), then the document's defaults.
// The table's style, under the paragraph's, decides for the runs of its
// cells; `table` is what the enclosing table's style chain says, if anything.
bool hidden_run(const XmlElement& r, const XmlElement* paragraph_properties, std::optional<bool> table,
                const SanitizeRun& run) {
    const XmlElement* properties = child(r, "w:rPr");
    if (properties) {
        bool defined = false;
        // An active `w:specVanish` hides the run whatever `w:vanish` says, so it is asked first.
        if (is_on(*properties, "w:specVanish", defined)) return true;
        // Cleared because is_on only sets it: a `w:specVanish` that is present but off would
        // otherwise pass for a word on `w:vanish`.
        defined = false;
        const bool vanish = is_on(*properties, "w:vanish", defined);
        // A switch on the run itself is final in both directions: `w:vanish` with the value 0
        // shows the run even inside a style that hides.
        if (defined) return vanish;
        if (const XmlElement* style = child(*properties, "w:rStyle"))
            if (const auto it = run.style_vanish.find(std::string(attr(*style, "w:val").value_or("")));
                it != run.style_vanish.end())
                return it->second;
    }
    std::string paragraph_style;
    if (paragraph_properties)
        if (const XmlElement* style = child(*paragraph_properties, "w:pStyle"))
            paragraph_style = attr(*style, "w:val").value_or("");
    if (!run.known_styles.contains(paragraph_style)) paragraph_style = run.default_paragraph_style;
    if (const auto it = run.style_vanish.find(paragraph_style); it != run.style_vanish.end()) return it->second;
    // An empty optional means that no enclosing table has a say, and the document's defaults
    // decide; a false in it is an answer and ends the search.
    if (table) return *table;
    return run.defaults_hidden;
}

// Reads a whole number of half-points, minus sign allowed. Anything else, such as `12pt`, gives no
// value, and the caller then does not judge the run by it.
std::optional<long> half_points(const XmlElement& properties, std::string_view name) {
    const XmlElement* e = child(properties, name);
    if (!e) return std::nullopt;
    const std::string value = trim_whitespace(attr(*e, "w:val").value_or(""));
    const std::string_view digits = std::string_view(value).substr(value.starts_with('-') ? 1 : 0);
    // The limit of six digits keeps the value within the range of a long, so std::stol below can
    // neither overflow nor throw.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stol(value);
}

// A fill behind text that is not white, or a highlight.
bool filled(const XmlElement* properties) {
    if (!properties) return false;
    if (has_child(*properties, "w:highlight")) return true;
    const XmlElement* shading = child(*properties, "w:shd");
    if (!shading) return false;
    // A shading without a fill is read as `auto`. That, white and an empty value all count as no
    // fill, as white text on them cannot be seen.
    const std::string fill = unicode_lower(trim_whitespace(attr(*shading, "w:fill").value_or("auto")));
    return fill != "auto" && fill != "ffffff" && !fill.empty();
}

// Text no reader can see on the page: one point or smaller, moved a
// thousand points off its line, in the colour of its own shading, or in
// white where nothing behind it is filled.
bool invisible_run(const XmlElement& r, bool on_fill) {
    const XmlElement* properties = child(r, "w:rPr");
    if (!properties) return false;
    // `w:sz` counts half-points, so 2 is one point. A run without a size of its own is not judged
    // here, even when its style makes it tiny.
    if (const auto size = half_points(*properties, "w:sz"); size && *size <= 2) return true;
    // The position is in half-points as well: 2000 raises the text by a thousand points and -2000
    // lowers it by as much.
    if (const auto moved = half_points(*properties, "w:position"); moved && (*moved >= 2000 || *moved <= -2000))
        return true;
    const XmlElement* colour = child(*properties, "w:color");
    if (!colour) return false;
    const std::string value = unicode_lower(trim_whitespace(attr(*colour, "w:val").value_or("")));
    if (const XmlElement* shading = child(*properties, "w:shd");
        shading && unicode_lower(trim_whitespace(attr(*shading, "w:fill").value_or(""))) == value)
        return true;
    // White text is told only when neither the surroundings nor the run itself lies on a fill. A
    // white heading in a dark table cell is readable, and `on_fill` keeps it out.
    return white(value) && !on_fill && !filled(properties);
}

// Compares the end alone, because the transitional and the strict form of the format use different
// prefixes for the same relationship type.
bool is_hyperlink_type(std::string_view type) { return type.ends_with("/hyperlink"); }

// An address that may name a person: mail, a user's part of a server
// ("~ann", "/personal/ann_corp_com"), a name in the address, or a server
// of the organisation's own network (no dots in its name, or a private
// domain).
bool personal_address(std::string_view target) {
    const std::string t = unicode_lower(trim_whitespace(target));
    // These schemes point at a mailbox, an account or a telephone, so the address is personal
    // whatever follows. They have no `//` and would be dropped by the next test if they were not
    // caught here.
    if (t.starts_with("mailto:") || t.starts_with("sip:") || t.starts_with("tel:") || t.starts_with("callto:"))
        return true;
    const std::size_t scheme = t.find("://");
    // Without `://` there is no server to examine; relative paths and plain file names end here as
    // not personal.
    if (scheme == std::string::npos) return false;
    const std::size_t start = scheme + 3;
    // The server's part ends at the first slash, question mark or hash, or at the end of the
    // address when none follows.
    const std::size_t end = std::min(t.find_first_of("/?#", start), t.size());
    std::string host = t.substr(start, end - start);
    // Must come before the port is cut off: in `ann:pw@host` the cut at the colon would take the
    // `@` away with it.
    if (host.find('@') != std::string::npos) return true;
    // Drops the port, so that `files:8080` is compared as `files`; without a colon the length is
    // npos and the host stays whole.
    host = host.substr(0, host.find(':'));
    if (!host.empty() && host.find('.') == std::string::npos) return true;
    for (std::string_view domain : {".local", ".lan", ".corp", ".internal", ".intranet", ".home", ".intra"})
        if (host.ends_with(domain)) return true;
    // SharePoint serves each user's own OneDrive from a host of this form, for example
    // `corp-my.sharepoint.com`.
    if (host.find("-my.sharepoint.") != std::string::npos) return true;
    // Runs to the end of the address, so a query or fragment that holds one of these steps counts
    // too. Each step but the first needs its closing slash: `/users/ann` matches and `/users` does
    // not.
    const std::string path = t.substr(end);
    for (std::string_view step : {"/~", "/personal/", "/users/", "/user/", "/home/", "/people/", "/profile/"})
        if (path.find(step) != std::string::npos) return true;
    return false;
}

bool blank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A link field's instruction without its tooltip (the \o switch and the
// quoted text after it); none when it has none, or when the instruction
// goes on in another run (the tooltip is then told).
std::optional<std::string> without_link_tooltip(std::string_view instruction) {
    // Only link fields are touched, as `\o` means something else in other fields: in a contents
    // field it gives the heading levels.
    if (unicode_upper(std::string_view(trim_whitespace(instruction)).substr(0, 9)) != "HYPERLINK") return std::nullopt;
    // Tracks whether the scan is inside quotes, so that a `\o` within a quoted address, such as a
    // folder name, is not taken for the switch.
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < instruction.size(); ++i) {
        const char c = instruction[i];
        if (quoted) {
            // Inside quotes a backslash escapes the next character, so `\"` does not end the
            // quoted text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"') quoted = true;
        if (c != '\\' || (instruction[i + 1] != 'o' && instruction[i + 1] != 'O')) continue;
        // The switch must stand alone: a blank or the end of the text has to follow the letter.
        if (i + 2 < instruction.size() && !blank_char(instruction[i + 2])) continue;
        std::size_t open = i + 2;
        while (open < instruction.size() && blank_char(instruction[open])) ++open;
        // The switch without a quoted text after it means that the tooltip is not in this piece.
        // Cutting the switch alone would leave the text behind as a stray argument, so nothing is
        // cut.
        if (open >= instruction.size() || instruction[open] != '"') return std::nullopt;
        std::size_t close = open + 1;
        while (close < instruction.size() && instruction[close] != '"') close += instruction[close] == '\\' ? 2 : 1;
        // The closing quote is not in this text, so the instruction goes on elsewhere and stays as
        // it is.
        if (close >= instruction.size()) return std::nullopt;
        // The blanks before the switch go with it, and those after the tooltip stay. `HYPERLINK
        // "x" \o "tip" \t "y"` becomes `HYPERLINK "x" \t "y"` with one blank between the parts.
        std::size_t from = i;
        while (from > 0 && blank_char(instruction[from - 1])) --from;
        return std::string(instruction.substr(0, from)) + std::string(instruction.substr(close + 1));
    }
    return std::nullopt;
}

// Link tooltips written in a field's instruction, where one run holds it
// whole; readers see them only when they point at the link.
void remove_field_link_tooltips(XmlElement& root, SanitizeRun& run) {
    // A simple field has its instruction in an attribute, a complex one in `w:instrText` runs, so
    // the two need different edits. Each `w:instrText` is judged alone; one that holds just a part
    // of the link's instruction is left.
    walk_elements(root, [&](XmlElement& e) {
        if (e.name == "w:fldSimple") {
            if (const auto instruction = attr(e, "w:instr"))
                if (auto cut = without_link_tooltip(*instruction)) {
                    set_attr(e, "w:instr", *cut);
                    ++run.help_texts_removed;
                }
        } else if (e.name == "w:instrText") {
            std::string text;
            text_content(e, text);
            if (auto cut = without_link_tooltip(text)) {
                // The old content must go first, or the shortened instruction would be appended to
                // the full one.
                e.children.clear();
                e.children.emplace_back(std::move(*cut));
                ++run.help_texts_removed;
            }
        }
    });
}

// A link written as a field keeps its address and its tooltip (the \o
// switch) in the field's instruction, which no reader sees.
void tell_field_links(const XmlElement& root, std::string_view part_name, SanitizeRun& run) {
    // Works on the field's instruction as fields_of gives it, not run by run, so it also finds a
    // tooltip that remove_field_link_tooltips could not cut.
    for (const FieldSeen& field : fields_of(root)) {
        const std::vector<std::string> words = field_words(field.instruction);
        if (words.empty() || unicode_upper(words[0]) != "HYPERLINK") continue;
        std::string address;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string word = unicode_lower(words[i]);
            if (word.size() == 2 && word[0] == '\\') {
                // The tooltip is the word after the switch; a blank one is not worth telling.
                if (word == "\\o" && i + 1 < words.size() && !is_blank_text(words[i + 1]))
                    add_once(run.place_warnings,
                             fmt::format("The tooltip {} of a link in {} is kept in the link's field{}",
                                         shown_quote(words[i + 1]), part_name, kCheck));
                // These three switches take an argument. Skipping it keeps a bookmark, a tooltip
                // or a frame name from being taken for the address below.
                if (word == "\\l" || word == "\\o" || word == "\\t") ++i;
            } else if (address.empty()) {
                // The first word that is neither a switch nor a switch's argument is the address.
                // A link with only `\l` leaves it empty, and personal_address then says no.
                address = words[i];
            }
        }
        if (personal_address(address))
            add_once(run.link_warnings, fmt::format("The link in {} to {} is kept, as the link would not work "
                                                    "without it{}",
                                                    part_name, address, kCheck));
    }
}

}  // namespace

// Cleans one part's tree by the decisions of survey_parts. Elements are removed first, then names
// are replaced in a single walk, and last comes what is kept but told, so the warnings speak of
// the part as it will be written.
void clean_places(XmlElement& root, std::string_view part_name, SanitizeRun& run) {
    const bool story = is_story_root(root.name);
    const std::string_view root_local = local_name(root.name);
    // Returning true removes the element with all that is in it. The counting is done inside the
    // predicate, where the kind of element is still known.
    remove_elements_if(root, [&](const XmlElement& e) {
        const std::string_view n = e.name;
        if (n == "w:tag" || n == "w:alias") {
            count_cleaned(run, n == "w:tag" ? "content-control tags" : "content-control titles");
            return true;
        }
        if (n == "w:helpText" || n == "w:statusText") {
            ++run.help_texts_removed;
            return true;
        }
        if (n == "w:smartTagPr" || n == "w:customXmlPr") {
            count_cleaned(run, n == "w:smartTagPr" ? "smart tag properties" : "custom XML element properties");
            return true;
        }
        if (n == "w:placeholder") {
            // A placeholder that names a building block the glossary does
            // not have shows Word's own placeholder text.
            const XmlElement* block = child(e, "w:docPart");
            // Compares the name as written, so this has to come before the walk below renames
            // `w:docPart`. A reference that stays is then renamed there by the same map as the
            // block itself.
            if (block && run.glossary_blocks.contains(std::string(attr(*block, "w:val").value_or("")))) return false;
            tell_removed(run, part_name, "content controls' references to building blocks the document does not have");
            return true;
        }
        if (n == "w:aliases" || n == "w:description") {
            count_cleaned(run, n == "w:aliases" ? "style aliases" : "building-block descriptions");
            return true;
        }
        return false;
    });
    // The place of the last edit, which Word keeps as a bookmark.
    std::set<std::string> last_edit;
    // The ids are gathered first, because a `w:bookmarkEnd` carries an id and no name; without
    // them the ends would stay behind with no start.
    visit_elements(root, [&](const XmlElement& e) {
        if (e.name == "w:bookmarkStart" && attr(e, "w:name") == "_GoBack")
            last_edit.insert(std::string(attr(e, "w:id").value_or("")));
    });
    if (!last_edit.empty()) {
        remove_elements_if(root, [&](const XmlElement& e) {
            return (e.name == "w:bookmarkStart" || e.name == "w:bookmarkEnd") &&
                   last_edit.contains(std::string(attr(e, "w:id").value_or("")));
        });
        // Counts the ids, so a start and its end are reported as one bookmark.
        count_cleaned(run, "last-edit bookmarks (_GoBack)", last_edit.size());
    }
    // Fonts nothing uses leave the font table.
    // (A document that names no font anywhere is not judged.)
    if (root.name == "w:fonts" && !run.used_fonts.empty())
        remove_elements_if(root, [&](const XmlElement& e) {
            if (e.name != "w:font") return false;
            const std::string name = unicode_lower(attr(e, "w:name").value_or(""));
            // A font entry without a name cannot be matched with anything and stays.
            if (run.used_fonts.contains(name) || name.empty()) return false;
            // An entry with an embedded font file stays even when unused, since removing it would
            // leave the file's relationship with nothing that points to it.
            for (std::string_view embedded : {"w:embedRegular", "w:embedBold", "w:embedItalic", "w:embedBoldItalic"})
                if (has_child(e, embedded)) return false;
            count_cleaned(run, "fonts nothing uses");
            return true;
        });
    // Ink parts are known by their folder; their root's name is not looked at.
    const bool ink = part_name.starts_with("word/ink/");
    if (ink)
        remove_elements_if(root, [&](const XmlElement& e) {
            const std::string_view local = local_name(e.name);
            if (local != "annotation" && local != "annotationXML") return false;
            count_cleaned(run, "ink annotations");
            return true;
        });
    std::uint64_t themes = 0;
    // The branches are tried in turn and one at most applies to an element; a `return` inside
    // leaves that element, and the walk goes on.
    walk_elements(root, [&](XmlElement& e) {
        const std::string_view n = e.name;
        if (n == "w:bookmarkStart") {
            // The start alone is renamed, as the end is tied to it by id. The fields and links
            // need no change, because a bookmark they use is not in the map.
            rename_value(e, "w:name", run.bookmark_names, run, "bookmark names");
        } else if (n == "w:docPart") {
            rename_value(e, "w:val", run.block_names, run, "building-block names");
        } else if (n == "w:docPartPr") {
            if (XmlElement* block = child(e, "w:name"))
                rename_value(*block, "w:val", run.block_names, run, "building-block names");
        } else if (n == "w:style") {
            // The count is made on the id, and the visible name below is changed without counting,
            // so one style counts once.
            rename_value(e, "w:styleId", run.style_ids, run, "style names");
            if (XmlElement* style_name = child(e, "w:name")) {
                const auto value = attr(*style_name, "w:val");
                if (value && run.style_names.contains(std::string(*value)))
                    set_attr(*style_name, "w:val", run.style_names.at(std::string(*value)));
            }
        } else if (contains_name(kStyleReferences, n)) {
            // References must follow the ids changed in the styles part: Word ignores a reference
            // to an unknown style, and the text would lose its look. They are not counted, as the
            // definition already was.
            const auto value = attr(e, "w:val");
            if (value && run.style_ids.contains(std::string(*value)))
                set_attr(e, "w:val", run.style_ids.at(std::string(*value)));
        } else if (n == "w:hyperlink" && attr(e, "w:tooltip")) {
            remove_attr(e, "w:tooltip");
            ++run.help_texts_removed;
        } else if (n == "w:documentProtection" || n == "w:writeProtection") {
            // Write protection has no enforcement attribute, so it is treated as being in force.
            const bool enforced = n == "w:writeProtection" || switch_value(attr(e, "w:enforcement"));
            std::vector<std::string> kept;
            for (std::string_view hash : {"w:hash", "w:hashValue", "w:salt", "w:saltValue"})
                if (const auto value = attr(e, hash); value && !value->empty()) kept.emplace_back(*value);
            // Protection without a password has nothing to tell and nothing to clear.
            if (kept.empty()) return;
            if (!enforced) {
                // A password that is not asked for protects nothing.
                for (std::string_view a :
                     {"w:hash", "w:hashValue", "w:salt", "w:saltValue", "w:cryptProviderType", "w:cryptAlgorithmClass",
                      "w:cryptAlgorithmType", "w:cryptAlgorithmSid", "w:cryptSpinCount", "w:algorithmName",
                      "w:spinCount", "w:cryptProvider", "w:algIdExt", "w:algIdExtSource", "w:cryptProviderTypeExt",
                      "w:cryptProviderTypeExtSource"})
                    remove_attr(e, a);
                count_cleaned(run, "password hashes of protection that is off");
                return;
            }
            std::string values;
            for (const std::string& value : kept) values += (values.empty() ? "" : ", ") + quoted_text(value);
            add_once(run.place_warnings,
                     fmt::format("The editing protection in {} keeps its password's hash and salt ({}), from which a "
                                 "short or guessable password can be found; it is kept, as removing it would lift the "
                                 "protection.",
                                 part_name, values));
        } else if (root_local == "theme" || root_local == "themeOverride") {
            // The name is compared by its local part, so the prefix that the theme's namespace has
            // in the file does not matter.
            const std::string_view local = local_name(n);
            const auto value = attr(e, "name");
            if (!value) return;
            const std::string_view generic = local == "theme" ? "Office Theme" : "Office";
            if ((local == "theme" || local == "clrScheme" || local == "fontScheme" || local == "fmtScheme" ||
                 local == "themeFamily") &&
                *value != generic) {
                set_attr(e, "name", local == "themeFamily" ? "Office Theme" : generic);
                // Summed here and reported once after the walk, where the test against zero keeps
                // an empty entry out of the list of cleaned names.
                ++themes;
            }
        } else if (ink) {
            for (std::string_view a : {"manufacturer", "model", "serialNo", "description", "timeString"})
                if (attr(e, a)) {
                    remove_attr(e, a);
                    count_cleaned(run, "ink device and time details");
                }
        }
    });
    if (themes != 0) count_cleaned(run, "theme and scheme names", themes);
    if (root.name == "w:webSettings")
        if (has_child(root, "w:encoding")) {
            remove_children_named(root.children, "w:encoding");
            count_cleaned(run, "web page encodings");
        }
    if (root.name == "w:settings") {
        // The size before and after gives the number removed, so a document without attached
        // schemas adds no entry.
        const auto before = root.children.size();
        remove_children_named(root.children, "w:attachedSchema");
        if (root.children.size() != before) count_cleaned(run, "attached XML schemas", before - root.children.size());
    }

    // Kept bookmarks that fields and links refer to are told.
    visit_elements(root, [&](const XmlElement& e) {
        // Runs after the renaming walk. Kept bookmarks are not in the rename map, so their names
        // here are still those the survey stored.
        if (e.name != "w:bookmarkStart") return;
        const std::string name(attr(e, "w:name").value_or(""));
        if (run.kept_bookmarks.contains(name))
            add_once(run.place_warnings,
                     fmt::format("The bookmark {} in {} keeps its name, as a field or link in the document uses it{}",
                                 quoted_text(name), part_name, kCheck));
    });

    if (story) {
        // Cutting comes before telling, so a tooltip that could be removed is not also reported as
        // kept.
        remove_field_link_tooltips(root, run);
        tell_field_links(root, part_name, run);
    }
    // Hidden and invisible text, in every story.
    if (story) {
        // The two lists lead to separate sentences, because hidden text can be shown by a setting
        // in Word while invisible text cannot.
        std::vector<std::string> hidden, invisible;
        // Whether what is being walked stands on a fill: a shaded cell or
        // paragraph, a text box, a page with a background of its own.
        std::vector<bool> on_fill{run.page_coloured};
        // What the styles of the tables around say of hiding, innermost last.
        std::vector<std::optional<bool>> table_hides{std::nullopt};
        // Both stacks gain an entry when an element is entered and lose it when it is left, so
        // `back()` describes the element being walked. A return other than Into, or a push added
        // on one side alone, must keep that balance.
        walk(
            static_cast<const XmlElement&>(root),
            [&](const XmlElement& paragraph) {
                const std::string_view n = paragraph.name;
                const XmlElement* properties = n == "w:tc"  ? child(paragraph, "w:tcPr")
                                               : n == "w:p" ? child(paragraph, "w:pPr")
                                                            : nullptr;
                // A fill is inherited by everything inside: a white run in an unshaded paragraph
                // of a shaded cell stands on a fill. A text box counts as filled whatever its real
                // background, so white text in one is not told.
                on_fill.push_back(on_fill.back() || filled(properties) || n == "w:txbxContent");
                std::optional<bool> hides = table_hides.back();
                if (n == "w:tbl") {
                    // A nested table answers for itself; what the outer table says of hiding is
                    // dropped, even when the inner one says nothing.
                    hides.reset();
                    if (const XmlElement* table = child(paragraph, "w:tblPr"))
                        if (const XmlElement* style = child(*table, "w:tblStyle"))
                            if (const auto it = run.style_vanish.find(std::string(attr(*style, "w:val").value_or("")));
                                it != run.style_vanish.end())
                                hides = it->second;
                }
                table_hides.push_back(hides);
                // Every element passes through here to keep the stacks right, but runs are judged
                // from their paragraph, whose properties they need.
                if (n != "w:p") return WalkStep::Into;
                const bool fill = on_fill.back();
                // The paragraph's runs, inside links, fields and controls too,
                // but not inside a nested paragraph (a text box's).
                walk(paragraph, [&](const XmlElement& e) {
                    // The inner walk begins with the paragraph itself, which must not be skipped,
                    // hence the comparison of addresses. Nested paragraphs are left to the outer
                    // walk, which reaches them with their own properties and fill; without the
                    // skip their runs would be listed twice.
                    if (&e != &paragraph && (e.name == "w:p" || e.name == "w:txbxContent")) return WalkStep::Skip;
                    if (e.name != "w:r") return WalkStep::Into;
                    const std::string text = run_text(e);
                    if (is_blank_text(text)) return WalkStep::Skip;
                    // Hidden is asked first, so a run that is both hidden and white appears in one
                    // list only.
                    if (hidden_run(e, properties, table_hides.back(), run)) {
                        ++run.hidden_runs;
                        hidden.push_back(text);
                    } else if (invisible_run(e, fill)) {
                        invisible.push_back(text);
                    }
                    // Nothing below a run is looked at here: its text has been read, and a text
                    // box in it is the outer walk's.
                    return WalkStep::Skip;
                });
                return WalkStep::Into;
            },
            [&](const XmlElement&) {
                on_fill.pop_back();
                table_hides.pop_back();
            });
        // Quotes each different text once, in order of first appearance. `hidden_runs` still
        // counts every run, so it can exceed the number of quotes.
        const auto quote_all = [](const std::vector<std::string>& texts) {
            std::string out;
            std::set<std::string> seen;
            for (const std::string& text : texts)
                if (seen.insert(text).second) out += (out.empty() ? "" : ", ") + shown_quote(text);
            return out;
        };
        if (!hidden.empty())
            run.hidden_text_warnings.push_back(
                fmt::format("The hidden text in {} is kept: {}; Word shows it only when asked to show hidden text.",
                            part_name, quote_all(hidden)));
        if (!invisible.empty())
            run.hidden_text_warnings.push_back(
                fmt::format("The text in {} that no reader can see on the page (one point or smaller, in white or "
                            "the colour of its shading, or moved far off its line) is kept: {}.",
                            part_name, quote_all(invisible)));
    }
    if (root.name == "w:glossaryDocument") {
        std::string text;
        visit_elements(root, [&](const XmlElement& e) {
            if (e.name == "w:docPartBody") {
                std::string body;
                visit_elements(e, [&](const XmlElement& t) {
                    if (t.name == "w:t") text_content(t, body);
                });
                // Each block's text is collected on its own first, so that blank blocks add no
                // separators and the others are parted by a single blank.
                if (!is_blank_text(body)) text += (text.empty() ? "" : " ") + body;
            }
        });
        if (!is_blank_text(text))
            add_once(run.place_warnings,
                     fmt::format("The building blocks in {} keep their text, which Word inserts only when asked: {}{}",
                                 part_name, shown_quote(text), kCheck));
    }
    if (root_local == "chartSpace") {
        // What the chart was made from and what it hides, which no reader sees.
        remove_elements_if(root, [&](const XmlElement& e) {
            const std::string_view local = local_name(e.name);
            if (local == "pivotSource") {
                tell_removed(run, part_name, "the pivot table the chart was made from");
                return true;
            }
            // A prefix is tested because the chart extension has one element per chart type, such
            // as `filteredLineSeries` and `filteredBarSeries`.
            if (local.starts_with("filtered")) {
                tell_removed(run, part_name, "the series and categories the chart hides");
                return true;
            }
            return false;
        });
        // Needs a second pass: an extension wrapper becomes empty only when the pass above has
        // taken out its content.
        remove_elements_if(root,
                           [&](const XmlElement& e) { return local_name(e.name) == "ext" && e.children.empty(); });
    }
    if (root_local == "chartSpace" || root_local == "userShapes" || (root_local == "drawing" && !story)) {
        // The texts a chart or a diagram's drawing shows: titles and labels,
        // the series' and the categories' names.
        std::vector<std::string> texts;
        std::set<std::string> seen;
        // The local names from the root down to the current element. They view names in the tree,
        // which this walk reads but does not change.
        std::vector<std::string_view> path;
        walk(
            static_cast<const XmlElement&>(root),
            [&](const XmlElement& e) {
                const std::string_view local = local_name(e.name);
                path.push_back(local);
                // A chart keeps texts and numbers alike in `v` elements, and only the elements
                // around tell them apart. A `v` under `strCache` with `Ann` is listed; one under
                // `numCache` with `42` is not.
                const bool label = local == "v" && std::any_of(path.begin(), path.end(), [](std::string_view step) {
                                       return step == "strCache" || step == "strLit" || step == "multiLvlStrCache" ||
                                              step == "dlblRangeCache" || step == "tx";
                                   });
                if (local == "t" || label) {
                    // Blanks are made uniform before the comparison, so a title and its cached
                    // copy that differ only in line breaks are told once.
                    const std::string text = collapse_whitespace(trim_whitespace(element_text(e)));
                    if (!text.empty() && seen.insert(text).second) texts.push_back(text);
                }
                return WalkStep::Into;
            },
            [&](const XmlElement&) { path.pop_back(); });
        std::string list;
        for (const std::string& text : texts) list += (list.empty() ? "" : ", ") + shown_quote(text);
        if (!list.empty())
            add_once(run.place_warnings,
                     fmt::format("The {} {} shows text that may name people: {}{}",
                                 root_local == "drawing" ? "diagram's drawing" : "chart", part_name, list, kCheck));
    }
    if (root_local == "dataModel") {
        std::string text;
        visit_elements(root, [&](const XmlElement& e) {
            if (local_name(e.name) == "t" && e.name != "w:t") {
                std::string piece;
                text_content(e, piece);
                if (!is_blank_text(piece)) text += (text.empty() ? "" : " ") + piece;
            }
        });
        if (!is_blank_text(text))
            add_once(run.place_warnings,
                     fmt::format("The SmartArt diagram {} keeps its text, which the document shows: {}{}", part_name,
                                 shown_quote(text), kCheck));
    }
}

// The counterpart of tell_field_links for links kept in a relationships part. Internal targets and
// other relationship types, such as pictures, are passed over. An empty source stands for the
// package's own relationships.
void tell_personal_links(SanitizeRun& run, std::string_view source, const std::vector<Relationship>& relationships) {
    for (const Relationship& relationship : relationships)
        if (relationship.external && is_hyperlink_type(relationship.rel_type) && personal_address(relationship.target))
            add_once(
                run.link_warnings,
                fmt::format("The link in {} to {} is kept, as the link would not work without it{}",
                            source.empty() ? std::string_view("the package") : source, relationship.target, kCheck));
}

namespace {

// The stems Word names its parts' files with, lower-cased: a stem, a
// number and an extension ("header2.xml", "image7.png") is Word's own
// kind of file name, and so is an embedded file's ("Microsoft_Excel_
// Worksheet1.xlsx", in the program's own language).
constexpr std::array<std::string_view, 55> kWordStems = {"activex",
                                                         "afchunk",
                                                         "app",
                                                         "audio",
                                                         "chart",
                                                         "colors",
                                                         "comments",
                                                         "commentsextended",
                                                         "commentsextensible",
                                                         "commentsids",
                                                         "core",
                                                         "custom",
                                                         "customdata",
                                                         "customdataprops",
                                                         "customizations",
                                                         "data",
                                                         "document",
                                                         "drawing",
                                                         "endnotes",
                                                         "font",
                                                         "fonttable",
                                                         "footer",
                                                         "footnotes",
                                                         "hdphoto",
                                                         "header",
                                                         "image",
                                                         "ink",
                                                         "item",
                                                         "itemprops",
                                                         "labelinfo",
                                                         "layout",
                                                         "media",
                                                         "model3d",
                                                         "numbering",
                                                         "oleobject",
                                                         "origin",
                                                         "package",
                                                         "people",
                                                         "printersettings",
                                                         "quickstyle",
                                                         "settings",
                                                         "sig",
                                                         "style",
                                                         "styles",
                                                         "styleswitheffects",
                                                         "tasks",
                                                         "taskpanes",
                                                         "theme",
                                                         "themeoverride",
                                                         "thumbnail",
                                                         "vbadata",
                                                         "vbaproject",
                                                         "video",
                                                         "webextension",
                                                         "websettings"};

bool word_file_name(std::string_view file) {
    // Embedded files are accepted by the prefix alone, as the rest of the name depends on the
    // program and its language.
    if (file.starts_with("Microsoft_")) return true;
    const std::size_t dot = file.rfind('.');
    // The extension goes first, then the digits at the end: `header12.xml` gives `header`. A name
    // of digits alone leaves an empty stem, which is not in the list, and `image.final.png` leaves
    // `image.final`, which is not either.
    std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.remove_suffix(1);
    return contains_name(kWordStems, unicode_lower(stem));
}

// The stem Word gives a part that a relationship of this type reaches.
std::string stem_for(std::string_view type) {
    const std::string_view last = type.substr(type.rfind('/') + 1);
    struct Stem {
        std::string_view type, stem;
    };
    constexpr Stem stems[] = {{"control", "activeX"},
                              {"diagramData", "data"},
                              {"diagramLayout", "layout"},
                              {"diagramQuickStyle", "quickStyle"},
                              {"diagramColors", "colors"},
                              {"diagramDrawing", "drawing"},
                              {"chartUserShapes", "drawing"},
                              {"aFChunk", "afchunk"},
                              {"glossaryDocument", "document"},
                              {"officeDocument", "document"},
                              {"video", "media"},
                              {"audio", "media"}};
    for (const Stem& s : stems)
        if (equal_ignoring_ascii_case(last, s.type)) return std::string(s.stem);
    const std::string out(last);
    return word_file_name(out) ? out : std::string("part");
}

}  // namespace

// Decides all new names first, then changes the relationships and the content types, and the parts
// themselves last. The order matters: targets are resolved by looking up parts under their old
// names, which must still be in place while links are rewritten.
Status rename_media_parts(SanitizeRun& run) {
    std::set<std::string> taken;
    // Lower-cased, because part names that differ only in case count as the same name in a
    // package.
    for (const Part& part : run.package.parts) taken.insert(unicode_lower(part.name));
    // The type of a relationship that reaches each part, for its new stem.
    std::map<std::string, std::string> reached_by;
    std::vector<std::string> relationship_parts;
    for (const Part& part : run.package.parts)
        if (std::string_view(part.name).ends_with(".rels")) relationship_parts.push_back(part.name);
    for (const std::string& rels_name : relationship_parts) {
        auto rels = read_xml_part(run.package, rels_name);
        if (!rels) continue;
        const std::string source = relationship_source(rels_name);
        for (const Relationship& relationship : parse_relationships(rels->children))
            if (!relationship.external)
                if (const Part* reached = part_named(run.package, resolve_part_target(source, relationship.target)))
                    reached_by.try_emplace(reached->name, relationship.rel_type);
    }
    std::map<std::string, std::string> renamed;   // old part name, new
    std::map<std::string, std::size_t> counters;  // by folder and stem
    for (const Part& part : run.package.parts) {
        const std::string_view name = part.name;
        // These are not renamed on their own account: a relationships part follows the part it
        // belongs to, and the content types part has a fixed name.
        if (name.ends_with(".rels") || name == "[Content_Types].xml") continue;
        const std::size_t slash = name.rfind('/');
        const std::string_view folder =
            slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
        // The folder keeps its closing slash, so what is left is the bare file name; for a part at
        // the package's root the folder is empty.
        const std::string_view file = name.substr(folder.size());
        if (file.empty() || word_file_name(file)) continue;
        // A picture's file is renamed; any other part keeps its name, which
        // the report's other sentences and the user's own copy know it by,
        // and is told.
        if (folder != "word/media/") {
            add_once(run.place_warnings,
                     fmt::format("The part {} keeps its file name, which is not of the kind Word gives{}", part.name,
                                 kCheck));
            continue;
        }
        const std::size_t dot = file.rfind('.');
        // The extension stays as written: the content types may know the
        // part by it alone.
        const std::string extension = dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
        const std::string stem = folder == "word/media/"          ? std::string("image")
                                 : reached_by.contains(part.name) ? stem_for(reached_by.at(part.name))
                                                                  : std::string("part");
        // One counter per folder and stem, taken by reference, so the next picture goes on from
        // the last number used.
        std::size_t& counter = counters[std::string(folder) + stem];
        std::string fresh;
        // Tries numbers until one is free, extension included. With `image1.png` and `image2.png`
        // present, `ann.png` becomes `image3.png`, while `ann.jpg` could become `image1.jpg`.
        do fresh = fmt::format("{}{}{}{}", folder, stem, ++counter, extension);
        while (taken.contains(unicode_lower(fresh)));
        // Reserves the name at once, so no later part in this loop can be given it.
        taken.insert(unicode_lower(fresh));
        renamed[part.name] = fresh;
        // A part's own relationships follow it.
        const std::string own = relationships_part_name(part.name);
        // The relationships part is found by its owner's name, so it has to change together with
        // it, or the owner's links would be lost.
        if (has_part(run.package, own)) renamed[own] = relationships_part_name(fresh);
    }
    if (renamed.empty()) return {};
    // Every relationship that reaches a renamed part names its new file;
    // the target keeps its folder steps, as written.
    for (const std::string& rels_name : relationship_parts) {
        auto rels = read_xml_part(run.package, rels_name);
        // An unreadable relationships part stops the renaming, since a link in it to a renamed
        // picture could not be changed and would point to nothing.
        if (!rels) return fail(std::move(rels.error()));
        const std::string source = relationship_source(rels_name);
        bool changed = false;
        for (XmlNode& node : rels->children) {
            XmlElement* element = node.as_element();
            // External targets are addresses and not parts, so they are never resolved or
            // rewritten.
            if (!element || attr(*element, "TargetMode") == "External") continue;
            const auto target = attr(*element, "Target");
            if (!target) continue;
            const Part* reached = part_named(run.package, resolve_part_target(source, *target));
            if (!reached || !renamed.contains(reached->name)) continue;
            const std::string& now = renamed.at(reached->name);
            const std::size_t slash = target->rfind('/');
            // Only the file name is exchanged: `../media/ann.png` becomes `../media/image3.png`.
            // This holds because a renamed part stays in its folder. The folder is copied before
            // the attribute it comes from is overwritten.
            const std::string folder =
                slash == std::string_view::npos ? std::string() : std::string(target->substr(0, slash + 1));
            set_attr(*element, "Target", folder + now.substr(now.rfind('/') + 1));
            changed = true;
        }
        // A relationships part without a changed target is not written again and keeps its bytes.
        if (changed) write_xml_part(run.package, rels_name, *rels);
    }
    if (has_part(run.package, "[Content_Types].xml")) {
        VANTOREL_ASSIGN_OR_RETURN(auto types, read_xml_part(run.package, "[Content_Types].xml"));
        bool changed = false;
        walk_elements(types, [&](XmlElement& element) {
            // Only Override entries name single parts. Default entries go by extension, which the
            // new names have kept.
            if (local_name(element.name) != "Override") return;
            const auto name = attr(element, "PartName");
            if (!name) return;
            // Part names in the content types begin with a slash and those in the package do not,
            // so it is taken off for the lookup and put back when the new name is set.
            std::string_view bare = *name;
            while (bare.starts_with('/')) bare.remove_prefix(1);
            const auto it = renamed.find(std::string(bare));
            if (it == renamed.end()) return;
            set_attr(element, "PartName", "/" + it->second);
            changed = true;
        });
        if (changed) write_xml_part(run.package, "[Content_Types].xml", types);
    }
    for (Part& part : run.package.parts)
        if (const auto it = renamed.find(part.name); it != renamed.end()) {
            // Records pictures only, not their relationships parts, and must come before the next
            // line, which overwrites the old name.
            if (!std::string_view(part.name).ends_with(".rels")) run.renamed_media.emplace_back(part.name, it->second);
            part.name = it->second;
        }
    return {};
}

Status remove_customer_data(SanitizeRun& run) {
    // Covers both places where the folder may stand, at the package's root and under `word/`,
    // whatever the case of the letters.
    const auto customer_data = [](std::string_view name) {
        return starts_with_ignoring_case(name, "word/customData/") || starts_with_ignoring_case(name, "customData/");
    };
    // Counts the data items alone, so that one item with its properties and relationships parts is
    // reported as one. The removal below takes all three.
    for (const Part& part : run.package.parts)
        if (customer_data(part.name) && !unicode_lower(part.name).ends_with(".rels") &&
            unicode_lower(part.name).find("props") == std::string::npos)
            ++run.customer_data_removed;
    // Asks about any part in the folders, not about the count: a folder that holds only properties
    // or relationships parts still has to be removed, though nothing was counted.
    if (std::none_of(run.package.parts.begin(), run.package.parts.end(),
                     [&](const Part& part) { return customer_data(part.name); }))
        return {};
    return remove_parts_with_links(run.package, customer_data);
}

}  // namespace vantorel
