// Arbitrary bytes as word/document.xml, compared against a fixed document:
// as the revised document when the input's length is even, as the original
// when it is odd (mutations change the length freely, so both directions
// are fuzzed at half the cost of comparing both ways every time). The
// document model reads the body on the way; whatever compares must give a
// redline whose every XML part reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/compare/build.h"
#include "fuzz_support.h"
#include "office/package/package.h"
#include "support/docx.h"
#include "support/xml/xml.h"

namespace {

using vantorel::Package;
using vantorel::test::docx;
using vantorel::test::p;
using vantorel::test::r;

// Built once: a heading, plain and tracked text, a table and a footnote, so
// that the fuzzed side meets each kind of block.
const Package& fixed_document() {
    static const Package package =
        docx(vantorel::test::heading("Terms") + p("The Supplier shall deliver the Goods.") + "<w:p>" +
                 r("Payment within ") + vantorel::test::ins("1", "A", "2024-01-01T00:00:00Z", "thirty") +
                 vantorel::test::del("2", "A", "2024-01-01T00:00:00Z", "sixty") + r(" days.") +
                 "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" + "<w:tbl><w:tr><w:tc>" + p("A") +
                 "</w:tc><w:tc>" + p("B") + "</w:tc></w:tr></w:tbl>" + p("End."),
             "<w:footnote w:id=\"1\">" + p("A note.") + "</w:footnote>");
    return package;
}

Package with_document(std::string_view document_xml) {
    Package package = fixed_document();
    for (vantorel::Part& part : package.parts)
        if (part.name == "word/document.xml") part.data = std::string(document_xml);
    return package;
}

void compare(const Package& original, const Package& revised) {
    const vantorel::CompareOptions options{"vantorel", "2024-03-01T12:00:00Z", true};
    auto redline = vantorel::build_redline(original, revised, options, true);
    if (!redline) {
        vantorel::fuzz::check(!redline.error().messages.empty());
        return;
    }
    for (const vantorel::Part& part : redline->package.parts)
        if (part.name.ends_with(".xml") || part.name.ends_with(".rels"))
            vantorel::fuzz::check(vantorel::parse_xml(part.data).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Package fuzzed = with_document(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size % 2 == 0) {
        compare(fixed_document(), fuzzed);
    } else {
        compare(fuzzed, fixed_document());
    }
    return 0;
}
