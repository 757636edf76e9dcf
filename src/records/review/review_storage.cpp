/*
 * Finds the review file for a pair of documents, reads it back and writes or removes it. The
 * location functions read both documents whole and name the file by their contents; the
 * ReviewLocation they return then goes to read_stored_review and save_review. Entries are written
 * with both index and fingerprint, which load_review uses to place them again on a later
 * comparison.
 */
#include "records/review/review_storage.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/base/file.h"
#include "support/base/time.h"
#include "support/base/utf8.h"
#include "support/json/json.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string shown_file_name(const fs::path& path) { return display_path(path.filename()); }

// The part of a location that does not depend on the folder, so the documents need reading once
// even when two folders are considered.
struct PairName {
    std::string file_name;
    std::string original;
    std::string revised;
};

std::optional<PairName> pair_name(const fs::path& original, const fs::path& revised) {
    Result<std::string> original_bytes = read_file(original);
    if (!original_bytes) return std::nullopt;
    Result<std::string> revised_bytes = read_file(revised);
    if (!revised_bytes) return std::nullopt;
    // The call with two arguments selects the function that hashes file bytes, not the overload
    // here that takes a folder and two paths.
    return PairName{review_file_name(*original_bytes, *revised_bytes), shown_file_name(original),
                    shown_file_name(revised)};
}

ReviewLocation located(const fs::path& folder, const PairName& name) {
    // The read error starts empty, so save_review lets saves through until a caller sets it.
    return ReviewLocation{folder / name.file_name, name.original, name.revised, std::nullopt};
}

std::optional<fs::path> application_reviews_folder(const DataReviewsFolder& data_reviews) {
    if (const char* folder = std::getenv("VANTOREL_REVIEWS_DIR")) return fs::path(folder);
    // An empty function counts as having no data folder; calling it would throw.
    if (data_reviews) return data_reviews();
    return std::nullopt;
}

}  // namespace

std::optional<ReviewLocation> review_file_name(const fs::path& folder, const fs::path& original,
                                               const fs::path& revised) {
    std::optional<PairName> name = pair_name(original, revised);
    if (!name) return std::nullopt;
    return located(folder, *name);
}

std::optional<ReviewLocation> review_file_path(const fs::path& original, const fs::path& revised,
                                               const DataReviewsFolder& data_reviews) {
    std::optional<fs::path> folder = application_reviews_folder(data_reviews);
    if (!folder) return std::nullopt;
    return review_file_name(*folder, original, revised);
}

std::optional<ReviewLocation> comparison_review_location(const fs::path& original, const fs::path& revised,
                                                         const std::optional<fs::path>& project_reviews,
                                                         const DataReviewsFolder& data_reviews) {
    // Comes before either folder is looked at: without both documents there is no name to look
    // for.
    std::optional<PairName> name = pair_name(original, revised);
    if (!name) return std::nullopt;
    std::optional<ReviewLocation> application;
    if (std::optional<fs::path> folder = application_reviews_folder(data_reviews))
        application = located(*folder, *name);
    if (!project_reviews) return application;
    // This location is returned whether or not the copy below succeeds, since the result of the
    // copy is dropped.
    ReviewLocation project = located(*project_reviews, *name);
    // A review made before the documents joined the project comes along
    // once; the application's copy stays where it was.
    if (application) (void)copy_file_if_missing(project.path, application->path);
    return project;
}

Result<std::optional<Review>> read_stored_review(const ReviewLocation& location,
                                                 const std::vector<std::string>& fingerprints, std::size_t* unmatched) {
    const std::string context = fmt::format("cannot read {}", display_path(location.path));
    Result<std::string> text = read_file(location.path);
    if (!text) {
        // The read is tried first and absence is asked about only after it fails. A file that is
        // not there means no review yet; a file that is there but cannot be read is an error.
        if (is_absent_path(location.path)) return std::optional<Review>();
        return fail(std::move(text.error()).context(context));
    }
    if (!is_valid_utf8(*text)) return fail(Error("stream did not contain valid UTF-8").context(context));
    Result<LoadedReview> loaded = load_review(*text, fingerprints);
    if (!loaded) return fail(std::move(loaded.error()).context(context));
    // Set only when a review was loaded. With no file or an error the caller's number stays as it
    // was, so the caller should start it at 0.
    if (unmatched) *unmatched = loaded->unmatched;
    return std::optional<Review>(std::move(loaded->review));
}

Status save_review(const ReviewLocation& location, const Review& review, const std::vector<std::string>& fingerprints) {
    // Tested before both the write and the removal, so neither can touch a file that could not be
    // read.
    if (location.read_error) return fail(*location.read_error);
    // Tags and colours alone do not keep a file: a review with a catalogue but no entries or
    // groups goes on to the removal below.
    if (!review.entries.empty() || !review.groups.empty())
        return write_file_atomically(location.path, write_review_file(review, location.original, location.revised,
                                                                      now_utc_text(), fingerprints));
    std::error_code ec;
    fs::remove(location.path, ec);
    // A file that is already gone is the wanted result, not a failure.
    if (ec && ec != std::errc::no_such_file_or_directory)
        return fail(Error(ec.message()).context(fmt::format("cannot remove {}", display_path(location.path))));
    return {};
}

std::string write_review_file(const Review& review, std::string_view original, std::string_view revised,
                              std::string_view saved, const std::vector<std::string>& fingerprints) {
    using nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are added, so the order of the statements below is
    // the order in the file.
    ordered_json file = ordered_json::object();
    // load_review refuses anything above 1, so a higher number here needs the limit there raised
    // with it.
    file["version"] = 1;
    file["original"] = original;
    file["revised"] = revised;
    file["saved"] = saved;
    file["tags"] = ordered_json::array();
    for (const std::string& tag : review.tags) file["tags"].push_back(tag);
    if (!review.tag_colours.empty()) {
        // ordered_json holds its members in a vector, so adding another key to the file object can
        // invalidate this reference. It is used only within this block.
        ordered_json& colours = file["tag_colours"] = ordered_json::object();
        for (const auto& [tag, colour] : review.tag_colours) colours[tag] = tag_colour_name(colour);
    }
    if (!review.groups.empty()) {
        ordered_json& groups = file["groups"] = ordered_json::array();
        for (const GroupEntry& group : review.groups) {
            ordered_json g = ordered_json::object();
            g["id"] = group.id;
            g["title"] = group.title;
            g["rationale"] = group.rationale;
            if (group.colour) g["colour"] = tag_colour_name(*group.colour);
            groups.push_back(std::move(g));
        }
    }
    // Written even when empty, like the tags, while colours and groups are left out. It must stay
    // the last key added, because the reference is in use until the loop ends.
    ordered_json& changes = file["changes"] = ordered_json::array();
    for (const auto& [index, entry] : review.entries) {
        ordered_json c = ordered_json::object();
        c["change"] = index;
        // An index past the fingerprints gets an empty one: with 3 fingerprints, entry 5 is stored
        // by index alone.
        c["fingerprint"] = index < fingerprints.size() ? fingerprints[index] : std::string();
        // Fields at their default are left out from here on; read_change gives the same defaults
        // back when they are missing.
        if (!entry.tags.empty()) c["tags"] = entry.tags;
        if (!entry.note.empty()) c["note"] = entry.note;
        if (entry.reviewed) c["reviewed"] = true;
        if (entry.group) c["group"] = *entry.group;
        if (entry.decision) c["decision"] = change_decision_name(*entry.decision);
        changes.push_back(std::move(c));
    }
    return json::write_pretty(file);
}

}  // namespace vantorel
