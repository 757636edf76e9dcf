/*
 * Finds what a received draft changes against the sent one outside its tracked changes, and
 * reports it as a redline. Tracked revisions of both packages are read into flat lists, and the
 * received ones are sorted into ours and the other side's by comparison with the sent ones. The
 * side is put on the elements as a temporary attribute that steers how they are resolved; the
 * resolved copy is then compared with the sent package. List and tree are linked by position
 * alone, so collecting and marking must count the same elements in the same order.
 */
#include "engine/untracked/untracked.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "document/display/reader.h"
#include "document/view/changes.h"
#include "engine/untracked/untracked_matching.h"
#include "office/rels/reached.h"
#include "office/revisions/revisions.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

// Range markers such as w:moveFromRangeStart also carry a w:id but are not listed, so a move
// counts through its w:moveFrom and w:moveTo elements.
constexpr std::array<std::string_view, 16> kTrackedNames = {
    "w:ins",           "w:del",           "w:moveFrom",     "w:moveTo",          "w:cellIns",    "w:cellDel",
    "w:cellMerge",     "w:rPrChange",     "w:pPrChange",    "w:trPrChange",      "w:tcPrChange", "w:tblPrChange",
    "w:tblPrExChange", "w:tblGridChange", "w:sectPrChange", "w:numberingChange",
};

// A part under word/ with another root, such as w:styles or w:comments, is parsed but yields no
// story, so revisions in it are neither counted nor resolved here.
constexpr std::array<std::string_view, 5> kStoryRoots = {"w:document", "w:footnotes", "w:endnotes", "w:hdr", "w:ftr"};

bool is_tracked_name(std::string_view name) {
    for (std::string_view candidate : kTrackedNames)
        if (name == candidate) return true;
    return false;
}

// Live and deleted forms count alike, so a text reads the same whether it stands in w:t or in
// w:delText.
bool is_text_element(std::string_view name) {
    return name == "w:t" || name == "w:delText" || name == "w:instrText" || name == "w:delInstrText";
}

bool is_blank_element(std::string_view name) { return name == "w:tab" || name == "w:br" || name == "w:cr"; }

// The ancestors that can lend their text to a revision without any of its own, such as a
// w:rPrChange, which holds just properties.
bool gives_fallback_text(std::string_view name) {
    return name == "w:tbl" || name == "w:tr" || name == "w:r" || name == "w:p";
}

// The element's text: the texts and field instructions, one blank per tab or
// break, nothing else. Text nodes outside the text elements are layout only.
std::string rule_text(const XmlElement& element) {
    std::string out;
    if (is_text_element(element.name)) {
        text_content(element, out);
        return out;
    }
    if (is_blank_element(element.name)) return " ";
    walk(element, [&](const XmlElement& inner, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty()) return WalkStep::Into;
        if (is_text_element(inner.name))
            text_content(inner, out);
        else if (is_blank_element(inner.name))
            out += ' ';
        else
            return WalkStep::Into;
        return WalkStep::Skip;
    });
    return out;
}

// Collapsed texts of the runs, paragraphs, rows and tables already asked
// about, so that a paragraph with many revisions is read once.
class TextCache {
public:
    // The reference stays valid while more texts are added, because an unordered_map does not move
    // its elements when it grows.
    const std::string& text(const XmlElement& element) {
        auto [it, inserted] = texts_.try_emplace(&element);
        if (inserted) it->second = collapse_whitespace(rule_text(element));
        return it->second;
    }

private:
    // Keyed by address, so the tree must neither move nor change while the cache is in use;
    // collect_tracked_revisions keeps one cache per call for that reason.
    std::unordered_map<const XmlElement*, std::string> texts_;
};

// Whether author and date can identify who made a revision. The author is trimmed and lowercased
// before the test, so " Author " counts as a placeholder, and a blank date rules the revision out
// whatever its author.
bool is_attributable(const TrackedRevision& revision) {
    if (is_blank_text(revision.date)) return false;
    const std::string author = unicode_lower(trim_whitespace(revision.author));
    for (std::string_view placeholder : {"", "user", "author", "unknown", "anonymous", "unknown author"})
        if (author == placeholder) return false;
    return true;
}

using TextKey = std::pair<std::string, std::string>;                     // kind, text
using ParagraphKey = std::tuple<std::string, std::string, std::string>;  // kind, text, paragraph

// Stops at zero and adds no key: a revision taken by author and time may have a text that the sent
// draft does not hold.
template <typename Map, typename Key>
void lower_count(Map& counts, const Key& key) {
    auto it = counts.find(key);
    if (it != counts.end() && it->second > 0) --it->second;
}

template <typename Map, typename Key>
std::int64_t count_of(const Map& counts, const Key& key) {
    auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

// The received revisions' sides: true for ours. Sets `uncertain` as the
// fallback passes and unattributable sent revisions require.
std::vector<bool> classify(const std::vector<TrackedRevision>& sent, const std::vector<TrackedRevision>& received,
                           bool& uncertain) {
    // The three passes run from the strongest evidence to the weakest, and a taken revision uses
    // up its counts, so one sent revision does not vouch for several received ones by text.
    // Example: two equal insertions sent in a paragraph and three received there, none matched by
    // author. The second pass takes two and lowers both counts to 0; the third is left with a text
    // count of 0 and stays with the other side.
    std::set<std::pair<std::string, std::string>> authored;
    std::map<ParagraphKey, std::int64_t> by_paragraph;
    std::map<TextKey, std::int64_t> by_text;
    uncertain = false;
    for (const TrackedRevision& revision : sent) {
        if (is_attributable(revision))
            authored.emplace(revision.author, revision.date);
        else
            uncertain = true;
        // A revision without text is still counted by paragraph, but not by text alone, where an
        // empty text would match unrelated revisions.
        ++by_paragraph[{revision.element, revision.text, revision.paragraph}];
        if (!revision.text.empty()) ++by_text[{revision.element, revision.text}];
    }

    std::vector<bool> ours(received.size(), false);
    auto take = [&](std::size_t i) {
        const TrackedRevision& revision = received[i];
        ours[i] = true;
        lower_count(by_paragraph, ParagraphKey{revision.element, revision.text, revision.paragraph});
        if (!revision.text.empty()) lower_count(by_text, TextKey{revision.element, revision.text});
    };
    // By author and time.
    for (std::size_t i = 0; i < received.size(); ++i) {
        // Author and date are compared exactly as written, and the text is not looked at, so a
        // revision of ours whose text was edited since is still recognised.
        const TrackedRevision& revision = received[i];
        if (is_attributable(revision) && authored.contains({revision.author, revision.date})) take(i);
    }
    // By the same text in the same paragraph.
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (ours[i]) continue;
        const TrackedRevision& revision = received[i];
        if (count_of(by_paragraph, ParagraphKey{revision.element, revision.text, revision.paragraph}) > 0) {
            take(i);
            uncertain = true;
        }
    }
    // By a text that both drafts hold exactly once.
    std::map<TextKey, std::int64_t> unclassified;
    // Counted after the first two passes, so "once" refers to what they left over on both sides.
    // With two candidates for one remaining sent text there is no telling which is ours, and
    // neither is taken.
    for (std::size_t i = 0; i < received.size(); ++i)
        if (!ours[i] && !received[i].text.empty()) ++unclassified[{received[i].element, received[i].text}];
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (ours[i] || received[i].text.empty()) continue;
        const TextKey key{received[i].element, received[i].text};
        if (count_of(unclassified, key) == 1 && count_of(by_text, key) == 1) {
            ours[i] = true;
            by_text.erase(key);
            uncertain = true;
        }
    }
    return ours;
}

// The main part may lie outside word/, so it is looked up through the package when the folder does
// not settle the question.
bool is_story_part_name(const Package& package, std::string_view name) {
    if (!name.ends_with(".xml") || name.find("/_rels/") != std::string_view::npos) return false;
    if (name.starts_with("word/")) return true;
    const std::optional<MainPart> main = main_part(package);
    return main && main->name == name;
}

// Holds the parsed tree from collecting until it is marked and written back. With three revisions
// in one story and two in the next, the second has first 3 and count 2.
struct ReceivedStory {
    std::string part;
    XmlElement root;
    std::size_t first = 0;  // position of its first revision in the joined list
    std::size_t count = 0;
};

}  // namespace

// Collecting and marking both use this test, which keeps their positions in step. An element of a
// listed name without w:id is passed over by both.
bool is_tracked_revision(const XmlElement& element) {
    return is_tracked_name(element.name) && attr(element, "w:id").has_value();
}

// Lists the revisions in the order of the walk, which the caller relies on to find the elements
// again. The walk goes on into a revision, so one nested in another gets its own entry.
std::vector<TrackedRevision> collect_tracked_revisions(const XmlElement& root) {
    std::vector<TrackedRevision> revisions;
    TextCache cache;
    walk(root, [&](const XmlElement& element, std::span<const XmlElement* const> ancestors) {
        if (!is_tracked_revision(element)) return WalkStep::Into;
        TrackedRevision revision;
        revision.author = std::string(attr(element, "w:author").value_or(""));
        revision.date = std::string(attr(element, "w:date").value_or(""));
        revision.element = element.name;
        revision.text = collapse_whitespace(rule_text(element));
        // Goes outward from the nearest ancestor until one gives a non-empty text: a formatting
        // change takes the text of its run, and an inserted paragraph mark that of its paragraph.
        for (std::size_t k = ancestors.size(); revision.text.empty() && k-- > 0;)
            if (gives_fallback_text(ancestors[k]->name)) revision.text = cache.text(*ancestors[k]);
        // The nearest paragraph counts, so a revision in a text box is placed by the paragraph
        // inside the box. Outside any paragraph, as for a table row, this stays empty.
        for (std::size_t k = ancestors.size(); k-- > 0;) {
            if (ancestors[k]->name == "w:p") {
                revision.paragraph = cache.text(*ancestors[k]);
                break;
            }
        }
        revisions.push_back(std::move(revision));
        return WalkStep::Into;
    });
    return revisions;
}

// The name is tested first, so that parts which cannot hold a story are not parsed.
std::optional<XmlElement> story_part_root(const Package& package, const Part& part) {
    if (!is_story_part_name(package, part.name)) return std::nullopt;
    auto root = read_xml_part(package, part.name);
    if (!root) return std::nullopt;  // a part that does not parse holds no story
    for (std::string_view name : kStoryRoots)
        if (root->name == name) return std::move(*root);
    return std::nullopt;
}

Result<UntrackedCheck> find_untracked_changes(const Package& sent, const Package& received) {
    constexpr std::string_view subject = "The check for untracked changes";
    VANTOREL_TRY(require_word_document(sent, subject));
    VANTOREL_TRY(require_word_document(received, subject));

    // One list for the whole package, so a revision can be matched even if it is in another part
    // of the received draft.
    std::vector<TrackedRevision> sent_revisions;
    for (const Part& part : sent.parts) {
        if (std::optional<XmlElement> root = story_part_root(sent, part)) {
            std::vector<TrackedRevision> found = collect_tracked_revisions(*root);
            sent_revisions.insert(sent_revisions.end(), std::make_move_iterator(found.begin()),
                                  std::make_move_iterator(found.end()));
        }
    }

    std::vector<TrackedRevision> received_revisions;
    std::vector<ReceivedStory> stories;
    std::vector<ReceivedStory> marked;  // story parts without revisions that carry the attribute
    for (const Part& part : received.parts) {
        std::optional<XmlElement> root = story_part_root(received, part);
        if (!root) continue;
        std::vector<TrackedRevision> found = collect_tracked_revisions(*root);
        if (found.empty()) {
            // Searching the raw bytes for the attribute's name leaves parts without it exactly as
            // received, rather than parsing and writing them anew.
            if (part.data.find(ours_attribute) != std::string::npos) marked.push_back({part.name, std::move(*root)});
            continue;
        }
        // Must come before the insert below: the size of the joined list at this point is the
        // position of this story's first revision.
        stories.push_back({part.name, std::move(*root), received_revisions.size(), found.size()});
        received_revisions.insert(received_revisions.end(), std::make_move_iterator(found.begin()),
                                  std::make_move_iterator(found.end()));
    }

    UntrackedCheck check;
    const std::vector<bool> ours = classify(sent_revisions, received_revisions, check.sides_uncertain);
    // Starts as a copy of the received package; the story parts rewritten below replace theirs,
    // and the other parts stay as received.
    check.resolved = received;
    std::set<std::string> authors;
    for (ReceivedStory& story : stories) {
        for (std::size_t k = 0; k < story.count; ++k) {
            const std::size_t i = story.first + k;
            if (ours[i]) {
                ++check.our_open_changes;
            } else {
                ++check.tracked_changes;
                // A change without an author is counted but adds no name, so tracked_by can be
                // empty while tracked_changes is not.
                if (!received_revisions[i].author.empty()) authors.insert(received_revisions[i].author);
            }
        }
        // The draft comes from the other side: an attribute of ours already in
        // it must not decide which of its changes are accepted.
        walk_elements(story.root, [](XmlElement& element) { remove_attr(element, ours_attribute); });
        // Repeats the count of collect_tracked_revisions. k advances for the other side's
        // revisions too; skipping them would shift the marks that follow. For a story with first 3
        // and count 2, the elements read ours[3] and ours[4].
        std::size_t k = 0;
        walk_elements(story.root, [&](XmlElement& element) {
            if (!is_tracked_revision(element)) return;
            if (k < story.count && ours[story.first + k]) set_attr(element, ours_attribute, "1");
            ++k;
        });
        // The predicate is given an element and not its position, which is why the side travels as
        // an attribute. It is true for the other side's revisions.
        resolve_revisions(story.root, [](const XmlElement& element) { return !attr(element, ours_attribute); });
        // Resolving may leave marked elements in the tree, and the temporary attribute must not be
        // written into the part.
        walk_elements(story.root, [](XmlElement& element) { remove_attr(element, ours_attribute); });
        write_xml_part(check.resolved, story.part, story.root);
    }
    // Nor may it reach the redline through a story part that has nothing to resolve.
    for (ReceivedStory& story : marked) {
        walk_elements(story.root, [](XmlElement& element) { remove_attr(element, ours_attribute); });
        write_xml_part(check.resolved, story.part, story.root);
    }
    // The set has dropped repeated names and sorted them, so the list does not depend on the order
    // of the changes.
    check.tracked_by.assign(authors.begin(), authors.end());
    return check;
}

Result<UntrackedReport> untracked_redline(const Package& sent, const Package& received, const CompareOptions& options) {
    VANTOREL_ASSIGN_OR_RETURN(auto check, find_untracked_changes(sent, received));
    auto redline = build_redline(sent, check.resolved, options, true);
    if (!redline) return fail(std::move(redline.error()));
    // These three steps alter the package, so they come before the preview, which is then read
    // from the package as it is reported.
    mark_built_here(redline->package);
    add_missing_root_relationships(redline->package);
    remove_unreferenced_parts(redline->package);
    // Takes main_root over, so redline->main_root must not be used after this call.
    auto preview = read_built_preview(redline->package, std::move(redline->main_root));
    if (!preview) return fail(std::move(preview.error()));
    // Needs both the summary and the preview in place, so it has to precede the moves into the
    // report.
    complete_listed_changes(redline->summary, *preview);
    UntrackedReport report;
    report.redline = std::move(redline->package);
    report.preview = std::move(*preview);
    report.summary = std::move(redline->summary);
    report.resolved = std::move(check.resolved);
    report.tracked_by = std::move(check.tracked_by);
    report.tracked_changes = check.tracked_changes;
    report.our_open_changes = check.our_open_changes;
    report.sides_uncertain = check.sides_uncertain;
    return report;
}

// Without flags the "untracked" key is left out. A list of flags shorter than the changes counts
// as false for the rest: with three changes and two flags, the third gets false.
nlohmann::ordered_json changes_json(const std::vector<RedlineChange>& changes,
                                    const std::optional<std::vector<bool>>& flags) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        nlohmann::ordered_json item = write_change_json(changes[i]);
        if (flags) item["untracked"] = i < flags->size() && (*flags)[i];
        array.push_back(std::move(item));
    }
    return array;
}

nlohmann::ordered_json untracked_report_json(const UntrackedReport& report) {
    nlohmann::ordered_json json;
    // Depends on the untracked changes alone: a draft with many tracked changes is still "clean"
    // when the comparison lists nothing.
    json["clean"] = report.summary.changes.empty();
    json["untracked_changes"] = report.summary.changes.size();
    json["tracked_changes"] = report.tracked_changes;
    json["our_open_changes"] = report.our_open_changes;
    json["tracked_by"] = report.tracked_by;
    json["sides_uncertain"] = report.sides_uncertain;
    json["changes"] = changes_json(report.summary.changes, std::nullopt);
    return json;
}

std::string file_display_name(const std::filesystem::path& path) {
    const std::string name = path_file_name_text(path);
    // The whole path stands in when the path names no file ("/", "a/..").
    const std::string whole = lossy_utf8(path.native());
    if (name == ".." || (name == whole && whole.find('/') != std::string::npos)) return name;
    return file_stem(name);
}

}  // namespace vantorel
