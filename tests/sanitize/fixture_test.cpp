// The sanitizer on real documents made by fixtures/make_fixtures.py, checked
// with the tools a user has: exiftool for the pictures, LibreOffice for the
// document.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "base/file.h"
#include "helpers.h"
#include "support/libreoffice.h"
#include "xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = VANTOREL_FIXTURES;

class SanitizeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("vantorel-sanitize-fixture-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The command's standard output; its exit status in `status`.
    std::string run(const std::string& command, int& status) const {
        const fs::path out = folder_ / "stdout.txt";
        status = std::system((command + " > '" + out.string() + "'").c_str());
        return read_file(out).value_or("");
    }

    fs::path folder_;
};

bool have(const char* command) {
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Every attribute value of the tree with one of these names.
void attribute_values(const XmlElement& root, std::initializer_list<std::string_view> names,
                      std::vector<std::string>& out) {
    XmlElement copy = root;
    walk_elements(copy, [&](XmlElement& element) {
        for (const XmlAttribute& attribute : element.attributes)
            for (std::string_view name : names)
                if (attribute.name == name) out.push_back(attribute.value);
    });
}

struct PngChunk {
    std::string type;
    std::string bytes;  // length, type, data and CRC
};

std::vector<PngChunk> png_chunks(std::string_view png) {
    std::vector<PngChunk> out;
    for (std::size_t p = 8; p + 12 <= png.size();) {
        std::uint32_t length = 0;
        for (std::size_t k = 0; k < 4; ++k) length = (length << 8) | static_cast<std::uint8_t>(png[p + k]);
        out.push_back({std::string(png.substr(p + 4, 4)), std::string(png.substr(p, 12 + length))});
        p += 12 + length;
    }
    return out;
}

TEST_F(SanitizeFixture, ReviewedDocumentIsCleanedAndStaysReadable) {
    const fs::path input = kFixtures / "reviewed.docx";
    const fs::path output = folder_ / "reviewed-sanitized.docx";
    auto report = sanitize_file(input, output, {});
    ASSERT_TRUE(report) << report.error().to_string();

    EXPECT_EQ(report->authors_replaced, (std::vector<std::string>{"Ann Reviewer", "Ben Counsel"}));
    EXPECT_EQ(report->tracked_changes, 3u);
    EXPECT_EQ(report->comments, 2u);
    EXPECT_EQ(report->custom_properties,
              (std::vector<RemovedProperty>{{"Client", "Acme Ltd"}, {"Matter", "2024-117"}}));
    EXPECT_EQ(report->document_variables, (std::vector<std::string>{"ClientName", "MatterNumber"}));
    EXPECT_EQ(report->custom_xml_parts, 2u);
    EXPECT_EQ(report->attached_template, "file:///C:/Users/ann/AppData/Roaming/Microsoft/Templates/Firm.dotm");
    EXPECT_EQ(report->image_metadata, (std::vector<std::string>{"word/media/image1.jpg", "word/media/image2.png"}));
    EXPECT_EQ(report->image_file_names, 1u);
    EXPECT_GT(report->revision_ids, 10u);
    const std::set<std::string> property_names = [&] {
        std::set<std::string> names;
        for (const RemovedProperty& p : report->document_properties) names.insert(p.name);
        return names;
    }();
    for (const char* name : {"Author", "Last modified by", "Comments", "Tags", "Subject", "Category", "Revision number",
                             "Company", "Manager", "Template", "Total editing time (minutes)"})
        EXPECT_TRUE(property_names.contains(name)) << name;

    auto package = open_package(output);
    ASSERT_TRUE(package) << package.error().to_string();
    for (const Part& part : package->parts) {
        SCOPED_TRACE(part.name);
        EXPECT_FALSE(part.name.starts_with("customXml/"));
        EXPECT_NE(part.name, "docProps/custom.xml");
        EXPECT_EQ(part.data.find("w:rsid"), std::string::npos);
        // No name, client or path of the input is left in any part, the pictures included.
        for (const char* text : {"Ann Reviewer", "Ben Counsel", "Carol Partner", "Acme Ltd", "2024-117", "Firm.dotm",
                                 "IMG_2041", "Phonemaker", "London"})
            EXPECT_EQ(part.data.find(text), std::string::npos) << text;
        if (!part.name.ends_with(".xml") || !part.name.starts_with("word/")) continue;
        auto root = read_xml_part(*package, part.name);
        ASSERT_TRUE(root);
        std::vector<std::string> authors;
        attribute_values(*root, {"w:author", "w15:author"}, authors);
        for (const std::string& author : authors) EXPECT_EQ(author, "Author");
    }

    // The PNG lost its text and time chunks; every other chunk is as it was.
    const std::string png_in = [&] {
        auto in = open_package(input);
        return in ? testing::part_data(*in, "word/media/image2.png") : std::string();
    }();
    const std::string png_out = testing::part_data(*package, "word/media/image2.png");
    std::vector<PngChunk> kept;
    for (PngChunk& chunk : png_chunks(png_in))
        if (chunk.type != "tEXt" && chunk.type != "tIME") kept.push_back(std::move(chunk));
    ASSERT_EQ(kept.size(), 3u);  // IHDR, IDAT, IEND
    std::string expected_png = png_in.substr(0, 8);
    for (const PngChunk& chunk : kept) expected_png += chunk.bytes;
    EXPECT_EQ(png_out, expected_png);

    // A second run finds nothing more to remove.
    const fs::path again = folder_ / "again.docx";
    auto second = sanitize_file(output, again, {});
    ASSERT_TRUE(second) << second.error().to_string();
    SanitizeReport nothing_more;
    nothing_more.tracked_changes = report->tracked_changes;
    nothing_more.comments = report->comments;
    nothing_more.warnings = report->warnings;
    // The title warning is the first one; the property that raised it stays.
    EXPECT_EQ(*second, nothing_more);
    auto again_package = open_package(again);
    ASSERT_TRUE(again_package);
    EXPECT_EQ(*again_package, *package);

    // exiftool: the JPEG, and the second picture stored in it, keep only the
    // first picture's orientation; the PNG keeps no text or time.
    if (!have("exiftool")) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const fs::path jpeg = folder_ / "image1.jpg";
    const fs::path png = folder_ / "image2.png";
    ASSERT_TRUE(write_file(jpeg, testing::part_data(*package, "word/media/image1.jpg")));
    ASSERT_TRUE(write_file(png, png_out));
    int status = 0;
    const std::string metadata =
        run("exiftool -j -a -n -G3:1 -ee -EXIF:all -XMP:all -IPTC:all -Photoshop:all "
            "-MakerNotes:all -Comment -PNG:Author -PNG:ModifyDate -PNG:all '" +
                jpeg.string() + "' '" + png.string() + "'",
            status);
    ASSERT_EQ(status, 0);
    const nlohmann::json found = nlohmann::json::parse(metadata);
    ASSERT_EQ(found.size(), 2u);
    nlohmann::json jpeg_tags = found[0];
    jpeg_tags.erase("SourceFile");
    EXPECT_EQ(jpeg_tags, nlohmann::json({{"IFD0:Orientation", 6}}));
    std::vector<std::string> png_tags;
    for (const auto& [key, value] : found[1].items()) png_tags.push_back(key);
    EXPECT_EQ(png_tags, (std::vector<std::string>{"PNG:BitDepth", "PNG:ColorType", "PNG:Compression", "PNG:Filter",
                                                  "PNG:ImageHeight", "PNG:ImageWidth", "PNG:Interlace", "SourceFile"}));
    // The multi-picture index still leads exiftool to the second picture.
    const std::string pictures = run("exiftool -j -G3:1 -ee -File:FileType '" + jpeg.string() + "'", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(nlohmann::json::parse(pictures)[0].value("Doc2:File:FileType", ""), "JPEG");
}

TEST_F(SanitizeFixture, LibreOfficeShowsTheSameText) {
    const fs::path input = kFixtures / "reviewed.docx";
    const fs::path kept = folder_ / "kept.docx";
    const fs::path accepted = folder_ / "accepted.docx";
    ASSERT_TRUE(sanitize_file(input, kept, {}));
    ASSERT_TRUE(sanitize_file(input, accepted, {.accept_changes = true, .remove_comments = true}));

    const test::LibreOfficeTexts lo = test::libreoffice_texts({input, kept, accepted});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    const nlohmann::json& original = lo.json.at(input.string());
    const nlohmann::json& kept_read = lo.json.at(kept.string());
    const nlohmann::json& accepted_read = lo.json.at(accepted.string());
    ASSERT_FALSE(original.at("text").empty());
    EXPECT_EQ(original.at("change_authors"), nlohmann::json({"Ann Reviewer", "Ben Counsel", "Ben Counsel"}));

    EXPECT_EQ(kept_read.at("text"), original.at("text"));
    EXPECT_EQ(kept_read.at("accept"), original.at("accept"));
    EXPECT_EQ(kept_read.at("change_authors"), nlohmann::json({"Author", "Author", "Author"}));
    EXPECT_EQ(kept_read.at("comment_authors"), nlohmann::json({"Author", "Author"}));

    EXPECT_EQ(accepted_read.at("text"), original.at("accept"));
    EXPECT_EQ(accepted_read.at("change_authors"), nlohmann::json::array());
    EXPECT_EQ(accepted_read.at("comment_authors"), nlohmann::json::array());
}

TEST_F(SanitizeFixture, VariablesHiddenInAnotherPartStopTheRun) {
    const fs::path input = kFixtures / "hidden_variable.docx";
    const fs::path output = folder_ / "out.docx";
    auto report = sanitize_file(input, output, {});
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().messages,
              (std::vector<std::string>{"cannot sanitize " + input.string(),
                                        "the sanitized document still contains identifying data, so nothing was "
                                        "written:\n  - document variables in word/variables.xml"}));
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace vantorel
