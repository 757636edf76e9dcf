// Known elements whose values name their maker though no reader sees them:
// settings of the editing program (schema paths, caption labels, smart tag
// types, the grammar checker, other programs' compatibility settings),
// list and colour names, inline custom XML and smart tags, link tooltips,
// move names, and the attributes of VML shapes that keep a title, a path
// or a signer's address. What a reader does see (a watermark, a signer's
// name on the line, a control's name that macros use) is named.

#include "outputs/sanitize/structure.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/redline/written_runs.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/places.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

constexpr std::string_view kWordCompatibility = "http://schemas.microsoft.com/office/word";

// Settings children that only the editing program reads and that name
// what it was set up with.
struct Setting {
    std::string_view local;
    std::string_view told;
};
constexpr Setting kPersonalSettings[] = {
    {"schemaLibrary", "the schema library with its schemas' paths"},
    {"captions", "the caption labels"},
    {"smartTagType", "the smart tag types with their addresses"},
    {"activeWritingStyle", "the grammar checker's settings"},
};

// A path on this computer or a network, by the marks of one.
bool looks_local(std::string_view value) {
    const std::string text = unicode_lower(trim_whitespace(value));
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z'); };
    return text.starts_with("file:") || text.starts_with("\\\\") || text.starts_with("smb:") ||
           (text.size() >= 3 && letter(text[0]) && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) ||
           (text.starts_with('/') && text.find('/', 1) != std::string::npos);
}

// Inline custom XML and smart tags keep the text they mark; the schema
// they name and their element's name, which no reader shows, go.
bool neutral_markup(XmlElement& root) {
    bool changed = false;
    walk_elements(root, [&](XmlElement& element) {
        if (element.name != "w:customXml" && element.name != "w:smartTag") return;
        if (attr(element, "w:uri")) {
            remove_attr(element, "w:uri");
            changed = true;
        }
        if (attr(element, "w:element") != "element") {
            set_attr(element, "w:element", "element");
            changed = true;
        }
    });
    return changed;
}

}  // namespace

void clean_structure(XmlElement& root, std::string_view part_name, SanitizeRun& run) {
    if (root.name == "w:settings") {
        std::erase_if(root.children, [&](const XmlNode& node) {
            const XmlElement* element = node.as_element();
            if (!element) return false;
            for (const Setting& setting : kPersonalSettings)
                if (local_name(element->name) == setting.local) {
                    tell_removed(run, part_name, fmt::format("{} ({})", setting.told, element->name));
                    return true;
                }
            return false;
        });
        if (XmlElement* compat = child(root, "w:compat")) {
            const auto before = compat->children.size();
            std::erase_if(compat->children, [](const XmlNode& node) {
                const XmlElement* element = node.as_element();
                return element && element->name == "w:compatSetting" &&
                       attr(*element, "w:uri").value_or("") != kWordCompatibility;
            });
            if (compat->children.size() != before)
                tell_removed(run, part_name, "compatibility settings of other programs (w:compatSetting)");
        }
    }
    if (root.name == "w:numbering") {
        bool named = false;
        for (XmlNode& node : root.children)
            if (XmlElement* list = node.as_element(); list && list->name == "w:abstractNum") {
                const auto before = list->children.size();
                remove_children_named(list->children, "w:name");
                named = named || list->children.size() != before;
            }
        if (named) tell_removed(run, part_name, "the lists' names (w:name)");
    }
    if (local_name(root.name) == "theme") {
        walk_elements(root, [&](XmlElement& element) {
            if (local_name(element.name) != "custClr" || !attr(element, "name")) return;
            remove_attr(element, "name");
            tell_removed(run, part_name, "the custom colours' names");
        });
    }
    if (neutral_markup(root)) tell_removed(run, part_name, "the schemas and names of inline custom XML and smart tags");

    walk_elements(root, [&](XmlElement& element) {
        const std::string_view name = element.name;
        const std::string_view local = local_name(name);
        if ((local == "hlinkClick" || local == "hlinkHover") && attr(element, "tooltip")) {
            remove_attr(element, "tooltip");
            ++run.help_texts_removed;
        } else if (name == "w:moveFromRangeStart" || name == "w:moveToRangeStart") {
            // Moves pair by name; Word names them "move" and a number.
            if (const auto value = attr(element, "w:name")) {
                const auto [it, added] = run.move_names.try_emplace(std::string(*value));
                if (added) it->second = fmt::format("move{}", run.move_names.size());
                if (it->second != *value) {
                    set_attr(element, "w:name", it->second);
                    count_cleaned(run, "move names");
                }
            }
        } else if (name == "w:control") {
            if (const auto value = attr(element, "w:name"); value && !is_blank_text(*value))
                add_once(run.place_warnings,
                         fmt::format("The control {} in {} keeps its name, as the macros that drive it use it{}",
                                     quoted_text(*value), part_name, kCheck));
        } else if (name == "w:hyperlink") {
            if (const auto location = attr(element, "w:docLocation"); location && !is_blank_text(*location))
                add_once(run.link_warnings, fmt::format("The link in {} keeps the place {} it leads to in its target{}",
                                                        part_name, quoted_text(*location), kCheck));
        }
        if (!name.starts_with("v:") && !name.starts_with("o:")) return;
        // A picture's title is its file's name, told with the file names.
        if (const auto title = attr(element, "o:title"); title && name != "v:imagedata" && !is_blank_text(*title)) {
            remove_attr(element, "o:title");
            ++run.vml_removed;
        }
        // The file a picture or fill was inserted from; the document holds
        // its own copy, which is what readers show.
        if (const auto source = attr(element, "src");
            source && (attr(element, "r:id") || attr(element, "o:relid")) && looks_local(*source)) {
            remove_attr(element, "src");
            ++run.picture_sources_removed;
        }
        if (const auto target = attr(element, "href"); target && looks_local(*target))
            run.flagged_targets.insert(std::string(*target));
        if (local == "signatureline") {
            for (std::string_view hidden : {"o:suggestedsigneremail", "o:signinginstructions", "o:sigprovurl",
                                            "o:addlxml", "o:suggestedsigner2email"})
                if (attr(element, hidden)) {
                    remove_attr(element, hidden);
                    tell_removed(run, part_name, "the signature line's address and instructions for the signer");
                }
            for (std::string_view shown : {"o:suggestedsigner", "o:suggestedsigner2"})
                if (const auto signer = attr(element, shown); signer && !is_blank_text(*signer))
                    add_once(run.place_warnings, fmt::format("The signature line in {} shows the signer {}{}",
                                                             part_name, quoted_text(*signer), kCheck));
        }
        // A linked object's field codes, which no reader sees: the paths
        // they name are told with the links, anything else with its text.
        if (name == "o:FieldCodes") {
            const std::string codes = trim_whitespace(element_text(element));
            std::string rest;
            std::size_t start = 0;
            while (start < codes.size()) {
                const std::size_t end = std::min(codes.find_first_of(" \t\"", start), codes.size());
                const std::string word = codes.substr(start, end - start);
                if (looks_local(word))
                    run.flagged_targets.insert(word);
                else if (!word.empty() && !word.starts_with('\\'))
                    rest += (rest.empty() ? "" : " ") + word;
                start = end + 1;
            }
            if (!rest.empty())
                add_once(run.place_warnings, fmt::format("The field codes of an object in {} keep {}{}", part_name,
                                                         shown_quote(rest), kCheck));
        }
        if (local == "textpath")
            if (const auto text = attr(element, "string"); text && !is_blank_text(*text))
                add_once(run.place_warnings, fmt::format("The watermark or WordArt in {} shows {}{}", part_name,
                                                         shown_quote(*text), kCheck));
    });
}

}  // namespace vantorel
