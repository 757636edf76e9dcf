/*
 * Finds, reads and writes the comment file that belongs to a document. open_comment_store gathers
 * what one operation needs. Reading goes from the path to size-limited text and then to
 * load_comment_file, which rebuilds the record so that later code can rely on its tag list and
 * next_id. Saving goes through store_comment_file, which first reads what is on disk and will not
 * replace a file it cannot load. A missing file is no error in either direction: it stands for
 * having no comments yet.
 */
#include "records/comment_store/store.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/content_hash.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Result<fs::path> choose_folder(const fs::path& document, const std::optional<fs::path>& folder,
                               std::vector<std::string>& warnings) {
    // The order is the rule: a given folder wins without any search, so warnings can arise only
    // when the project lookup runs.
    if (folder) return *folder;
    if (std::optional<Project> project = find_enclosing_project(document, &warnings)) return reviews_dir(*project);
    if (std::optional<fs::path> reviews = default_reviews_dir()) return *reviews;
    return fail("no folder to keep comments in: pass one");
}

}  // namespace

fs::path comment_file_path(const fs::path& folder, std::string_view key) {
    return folder / (content_hash(key) + std::string(comment_file_suffix));
}

Result<DocumentComments> open_comment_store(const fs::path& document, const std::optional<fs::path>& folder) {
    Result<std::string> bytes = read_document_file(document);
    if (!bytes) return fail(std::move(bytes.error()));
    Result<Package> package = with_context(read_package(*bytes), fmt::format("cannot open {}", display_path(document)));
    if (!package) return fail(std::move(package.error()));
    package->source = display_path(document);
    std::vector<std::string> warnings;
    Result<fs::path> chosen = choose_folder(document, folder, warnings);
    if (!chosen) return fail(std::move(chosen.error()));
    Result<DisplayDocument> preview = read_preview(*package);
    if (!preview) return fail(std::move(preview.error()));
    CommentParagraphs paragraphs = comment_paragraphs(*preview, CommentSide::Revised);
    // The bytes serve as the key here and are moved into the result below, so this read must come
    // before the return.
    Result<std::optional<CommentFile>> stored = read_comment_file(*chosen, *bytes);
    if (!stored) return fail(std::move(stored.error()));
    return DocumentComments{document,
                            std::move(*chosen),
                            std::move(*bytes),
                            std::move(*package),
                            std::move(*preview),
                            std::move(paragraphs),
                            *stored ? std::move(**stored) : new_comment_file(),
                            std::move(warnings)};
}

namespace {

// The file at the path, none when nothing is there.
Result<std::optional<CommentFile>> read_comment_file_at(const fs::path& path) {
    std::error_code ec;
    // Only a clear "not found" counts as no file. Other trouble, such as a directory that may not
    // be entered, goes on to the read, so that it can be reported rather than taken for an empty
    // store.
    if (fs::status(path, ec).type() == fs::file_type::not_found) return std::optional<CommentFile>();
    Result<std::string> text = path_read_context(read_file(path, comment_file_limit), path);
    if (!text) return fail(std::move(text.error()));
    Result<CommentFile> file = load_comment_file(*text);
    if (!file) return fail(std::move(file.error()).context(fmt::format("cannot read {}", display_path(path))));
    return std::optional<CommentFile>(std::move(*file));
}

}  // namespace

Result<std::optional<CommentFile>> read_comment_file(const fs::path& folder, std::string_view key) {
    return read_comment_file_at(comment_file_path(folder, key));
}

Result<CommentFile> load_comment_file(std::string_view text) {
    Result<CommentFile> stored = parse_comment_file(text);
    if (!stored) return fail(std::move(stored.error()).context("not a comments file"));
    CommentFile file;
    file.next_id = 1;
    // The list's tags go in before the colours, because set_tag_colour ignores a tag the list does
    // not hold.
    for (const std::string& tag : stored->tags) intern_tag(file.tags, tag);
    for (const auto& [tag, name] : stored->tag_colours)
        if (std::optional<TagColour> colour = parse_tag_colour(name)) set_tag_colour(file, tag, colour);
    // Worked out in 64 bits, since 4294967295 + 1 would wrap to 0 in 32. A stored next_id of 3
    // beside a comment with id 7 gives 8, not 3.
    std::uint64_t next = std::max<std::uint64_t>(stored->next_id, 1);
    for (const TextComment& comment : stored->comments) {
        // Adds a tag the list lacks; the comment itself keeps its own spelling.
        for (const std::string& tag : comment.tags) intern_tag(file.tags, tag);
        next = std::max<std::uint64_t>(next, std::uint64_t{comment.id} + 1);
    }
    // An id of 4294967295 leaves no number above it; the largest one is kept.
    file.next_id = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, UINT32_MAX));
    file.comments = std::move(stored->comments);
    return file;
}

std::string comment_file_text(const CommentFile& file, std::string_view document_name, std::string_view saved) {
    // Filled field by field so that the version, name and stamp are fresh ones, whatever `file`
    // holds in those fields.
    CommentFile written;
    written.version = 1;
    written.document = std::string(document_name);
    written.saved = std::string(saved);
    written.tags = file.tags;
    written.tag_colours = file.tag_colours;
    written.next_id = file.next_id;
    written.comments = file.comments;
    return comment_file_json(written);
}

std::string save_comment_file(const CommentFile& file, std::string_view document_name) {
    return comment_file_text(file, document_name, now_utc_text());
}

Status store_comment_file(const fs::path& path, std::string_view document_name, const CommentFile& file) {
    // Comments this version could not read must outlive every save.
    if (Result<std::optional<CommentFile>> existing = read_comment_file_at(path); !existing)
        return fail(std::move(existing.error()));
    // Once the last comment is gone the file is removed, and its tags, colours and next_id go with
    // it; the next open starts from new_comment_file.
    if (!file.comments.empty()) return write_file_atomically(path, save_comment_file(file, document_name));
    std::error_code ec;
    fs::remove(path, ec);
    // Removing a file that is not there sets no error, so saving an empty list twice succeeds.
    if (ec) return fail(Error(ec.message()).context(fmt::format("cannot remove {}", display_path(path))));
    return {};
}

Status write_comment_file(const fs::path& folder, std::string_view key, std::string_view document_name,
                          const CommentFile& file) {
    return store_comment_file(comment_file_path(folder, key), document_name, file);
}

CommentFile new_comment_file() {
    CommentFile file;
    for (std::string_view tag : {"Technical", "Pricing", "Liability", "Term", "For client"}) intern_tag(file.tags, tag);
    file.next_id = 1;
    return file;
}

std::string path_file_name(const fs::path& path) { return display_path(path.filename()); }

std::optional<std::string> intern_tag(std::vector<std::string>& tags, std::string_view tag) {
    std::string collapsed = collapse_whitespace(tag);
    if (collapsed.empty()) return std::nullopt;
    // Compared in lower case but returned as listed: with "Term" in the list, " term " gives
    // "Term" and adds nothing.
    const std::string lower = unicode_lower(collapsed);
    for (const std::string& existing : tags)
        if (unicode_lower(existing) == lower) return existing;
    tags.push_back(collapsed);
    return collapsed;
}

void set_tag_colour(CommentFile& file, std::string_view tag, std::optional<TagColour> colour) {
    // Compares exact spelling, unlike intern_tag: "term" does not touch the colour of "Term".
    if (std::find(file.tags.begin(), file.tags.end(), tag) == file.tags.end()) return;
    if (colour)
        file.tag_colours[std::string(tag)] = std::string(tag_colour_name(*colour));
    else
        file.tag_colours.erase(std::string(tag));
}

}  // namespace vantorel
