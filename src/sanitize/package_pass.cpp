// sanitize_package: the metadata steps, the pass over the "word/" parts, the
// image pass, the warnings and the final check.

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "redline/runs.h"
#include "rels/rels.h"
#include "revisions/revisions.h"
#include "sanitize/check.h"
#include "sanitize/images.h"
#include "sanitize/steps.h"
#include "sanitize/text.h"

namespace vantorel {
namespace {

// Roots of the parts that hold comments or data about them. clean_part empties such a root but
// keeps the part, so the links and content types that name it still have a target.
constexpr std::array<std::string_view, 4> kCommentRoots = {"w:comments", "w15:commentsEx", "w16cid:commentsIds",
                                                           "w16cex:commentsExtensible"};
// Only parts with these roots are searched for hidden runs; the total feeds one warning.
constexpr std::array<std::string_view, 3> kHiddenTextRoots = {"w:document", "w:hdr", "w:ftr"};
// Both elements tie a content control to a custom XML part, so clean_part drops them once the
// custom XML has been removed.
constexpr std::array<std::string_view, 2> kDataBindings = {"w:dataBinding", "w15:dataBinding"};
// These are compared with text already in lower case, so a new entry must be lower case and
// include its dot.
constexpr std::array<std::string_view, 12> kFileEndings = {".jpg",  ".jpeg", ".png", ".gif", ".bmp",  ".tif",
                                                           ".tiff", ".emf",  ".wmf", ".svg", ".heic", ".webp"};
constexpr std::array<std::string_view, 1> kComment = {"w:comment"};
// A style's editing-session id ("w:style/w:rsid") is one of the settings'
// "w:rsids" entries, which go.
constexpr std::array<std::string_view, 1> kRsidElement = {"w:rsid"};

// Works on a trimmed, lower-case copy. A backslash anywhere or a leading "file:" is enough;
// otherwise the end must match a picture ending. So " Photo.JPG " becomes "photo.jpg" and counts,
// while "A red barn" does not, and a forward slash alone proves nothing.
bool looks_like_file_name(std::string_view value) {
    const std::string text = unicode_lower(trim_whitespace(value));
    if (text.empty()) return false;
    if (text.find('\\') != std::string::npos || text.starts_with("file:")) return true;
    return std::any_of(kFileEndings.begin(), kFileEndings.end(),
                       [&](std::string_view end) { return text.ends_with(end); });
}

// Authors, dates, initials, editing-session ids and file names in picture
// descriptions of one element; only its attributes change.
void scrub_element(XmlElement& element, SanitizeRun& run) {
    // The old name has to be recorded before set_attr overwrites it. The replacement name itself
    // may land in the set as well; sanitize_package leaves it out when it fills the report.
    if (auto author = attr(element, "w:author")) {
        run.replaced_authors.emplace(*author);
        set_attr(element, "w:author", run.options.author);
        if (attr(element, "w:date")) remove_attr(element, "w:date");
    }
    if (attr(element, "w:initials")) set_attr(element, "w:initials", run.initials);
    // The prefix test catches the whole w:rsid family, such as w:rsidR and w:rsidRPr, and the
    // suffix test catches dateUtc under whatever prefix it has. Each erased attribute counts once,
    // so an element with w:rsidR and w:rsidP adds 2.
    const auto removed = std::erase_if(element.attributes, [](const XmlAttribute& a) {
        return a.name.starts_with("w:rsid") || a.name.ends_with(":dateUtc");
    });
    run.report.revision_ids += removed;
    if (element.name == "wp:docPr" || element.name == "pic:cNvPr") {
        // Real descriptions stay, since they serve as alternative text; only values that look like
        // file names go. The two attributes are judged separately, so one picture can add 2 to the
        // count.
        for (std::string_view name : {"descr", "title"}) {
            const auto value = attr(element, name);
            if (!value || !looks_like_file_name(*value)) continue;
            remove_attr(element, name);
            ++run.report.image_file_names;
        }
    }
}

// True for a run with at least one w:commentReference and otherwise nothing but w:rPr; nodes that
// are not elements are ignored. A run that is empty or holds only w:rPr gives false, so it is not
// mistaken for a comment marker and stays in the document.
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

// Walks the tree with its own stack, so deep nesting does not use up the call stack. Each
// element's child list is edited first and pointers to the remaining children are taken
// afterwards; the other order would leave pointers to moved or erased nodes.
void remove_comment_references(XmlElement& element) {
    std::vector<XmlElement*> pending{&element};
    while (!pending.empty()) {
        XmlElement& current = *pending.back();
        pending.pop_back();
        // A run that only carries the marker goes as a whole, so no empty run is left behind.
        std::erase_if(current.children, [](const XmlNode& node) {
            const XmlElement* e = node.as_element();
            if (!e) return false;
            if (e->name == "w:commentRangeStart" || e->name == "w:commentRangeEnd") return true;
            return e->name == "w:r" && only_reference_run(*e);
        });
        // Handles the runs kept above. A run with w:t and a w:commentReference survives in its
        // parent, then loses just the reference when it is itself taken from the stack.
        remove_children_named(current.children, "w:commentReference");
        for (XmlNode& node : current.children)
            if (XmlElement* e = node.as_element()) pending.push_back(e);
    }
}

namespace {

// The people list keeps one person, the replacement author.
void reduce_people(XmlElement& root, SanitizeRun& run) {
    // These point into the tree, so the names are read from them before the removal below makes
    // them stale. With no person listed the part is left as it is, and no replacement person is
    // added.
    std::vector<const XmlElement*> persons;
    descendants_named(static_cast<const XmlElement&>(root), "w15:person", persons);
    if (persons.empty()) return;
    for (const XmlElement* person : persons)
        if (auto author = attr(*person, "w15:author")) run.replaced_authors.emplace(*author);
    remove_children_named(root.children, "w15:person");
    root.children.emplace_back(with_attr(new_element("w15:person"), "w15:author", run.options.author));
}

// A run counts when its own w:rPr has a w:vanish child; styles are not consulted. It only counts,
// and the hidden text itself is kept.
std::uint64_t hidden_runs(const XmlElement& root) {
    std::vector<const XmlElement*> runs;
    descendants_named(root, "w:r", runs);
    return static_cast<std::uint64_t>(std::count_if(runs.begin(), runs.end(), [](const XmlElement* r) {
        const XmlElement* properties = child(*r, "w:rPr");
        return properties != nullptr && has_child(*properties, "w:vanish");
    }));
}

// Cleans one part in memory and writes it back. The prefix check comes first because the later
// steps match names by their prefix. The copy in "before" must be taken ahead of the first edit,
// as write_back is given both trees.
Status clean_part(SanitizeRun& run, const std::string& name) {
    auto parsed = read_xml_part(run.package, name);
    if (!parsed) return fail(std::move(parsed.error()));
    XmlElement& root = *parsed;
    if (auto s = require_word_prefixes(root, name); !s) return s;
    const XmlElement before = root;
    const SanitizeOptions& options = run.options;

    // The count has to come before the changes are resolved, because accepting them removes the
    // marks being counted. The comment count below precedes the clearing of the root for the same
    // reason.
    if (is_story_root(root.name)) {
        run.report.tracked_changes += count_named(kRevisionNames, root);
        if (options.accept_changes) resolve_revisions(root, accept_all);
    }
    if (root.name == "w:comments") run.report.comments += count_named(kComment, root);
    // Both halves are needed: the comment parts lose their content and the story parts lose the
    // markers, so no marker is left that refers to a removed comment.
    if (options.remove_comments) {
        if (contains_name(kCommentRoots, root.name))
            root.children.clear();
        else if (is_story_root(root.name))
            remove_comment_references(root);
    }
    if (root.name == "w15:people") reduce_people(root, run);
    if (root.name == "w:settings")
        if (auto s = clean_settings(run, root, name); !s) return s;
    // These are elements, which the attribute test in scrub_element does not reach; both add to
    // the same total.
    if (const std::uint64_t ids = count_named(kRsidElement, root); ids != 0) {
        run.report.revision_ids += ids;
        remove_elements_named(root, kRsidElement);
    }
    // The flag is read here, so the step that sets it has to run before the pass over the parts.
    if (run.custom_xml_removed) remove_elements_named(root, kDataBindings);
    // Runs after the removals and so sees only what is kept: an author named only on a deleted
    // w:comment is not recorded by this walk.
    walk_elements(root, [&](XmlElement& element) { scrub_element(element, run); });
    if (contains_name(kHiddenTextRoots, root.name)) run.hidden_runs += hidden_runs(root);
    write_back(run.package, name, root, before);
    return {};
}

// A link to a file: address, a network share or a drive path.
bool local_or_network_target(std::string_view target) {
    // Accepts three forms after trimming: "file:" in any case, a leading double backslash, and a
    // letter followed by a colon. "C:\a" matches; "mailto:x" does not, as its second character is
    // no colon.
    const std::string t = trim_whitespace(target);
    if (unicode_lower(t).starts_with("file:")) return true;
    if (t.starts_with("\\\\")) return true;
    // Counts characters, not bytes. At least three are required, so a bare "C:" is not a path, and
    // the same test guarantees that t[0] and t[1] exist.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < t.size(); i += utf8_next(t, i).length) ++characters;
    const auto ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return characters >= 3 && ascii_letter(t[0]) && t[1] == ':';
}

// Looks at the relationship parts of the whole package, not only those under "word/". Only
// external targets are judged. Links are collected for add_warnings and stay unchanged in the
// package.
Status scan_links(SanitizeRun& run) {
    for (const Part& part : run.package.parts) {
        if (!std::string_view(part.name).ends_with(".rels")) continue;
        auto root = read_xml_part(run.package, part.name);
        if (!root) return fail(std::move(root.error()));
        if (auto s = require_relationship_prefixes(*root, part.name); !s) return s;
        for (const Relationship& relationship : parse_relationships(root->children))
            if (relationship.external && local_or_network_target(relationship.target))
                run.flagged_targets.insert(relationship.target);
    }
    return {};
}

// Reports what the options or the format leave in place. It depends on counts gathered by
// clean_part and on the image pass, so it has to follow both.
Status add_warnings(SanitizeRun& run) {
    SanitizeReport& report = run.report;
    const SanitizeOptions& options = run.options;
    auto& warnings = report.warnings;
    const std::string author = quoted_text(options.author);
    // The count alone does not warn. With 3 changes and accept_changes set, the report still says
    // 3 but nothing is kept, so there is no warning.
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
    const auto embedded = std::count_if(run.package.parts.begin(), run.package.parts.end(), [](const Part& part) {
        return std::string_view(part.name).starts_with("word/embeddings/");
    });
    if (embedded != 0)
        warnings.push_back(fmt::format("{} embedded file(s) (word/embeddings/) keep their own metadata.", embedded));
    for (const auto& [name, bytes] : run.unexamined_images)
        warnings.push_back(
            fmt::format("{} holds {} byte(s) after its pictures that could not be examined; they may carry metadata.",
                        name, bytes));
    if (auto s = scan_links(run); !s) return s;
    for (const std::string& target : run.flagged_targets)
        warnings.push_back(
            fmt::format("A link points to a local or network path, which may name a user or server: {}", target));
    // Read from the package again, so the test sees the settings as clean_part left them.
    if (has_part(run.package, "word/settings.xml")) {
        auto settings = read_xml_part(run.package, "word/settings.xml");
        if (!settings) return fail(std::move(settings.error()));
        if (has_child(*settings, "w:mailMerge"))
            warnings.emplace_back(
                "The mail merge settings are kept; their data source path may name a user or server.");
    }
    return {};
}

}  // namespace

// Works on its own copy of the package, so the caller's stays unchanged, and returns at the first
// failure. The order matters: package-wide metadata, then the "word/" parts, images, warnings and
// the final check.
Result<SanitizedPackage> sanitize_package(const Package& package, const SanitizeOptions& options) {
    if (auto s = require_word_document(package, "sanitize"); !s) return fail(std::move(s.error()));
    // This name is written over each w:author found and the initials are derived from it, so a
    // blank one is refused before any work.
    if (is_blank_text(options.author)) return fail("the replacement author name may not be empty");

    SanitizeRun run{.options = options, .package = package};
    run.initials = sanitize_text::initials(options.author);

    for (Status (*step)(SanitizeRun&) :
         {remove_custom_xml, remove_custom_properties, clean_core_properties, clean_extended_properties})
        if (auto s = step(run); !s) return fail(std::move(s.error()));

    // Names are copied out first because clean_part changes the package while the loop runs.
    // "word/theme/theme1.xml" is taken; "word/_rels/document.xml.rels" is not, because of its
    // ending.
    std::vector<std::string> names;
    for (const Part& part : run.package.parts)
        if (std::string_view(part.name).starts_with("word/") && std::string_view(part.name).ends_with(".xml"))
            names.push_back(part.name);
    for (const std::string& name : names)
        if (auto s = clean_part(run, name); !s) return fail(std::move(s.error()));

    strip_image_metadata(run);

    for (const std::string& author : run.replaced_authors)
        if (author != options.author) run.report.authors_replaced.push_back(author);
    // These two record the options chosen, so they can be true even when the matching count is 0.
    run.report.tracked_changes_accepted = options.accept_changes;
    run.report.comments_removed = options.remove_comments;
    if (auto s = add_warnings(run); !s) return fail(std::move(s.error()));

    // The report is moved away here, so anything it should contain has to be filled in above.
    return final_check(run.package, std::move(run.report), options);
}

}  // namespace vantorel
