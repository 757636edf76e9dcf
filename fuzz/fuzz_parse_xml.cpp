// Parses arbitrary bytes; whatever parses must write, re-parse to the same
// tree and write to the same bytes again. Every tree walk runs too, so deep
// or odd inputs exercise the iterative code paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/model/tokens.h"
#include "support/xml/xml.h"

namespace {

// Empty text nodes (from an empty CDATA section) write nothing and so do not
// survive a round trip; they are the one expected difference.
void drop_empty_texts(vantorel::XmlElement& root) {
    vantorel::walk_elements(root, [](vantorel::XmlElement& e) {
        std::erase_if(e.children, [](const vantorel::XmlNode& n) { return n.is_text() && n.text().empty(); });
    });
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto parsed = vantorel::parse_xml(input);
    if (!parsed) {
        check(!parsed.error().messages.empty());
        return 0;
    }
    std::string first;
    vantorel::write_xml(*parsed, first);

    auto again = vantorel::parse_xml(first);
    check(again.has_value());
    std::string second;
    vantorel::write_xml(*again, second);
    auto third = vantorel::parse_xml(second);
    check(third.has_value());
    std::string last;
    vantorel::write_xml(*third, last);
    check(second == last);

    vantorel::XmlElement normalized = *parsed;
    drop_empty_texts(normalized);
    check(normalized == *again);
    check(vantorel::nodes_equal(again->children, third->children));

    std::string key;
    const vantorel::RelationshipKeys keys{{"rId1", "k"}};
    vantorel::canonical_xml(*parsed, keys, key);
    check(vantorel::element_text(*parsed) == vantorel::element_text(normalized));
    std::vector<const vantorel::XmlElement*> found;
    vantorel::descendants_named(static_cast<const vantorel::XmlElement&>(*parsed), parsed->name, found);
    check(!found.empty() && found.front() == &*parsed);
    return 0;
}
