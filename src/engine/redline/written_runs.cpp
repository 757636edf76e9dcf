#include "engine/redline/written_runs.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "document/model/form_fields.h"
#include "engine/redline/pair.h"
#include "office/rels/importer.h"
#include "office/styles/format_words.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {

std::string_view revision_state_element(RevisionState state) {
    switch (state) {
    case RevisionState::Unchanged: return {};
    case RevisionState::Inserted: return "w:ins";
    case RevisionState::Deleted: return "w:del";
    case RevisionState::MovedFrom: return "w:moveFrom";
    case RevisionState::MovedTo: return "w:moveTo";
    }
    return {};
}

bool is_deleting_state(RevisionState state) {
    return state == RevisionState::Deleted || state == RevisionState::MovedFrom;
}

XmlElement new_revision_element(RedlineWriter& writer, std::string_view name) {
    XmlElement element = new_element(name);
    element.attributes.push_back({"w:id", fmt::format("{}", writer.next_revision_id)});
    element.attributes.push_back({"w:author", writer.options.author});
    element.attributes.push_back({"w:date", writer.options.date});
    ++writer.next_revision_id;
    return element;
}

std::uint32_t revision_id_number(std::string_view value) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return 0;
    std::uint32_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number, 10);
    if (error != std::errc() || end != value.data() + value.size()) return 0;
    return number;
}

namespace {

// The temporary attribute of a written run whose drawing's change is listed.
constexpr std::string_view kObjectWordsAttribute = "vantorel-object-words";

std::uint32_t element_id_number(const XmlElement& element) {
    std::optional<std::string_view> id = attr(element, "w:id");
    return id ? revision_id_number(*id) : 0;
}

bool is_note_reference(std::string_view name) { return name == "w:footnoteReference" || name == "w:endnoteReference"; }

// The reference rules for a run child about to be written in `state`: note
// references of deleted original content are renumbered, comment references
// of the original keep only merged comments, and deleted field instructions
// become w:delInstrText. None when the element is dropped.
std::optional<XmlElement> apply_reference_rules(RedlineWriter& writer, const MarkedPiece& piece, RevisionState state,
                                                XmlElement element) {
    const bool note_reference = is_note_reference(element.name);
    std::optional<std::string_view> id_value = attr(element, "w:id");
    if (note_reference && id_value) {
        const NoteKind kind = element.name == "w:footnoteReference" ? NoteKind::Footnote : NoteKind::Endnote;
        std::string id(*id_value);
        switch (state) {
        case RevisionState::Unchanged: return element;
        case RevisionState::Inserted:
        case RevisionState::MovedTo:
            if (piece.revised) writer.inserted_note_refs.push_back({kind, std::move(id)});
            return element;
        case RevisionState::Deleted:
        case RevisionState::MovedFrom: {
            if (!writer.note_numbers || piece.revised) return std::nullopt;
            for (const RenumberedNote& note : writer.renumbered_notes) {
                if (note.kind == kind && note.original_id == id) {
                    set_attr(element, "w:id", note.new_id);
                    return element;
                }
            }
            std::uint64_t& counter =
                kind == NoteKind::Footnote ? writer.note_numbers->first : writer.note_numbers->second;
            std::string new_id = fmt::format("{}", counter);
            ++counter;
            set_attr(element, "w:id", new_id);
            writer.renumbered_notes.push_back({std::move(id), kind, std::move(new_id)});
            return element;
        }
        }
    }
    if (element.name == "w:commentReference" && !piece.revised) {
        if (!id_value) return std::nullopt;
        auto found = writer.comment_ids.find(*id_value);
        if (found == writer.comment_ids.end()) return std::nullopt;
        set_attr(element, "w:id", found->second);
        return element;
    }
    if (state == RevisionState::Deleted) {
        if (note_reference) return std::nullopt;                        // a note reference without an id
        if (element.name == "w:commentReference") return std::nullopt;  // from the revised document
        if (element.name == "w:instrText") element.name = "w:delInstrText";
    }
    return element;
}

// One wrapper level being written, or the level the caller asked for.
struct InlineFrame {
    std::optional<XmlElement> shell;
    bool content_control = false;
    std::uint64_t wrapper_id = 0;
    std::vector<XmlNode> nodes;
    std::vector<const MarkedPiece*> group;
    bool continues = false;
};

void flush_group(RedlineWriter& writer, InlineFrame& frame) {
    write_run_group(writer, frame.group, frame.nodes, frame.continues);
}

// The insertions and deletions of white space alone, listed from `first`
// on, are named ("space deleted"): their text shows a reader nothing.
void name_white_space_changes(RedlineSummary& summary, std::size_t first) {
    for (std::size_t k = first; k < summary.changes.size(); ++k) {
        RedlineChange& change = summary.changes[k];
        if (change.kind != ChangeKind::Insertion && change.kind != ChangeKind::Deletion) continue;
        if (std::optional<std::string> name =
                white_space_change_text(change.text, change.kind == ChangeKind::Insertion ? "inserted" : "deleted"))
            change.text = std::move(*name);
    }
}

// The changes listed from `first` on that show no text are named by the
// objects their pieces hold, in order, each once where it repeats.
void name_objects_of_changes(RedlineWriter& writer, std::size_t first) {
    auto& noted = writer.change_object_names;
    const auto from =
        std::stable_partition(noted.begin(), noted.end(), [&](const auto& entry) { return entry.first < first; });
    std::map<std::size_t, std::string> named;
    for (auto it = from; it != noted.end(); ++it) {
        std::string& names = named[it->first];
        if (names == it->second || names.ends_with(" " + it->second)) continue;
        if (!names.empty()) names += ' ';
        names += it->second;
    }
    noted.erase(from, noted.end());
    for (auto& [index, names] : named)
        if (index < writer.summary.changes.size() && is_blank_text(writer.summary.changes[index].text))
            writer.summary.changes[index].text = std::move(names);
}

// "[picture]" (one object's name alone) as what replacing it reads:
// "Picture replaced"; none for any other text.
std::optional<std::string> replaced_object_words(std::string_view text) {
    if (text.size() < 3 || text.front() != '[' || text.back() != ']' || text.find(']') != text.size() - 1 ||
        text.starts_with("[field"))
        return std::nullopt;
    std::string words(text.substr(1, text.size() - 2));
    if (words[0] >= 'a' && words[0] <= 'z') words[0] = static_cast<char>(words[0] - 'a' + 'A');
    return words + " replaced";
}

// An insertion and a deletion side by side that read the same are one
// change a reader sees, listed once as a change of formatting: a field
// whose instruction changed while its result reads the same (a
// cross-reference to another bookmark, a STYLEREF of another level) is
// written whole, deleted and inserted ("Field REF changed"); a picture (or
// another object) replaced by another reads as its name on both sides
// ("Picture replaced").
void join_same_reading_changes(RedlineWriter& writer, std::size_t first) {
    auto& noted = writer.change_fields;
    const auto from =
        std::stable_partition(noted.begin(), noted.end(), [&](const auto& entry) { return entry.first < first; });
    std::map<std::size_t, std::string> fields(from, noted.end());
    noted.erase(from, noted.end());
    std::vector<RedlineChange>& changes = writer.summary.changes;
    std::vector<bool> dropped(changes.size(), false);
    for (std::size_t k = first; k + 1 < changes.size(); ++k) {
        RedlineChange& a = changes[k];
        const RedlineChange& b = changes[k + 1];
        // The new field, then the old one it replaces, as a change is written.
        if (a.kind != ChangeKind::Insertion || b.kind != ChangeKind::Deletion || collapse_whitespace(a.text).empty() ||
            collapse_whitespace(a.text) != collapse_whitespace(b.text))
            continue;
        const auto field = fields.contains(k) ? fields.find(k) : fields.find(k + 1);
        std::optional<std::string> words;
        if (field != fields.end())
            words = fmt::format("Field {} changed", field->second.substr(7, field->second.size() - 8));
        else
            words = replaced_object_words(a.text);
        if (!words) continue;
        --writer.summary.insertions;
        --writer.summary.deletions;
        ++writer.summary.formatting_changes;
        a = RedlineChange{a.text, a.id, ChangeKind::Formatting, {std::move(*words)}};
        dropped[k + 1] = true;
        ++k;
    }
    std::size_t kept = first;
    for (std::size_t k = first; k < changes.size(); ++k) {
        if (dropped[k]) continue;
        if (kept != k) changes[kept] = std::move(changes[k]);
        ++kept;
    }
    changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(kept), changes.end());
}

}  // namespace

// Wrapper nesting is followed with an explicit stack of open wrappers, so
// deeply nested hyperlinks or content controls cannot deepen the call stack.
// A piece stays inside an open wrapper while its own wrapper at that position
// has the same id, which gives the maximal stretches of pieces per wrapper.
std::vector<XmlNode> write_inline_content(RedlineWriter& writer, std::span<const MarkedPiece> pieces,
                                          std::size_t depth) {
    // A stretch of changed text never runs on from one paragraph into the next.
    if (depth == 0) end_change_stretch(writer.stretch);
    const std::size_t first_change = writer.summary.changes.size();
    std::vector<InlineFrame> stack(1);

    auto close_top = [&] {
        InlineFrame frame = std::move(stack.back());
        stack.pop_back();
        flush_group(writer, frame);
        fill_wrapper_shell(*frame.shell, frame.content_control, std::move(frame.nodes));
        stack.back().nodes.emplace_back(std::move(*frame.shell));
    };

    static const WrapperList no_wrappers;
    for (const MarkedPiece& piece : pieces) {
        const WrapperList& wrappers = piece.wrappers ? *piece.wrappers : no_wrappers;

        // Open wrappers that this piece shares with the previous one.
        std::size_t kept = 0;
        while (kept + 1 < stack.size()) {
            const std::size_t position = depth + kept;
            if (position >= wrappers.size() || wrappers[position]->id != stack[kept + 1].wrapper_id) break;
            ++kept;
        }
        while (stack.size() > kept + 1) close_top();

        // Wrappers that start at this piece end the stretch of unwrapped pieces.
        for (std::size_t position = depth + kept; position < wrappers.size(); ++position) {
            InlineFrame& parent = stack.back();
            flush_group(writer, parent);
            parent.continues = false;
            const InlineWrapper& wrapper = *wrappers[position];
            InlineFrame frame;
            frame.shell = wrapper.shell;
            if (!wrapper.revised) import_relationships(writer.importer, *frame.shell);
            frame.content_control = wrapper.content_control;
            frame.wrapper_id = wrapper.id;
            stack.push_back(std::move(frame));
        }

        InlineFrame& frame = stack.back();
        const bool has_markers = !piece.leading_markers.empty();
        if (has_markers || (!frame.group.empty() && frame.group.back()->state != piece.state)) {
            const bool had_group = !frame.group.empty();
            const RevisionState last_state = had_group ? frame.group.back()->state : RevisionState::Unchanged;
            flush_group(writer, frame);
            frame.continues =
                has_markers && had_group && last_state == piece.state && piece.state != RevisionState::Unchanged;
        }
        for (const XmlNode& marker : piece.leading_markers) frame.nodes.push_back(marker);
        frame.group.push_back(&piece);
    }
    while (stack.size() > 1) close_top();
    flush_group(writer, stack.back());
    if (depth == 0) {
        end_change_stretch(writer.stretch);
        name_objects_of_changes(writer, first_change);
        join_same_reading_changes(writer, first_change);
        name_white_space_changes(writer.summary, first_change);
    }
    return std::move(stack.back().nodes);
}

void write_run_group(RedlineWriter& writer, std::vector<const MarkedPiece*>& group, std::vector<XmlNode>& out,
                     bool continues_previous) {
    if (group.empty()) return;
    const RevisionState state = group.front()->state;
    const std::string_view text_name = state == RevisionState::Deleted ? "w:delText" : "w:t";

    std::vector<XmlNode> nodes;
    std::optional<XmlElement> run;
    std::string run_key;
    auto close_run = [&] {
        if (run) nodes.emplace_back(std::move(*run));
        run.reset();
    };
    // The words of the drawings' changes, by the runs that hold them, which
    // carry the index for the listing below.
    std::vector<const std::vector<std::string>*> object_words;

    for (const MarkedPiece* piece : group) {
        if (piece->source.kind == PieceSourceKind::InlineElement) {
            close_run();
            XmlElement copy = *piece->source.element;
            if (!piece->revised) import_relationships(writer.importer, copy);
            nodes.emplace_back(std::move(copy));
            continue;
        }
        if (!run || run_key != piece->run_key) {
            close_run();
            run.emplace("w:r");
            run_key = piece->run_key;
            if (piece->run_properties) {
                XmlElement properties = *piece->run_properties;
                if (XmlElement* change = child(properties, "w:rPrChange")) {
                    change->attributes = new_revision_element(writer, "w:rPrChange").attributes;
                }
                push_child(*run, std::move(properties));
            }
            if (piece->object_words) {
                run->attributes.push_back({std::string(kObjectWordsAttribute), fmt::format("{}", object_words.size())});
                object_words.push_back(piece->object_words.get());
            }
        }
        if (piece->page_break_before && !is_deleting_state(state)) {
            push_child(*run, new_element("w:lastRenderedPageBreak"));
        }
        if (piece->source.kind == PieceSourceKind::Text) {
            XmlElement* last = run->children.empty() ? nullptr : run->children.back().as_element();
            if (last && last->name == text_name) {
                append_text(*last, piece->source.text);
            } else {
                XmlElement text = with_attr(new_element(text_name), "xml:space", "preserve");
                push_child(*run, with_text(std::move(text), piece->source.text));
            }
            continue;
        }
        std::optional<XmlElement> kept =
            piece->text_box_original
                ? std::optional(redlined_text_box(writer, *piece->text_box_original, *piece->source.element))
                : apply_reference_rules(writer, *piece, state, *piece->source.element);
        if (!kept) continue;
        if (!piece->revised) import_relationships(writer.importer, *kept);
        push_child(*run, std::move(*kept));
    }
    close_run();
    remove_empty_runs(nodes);
    group.clear();

    if (state == RevisionState::Unchanged) {
        // One buffer for every run's text, whose blank test stops at its first
        // other character (about 1% fewer instructions; bench/NOTES.md, "One
        // buffer for the runs' texts").
        std::string text;
        for (XmlNode& node : nodes) {
            XmlElement* element = node.as_element();
            if (!element || element->name != "w:r") continue;
            const std::vector<std::string>* drawing_words = nullptr;
            if (const std::optional<std::string_view> index = attr(*element, kObjectWordsAttribute)) {
                drawing_words = object_words[revision_id_number(*index)];
                std::erase_if(element->attributes,
                              [](const XmlAttribute& a) { return a.name == kObjectWordsAttribute; });
            }
            const XmlElement* properties = child(*element, "w:rPr");
            const XmlElement* change = properties ? child(*properties, "w:rPrChange") : nullptr;
            text.clear();
            // A drawing that changed reads as it now stands (the words of
            // its boxes' own changes are listed with them).
            if (drawing_words)
                text = accepted_visible_text(*element);
            else
                visible_text(*element, text);
            if (!change) {
                if (is_blank_text(text))
                    pass_blank_text(writer.stretch);
                else
                    end_change_stretch(writer.stretch);
                continue;
            }
            std::string names = is_blank_text(text) ? object_names(*element) : std::string();
            std::vector<std::string> words = direct_run_change_words(child(*change, "w:rPr"), properties);
            if (drawing_words) words.insert(words.end(), drawing_words->begin(), drawing_words->end());
            record_stretch_change(
                writer.summary, writer.stretch,
                {std::move(text), element_id_number(*change), ChangeKind::Formatting, std::move(words)});
            if (!names.empty())
                writer.change_object_names.emplace_back(
                    *writer.stretch.entries[static_cast<std::size_t>(ChangeKind::Formatting)], std::move(names));
        }
        std::move(nodes.begin(), nodes.end(), std::back_inserter(out));
        return;
    }
    if (nodes.empty()) return;

    XmlElement wrapper = new_revision_element(writer, revision_state_element(state));
    wrapper.children = std::move(nodes);
    // Moved words are words of both documents: like unchanged ones they end
    // a stretch of changed text (a moved paragraph's pieces are joined into
    // one move by its writer).
    if (state == RevisionState::MovedFrom) {
        end_change_stretch(writer.stretch);
        out.emplace_back(std::move(wrapper));
        return;
    }
    std::string text = visible_text(wrapper);
    std::string names = is_blank_text(text) ? object_names(wrapper) : std::string();
    // The objects of a change are its text when it has no other: noted for
    // the entry this piece goes to (the end of the paragraph names them).
    const auto note_names = [&](std::size_t entry) {
        if (!names.empty()) writer.change_object_names.emplace_back(entry, std::move(names));
    };
    if (state == RevisionState::MovedTo) {
        end_change_stretch(writer.stretch);
        if (continues_previous && !writer.summary.changes.empty() &&
            writer.summary.changes.back().kind == ChangeKind::Move) {
            writer.summary.changes.back().text += text;
        } else {
            record_change(writer.summary, {std::move(text), element_id_number(wrapper), ChangeKind::Move});
        }
        note_names(writer.summary.changes.size() - 1);
        out.emplace_back(std::move(wrapper));
        return;
    }
    const ChangeKind kind = state == RevisionState::Inserted ? ChangeKind::Insertion : ChangeKind::Deletion;
    // A group split only by markers goes on directly from the one before it.
    if (continues_previous && writer.stretch.entries[static_cast<std::size_t>(kind)]) writer.stretch.last = kind;
    record_stretch_change(writer.summary, writer.stretch, {std::move(text), element_id_number(wrapper), kind});
    const std::size_t entry = *writer.stretch.entries[static_cast<std::size_t>(kind)];
    note_names(entry);
    if (std::string field = instruction_name(wrapper); !field.empty())
        writer.change_fields.emplace_back(entry, std::move(field));
    out.emplace_back(std::move(wrapper));
}

void remove_children_named(std::vector<XmlNode>& nodes, std::string_view name) {
    std::erase_if(nodes, [name](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && element->name == name;
    });
}

void remove_empty_runs(std::vector<XmlNode>& nodes) {
    std::erase_if(nodes, [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "w:r") return false;
        return std::ranges::all_of(element->children, [](const XmlNode& inner) {
            const XmlElement* run_child = inner.as_element();
            return !run_child || run_child->name == "w:rPr" || run_child->name == "w:lastRenderedPageBreak";
        });
    });
}

void remove_paragraph_ids(std::vector<XmlAttribute>& attributes) {
    std::erase_if(attributes, [](const XmlAttribute& attribute) {
        const std::string& name = attribute.name;
        return name.size() >= 7 && (name.ends_with(":paraId") || name.ends_with(":textId"));
    });
}

namespace {

void visible_text(const XmlElement& element, std::string& out, bool accepted) {
    walk(element, [&](const XmlElement& current, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty()) return WalkStep::Into;
        // The branches of mc:AlternateContent are one content written twice
        // (a text box as DrawingML and as VML): the text is read once, from
        // the branch a reader shows.
        if (ancestors.size() > 1 && ancestors.back()->name == "mc:AlternateContent")
            return &current == chosen_alternative(*ancestors.back()) ? WalkStep::Into : WalkStep::Skip;
        const std::string& name = current.name;
        if (name == "w:t" || name == "w:delText") {
            shown_text_content(current, out);
        } else if (name == "w:tab") {
            out += '\t';
        } else if (name == "w:br" || name == "w:cr") {
            out += '\n';
        } else if (name == "w:fldChar") {
            if (const auto box = check_box_text(current)) out += *box;
        } else if (name == "mc:AlternateContent") {
            return WalkStep::Into;
        } else if (accepted && (name == "w:del" || name == "w:moveFrom")) {
            return WalkStep::Skip;
        } else if (name != "w:rPr" && name != "w:pPr") {
            return WalkStep::Into;
        }
        return WalkStep::Skip;
    });
}

// What a drawing or a VML picture shows, by what it holds.
std::string_view drawing_name(const XmlElement& drawing) {
    if (find_element(drawing, "c:chart")) return "[chart]";
    if (find_element(drawing, "dgm:relIds")) return "[diagram]";
    if (find_element(drawing, "o:OLEObject")) return "[object]";
    if (find_element(drawing, "w:txbxContent")) return "[text box]";
    if (find_element(drawing, "pic:pic") || find_element(drawing, "v:imagedata")) return "[picture]";
    return "[shape]";
}

// The name of a field from the start of its instruction: "[field PAGE]";
// empty for a piece of an instruction that does not start with its name (a
// switch written in a run of its own).
std::string field_name(const XmlElement& instruction) {
    std::string text;
    text_content(instruction, text);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    const char first = text[start];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return {};
    const std::size_t end = text.find_first_of(" \t\r\n\\\"", start);
    return fmt::format("[field {}]", text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace

void visible_text(const XmlElement& element, std::string& out) { visible_text(element, out, false); }

std::string instruction_name(const XmlElement& element) {
    std::string name;
    walk(element, [&](const XmlElement& current) {
        if (!name.empty()) return WalkStep::Stop;
        if (current.name == "w:instrText" || current.name == "w:delInstrText") {
            name = field_name(current);
            return WalkStep::Skip;
        }
        return WalkStep::Into;
    });
    return name;
}

std::string object_names(const XmlElement& element) {
    std::vector<std::string> names;
    bool field_chars = false;
    const auto add = [&](std::string name) {
        if (names.empty() || names.back() != name) names.push_back(std::move(name));
    };
    walk(element, [&](const XmlElement& current, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty()) return WalkStep::Into;
        if (ancestors.back()->name == "mc:AlternateContent")
            return &current == chosen_alternative(*ancestors.back()) ? WalkStep::Into : WalkStep::Skip;
        const std::string& name = current.name;
        if (name == "w:drawing" || name == "w:pict") {
            add(std::string(drawing_name(current)));
        } else if (name == "w:object") {
            add("[object]");
        } else if (name == "m:oMath" || name == "m:oMathPara") {
            add("[equation]");
        } else if (name == "w:instrText" || name == "w:delInstrText") {
            if (std::string field = field_name(current); !field.empty()) add(std::move(field));
            field_chars = true;
        } else if (name == "w:fldChar") {
            field_chars = true;
        } else if (name == "w:footnoteReference") {
            add("[footnote]");
        } else if (name == "w:endnoteReference") {
            add("[endnote]");
        } else if (name == "w:sym") {
            add("[symbol]");
        } else if (name != "w:rPr" && name != "w:pPr") {
            return WalkStep::Into;
        }
        return WalkStep::Skip;
    });
    if (names.empty() && field_chars) names.emplace_back("[field]");
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ' ';
        out += name;
    }
    return out;
}

std::string listed_text(const XmlElement& element) {
    std::string text = visible_text(element);
    if (!is_blank_text(text)) return text;
    std::string names = object_names(element);
    return names.empty() ? text : names;
}

std::string visible_text(const XmlElement& element) {
    std::string out;
    visible_text(element, out, false);
    return out;
}

std::string accepted_visible_text(const XmlElement& element) {
    std::string out;
    visible_text(element, out, true);
    return out;
}

void set_paragraph_mark_revision(XmlElement& paragraph_properties, XmlElement revision) {
    XmlElement* run_properties = child(paragraph_properties, "w:rPr");
    if (!run_properties) {
        auto& children = paragraph_properties.children;
        auto before = std::ranges::find_if(children, [](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            return element && (element->name == "w:pPrChange" || element->name == "w:sectPr");
        });
        auto inserted = children.insert(before, XmlNode(new_element("w:rPr")));
        run_properties = &inserted->element();
    }
    for (std::string_view name : {"w:ins", "w:del", "w:moveFrom", "w:moveTo"}) {
        remove_children_named(run_properties->children, name);
    }
    run_properties->children.insert(run_properties->children.begin(), XmlNode(std::move(revision)));
}

std::optional<XmlElement> remap_comment_marker(const RedlineWriter& writer, const XmlElement& marker) {
    std::optional<std::string_view> id = attr(marker, "w:id");
    if (!id || writer.comment_ids.empty()) return std::nullopt;
    auto found = writer.comment_ids.find(*id);
    if (found == writer.comment_ids.end()) return std::nullopt;
    XmlElement copy = marker;
    set_attr(copy, "w:id", found->second);
    return copy;
}

std::vector<XmlNode> comment_range_markers(const RedlineWriter& writer, std::span<const XmlNode> nodes) {
    std::vector<XmlNode> kept;
    for (const XmlNode& node : nodes) {
        const XmlElement* element = node.as_element();
        if (!element || (element->name != "w:commentRangeStart" && element->name != "w:commentRangeEnd")) continue;
        if (std::optional<XmlElement> mapped = remap_comment_marker(writer, *element)) {
            kept.emplace_back(std::move(*mapped));
        }
    }
    return kept;
}

XmlElement* last_paragraph(std::vector<XmlNode>& nodes) {
    // Backwards, with an explicit stack: containers may nest deeply.
    struct Position {
        std::vector<XmlNode>* nodes;
        std::size_t left;  // nodes before the next one to look at
    };
    std::vector<Position> stack{{&nodes, nodes.size()}};
    while (!stack.empty()) {
        Position& at = stack.back();
        if (at.left == 0) {
            stack.pop_back();
            continue;
        }
        XmlElement* element = (*at.nodes)[--at.left].as_element();
        if (!element) continue;
        if (element->name == "w:p") return element;
        std::vector<XmlNode>* content = nullptr;
        if (element->name == "w:sdt") {
            if (XmlElement* inner = child(*element, "w:sdtContent")) content = &inner->children;
        } else if (element->name == "w:customXml") {
            content = &element->children;
        }
        if (content) stack.push_back({content, content->size()});
    }
    return nullptr;
}

void ensure_paragraph(std::vector<XmlNode>& nodes) {
    if (!last_paragraph(nodes)) nodes.emplace_back(new_element("w:p"));
}

void fill_wrapper_shell(XmlElement& shell, bool content_control, std::vector<XmlNode> nodes) {
    if (content_control) {
        XmlElement content = new_element("w:sdtContent");
        content.children = std::move(nodes);
        push_child(shell, std::move(content));
        return;
    }
    for (XmlNode& node : nodes) shell.children.push_back(std::move(node));
}

XmlNode wrap_in_shell(const std::optional<XmlElement>& shell, XmlNode node) {
    if (!shell) return node;
    XmlElement copy = *shell;
    const bool content_control = copy.name == "w:sdt";
    std::vector<XmlNode> nodes;
    nodes.push_back(std::move(node));
    fill_wrapper_shell(copy, content_control, std::move(nodes));
    return copy;
}

}  // namespace vantorel
