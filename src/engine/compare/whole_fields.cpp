#include "engine/compare/whole_fields.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace vantorel {

namespace {

enum class PieceState { Kept, Inserted, Deleted };

// One child of a run of the paragraph, with where it stands.
struct Piece {
    PieceState state = PieceState::Kept;
    const XmlElement* wrapper = nullptr;  // the w:ins or w:del it stood in
    std::size_t run = 0;                  // index of the run it came from
    const XmlElement* run_element = nullptr;
    XmlElement element;
};

// A paragraph child that is not split into pieces.
struct Item {
    std::optional<Piece> piece;
    std::optional<XmlNode> other;
};

bool is_fld_char(const XmlElement& element, std::string_view type) {
    return element.name == "w:fldChar" && attr(element, "w:fldCharType") == type;
}

// The element as the given side reads it: text and field codes deleted or not.
XmlElement as_side(XmlElement element, bool deleted) {
    if (deleted) {
        if (element.name == "w:t") element.name = "w:delText";
        if (element.name == "w:instrText") element.name = "w:delInstrText";
    } else {
        if (element.name == "w:delText") element.name = "w:t";
        if (element.name == "w:delInstrText") element.name = "w:instrText";
    }
    return element;
}

bool only_runs(const XmlElement& element) {
    for (const XmlNode& node : element.children) {
        const XmlElement* inner = node.as_element();
        if (inner && inner->name != "w:r") return false;
    }
    return true;
}

void add_run_pieces(std::vector<Item>& items, const XmlElement& run, PieceState state, const XmlElement* wrapper,
                    std::size_t& run_index) {
    const std::size_t index = run_index++;
    for (const XmlNode& node : run.children) {
        const XmlElement* inner = node.as_element();
        if (!inner || inner->name == "w:rPr") continue;
        items.push_back(Item{Piece{state, wrapper, index, &run, *inner}, std::nullopt});
    }
}

XmlElement field_char(std::string_view type) {
    XmlElement element("w:fldChar");
    element.attributes.push_back({"w:fldCharType", std::string(type)});
    return element;
}

// The first w:ins or w:del among the element's children, for the stamp of
// the changes written in its place.
const XmlElement* first_wrapper(const XmlElement& element) {
    for (const XmlNode& node : element.children) {
        const XmlElement* inner = node.as_element();
        if (inner && (inner->name == "w:ins" || inner->name == "w:del")) return inner;
    }
    return nullptr;
}

// The w:del and w:ins written for a field tracked whole: the stamp (author,
// date) of the change found in it, and the ids of its deletion and its
// insertion, so that the change summary still names them.
std::pair<const XmlElement*, const XmlElement*> field_stamps(std::deque<XmlElement>& stamps, const XmlElement& stamp,
                                                             std::optional<std::string_view> deleted_id,
                                                             std::optional<std::string_view> inserted_id) {
    XmlElement del_stamp("w:del");
    XmlElement ins_stamp("w:ins");
    if (deleted_id) del_stamp.attributes.push_back({"w:id", std::string(*deleted_id)});
    if (inserted_id) ins_stamp.attributes.push_back({"w:id", std::string(*inserted_id)});
    for (const XmlAttribute& attribute : stamp.attributes)
        if (attribute.name != "w:id") {
            del_stamp.attributes.push_back(attribute);
            ins_stamp.attributes.push_back(attribute);
        }
    stamps.push_back(std::move(del_stamp));
    const XmlElement* deleted = &stamps.back();
    stamps.push_back(std::move(ins_stamp));
    return {deleted, &stamps.back()};
}

std::optional<std::string_view> first_id_of(const XmlElement& element, std::string_view name) {
    for (const XmlNode& node : element.children)
        if (const XmlElement* inner = node.as_element(); inner && inner->name == name) return attr(*inner, "w:id");
    return std::nullopt;
}

// A changed simple field as the complex field each side shows, deleted
// whole and inserted whole: its result runs of each side in between.
void add_simple_field(std::vector<Item>& items, const XmlElement& field, std::size_t& run_index,
                      std::deque<XmlElement>& stamps) {
    const XmlElement* stamp = first_wrapper(field);
    const std::string instruction(attr(field, "w:instr").value_or(""));
    const auto [deleted, inserted] =
        field_stamps(stamps, *stamp, first_id_of(field, "w:del"), first_id_of(field, "w:ins"));
    bool has_old = false;
    bool has_new = false;
    for (const XmlNode& node : field.children) {
        const XmlElement* inner = node.as_element();
        if (!inner) continue;
        has_old = has_old || inner->name != "w:ins";
        has_new = has_new || inner->name != "w:del";
    }
    const auto add_side = [&](bool old_side) {
        const XmlElement* wrapper = old_side ? deleted : inserted;
        const PieceState state = old_side ? PieceState::Deleted : PieceState::Inserted;
        const std::size_t own = run_index++;
        const auto add = [&](XmlElement element) {
            items.push_back(
                Item{Piece{state, wrapper, own, nullptr, as_side(std::move(element), old_side)}, std::nullopt});
        };
        add(field_char("begin"));
        XmlElement code("w:instrText");
        code.attributes.push_back({"xml:space", "preserve"});
        append_text(code, instruction);
        add(std::move(code));
        add(field_char("separate"));
        for (const XmlNode& node : field.children) {
            const XmlElement* inner = node.as_element();
            if (!inner) continue;
            const bool side_run = inner->name == "w:r" || inner->name == (old_side ? "w:del" : "w:ins");
            if (!side_run) continue;
            const auto add_run = [&](const XmlElement& run) {
                const std::size_t index = run_index++;
                for (const XmlNode& part : run.children) {
                    const XmlElement* piece = part.as_element();
                    if (!piece || piece->name == "w:rPr") continue;
                    items.push_back(Item{Piece{state, wrapper, index, &run, as_side(*piece, old_side)}, std::nullopt});
                }
            };
            if (inner->name == "w:r") {
                add_run(*inner);
            } else {
                for (const XmlNode& wrapped : inner->children)
                    if (const XmlElement* run = wrapped.as_element(); run && run->name == "w:r") add_run(*run);
            }
        }
        add(field_char("end"));
    };
    if (has_old) add_side(true);
    if (has_new) add_side(false);
}

bool has_change_below(const XmlElement& element) {
    for (const XmlNode& node : element.children) {
        const XmlElement* inner = node.as_element();
        if (!inner) continue;
        if (inner->name == "w:ins" || inner->name == "w:del") return true;
    }
    return false;
}

// Whether a simple field or a hyperlink holds only runs and changes of runs.
bool runs_and_their_changes(const XmlElement& holder) {
    for (const XmlNode& node : holder.children) {
        const XmlElement* inner = node.as_element();
        if (!inner) continue;
        if (inner->name == "w:r") continue;
        if ((inner->name == "w:ins" || inner->name == "w:del") && only_runs(*inner)) continue;
        return false;
    }
    return true;
}

// A complex field that begins and ends among the items, at their own level.
struct ItemField {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool changed = false;  // some piece of it (instruction or result) is inserted or deleted
    // Left as the word diff wrote it: a form field, whose result is what its
    // user typed or chose; one whose field marks changed (a check box ticked
    // between the versions changes only its begin); and a page number whose
    // instruction stayed, whose result every editor takes from its layout,
    // never as stored.
    bool as_diffed = false;
};

// The field's kind: the first word of its instruction.
std::string_view field_kind(std::string_view instruction) {
    const std::size_t first = instruction.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    instruction.remove_prefix(first);
    return instruction.substr(0, instruction.find(' '));
}

bool left_as_diffed(const XmlElement& begin, std::string_view instruction, bool instruction_changed) {
    const std::string_view kind = field_kind(instruction);
    if (has_child(begin, "w:ffData") || kind.starts_with("FORM")) return true;
    return !instruction_changed && (kind == "PAGE" || kind == "NUMPAGES" || kind == "SECTIONPAGES");
}

std::vector<ItemField> closed_fields(const std::vector<Item>& items) {
    std::vector<ItemField> fields;
    std::size_t i = 0;
    while (i < items.size()) {
        if (!items[i].piece || !is_fld_char(items[i].piece->element, "begin")) {
            ++i;
            continue;
        }
        ItemField field{i, i};
        std::size_t depth = 0;
        bool closed = false;
        bool in_instruction = true;
        bool instruction_changed = false;
        std::string instruction;
        for (std::size_t j = i; j < items.size(); ++j) {
            if (!items[j].piece) break;  // something other than runs inside: left as it is
            const Piece& piece = *items[j].piece;
            if (is_fld_char(piece.element, "begin")) ++depth;
            if (depth == 1 && is_fld_char(piece.element, "separate")) in_instruction = false;
            if (depth == 1 && in_instruction && piece.state != PieceState::Inserted &&
                (piece.element.name == "w:instrText" || piece.element.name == "w:delInstrText"))
                text_content(piece.element, instruction);
            if (piece.state != PieceState::Kept) {
                field.changed = true;
                instruction_changed = instruction_changed || in_instruction;
                if (piece.element.name == "w:fldChar") field.as_diffed = true;
            }
            if (is_fld_char(piece.element, "end") && --depth == 0) {
                field.end = j;
                closed = true;
                break;
            }
        }
        if (!closed) {
            ++i;
            continue;
        }
        field.as_diffed = field.as_diffed || left_as_diffed(items[i].piece->element, instruction, instruction_changed);
        fields.push_back(field);
        i = field.end + 1;
    }
    return fields;
}

// Text that joins the fields of one number ("2.4", "3-1"): a caption's
// chapter and sequence numbers, or a number and its part.
bool number_separator(const Item& item) {
    if (!item.piece) return false;
    const XmlElement& element = item.piece->element;
    if (element.name != "w:t" && element.name != "w:delText") return false;
    const std::string text = element_text(element);
    static constexpr std::string_view separators[] = {".", "-", ":", "/", "\u2010", "\u2011", "\u2013", "\u2014"};
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto found = std::ranges::find_if(separators, [&](std::string_view s) { return rest.starts_with(s); });
        if (found == std::end(separators)) return false;
        rest.remove_prefix(found->size());
    }
    return !text.empty();
}

// Rewrites each complex field that holds a change, in its instruction or
// its result, as its old form deleted whole and its new form inserted
// whole: an editor keeps a field's result as it stands between the field's
// marks and does not resolve changes there (LibreOffice shows both results
// after accepting or rejecting them). The fields of one number, joined by
// separators only, go together, so that a caption's number is never half
// tracked. Gives whether it rewrote any.
bool rewrite_complex_fields(std::vector<Item>& items, std::deque<XmlElement>& stamps) {
    const std::vector<ItemField> fields = closed_fields(items);
    // [begin, end] of the items to write whole, in order.
    std::vector<std::pair<std::size_t, std::size_t>> extents;
    for (std::size_t k = 0; k < fields.size();) {
        std::size_t last = k;
        bool changed = fields[k].changed && !fields[k].as_diffed;
        while (!fields[last].as_diffed && last + 1 < fields.size() && !fields[last + 1].as_diffed &&
               std::all_of(items.begin() + static_cast<std::ptrdiff_t>(fields[last].end + 1),
                           items.begin() + static_cast<std::ptrdiff_t>(fields[last + 1].begin), number_separator)) {
            ++last;
            changed = changed || fields[last].changed;
        }
        if (changed) extents.emplace_back(fields[k].begin, fields[last].end);
        k = last + 1;
    }
    // From the last, so that the earlier extents keep their places.
    for (auto extent = extents.rbegin(); extent != extents.rend(); ++extent) {
        const auto [i, end] = *extent;
        const XmlElement* stamp = nullptr;
        std::optional<std::string_view> deleted_id;
        std::optional<std::string_view> inserted_id;
        for (std::size_t j = i; j <= end; ++j) {
            const Piece& piece = *items[j].piece;
            if (piece.state == PieceState::Kept) continue;
            if (!stamp) stamp = piece.wrapper;
            if (piece.state == PieceState::Deleted && !deleted_id) deleted_id = attr(*piece.wrapper, "w:id");
            if (piece.state == PieceState::Inserted && !inserted_id) inserted_id = attr(*piece.wrapper, "w:id");
        }
        const auto [deleted, inserted] = field_stamps(stamps, *stamp, deleted_id, inserted_id);
        std::vector<Item> rewritten;
        for (const bool old_side : {true, false}) {
            for (std::size_t j = i; j <= end; ++j) {
                const Piece& piece = *items[j].piece;
                if (piece.state == (old_side ? PieceState::Inserted : PieceState::Deleted)) continue;
                Piece copy{old_side ? PieceState::Deleted : PieceState::Inserted, old_side ? deleted : inserted,
                           piece.run, piece.run_element, as_side(piece.element, old_side)};
                rewritten.push_back(Item{std::move(copy), std::nullopt});
            }
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i),
                    items.begin() + static_cast<std::ptrdiff_t>(end + 1));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(rewritten.begin()),
                     std::make_move_iterator(rewritten.end()));
    }
    return !extents.empty();
}

// The paragraph's children again from its items: consecutive pieces of one
// run and one change make one run, consecutive runs of one change one
// change element. A change element split in two gives its second part a
// new id.
std::vector<XmlNode> rebuild(std::vector<Item>& items, std::uint64_t& next_revision_id) {
    std::vector<XmlNode> nodes;
    std::set<std::string, std::less<>> used;
    bool open = false;                        // a container takes pieces
    const XmlElement* open_source = nullptr;  // its change, none for kept text
    std::optional<std::size_t> wrapper_at;    // its index in nodes, when a change
    std::optional<std::size_t> run_at;        // the open run's index in the container
    std::size_t open_run = 0;
    for (Item& item : items) {
        if (!item.piece) {
            open = false;
            nodes.push_back(std::move(*item.other));
            continue;
        }
        Piece& piece = *item.piece;
        const XmlElement* source = piece.state == PieceState::Kept ? nullptr : piece.wrapper;
        if (!open || source != open_source) {
            open = true;
            open_source = source;
            wrapper_at.reset();
            run_at.reset();
            if (source) {
                XmlElement wrapper(piece.state == PieceState::Deleted ? "w:del" : "w:ins");
                // Each id once: a change split in two gives its second part a new one.
                const std::optional<std::string_view> id = attr(*source, "w:id");
                const bool reuse = id && !used.contains(*id);
                wrapper.attributes.push_back({"w:id", reuse ? std::string(*id) : std::to_string(next_revision_id++)});
                for (const XmlAttribute& attribute : source->attributes)
                    if (attribute.name != "w:id") wrapper.attributes.push_back(attribute);
                used.insert(wrapper.attributes.front().value);
                nodes.emplace_back(std::move(wrapper));
                wrapper_at = nodes.size() - 1;
            }
        }
        std::vector<XmlNode>& into = wrapper_at ? nodes[*wrapper_at].element().children : nodes;
        if (!run_at || piece.run != open_run) {
            XmlElement run("w:r");
            if (piece.run_element) {
                run.attributes = piece.run_element->attributes;
                if (const XmlElement* properties = child(*piece.run_element, "w:rPr")) push_child(run, *properties);
            }
            into.emplace_back(std::move(run));
            run_at = into.size() - 1;
            open_run = piece.run;
        }
        push_child(into[*run_at].element(), std::move(piece.element));
    }
    return nodes;
}

// The word diff splits a hyperlink whose target changed (an entry of a table
// of contents pointing at a renamed bookmark) into one link per side around
// each change, and the field inside it across them. Consecutive links that
// share a field are written whole instead: the old link with its content
// deleted, then the new link with its content inserted.
void join_split_hyperlinks(XmlElement& paragraph, std::uint64_t& next_revision_id) {
    std::vector<XmlNode>& children = paragraph.children;
    std::size_t i = 0;
    while (i < children.size()) {
        const XmlElement* first = children[i].as_element();
        if (!first || first->name != "w:hyperlink") {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end + 1 < children.size()) {
            const XmlElement* next = children[end + 1].as_element();
            if (!next || next->name != "w:hyperlink") break;
            ++end;
        }
        bool eligible = end > i;
        bool has_field = false;
        bool has_change = false;
        for (std::size_t j = i; eligible && j <= end; ++j) {
            const XmlElement& link = children[j].element();
            eligible = runs_and_their_changes(link);
            has_field = has_field || find_element(link, "w:fldChar");
            has_change = has_change || has_change_below(link);
        }
        if (!eligible || !has_field || !has_change) {
            i = end + 1;
            continue;
        }
        std::vector<Item> items;
        std::size_t run_index = 0;
        const XmlElement* old_link = nullptr;
        const XmlElement* new_link = nullptr;
        const XmlElement* stamp = nullptr;
        std::optional<std::string_view> deleted_id;
        std::optional<std::string_view> inserted_id;
        for (std::size_t j = i; j <= end; ++j) {
            const XmlElement& link = children[j].element();
            bool has_deleted = false;
            bool has_new = false;
            for (const XmlNode& node : link.children) {
                const XmlElement* inner = node.as_element();
                if (!inner) continue;
                if (inner->name == "w:r") {
                    add_run_pieces(items, *inner, PieceState::Kept, nullptr, run_index);
                    has_new = true;
                    continue;
                }
                const bool deleting = inner->name == "w:del";
                if (!stamp) stamp = inner;
                if (deleting && !deleted_id) deleted_id = attr(*inner, "w:id");
                if (!deleting && !inserted_id) inserted_id = attr(*inner, "w:id");
                (deleting ? has_deleted : has_new) = true;
                for (const XmlNode& wrapped : inner->children)
                    if (const XmlElement* run = wrapped.as_element())
                        add_run_pieces(items, *run, deleting ? PieceState::Deleted : PieceState::Inserted, inner,
                                       run_index);
            }
            if (has_deleted && !has_new && !old_link) old_link = &link;
            if (has_new && !new_link) new_link = &link;
        }
        if (!old_link) old_link = new_link;
        std::deque<XmlElement> stamps;
        const auto [deleted, inserted] = field_stamps(stamps, *stamp, deleted_id, inserted_id);
        std::vector<XmlNode> written;
        for (const bool old_side : {true, false}) {
            std::vector<Item> side;
            for (const Item& item : items) {
                const Piece& piece = *item.piece;
                if (piece.state == (old_side ? PieceState::Inserted : PieceState::Deleted)) continue;
                side.push_back(
                    Item{Piece{old_side ? PieceState::Deleted : PieceState::Inserted, old_side ? deleted : inserted,
                               piece.run, piece.run_element, as_side(piece.element, old_side)},
                         std::nullopt});
            }
            if (side.empty()) continue;
            XmlElement link("w:hyperlink");
            link.attributes = (old_side ? old_link : new_link)->attributes;
            link.children = rebuild(side, next_revision_id);
            written.emplace_back(std::move(link));
        }
        const std::size_t count = written.size();
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i),
                       children.begin() + static_cast<std::ptrdiff_t>(end + 1));
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(written.begin()),
                        std::make_move_iterator(written.end()));
        i += count;
    }
}

// Whether the holder's own content has a changed simple field, or a complex
// field's mark and a change, which may be in that field.
bool holds_changed_field(const XmlElement& holder) {
    bool field = false;
    bool change = false;
    for (const XmlNode& node : holder.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "w:fldSimple" && has_change_below(*element)) return true;
        if (element->name == "w:r") field = field || has_child(*element, "w:fldChar");
        if (element->name == "w:ins" || element->name == "w:del") {
            change = true;
            field = field || find_element(*element, "w:fldChar") || find_element(*element, "w:instrText") ||
                    find_element(*element, "w:delInstrText");
        }
    }
    return field && change;
}

// The changed fields among the runs directly in a paragraph or an inline
// wrapper, each written whole.
void track_holder_fields(XmlElement& holder, std::uint64_t& next_revision_id) {
    if (!holds_changed_field(holder)) return;
    std::vector<Item> items;
    std::deque<XmlElement> stamps;  // pieces point at them: they must not move
    std::size_t run_index = 0;
    bool rewrote = false;
    for (const XmlNode& node : holder.children) {
        const XmlElement* element = node.as_element();
        if (element && element->name == "w:r") {
            add_run_pieces(items, *element, PieceState::Kept, nullptr, run_index);
        } else if (element && (element->name == "w:ins" || element->name == "w:del") && only_runs(*element)) {
            const PieceState state = element->name == "w:ins" ? PieceState::Inserted : PieceState::Deleted;
            for (const XmlNode& inner : element->children)
                if (const XmlElement* run = inner.as_element()) add_run_pieces(items, *run, state, element, run_index);
        } else if (element && element->name == "w:fldSimple" && has_change_below(*element) &&
                   runs_and_their_changes(*element)) {
            add_simple_field(items, *element, run_index, stamps);
            rewrote = true;
        } else {
            items.push_back(Item{std::nullopt, node});
        }
    }
    rewrote = rewrite_complex_fields(items, stamps) || rewrote;
    if (!rewrote) return;
    holder.children = rebuild(items, next_revision_id);
}

// The inline wrappers whose runs may hold a field of their own (a table of
// contents' entry holds its page number's field inside its link).
XmlElement* run_holder(XmlElement& element) {
    if (element.name == "w:hyperlink" || element.name == "w:smartTag" || element.name == "w:customXml") return &element;
    if (element.name == "w:sdt") return child(element, "w:sdtContent");
    return nullptr;
}

void track_paragraph_fields(XmlElement& paragraph, std::uint64_t& next_revision_id) {
    // Most paragraphs hold no field, and most fields no change.
    bool split_links = false;
    for (const XmlNode& node : paragraph.children) {
        const XmlElement* element = node.as_element();
        if (element && element->name == "w:hyperlink" && has_change_below(*element) &&
            find_element(*element, "w:fldChar"))
            split_links = true;
    }
    if (split_links) join_split_hyperlinks(paragraph, next_revision_id);

    // The paragraph and the wrappers in it, inner ones after outer ones;
    // written from the last, each holder's own children are rewritten
    // before the holder around them copies them.
    std::vector<XmlElement*> holders{&paragraph};
    for (std::size_t k = 0; k < holders.size(); ++k)
        for (XmlNode& node : holders[k]->children)
            if (XmlElement* element = node.as_element())
                if (XmlElement* holder = run_holder(*element)) holders.push_back(holder);
    for (auto holder = holders.rbegin(); holder != holders.rend(); ++holder)
        track_holder_fields(**holder, next_revision_id);
}

// Worked from a stack: nesting as deep as a hostile document's cannot
// deepen the call stack.
void walk(std::vector<XmlNode>& nodes, std::uint64_t& next_revision_id) {
    std::vector<std::vector<XmlNode>*> pending{&nodes};
    while (!pending.empty()) {
        std::vector<XmlNode>& level = *pending.back();
        pending.pop_back();
        for (XmlNode& node : level) {
            XmlElement* element = node.as_element();
            if (!element) continue;
            // A paragraph's own fields first; text boxes inside it hold paragraphs of their own.
            if (element->name == "w:p") track_paragraph_fields(*element, next_revision_id);
            if (element->name != "w:pPr" && element->name != "w:rPr" && !element->children.empty())
                pending.push_back(&element->children);
        }
    }
}

}  // namespace

void track_fields_whole(std::vector<XmlNode>& nodes, std::uint64_t& next_revision_id) { walk(nodes, next_revision_id); }

}  // namespace vantorel
