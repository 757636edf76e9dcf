/*
 * Decides what the two document slots can be used for, and puts each refusal into words. A
 * comparison needs two existing, different files, while a lone review needs exactly one filled
 * slot; both yield a CompareRequest. The test for one file under two spellings guards the slots
 * and later the save target. Dropped paths and launch documents are sorted by names_project, so
 * that projects stay out of the slots. No state is kept between calls: an answer holds for the
 * moment the files were looked at.
 */
#include "ui/window/compare_job/slot_checks.h"

#include <fmt/format.h>

#include <system_error>

#include "engine/redline/options.h"
#include "office/package/package.h"
#include "records/project/project.h"
#include "support/base/file.h"
#include "support/base/paths.h"

namespace vantorel {

namespace fs = std::filesystem;

DocumentKindByName kind_from_extension(const fs::path& path) {
    const std::optional<DocumentKind> named = document_kind_by_name(path);
    if (!named) return DocumentKindByName::Unknown;
    return *named == DocumentKind::Word ? DocumentKindByName::Word : DocumentKindByName::PowerPoint;
}

bool same_slot_file(const fs::path& a, const fs::path& b) { return same_path_text(a, b) || same_file(a, b); }

std::variant<CompareRequest, SlotRefusal> comparison_request(const std::optional<fs::path>& original,
                                                             const std::optional<fs::path>& revised,
                                                             const std::string& author, bool track_formatting,
                                                             const std::string& now) {
    using Kind = SlotRefusal::Kind;
    // Both slots are tested for a path before either is dereferenced below, so an empty slot is
    // reported ahead of a missing file in the other.
    if (!original) return SlotRefusal{Kind::OriginalMissing};
    if (!revised) return SlotRefusal{Kind::RevisedMissing};
    if (!is_existing_file(*original, FileLinks::Refused)) return SlotRefusal{Kind::NotFound, Slot::Original, *original};
    if (!is_existing_file(*revised, FileLinks::Refused)) return SlotRefusal{Kind::NotFound, Slot::Revised, *revised};
    if (same_slot_file(*original, *revised)) return SlotRefusal{Kind::SameFile};
    const DocumentKindByName a = kind_from_extension(*original);
    const DocumentKindByName b = kind_from_extension(*revised);
    // Only two known kinds that differ are refused: a.docx with b.pptx stops here, while a.docx
    // with a file of unknown extension goes through.
    if (a != DocumentKindByName::Unknown && b != DocumentKindByName::Unknown && a != b)
        return SlotRefusal{Kind::MixedKinds};
    return CompareRequest{*original, *revised, author, now, track_formatting, false};
}

std::string slot_validation_message(const SlotRefusal& refusal) {
    switch (refusal.kind) {
    case SlotRefusal::Kind::OriginalMissing: return "Choose the original document.";
    case SlotRefusal::Kind::RevisedMissing: return "Choose the revised document.";
    case SlotRefusal::Kind::NotFound:
        return fmt::format("{} not found: {}", refusal.slot == Slot::Original ? "Original" : "Revised",
                           display_path(refusal.path));
    case SlotRefusal::Kind::SameFile: return "The original and the revised document are the same file.";
    case SlotRefusal::Kind::MixedKinds:
        return "Compare two Word documents or two PowerPoint presentations, not one of each.";
    case SlotRefusal::Kind::WouldOverwrite: return "The redline would overwrite one of the documents.";
    case SlotRefusal::Kind::OutputFolderMissing:
        return fmt::format("Output folder does not exist: {}", display_path(refusal.path));
    }
    return {};
}

std::optional<CompareRequest> lone_document(const std::optional<fs::path>& original,
                                            const std::optional<fs::path>& revised, const std::string& now) {
    if (original.has_value() == revised.has_value()) return std::nullopt;
    const fs::path& path = original ? *original : *revised;
    if (!is_existing_file(path, FileLinks::Refused) || kind_from_extension(path) != DocumentKindByName::Word)
        return std::nullopt;
    // The one path fills both fields, so code reading either gets the document; the last true is
    // review_alone, which tells this request from a comparison.
    return CompareRequest{path, path, author_or_default(std::nullopt), now, true, true};
}

std::optional<SlotRefusal> check_save_target(const CompareRequest& request, const fs::path& target) {
    // Text alone misses a symbolic link, ".." or a hard link to a compared
    // document, and the write would destroy it.
    if (same_slot_file(target, request.original) || same_slot_file(target, request.revised))
        return SlotRefusal{SlotRefusal::Kind::WouldOverwrite};
    const fs::path folder = target.parent_path();
    // A bare name such as out.docx has no parent path and means the current folder, so there is no
    // folder to test.
    if (folder.empty()) return std::nullopt;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A status that cannot be read counts as a missing folder; the error_code overload reports
    // such a failure instead of throwing.
    if (!error && fs::is_directory(status)) return std::nullopt;
    return SlotRefusal{SlotRefusal::Kind::OutputFolderMissing, Slot::Original, folder};
}

// The stem ends at the last dot, unless that dot is the first character: with the suffix
// "-redline", deal.v2.pptx gives deal.v2-redline.docx and .notes gives .notes-redline.docx. A path
// without a file name falls back to "document".
fs::path redline_path_for(const fs::path& revised, const std::string& suffix) {
    std::string stem = "document";
    if (revised.has_filename()) {
        const std::string name = display_path(revised.filename());
        const std::size_t dot = name.rfind('.');
        stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    fs::path result = revised;
    result.replace_filename(fs::path(fmt::format("{}{}.docx", stem, suffix)));
    return result;
}

bool names_project(const fs::path& path) {
    if (is_project_file(path)) return true;
    // A folder is never a document to compare: the matter folder it is opens its project.
    std::error_code error;
    if (!fs::is_directory(path, error)) return false;
    // A folder that cannot be listed is taken as holding no project, so split_dropped_paths passes
    // it on with the documents.
    const Result<std::vector<fs::path>> files = list_project_files(path);
    return files && !files->empty();
}

std::pair<std::vector<fs::path>, std::vector<fs::path>> split_dropped_paths(const std::vector<fs::path>& paths) {
    std::pair<std::vector<fs::path>, std::vector<fs::path>> split;
    // The conditional picks one of the two vectors itself, not a copy, so push_back lands in the
    // pair that is returned.
    for (const fs::path& path : paths) (names_project(path) ? split.first : split.second).push_back(path);
    return split;
}

std::pair<std::optional<fs::path>, std::optional<fs::path>> launch_slot_paths(const std::vector<fs::path>& documents,
                                                                              const std::optional<fs::path>& review) {
    // With a review document the launch documents are not looked at, and the second slot stays
    // empty, as lone_document requires.
    if (review) return {*review, std::nullopt};
    std::pair<std::optional<fs::path>, std::optional<fs::path>> slots;
    // Project files go to the project pane.
    for (const fs::path& document : split_dropped_paths(documents).second) {
        if (!slots.first)
            slots.first = document;
        else
            slots.second = document;
    }
    return slots;
}

}  // namespace vantorel
