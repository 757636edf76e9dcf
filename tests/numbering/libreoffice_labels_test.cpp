// The labels we compute for the fixture lists.docx against the labels
// LibreOffice shows for it, paragraph by paragraph: once against the text
// LibreOffice wrote when the fixture was made (lists.lo.txt), once against a
// fresh conversion when soffice is installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "office/numbering/list_labels.h"
#include "office/numbering/numbering.h"
#include "office/package/package.h"
#include "office/styles/styles.h"
#include "support/libreoffice.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(VANTOREL_FIXTURES) / "lists.docx";

// Paragraph tag ("p01") -> label, "" for a paragraph without one.
using LabelsByTag = std::map<std::string, std::string>;

// Where Word and LibreOffice (7.4) show different labels we follow Word:
// the label we must compute, and the one LibreOffice is known to show.
struct KnownDifference {
    std::string ours;
    std::string libreoffice;
};
const std::map<std::string, KnownDifference> known_differences = {
    // LibreOffice ignores w:isLgl and shows the upper-case roman first level.
    {"p19", {"1.1", "I.1"}},
    {"p20", {"1.2", "I.2"}},
    {"p23", {"2.1", "II.1"}},
    {"p67", {"3.5", "III.5"}},
    {"p68", {"3.6", "III.6"}},
    // LibreOffice ignores w:lvlRestart 0, which keeps the second level
    // counting across first-level paragraphs.
    {"p54", {"2.3.", "2.1."}},
    // LibreOffice's text export writes U+2022 for a bullet character that is
    // not in a symbol font; its own pages show the en dash.
    {"p28", {"\u2013", "\u2022"}},
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Our labels: the paragraphs of the body in order, each with a numbering
// reference in its own properties labelled through one walk.
LabelsByTag computed_labels() {
    LabelsByTag labels;
    auto package = open_package(fixture);
    EXPECT_TRUE(package.has_value()) << (package ? "" : package.error().to_string());
    if (!package) return labels;
    StyleSheet styles;
    auto styles_root = read_xml_part(*package, "word/styles.xml");
    EXPECT_TRUE(styles_root.has_value());
    if (styles_root) resolve_styles(styles, *styles_root);
    const Numbering numbering = document_numbering(*package, styles);
    EXPECT_FALSE(numbering.resolved_numberings.empty());

    auto document = read_xml_part(*package, "word/document.xml");
    EXPECT_TRUE(document.has_value());
    if (!document) return labels;
    const XmlElement* body = child(*document, "w:body");
    EXPECT_NE(body, nullptr);
    if (!body) return labels;
    ListCounters counters;
    for (const XmlNode& node : body->children) {
        const XmlElement* paragraph = node.as_element();
        if (!paragraph || paragraph->name != "w:p") continue;
        const std::string text = element_text(*paragraph);
        const std::string tag = text.substr(0, text.find(' '));
        std::string label;
        const XmlElement* ppr = child(*paragraph, "w:pPr");
        const XmlElement* num_pr = ppr ? child(*ppr, "w:numPr") : nullptr;
        if (num_pr) {
            const XmlElement* num_id = child(*num_pr, "w:numId");
            const XmlElement* ilvl = child(*num_pr, "w:ilvl");
            const auto level = static_cast<std::uint8_t>(std::stoi(std::string(*attr(*ilvl, "w:val"))));
            label = list_label(counters, numbering, *attr(*num_id, "w:val"), level).value_or("<none>");
        }
        labels[tag] = label;
    }
    return labels;
}

// LibreOffice's plain text: one line per paragraph, the label (if any)
// indented and followed by a space before the paragraph's text "pNN text".
LabelsByTag libreoffice_labels(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    LabelsByTag labels;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string suffix = " text";
        if (line.size() < 3 + suffix.size() || !line.ends_with(suffix)) continue;
        const std::size_t tag_start = line.size() - suffix.size() - 3;
        const std::string tag = line.substr(tag_start, 3);
        std::string label = line.substr(0, tag_start);
        label.erase(0, label.find_first_not_of(' '));
        if (!label.empty() && label.back() == ' ') label.pop_back();
        labels[tag] = label;
    }
    return labels;
}

void compare(const LabelsByTag& ours, const LabelsByTag& theirs) {
    ASSERT_EQ(ours.size(), 68u);
    ASSERT_EQ(theirs.size(), ours.size());
    for (const auto& [tag, label] : ours) {
        auto found = theirs.find(tag);
        ASSERT_NE(found, theirs.end()) << tag;
        auto difference = known_differences.find(tag);
        if (difference == known_differences.end()) {
            EXPECT_EQ(label, found->second) << "paragraph " << tag;
            continue;
        }
        EXPECT_EQ(label, difference->second.ours) << "paragraph " << tag;
        // Should a later LibreOffice agree with Word, that is fine too.
        EXPECT_TRUE(found->second == difference->second.libreoffice || found->second == label)
            << "paragraph " << tag << ": LibreOffice shows " << found->second;
    }
}

TEST(LibreOfficeLabelsTest, MatchRecordedConversion) {
    compare(computed_labels(), libreoffice_labels(read_file(fs::path(VANTOREL_FIXTURES) / "lists.lo.txt")));
}

TEST(LibreOfficeLabelsTest, MatchFreshConversion) {
    const fs::path out = fs::temp_directory_path() / ("vantorel-numbering-" + std::to_string(::getpid()));
    const test::LibreOfficeConversion conversion = test::libreoffice_convert(fixture, "txt:Text", out);
    const std::string converted = conversion.converted.empty() ? std::string() : read_file(conversion.converted);
    fs::remove_all(out);
    VANTOREL_LIBREOFFICE_OR_SKIP(conversion);
    ASSERT_FALSE(converted.empty());
    compare(computed_labels(), libreoffice_labels(converted));
}

}  // namespace
}  // namespace vantorel
