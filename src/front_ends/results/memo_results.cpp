/*
 * Presents a written key-changes memo as JSON or as command-line text. Both forms take the lead
 * and counts from the memo and ask the source's comparison whether a review exists.
 */
#include "front_ends/results/memo_results.h"

#include <fmt/format.h>

#include "support/base/file.h"

namespace vantorel {

nlohmann::ordered_json memo_json(const Project& project, const MemoSource& source, const MemoRequest& request,
                                 const KeyChangesMemo& memo, bool with_titles) {
    const bool reviewed = source.comparison.review.has_value();
    nlohmann::ordered_json json = memo_summary_json(memo);
    json["output"] = display_path(request.output);
    // The two shapes name the review flag differently, "review" here and "has_review" below, so
    // callers reading one cannot read the other unchanged.
    if (!with_titles) {
        json["review"] = reviewed;
        return json;
    }
    const ComparedVersions& versions = source.versions;
    json["original_title"] = version_display_name(project, versions.document, versions.original);
    json["revised_title"] = version_display_name(project, versions.document, versions.revised);
    json["has_review"] = reviewed;
    json["summary"] = memo.lead;
    return json;
}

Printout memo_text(const MemoSource& source, const MemoRequest& request, const KeyChangesMemo& memo) {
    Printout printed;
    // The versions compared ("... compared with ..."), not the dated subtitle.
    printed.out = fmt::format("Wrote the key changes of {} to {}\n", memo.compared, display_path(request.output));
    printed.out += memo.lead + "\n";
    // The missing review is tested first, so the unreviewed count is mentioned only when there is
    // a review to measure, as in "3 of the 12 changes". A fully reviewed memo leaves the error
    // text empty.
    if (!source.comparison.review)
        printed.err =
            "note: the comparison has no review yet: tag and group its changes in the desktop app to fill the memo\n";
    else if (memo.unreviewed > 0)
        printed.err = fmt::format("note: {} of the {} changes in the memo are not marked reviewed\n", memo.unreviewed,
                                  memo.listed);
    return printed;
}

}  // namespace vantorel
