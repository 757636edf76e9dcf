#pragma once
// A finished compare run, on the UI thread: the result is dropped when the
// slots no longer hold its documents, a failure becomes Failed, and a
// success becomes Done with its view, its stored review and its text
// comments restored and reported.

#include "app/app_view.h"

namespace vantorel {

void apply_comparison(AppView& view, const Services& services, const CompareRequest& request, CompareResult result);

// The notification texts of a restored review and of carried comments.
std::string review_restored_message(std::size_t annotated, std::size_t unmatched);
std::string comments_carried_message(const CarriedComments& carried);

// A story of the preview is a slide: a presentation comparison.
bool has_slides(const PreviewDocument& preview);

}  // namespace vantorel
