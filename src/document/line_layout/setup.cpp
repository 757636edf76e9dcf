/*
 * Collects ahead of drawing what a document's pages need: the installed family for each font
 * family, the sections with their first pages, and whether the recorded page breaks can be used.
 * document_setup does this work once and stores it in a DocumentSetup, which font_for_family later
 * only looks things up in. The page break tests look at the body story alone, through a list of
 * pointers into the document, so the document must outlive that list.
 */
#include "document/line_layout/setup.h"

#include <algorithm>

namespace vantorel {

namespace {

// Keeps the order in which names are first met, which the order of the substitutions follows. The
// comparison is exact, so two spellings that differ in case stay two entries.
void add_unique(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

std::vector<const DisplayParagraph*> body_paragraphs(const DisplayDocument& document) {
    std::vector<const DisplayParagraph*> body;
    auto body_story = std::find_if(document.stories.begin(), document.stories.end(),
                                   [](const Story& story) { return story.kind == StoryKind::Body; });
    if (body_story != document.stories.end()) paragraph_blocks(body_story->blocks, body);
    return body;
}

}  // namespace

bool has_rendered_page_breaks(const DisplayDocument& document) {
    const std::vector<const DisplayParagraph*> body = body_paragraphs(document);
    return std::any_of(body.begin(), body.end(), [](const DisplayParagraph* paragraph) {
        return std::any_of(paragraph->breaks.begin(), paragraph->breaks.end(),
                           [](const BreakMark& mark) { return mark.kind == BreakKind::RenderedPage; });
    });
}

DocumentSetup document_setup(const DisplayDocument& document, const std::vector<std::string>& installed_families,
                             std::string_view default_family, bool even_and_odd_headers) {
    DocumentSetup setup;
    setup.default_font = std::string(default_family);
    setup.even_and_odd_headers = even_and_odd_headers;
    setup.paragraph_spaces_added = document.paragraph_spaces_added;
    setup.no_leading = document.no_leading;
    setup.page_count = std::max<std::uint32_t>(document.page_count, 1);
    setup.default_tab_stop = document.default_tab_stop;

    // A list label may be drawn in a family that no run uses.
    std::vector<std::string> families;
    for (const auto& font : document.fonts) add_unique(families, font);
    for (const auto& story : document.stories) {
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* paragraph : paragraphs) {
            if (paragraph->list_label) add_unique(families, paragraph->list_label->style.font);
        }
    }
    for (const auto& family : families) {
        FontChoice choice = font_candidates(family, installed_families, default_family);
        if (!same_family_name(choice.family, family)) {
            const bool listed = std::any_of(setup.substitutions.begin(), setup.substitutions.end(),
                                            [&](const auto& pair) { return pair.first == family; });
            if (!listed) setup.substitutions.emplace_back(family, choice.family);
        }
        // Comes after the substitution is recorded, because the choice is moved away here.
        setup.font_choices.insert_or_assign(family, std::move(choice));
    }

    const std::vector<const DisplayParagraph*> body = body_paragraphs(document);
    setup.rendered_page_breaks = has_rendered_page_breaks(document);
    setup.own_pages = document.own_pages;
    setup.word_pages = word_pages_known(document);

    setup.sections = document.sections;
    // An empty w:sectPr stands in for missing sections. This has to happen before the first pages
    // are worked out, so that they too get an entry for it.
    if (setup.sections.empty()) setup.sections.push_back(read_section_layout(XmlElement("w:sectPr")));

    setup.section_first_pages = section_first_pages(setup.sections, body);
    return setup;
}

bool word_pages_known(const DisplayDocument& document) {
    // With rendered breaks and a page count of 12, a stated count of 12 or none at all gives true,
    // and a stated 14 gives false.
    return has_rendered_page_breaks(document) &&
           (!document.stated_page_count || document.page_count == *document.stated_page_count);
}

FontChoice font_for_family(const DocumentSetup& setup, std::string_view family) {
    // The lookup is exact, case included: a name that document_setup did not meet in that very
    // spelling gets the default family.
    if (auto found = setup.font_choices.find(std::string(family)); found != setup.font_choices.end()) {
        return found->second;
    }
    return FontChoice{setup.default_font, {}};
}

}  // namespace vantorel
