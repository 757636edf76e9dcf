// Real packages made by LibreOffice (fixtures/make_fixtures.sh) read, written
// back and opened again by LibreOffice, which must see the same text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "office/package/package.h"
#include "office/package/zip.h"
#include "support/libreoffice.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The shell's exit status is the whole answer: command -v ends with 0 only when it finds the name,
// and its output is thrown away. The name enters the command unquoted, so it must be a plain
// program name.
bool have_tool(const std::string& name) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

// Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
// string, not an error.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text LibreOffice sees in a document: for Writer its plain-text export,
// for Impress the text of its PDF export.
struct OfficeText {
    test::LibreOfficeConversion conversion;
    std::string text;
};

// The converted file lands beside the document, so two documents with the same name need separate
// directories. When nothing was converted, the text stays empty and the caller has to look at the
// conversion.
OfficeText office_text(const fs::path& document) {
    const bool slides = document.extension() == ".pptx";
    OfficeText read{test::libreoffice_convert(document, slides ? "pdf" : "txt", document.parent_path()), {}};
    if (read.conversion.converted.empty()) return read;
    if (!slides) {
        read.text = slurp(read.conversion.converted);
        return read;
    }
    fs::path text = document;
    text.replace_extension(".pdf.txt");
    if (std::system(fmt::format("pdftotext '{}' '{}'", read.conversion.converted.string(), text.string()).c_str()) !=
        0) {
        // Two failed extractions would compare equal; the test's search for a known phrase catches
        // that.
        read.text = "<pdftotext failed>";
        return read;
    }
    read.text = slurp(text);
    return read;
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, WrittenPackageHoldsTheSamePartsAndText) {
    const fs::path fixture = fs::path(VANTOREL_FIXTURES) / GetParam();
    auto package = open_package(fixture);
    ASSERT_TRUE(package) << package.error().to_string();
    // LibreOffice writes the content types last; they must come first once written.
    ASSERT_NE(package->parts.front().name, "[Content_Types].xml");

    auto bytes = package_bytes(*package);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    auto reader = ZipReader::open(*bytes);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->entries().front().name, "[Content_Types].xml");

    auto back = read_package(*bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    ASSERT_EQ(back->parts.size(), package->parts.size());
    for (const Part& part : package->parts) {
        // Parts are looked up by name because the content types part has moved to the front.
        const Part* again = find_part(*back, part.name);
        ASSERT_NE(again, nullptr) << part.name;
        EXPECT_EQ(again->data, part.data) << part.name;
    }

    // This stands after the comparison of parts, so a missing tool skips the Office half alone.
    if (fixture.extension() == ".pptx" && !have_tool("pdftotext"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: Office check skipped";

    // The process id and fixture name keep parallel runs apart; whatever an earlier run left under
    // the same name is removed first.
    const fs::path work = fs::temp_directory_path() / fmt::format("vantorel-roundtrip-{}-{}", ::getpid(), GetParam());
    fs::remove_all(work);
    fs::create_directories(work / "original");
    fs::create_directories(work / "written");
    fs::copy_file(fixture, work / "original" / fixture.filename());
    const fs::path written = work / "written" / fixture.filename();
    ASSERT_TRUE(save_package(*package, written));

    const OfficeText expected = office_text(work / "original" / fixture.filename());
    VANTOREL_LIBREOFFICE_OR_SKIP(expected.conversion);
    const OfficeText actual = office_text(written);
    ASSERT_TRUE(actual.conversion.failure.empty()) << actual.conversion.failure;
    fs::remove_all(work);
    // Two empty texts would also be equal, so the original must first show a phrase known to be in
    // the fixture.
    EXPECT_NE(expected.text.find(fixture.extension() == ".pptx" ? "Second slide" : "The last paragraph."),
              std::string::npos)
        << expected.text;
    EXPECT_EQ(actual.text, expected.text);
}

// "sample." is 7 characters long, so sample.docx yields the test name docx. GoogleTest allows no
// dot in such a name.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip, ::testing::Values("sample.docx", "sample.pptx"),
                         [](const auto& info) { return std::string(info.param).substr(7, 4); });

}  // namespace
}  // namespace vantorel
