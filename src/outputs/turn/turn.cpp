/*
 * Numbers the changes of a redline, finds those that must be decided together, and works out which
 * are declined. mark_turn_changes strips earlier marks from a copy and stamps change indices on
 * blocks and revision elements; linked_groups reads them back and joins the indices of moves,
 * notes and last paragraphs. declined_change_set then merges the review with single declines and
 * accepts and widens the outcome to whole groups. The zero-based change index is the key shared by
 * marks, groups, declined sets and rows; rows add one for display.
 */
#include "outputs/turn/turn.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <utility>

#include <fmt/format.h>

#include "document/change_sites/change_sites.h"
#include "document/model/document_model.h"
#include "document/view/change_text.h"
#include "document/view/changes.h"
#include "office/revisions/revisions.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/decimal.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

// The attributes that strip_turn_attributes clears. A mark missing from this list would survive
// into a package returned by without_turn_marks.
constexpr std::array<std::string_view, 4> kTurnAttributes = {row_mark_attribute, mark_change_attribute,
                                                             part_mark_attribute, decline_attribute};

constexpr std::size_t kRowTextLimit = 160;

bool is_content_revision(std::string_view name) {
    return name == "w:ins" || name == "w:del" || name == "w:moveFrom" || name == "w:moveTo";
}

// Removes every turn mark from the part's elements; false when it had none.
bool strip_turn_attributes(XmlElement& root) {
    bool changed = false;
    walk_elements(root, [&](XmlElement& element) {
        for (std::string_view name : kTurnAttributes) {
            if (attr(element, name)) {
                remove_attr(element, name);
                changed = true;
            }
        }
    });
    return changed;
}

// The change index in force at an element: its part mark, else its row mark, else none.
std::optional<std::size_t> own_index(const XmlElement& element) {
    // The part mark is the finer one. In a block whose changes start at 4, the row mark says 4
    // while an insertion belonging to the second change carries part mark 5.
    if (auto part = change_mark(element, part_mark_attribute)) return part;
    return change_mark(element, row_mark_attribute);
}

// Disjoint sets of change indices, each index starting alone. linked_groups joins indices for
// several reasons in turn, and the sets merge whatever the order of the joins.
class UnionFind {
public:
    explicit UnionFind(std::size_t size) : parent_(size) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::size_t find(std::size_t i) {
        // The first loop finds the root, the second points every index on the way straight at it,
        // which keeps later lookups short. The index must be below size(), as nothing here checks
        // it.
        std::size_t root = i;
        while (parent_[root] != root) root = parent_[root];
        while (parent_[i] != root) i = std::exchange(parent_[i], root);
        return root;
    }

    // The smaller root stays the root.
    void join(std::size_t a, std::size_t b) {
        // Indices are read from attributes, so one beyond the change count is ignored here before
        // find would use it to index parent_.
        if (a >= parent_.size() || b >= parent_.size()) return;
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (a < b)
            parent_[b] = a;
        else
            parent_[a] = b;
    }

    // Joining each index to the first is enough to make one set; an empty or single-entry list
    // does nothing.
    void join_all(const std::vector<std::size_t>& indices) {
        for (std::size_t k = 1; k < indices.size(); ++k) join(indices[0], indices[k]);
    }

    std::size_t size() const { return parent_.size(); }

private:
    std::vector<std::size_t> parent_;
};

using MoveTable = std::map<std::string, std::vector<std::size_t>>;
using NoteTable = std::map<std::pair<bool, std::string>, std::vector<std::size_t>>;  // (endnote, id)

// Walks the element's tree carrying the change index in force and whether a
// tracked insertion, deletion or move encloses it. Iterative.
template <typename Visit>
void walk_in_force(const XmlElement& root, Visit visit) {
    struct InForce {
        std::optional<std::size_t> index;
        bool tracked = false;
    };
    // Each entry is a copy of its parent's state with the element's own marks applied, so a mark
    // reaches descendants but not siblings. The visitor sees the state with the element itself
    // counted: a w:ins is already tracked at its own visit. The push on entering and the pop on
    // leaving must stay paired.
    std::vector<InForce> open;  // one per element gone into
    walk(
        root,
        [&](const XmlElement& element) {
            InForce here = open.empty() ? InForce{} : open.back();
            if (std::optional<std::size_t> own = own_index(element)) here.index = own;
            here.tracked = here.tracked || is_content_revision(element.name);
            visit(element, here.index, here.tracked);
            open.push_back(here);
            return WalkStep::Into;
        },
        [&](const XmlElement&) { open.pop_back(); });
}

// The two ends of a move carry the same w:name, so their indices meet in one list, which
// linked_groups later joins. A range start with no change in force is left out.
void record_move(const XmlElement& element, std::optional<std::size_t> index, MoveTable& moves) {
    if (!index || element.attributes.empty()) return;
    if (element.name != "w:moveFromRangeStart" && element.name != "w:moveToRangeStart") return;
    moves[std::string(attr(element, "w:name").value_or(""))].push_back(*index);
}

enum class Side : std::uint8_t { None, Inserted, Deleted };

// What the paragraph's content is, when all of it is inserted or all deleted.
Side content_side(const XmlElement& paragraph) {
    // One untracked child, or insertions next to deletions, makes the answer None, and so does a
    // paragraph with no content at all. Moved text counts as inserted at its destination and
    // deleted at its source.
    Side side = Side::None;
    bool any = false;
    for (const XmlNode& node : paragraph.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string& name = element->name;
        // Properties, proofing marks and range markers hold no text, so they must not turn a
        // wholly inserted paragraph into a mixed one.
        if (name == "w:pPr" || name == "w:proofErr" || is_range_marker(name)) continue;
        Side this_side = Side::None;
        if (name == "w:ins" || name == "w:moveTo")
            this_side = Side::Inserted;
        else if (name == "w:del" || name == "w:moveFrom")
            this_side = Side::Deleted;
        if (this_side == Side::None || (any && this_side != side)) return Side::None;
        side = this_side;
        any = true;
    }
    return side;
}

// The tracked state of the paragraph mark itself, which WordprocessingML keeps in the run
// properties inside w:pPr. It is independent of the content: a paragraph with old text can have an
// inserted mark. Where both are recorded, the insertion wins.
Side mark_side(const XmlElement& paragraph) {
    const XmlElement* properties = child(paragraph, "w:pPr");
    const XmlElement* run_properties = properties ? child(*properties, "w:rPr") : nullptr;
    if (!run_properties) return Side::None;
    if (has_child(*run_properties, "w:ins") || has_child(*run_properties, "w:moveTo")) return Side::Inserted;
    if (has_child(*run_properties, "w:del") || has_child(*run_properties, "w:moveFrom")) return Side::Deleted;
    return Side::None;
}

bool is_block_child(std::string_view name) {
    return name == "w:p" || name == "w:tbl" || name == "w:sdt" || name == "w:customXml";
}

// An inserted (or deleted) last paragraph of a container goes with the
// paragraph marks before it that would otherwise be left over.
void join_last_paragraphs(const XmlElement& root, UnionFind& sets) {
    // Each container on its own: the sets joined do not depend on the order.
    std::vector<const XmlElement*> blocks;
    walk(root, [&](const XmlElement& container) {
        blocks.clear();
        for (const XmlNode& node : container.children)
            if (const XmlElement* element = node.as_element(); element && is_block_child(element->name))
                blocks.push_back(element);
        // Only a paragraph in last place matters. A container that ends in a table or another
        // block kind is passed over, though the walk still goes into it.
        if (blocks.empty() || blocks.back()->name != "w:p") return WalkStep::Into;
        const XmlElement& last = *blocks.back();
        const Side content = content_side(last);
        if (content == Side::None) return WalkStep::Into;
        const Side mark = mark_side(last);
        // When the last paragraph's own mark is tracked on the same side as its content, paragraph
        // and mark already go together and nothing before it is needed.
        if (mark != Side::None && mark == content) return WalkStep::Into;
        std::vector<std::size_t> collected;
        if (auto row = change_mark(last, row_mark_attribute)) collected.push_back(*row);
        // Starts at the block before the last and runs back to the first; with a single block the
        // body never runs. Say the paragraph before has old text and an inserted mark as change 3,
        // and the last is wholly inserted as change 4 with an untracked mark: 3 and 4 are joined,
        // since declining only one would leave a paragraph break too many or too few.
        for (std::size_t k = blocks.size() - 1; k-- > 0;) {
            const XmlElement& paragraph = *blocks[k];
            if (paragraph.name != "w:p") break;
            const Side side = mark_side(paragraph);
            if (side == Side::None || side != content) break;
            // The paragraph mark may belong to a later change than the block's first, so its own
            // index is preferred over the row's.
            auto index = change_mark(paragraph, mark_change_attribute);
            if (!index) index = change_mark(paragraph, row_mark_attribute);
            if (index) collected.push_back(*index);
            // Tested after collecting: this paragraph's mark belongs to the chain, but content
            // that stays ends it, and earlier marks are not touched.
            if (content_side(paragraph) != content) break;
        }
        sets.join_all(collected);
        return WalkStep::Into;
    });
}

}  // namespace

Result<std::size_t> latest_from_other_side(const Project& project, std::size_t document) {
    // Comes before the indexing of project.documents, so a failed check returns first.
    VANTOREL_TRY(check_document_folder(project, document));
    const Document& d = project.documents[document];
    const std::optional<std::size_t> draft =
        newest_version_where(project, document, d.versions.size(),
                             [&](std::size_t v) { return !is_our_party(project, d.versions[v].party); });
    if (!draft) return fail(fmt::format("{} has no version from the other side", d.name));
    return *draft;
}

// A version named in `from` wins. With none, or with a base word, the answer is the version the
// draft replies to, and it is a failure when there is no such version.
Result<std::size_t> resolve_sent_version(const Project& project, std::size_t document,
                                         std::optional<std::string_view> from, std::size_t draft) {
    if (from && !is_base_word(*from)) return resolve_version_name(project, document, *from);
    const std::optional<std::size_t> answered = answered_version(project, document, draft);
    if (!answered)
        return fail(fmt::format("{} is the first version; name the version it answers",
                                version_display_name(project, document, draft)));
    return *answered;
}

// Absent and unreadable values both give none, which differs from 0, the index of the first
// change.
std::optional<std::size_t> change_mark(const XmlElement& element, std::string_view name) {
    const std::optional<std::string_view> value = attr(element, name);
    if (!value) return std::nullopt;
    const std::optional<std::uint64_t> parsed = parse_decimal<std::uint64_t>(*value);
    if (!parsed) return std::nullopt;
    return static_cast<std::size_t>(*parsed);
}

// Works on a copy, so the caller's package keeps its marks. A part is written again only when a
// mark was removed from it; one that cannot be read as XML stays as it was.
Package without_turn_marks(const Package& package) {
    Package clean = package;
    for (Part& part : clean.parts) {
        // Most parts never mention the marks: only those that do are parsed.
        if (!part.name.ends_with(".xml") || part.data.find("vantorel-") == std::string::npos) continue;
        auto root = read_xml_part(clean, part.name);
        if (root && strip_turn_attributes(*root)) write_xml_part(clean, part.name, *root);
    }
    return clean;
}

Result<ChangeWalk> mark_turn_changes(const Package& redline) {
    // The redline carries the draft's own XML: marks planted in the draft
    // would otherwise steer which changes are grouped and declined.
    return stamp_turn_marks(without_turn_marks(redline));
}

// Expects a package without turn marks, because an old mark on an element that is not stamped
// again would stay and be read as an index. Each visited block gets the index of its first change
// as row mark; the finer marks follow only when the visit brings paragraph changes.
Result<ChangeWalk> stamp_turn_marks(const Package& clean) {
    return story_blocks_with_notes(clean, [](const ChangeVisit& visit, XmlElement& block) {
        set_attr(block, row_mark_attribute, std::to_string(visit.first_change));
        if (!visit.changes) return true;
        const ParagraphChanges& changes = *visit.changes;
        // The change that includes the paragraph mark gets its own attribute on the block, since
        // join_last_paragraphs needs that index and not the row's.
        for (std::size_t k = 0; k < changes.parts.size(); ++k) {
            if (changes.parts[k].includes_mark) {
                set_attr(block, mark_change_attribute, std::to_string(visit.first_change + k));
                break;
            }
        }
        // element_parts is matched to the revision elements by position, so this walk must meet
        // them in the order that list was filled. With first change 4 and element_parts 0, 0, 1
        // the three elements get 4, 4 and 5; an element beyond the list falls back to the first
        // change.
        std::size_t position = 0;
        walk_revision_elements(block, [&](XmlElement& element) {
            const std::size_t offset = position < changes.element_parts.size() ? changes.element_parts[position] : 0;
            set_attr(element, part_mark_attribute, std::to_string(visit.first_change + offset));
            ++position;
        });
        return true;
    });
}

// Collects moves and note references, joins the indices that belong together, then reads the sets
// out. It relies on the marks in the walk's stories, so it must run on a stamped walk.
LinkedGroups linked_groups(const ChangeWalk& walk) {
    UnionFind sets(walk.change_count);
    MoveTable moves;
    NoteTable notes;
    for (const StoryXml& story : walk.stories) {
        const StoryKind kind = story.source.kind;
        if (kind == StoryKind::Footnotes || kind == StoryKind::Endnotes) continue;
        walk_in_force(story.root, [&](const XmlElement& element, std::optional<std::size_t> index, bool tracked) {
            record_move(element, index, moves);
            // Only a reference inside a tracked insertion, deletion or move ties the note to a
            // change. Under an untracked reference the note's text can be decided by itself.
            if (!index || !tracked) return;
            const bool endnote = element.name == "w:endnoteReference";
            if (!endnote && element.name != "w:footnoteReference") return;
            notes[{endnote, std::string(attr(element, "w:id").value_or(""))}].push_back(*index);
        });
    }
    // A second pass, because a note's rows are added only to a list that a reference in the other
    // stories has already opened.
    for (const StoryXml& story : walk.stories) {
        const StoryKind kind = story.source.kind;
        if (kind != StoryKind::Footnotes && kind != StoryKind::Endnotes) continue;
        const bool endnote = kind == StoryKind::Endnotes;
        const std::string_view note_name = endnote ? "w:endnote" : "w:footnote";
        for (const XmlNode& node : story.root.children) {
            const XmlElement* note = node.as_element();
            // Footnotes and endnotes number their ids separately, hence the endnote flag in the
            // key. Notes with a w:type, as separators have, are passed over.
            if (!note || note->name != note_name || attr(*note, "w:type")) continue;
            std::vector<std::size_t> rows;
            walk_in_force(*note, [&](const XmlElement& element, std::optional<std::size_t> index, bool) {
                record_move(element, index, moves);
                if (auto row = change_mark(element, row_mark_attribute)) rows.push_back(*row);
            });
            auto list = notes.find({endnote, std::string(attr(*note, "w:id").value_or(""))});
            if (list != notes.end()) list->second.insert(list->second.end(), rows.begin(), rows.end());
        }
    }
    for (const StoryXml& story : walk.stories) join_last_paragraphs(story.root, sets);
    for (const auto& [name, indices] : moves)
        if (indices.size() >= 2) sets.join_all(indices);
    for (const auto& [key, indices] : notes)
        if (indices.size() >= 2) sets.join_all(indices);

    // Walking the indices upwards leaves each group ascending and the groups ordered by their
    // smallest member. With five changes and the joins 1-3 and 3-4, the sets are {0}, {1, 3, 4}
    // and {2}, and only {1, 3, 4} is returned. turn_change_row_json searches the groups by halving
    // and needs this order.
    std::map<std::size_t, std::vector<std::size_t>> by_root;
    for (std::size_t i = 0; i < sets.size(); ++i) by_root[sets.find(i)].push_back(i);
    LinkedGroups groups;
    for (auto& [root, members] : by_root)
        if (members.size() >= 2) groups.push_back(std::move(members));
    return groups;
}

Result<LinkedGroups> linked_changes(const Package& redline) {
    VANTOREL_TRY(require_word_document(redline, "A working copy"));
    VANTOREL_ASSIGN_OR_RETURN(auto walk, mark_turn_changes(redline));
    return linked_groups(walk);
}

std::size_t turn_change_count(const TurnComparison& turn) { return changed_blocks(turn.preview.stories).size(); }

Result<std::size_t> resolve_change_reference(const TurnComparison& turn, std::string_view reference) {
    return resolve_change_in(turn.preview, reference);
}

// Keeps the order and any repeats of the references; the first one that does not resolve fails the
// whole call.
Result<std::vector<std::size_t>> resolve_change_references(const TurnComparison& turn,
                                                           std::span<const std::string> references) {
    std::vector<std::size_t> indices;
    for (const std::string& reference : references) {
        VANTOREL_ASSIGN_OR_RETURN(auto index, resolve_change_reference(turn, reference));
        indices.push_back(index);
    }
    return indices;
}

// One pass is enough because groups from linked_groups share no member, so widening one cannot
// bring in another.
void close_over_groups(DeclinedSet& declined, const LinkedGroups& groups) {
    for (const std::vector<std::size_t>& group : groups) {
        const bool any = std::any_of(group.begin(), group.end(), [&](std::size_t i) { return declined.contains(i); });
        if (any) declined.insert(group.begin(), group.end());
    }
}

// The order of the steps decides conflicts: an accept overrides a decline of the same change, and
// closing over groups comes last and overrides accepts. With 5 changes, 1 and 3 linked, declines 1
// and 7 and accept 3, index 7 is dropped as out of range and the result is {1, 3}. decline_all
// ignores the review.
DeclinedSet declined_change_set(const TurnComparison& turn, const Review* review, std::span<const std::size_t> declines,
                                std::span<const std::size_t> accepts, bool decline_all) {
    const std::size_t count = turn_change_count(turn);
    DeclinedSet declined;
    if (decline_all) {
        for (std::size_t i = 0; i < count; ++i) declined.insert(i);
    } else if (review) {
        for (const auto& [index, entry] : review->entries)
            if (entry.decision == ChangeDecision::Decline) declined.insert(index);
    }
    declined.insert(declines.begin(), declines.end());
    for (std::size_t index : accepts) declined.erase(index);
    declined.erase(declined.lower_bound(count), declined.end());
    close_over_groups(declined, turn.linked);
    return declined;
}

std::string decline_summary(std::uint64_t total, std::uint64_t declined) {
    // Must come first, as with no changes the next test would also match.
    if (total == 0) return "the draft has no changes";
    if (declined == 0) return fmt::format("none of the {} changes declined", total);
    if (declined == total) return fmt::format("all {} changes declined", total);
    return fmt::format("{} of {} changes declined", declined, total);
}

nlohmann::ordered_json turn_change_row_json(std::size_t index, const std::string& text, const Review* review,
                                            const DeclinedSet& declined, const LinkedGroups& linked) {
    nlohmann::ordered_json row;
    row["change"] = index + 1;
    row["text"] = shorten_text(text, kRowTextLimit);
    row["decision"] = nullptr;
    // The declined set outranks the review, since a change accepted there may be declined through
    // its group. A change the review declines but the set lacks keeps null.
    if (declined.contains(index)) {
        row["decision"] = "decline";
    } else if (review) {
        auto entry = review->entries.find(index);
        if (entry != review->entries.end() && entry->second.decision == ChangeDecision::Accept)
            row["decision"] = "accept";
    }
    for (const std::vector<std::size_t>& group : linked) {
        // An index belongs to at most one group, so the search stops at the first hit. Without a
        // group the row has no decided_with key.
        if (!std::binary_search(group.begin(), group.end(), index)) continue;
        nlohmann::ordered_json others = nlohmann::ordered_json::array();
        for (std::size_t member : group)
            if (member != index) others.push_back(member + 1);
        row["decided_with"] = std::move(others);
        break;
    }
    return row;
}

nlohmann::ordered_json turn_change_rows(const DisplayDocument& preview, const Review* review,
                                        const DeclinedSet& declined, const LinkedGroups& linked) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    // The position in changed_blocks serves as the change index, so declined and linked must use
    // the numbering of this same preview.
    for (std::size_t i = 0; i < changes.size(); ++i)
        rows.push_back(turn_change_row_json(i, shown_change_text(changes[i]), review, declined, linked));
    return rows;
}

std::string shorten_text(std::string_view text, std::size_t limit) {
    std::string collapsed = collapse_whitespace(text);
    if (utf8_prefix_bytes(collapsed, limit) == collapsed.size()) return collapsed;
    // One place is given up for the ellipsis, so limit 5 turns abcdefg into abcd and the ellipsis.
    // The test for 0 keeps limit - 1 from wrapping round to a huge value.
    collapsed.resize(limit == 0 ? 0 : utf8_prefix_bytes(collapsed, limit - 1));
    collapsed += "\u2026";
    return collapsed;
}

}  // namespace vantorel
