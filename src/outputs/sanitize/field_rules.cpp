// Fields judged by their kind. A field's code is never shown; what it
// shows is its result. Code that shows nothing and that nothing uses (an
// index entry without an index, a bookmark's value no reference reads,
// private data) goes with its field; a field of a kind the sanitizer does
// not know, or a prompt, becomes the text it shows; a field whose code
// does what the document needs (a merge field, a macro button) stays and
// is named with its code. Form fields lose what they do not show: the
// entries not chosen, the default text, their macros; content controls
// lose the list items they do not show.

#include "outputs/sanitize/field_rules.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/redline/written_runs.h"
#include "outputs/sanitize/known.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/story_fields.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

// What a run of a field holds: a field character of a type, instruction
// text, or anything else.
enum class Piece { Begin, Separate, End, Instruction, Other };

// A run is a piece only if all its elements but w:rPr are of one type. A run holding both a begin
// character and instruction text is Other, as is a run with properties alone, so complex_fields
// does not take such a field apart and leaves it to the closing loop of clean_fields.
Piece piece_of(const XmlElement& run) {
    if (run.name != "w:r") return Piece::Other;
    std::optional<Piece> found;
    for (const XmlNode& node : run.children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name == "w:rPr") continue;
        Piece piece = Piece::Other;
        if (element->name == "w:fldChar") {
            const std::string_view type = attr(*element, "w:fldCharType").value_or("");
            piece = type == "begin" ? Piece::Begin : type == "separate" ? Piece::Separate : Piece::End;
            // The line above turns every type but begin and separate into End. This test keeps a
            // missing or unknown type from closing a field.
            if (type != "begin" && type != "separate" && type != "end") return Piece::Other;
        } else if (element->name == "w:instrText") {
            piece = Piece::Instruction;
        } else {
            return Piece::Other;
        }
        if (found && *found != piece) return Piece::Other;
        found = piece;
    }
    return found.value_or(Piece::Other);
}

// Gathers w:t text only, so instruction text never counts as shown. shows_something passes a w:t
// itself, which relies on the walk starting with the element it is given.
std::string shown_text(const XmlElement& element) {
    std::string text;
    walk(element, [&](const XmlElement& e) {
        if (e.name == "w:t") text_content(e, text);
        return WalkStep::Into;
    });
    return text;
}

// Whether an element of a field's result shows anything: text, a
// picture, a break; a run of properties alone, a bookmark or a proofing
// mark shows nothing.
bool shows_something(const XmlElement& element) {
    if (element.name == "w:bookmarkStart" || element.name == "w:bookmarkEnd" || element.name == "w:proofErr")
        return false;
    // Anything that is not a run, such as a hyperlink or a tracked insertion, counts as shown, so
    // in doubt the result is kept.
    if (element.name != "w:r") return true;
    for (const XmlNode& node : element.children) {
        const XmlElement* e = node.as_element();
        if (!e || e->name == "w:rPr") continue;
        // Blank text alone shows nothing, but any other element does. The field characters of a
        // nested field count too, so a field around another one is unlinked and not removed with
        // its content.
        if (e->name == "w:t" && is_blank_text(shown_text(*e))) continue;
        return true;
    }
    return false;
}

// What to do with one field.
enum class Action { Keep, Remove, Unlink };

// A default Judged means Keep with nothing to tell; told is read only when the field is removed or
// unlinked.
struct Judged {
    Action action = Action::Keep;
    std::string told;  // the kind of thing removed, for the report
};

// Caption labels Word numbers by itself.
bool word_sequence(std::string_view name) {
    const std::string upper = unicode_upper(name);
    return upper == "FIGURE" || upper == "TABLE" || upper == "EQUATION";
}

struct FieldJudge {
    SanitizeRun& run;
    std::string_view part;
    const XmlElement& root;
    std::optional<std::string> visible_text{};  // the part's text, lower-cased, once a field asks

    // Gathered at the first request and not refreshed. It stays true while fields are processed,
    // because a removed field held no text but blanks and an unlinked one leaves its text in
    // place.
    const std::string& visible() {
        if (!visible_text) visible_text = unicode_lower(shown_text(root));
        return *visible_text;
    }

    // Turns a field's code into an action, and adds the warning itself when a field stays but
    // needs naming. Code without any word is kept silently. The kind is compared in upper case, so
    // "seq" and "SEQ" are judged alike.
    Judged judge(std::string_view instruction, bool has_result) {
        const std::vector<std::string> words = field_words(instruction);
        if (words.empty()) return {};
        const std::string kind = unicode_upper(words[0]);
        const std::string code = shown_quote(instruction);
        // Unlink is chosen only when has_result is true. complex_fields depends on that, because
        // it then reads the separator's position without testing it.
        const auto removal = [&](std::string what) {
            return Judged{has_result ? Action::Unlink : Action::Remove, std::move(what)};
        };
        switch (field_kind(kind)) {
        case FieldKind::Known:
            // A second word that starts with a backslash is a switch and not a name. For "SEQ
            // Clause" the warning comes only if "clause" appears nowhere in the part's text;
            // Figure, Table and Equation never bring it.
            if (kind == "SEQ" && words.size() > 1 && !words[1].starts_with('\\') && !word_sequence(words[1]) &&
                visible().find(unicode_lower(words[1])) == std::string::npos)
                add_once(run.field_warnings,
                         fmt::format("The field {} in {} keeps its sequence's name, which no reader sees{}", code, part,
                                     kCheck));
            return {};
        case FieldKind::Unknown:
            return removal(
                fmt::format("the code of fields the sanitizer does not know ({}), keeping what they show", words[0]));
        case FieldKind::Prompt: return removal(fmt::format("the prompts of {} fields, keeping the answers", kind));
        case FieldKind::HiddenCode: {
            // Entries that a table or an index of the document gathers are
            // its text; a value that a reference reads, too.
            const bool gathered = (kind == "XE" && run.field_kinds.contains("INDEX")) ||
                                  (kind == "TC" && run.field_kinds.contains("TOC-TC")) ||
                                  (kind == "TA" && run.field_kinds.contains("TOA")) ||
                                  ((kind == "SET" || kind == "ASK") && words.size() > 1 &&
                                   run.field_references.contains(unicode_lower(words[1])));
            // The sets in run must already cover the whole document here, or a value still in use
            // would go. "SET Total 5" stays only if field_references holds "total", as names are
            // looked up in lower case; a SET without a name is never gathered.
            if (!gathered) return removal(fmt::format("{} fields, whose code no reader sees and nothing uses", kind));
            add_once(run.field_warnings,
                     fmt::format("The field {} in {} is kept, as another field of the document shows what it "
                                 "holds{}",
                                 code, part, kCheck));
            return {};
        }
        case FieldKind::NamedCode:
            add_once(run.field_warnings,
                     fmt::format("The field {} in {} is kept with its code, which no reader sees but which the "
                                 "field needs to work{}",
                                 code, part, kCheck));
            return {};
        }
        return {};
    }

    // The complex fields whose pieces are all children of `parent`.
    bool complex_fields(XmlElement& parent) {
        bool changed = false;
        std::size_t i = 0;
        // Here i is the next child to look at. Each path either moves it forward or erases
        // children at it, so the loop ends.
        while (i < parent.children.size()) {
            const XmlElement* element = parent.children[i].as_element();
            if (!element || piece_of(*element) != Piece::Begin) {
                ++i;
                continue;
            }
            // Its instruction, separator and end, at the same level.
            std::string instruction;
            std::optional<std::size_t> separate, end;
            // Turns false when something other than instruction text, bookmarks or proofing marks
            // stands before the separator, a nested field included. The code cannot then be read
            // as one string, so the field is left whole.
            bool plain = true;
            // Counts the nested fields that are open. In begin, code, separator, begin, code, end,
            // end, the second begin raises it to 1 and the first end lowers it to 0, so only the
            // last end closes the outer field.
            int depth = 0;
            for (std::size_t k = i + 1; k < parent.children.size() && !end; ++k) {
                const XmlElement* e = parent.children[k].as_element();
                if (!e) continue;
                const Piece piece = piece_of(*e);
                if (piece == Piece::Begin) ++depth;
                // The begin of a nested field has already been counted, so all its runs, from
                // begin to end, are passed over here. Within the result that is harmless to the
                // outer field; within the code it makes the field not plain.
                if (depth > 0) {
                    if (piece == Piece::End) --depth;
                    if (!separate) plain = false;
                    continue;
                }
                if (piece == Piece::Separate && !separate) {
                    separate = k;
                } else if (piece == Piece::End) {
                    end = k;
                } else if (!separate) {
                    // Word may split one instruction over several runs, so the pieces are joined
                    // in order before the code is judged.
                    if (piece == Piece::Instruction)
                        text_content(*e, instruction);
                    else if (e->name != "w:bookmarkStart" && e->name != "w:bookmarkEnd" && e->name != "w:proofErr")
                        plain = false;
                }
            }
            // With no end found, all later siblings lie inside the open field, so the scan of this
            // parent stops.
            if (!end) break;  // a field that goes on past this element
            if (!plain) {
                i = *end + 1;
                continue;
            }
            // A field without a separator has no result, so it can be kept or removed but never
            // unlinked.
            bool has_result = false;
            if (separate)
                for (std::size_t k = *separate + 1; k < *end; ++k)
                    if (const XmlElement* e = parent.children[k].as_element(); e && shows_something(*e))
                        has_result = true;
            const Judged judged = judge(instruction, has_result);
            if (judged.action == Action::Keep) {
                i = *end + 1;
                continue;
            }
            tell_removed(run, part, judged.told);
            changed = true;
            // Makes a fresh iterator from an index on each use, since every erase invalidates the
            // earlier ones.
            const auto at = [&](std::size_t k) { return parent.children.begin() + static_cast<std::ptrdiff_t>(k); };
            if (judged.action == Action::Remove) {
                // The range includes the end run. i stays as it is, because the next sibling has
                // moved into its place.
                parent.children.erase(at(i), at(*end + 1));
                continue;
            }
            // The result stays where the field stood.
            parent.children.erase(at(*end));
            // The end run was erased first because it stands last, so i and the separator's index
            // are still right. This drops everything from the begin run through the separator.
            parent.children.erase(at(i), at(*separate + 1));
            // Steps over the result. With i = 4, separator 6 and end 9, the result's children 7
            // and 8 now stand at 4 and 5, and i becomes 4 + 9 - 6 - 1 = 6, the first sibling after
            // them.
            i += *end - *separate - 1;
        }
        return changed;
    }

    // A w:fldSimple carries its code in an attribute and its result as children, so unlinking it
    // means putting its children in its place.
    bool simple_fields(XmlElement& parent) {
        bool changed = false;
        for (std::size_t i = 0; i < parent.children.size(); ++i) {
            XmlElement* field = parent.children[i].as_element();
            if (!field || field->name != "w:fldSimple") continue;
            const bool has_result = std::any_of(field->children.begin(), field->children.end(), [](const XmlNode& n) {
                const XmlElement* e = n.as_element();
                return e && shows_something(*e);
            });
            // A missing w:instr reads as empty code, which judge keeps.
            const Judged judged = judge(attr(*field, "w:instr").value_or(""), has_result);
            if (judged.action == Action::Keep) continue;
            tell_removed(run, part, judged.told);
            changed = true;
            std::vector<XmlNode> result;
            if (judged.action == Action::Unlink)
                for (XmlNode& node : field->children) result.push_back(std::move(node));
            // The children were moved out beforehand, because this erase destroys the field and
            // leaves its pointer dangling. For a removal the result is empty and nothing is
            // inserted.
            parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(i));
            parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(i),
                                   std::make_move_iterator(result.begin()), std::make_move_iterator(result.end()));
            i += result.size();
            // Offsets the loop's own increment. Two children put in at 3 give 3 + 2 - 1 = 4, and
            // the loop goes on at 5. A removal at 0 wraps the unsigned index, and the increment
            // brings it back to 0.
            --i;
        }
        return changed;
    }
};

// A drop-down form field keeps only the entry it shows.
void keep_chosen_entry(XmlElement& list, std::string_view part, SanitizeRun& run) {
    std::vector<std::size_t> entries;
    for (std::size_t k = 0; k < list.children.size(); ++k)
        if (const XmlElement* e = list.children[k].as_element(); e && e->name == "w:listEntry") entries.push_back(k);
    // With one entry or none there is nothing unchosen to drop.
    if (entries.size() < 2) return;
    const auto number = [&](std::string_view name) -> std::optional<std::size_t> {
        const XmlElement* e = child(list, name);
        if (!e) return std::nullopt;
        const std::string value = trim_whitespace(attr(*e, "w:val").value_or(""));
        // Only digits, at most six of them, reach std::stoul, so it can neither throw nor
        // overflow. Anything else counts as no number.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 6)
            return std::nullopt;
        return static_cast<std::size_t>(std::stoul(value));
    };
    // The user's choice comes before the default, and the first entry stands in when neither can
    // be read or the index is past the list.
    std::size_t chosen = number("w:result").value_or(number("w:default").value_or(0));
    if (chosen >= entries.size()) chosen = 0;
    // Goes from the back so that the positions still to be erased stay right. With entries at 2, 3
    // and 4 and the second chosen, 4 goes first and then 2.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (*it != entries[chosen]) list.children.erase(list.children.begin() + static_cast<std::ptrdiff_t>(*it));
    // The kept entry is now the only one, so its index is 0; an old index of 1 or more would point
    // past the list.
    for (std::string_view name : {"w:result", "w:default"})
        if (XmlElement* e = child(list, name)) set_attr(*e, "w:val", "0");
    tell_removed(run, part, "the entries of drop-down form fields that are not chosen");
}

// A content control's list keeps the items that it shows.
void keep_shown_items(XmlElement& sdt, std::string_view part, SanitizeRun& run) {
    XmlElement* properties = child(sdt, "w:sdtPr");
    const XmlElement* content = child(sdt, "w:sdtContent");
    if (!properties || !content) return;
    const std::string shown = collapse_whitespace(trim_whitespace(shown_text(*content)));
    for (std::string_view kind : {"w:dropDownList", "w:comboBox"}) {
        XmlElement* list = child(*properties, kind);
        if (!list) continue;
        // Also marks that an item has been matched: once it holds a value, later items with the
        // same text are dropped. If no item matches what is shown, as with placeholder text, all
        // of them go.
        std::string kept_value;
        const auto before = list->children.size();
        std::erase_if(list->children, [&](const XmlNode& node) {
            const XmlElement* item = node.as_element();
            if (!item || item->name != "w:listItem") return false;
            const std::string_view value = attr(*item, "w:value").value_or("");
            // An item without a display text is compared by its value.
            const std::string_view display = attr(*item, "w:displayText").value_or(value);
            if (collapse_whitespace(trim_whitespace(display)) == shown && kept_value.empty()) {
                kept_value = value;
                return false;
            }
            return true;
        });
        if (list->children.size() == before) continue;
        // The attribute can repeat the value of an item just dropped, so it stays only when it
        // equals the kept item's value.
        if (const auto last = attr(*list, "w:lastValue"); last && *last != kept_value)
            remove_attr(*list, "w:lastValue");
        tell_removed(run, part, "the list items of content controls that they do not show");
    }
}

// True for names such as "Text1" or "Check12", which tell nothing about the document and need no
// warning. "Text" alone, "Text1a" and "text1" are not generic.
bool generic_form_name(std::string_view name) {
    for (std::string_view stem : {"Text", "Check", "Dropdown"})
        if (name.size() > stem.size() && name.starts_with(stem) &&
            name.substr(stem.size()).find_first_not_of("0123456789") == std::string_view::npos)
            return true;
    return false;
}

}  // namespace

void clean_fields(XmlElement& root, std::string_view part_name, SanitizeRun& run) {
    FieldJudge judge{run, part_name, root};
    // Fields come before form data, so what a removed field carried goes with it and is not
    // reported again below. Each element's children are rearranged before the walk descends into
    // them.
    walk(root, [&](XmlElement& element) {
        judge.complex_fields(element);
        judge.simple_fields(element);
        return WalkStep::Into;
    });
    // The lists and controls are only collected during the walk and edited after it. A w:ffData
    // loses its macros before the walk reaches the w:ddList inside, so the pointer is taken once
    // the siblings have settled.
    std::vector<XmlElement*> lists, controls;
    walk(root, [&](XmlElement& element) {
        if (element.name == "w:ddList") lists.push_back(&element);
        if (element.name == "w:sdt") controls.push_back(&element);
        if (element.name == "w:ffData") {
            const auto before = element.children.size();
            remove_children_named(element.children, "w:entryMacro");
            remove_children_named(element.children, "w:exitMacro");
            if (element.children.size() != before) tell_removed(run, part_name, "the macros of form fields");
            if (XmlElement* input = child(element, "w:textInput"); input && child(*input, "w:default")) {
                remove_children_named(input->children, "w:default");
                tell_removed(run, part_name, "the default texts of form fields");
            }
            if (const XmlElement* name = child(element, "w:name"))
                if (const auto value = attr(*name, "w:val"); value && !value->empty() && !generic_form_name(*value))
                    add_once(run.field_warnings,
                             fmt::format("The form field {} in {} keeps its name, as calculations and macros use "
                                         "it{}",
                                         quoted_text(*value), part_name, kCheck));
        }
        return WalkStep::Into;
    });
    for (XmlElement* list : lists) keep_chosen_entry(*list, part_name, run);
    for (XmlElement* sdt : controls) keep_shown_items(*sdt, part_name, run);
    // Fields of those kinds that stay, written in ways the steps above do
    // not take apart, are named with their code.
    for (const FieldSeen& field : fields_of(root)) {
        const std::vector<std::string> words = field_words(field.instruction);
        if (words.empty()) continue;
        const FieldKind kind = field_kind(words[0]);
        if (kind == FieldKind::Known || kind == FieldKind::NamedCode) continue;
        // A hidden code that another field uses gets its warning from judge, so only the unused
        // ones go on to the warning below. Passing false is enough, as the result does not affect
        // whether the action is Keep.
        if (kind == FieldKind::HiddenCode && judge.judge(field.instruction, false).action == Action::Keep) continue;
        add_once(run.field_warnings, fmt::format("The field {} in {} is kept with its code, which no reader sees{}",
                                                 shown_quote(field.instruction), part_name, kCheck));
    }
    constexpr std::array<std::string_view, 1> data = {"w:fldData"};
    // Counted first so that the report names this data only when the part held some. Fields that
    // stay lose it as well.
    if (count_named(data, root) != 0) {
        remove_elements_named(root, data);
        tell_removed(run, part_name, "the data fields keep beside their code (w:fldData)");
    }
}

}  // namespace vantorel
