// Stories no reader is shown: notes and comments no mark in the text
// refers to, headers and footers that no section shows (a first-page one
// without a title page, an even-page one without even and odd pages), and
// text boxes and shapes placed where no page reaches. Each is found from
// the whole document by the survey, then removed part by part; the
// relationships and parts left without a reference go afterwards.

#include "outputs/sanitize/stories.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

constexpr double kEmuPerTwip = 635.0;
// 914400 EMU make an inch and 72 points do too, so a point is 12700 EMU.
constexpr double kEmuPerPoint = 12700.0;

// A missing id gives the empty string. number_key leaves that empty, so an element without an id
// can only match another without one, not id 0.
std::string id_of(const XmlElement& element) { return std::string(attr(element, "w:id").value_or("")); }

// Note and comment ids are numbers, written with or without leading zeros.
std::string number_key(std::string_view id) {
    // Both sides of every id comparison go through this key: "007" and " 7" give "7", and "000"
    // gives "0" rather than nothing. A sign stops the stripping, so "-1" stays as it is.
    const std::string t = trim_whitespace(id);
    const std::size_t first = t.find_first_not_of('0');
    return first == std::string::npos ? (t.empty() ? t : "0") : t.substr(first);
}

// Gives a value only when the whole trimmed text is one finite number: "12cm" leaves two
// characters unread and gives none. Empty text and text over 24 characters are turned down before
// parsing.
std::optional<double> number_of(std::string_view text) {
    const std::string t = trim_whitespace(text);
    if (t.empty() || t.size() > 24) return std::nullopt;
    std::size_t used = 0;
    try {
        const double value = std::stod(t, &used);
        if (used != t.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    } catch (...) {
        // std::stod throws on text that does not start with a number and on values out of range;
        // both count as no number, so malformed input cannot stop the run.
        return std::nullopt;
    }
}

// A length of a VML style ("4000pt", "2in", "12cm"), in points.
std::optional<double> style_points(std::string_view value) {
    // Lower-cased and trimmed first, so "2IN" reads like "2in". The string is kept in a local
    // because the number below is parsed from a view into it.
    const std::string v = unicode_lower(trim_whitespace(value));
    struct Unit {
        std::string_view suffix;
        double points;
    };
    constexpr std::array<Unit, 6> units = {
        {{"pt", 1.0}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"px", 0.75}, {"pc", 12.0}}};
    // For "2in" the suffix is cut and 2 * 72 gives 144 points; "12cm" gives about 340.2. A unit
    // outside the table, such as "%", falls through to the plain number below, where it fails and
    // gives none.
    for (const Unit& unit : units)
        if (v.ends_with(unit.suffix))
            if (const auto n = number_of(std::string_view(v).substr(0, v.size() - unit.suffix.size())))
                return *n * unit.points;
    // A bare number is taken as EMU: "12700" is one point, and "0" is zero in either unit.
    return number_of(v).transform([](double emu) { return emu / kEmuPerPoint; });
}

// Finds the first declaration of the key in a "name:value;name:value" style. The key must match in
// case; the value comes back untrimmed, as a view into the caller's style text, and must not
// outlive it.
std::optional<std::string_view> style_value(std::string_view style, std::string_view key) {
    std::size_t start = 0;
    while (start < style.size()) {
        // The last declaration may lack its semicolon: find then gives npos and the minimum turns
        // it into the end of the text.
        const std::size_t end = std::min(style.find(';', start), style.size());
        const std::string_view item = style.substr(start, end - start);
        const std::size_t colon = item.find(':');
        if (colon != std::string_view::npos && trim_whitespace(item.substr(0, colon)) == key)
            return item.substr(colon + 1);
        start = end + 1;
    }
    return std::nullopt;
}

struct Page {
    double width, height;  // in points, the largest of the document's sections
};

// Whether a place (x, y) and size, in points, lies wholly beyond any page:
// further than a page's size past its edge, so that no anchor a section
// gives (page, margin, column, paragraph) brings it onto one.
bool off_page(double x, double y, double width, double height, const Page& page) {
    // On a page 612 points wide, a left edge at 1224 is off and one at 1223 is not. To the left
    // the right edge decides: a shape 100 wide is off from x = -712 on, since -712 + 100 = -612.
    // One axis beyond its limit is enough.
    return x >= 2 * page.width || y >= 2 * page.height || x + width <= -page.width || y + height <= -page.height;
}

// Measures a DrawingML anchor by its offsets. An axis without a readable offset, for example one
// that is aligned instead, counts as 0; when neither axis has one, the anchor is never judged off
// the page.
bool anchor_off_page(const XmlElement& anchor, const Page& page) {
    double x = 0, y = 0, width = 0, height = 0;
    bool placed = false;
    for (std::string_view axis : {"wp:positionH", "wp:positionV"}) {
        const XmlElement* position = child(anchor, axis);
        const XmlElement* offset = position ? child(*position, "wp:posOffset") : nullptr;
        if (!offset) continue;
        const auto value = number_of(element_text(*offset));
        if (!value) continue;
        (axis == "wp:positionH" ? x : y) = *value / kEmuPerPoint;
        placed = true;
    }
    if (const XmlElement* extent = child(anchor, "wp:extent")) {
        width = number_of(attr(*extent, "cx").value_or("")).value_or(0) / kEmuPerPoint;
        height = number_of(attr(*extent, "cy").value_or("")).value_or(0) / kEmuPerPoint;
    }
    return placed && off_page(x, y, width, height, page);
}

// The VML counterpart of anchor_off_page. Only absolutely positioned shapes are judged, because
// other shapes follow the text.
bool shape_off_page(const XmlElement& shape, const Page& page) {
    const std::string_view style = attr(shape, "style").value_or("");
    if (unicode_lower(trim_whitespace(style_value(style, "position").value_or(""))) != "absolute") return false;
    // The margin form wins over "left" and "top" when both are written. A coordinate that cannot
    // be read counts as 0, but at least one must be readable.
    const auto x = style_points(style_value(style, "margin-left").value_or(style_value(style, "left").value_or("")));
    const auto y = style_points(style_value(style, "margin-top").value_or(style_value(style, "top").value_or("")));
    if (!x && !y) return false;
    const double width = style_points(style_value(style, "width").value_or("")).value_or(0);
    const double height = style_points(style_value(style, "height").value_or("")).value_or(0);
    return off_page(x.value_or(0), y.value_or(0), width, height, page);
}

}  // namespace

// Collects from one part into the run's shared survey. Marks and the stories they refer to stand
// in different parts, so every part must pass through here before finish_story_survey and
// clean_stories draw conclusions from what is absent.
void survey_stories(const XmlElement& root, SanitizeRun& run) {
    StorySurvey& s = run.stories;
    walk(root, [&](const XmlElement& e) {
        const std::string_view n = e.name;
        if (n == "w:footnoteReference") s.footnotes.insert(number_key(id_of(e)));
        if (n == "w:endnoteReference") s.endnotes.insert(number_key(id_of(e)));
        // A range mark alone is enough to keep a comment, even when the reference mark is missing.
        if (n == "w:commentReference" || n == "w:commentRangeStart" || n == "w:commentRangeEnd")
            s.comments.insert(number_key(id_of(e)));
        // The settings list by id the special notes, such as separators. They count as referenced
        // although no mark in the text names them.
        if (root.name == "w:settings") {
            if (n == "w:footnote" || n == "w:endnote")
                (n == "w:footnote" ? s.footnotes : s.endnotes).insert(number_key(id_of(e)));
            if (n == "w:evenAndOddHeaders") s.even_and_odd = switch_value(attr(e, "w:val"));
        }
        // An entry with a parent is a reply. Its paragraph id is stored in upper case, the form in
        // which clean_stories looks up the paragraphs of each comment.
        if (local_name(root.name) == "commentsEx" && n == "w15:commentEx" && attr(e, "w15:paraIdParent"))
            s.replies.insert(unicode_upper(attr(e, "w15:paraId").value_or("")));
        if (root.name == "w:document" && n == "w:background") {
            const std::string colour = unicode_lower(trim_whitespace(attr(e, "w:color").value_or("")));
            // White, "auto" and a missing colour all leave the page uncoloured.
            run.page_coloured = !colour.empty() && colour != "ffffff" && colour != "auto";
        }
        if (root.name == "w:document" && n == "w:sectPr") {
            SectionStories section;
            for (const XmlNode& node : e.children) {
                const XmlElement* c = node.as_element();
                if (!c) continue;
                // A reference without a type is a default one, the same kind finish_story_survey
                // treats as shown in every section.
                if (c->name == "w:headerReference" || c->name == "w:footerReference")
                    section.references.push_back({c->name == "w:footerReference",
                                                  std::string(attr(*c, "w:type").value_or("default")),
                                                  std::string(attr(*c, "r:id").value_or(""))});
                if (c->name == "w:titlePg") section.title_page = switch_value(attr(*c, "w:val"));
                if (c->name == "w:pgSz") {
                    // Twips become points: 12240 / 20 = 612. Width and height grow separately, so
                    // a portrait and a landscape section together give a page as wide and as tall
                    // as the longer side, which errs towards keeping a shape.
                    s.page_width = std::max(s.page_width, number_of(attr(*c, "w:w").value_or("")).value_or(0) / 20.0);
                    s.page_height = std::max(s.page_height, number_of(attr(*c, "w:h").value_or("")).value_or(0) / 20.0);
                }
            }
            s.sections.push_back(std::move(section));
        }
        // A section's own properties inside a tracked change of them are
        // what it was, not what it is.
        return n == "w:sectPrChange" ? WalkStep::Skip : WalkStep::Into;
    });
}

// Decides which header and footer references are hidden, once all sections are known. Must run
// after the last survey_stories call and before clean_stories, which reads hidden_references.
void finish_story_survey(SanitizeRun& run) {
    StorySurvey& s = run.stories;
    // Each section takes the header or footer of a type it does not name
    // from the section before it.
    std::set<std::string> shown, named;
    // Headers and footers are followed separately because they share the type names; in one map a
    // default footer would replace the default header.
    for (bool footer : {false, true}) {
        std::map<std::string, std::string> current;  // type, relationship id
        for (const SectionStories& section : s.sections) {
            for (const HeaderFooterReference& reference : section.references)
                if (reference.footer == footer) {
                    // The map is carried from section to section, which is the inheritance. If
                    // section 1 names a first-page header without a title page and section 2 has a
                    // title page but names none, section 2 shows that header, so it is kept.
                    current[reference.type] = reference.id;
                    named.insert(reference.id);
                }
            if (current.contains("default")) shown.insert(current["default"]);
            if (section.title_page && current.contains("first")) shown.insert(current["first"]);
            if (s.even_and_odd && current.contains("even")) shown.insert(current["even"]);
        }
    }
    // An id is hidden only if no section shows it; one section that does is enough to keep it
    // everywhere.
    for (const std::string& id : named)
        if (!shown.contains(id)) s.hidden_references.insert(id);
}

// Removes from one part what the finished survey found unshown. The root's name selects the steps,
// so a part of another kind passes through unchanged.
void clean_stories(XmlElement& root, std::string_view part_name, SanitizeRun& run) {
    const StorySurvey& s = run.stories;
    if (root.name == "w:footnotes" || root.name == "w:endnotes") {
        const bool foot = root.name == "w:footnotes";
        const std::set<std::string>& referenced = foot ? s.footnotes : s.endnotes;
        const std::string_view note = foot ? "w:footnote" : "w:endnote";
        const auto before = root.children.size();
        std::erase_if(root.children, [&](const XmlNode& node) {
            const XmlElement* e = node.as_element();
            if (!e || e->name != note) return false;
            // Only ordinary notes can go. Separator and continuation notes carry a type of their
            // own and stay, referenced or not.
            const std::string_view type = attr(*e, "w:type").value_or("normal");
            return type == "normal" && !referenced.contains(number_key(id_of(*e)));
        });
        if (root.children.size() != before)
            tell_removed(run, part_name,
                         foot ? "footnotes no reference in the text shows" : "endnotes no reference in the text shows");
    }
    if (root.name == "w:comments") {
        const auto before = root.children.size();
        std::erase_if(root.children, [&](const XmlNode& node) {
            const XmlElement* e = node.as_element();
            if (!e || e->name != "w:comment" || s.comments.contains(number_key(id_of(*e)))) return false;
            // A reply is shown under the comment it answers.
            bool reply = false;
            // Reply entries name a paragraph, not a comment id, so the comment's paragraphs are
            // searched for one whose id was recorded as a reply.
            walk(*e, [&](const XmlElement& p) {
                if (p.name == "w:p" && s.replies.contains(unicode_upper(attr(p, "w14:paraId").value_or(""))))
                    reply = true;
                return WalkStep::Into;
            });
            return !reply;
        });
        if (root.children.size() != before) tell_removed(run, part_name, "comments no mark in the text refers to");
    }
    // Only the references go here, and only from the main document, the one root whose sections
    // were surveyed.
    if (root.name == "w:document" && !s.hidden_references.empty()) {
        remove_elements_if(root, [&](const XmlElement& e) {
            if ((e.name != "w:headerReference" && e.name != "w:footerReference") ||
                !s.hidden_references.contains(std::string(attr(e, "r:id").value_or(""))))
                return false;
            tell_removed(run, part_name,
                         "the references to headers and footers no section shows (a first page's without a title "
                         "page, an even page's without even and odd pages)");
            return true;
        });
    }
    // Without a page size from the survey there is nothing to measure a place against.
    if (!is_story_root(root.name) || s.page_width <= 0 || s.page_height <= 0) return;
    const Page page{s.page_width, s.page_height};
    // Drawings placed off every page go whole, with the other forms of
    // them an alternate content keeps.
    std::set<const XmlElement*> gone;
    // The open elements from the root down to the current one. Each push needs its pop on leaving,
    // for skipped elements too, or the climb below would start from the wrong ancestors.
    std::vector<const XmlElement*> path;
    walk(
        static_cast<const XmlElement&>(root),
        [&](const XmlElement& e) {
            path.push_back(&e);
            // Marked hidden, a drawing is not shown either.
            const bool off = (e.name == "wp:anchor" && anchor_off_page(e, page)) ||
                             (e.name.starts_with("v:") && attr(e, "style") && shape_off_page(e, page)) ||
                             (e.name == "wp:docPr" && attr(e, "hidden") && switch_value(attr(e, "hidden"))) ||
                             (e.name.starts_with("v:") &&
                              unicode_lower(trim_whitespace(
                                  style_value(attr(e, "style").value_or(""), "visibility").value_or(""))) == "hidden");
            if (!off) return WalkStep::Into;
            // Climbs from the hit to the element to remove. For an anchor in a w:drawing inside
            // mc:AlternateContent, the drawing is picked first, then replaced by the alternate
            // content, so the fallback copy goes too. The climb ends at the nearest run or
            // paragraph: a hit inside a text box takes its own drawing, not the box around it.
            const XmlElement* whole = nullptr;
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                const std::string_view n = (*it)->name;
                if (n == "w:drawing" || n == "w:pict" || n == "w:object") whole = *it;
                if (n == "mc:AlternateContent") {
                    whole = *it;
                    break;
                }
                if (n == "w:r" || n == "w:p") break;
            }
            if (whole) gone.insert(whole);
            // What lies inside goes with the drawing, so it needs no test of its own.
            return WalkStep::Skip;
        },
        [&](const XmlElement&) { path.pop_back(); });
    if (!gone.empty()) {
        // Elements are recognised by address, so the tree must not change between the walk that
        // filled the set and this removal.
        remove_elements_if(root, [&](const XmlElement& e) { return gone.contains(&e); });
        tell_removed(run, part_name,
                     "drawings and text boxes placed off the page or marked hidden, where no reader sees them");
    }
    // A frame off the page is a paragraph of the text; it stays, and is told.
    walk(static_cast<const XmlElement&>(root), [&](const XmlElement& e) {
        // Runs after the drawings are removed, so the text quoted below no longer holds words from
        // a box that has just gone.
        if (e.name != "w:p") return WalkStep::Into;
        const XmlElement* properties = child(e, "w:pPr");
        const XmlElement* frame = properties ? child(*properties, "w:framePr") : nullptr;
        if (!frame) return WalkStep::Skip;
        // Frame places and sizes are in twips; 30000 / 20 = 1500 points is off a page 612 wide.
        // Missing or unreadable values, such as a frame without a height, count as 0.
        const double x = number_of(attr(*frame, "w:x").value_or("")).value_or(0) / 20.0;
        const double y = number_of(attr(*frame, "w:y").value_or("")).value_or(0) / 20.0;
        const double width = number_of(attr(*frame, "w:w").value_or("")).value_or(0) / 20.0;
        const double height = number_of(attr(*frame, "w:h").value_or("")).value_or(0) / 20.0;
        if (!off_page(x, y, width, height, page)) return WalkStep::Skip;
        std::string text;
        walk(e, [&](const XmlElement& t) {
            if (t.name == "w:t") text_content(t, text);
            return WalkStep::Into;
        });
        // A frame with only white space has nothing to tell, so it gives no warning.
        if (!is_blank_text(text))
            add_once(
                run.hidden_text_warnings,
                fmt::format("The text of a frame placed off the page in {} is kept, though no reader sees it: {}{}",
                            part_name, shown_quote(text), kCheck));
        return WalkStep::Skip;
    });
}

}  // namespace vantorel
