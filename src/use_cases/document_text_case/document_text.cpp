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

Status check_view(const std::string& view) {
    if (view == "accepted" || view == "rejected") return {};
    return fail(fmt::format("view must be \"accepted\" or \"rejected\", not {}", quoted_text(view)));
}

}  // namespace

Result<DocumentText> run_document_text(const DocumentTextRequest& request) {
    auto package = open_document(request.path, OpenErrors::Named);
    if (!package) return fail(std::move(package.error()));
    DocumentText text;
    const std::optional<MainPart> main = main_part(*package);
    if (!main || main->kind == DocumentKind::Word) {
        auto document = read_xml_part(*package, main ? main->name : std::string(word_main_part));
        if (!document) return fail(std::move(document.error()));
        if (Status checked = check_view(request.view); !checked) return fail(std::move(checked.error()));
        resolve_revisions(*document, request.view == "accepted" ? accept_all : reject_all);
        paragraph_texts(*document, text.paragraphs);
        return text;
    }
    // The view is checked before the slides are read: it changes nothing in them.
    if (Status checked = check_view(request.view); !checked) return fail(std::move(checked.error()));
    auto slides = presentation_text(*package);
    if (!slides) return fail(std::move(slides.error()));
    for (const std::vector<std::string>& slide : *slides)
        text.paragraphs.insert(text.paragraphs.end(), slide.begin(), slide.end());
    text.slides = std::move(*slides);
    return text;
}

}  // namespace vantorel
