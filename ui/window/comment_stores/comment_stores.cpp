/*
 * Finds a document's comment file from the chosen folder and the document's bytes, then loads it
 * or starts a store with the given tags. A project first gets its copy of the application's file,
 * so that the read that follows can find it. Given an earlier version and a comparison, that
 * version's comments are carried into the store, which is then saved at once. Failures to read or
 * save the document's own comments are put in the result beside a usable store.
 */
#include "ui/window/comment_stores/comment_stores.h"

#include <cstdlib>
#include <string_view>

#include "records/comment_store/store.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "ui/kit/prefs/data_folder.h"
#include "use_cases/comments_case/shown_comments.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> application_comments_folder() {
    if (const char* reviews = std::getenv("VANTOREL_REVIEWS_DIR")) return fs::path(reviews);
    return data_item_path("reviews");
}

std::optional<fs::path> comments_folder(const std::optional<fs::path>& project_folder) {
    if (project_folder) return project_folder;
    return application_comments_folder();
}

// Comments made on a document before it joined a project come along once,
// as its review does; the application's copy stays where it was.
void bring_into_project(const std::optional<fs::path>& project_folder, std::string_view bytes) {
    if (!project_folder) return;
    const std::optional<fs::path> application = application_comments_folder();
    if (!application) return;
    const fs::path from = comment_file_path(*application, bytes);
    const fs::path to = comment_file_path(*project_folder, bytes);
    // A failed copy is not reported; opening goes on with what the project folder holds.
    if (from != to) (void)copy_file_if_missing(to, from);
}

CommentFile new_store(const NewStoreTags& tags) {
    CommentFile store = new_comment_file();
    // Both lists are emptied so that the store starts with the caller's tags and colours alone.
    store.tags.clear();
    store.tag_colours.clear();
    for (const auto& [name, colour] : tags) intern_tag(store.tags, name);
    // Only a tag of exactly this name takes the colour: one that interning
    // respelled or refused gets none.
    for (const auto& [name, colour] : tags) set_tag_colour(store, name, colour);
    return store;
}

}  // namespace

CommentsOpened open_document_comments(const fs::path& document, const std::optional<fs::path>& project_folder,
                                      const std::optional<CarrySource>& earlier, const DisplayDocument* comparison,
                                      const NewStoreTags& tags) {
    CommentsOpened opened;
    const std::optional<fs::path> folder = comments_folder(project_folder);
    // Without a folder the store is for memory only: no location is set that a save could write
    // to.
    if (!folder) {
        opened.store = new_store(tags);
        return opened;
    }
    Result<std::string> bytes = read_file(document);
    if (!bytes) {
        opened.store = new_store(tags);
        opened.problem = bytes.error().to_string();
        return opened;
    }
    bring_into_project(project_folder, *bytes);
    Result<std::optional<CommentFile>> stored = read_comment_file(*folder, *bytes);
    opened.location = CommentsLocation{comment_file_path(*folder, *bytes), path_file_name(document), std::nullopt};
    // Three outcomes are told apart: a loaded store, a successful read that found no file, and an
    // error. Both of the latter start a new store, but only the error is recorded.
    if (stored && *stored) {
        opened.store = std::move(**stored);
    } else {
        opened.store = new_store(tags);
        if (!stored) {
            // The text is taken first, because the next line moves the error away.
            opened.problem = stored.error().to_string();
            opened.location->read_error = std::move(stored.error());
        }
    }

    if (!earlier || !comparison) return opened;
    const fs::path earlier_folder = earlier->comments_folder.value_or(*folder);
    Result<std::string> earlier_bytes = read_file(earlier->document);
    // An earlier version that cannot be read only means that nothing is carried; the document's
    // own comments are still returned.
    if (!earlier_bytes) return opened;
    bring_into_project(earlier->comments_folder, *earlier_bytes);
    const std::string earlier_name = path_file_name(earlier->document);
    const std::optional<CarryReport> carried =
        carry_into_shown(*earlier_bytes, earlier_name, earlier_folder, opened.store, *comparison);
    // With nothing carried the store is as it was opened, so the file is not written.
    if (!carried || carried->carried == 0) return opened;
    opened.carried = CarriedComments{earlier_name, *carried};
    if (!same_path_text(earlier_folder, *folder))
        opened.carried->kept_apart = CommentsKeptApart{*folder, earlier_folder, !project_folder.has_value()};
    // A file that could not be read keeps its comments: the carried ones stay in memory.
    if (opened.location->read_error) return opened;
    if (Status saved = store_comment_file(opened.location->file, opened.location->document_name, opened.store); !saved)
        opened.problem = saved.error().to_string();
    return opened;
}

}  // namespace vantorel
