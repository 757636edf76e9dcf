#pragma once
// Notes, comments, headers, footers and drawings that no reader is shown.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

struct SanitizeRun;

struct HeaderFooterReference {
    bool footer = false;
    std::string type;  // "default", "first", "even"
    std::string id;    // the relationship's
};

struct SectionStories {
    std::vector<HeaderFooterReference> references;
    bool title_page = false;
};

// What the survey finds of the document's stories.
struct StorySurvey {
    std::set<std::string> footnotes, endnotes, comments;  // the ids the text refers to
    std::set<std::string> replies;                        // paragraph ids of comments that answer others
    std::vector<SectionStories> sections;
    bool even_and_odd = false;
    double page_width = 0, page_height = 0;   // in points, the largest
    std::set<std::string> hidden_references;  // header and footer relationships no section shows
};

// Reads one part's share of the survey; finish_story_survey then decides
// which headers and footers no section shows.
void survey_stories(const XmlElement& root, SanitizeRun& run);
void finish_story_survey(SanitizeRun& run);

// Removes from the part the stories and drawings no reader is shown, and
// names the frames placed off the page.
void clean_stories(XmlElement& root, std::string_view part_name, SanitizeRun& run);

}  // namespace vantorel
