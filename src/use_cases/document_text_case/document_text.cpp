/*
 * Reads a document's text as a flat list of paragraphs, and for a presentation also slide by
 * slide. The file is opened and its kind told first; Word text then has its tracked changes
 * accepted or rejected in memory before the paragraphs are collected.
 */
#include "use_cases/document_text_case/document_text.h"

#include <fmt/format.h>

#include <utility>

#include "comparison/pipeline/pipeline.h"
#include "engine/pptx/slides.h"
#include "office/package/package.h"
#include "office/revisions/revisions.h"
#include "support/base/text_rules.h"

namespace vantorel {
namespace {

// The match is exact, so "Accepted" or an empty view is refused.
Status check_view(const std::string& view) {
    if (view == "accepted" || view == "rejected") return {};
    return fail(fmt::format("view must be \"accepted\" or \"rejected\", not {}", quoted_text(view)));
}

}  // namespace

Result<DocumentText> run_document_text(const DocumentTextRequest& request) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_document(request.path, OpenErrors::Named));
    const Package& package = opened.package;
    const std::optional<MainPart>& main = opened.main;
    DocumentText text;
    // A package with no main part told is read as Word, under the standard part name.
    if (!main || main->kind == DocumentKind::Word) {
        VANTOREL_ASSIGN_OR_RETURN(auto document,
                                  read_xml_part(package, main ? main->name : std::string(word_main_part)));
        VANTOREL_TRY(check_view(request.view));
        resolve_revisions(document, request.view == "accepted" ? accept_all : reject_all);
        paragraph_texts(document, text.paragraphs);
        return text;
    }
    // The view is checked before the slides are read: it changes nothing in them.
    VANTOREL_TRY(check_view(request.view));
    auto slides = presentation_text(package);
    if (!slides) return fail(std::move(slides.error()));
    // Copied before the move below empties `slides`: slides {a, b} and {c} give paragraphs a, b,
    // c.
    for (const std::vector<std::string>& slide : *slides)
        text.paragraphs.insert(text.paragraphs.end(), slide.begin(), slide.end());
    text.slides = std::move(*slides);
    return text;
}

}  // namespace vantorel
