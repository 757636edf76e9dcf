// sanitize_package: the metadata steps, the pass over the "word/" parts, the
// image pass, the warnings and the final check.

#include "outputs/sanitize/package_pass.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/redline/written_runs.h"
#include "office/package/package.h"
#include "office/rels/rels.h"
#include "office/revisions/revisions.h"
#include "outputs/sanitize/check.h"
#include "outputs/sanitize/field_rules.h"
#include "outputs/sanitize/images.h"
#include "outputs/sanitize/known.h"
#include "outputs/sanitize/markup.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/places.h"
#include "outputs/sanitize/relationships.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/stories.h"
#include "outputs/sanitize/story_fields.h"
#include "outputs/sanitize/structure.h"
#include "outputs/sanitize/svg.h"
#include "outputs/sanitize/telling.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

constexpr std::array<std::string_view, 4> kCommentRoots = {"w:comments", "w15:commentsEx", "w16cid:commentsIds",
                                                           "w16cex:commentsExtensible"};
constexpr std::array<std::string_view, 2> kDataBindings = {"w:dataBinding", "w15:dataBinding"};
// Picture, camera and document file endings: a description or name that
// ends with one was taken from the file the picture came from.
constexpr std::array<std::string_view, 43> kFileEndings = {
    ".jpg",  ".jpeg", ".png", ".gif",  ".bmp",  ".tif",  ".tiff", ".emf",  ".wmf", ".svg", ".heic",
    ".webp", ".jfif", ".jpe", ".jp2",  ".heif", ".avif", ".dng",  ".raw",  ".cr2", ".cr3", ".nef",
    ".arw",  ".orf",  ".rw2", ".psd",  ".eps",  ".pdf",  ".ico",  ".jxr",  ".wdp", ".emz", ".wmz",
    ".svgz", ".pcx",  ".doc", ".docx", ".xls",  ".xlsx", ".ppt",  ".pptx", ".vsd", ".vsdx"};
constexpr std::array<std::string_view, 1> kPrinterSettings = {"w:printerSettings"};
// Fields whose result shows a document property, a document variable, the
// file's path or the user's details.
constexpr std::array<std::string_view, 17> kPropertyFields = {
    "AUTHOR",   "LASTSAVEDBY", "USERNAME", "USERINITIALS", "USERADDRESS", "CREATEDATE",
    "SAVEDATE", "PRINTDATE",   "EDITTIME", "DOCPROPERTY",  "DOCVARIABLE", "INFO",
    "FILENAME", "TEMPLATE",    "KEYWORDS", "SUBJECT",      "COMMENTS"};
// Properties that the sanitizer keeps and that name no one: the title (told
// on its own) and the document's statistics.
constexpr std::array<std::string_view, 10> kKeptProperties = {
    "title", "pages",      "words", "characters", "characterswithspaces",
    "lines", "paragraphs", "bytes", "security",   "docsecurity"};
constexpr std::array<std::string_view, 1> kComment = {"w:comment"};
// A style's editing-session id ("w:style/w:rsid") is one of the settings'
// "w:rsids" entries, which go.
constexpr std::array<std::string_view, 1> kRsidElement = {"w:rsid"};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ids Word draws at random and keeps from save to save, so that they link
// a copy to its original as editing-session ids would: those of paragraphs
// (with the comment parts' references to them), of paragraph texts, the
// durable ids of comments and lists, and those of drawings.
using IdMap = std::map<std::string, std::string> SanitizeRun::*;
struct IdAttribute {
    std::string_view name;
    IdMap ids;
};
const std::array<IdAttribute, 9> kIdAttributes = {{
    {"w14:paraId", &SanitizeRun::paragraph_ids},
    {"w15:paraId", &SanitizeRun::paragraph_ids},
    {"w15:paraIdParent", &SanitizeRun::paragraph_ids},
    {"w16cid:paraId", &SanitizeRun::paragraph_ids},
    {"w14:textId", &SanitizeRun::text_ids},
    {"w16cid:durableId", &SanitizeRun::durable_ids},
    {"w16cex:durableId", &SanitizeRun::durable_ids},
    {"wp14:anchorId", &SanitizeRun::drawing_ids},
    {"wp14:editId", &SanitizeRun::drawing_ids},
}};

// The new id for an old one: numbered in order of first sight, eight
// hexadecimal digits; decimal for a list's durable id, which is a number.
std::string renumbered(SanitizeRun& run, IdMap ids, std::string_view old, bool decimal) {
    std::map<std::string, std::string>& map = run.*ids;
    const auto [it, added] = map.try_emplace(unicode_upper(trim_whitespace(old)));
    if (added) it->second = decimal ? fmt::format("{}", map.size()) : fmt::format("{:08X}", map.size());
    return it->second;
}

void tell_description(SanitizeRun& run, std::string_view what, std::string_view text) {
    if (is_blank_text(text)) return;
    std::string warning = fmt::format(
        "The picture {} {} in {} is kept, as readers who cannot see the picture need it; check that it names no "
        "one who should not be named.",
        what, quoted_text(collapse_whitespace(trim_whitespace(text))), run.part_name);
    if (std::find(run.description_warnings.begin(), run.description_warnings.end(), warning) ==
        run.description_warnings.end())
        run.description_warnings.push_back(std::move(warning));
}

bool looks_like_file_name(std::string_view value) {
    const std::string text = unicode_lower(trim_whitespace(value));
    if (text.empty()) return false;
    if (text.find('\\') != std::string::npos || text.starts_with("file:")) return true;
    // "/home/ann/x", "~/x", "c:/users/ann/x"
    if ((text.starts_with('/') && text.find('/', 1) != std::string::npos) || text.starts_with("~/")) return true;
    if (text.size() >= 3 && ascii_letter(text[0]) && text[1] == ':' && text[2] == '/') return true;
    return std::any_of(kFileEndings.begin(), kFileEndings.end(),
                       [&](std::string_view end) { return text.ends_with(end); });
}

// A path on this computer or a network, by the marks of one.
bool looks_like_source_path(std::string_view value) {
    const std::string text = unicode_lower(trim_whitespace(value));
    return text.starts_with("file:") || text.starts_with("\\\\") ||
           (text.size() >= 3 && ascii_letter(text[0]) && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) ||
           (text.starts_with('/') && text.find('/', 1) != std::string::npos);
}

// Word's own kind of name for a drawing ("Picture 3", "Text Box 2",
// "Freeform: Shape 5", "Grafik 1" and the like in every language): a label
// without digits or the punctuation of file names, a blank and a number.
bool generic_drawing_name(std::string_view value) {
    const std::string name = trim_whitespace(value);
    const std::size_t blank = name.rfind(' ');
    if (blank == std::string::npos || blank == 0) return false;
    const std::string_view number = std::string_view(name).substr(blank + 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos ||
        (number.size() > 1 && number.front() == '0'))
        return false;
    return std::string_view(name).substr(0, blank).find_first_of("0123456789_./\\~@#%") == std::string_view::npos;
}

// Authors, dates, initials, editing-session ids and file names in picture
// descriptions of one element; only its attributes change.
void scrub_element(XmlElement& element, SanitizeRun& run) {
    if (auto author = attr(element, "w:author")) {
        run.replaced_authors.emplace(*author);
        set_attr(element, "w:author", run.options.author);
        if (attr(element, "w:date")) remove_attr(element, "w:date");
    }
    // An author given on any other element (a paragraph's "w15:author")
    // is replaced the same way; the final check refuses every one.
    for (XmlAttribute& attribute : element.attributes)
        if (attribute.name != "w:author" && is_author_attribute(attribute.name) &&
            attribute.value != run.options.author) {
            run.replaced_authors.emplace(attribute.value);
            attribute.value = run.options.author;
        }
    if (attr(element, "w:initials")) set_attr(element, "w:initials", run.initials);
    const auto removed = std::erase_if(element.attributes, [](const XmlAttribute& a) {
        return a.name.starts_with("w:rsid") || a.name.ends_with(":dateUtc");
    });
    run.report.revision_ids += removed;
    // Pictures and shapes of every drawing kind: wp:docPr, pic:cNvPr, wps:cNvPr and the rest.
    const std::string_view local = sanitize_text::local_name(element.name);
    if (local == "docPr" || local == "cNvPr") {
        for (std::string_view name : {"descr", "title"}) {
            const auto value = attr(element, name);
            if (!value || !looks_like_file_name(*value)) continue;
            remove_attr(element, name);
            ++run.report.image_file_names;
        }
        // The name is required; one Word did not give (a file's or a
        // camera's name, or one someone typed) gives way to Word's own
        // kind. Word shows it only in its selection pane: no reader sees
        // it, nor does anything in the document refer to it.
        if (const auto name = attr(element, "name"); name && !is_blank_text(*name) && !generic_drawing_name(*name)) {
            const bool file_name = looks_like_file_name(*name);
            const auto id = attr(element, "id");
            set_attr(element, "name", id ? fmt::format("Picture {}", trim_whitespace(*id)) : std::string("Picture"));
            if (file_name)
                ++run.report.image_file_names;
            else
                ++run.drawing_names_replaced;
        }
    }
    if (local == "docPr" || local == "cNvPr") {
        if (const auto description = attr(element, "descr")) tell_description(run, "description", *description);
        if (const auto title = attr(element, "title")) tell_description(run, "title", *title);
    }
    if (element.name.starts_with("v:")) {
        // VML keeps the inserted file's name as the picture's title.
        if (element.name == "v:imagedata")
            if (const auto title = attr(element, "o:title"); title && !is_blank_text(*title)) {
                remove_attr(element, "o:title");
                ++run.report.image_file_names;
            }
        if (const auto alt = attr(element, "alt"); alt && looks_like_file_name(*alt)) {
            remove_attr(element, "alt");
            ++run.report.image_file_names;
        }
        if (const auto alt = attr(element, "alt")) tell_description(run, "description", *alt);
        // A shape's title, which Word does not show, and the copy of the
        // shape stored for other versions of Word (a ZIP archive of its
        // own, with the path it was saved from), which Word rebuilds.
        if (const auto title = attr(element, "title"); title && !is_blank_text(*title)) {
            remove_attr(element, "title");
            ++run.vml_removed;
        }
        if (attr(element, "o:gfxdata")) {
            remove_attr(element, "o:gfxdata");
            ++run.vml_removed;
        }
        // The file a picture was inserted from; the document holds its
        // own copy, which is what Word shows.
        if (const auto source = attr(element, "o:href");
            source && attr(element, "r:id") && looks_like_source_path(*source)) {
            remove_attr(element, "o:href");
            ++run.picture_sources_removed;
        }
    }
    for (const IdAttribute& id : kIdAttributes) {
        const auto value = attr(element, id.name);
        if (!value) continue;
        std::string id_now =
            renumbered(run, id.ids, *value, id.ids == &SanitizeRun::durable_ids && element.name == "w:num");
        if (id_now == *value) continue;
        set_attr(element, id.name, id_now);
        ++run.ids_renumbered;
    }
}

bool only_reference_run(const XmlElement& run) {
    bool has_reference = false;
    for (const XmlNode& node : run.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "w:commentReference")
            has_reference = true;
        else if (element->name != "w:rPr")
            return false;
    }
    return has_reference;
}

}  // namespace

void remove_comment_references(XmlElement& element) {
    walk(element, [](XmlElement& current) {
        std::erase_if(current.children, [](const XmlNode& node) {
            const XmlElement* e = node.as_element();
            if (!e) return false;
            if (e->name == "w:commentRangeStart" || e->name == "w:commentRangeEnd") return true;
            return e->name == "w:r" && only_reference_run(*e);
        });
        remove_children_named(current.children, "w:commentReference");
        return WalkStep::Into;
    });
}

namespace {

// The people list keeps one person, the replacement author.
void reduce_people(XmlElement& root, SanitizeRun& run) {
    std::vector<const XmlElement*> persons;
    descendants_named(static_cast<const XmlElement&>(root), "w15:person", persons);
    if (persons.empty()) return;
    for (const XmlElement* person : persons)
        if (auto author = attr(*person, "w15:author")) run.replaced_authors.emplace(*author);
    remove_children_named(root.children, "w15:person");
    root.children.emplace_back(with_attr(new_element("w15:person"), "w15:author", run.options.author));
}

// An editing permission for a named user ("CORP\\ann") names that user;
// one for a group ("everyone") names no one. A range left with neither goes.
void remove_user_permissions(XmlElement& root, SanitizeRun& run) {
    std::set<std::string> gone;
    walk_elements(root, [&](XmlElement& element) {
        if (element.name != "w:permStart" || !attr(element, "w:ed")) return;
        ++run.permissions_removed;
        if (attr(element, "w:edGrp"))
            remove_attr(element, "w:ed");
        else
            gone.emplace(attr(element, "w:id").value_or(""));
    });
    if (gone.empty()) return;
    remove_elements_if(root, [&](const XmlElement& element) {
        return (element.name == "w:permStart" || element.name == "w:permEnd") &&
               gone.contains(std::string(attr(element, "w:id").value_or("")));
    });
}

// A path on this computer or a network: a file: address, a network share
// by any of its addresses ("\\server", "smb://server"), a drive path, an
// absolute path ("/home/ann", "/Users/ann", "//server"), one in the home
// folder ("~/") or one relative to the document's folder ("../../Users").
bool local_path_text(std::string_view text) {
    const std::string t = trim_whitespace(text);
    const std::string lower = unicode_lower(t);
    for (std::string_view scheme : {"file:", "smb:", "cifs:", "afp:", "nfs:"})
        if (lower.starts_with(scheme)) return true;
    if (t.starts_with("\\\\")) return true;
    if (t.starts_with('/') && t.find('/', 1) != std::string::npos) return true;
    for (std::string_view start : {"~/", "~\\", "./", ".\\", "../", "..\\"})
        if (t.starts_with(start)) return true;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < t.size(); i += utf8_next(t, i).length) ++characters;
    return characters >= 3 && ascii_letter(t[0]) && t[1] == ':';
}

// An address with a scheme ("https:", "mailto:"); a drive letter is none.
bool has_scheme(std::string_view t) {
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos || colon < 2 || !ascii_letter(t[0])) return false;
    return std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

// An external relationship's target that is a local or network path:
// besides those above, any target without a scheme that has folders in it.
bool local_or_network_target(std::string_view target) {
    const std::string t = trim_whitespace(target);
    if (local_path_text(t)) return true;
    return !has_scheme(t) && !t.starts_with('#') && t.find_first_of("/\\") != std::string::npos;
}

// A field argument that is a local or network path; a drive letter needs
// its separator, since "h:mm" is a time format.
bool local_path_argument(std::string_view word) {
    if (local_path_text(word) && !(word.size() >= 2 && word[1] == ':')) return true;
    return word.size() >= 3 && ascii_letter(word[0]) && word[1] == ':' && (word[2] == '\\' || word[2] == '/');
}

// The workbook a chart's series formula reads from when it is a path:
// "'C:\Users\ann\[Book1.xlsx]Sheet1'!$A$1" gives
// "C:\Users\ann\[Book1.xlsx]Sheet1".
std::optional<std::string> chart_formula_path(std::string_view formula) {
    std::string_view f = trim_whitespace_view(formula);
    if (f.starts_with('=')) f.remove_prefix(1);
    std::string_view reference = f.substr(0, f.rfind('!'));
    if (reference.starts_with('\'')) {
        reference.remove_prefix(1);
        if (reference.ends_with('\'')) reference.remove_suffix(1);
    }
    const std::string_view folder = reference.substr(0, reference.find('['));
    if (local_path_text(folder) || local_path_text(reference)) return std::string(reference);
    return std::nullopt;
}

// Paths in the mail-merge settings: the connection string's data source,
// the query's tables and the data link.
void scan_mail_merge(const XmlElement& merge, SanitizeRun& run) {
    constexpr std::array<std::string_view, 3> named = {"w:connectString", "w:query", "w:udl"};
    visit_elements(merge, [&](const XmlElement& element) {
        if (!contains_name(named, element.name)) return;
        const std::string_view value = attr(element, "w:val").value_or("");
        std::size_t start = 0;
        while (start <= value.size()) {
            const std::size_t end = std::min(value.find_first_of(";=`'\"", start), value.size());
            const std::string piece = trim_whitespace(value.substr(start, end - start));
            if (local_path_argument(piece)) run.flagged_targets.insert(piece);
            start = end + 1;
        }
    });
}

constexpr std::string_view kTextKept =
    "; the text is kept as it is, so check that it names no one who should not be named.";

// Whether a removed property's value is still on the page: it stays listed
// in the report (it did leave the properties), and the warning says the
// page still shows it. True when the text shows the value (compared without regard to case, which a
// field may change), or when a control or field showed it before; a date
// counts as shown in any form, as its field formats it as it likes.
// Custom properties are named without regard to case, as Word names them.
bool shows_removed_property(SanitizeRun& run, std::string_view name, bool custom, std::string_view text,
                            bool any_form) {
    std::vector<RemovedProperty>& removed = custom ? run.report.custom_properties : run.report.document_properties;
    std::set<std::string>& shown_before = custom ? run.shown_custom_properties : run.shown_properties;
    const std::string key = custom ? unicode_lower(name) : std::string(name);
    const std::string shown = unicode_lower(collapse_whitespace(trim_whitespace(text)));
    const auto entry = std::find_if(removed.begin(), removed.end(), [&](const RemovedProperty& p) {
        if ((custom ? unicode_lower(p.name) : p.name) != key || p.value.empty()) return false;
        return any_form || shown.find(unicode_lower(collapse_whitespace(p.value))) != std::string::npos;
    });
    if (entry == removed.end()) return shown_before.contains(key);
    shown_before.insert(key);
    return true;
}

// Content controls that Word fills from a document property or from
// custom XML show that value as their text; when the sanitizer removes the
// source, the text stays (it is the document's text), and is told.
void tell_bound_controls(const XmlElement& root, SanitizeRun& run) {
    visit_elements(root, [&](const XmlElement& sdt) {
        if (sdt.name != "w:sdt") return;
        const XmlElement* properties = child(sdt, "w:sdtPr");
        const XmlElement* content = child(sdt, "w:sdtContent");
        if (!properties || !content || has_child(*properties, "w:showingPlcHdr")) return;
        const XmlElement* binding = child(*properties, "w:dataBinding");
        if (!binding) binding = child(*properties, "w15:dataBinding");
        if (!binding) return;
        std::string text;
        visit_elements(*content, [&](const XmlElement& e) {
            if (e.name == "w:t") text_content(e, text);
        });
        text = collapse_whitespace(trim_whitespace(text));
        if (text.empty()) return;
        // The steps of the path, without their prefixes and predicates.
        std::vector<std::string_view> steps;
        const std::string_view xpath = attr(*binding, "w:xpath").value_or("");
        for (std::size_t start = 0; start < xpath.size();) {
            const std::size_t end = std::min(xpath.find('/', start), xpath.size());
            std::string_view step = xpath.substr(start, end - start);
            step = step.substr(0, step.find('['));
            if (!step.empty()) steps.push_back(sanitize_text::local_name(step));
            start = end + 1;
        }
        // The path tells the properties' parts from custom XML (whose
        // item ids may be anything, the properties' own store ids too).
        const bool core = !steps.empty() && steps.front() == "coreProperties";
        const bool extended = !steps.empty() && steps.front() == "Properties";
        std::string warning;
        if (core || extended) {
            if (steps.size() < 2) return;
            const std::optional<std::string> property = removed_property_name(steps.back(), core);
            if (!property) return;
            if (shows_removed_property(run, *property, false, text, false)) {
                warning = fmt::format(
                    "The property {} was removed from the document properties, but the content control bound to "
                    "it in {} still shows {}{}",
                    *property, run.part_name, quoted_text(text), kTextKept);
            } else {
                warning = fmt::format("The content control bound to the removed property {} in {} shows {}{}",
                                      *property, run.part_name, quoted_text(text), kTextKept);
            }
        } else if (run.custom_xml_removed) {
            warning = fmt::format("The content control bound to the removed custom XML in {} shows {}{}", run.part_name,
                                  quoted_text(text), kTextKept);
        } else {
            return;
        }
        if (std::find(run.binding_warnings.begin(), run.binding_warnings.end(), warning) == run.binding_warnings.end())
            run.binding_warnings.push_back(std::move(warning));
    });
}

// The document properties that fields show, by the field's kind or the
// name DOCPROPERTY and INFO give (lower-cased, without blanks), with the
// name the report gives them; dates are shown in a form of the field's own.
struct FieldProperty {
    std::string_view key;
    std::string_view reported;
    bool date = false;
};
constexpr std::array<FieldProperty, 18> kFieldProperties = {{
    {"author", "Author"},
    {"lastsavedby", "Last modified by"},
    {"subject", "Subject"},
    {"keywords", "Tags"},
    {"comments", "Comments"},
    {"category", "Category"},
    {"manager", "Manager"},
    {"company", "Company"},
    {"template", "Template"},
    {"hyperlinkbase", "Hyperlink base"},
    {"edittime", "Total editing time (minutes)"},
    {"totaleditingtime", "Total editing time (minutes)"},
    {"createdate", "Created", true},
    {"createtime", "Created", true},
    {"savedate", "Modified", true},
    {"lastsavedtime", "Modified", true},
    {"printdate", "Last printed", true},
    {"lastprinted", "Last printed", true},
}};

std::string property_key(std::string_view name) {
    std::string key = unicode_lower(name);
    std::erase_if(key, [](char c) { return c == ' ' || c == '\t'; });
    return key;
}

// Fields that point at local files (INCLUDEPICTURE, HYPERLINK, LINK and the
// rest) are told like links; fields that show a removed property keep
// their text, which is told with the field, and the property is not
// reported as removed while the field shows its value.
void scan_fields(const XmlElement& root, std::string_view part_name, SanitizeRun& run) {
    for (const FieldSeen& field : fields_of(root)) {
        const std::vector<std::string> words = field_words(field.instruction);
        if (words.empty()) continue;
        for (std::size_t i = 1; i < words.size(); ++i)
            if (local_path_argument(words[i])) run.flagged_targets.insert(words[i]);
        const std::string result = trim_whitespace(field.result);
        const std::string kind = unicode_upper(words[0]);
        if (result.empty() || !contains_name(kPropertyFields, kind)) continue;
        const bool by_name = kind == "DOCPROPERTY" || kind == "INFO";
        if (by_name && words.size() > 1 && contains_name(kKeptProperties, unicode_lower(words[1]))) continue;
        const std::string instruction = quoted_text(collapse_whitespace(trim_whitespace(field.instruction)));
        std::string warning;
        const std::string key = property_key(by_name ? (words.size() > 1 ? words[1] : "") : words[0]);
        const auto property = std::find_if(kFieldProperties.begin(), kFieldProperties.end(),
                                           [&](const FieldProperty& p) { return p.key == key; });
        if (property != kFieldProperties.end() &&
            shows_removed_property(run, property->reported, false, result, property->date)) {
            warning = fmt::format(
                "The property {} was removed from the document properties, but the field {} in {} still shows {}{}",
                property->reported, instruction, part_name, quoted_text(result), kTextKept);
        } else if (property == kFieldProperties.end() && kind == "DOCPROPERTY" && words.size() > 1 &&
                   shows_removed_property(run, words[1], true, result, false)) {
            warning = fmt::format(
                "The custom property {} was removed with the custom properties, but the field {} in {} still shows "
                "{}{}",
                quoted_text(words[1]), instruction, part_name, quoted_text(result), kTextKept);
        } else {
            warning =
                fmt::format("The field {} in {} shows {}{}", instruction, part_name, quoted_text(result), kTextKept);
        }
        if (std::find(run.field_warnings.begin(), run.field_warnings.end(), warning) == run.field_warnings.end())
            run.field_warnings.push_back(std::move(warning));
    }
}

// A binding to the document's core or extended properties, which Word
// keeps in a store of its own.
bool binds_to_properties(const XmlElement& binding) {
    const std::string store = unicode_upper(attr(binding, "w:storeItemID").value_or(""));
    if (store == "{6C3C8BC8-F283-45AE-878A-BAB7291924A1}" || store == "{6668398D-A668-4E3E-A5EB-62B293D839F1}" ||
        store == "{55AF091B-3C7A-41E3-B477-F2FDAA23CFDA}")
        return true;
    const std::string_view xpath = attr(binding, "w:xpath").value_or("");
    const std::size_t start = xpath.find_first_not_of('/');
    if (start == std::string_view::npos) return false;
    const std::string_view first =
        sanitize_text::local_name(xpath.substr(start, xpath.find_first_of("/[", start) - start));
    return first == "coreProperties" || first == "Properties" || first == "CoverPageProperties";
}

Status clean_part(SanitizeRun& run, const std::string& name) {
    VANTOREL_ASSIGN_OR_RETURN(auto written, read_xml_part_as_written(run.package, name));
    const bool markup_changed = clean_markup(
        written, name, find_part(run.package, name)->data.find("AlternateContent") != std::string::npos, run);
    NamedPart parsed = read_names(std::move(written), name, NameSet::Word);
    XmlElement& root = parsed.root;
    const XmlElement before = root;
    const SanitizeOptions& options = run.options;
    run.part_name = name;

    // Every author's name leaves the document: those of changes accepted
    // and comments removed below as well as those replaced.
    visit_elements(root, [&](const XmlElement& element) {
        if (const auto author = attr(element, "w:author")) run.replaced_authors.emplace(*author);
    });
    if (root.name == "w:settings")
        if (const XmlElement* merge = child(root, "w:mailMerge")) {
            run.mail_merge = true;
            scan_mail_merge(*merge, run);
        }

    if (is_story_root(root.name)) {
        run.report.tracked_changes += count_named(kRevisionNames, root);
        if (options.accept_changes) resolve_revisions(root, accept_all);
    }
    if (root.name == "w:comments") run.report.comments += count_named(kComment, root);
    if (options.remove_comments) {
        if (contains_name(kCommentRoots, root.name))
            root.children.clear();
        else if (is_story_root(root.name))
            remove_comment_references(root);
    }
    if (root.name == "w15:people") reduce_people(root, run);
    if (root.name == "w:settings")
        if (auto s = clean_settings(run, root, name); !s) return s;
    if (const std::uint64_t ids = count_named(kRsidElement, root); ids != 0) {
        run.report.revision_ids += ids;
        remove_elements_named(root, kRsidElement);
    }
    tell_bound_controls(root, run);
    if (run.custom_xml_removed) {
        remove_elements_named(root, kDataBindings);
    } else if (!run.custom_xml_present) {
        // A binding to custom XML the package does not have binds to
        // nothing, and only its path and namespaces are left.
        remove_elements_if(root, [&](const XmlElement& element) {
            if (!contains_name(kDataBindings, element.name) || binds_to_properties(element)) return false;
            count_cleaned(run, "bindings to custom XML the document lacks");
            return true;
        });
    }
    clean_places(root, name, run);
    clean_structure(root, name, run);
    if (is_story_root(root.name)) clean_fields(root, name, run);
    clean_stories(root, name, run);
    if (!run.printer_settings.empty()) remove_elements_named(root, kPrinterSettings);
    remove_user_permissions(root, run);
    // A web extension's (add-in's) stored settings belong to whoever used it.
    if (root.name == "we:webextension")
        if (XmlElement* properties = child(root, "we:properties"); properties && !properties->children.empty()) {
            properties->children.clear();
            ++run.add_in_settings_removed;
        }
    walk_elements(root, [&](XmlElement& element) { scrub_element(element, run); });
    if (is_story_root(root.name)) scan_fields(root, name, run);
    std::vector<const XmlElement*> formulas;
    descendants_named(static_cast<const XmlElement&>(root), "c:f", formulas);
    for (const XmlElement* formula : formulas)
        if (auto path = chart_formula_path(element_text(*formula))) run.flagged_targets.insert(std::move(*path));
    if (root == before && !markup_changed) return {};
    if (auto s = restore_names(root, parsed); !s) return s;
    write_xml_part(run.package, name, root);
    return {};
}

Status scan_links(SanitizeRun& run) {
    for (const Part& part : run.package.parts) {
        if (!std::string_view(part.name).ends_with(".rels")) continue;
        VANTOREL_ASSIGN_OR_RETURN(auto rels, read_named_part(run.package, part.name, NameSet::Relationships));
        const std::vector<Relationship> relationships = parse_relationships(rels.root.children);
        for (const Relationship& relationship : relationships)
            if (relationship.external && local_or_network_target(relationship.target))
                run.flagged_targets.insert(relationship.target);
        tell_personal_links(run, relationship_source(part.name), relationships);
    }
    return {};
}

Status add_warnings(SanitizeRun& run) {
    SanitizeReport& report = run.report;
    const SanitizeOptions& options = run.options;
    auto& warnings = report.warnings;
    const std::string author = quoted_text(options.author);
    if (run.signature_removed) warnings.emplace_back("Removed the digital signature.");
    for (const std::string& part : run.printer_settings)
        warnings.push_back(
            fmt::format("Removed the printer settings {}, which name a printer and may name a user.", part));
    for (const std::string& part : run.thumbnails)
        warnings.push_back(
            fmt::format("Removed the thumbnail {}, a picture of the first page as it was last saved.", part));
    for (const std::string& part : run.labels)
        warnings.push_back(
            fmt::format("Removed the sensitivity label {}, whose ids name the organisation that set it.", part));
    for (const std::string& part : run.unreferenced)
        warnings.push_back(fmt::format("Removed the part {}, which nothing in the document refers to.", part));
    if (report.tracked_changes != 0 && !options.accept_changes)
        warnings.push_back(
            fmt::format("{} tracked change(s) are kept, now by {}; the text they delete is still in the document.",
                        report.tracked_changes, author));
    if (report.comments != 0 && !options.remove_comments)
        warnings.push_back(fmt::format("{} comment(s) are kept, now by {}; their text may still name people.",
                                       report.comments, author));
    if (run.hidden_runs != 0)
        warnings.push_back(fmt::format(
            "{} run(s) of hidden text remain; Word does not show them but they are in the document.", run.hidden_runs));
    for (const std::string& warning : run.hidden_text_warnings) warnings.push_back(warning);
    const auto embedded = std::count_if(run.package.parts.begin(), run.package.parts.end(), [](const Part& part) {
        return std::string_view(part.name).starts_with("word/embeddings/");
    });
    if (embedded != 0)
        warnings.push_back(fmt::format("{} embedded file(s) (word/embeddings/) keep their own metadata.", embedded));
    for (std::string& warning : kept_document_warnings(run.package)) warnings.push_back(std::move(warning));
    for (const auto& [name, bytes] : run.unexamined_images)
        warnings.push_back(
            fmt::format("{} holds {} byte(s) after its pictures that could not be examined; they may carry metadata.",
                        name, bytes));
    for (const std::string& warning : run.picture_warnings) warnings.push_back(warning);
    if (auto s = scan_links(run); !s) return s;
    for (const std::string& target : run.flagged_targets)
        warnings.push_back(
            fmt::format("A link points to a local or network path, which may name a user or server: {}", target));
    for (const std::string& warning : run.link_warnings) warnings.push_back(warning);
    if (run.mail_merge)
        warnings.emplace_back("The mail merge settings are kept; their data source path may name a user or server.");
    for (const std::string& warning : run.field_warnings) warnings.push_back(warning);
    for (const std::string& warning : run.binding_warnings) warnings.push_back(warning);
    for (const std::string& warning : run.description_warnings) warnings.push_back(warning);
    if (run.permissions_removed != 0)
        warnings.push_back(
            fmt::format("Removed {} editing permission(s) given to a named user.", run.permissions_removed));
    if (run.add_in_settings_removed != 0)
        warnings.push_back(fmt::format("Removed the stored settings of {} add-in(s), which may name their user.",
                                       run.add_in_settings_removed));
    if (run.vml_removed != 0)
        warnings.push_back(
            fmt::format("Removed {} title(s) and stored copies (o:gfxdata) of VML shapes, which Word does not show.",
                        run.vml_removed));
    if (run.drawing_names_replaced != 0)
        warnings.push_back(
            fmt::format("Renamed {} picture(s) or shape(s) whose names, which Word shows only in its "
                        "selection pane, were not of Word's kind and may name a file or a person.",
                        run.drawing_names_replaced));
    if (run.ids_renumbered != 0)
        warnings.push_back(
            fmt::format("Renumbered {} paragraph, comment, list and drawing id(s), which would link "
                        "this copy to its original.",
                        run.ids_renumbered));
    for (const std::string& warning : run.comment_warnings) warnings.push_back(warning);
    for (const std::string& warning : run.place_warnings) warnings.push_back(warning);
    for (const std::string& warning : run.unknown_warnings) warnings.push_back(warning);
    for (std::string& warning : removal_warnings(run)) warnings.push_back(std::move(warning));
    for (const Part& part : run.package.parts) {
        const std::string lower = unicode_lower(part.name);
        if (lower.ends_with(".odttf") || lower.ends_with(".fntdata") || lower.starts_with("word/fonts/"))
            warnings.push_back(
                fmt::format("The embedded font {} is kept with the names inside it (its family, maker "
                            "and copyright), which may name a person or an organisation.",
                            part.name));
    }
    if (run.help_texts_removed != 0)
        warnings.push_back(
            fmt::format("Removed {} link tooltip(s) and form-field help text(s), which readers see only "
                        "when they point at them; they may name people.",
                        run.help_texts_removed));
    if (run.picture_sources_removed != 0)
        warnings.push_back(
            fmt::format("Removed {} path(s) of the files pictures were inserted from (o:href), which "
                        "may name a user or server.",
                        run.picture_sources_removed));
    if (run.customer_data_removed != 0)
        warnings.push_back(
            fmt::format("Removed {} customer data part(s) (word/customData/), which add-ins keep about "
                        "the document and which may name people.",
                        run.customer_data_removed));
    if (!run.renamed_media.empty()) count_cleaned(run, "picture file names", run.renamed_media.size());
    if (!run.names_cleaned.empty()) {
        std::string list;
        for (const auto& [kind, count] : run.names_cleaned)
            list += fmt::format("{}{} {}", list.empty() ? "" : ", ", count, kind);
        warnings.push_back(fmt::format("Removed or renamed what no reader sees and what may name people: {}.", list));
    }
    return {};
}

}  // namespace

Result<CleanedPackage> clean_package(const Package& package, const SanitizeOptions& options) {
    VANTOREL_TRY(require_word_document(package, "sanitize"));
    if (is_blank_text(options.author)) return fail("the replacement author name may not be empty");

    SanitizeRun run{.options = options, .package = package};
    run.initials = sanitize_text::initials(options.author);

    run.custom_xml_present = std::any_of(package.parts.begin(), package.parts.end(), [](const Part& part) {
        return starts_with_ignoring_case(part.name, "customXml/");
    });
    for (Status (*step)(SanitizeRun&) :
         {remove_custom_xml, remove_custom_properties, clean_core_properties, clean_extended_properties,
          remove_signatures, remove_printer_settings, remove_thumbnails, remove_labels, remove_unreferenced_parts,
          remove_customer_data, rename_media_parts, survey_parts})
        VANTOREL_TRY(step(run));

    for (const std::string& name : document_xml_parts(run.package)) VANTOREL_TRY(clean_part(run, name));
    for (Status (*step)(SanitizeRun&) : {judge_relationships, renumber_relationship_ids, clean_content_types})
        VANTOREL_TRY(step(run));

    clean_svg_pictures(run);
    VANTOREL_TRY(remove_xml_comments(run));
    VANTOREL_TRY(strip_image_metadata(run));
    // SVG pictures and the others, in package order.
    std::vector<std::string> cleaned;
    const std::vector<std::string>& listed = run.report.image_metadata;
    for (const Part& part : run.package.parts)
        if (std::find(listed.begin(), listed.end(), part.name) != listed.end()) cleaned.push_back(part.name);
    run.report.image_metadata = std::move(cleaned);

    for (const std::string& author : run.replaced_authors)
        if (author != options.author) run.report.authors_replaced.push_back(author);
    run.report.tracked_changes_accepted = options.accept_changes;
    run.report.comments_removed = options.remove_comments;
    VANTOREL_TRY(add_warnings(run));
    // No editor opens a package without its relationships; a package read
    // by its names is given them once it is cleaned.
    add_missing_root_relationships(run.package);
    return CleanedPackage{std::move(run.package), std::move(run.report)};
}

Result<SanitizedPackage> sanitize_package(const Package& package, const SanitizeOptions& options) {
    Result<CleanedPackage> cleaned = clean_package(package, options);
    if (!cleaned) return fail(std::move(cleaned.error()));
    return final_check(cleaned->package, std::move(cleaned->report), options);
}

}  // namespace vantorel
