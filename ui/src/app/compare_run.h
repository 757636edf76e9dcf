#pragma once
// The compare run: the slots checked, the documents compared on a
// background job, and the result handed back to the window.

#include <filesystem>
#include <optional>
#include <string>

#include "app/app_view.h"
#include "review/editing.h"

namespace vantorel {

// Everything the background job owns; nothing in it refers back to the window.
struct CompareJobInput {
    CompareRequest request;
    std::vector<TagWithColour> tags;
    std::optional<std::filesystem::path> project_review_folder;
    // The folders of the documents' text comments when they are versions of
    // the open project; none: the application's reviews folder.
    std::optional<std::filesystem::path> original_comments_folder;
    std::optional<std::filesystem::path> revised_comments_folder;
    DataReviewsFolder data_reviews;
    // The revised document is the other side's answer to the version we last sent.
    bool untracked_check = false;
};

// The application's reviews folder (VANTOREL_REVIEWS_DIR aside), asked by the compare job.
std::optional<std::filesystem::path> application_reviews_folder();

// The job's input for the request, with the settings' tag catalogue.
CompareJobInput compare_job_input(const CompareRequest& request, const Prefs& prefs, DataReviewsFolder data_reviews);

// The request that the window's first run makes for the launch documents
// (build_app_view), dated `now`; none when that run would not start.
std::optional<CompareRequest> launch_compare_request(const std::vector<std::filesystem::path>& documents,
                                                     const std::optional<std::filesystem::path>& review,
                                                     const Prefs& prefs, const std::string& now);

// The window action RunCompare: the slots checked (a refusal becomes a
// warning) and the run started; nothing while a run is under way.
void run_compare(AppView& view, const Services& services);

// Sets the comparison running, saves the review being replaced and starts the job.
void start_compare(AppView& view, const Services& services, const CompareRequest& request);

// Reads and compares; the message of a failure is the error with its causes
// joined by ": ", and an unexpected abort is "the comparison panicked".
CompareResult compare_job(CompareJobInput input);

// The author stamped on tracked changes: the setting trimmed of white space,
// or "vantorel" when that leaves nothing.
std::string change_author(const Prefs& prefs);

}  // namespace vantorel
