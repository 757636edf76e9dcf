/*
 * Builders for page tests, each setting a handful of fields and leaving the others at their
 * defaults. Runs become a paragraph, paragraphs become the blocks of a story, and stories join a
 * setup in the page context. The builders share no mutable state, so a test may change what it
 * gets back.
 */
#pragma once
// What the page tests draw with: a page setup of Letter sections, the
// program's light palette, and paragraphs of hand-made runs.

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <memory>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "ui/kit/style/theme_file.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/page_panel/page_context.h"
#include "ui/window/panel/palette.h"

namespace vantorel::page_test {

inline constexpr const char* kFamily = "DejaVu Sans";

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself,
// ahead of anything that measures text.
#define REQUIRE_PAGE_FONT()                            \
    if (!QFontDatabase::hasFamily(page_test::kFamily)) \
    GTEST_SKIP() << "the font " << page_test::kFamily << " is not installed (scripts/setup installs it)"

inline PanelPalette light_palette() {
    kit::ThemeRegistry registry;
    EXPECT_TRUE(registry.load_themes(bundled_theme_file()));
    for (const kit::Theme& theme : registry.themes())
        if (theme.mode == kit::ThemeMode::Light) return panel_palette(theme);
    // A missing light theme fails the test but does not stop it: the caller goes on with a default
    // palette.
    ADD_FAILURE() << "no light theme";
    return {};
}

inline DocumentSetup letter_setup(std::size_t sections = 1) {
    DocumentSetup setup;
    setup.sections.resize(sections);
    // One entry per section, each 1; page_count stays 3 however many sections are asked for.
    setup.section_first_pages.assign(sections, 1);
    setup.default_font = kFamily;
    setup.page_count = 3;
    setup.rendered_page_breaks = true;
    return setup;
}

inline PageContext context_of(DocumentSetup setup, std::vector<Story> stories = {},
                              std::vector<RowSection> records = {}, float zoom = 1) {
    auto document = std::make_shared<DisplayDocument>();
    document->stories = std::move(stories);
    return make_page_context(std::make_shared<const DocumentSetup>(std::move(setup)),
                             std::make_shared<const std::vector<RowSection>>(std::move(records)), document, zoom, false,
                             kit::Rgba{0x5F, 0x5F, 0x5F, 255});
}

inline RunStyle style_of(std::uint16_t size = 24) {
    RunStyle style;
    style.font = kFamily;
    style.size = size;
    return style;
}

// A paragraph of runs, each in the style given or the default one.
inline DisplayParagraph paragraph_of(std::vector<DisplayRun> runs, RunStyle style = style_of()) {
    DisplayParagraph paragraph;
    std::size_t length = 0;
    // Summed before the runs are moved away below. The length is in bytes, not characters, and one
    // span covers all runs.
    for (const DisplayRun& run : runs) length += run.text.size();
    paragraph.runs = std::move(runs);
    // An empty paragraph gets no span at all; its style survives only in mark_style.
    if (length > 0) paragraph.style_spans = {StyleSpan{style, length}};
    paragraph.mark_style = style;
    return paragraph;
}

inline DisplayParagraph text_paragraph(std::string text, RevisionMark mark = RevisionMark::None) {
    return paragraph_of({DisplayRun{std::move(text), false, mark}});
}

inline Story story_of(std::string name, StoryKind kind, std::vector<std::string> paragraphs) {
    Story story;
    story.name = std::move(name);
    story.kind = kind;
    for (std::string& text : paragraphs) story.blocks.emplace_back(text_paragraph(std::move(text)));
    return story;
}

}  // namespace vantorel::page_test
