#pragma once
// Reading back what a ReportWriter drew: the built-in fonts shared by the
// tests, and the texts and items of its pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "document/display/display_document.h"
#include "outputs/report/fonts.h"
#include "outputs/report/page.h"

namespace vantorel::test {

// Loaded once for the whole test program; null when the fonts do not load.
inline std::shared_ptr<const ReportFonts> builtin_fonts() {
    static const std::shared_ptr<const ReportFonts> fonts = [] {
        auto loaded = load_builtin_fonts();
        return loaded ? std::make_shared<const ReportFonts>(std::move(*loaded)) : nullptr;
    }();
    return fonts;
}

inline bool has_family(std::string_view family) {
    const std::vector<std::string> families = installed_font_families();
    return std::find(families.begin(), families.end(), family) != families.end();
}

// Whether the installed faces that draw Arabic, Hebrew, Chinese and Japanese
// (fonts-dejavu-core, fonts-wqy-zenhei) are missing.
inline bool fallback_faces_missing() { return !has_family("DejaVu Sans") || !has_family("WenQuanYi Zen Hei"); }

// A paragraph of one run in 11-point text, its mark on the run.
inline DisplayParagraph paragraph(const std::string& text, RevisionMark mark = RevisionMark::None,
                                  bool formatting_changed = false) {
    DisplayParagraph p;
    RunStyle style;
    style.size = 22;
    p.runs.push_back(DisplayRun{text, formatting_changed, mark});
    p.style_spans.push_back(StyleSpan{style, text.size()});
    p.mark_style = style;
    return p;
}

// A copy of the built-in fonts of the test's own, for tests that add faces or
// keys to it; empty (with a failed expectation) when they do not load.
inline ReportFonts fresh_builtin_fonts() {
    auto fonts = load_builtin_fonts();
    EXPECT_TRUE(fonts) << fonts.error().to_string();
    return fonts ? std::move(*fonts) : ReportFonts{};
}

// Every text of the writer in drawing order, lines joined by single blanks.
inline std::string flat_text(const ReportWriter& writer) {
    std::string out;
    for (const ReportPage& page : writer.pages)
        for (const PageItem& item : page.items)
            if (const auto* t = std::get_if<page_item::Text>(&item)) out += t->text + " ";
    std::string collapsed;
    for (char c : out)
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ') collapsed += c;
    return collapsed;
}

// The first text drawn that is exactly `exact`, or null.
inline const page_item::Text* find_text(const ReportWriter& writer, std::string_view exact) {
    for (const ReportPage& page : writer.pages)
        for (const PageItem& item : page.items)
            if (const auto* t = std::get_if<page_item::Text>(&item); t && t->text == exact) return t;
    return nullptr;
}

// The first text drawn that contains `part`, or null.
inline const page_item::Text* find_text_containing(const ReportWriter& writer, std::string_view part) {
    for (const ReportPage& page : writer.pages)
        for (const PageItem& item : page.items)
            if (const auto* t = std::get_if<page_item::Text>(&item); t && t->text.find(part) != std::string::npos)
                return t;
    return nullptr;
}

// The items of one kind on one page, in drawing order.
template <class T>
std::vector<T> page_items(const ReportPage& page) {
    std::vector<T> out;
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<T>(&item)) out.push_back(*t);
    return out;
}

// The items of one kind on all pages of the writer, in drawing order.
template <class T>
std::vector<T> items_of(const ReportWriter& writer) {
    std::vector<T> out;
    for (const ReportPage& page : writer.pages)
        for (const PageItem& item : page.items)
            if (const auto* t = std::get_if<T>(&item)) out.push_back(*t);
    return out;
}

}  // namespace vantorel::test
