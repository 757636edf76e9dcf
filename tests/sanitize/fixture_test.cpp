// The sanitizer on real documents made by fixtures/make_fixtures.py, checked
// with the tools a user has: exiftool for the pictures, LibreOffice for the
// document.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "helpers.h"
#include "office/package/zip.h"
#include "outputs/sanitize/parts.h"
#include "support/base/file.h"
#include "support/libreoffice.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
// The folder that the build passes in as VANTOREL_FIXTURES. The tests only read from it; what they
// write goes under the test's own temporary folder, so an input is the same for each test that
// opens it.
const fs::path kFixtures = VANTOREL_FIXTURES;

// Gives a test an empty folder of its own under the system's temporary directory. SetUp makes it
// before the test body and TearDown removes it with everything in it, so a test may leave output
// documents, extracted pictures and captured tool output behind without tidying up.
class SanitizeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs that go on at the same time apart, and the test's name keeps
        // the tests of one process apart. The suite's name is not part of the path.
        folder_ = fs::temp_directory_path() / ("vantorel-sanitize-fixture-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that ended before TearDown may have left a folder of
        // this very name. Its files go first; a test that expects the folder to be empty after a
        // refusal would otherwise fail on them.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The command's standard output; its exit status in `status`.
    std::string run(const std::string& command, int& status) const {
        // Each call writes to the same stdout.txt, so the text is read back before returning and
        // the next call overwrites it. The file lies in folder_, hence a test that checks that
        // folder for emptiness must not call run first.
        const fs::path out = folder_ / "stdout.txt";
        // The status is what std::system returns, and callers compare it with 0 alone, which means
        // success. Only standard output is captured. The single quotes keep a space in the path
        // from splitting it into two shell words.
        status = std::system((command + " > '" + out.string() + "'").c_str());
        return read_file(out).value_or("");
    }

    fs::path folder_;
};

bool have(const char* command) {
    // The shell's command -v exits with 0 when it finds the name, and does not start the tool.
    // Both output streams are discarded to keep the test log quiet.
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Every attribute value of the tree with one of these names.
void attribute_values(const XmlElement& root, std::initializer_list<std::string_view> names,
                      std::vector<std::string>& out) {
    // The callback takes a changeable element, which a const tree cannot supply, so the walk goes
    // over a copy. Values are appended to out without clearing it, and a name has to match with
    // its prefix, as in "w:author".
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

// Splits a PNG from offset 8, just past its signature. The stored length counts the data alone, so
// a chunk takes 12 bytes more: an IHDR with 13 data bytes spans 25, and the next chunk starts at
// 33. The loop ends when fewer than 12 bytes are left.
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
    // The default options keep tracked changes and comments, so the counts of these two below are
    // of things that stay in the output under a replaced author, while the other lists tell what
    // was taken out.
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
    // The thumbnail python-docx's template carries goes whole.
    EXPECT_NE(std::find(report->warnings.begin(), report->warnings.end(),
                        "Removed the thumbnail docProps/thumbnail.jpeg, a picture of the first page as it was last "
                        "saved."),
              report->warnings.end());
    // The path in a description, and the two pictures' file names.
    EXPECT_EQ(report->image_file_names, 3u);
    EXPECT_GT(report->revision_ids, 10u);
    // Only the names are collected, because the loop below asks whether a kind of property was
    // reported and not what it held. The set folds a name that is listed twice into one.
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
    // A part is searched as raw bytes first, which covers relationship files and pictures as well
    // as XML. Only the .xml parts under word/ are then parsed, to check that the author attributes
    // still there hold the replacement "Author".
    for (const Part& part : package->parts) {
        SCOPED_TRACE(part.name);
        EXPECT_FALSE(part.name.starts_with("customXml/"));
        EXPECT_NE(part.name, "docProps/custom.xml");
        const std::string data = testing::part_data(*package, part.name);
        EXPECT_EQ(data.find("w:rsid"), std::string::npos);
        // No name, client or path of the input is left in any part, the pictures included.
        for (const char* text : {"Ann Reviewer", "Ben Counsel", "Carol Partner", "Acme Ltd", "2024-117", "Firm.dotm",
                                 "IMG_2041", "Phonemaker", "London"})
            EXPECT_EQ(data.find(text), std::string::npos) << text;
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
    // The expected picture is put together from the input's own bytes: the 8-byte signature, then
    // the kept chunks with their lengths and CRCs. Equality therefore also shows that no kept
    // chunk was rewritten or moved.
    std::string expected_png = png_in.substr(0, 8);
    for (const PngChunk& chunk : kept) expected_png += chunk.bytes;
    EXPECT_EQ(png_out, expected_png);

    // A second run finds nothing more to remove.
    const fs::path again = folder_ / "again.docx";
    auto second = sanitize_file(output, again, {});
    ASSERT_TRUE(second) << second.error().to_string();
    // Starts from an empty report and fills in only what a second run may still tell. Because
    // whole reports are compared, any other count or list that is not empty the second time fails
    // the test.
    SanitizeReport nothing_more;
    nothing_more.tracked_changes = report->tracked_changes;
    nothing_more.comments = report->comments;
    // What stays is told again; what went is not, nor is the text that the
    // removed data filled in (the second run has no such data).
    for (const std::string& warning : report->warnings)
        if (!warning.starts_with("Removed ") && !warning.starts_with("Renumbered ") &&
            !warning.starts_with("The content control bound to"))
            nothing_more.warnings.push_back(warning);
    EXPECT_EQ(*second, nothing_more);
    auto again_package = open_package(again);
    ASSERT_TRUE(again_package);
    // An empty report is not enough: the parts themselves must come through the second run
    // unchanged.
    EXPECT_EQ(*again_package, *package);

    // exiftool: the JPEG, and the second picture stored in it, keep only the
    // first picture's orientation; the PNG keeps no text or time.
    if (!have("exiftool")) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const fs::path jpeg = folder_ / "image1.jpg";
    const fs::path png = folder_ / "image2.png";
    ASSERT_TRUE(write_file(jpeg, testing::part_data(*package, "word/media/image1.jpg")));
    ASSERT_TRUE(write_file(png, png_out));
    int status = 0;
    // With -ee exiftool also goes into embedded pictures, and -G3:1 puts document and group before
    // a tag's name, so a tag left in the second picture would show up as a further key. With -n
    // the orientation comes out as the number 6 and not as words.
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
    // nlohmann::json keeps the keys of an object sorted, so the expected list is in alphabetical
    // order. SourceFile is exiftool's own field for the path; the others describe how the pixels
    // are stored.
    for (const auto& [key, value] : found[1].items()) png_tags.push_back(key);
    EXPECT_EQ(png_tags, (std::vector<std::string>{"PNG:BitDepth", "PNG:ColorType", "PNG:Compression", "PNG:Filter",
                                                  "PNG:ImageHeight", "PNG:ImageWidth", "PNG:Interlace", "SourceFile"}));
    // The multi-picture index still leads exiftool to the second picture.
    const std::string pictures = run("exiftool -j -G3:1 -ee -File:FileType '" + jpeg.string() + "'", status);
    ASSERT_EQ(status, 0);
    // If the second picture were not found, the key would be missing; value then gives the empty
    // default, so the check fails with a message and does not throw.
    EXPECT_EQ(nlohmann::json::parse(pictures)[0].value("Doc2:File:FileType", ""), "JPEG");
}

TEST_F(SanitizeFixture, LibreOfficeShowsTheSameText) {
    const fs::path input = kFixtures / "reviewed.docx";
    const fs::path kept = folder_ / "kept.docx";
    const fs::path accepted = folder_ / "accepted.docx";
    ASSERT_TRUE(sanitize_file(input, kept, {}));
    ASSERT_TRUE(sanitize_file(input, accepted, {.accept_changes = true, .remove_comments = true}));

    // The three files are read in one call, and the result is keyed by path, so the lookups below
    // must use the same string() of the same paths.
    const test::LibreOfficeTexts lo = test::libreoffice_texts({input, kept, accepted});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    const nlohmann::json& original = lo.json.at(input.string());
    const nlohmann::json& kept_read = lo.json.at(kept.string());
    const nlohmann::json& accepted_read = lo.json.at(accepted.string());
    // Guards the comparisons that follow: two empty texts would be equal and prove nothing.
    ASSERT_FALSE(original.at("text").empty());
    EXPECT_EQ(original.at("change_authors"), nlohmann::json({"Ann Reviewer", "Ben Counsel", "Ben Counsel"}));

    EXPECT_EQ(kept_read.at("text"), original.at("text"));
    EXPECT_EQ(kept_read.at("accept"), original.at("accept"));
    EXPECT_EQ(kept_read.at("change_authors"), nlohmann::json({"Author", "Author", "Author"}));
    EXPECT_EQ(kept_read.at("comment_authors"), nlohmann::json({"Author", "Author"}));

    // The sanitizer accepted the changes in this copy itself. Its text must match the "accept"
    // reading of the untouched input, which sets the sanitizer's result against one it had no part
    // in.
    EXPECT_EQ(accepted_read.at("text"), original.at("accept"));
    EXPECT_EQ(accepted_read.at("change_authors"), nlohmann::json::array());
    EXPECT_EQ(accepted_read.at("comment_authors"), nlohmann::json::array());
}

TEST_F(SanitizeFixture, VariablesHiddenInAnotherPartStopTheRun) {
    const fs::path input = kFixtures / "hidden_variable.docx";
    const fs::path output = folder_ / "out.docx";
    // A refusal comes back as an error, not as a report with warnings. Its first message names the
    // file and the second gives the cause, down to the part that holds the data.
    auto report = sanitize_file(input, output, {});
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().messages,
              (std::vector<std::string>{"cannot sanitize " + input.string(),
                                        "the sanitized document still contains identifying data, so nothing was "
                                        "written:\n  - document variables in word/variables.xml"}));
    // The folder was empty at the start and run is not called in this test, so an empty folder
    // shows that neither the output nor a temporary file beside it was left.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// What leftovers.docx plants, each in one or more places the sanitizer
// once left alone: the signature, custom XML, the other core-properties
// parts, every picture's metadata, names and paths in the markup, the
// fields' results and the printer settings.
const char* const kPlanted[] = {
    "Jan Peeters",   "85073112345",     "Marta Kowalczyk", "Kowalczyk Trading",
    "Linden Street", "Pieter Janssens", "Zephyr",          "Lotte Verbeke",
    "Antoni",        "ANTONI",          "Zorbex",          "Phonemaker",
    "London",        "jsmith",          "PRINTSRV",        "2 May 2024",
    "3 May 2024",    "2024-05-02",      "Photography",
};

// Widens each byte to two, low byte first: "Jan" becomes 4A 00 61 00 6E 00. That is right for
// ASCII alone, which the planted texts are.
std::string utf16le(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// Adds a search over a whole package to the per-test folder. searchable turns the parts into text,
// and the leftovers test looks in it for the planted strings, both as they are and in UTF-16.
class SanitizeLeftovers : public SanitizeFixture {
protected:
    // Every part of the package, and what exiftool reads of each part that
    // is not XML, as one text per part.
    std::map<std::string, std::string> searchable(const Package& package) {
        std::map<std::string, std::string> out;
        const fs::path parts = folder_ / "parts";
        fs::create_directories(parts);
        // The parts are extracted under their index, since a part's name contains slashes and
        // would need folders of its own. This map leads from the path exiftool reports back to the
        // part's name.
        std::map<std::string, std::string> file_of;
        for (std::size_t i = 0; i < package.parts.size(); ++i) {
            const Part& part = package.parts[i];
            out[part.name] = testing::part_data(package, part.name);
            if (part.name.ends_with(".xml") || part.name.ends_with(".rels")) continue;
            const fs::path file = parts / std::to_string(i);
            EXPECT_TRUE(write_file(file, out[part.name]));
            file_of[file.string()] = part.name;
        }
        if (file_of.empty()) return out;
        int status = 0;
        std::string files;
        for (const auto& [file, name] : file_of) files += " '" + file + "'";
        // The options -a and -u ask for repeated and unknown tags too. The exit status is not
        // looked at; whether the output parses as an array decides.
        const std::string json = run("exiftool -j -a -u -G1 -struct" + files + " 2>/dev/null", status);
        const nlohmann::json read = nlohmann::json::parse(json, nullptr, false);
        EXPECT_TRUE(read.is_array()) << json;
        // GoogleTest's fatal assertions cannot be used in a function that returns a value, so the
        // failure is recorded one line up and the search goes on with the raw bytes alone.
        if (!read.is_array()) return out;
        for (const nlohmann::json& file : read) {
            const std::string name = file_of[file.value("SourceFile", "")];
            for (const auto& [key, value] : file.items()) {
                // No GPS tag of any kind may stay.
                EXPECT_EQ(key.find("GPS"), std::string::npos) << name << ": " << key;
                // The tags are added to the part's raw bytes, so a text stored in a form that a
                // byte search misses can still be found in exiftool's decoded value. The replace
                // handler matters because dump throws on invalid UTF-8 by default.
                out[name] += "\n" + key + "=" + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            }
        }
        return out;
    }
};

TEST_F(SanitizeLeftovers, NothingIdentifyingStaysThatTheReportDoesNotName) {
    if (!have("exiftool")) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const fs::path input = kFixtures / "leftovers.docx";
    // Both modes read the same input and write the same out.docx; the checks of one mode are done
    // before the next replaces the file.
    const SanitizeOptions modes[] = {{}, {.author = "Author", .accept_changes = true, .remove_comments = true}};
    for (const SanitizeOptions& options : modes) {
        SCOPED_TRACE(options.accept_changes ? "accepting" : "keeping");
        const fs::path output = folder_ / "out.docx";
        auto report = sanitize_file(input, output, options);
        ASSERT_TRUE(report) << report.error().to_string();
        std::string warnings;
        for (const std::string& warning : report->warnings) warnings += warning + "\n";

        auto package = open_package(output);
        ASSERT_TRUE(package) << package.error().to_string();
        const std::map<std::string, std::string> parts = searchable(*package);
        for (const char* planted : kPlanted) {
            // A planted text passes in one of two ways: no part holds it, or the joined warnings
            // quote it. The names gathered here serve that test and the failure message.
            std::string where;
            for (const auto& [name, text] : parts)
                if (text.find(planted) != std::string::npos || text.find(utf16le(planted)) != std::string::npos)
                    where += " " + name;
            // What stays is named among the warnings.
            if (!where.empty()) {
                EXPECT_NE(warnings.find(planted), std::string::npos)
                    << planted << " is left in" << where << " and the warnings do not name it:\n"
                    << warnings;
            }
        }
        for (const Part& part : package->parts) {
            EXPECT_FALSE(starts_with_ignoring_case(part.name, "_xmlsignatures/")) << part.name;
            EXPECT_FALSE(starts_with_ignoring_case(part.name, "customXml/")) << part.name;
            EXPECT_FALSE(part.name.starts_with("word/printerSettings/")) << part.name;
        }

        EXPECT_EQ(report->custom_xml_parts, 1u);
        // The author a field still shows left the properties all the same,
        // and is listed (its warning says the page still shows it).
        EXPECT_NE(std::find(report->document_properties.begin(), report->document_properties.end(),
                            RemovedProperty{"Author", "Antoni Nowak"}),
                  report->document_properties.end());
        for (const RemovedProperty& property : std::initializer_list<RemovedProperty>{
                 {"Author", "Pieter Janssens"},
                 {"Last modified by", "Pieter Janssens"},
                 {"Author", "Lotte Verbeke"},
                 {"Hyperlinks", "file:///C:\\Users\\jsmith\\Documents\\budget.xlsx"}})
            EXPECT_NE(std::find(report->document_properties.begin(), report->document_properties.end(), property),
                      report->document_properties.end())
                << property.name << ": " << property.value;
        EXPECT_EQ(report->image_metadata,
                  (std::vector<std::string>{"media/image.jpg", "word/media/image2.gif", "word/media/image3.tiff",
                                            "word/media/image4.jpg", "word/media/image1.png", "word/media/image6.png",
                                            "word/media/image7.webp"}));
        for (const char* warning :
             {"Removed the digital signature.",
              "Removed the printer settings word/printerSettings/printerSettings1.bin, which name a printer and may "
              "name a user.",
              "A link points to a local or network path, which may name a user or server: "
              "C:\\Users\\jsmith\\Pictures\\logo.png",
              "A link points to a local or network path, which may name a user or server: "
              "file:///\\\\fileserver\\home\\jsmith\\notes.docx",
              "The property Author was removed from the document properties, but the field \"AUTHOR \\\\* Upper\" in "
              "word/document.xml still shows \"ANTONI NOWAK\"; the text is kept as it is, so check that it names no "
              "one who should not be named.",
              "Removed 1 editing permission(s) given to a named user.",
              "Removed the stored settings of 1 add-in(s), which may name their user."})
            EXPECT_NE(std::find(report->warnings.begin(), report->warnings.end(), warning), report->warnings.end())
                << warning << "\n"
                << warnings;

        // Every entry is dated 1980-01-01 00:00.
        const std::string bytes = read_file(output).value_or("");
        auto archive = ZipReader::open(bytes);
        ASSERT_TRUE(archive);
        // A DOS date holds the year since 1980 from bit 9, the month from bit 5 and the day below,
        // so the expected date is 0 + 32 + 1 = 33, with a time of 0.
        for (const ZipEntry& entry : archive->entries())
            EXPECT_EQ(DosTime(entry.dos_time, entry.dos_date), (DosTime{0, (1 << 5) | 1})) << entry.name;
    }
}

TEST_F(SanitizeLeftovers, AConvertersPrefixInTheWebSettingsIsNoReasonToRefuse) {
    const fs::path input = kFixtures / "ns0_web_settings.docx";
    const fs::path output = folder_ / "out.docx";
    auto report = sanitize_file(input, output, {});
    ASSERT_TRUE(report) << report.error().to_string();
    auto in = open_package(input);
    auto out = open_package(output);
    ASSERT_TRUE(in && out);
    // Makes sure the fixture still has the unusual prefix; without it the byte comparison below
    // could pass on a part that never put the question.
    EXPECT_NE(testing::part_data(*in, "word/webSettings.xml").find("<ns0:webSettings"), std::string::npos);
    EXPECT_EQ(testing::part_data(*out, "word/webSettings.xml"), testing::part_data(*in, "word/webSettings.xml"));
}

TEST_F(SanitizeLeftovers, APasswordProtectedDocumentIsToldApart) {
    const fs::path input = kFixtures / "encrypted.docx";
    auto report = sanitize_file(input, folder_ / "out.docx", {});
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().messages,
              (std::vector<std::string>{"cannot open " + input.string(),
                                        "the document is encrypted (password-protected); remove the password first"}));
    // Any other file that is no package keeps the reader's own words.
    const fs::path text = folder_ / "notes.docx";
    ASSERT_TRUE(write_file(text, std::string(600, 'x')));
    auto other = sanitize_file(text, folder_ / "out.docx", {});
    ASSERT_FALSE(other);
    // The first message names the file, so the cause is the second one, at index 1.
    EXPECT_EQ(other.error().messages.at(1), "not a zip archive");
    EXPECT_FALSE(fs::exists(folder_ / "out.docx"));
}

// Every sanitized fixture opens in python-docx and in LibreOffice, with
// the text it had.
TEST_F(SanitizeLeftovers, PythonDocxAndLibreOfficeReadTheSameText) {
    // Asks the interpreter by its full path, the same one that runs the script below, so a module
    // installed for another Python does not count. One reader is enough for the test to run; it is
    // skipped only when both are missing.
    const bool python_docx = std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") == 0;
    const bool libreoffice = have("soffice") && std::system("/usr/bin/python3 -c 'import uno' >/dev/null 2>&1") == 0;
    if (!python_docx && !libreoffice)
        GTEST_SKIP() << "neither python3-docx nor LibreOffice with python3-uno is installed";
    struct Copy {
        std::string input;
        std::string output;
        SanitizeOptions options;
    };
    // leftovers.docx goes through both modes, and the accepting copy is held to the input's text
    // just as the keeping one is.
    const Copy copies[] = {
        {"leftovers.docx", "leftovers-kept.docx", {}},
        {"leftovers.docx",
         "leftovers-accepted.docx",
         {.author = "Author", .accept_changes = true, .remove_comments = true}},
        {"ns0_web_settings.docx", "ns0-sanitized.docx", {}},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.output);
        ASSERT_TRUE(sanitize_file(kFixtures / copy.input, folder_ / copy.output, copy.options));
        int status = 0;
        if (python_docx) {
            const std::string script = (fs::path(VANTOREL_FIXTURES) / ".." / ".." / "tools" / "read_docx.py").string();
            const std::string before =
                run("/usr/bin/python3 '" + script + "' '" + (kFixtures / copy.input).string() + "'", status);
            ASSERT_EQ(status, 0);
            const std::string after =
                run("/usr/bin/python3 '" + script + "' '" + (folder_ / copy.output).string() + "'", status);
            ASSERT_EQ(status, 0);
            // Gives one string per paragraph, so a paragraph that was split or merged shows up
            // even if the joined text stayed the same.
            const auto texts = [](const std::string& json) {
                std::vector<std::string> out;
                const nlohmann::json read = nlohmann::json::parse(json);
                for (const nlohmann::json& paragraph : read.at("paragraphs")) out.push_back(paragraph.at("text"));
                return out;
            };
            EXPECT_EQ(texts(after), texts(before));
        }
        if (libreoffice) {
            const fs::path input = kFixtures / copy.input;
            const fs::path output = folder_ / copy.output;
            const test::LibreOfficeTexts lo = test::libreoffice_texts({input, output});
            VANTOREL_LIBREOFFICE_OR_SKIP(lo);
            const nlohmann::json& original = lo.json.at(input.string()).at("text");
            ASSERT_FALSE(original.empty());
            EXPECT_EQ(lo.json.at(output.string()).at("text"), original);
        }
    }
}

}  // namespace
}  // namespace vantorel
