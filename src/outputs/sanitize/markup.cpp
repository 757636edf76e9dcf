// Markup judged by the namespace it belongs to. A namespace the sanitizer
// does not know may hold anything: what of it holds nothing a reader
// shows goes (an element with only its own kind inside, its attributes,
// its declaration once nothing uses it); an element of it that holds the
// document's own markup stays, as readers that do not follow the markup
// compatibility rules show what it holds, and is named in the report.

#include "outputs/sanitize/markup.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "outputs/sanitize/known.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/places.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

// XML binds the prefix "xml" to this name without a declaration, so attribute_namespace answers
// with it instead of searching the scope.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

bool is_declaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// Appends the element's declarations to the scope, which serves as a stack: a caller notes the
// size beforehand and cuts back to it on leaving the element, or works on a copy. The prefixes are
// views into the attribute names, so the scope must not outlive the element's attributes.
void push_declarations(const XmlElement& element, NamespaceScope& scope) {
    for (const XmlAttribute& attribute : element.attributes) {
        if (attribute.name == "xmlns")
            scope.push_back({{}, attribute.value});
        else if (attribute.name.starts_with("xmlns:"))
            scope.push_back({std::string_view(attribute.name).substr(6), attribute.value});
    }
}

// An element name without a prefix is looked up under the empty prefix, which is how
// push_declarations files a default "xmlns".
std::optional<std::string_view> element_namespace(const NamespaceScope& scope, std::string_view name) {
    return namespace_of(scope, prefix_of(name));
}

// Unlike an element, an attribute without a prefix belongs to no namespace even where a default
// one is declared, hence the early return before the scope is searched.
std::optional<std::string_view> attribute_namespace(const NamespaceScope& scope, std::string_view name) {
    const std::string_view prefix = prefix_of(name);
    if (prefix.empty()) return std::nullopt;
    if (prefix == "xml") return kXmlNamespace;
    return namespace_of(scope, prefix);
}

// Judges namespaces for one part. A name's namespace is a view of the
// declaration in scope, which a part writes once for thousands of names:
// the last ones judged are known by where they stand, which spares most of
// the list's comparisons on a large part. Made anew for each part, so that
// no view outlives its tree.
class Judge {
public:
    // An undeclared prefix (no uri) counts as Unknown, the same as a namespace that is not listed.
    NamespaceKind kind_of(std::optional<std::string_view> uri) {
        return uri ? judged(*uri).kind : NamespaceKind::Unknown;
    }

    // Whether an element of a known namespace has a name it knows.
    bool known_name(std::string_view uri, std::string_view local) {
        // A null list means the namespace is judged by its name alone, so any element name passes
        // there.
        const ElementNames* names = judged(uri).names;
        return !names || names->contains(local);
    }

private:
    // One remembered verdict, keyed by the address and length of the declaration's text. The same
    // namespace declared on two elements takes two slots with the same verdict, which costs a
    // lookup but changes nothing.
    struct Judged {
        const char* at = nullptr;
        std::size_t size = 0;
        NamespaceKind kind = NamespaceKind::Unknown;
        const ElementNames* names = nullptr;
    };
    // The reference points into recent_ and holds until its slot is reused, so callers read the
    // field they need at once and keep no reference across a second call.
    const Judged& judged(std::string_view uri) {
        for (const Judged& judged : recent_)
            if (judged.at == uri.data() && judged.size == uri.size()) return judged;
        // Slots are refilled in turn: once eight declarations are held, the ninth overwrites slot
        // 0, the tenth slot 1.
        Judged& slot = recent_[next_];
        slot = {uri.data(), uri.size(), namespace_kind(uri), listed_elements(uri)};
        next_ = (next_ + 1) % recent_.size();
        return slot;
    }
    std::array<Judged, 8> recent_{};
    std::size_t next_ = 0;
};

// The same verdict as Judge::kind_of but without its memory, for the few lookups made before the
// main walk and while alternatives are judged.
NamespaceKind kind_of(std::optional<std::string_view> uri) {
    return uri ? namespace_kind(*uri) : NamespaceKind::Unknown;
}

// How the report names a namespace: its name, or the prefix that was bound to none.
std::string namespace_label(std::optional<std::string_view> uri, std::string_view name) {
    if (uri) return quoted_text(*uri);
    return fmt::format("of the undeclared prefix {}", quoted_text(prefix_of(name)));
}

// Compares the namespace bound to the prefix, not the prefix itself, so a part that calls markup
// compatibility something other than "mc" is still recognised. An undeclared prefix gives an empty
// optional, which never equals the name.
bool is_mc(const NamespaceScope& scope, const XmlElement& element, std::string_view local) {
    return local_name(element.name) == local && element_namespace(scope, element.name) == kMarkupCompatibility;
}

// The text of an alternative branch, to tell a stale one.
std::string branch_text(const XmlElement& branch) {
    // Gathers the text of the elements called "t" whatever their prefix, so w:t and a:t both
    // count. Whitespace is evened out and run boundaries vanish: "Hel" and "lo" in two runs read
    // the same as "Hello" in one, and only a difference in wording remains.
    std::string text;
    walk(branch, [&](const XmlElement& e) {
        if (local_name(e.name) == "t") text_content(e, text);
        return WalkStep::Into;
    });
    return collapse_whitespace(trim_whitespace(text));
}

// Splits at whitespace and returns copies, so a caller may overwrite the attribute it came from.
// Runs of blanks give no empty words: in "wps  w14" the second blank is found at start itself, end
// > start fails, and the result is "wps" and "w14".
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Readers that understand only Word 2010's shapes and groups (LibreOffice
// among them) take a choice whose requirement is one of these alone, else
// the fallback.
bool understood_by_plain_readers(std::string_view requirement) {
    // The whole requirement must be one of the three: "wps" passes, while "wps w14" and an empty
    // requirement do not.
    const std::string r = trim_whitespace(requirement);
    return r == "wps" || r == "wpg" || r == "w14";
}

// Settles the alternate contents of one part. changed stays set once any of them was altered, and
// clean_markup takes it over as the start of its own result.
struct Alternatives {
    SanitizeRun& run;
    std::string_view part;
    bool changed = false;

    // Replaces the alternate content at children[i] with what stays of it.
    void judge(XmlElement& parent, std::size_t i, const NamespaceScope& outer) {
        // This reference dies when the parent's child is erased at the end, so whatever is kept
        // has to be moved out before that.
        XmlElement& alternate = *parent.children[i].as_element();
        NamespaceScope scope = outer;
        push_declarations(alternate, scope);
        // index counts all children of the alternate content, whitespace text included, so that it
        // can be used for erasing directly. by_word means that each prefix required is bound to a
        // known namespace.
        struct Choice {
            std::size_t index;
            bool by_word;
            bool by_plain;
        };
        std::vector<Choice> choices;
        std::optional<std::size_t> fallback;
        for (std::size_t k = 0; k < alternate.children.size(); ++k) {
            const XmlElement* branch = alternate.children[k].as_element();
            if (!branch) continue;
            if (is_mc(scope, *branch, "Fallback")) {
                // The first fallback counts; later ones are not compared or carried over.
                if (!fallback) fallback = k;
                continue;
            }
            if (!is_mc(scope, *branch, "Choice")) continue;
            // A choice may itself declare the prefixes it requires, so its own declarations join a
            // copy of the scope that does not leak into the next choice.
            NamespaceScope own = scope;
            push_declarations(*branch, own);
            // A missing requirement reads as empty: the loop below finds no prefix to object to,
            // so the choice counts as understood by Word, though not by the plain readers.
            const std::string_view requirement = attr(*branch, "Requires").value_or("");
            bool understood = true;
            for (const std::string& prefix : words_of(requirement)) {
                const std::optional<std::string_view> uri = namespace_of(own, prefix);
                if (kind_of(uri) != NamespaceKind::Unknown) continue;
                understood = false;
                tell_removed(run, part,
                             fmt::format("alternatives (mc:Choice) that need the namespace {}, which no reader "
                                         "understands",
                                         uri ? quoted_text(*uri) : quoted_text(prefix)));
                // One unknown namespace already rules the choice out, so the others it needs are
                // not reported.
                break;
            }
            choices.push_back({k, understood, understood_by_plain_readers(requirement)});
        }
        std::vector<std::size_t> gone;
        for (const Choice& choice : choices)
            if (!choice.by_word) gone.push_back(choice.index);
        // The first choice that is understood is the one shown, as alternatives are tried in
        // document order.
        const auto word_choice =
            std::find_if(choices.begin(), choices.end(), [](const Choice& c) { return c.by_word; });
        const bool plain_choice =
            std::any_of(choices.begin(), choices.end(), [](const Choice& c) { return c.by_word && c.by_plain; });
        // A fallback that no reader takes, holding other text than the
        // choice every reader shows, is what the box once said.
        if (fallback && word_choice != choices.end() && plain_choice &&
            branch_text(*alternate.children[*fallback].as_element()) !=
                branch_text(*alternate.children[word_choice->index].as_element())) {
            // This index may lie before or after those of the choices already listed, which is why
            // the list is sorted before erasing.
            gone.push_back(*fallback);
            count_cleaned(run, "stale text-box copies (mc:Fallback)");
        }
        // With nothing to remove, the alternate content stays whole. That includes one that has a
        // fallback and no choice at all.
        if (gone.empty()) return;
        changed = true;
        if (word_choice != choices.end()) {
            std::sort(gone.begin(), gone.end());
            // Erases from the highest index down, since each erasure shifts what follows it: with
            // 1 and 3 listed, taking 1 first would turn 3 into 2.
            for (auto it = gone.rbegin(); it != gone.rend(); ++it)
                alternate.children.erase(alternate.children.begin() + static_cast<std::ptrdiff_t>(*it));
            return;
        }
        // No choice stays: the fallback is what every reader shows, and it
        // stands in the alternate content's place.
        std::vector<XmlNode> shown;
        // Without a fallback nothing is moved, and the alternate content disappears with no
        // replacement.
        if (fallback) {
            XmlElement& branch = *alternate.children[*fallback].as_element();
            // The alternate content and the fallback element both vanish, and with them the
            // namespace declarations their content may rely on. These are gathered here to be
            // handed down: a w:pict holding a v:shape gets "xmlns:v" if that stood on the
            // fallback.
            std::vector<XmlAttribute> declarations;
            for (const XmlElement* source : {&alternate, &branch})
                for (const XmlAttribute& attribute : source->attributes)
                    if (is_declaration(attribute.name)) declarations.push_back(attribute);
            for (XmlNode& node : branch.children) {
                // Each moved element declares what it uses of them.
                if (XmlElement* element = node.as_element()) {
                    std::set<std::string_view> used;
                    walk(static_cast<const XmlElement&>(*element), [&](const XmlElement& e) {
                        used.insert(prefix_of(e.name));
                        for (const XmlAttribute& a : e.attributes)
                            if (!is_declaration(a.name)) used.insert(prefix_of(a.name));
                        return WalkStep::Into;
                    });
                    for (const XmlAttribute& declaration : declarations) {
                        const std::string_view prefix = declaration.name == "xmlns"
                                                            ? std::string_view()
                                                            : std::string_view(declaration.name).substr(6);
                        // A declaration the element already carries is left alone, as a second
                        // attribute of the same name would make the XML ill-formed.
                        if (used.contains(prefix) && !attr(*element, declaration.name))
                            element->attributes.push_back(declaration);
                    }
                }
                shown.push_back(std::move(node));
            }
        }
        // From here on the references to the alternate content and its branch are invalid; what is
        // shown was moved out before.
        parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(i));
        parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(i),
                               std::make_move_iterator(shown.begin()), std::make_move_iterator(shown.end()));
    }
};

// The state of one element between entering and leaving it. scope_size is the length of the scope
// before its own declarations. unknown covers both a foreign namespace and an unlisted name in a
// known one. holds_known is filled in by the children as they close.
struct Frame {
    XmlElement* element;
    std::size_t scope_size;
    std::optional<std::string_view> uri;
    bool unknown;
    bool holds_known = false;
};

}  // namespace

// Returns whether the tree was altered. The order matters: alternatives are settled first, so that
// a fallback moved into place is judged like the rest; the next walk only collects what goes; text
// and attributes are then removed before elements, as the collected pointers may lie inside
// elements about to go; declarations come last, when it is known what still uses them.
bool clean_markup(XmlElement& root, std::string_view part_name, bool has_alternates, SanitizeRun& run) {
    {
        NamespaceScope scope;
        push_declarations(root, scope);
        // A part whose root is itself of an unknown namespace is left entirely as it is.
        if (kind_of(element_namespace(scope, root.name)) == NamespaceKind::Unknown) return false;
    }
    Alternatives alternatives{run, part_name};
    if (has_alternates)
        walk_in_scope(root, [&](XmlElement& element, const NamespaceScope& scope) {
            // The number of children is read anew on each turn, because judge may put several
            // nodes, or none, in the place of one.
            for (std::size_t i = 0; i < element.children.size(); ++i) {
                const XmlElement* child = element.children[i].as_element();
                if (!child || local_name(child->name) != "AlternateContent") continue;
                // The element may declare the compatibility prefix on itself, so its own
                // declarations are needed to recognise it. judge receives the outer scope and adds
                // them again.
                NamespaceScope own = scope;
                push_declarations(*child, own);
                if (is_mc(own, *child, "AlternateContent")) {
                    const std::size_t before = element.children.size();
                    alternatives.judge(element, i, scope);
                    // What replaced it is looked at in its turn.
                    if (element.children.size() != before) --i;
                }
            }
        });
    bool changed = alternatives.changed;

    // The elements, attributes and text that go, found in one walk.
    Judge judge;
    // Removal waits until the walk is over, so that the tree does not shift beneath it.
    std::set<const XmlElement*> gone;
    // Attributes are noted by a copy of their name, not by position, since removing one shifts
    // those after it.
    std::vector<std::pair<XmlElement*, std::string>> attributes_gone;
    std::vector<XmlElement*> stray_text;
    std::vector<std::pair<XmlElement*, const XmlElement*>> parents;  // of each element that goes
    std::vector<Frame> open;
    NamespaceScope scope;
    // Holds the descriptions already warned about, so that a kind of markup met many times in this
    // part is named once.
    std::set<std::string> kept_uris;
    walk(
        root,
        [&](XmlElement& element) {
            // Taken before the declarations are pushed; the leaving step cuts the scope back to
            // it.
            const std::size_t scope_size = scope.size();
            push_declarations(element, scope);
            const std::optional<std::string_view> uri = element_namespace(scope, element.name);
            const NamespaceKind kind = judge.kind_of(uri);
            // The first test also guards the second: without a uri the kind is Unknown and *uri is
            // never read.
            const bool unknown = kind == NamespaceKind::Unknown || !judge.known_name(*uri, local_name(element.name));
            open.push_back({&element, scope_size, uri, unknown});
            for (const XmlAttribute& attribute : element.attributes) {
                if (is_declaration(attribute.name)) continue;
                if (prefix_of(attribute.name).empty()) {
                    // Attributes without a prefix are normal in the other namespaces, such as
                    // DrawingML. On an element of an unknown namespace they are left here and
                    // share the fate of the element.
                    if (kind != NamespaceKind::WordText) continue;
                    attributes_gone.emplace_back(&element, attribute.name);
                    tell_removed(run, part_name, "attributes without a namespace on WordprocessingML's elements");
                    continue;
                }
                // Most attributes share their element's prefix, and so its namespace.
                if (kind != NamespaceKind::Unknown && prefix_of(attribute.name) == prefix_of(element.name)) continue;
                const std::optional<std::string_view> space = attribute_namespace(scope, attribute.name);
                if (judge.kind_of(space) != NamespaceKind::Unknown) continue;
                attributes_gone.emplace_back(&element, attribute.name);
                tell_removed(run, part_name,
                             fmt::format("attributes of the namespace {}, which the sanitizer does not know",
                                         namespace_label(space, attribute.name)));
            }
            // Text directly inside a w:p is stray, text inside a w:t is not. Elements of unknown
            // namespaces may hold no text either, so one that is kept for its content still loses
            // its own text.
            const bool text_allowed = kind == NamespaceKind::Known ||
                                      (kind == NamespaceKind::WordText && is_text_element(local_name(element.name)));
            // Blank text, such as indentation between elements, is not counted as stray.
            if (!text_allowed && std::any_of(element.children.begin(), element.children.end(), [](const XmlNode& node) {
                    return !node.is_element() && !is_blank_text(node.text());
                }))
                stray_text.push_back(&element);
            return WalkStep::Into;
        },
        [&](XmlElement& element) {
            const Frame frame = open.back();
            // Popped before anything else, so that open.back() below is the parent.
            open.pop_back();
            scope.resize(frame.scope_size);
            // The root is never removed, even if its name is not in the list of its namespace.
            if (frame.unknown && &element != &root) {
                const bool foreign = judge.kind_of(frame.uri) == NamespaceKind::Unknown;
                const std::string what =
                    foreign ? fmt::format("markup of the namespace {}, which the sanitizer does not know",
                                          namespace_label(frame.uri, element.name))
                            : fmt::format("elements of a name the namespace {} does not have ({})",
                                          quoted_text(*frame.uri), local_name(element.name));
                // All children have closed by now, so the flag is final. An x:a around an x:b with
                // nothing known inside loses both; if the x:b holds a w:p, the flag climbs from
                // w:p to x:b to x:a and both stay.
                if (!frame.holds_known) {
                    gone.insert(&element);
                    if (!open.empty()) parents.emplace_back(open.back().element, &element);
                    tell_removed(run, part_name, what);
                } else if (kept_uris.insert(what).second) {
                    // Removing this element would take the document's content with it, so it is
                    // reported as a warning and not as a removal.
                    add_once(run.unknown_warnings,
                             fmt::format("The {} in {} is kept, as it holds the document's own content, which some "
                                         "readers show{}",
                                         what, part_name, kCheck));
                }
            }
            // An unknown element passes the flag on only if it received it from inside, which lets
            // known content protect all the wrappers around it.
            if (!open.empty() && (!frame.unknown || frame.holds_known)) open.back().holds_known = true;
        });

    for (XmlElement* element : stray_text) {
        // An element that goes takes its text along, and its removal is already reported.
        if (gone.contains(element)) continue;
        const auto before = element->children.size();
        std::erase_if(element->children,
                      [](const XmlNode& node) { return !node.is_element() && !is_blank_text(node.text()); });
        if (element->children.size() != before) {
            changed = true;
            tell_removed(run, part_name, "text outside the elements that hold a document's text");
        }
    }
    // Must come before the removal of elements: some of these attributes sit on elements that are
    // in gone.
    for (auto& [element, name] : attributes_gone) {
        remove_attr(*element, name);
        changed = true;
    }
    if (!gone.empty()) {
        // An extension left with nothing in it goes with what it held.
        for (const auto& [parent, child] : parents) {
            if (local_name(parent->name) != "ext") continue;
            // Text does not keep an extension alive; a child element that stays does. An "ext"
            // with two unknown children goes once both are in gone.
            const bool emptied = std::all_of(parent->children.begin(), parent->children.end(), [&](const XmlNode& n) {
                const XmlElement* e = n.as_element();
                return !e || gone.contains(e);
            });
            if (emptied && parent != &root) gone.insert(parent);
        }
        remove_elements_if(root, [&](const XmlElement& element) { return gone.contains(&element); });
        changed = true;
    }

    // Declarations of unknown namespaces that nothing uses any more, with
    // their prefixes in the lists of markup compatibility.
    std::set<std::string> unknown_prefixes;
    // Runs after the removals, so that declarations and uses inside removed markup no longer
    // count. A default declaration is stored as the empty prefix.
    walk(static_cast<const XmlElement&>(root), [&](const XmlElement& element) {
        for (const XmlAttribute& attribute : element.attributes)
            if (is_declaration(attribute.name) && !known_namespace(attribute.value))
                unknown_prefixes.insert(attribute.name == "xmlns" ? std::string() : attribute.name.substr(6));
        return WalkStep::Into;
    });
    // Use is counted by prefix over the whole part, not by scope. If a prefix is bound to an
    // unknown namespace in one place and used anywhere else, its declaration is kept.
    std::set<std::string> used;
    if (!unknown_prefixes.empty())
        walk(static_cast<const XmlElement&>(root), [&](const XmlElement& element) {
            const auto note = [&](std::string_view prefix) {
                if (const auto it = unknown_prefixes.find(std::string(prefix)); it != unknown_prefixes.end())
                    used.insert(*it);
            };
            // An element without a prefix uses the default declaration, so the empty prefix is
            // noted too; an attribute without one does not, hence the test further down.
            note(prefix_of(element.name));
            for (const XmlAttribute& attribute : element.attributes) {
                if (is_declaration(attribute.name)) continue;
                if (!prefix_of(attribute.name).empty()) note(prefix_of(attribute.name));
                // A choice names prefixes in the value of this attribute. Dropping their
                // declaration would leave the requirement pointing at nothing, so they count as
                // used.
                if (local_name(attribute.name) == "Requires")
                    for (const std::string& prefix : words_of(attribute.value)) note(prefix);
            }
            return WalkStep::Into;
        });
    std::set<std::string> dropped;
    if (!unknown_prefixes.empty())
        walk(root, [&](XmlElement& element) {
            std::erase_if(element.attributes, [&](const XmlAttribute& attribute) {
                if (!is_declaration(attribute.name) || known_namespace(attribute.value)) return false;
                const std::string prefix = attribute.name == "xmlns" ? std::string() : attribute.name.substr(6);
                if (used.contains(prefix)) return false;
                dropped.insert(prefix);
                tell_removed(run, part_name,
                             fmt::format("the declaration of the namespace {}, which nothing uses",
                                         quoted_text(attribute.value)));
                return true;
            });
            return WalkStep::Into;
        });
    if (!dropped.empty()) {
        changed = true;
        // The compatibility attributes list prefixes as plain text. One that is no longer declared
        // breaks the compatibility rules, and Word can refuse the file over it, so the dropped
        // prefixes leave these lists as well.
        walk(root, [&](XmlElement& element) {
            for (XmlAttribute& attribute : element.attributes) {
                const std::string_view local = local_name(attribute.name);
                if (prefix_of(attribute.name).empty() ||
                    (local != "Ignorable" && local != "MustUnderstand" && local != "ProcessContent" &&
                     local != "PreserveElements" && local != "PreserveAttributes"))
                    continue;
                std::string kept;
                for (const std::string& word : words_of(attribute.value)) {
                    // Some of the lists hold bare prefixes, others qualified names, so the part
                    // before a colon is compared. With "x" dropped, "w14 x" becomes "w14", and
                    // "x:item" goes as well.
                    const std::size_t colon = word.find(':');
                    if (dropped.contains(colon == std::string::npos ? word : word.substr(0, colon))) continue;
                    kept += (kept.empty() ? "" : " ") + word;
                }
                attribute.value = kept;
            }
            // A list of ignorable prefixes with none left says nothing, so the attribute goes.
            std::erase_if(element.attributes, [](const XmlAttribute& attribute) {
                return !prefix_of(attribute.name).empty() && local_name(attribute.name) == "Ignorable" &&
                       attribute.value.empty();
            });
            return WalkStep::Into;
        });
    }
    return changed;
}

}  // namespace vantorel
