/*
 * Turns a redline and a set of declined change indices into a document without tracked changes,
 * then stores it as a project version. Decisions travel as XML attributes: stories are stamped
 * with change numbers, the declined numbers become decline marks, and the resolver asks a decider
 * that reads those marks. Unreferenced notes are dropped only after the stories are resolved, and
 * the parts are written back last. prepare_working_copy runs the whole path;
 * add_working_copy_version only records a file already written.
 */
#include "outputs/turn/working_copy.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "office/revisions/revisions.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/utf8.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

// Takes the change marks off every element and puts the decline mark on the
// tracked changes whose nearest numbered element at or above them is declined.
void mark_declines(XmlElement& root, const DeclinedSet& declined) {
    // Pushed on entry and popped on leaving, so back() is the parent's flag while an element is
    // being entered.
    std::vector<bool> open;  // whether each element gone into is declined
    walk(
        root,
        [&](XmlElement& element) {
            // An element without a number takes its parent's decision, and a number replaces it
            // both ways: inside declined change 4, an element numbered 7 is declined only if 7 is
            // in the set too. A part mark wins over a row mark.
            bool flag = !open.empty() && open.back();
            if (auto part = change_mark(element, part_mark_attribute))
                flag = declined.contains(*part);
            else if (auto row = change_mark(element, row_mark_attribute))
                flag = declined.contains(*row);
            // Removed once read, or the numbers would be written into the saved part.
            remove_attr(element, mark_change_attribute);
            remove_attr(element, part_mark_attribute);
            remove_attr(element, row_mark_attribute);
            if (flag && revision_element_kind(element.name)) set_attr(element, decline_attribute, "1");
            open.push_back(flag);
            return WalkStep::Into;
        },
        [&](XmlElement&) { open.pop_back(); });
}

bool has_tracked_change(const XmlElement& root) {
    bool found = false;
    walk_revision_elements(root, [&](const XmlElement&) { found = true; });
    return found || revision_element_kind(root.name);
}

// Drops the notes that the resolved body no longer refers to; separators and
// other typed notes stay.
void drop_unreferenced_notes(StoryXml& notes, const XmlElement& body) {
    const bool endnotes = notes.source.kind == StoryKind::Endnotes;
    const std::string_view note_name = endnotes ? "w:endnote" : "w:footnote";
    std::vector<const XmlElement*> references;
    descendants_named(body, endnotes ? "w:endnoteReference" : "w:footnoteReference", references);
    std::set<std::string, std::less<>> referenced;
    for (const XmlElement* reference : references)
        if (auto id = attr(*reference, "w:id")) referenced.emplace(*id);
    // With notes 1, 2 and 3 and references to 1 and 3 only, note 2 goes. A note without an id
    // cannot be referred to and goes as well.
    std::erase_if(notes.root.children, [&](const XmlNode& node) {
        const XmlElement* note = node.as_element();
        if (!note || note->name != note_name || attr(*note, "w:type")) return false;
        const std::optional<std::string_view> id = attr(*note, "w:id");
        return !id || !referenced.contains(*id);
    });
}

}  // namespace

Result<WorkingCopy> resolve_tracked_changes(const Package& redline, const DeclinedSet& declined) {
    VANTOREL_TRY(require_word_document(redline, "A working copy"));
    WorkingCopy copy;
    // stamp_turn_marks expects a package already cleaned; this same copy later receives the
    // resolved parts.
    copy.package = without_turn_marks(redline);
    VANTOREL_ASSIGN_OR_RETURN(auto walk, stamp_turn_marks(copy.package));
    copy.total = walk.change_count;
    // Indices count from 0 but the message from 1: with 5 changes, index 5 fails as change 6.
    for (std::size_t index : declined) {
        if (index >= walk.change_count)
            return fail(
                fmt::format("there is no change {}: the comparison has {} changes", index + 1, walk.change_count));
    }
    // The caller's set need not be closed. Declining only index 2 of a group {2, 5} declines both,
    // and the count reported is then 2.
    DeclinedSet closed = declined;
    close_over_groups(closed, linked_groups(walk));
    copy.declined = closed.size();

    const RevisionDecider decider = [](const XmlElement& element) {
        return attr(element, decline_attribute).has_value();
    };
    // Marking must come before resolving, since the decider sees only the element. The test
    // afterwards refuses a story that still holds a revision element, so no half-resolved copy is
    // returned.
    for (StoryXml& story : walk.stories) {
        mark_declines(story.root, closed);
        resolve_revisions(story.root, decider);
        if (has_tracked_change(story.root))
            return fail(fmt::format("a tracked change could not be resolved in {}", story.source.part));
    }
    // A separate pass, because the body's references are final only once it is resolved: one
    // inside a declined insertion is gone by now, and its note must follow. Without a body story
    // no note is dropped.
    const auto body = std::find_if(walk.stories.begin(), walk.stories.end(),
                                   [](const StoryXml& story) { return story.source.kind == StoryKind::Body; });
    if (body != walk.stories.end()) {
        for (StoryXml& story : walk.stories)
            if (story.source.kind == StoryKind::Footnotes || story.source.kind == StoryKind::Endnotes)
                drop_unreferenced_notes(story, body->root);
    }
    // Until here the package still held the redline's XML for these parts.
    for (const StoryXml& story : walk.stories) write_xml_part(copy.package, story.source.part, story.root);
    return copy;
}

std::string working_copy_name(const std::filesystem::path& draft) {
    const std::string name = lossy_utf8(draft.filename().string());
    std::string stem = name == ".." ? name : file_stem(name);
    if (stem.empty()) stem = "Draft";
    return fmt::format("{} - working copy.docx", stem);
}

namespace {

// Shared by both ways of recording, so their notes read alike: 5 changes with 2 declined end in "2
// of 5 changes declined."
std::string working_copy_note(const Project& project, std::size_t document, std::size_t draft, std::uint64_t total,
                              std::uint64_t declined) {
    return fmt::format("Made from {}: {}.", version_display_name(project, document, draft),
                       decline_summary(total, declined));
}

}  // namespace

Result<PreparedWorkingCopy> prepare_working_copy(Project& project, std::size_t document, std::size_t draft,
                                                 const Package& redline, const DeclinedSet& declined) {
    auto copy = resolve_tracked_changes(redline, declined);
    if (!copy) return fail(std::move(copy.error()));
    const std::string name = working_copy_name(version_path(project, document, draft));
    // Used only for its folder, which must exist before the file is written; the file's path is
    // worked out again in the callback below.
    const std::filesystem::path folder = new_file_path_in_document(project, document, name).parent_path();
    // A bare file name has no parent folder to create.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return fail(Error(error.message()).context(fmt::format("cannot create {}", display_path(folder))));
    }
    // Packed before the project is locked, so a packing failure leaves no file written and nothing
    // recorded.
    VANTOREL_ASSIGN_OR_RETURN(auto bytes, package_bytes(copy->package));
    const std::string note = working_copy_note(project, document, draft, copy->total, copy->declined);
    // The copy is written whole under a hidden name, recorded, and only then
    // given its free name, all under one hold of the project's lock: a copy
    // in the document's folder that the project does not record would be
    // picked up as a version of its own by the next scan, and a turn running
    // beside this one chooses its name once this one's is taken.
    auto written = write_and_commit_working_copy(
        project, document,
        [&](const Project& current) -> Result<PendingFile> {
            const std::filesystem::path path = new_file_path_in_document(current, document, name);
            Result<PendingFile> pending = write_pending_file(path, bytes);
            if (!pending) return fail(write_context(fail(std::move(pending.error())), path).error());
            return pending;
        },
        note);
    if (!written) return fail(std::move(written.error()));
    return PreparedWorkingCopy{written->path, written->version, copy->total, copy->declined};
}

// Writes no file and does not check the counts, which go straight into the note; `declined` should
// be the count after closing over the groups, as in WorkingCopy.
Result<std::size_t> add_working_copy_version(Project& project, std::size_t document, std::size_t draft,
                                             const std::filesystem::path& written, std::uint64_t total,
                                             std::uint64_t declined) {
    return commit_working_copy(project, document, written.string(),
                               working_copy_note(project, document, draft, total, declined));
}

}  // namespace vantorel
