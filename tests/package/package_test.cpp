/*
 * Builds small ZIP archives, many of them damaged or misdeclared on purpose, and holds the
 * reading, writing and recognising of Office packages to exact results and error texts. The usual
 * path is a round trip: build_zip makes the bytes, read_package or open_package turns them into a
 * Package, and package_bytes or save_package writes it out to be read again. Tests that need a
 * file put it in a TempDir, and since an opened package can leave parts in its file, that file has
 * to stay until the last read or save. Error messages run from the outermost context down to the
 * cause, so comparing the whole list also fixes their order.
 */
#include "office/package/package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <fmt/format.h>

#include "office/package/zip.h"
#include "package/zip_builder.h"

namespace vantorel {
namespace {

using testing::build_zip;
using testing::deflate_bytes;
using testing::RawEntry;

// Main part content for tests that care where the part is and how it is stored, and not what it
// says.
const std::string kWord = "<w:document/>";

// Keeps the package's order and any repeated name, so a comparison with this list checks order and
// count as well as the names.
std::vector<std::string> names_of(const Package& package) {
    std::vector<std::string> names;
    for (const Part& part : package.parts) names.push_back(part.name);
    return names;
}

// A folder of its own for one test or case, removed with its contents when the object goes out of
// scope. Locals are destroyed in reverse order, so a package declared after it is released before
// the folder is removed.
class TempDir {
public:
    TempDir() {
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // the folders of one process apart: the second one made by process 4321 ends in "4321-1".
        path_ = std::filesystem::temp_directory_path() / fmt::format("vantorel-package-{}-{}", ::getpid(), counter_++);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path is returned. A file of that name already there is replaced.
    std::filesystem::path file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return path_ / name;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    // Shared by the whole process and not guarded, so TempDir objects must be made on one thread
    // at a time.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(ReadPackage, SkipsFoldersKeepsDirectoryOrderAndDecodesNames) {
    const std::string archive = build_zip({
        RawEntry{.name = "word/", .data = ""}, RawEntry{.name = "word/document.xml", .data = kWord},
        RawEntry{.name = "word\\media\\", .data = "", .method = 0},
        RawEntry{.name = "[Content_Types].xml", .data = "<Types/>", .method = 93},
        RawEntry{.name = "word/media/gr\x81n.png", .data = "\x89PNG", .method = 0},  // code page 437
        RawEntry{.name = "word/\xC3\xA9t\xC3\xA9.xml", .data = "utf8"},              // valid UTF-8 kept
        RawEntry{.name = "WORD/", .data = ""},  // a folder is no part, whatever its case
    });
    auto package = read_package(archive);
    ASSERT_TRUE(package) << package.error().to_string();
    // Seven entries give four parts, because the three names ending in a slash or backslash are
    // folders. Byte 0x81 alone is not valid UTF-8, so that name is decoded from code page 437,
    // where it is a u with diaeresis, C3 BC in UTF-8. The name that was already UTF-8 must not be
    // decoded a second time.
    EXPECT_EQ(names_of(*package),
              (std::vector<std::string>{"word/document.xml", "[Content_Types].xml", "word/media/gr\xC3\xBCn.png",
                                        "word/\xC3\xA9t\xC3\xA9.xml"}));
    // Positions count parts and not entries: the document was the second entry but is part 0, and
    // the picture was the fifth but is part 2.
    EXPECT_EQ(package->parts[0].data, kWord);
    EXPECT_EQ(package->parts[2].data, "\x89PNG");
}

TEST(ReadPackage, FailuresCarryTheirMessages) {
    // The given crc is written in place of the true one, so the data itself inflates well and only
    // the checksum is wrong.
    const std::string bad_crc = build_zip({RawEntry{.name = "word/document.xml", .data = kWord, .crc = 1}});
    struct Case {
        const char* label;
        std::string archive;
        std::vector<std::string> messages;
    };
    // Flag bit 0 marks an encrypted entry in ZIP, which is what .flags = 1 sets. The archive
    // without either main part is a well-formed ZIP, so it is refused for what it lacks and not
    // for its form.
    const std::vector<Case> cases = {
        {"not a zip", "plain text", {"not a zip archive", "no end of central directory record"}},
        {"neither part",
         build_zip({RawEntry{.name = "xl/workbook.xml", .data = "<workbook/>"}}),
         {"not a Word document or PowerPoint presentation: missing word/document.xml and ppt/presentation.xml"}},
        // An entry's failure comes without added context.
        {"bad crc", bad_crc, {"zip entry word/document.xml fails its CRC-32 check"}},
        {"encrypted",
         build_zip({RawEntry{.name = "word/document.xml", .data = kWord, .method = 0, .flags = 1}}),
         {"zip entry word/document.xml is encrypted, which is not supported"}},
    };
    for (const Case& c : cases) {
        auto r = read_package(c.archive);
        ASSERT_FALSE(r) << c.label;
        // The full list is compared, so a message added above or below the expected ones fails the
        // case too.
        EXPECT_EQ(r.error().messages, c.messages) << c.label;
    }
}

// Every part is held to the budgets on its declared size before any is
// inflated: sizes that only lie refuse as honest ones would.
TEST(ReadPackage, RefusesPartsPastTheBudgetsBeforeInflating) {
    // Both numbers are one byte past their limit, the smallest size that must be refused. They
    // also appear in the messages, which shows that the declared size is reported and not the one
    // byte really stored.
    const std::string big = std::to_string(kZipEntryLimit + 1);
    const std::string xml = std::to_string(kXmlPartLimit + 1);
    // Gives a package its main part, so that a case using it is refused for a size and not for a
    // missing document.
    const RawEntry document{.name = "word/document.xml", .data = kWord};
    struct Case {
        const char* label;
        std::vector<RawEntry> entries;
        std::string message;
    };
    // In the second case each of the four large entries declares exactly kZipEntryLimit, which is
    // allowed for one entry, so only their sum can pass kZipTotalLimit. The relationships case
    // writes the extension as .RELS, so the XML budget has to be chosen without regard to case.
    const std::vector<Case> cases = {
        {"one part past its budget",
         {document,
          RawEntry{
              .name = "media/video.bin", .data = "v", .method = 0, .declared_size = kZipEntryLimit + 1, .zip64 = true}},
         "zip entry media/video.bin would expand to " + big + " bytes, past the limit of " +
             std::to_string(kZipEntryLimit) + " bytes"},
        {"parts together past the package's budget",
         {document, RawEntry{.name = "a.bin", .data = "a", .method = 0, .declared_size = kZipEntryLimit, .zip64 = true},
          RawEntry{.name = "b.bin", .data = "b", .method = 0, .declared_size = kZipEntryLimit, .zip64 = true},
          RawEntry{.name = "c.bin", .data = "c", .method = 0, .declared_size = kZipEntryLimit, .zip64 = true},
          RawEntry{.name = "d.bin", .data = "d", .method = 0, .declared_size = kZipEntryLimit, .zip64 = true}},
         "zip archive would expand past the limit of " + std::to_string(kZipTotalLimit) + " bytes"},
        {"an XML part past the XML budget",
         {RawEntry{.name = "word/document.xml",
                   .data = kWord,
                   .method = 0,
                   .declared_size = kXmlPartLimit + 1,
                   .zip64 = true}},
         "word/document.xml holds " + xml + " bytes of XML, past the limit of " + std::to_string(kXmlPartLimit) +
             " bytes"},
        {"relationships are XML too",
         {document,
          RawEntry{.name = "_rels/.RELS", .data = "r", .method = 0, .declared_size = kXmlPartLimit + 1, .zip64 = true}},
         "_rels/.RELS holds " + xml + " bytes of XML, past the limit of " + std::to_string(kXmlPartLimit) + " bytes"},
    };
    for (const Case& c : cases) {
        auto r = read_package(build_zip(c.entries));
        ASSERT_FALSE(r) << c.label;
        EXPECT_EQ(r.error().messages, std::vector<std::string>{c.message}) << c.label;
    }
    // Other parts may be larger than XML ones.
    const std::string picture(kXmlPartLimit + 1, 'p');
    // Here the bytes are really there and the size is honest. One byte past the XML limit is still
    // accepted for a .png, which shows that the smaller limit hangs on the kind of part.
    auto pictures = read_package(build_zip({document, RawEntry{.name = "media/big.png", .data = picture}}));
    ASSERT_TRUE(pictures) << pictures.error().to_string();
    // Whatever its name, a part read as XML is held to the XML budget.
    EXPECT_EQ(read_xml_part(*pictures, "media/big.png").error().messages,
              std::vector<std::string>{"media/big.png holds " + xml + " bytes of XML, past the limit of " +
                                       std::to_string(kXmlPartLimit) + " bytes"});
}

// Readers differ on which of two entries of one name is the part (other
// programs take the last), so a package holding two would show one text to
// the comparison and another to its reader: refused, also when the names
// differ only in case (part names ignore it), before anything is inflated.
TEST(ReadPackage, RefusesTwoPartsOfOneName) {
    const RawEntry document{.name = "word/document.xml", .data = kWord};
    const RawEntry styles{.name = "word/styles.xml", .data = "<w:styles/>"};
    struct Case {
        const char* label;
        std::vector<RawEntry> entries;
        std::string message;
    };
    // There are three wordings for a clash: the same name, names differing only in case, and names
    // that become one after tidying. For example "word/\\document.xml" turns into
    // "word//document.xml" and then "word/document.xml". Whichever entry comes first in the
    // archive is named first. The NUL case passes the length 11 because a plain C string would end
    // at the NUL, and a name with a control character is kept out of the message.
    const std::vector<Case> cases = {
        {"the document twice",
         {document, styles, RawEntry{.name = "word/document.xml", .data = "<w:document><w:body/></w:document>"}},
         "the package has two parts named word/document.xml"},
        {"the document again in capitals",
         {document, RawEntry{.name = "WORD/DOCUMENT.XML", .data = kWord}},
         "the package has two parts named word/document.xml and WORD/DOCUMENT.XML, which differ only in case"},
        {"another part in mixed case",
         {document, styles, RawEntry{.name = "Word/Styles.xml", .data = "<x/>"}},
         "the package has two parts named word/styles.xml and Word/Styles.xml, which differ only in case"},
        // Names readers take for one part: "\\" as "/", repeated and "." segments dropped.
        {"a repeated slash",
         {document, RawEntry{.name = "word//document.xml", .data = kWord}},
         "the package has two parts named word/document.xml and word//document.xml, which name the same part"},
        {"a backslash",
         {document, RawEntry{.name = "word\\document.xml", .data = kWord}},
         "the package has two parts named word/document.xml and word\\document.xml, which name the same part"},
        {"a dot segment, in capitals",
         {document, RawEntry{.name = "./WORD/./document.xml", .data = kWord}},
         "the package has two parts named word/document.xml and ./WORD/./document.xml, which name the same part"},
        {"an alias first",
         {RawEntry{.name = "word/\\document.xml", .data = kWord}, document},
         "the package has two parts named word/\\document.xml and word/document.xml, which name the same part"},
        // Names no part may have, which an unpacking reader writes outside its folder.
        {"a name that climbs out",
         {document, RawEntry{.name = "word/../../evil.xml", .data = "<x/>"}},
         "the package has a part named word/../../evil.xml that climbs out of the package"},
        {"a backslash climb",
         {document, RawEntry{.name = "..\\evil.xml", .data = "<x/>"}},
         "the package has a part named ..\\evil.xml that climbs out of the package"},
        {"an absolute name",
         {document, RawEntry{.name = "/etc/evil.xml", .data = "<x/>"}},
         "the package has a part named /etc/evil.xml that starts at a root"},
        {"a drive",
         {document, RawEntry{.name = "C:evil.xml", .data = "<x/>"}},
         "the package has a part named C:evil.xml that starts at a root"},
        {"a NUL",
         {document, RawEntry{.name = std::string("word/a\0.xml", 11), .data = "<x/>"}},
         "the package has a part whose name holds a control character"},
        {"a line feed",
         {document, RawEntry{.name = "word/a\n.xml", .data = "<x/>"}},
         "the package has a part whose name holds a control character"},
        // Refused on the directory alone: the second entry's size is never a cost.
        {"a second copy past every budget",
         {document, RawEntry{.name = "word/document.xml",
                             .data = "x",
                             .method = 0,
                             .declared_size = kZipEntryLimit + 1,
                             .zip64 = true}},
         "the package has two parts named word/document.xml"},
    };
    TempDir dir;
    // Each case goes through three entrances: bytes in memory, a file opened as a package, and a
    // file asked only for its kind. They must agree, or a file could be accepted as a Word
    // document and then fail to open.
    for (const Case& c : cases) {
        const std::string archive = build_zip(c.entries);
        auto read = read_package(archive);
        ASSERT_FALSE(read) << c.label;
        EXPECT_EQ(read.error().messages, std::vector<std::string>{c.message}) << c.label;
        // The same file name serves each case in turn, and its content is replaced every time.
        const auto file = dir.file("twice.docx", archive);
        // The bytes alone give just the cause. Both calls that take a file put the path above it
        // as a message of its own.
        EXPECT_EQ(open_package(file).error().messages,
                  (std::vector<std::string>{"cannot open " + file.string(), c.message}))
            << c.label;
        EXPECT_EQ(document_kind_of_file(file).error().messages,
                  (std::vector<std::string>{"cannot open " + file.string(), c.message}))
            << c.label;
    }
}

TEST(OpenPackage, NamesThePathAboveTheCause) {
    TempDir dir;
    const auto word = dir.file("a.docx", build_zip({RawEntry{.name = "word/document.xml", .data = kWord}}));
    const auto slides = dir.file("b.pptx", build_zip({RawEntry{.name = "ppt/presentation.xml", .data = "<p/>"}}));
    // The presentation is stored first here, yet the kind expected below is Word, so the order of
    // entries in the archive does not decide.
    const auto both = dir.file("c.docx", build_zip({RawEntry{.name = "ppt/presentation.xml", .data = "<p/>"},
                                                    RawEntry{.name = "word/document.xml", .data = kWord}}));
    const auto neither = dir.file("d.docx", build_zip({RawEntry{.name = "x.xml", .data = "<x/>"}}));
    const auto text = dir.file("e.docx", "not a zip");
    // Only a path: nothing is written there, so that opening it fails in the system.
    const auto missing = dir.path() / "missing.docx";

    auto opened = open_package(word);
    ASSERT_TRUE(opened);
    EXPECT_EQ(names_of(*opened), std::vector<std::string>{"word/document.xml"});

    const std::string d = neither.string(), e = text.string(), m = missing.string(), p = dir.path().string();
    EXPECT_EQ(
        open_package(neither).error().messages,
        (std::vector<std::string>{
            "cannot open " + d,
            "not a Word document or PowerPoint presentation: missing word/document.xml and ppt/presentation.xml"}));
    EXPECT_EQ(open_package(text).error().messages, (std::vector<std::string>{"cannot open " + e, "not a zip archive",
                                                                             "no end of central directory record"}));
    // A file that cannot be read at all says "cannot read" with the system's reason, while one
    // that was read but has the wrong content says "cannot open".
    EXPECT_EQ(open_package(missing).error().messages,
              (std::vector<std::string>{"cannot read " + m, "No such file or directory"}));
    EXPECT_EQ(open_package(dir.path()).error().messages,
              (std::vector<std::string>{"cannot read " + p, "Is a directory"}));

    EXPECT_EQ(document_kind_of_file(word), DocumentKind::Word);
    EXPECT_EQ(document_kind_of_file(slides), DocumentKind::PowerPoint);
    EXPECT_EQ(document_kind_of_file(both), DocumentKind::Word);
    // The kind query joins the path and the first cause into one message and leaves out which
    // parts are missing. open_package keeps them as separate messages, so the two texts are not
    // interchangeable.
    EXPECT_EQ(document_kind_of_file(neither).error().messages,
              std::vector<std::string>{"cannot open " + d + ": not a Word document or PowerPoint presentation"});
    EXPECT_EQ(
        document_kind_of_file(text).error().messages,
        (std::vector<std::string>{"cannot open " + e + ": not a zip archive", "no end of central directory record"}));
    EXPECT_EQ(document_kind_of_file(missing).error().messages,
              (std::vector<std::string>{"cannot read " + m, "No such file or directory"}));
}

// A FIFO or a device in the place of a document is refused at once: the
// open neither waits for a writer nor reads without end.
TEST(OpenPackage, KindOfFileRefusesWhatIsNoRegularFile) {
    TempDir dir;
    const auto fifo = dir.path() / "fifo.docx";
    // No writer ever opens this FIFO, so an open that waited for one would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(document_kind_of_file(fifo).error().messages,
              (std::vector<std::string>{"cannot read " + fifo.string(), "not a regular file"}));
    // This device never reaches an end, so the refusal has to come from the type of file and not
    // from reading it.
    EXPECT_EQ(document_kind_of_file("/dev/zero").error().messages,
              (std::vector<std::string>{"cannot read /dev/zero", "not a regular file"}));
    // A folder is no regular file either, but it keeps the system's own wording, the same as
    // open_package gives.
    EXPECT_EQ(document_kind_of_file(dir.path()).error().messages,
              (std::vector<std::string>{"cannot read " + dir.path().string(), "Is a directory"}));
}

TEST(OpenPackage, KindOfFileReadsOnlyTheDirectory) {
    // Damaged entry data does not matter to the kind: only the directory is read.
    TempDir dir;
    // Both the checksum and the compressed bytes are wrong, so any attempt to inflate this entry
    // fails.
    const auto damaged = dir.file(
        "x.docx", build_zip({RawEntry{.name = "word/document.xml", .data = kWord, .crc = 7, .compressed = "junk"}}));
    EXPECT_EQ(document_kind_of_file(damaged), DocumentKind::Word);
    // Opening inflates the main part, so the damage that the kind query passes over stops it here.
    EXPECT_FALSE(open_package(damaged));
}

// Where the document is: the office-document relationship names the main
// part; its content type tells the kind; without the relationship the
// standard names decide.
TEST(MainPart, FollowsTheOfficeDocumentRelationship) {
    // The core-properties relationship is written first, so a reader that took the first entry,
    // whatever its type, would go to docProps/core.xml. An empty mode leaves the TargetMode
    // attribute out altogether.
    const auto rels = [](std::string target,
                         std::string type =
                             "http://schemas.openxmlformats.org/officeDocument/"
                             "2006/relationships/officeDocument",
                         std::string mode = "") {
        return fmt::format(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
            "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
            "<Relationship Id=\"rId1\" Type=\"{}\" Target=\"{}\"{}/></Relationships>",
            type, target, mode.empty() ? "" : " TargetMode=\"" + mode + "\"");
    };
    // The extension xml gets only the general application/xml, so the Override of the named part
    // is the one place that can tell its kind. The slash is added here: "doc.xml" becomes
    // PartName="/doc.xml".
    const auto types = [](std::string part, std::string type) {
        return fmt::format(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/{}\" ContentType=\"{}\"/></Types>",
            part, type);
    };
    const std::string word_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    const std::string macro_slides = "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
    struct Case {
        const char* what;
        std::vector<Part> parts;
        std::optional<MainPart> want;
    };
    // Two cases expect no main part, and neither holds a part with a standard name to fall back
    // on. In one of them the relationship does reach x/main.xml, but nothing tells its kind, so
    // finding the part is not enough. The macro-enabled deck writes its Override as DECK/Show.xml
    // for the part deck/show.xml, so the two must be matched without regard to case.
    const Case cases[] = {
        {"standard names without relationships",
         {{"word/document.xml", kWord}},
         MainPart{"word/document.xml", DocumentKind::Word}},
        {"Word is looked for first",
         {{"ppt/presentation.xml", "<p/>"}, {"word/document.xml", kWord}},
         MainPart{"word/document.xml", DocumentKind::Word}},
        {"another name, kind from its content type",
         {{"_rels/.rels", rels("/word/main.xml")},
          {"[Content_Types].xml", types("word/main.xml", word_type)},
          {"word/main.xml", kWord}},
         MainPart{"word/main.xml", DocumentKind::Word}},
        {"the content types named in lower case",
         {{"_rels/.rels", rels("/word/main.xml")},
          {"[content_types].xml", types("word/main.xml", word_type)},
          {"word/main.xml", kWord}},
         MainPart{"word/main.xml", DocumentKind::Word}},
        {"a relative target and a macro-enabled deck",
         {{"_rels/.rels", rels("deck/show.xml")},
          {"[Content_Types].xml", types("DECK/Show.xml", macro_slides)},
          {"deck/show.xml", "<p/>"}},
         MainPart{"deck/show.xml", DocumentKind::PowerPoint}},
        {"the strict relationship type",
         {{"_rels/.rels", rels("doc.xml", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument")},
          {"[Content_Types].xml", types("doc.xml", word_type)},
          {"doc.xml", kWord}},
         MainPart{"doc.xml", DocumentKind::Word}},
        {"the relationship decides between two standard parts",
         {{"_rels/.rels", rels("ppt/presentation.xml")},
          {"word/document.xml", kWord},
          {"ppt/presentation.xml", "<p/>"}},
         MainPart{"ppt/presentation.xml", DocumentKind::PowerPoint}},
        {"a missing target falls back to the standard names",
         {{"_rels/.rels", rels("word/gone.xml")}, {"word/document.xml", kWord}},
         MainPart{"word/document.xml", DocumentKind::Word}},
        {"an external target is no part",
         {{"_rels/.rels", rels("word/main.xml", {}, "External")}, {"word/main.xml", kWord}},
         std::nullopt},
        {"another name of no known kind", {{"_rels/.rels", rels("x/main.xml")}, {"x/main.xml", kWord}}, std::nullopt},
        {"unreadable relationships",
         {{"_rels/.rels", "<Relationships"}, {"ppt/presentation.xml", "<p/>"}},
         MainPart{"ppt/presentation.xml", DocumentKind::PowerPoint}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Package package{c.parts};
        EXPECT_EQ(main_part(package), c.want);
        // Without a main part there is no kind to compare, so the file check is left out for these
        // cases.
        if (!c.want) continue;
        // The kind of a file on disk reads the two small parts, not the main part.
        TempDir dir;
        std::vector<RawEntry> entries;
        for (const Part& part : c.parts) {
            RawEntry entry{.name = part.name, .data = part.data};
            if (part.name == c.want->name) entry.crc = 7;  // damaged, and never read
            entries.push_back(entry);
        }
        // The file is named x.zip, so its extension gives no hint of the kind. A wrong checksum on
        // the main part would turn any reading of it into an error here.
        EXPECT_EQ(document_kind_of_file(dir.file("x.zip", build_zip(entries))), c.want->kind);
    }
    // Both targets come out in the form a Package uses for names, with no leading slash and no dot
    // segments. In the second, "./" is dropped and "word/.." cancels out, which leaves
    // word/document.xml.
    EXPECT_EQ(resolve_part_target("", "/word/document.xml"), "word/document.xml");
    EXPECT_EQ(resolve_part_target("", "./word/../word/document.xml"), "word/document.xml");
}

TEST(RequireWordDocument, TellsWhatTheDocumentIs) {
    Package word{{Part{"word/document.xml", kWord}}};
    Package slides = *read_package(build_zip({RawEntry{.name = "ppt/presentation.xml", .data = "<p/>"}}));
    Package neither{{Part{"xl/workbook.xml", ""}}};
    EXPECT_TRUE(require_word_document(word, "A redline"));
    // The caller's name for its operation opens the sentence, so it has to read as a subject, as
    // "A redline" does.
    EXPECT_EQ(require_word_document(slides, "A redline").error().messages,
              std::vector<std::string>{"A redline works on Word documents, and this is a PowerPoint presentation"});
    // With neither main part the operation's name is not used, and the message says only what is
    // missing.
    EXPECT_EQ(require_word_document(neither, "sanitize").error().messages,
              std::vector<std::string>{"not a Word document: missing word/document.xml"});
    EXPECT_EQ(document_kind_name(DocumentKind::Word), "Word document");
    EXPECT_EQ(document_kind_name(DocumentKind::PowerPoint), "PowerPoint presentation");
}

TEST(PackageBytes, ContentTypesFirstThenPackageOrder) {
    // The content types stand second on purpose, so that writing them first is a visible change of
    // order.
    Package package{{Part{"word/document.xml", kWord}, Part{"[Content_Types].xml", "<Types/>"},
                     Part{"_rels/.rels", "<Relationships/>"},
                     Part{"word/media/image1.png", std::string(3000, '\x01')}}};
    const Package before = package;
    auto bytes = package_bytes(package);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    // The new order belongs to the archive alone: writing must not rearrange the package it was
    // given.
    EXPECT_EQ(package, before);

    // The archive's directory is read directly, because the method, flags and times of an entry
    // are not visible in a Package.
    auto reader = ZipReader::open(*bytes);
    ASSERT_TRUE(reader);
    std::vector<std::string> names;
    for (const ZipEntry& e : reader->entries()) {
        names.push_back(e.name);
        // The 13 bytes of the document and the .png are deflated like the rest, so neither a small
        // size nor an extension makes the writer store a part as it is.
        EXPECT_EQ(e.method, kZipDeflate) << e.name;
        EXPECT_EQ(e.flags & 1, 0) << e.name;
        // No times were passed in, so the entries must share one time and not differ by when each
        // was written.
        EXPECT_EQ(e.dos_time, reader->entries()[0].dos_time);
        EXPECT_EQ(e.dos_date, reader->entries()[0].dos_date);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "word/document.xml", "_rels/.rels",
                                               "word/media/image1.png"}));
    auto back = read_package(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parts[0], (Part{"[Content_Types].xml", "<Types/>"}));
    EXPECT_EQ(*find_part(*back, "word/media/image1.png"), package.parts[3]);
}

// Nor one without root relationships: a package read without them (its
// main part found by its name) is given one to that part; one with them,
// or without a main part, is left as it was.
TEST(PackageBytes, APackageWithoutRootRelationshipsIsGivenThem) {
    Package package{{Part{"word/document.xml", kWord}, Part{"word/styles.xml", "<w:styles/>"}}};
    // Taken before the relationships are added, while the standard name is the only thing that can
    // lead to the main part.
    const std::optional<MainPart> main = main_part(package);
    ASSERT_TRUE(main);
    add_missing_root_relationships(package);
    const Part* rels = find_part(package, "_rels/.rels");
    ASSERT_TRUE(rels);
    EXPECT_NE(rels->data.find(R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
                              R"(officeDocument" Target="/word/document.xml")"),
              std::string::npos)
        << rels->data;
    // The main part is now found through the new relationship, and both its name and its kind must
    // be what they were.
    EXPECT_EQ(main_part(package), main);
    const Package with = package;
    // A second call finds the relationships already there and must change nothing, so calling it
    // again does no harm.
    add_missing_root_relationships(package);
    EXPECT_EQ(package, with);
    Package none{{Part{"a.xml", "<a/>"}}};
    add_missing_root_relationships(none);
    EXPECT_EQ(none.parts.size(), 1u);
}

// No Office program opens a package without "[Content_Types].xml": one
// written from a package that came without it gets the content types of the
// parts it holds, by the relationships that reach them and by extension.
TEST(PackageBytes, WritesContentTypesForAPackageWithoutThem) {
    const std::string rels_open =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    // Also the start of the type of each of the document's relationships except commentsExtended,
    // which has an address of its own.
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const auto relationship = [](const std::string& id, const std::string& type, const std::string& target,
                                 const char* mode = nullptr) {
        return fmt::format(R"(<Relationship Id="{}" Type="{}" Target="{}"{}/>)", id, type, target,
                           mode ? fmt::format(R"( TargetMode="{}")", mode) : "");
    };
    // Several parts are there to mislead. The external hyperlink ends in .xml but is no part, and
    // footer9.xml is linked but absent, so neither may get an entry. The data.weird part and
    // customXml/item1.xml are reached by no relationship, so only their extensions can give them a
    // type. The picture's extension is in capitals.
    const Package package{{
        Part{"_rels/.rels", rels_open + relationship("rId1", type + "officeDocument", "/word/document.xml") +
                                relationship("rId2",
                                             "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                             "core-properties",
                                             "docProps/core.xml") +
                                "</Relationships>"},
        Part{"word/document.xml", kWord},
        Part{"word/_rels/document.xml.rels",
             rels_open + relationship("rId1", type + "styles", "styles.xml") +
                 relationship("rId2", type + "header", "header1.xml") +
                 relationship("rId3", type + "image", "media/image1.PNG") +
                 relationship("rId4", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                              "commentsExtended.xml") +
                 relationship("rId5", type + "hyperlink", "https://example.com/a.xml", "External") +
                 relationship("rId6", type + "footer", "footer9.xml") + "</Relationships>"},
        Part{"word/styles.xml", "<w:styles/>"},
        Part{"word/header1.xml", "<w:hdr/>"},
        Part{"word/commentsExtended.xml", "<w15:commentsEx/>"},
        Part{"word/media/image1.PNG", "\x89PNG"},
        Part{"word/embeddings/data.weird", "?"},
        Part{"docProps/core.xml", "<cp:coreProperties/>"},
        Part{"customXml/item1.xml", "<b/>"},
    }};
    auto bytes = package_bytes(package);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    auto back = read_package(*bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    ASSERT_EQ(back->parts.front().name, "[Content_Types].xml");
    // The declaration ends in a carriage return and a line feed, the same form that write_xml_part
    // gives.
    EXPECT_TRUE(back->parts.front().data.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                                     "\r\n"))
        << back->parts.front().data;
    // Past the new first part, the others keep their order and their bytes.
    EXPECT_EQ(std::vector<Part>(back->parts.begin() + 1, back->parts.end()), package.parts);
    auto types = read_xml_part(*back, "[Content_Types].xml");
    ASSERT_TRUE(types) << types.error().to_string();
    // The same as read_content_types gives the package in memory.
    EXPECT_EQ(*types, *read_content_types(package));

    std::vector<std::pair<std::string, std::string>> entries;
    for (const XmlNode& node : types->children) {
        const XmlElement* entry = node.as_element();
        // Each child must be an element, so white space between the entries would fail here.
        ASSERT_NE(entry, nullptr);
        // A Default is keyed by its extension and an Override by its part name. A missing
        // attribute shows as "?", which then fails the comparison instead of going unnoticed.
        const std::string_view key = entry->name == "Default" ? "Extension" : "PartName";
        entries.emplace_back(std::string(attr(*entry, key).value_or("?")),
                             std::string(attr(*entry, "ContentType").value_or("?")));
    }
    const std::string word = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // The Defaults stand in the order in which the extensions first occur in the package, with PNG
    // in lower case. The Overrides follow the relationships, the root's before the document's, so
    // docProps/core.xml comes before word/styles.xml although it is a later part. An extension
    // without a known type gets application/octet-stream, and customXml/item1.xml has no Override
    // because the xml Default covers it.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                           {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                           {"xml", "application/xml"},
                           {"png", "image/png"},
                           {"weird", "application/octet-stream"},
                           {"/word/document.xml", word + "document.main+xml"},
                           {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
                           {"/word/styles.xml", word + "styles+xml"},
                           {"/word/header1.xml", word + "header+xml"},
                           {"/word/commentsExtended.xml", word + "commentsExtended+xml"},
                       }));

    // A package with its own content types keeps them as they are.
    Package typed = package;
    // An empty Types element makes any entry added by the writer show up in the comparison below.
    typed.parts.push_back(Part{"[Content_Types].xml", "<Types/>"});
    auto typed_back = read_package(*package_bytes(typed));
    ASSERT_TRUE(typed_back) << typed_back.error().to_string();
    EXPECT_EQ(typed_back->parts.front(), (Part{"[Content_Types].xml", "<Types/>"}));
    // The count shows that no second content types part was written beside the package's own.
    EXPECT_EQ(typed_back->parts.size(), typed.parts.size());
}

// Part names ignore case, and a package may name its content types
// "[content_types].xml": it is read as "[Content_Types].xml", and a package
// is written with exactly one of them whatever case its parts give it, so
// that a redline of such a document is not refused when read back.
TEST(PackageBytes, OneContentTypesPartWhateverTheCaseItCameWith) {
    const std::string types = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                              R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
    const std::string archive = build_zip(
        {RawEntry{.name = "[content_types].xml", .data = types}, RawEntry{.name = "word/document.xml", .data = kWord}});
    // Lists the names as they stand in the archive, since read_package would already have put the
    // exact name in place of the lower-case one.
    const auto entry_names = [](const std::string& bytes) {
        std::vector<std::string> names;
        auto reader = ZipReader::open(bytes);
        EXPECT_TRUE(reader);
        // A fatal assertion returns without a value and so cannot be used in a lambda that returns
        // one. The failure is recorded above, and this test keeps an unopened reader from being
        // used.
        if (reader)
            for (const ZipEntry& entry : reader->entries()) names.push_back(entry.name);
        return names;
    };
    auto read = read_package(archive);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(names_of(*read), (std::vector<std::string>{"[Content_Types].xml", "word/document.xml"}));
    auto times = read_part_times(archive);
    ASSERT_TRUE(times);
    // Times are looked up by part name when a package is written, so they must be listed under the
    // same name that read_package gives the part, or this one would lose its time.
    EXPECT_EQ(times->count("[Content_Types].xml"), 1u);

    // Given a part of another name, a package assembled with the lower-case
    // name writes it under the one name, its own content kept.
    Package assembled{{Part{"[content_types].xml", types}, Part{"word/document.xml", kWord}}};
    auto parsed = read_content_types(assembled);
    ASSERT_TRUE(parsed) << parsed.error().to_string();
    EXPECT_EQ(parsed->children.size(), 1u) << "its own types, not the defaults";
    auto bytes = package_bytes(assembled);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    EXPECT_EQ(entry_names(*bytes), (std::vector<std::string>{"[Content_Types].xml", "word/document.xml"}));
    auto back = read_package(*bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    // Only the name is changed on the way out: the bytes are the ones the package was assembled
    // with.
    EXPECT_EQ(back->parts.front(), (Part{"[Content_Types].xml", types}));

    // A redline puts the exact name over what it read: that one is written, once.
    const std::string edited = R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
    // Added to the list directly, so the package now holds both spellings, the lower-case one
    // first.
    assembled.parts.push_back(Part{"[Content_Types].xml", edited});
    bytes = package_bytes(assembled, PartTimes{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    // Three parts give two entries. The exact name wins over the other spelling although it comes
    // later in the list, and the content check below shows that its bytes were the ones written.
    EXPECT_EQ(entry_names(*bytes), (std::vector<std::string>{"[Content_Types].xml", "word/document.xml"}));
    back = read_package(*bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(back->parts.front(), (Part{"[Content_Types].xml", edited}));

    // The file's kind is read from its types in whatever case they came.
    TempDir dir;
    EXPECT_EQ(document_kind_of_file(dir.file("lower.docx", archive)), DocumentKind::Word);
}

TEST(PackageBytes, EachPartKeepsTheTimeItWasReadWith) {
    Package package{
        {Part{"word/document.xml", kWord}, Part{"[Content_Types].xml", "<Types/>"}, Part{"docProps/new.xml", "<a/>"}}};
    // DosTime holds the time first and the date second. {1, 2} names month 0, so it is no real
    // date, and it must still come back unchanged: times are carried over and not checked against
    // a calendar.
    const PartTimes times = {{"word/document.xml", DosTime{0x6000, 0x5821}}, {"[Content_Types].xml", DosTime{1, 2}}};
    auto bytes = package_bytes(package, times);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    // In a ZIP date the low five bits are the day and the next four the month, so the (1 << 5) | 1
    // = 33 expected below for docProps/new.xml is day 1 of month 1 in the first year the format
    // can hold.
    auto read = read_part_times(*bytes);
    ASSERT_TRUE(read) << read.error().to_string();
    // A part without a time gets the earliest one ZIP holds, never the time of writing.
    EXPECT_EQ(*read, (PartTimes{{"word/document.xml", DosTime{0x6000, 0x5821}},
                                {"[Content_Types].xml", DosTime{1, 2}},
                                {"docProps/new.xml", DosTime{0, (1 << 5) | 1}}}));
    EXPECT_EQ(read_part_times("not a zip").error().message(), "not a zip archive");
}

TEST(SavePackage, WritesTheFileOrNamesThePath) {
    TempDir dir;
    Package package{{Part{"[Content_Types].xml", "<Types/>"}, Part{"word/document.xml", kWord}}};
    // The target already exists, so this save has to replace a file and not just make one.
    const auto target = dir.file("out.docx", "old contents, longer than the new archive will be? no, shorter");
    ASSERT_TRUE(save_package(package, target));
    auto back = open_package(target);
    ASSERT_TRUE(back) << back.error().to_string();
    // The packages compare equal only because the content types already come first here. In
    // another order the file would list its parts differently from the package.
    EXPECT_EQ(*back, package);

    // Saving does not make missing folders: the path is named and the system's reason follows.
    const auto nowhere = dir.path() / "no-such-folder" / "out.docx";
    EXPECT_EQ(save_package(package, nowhere).error().messages,
              (std::vector<std::string>{"cannot write " + nowhere.string(), "No such file or directory"}));
}

// The entries of an archive in a file: each one's method and its data as
// the archive stores them, by name.
std::map<std::string, std::pair<std::uint16_t, std::string>> stored_entries(const std::filesystem::path& path) {
    // Used to tell a part copied as it was from one compressed anew, which inflated data could not
    // show. Were a name to occur twice, the later entry would replace the earlier one in the map.
    std::map<std::string, std::pair<std::uint16_t, std::string>> out;
    auto archive = open_archive_file(path);
    EXPECT_TRUE(archive);
    // The function returns a value, so it cannot use fatal assertions. It records the failure and
    // returns what it has, and a lookup with at() in the test then throws for an entry that is
    // missing.
    if (!archive) return out;
    ArchiveZipSource source(*archive);
    auto entries = read_zip_directory(source);
    EXPECT_TRUE(entries);
    if (!entries) return out;
    for (const ZipEntry& entry : *entries) {
        // Finds where the entry's compressed bytes lie in the file. The buffer below is given
        // their full length beforehand, since its size tells read_at how much to read.
        auto stored = stored_entry(*archive, entry);
        EXPECT_TRUE(stored);
        if (!stored) continue;
        std::string data(stored->compressed_size, '\0');
        EXPECT_TRUE((*archive)->read_at(stored->offset, data));
        out[entry.name] = {entry.method, std::move(data)};
    }
    return out;
}

// Gives an XML type to a .dat part and the main document type to a .bin part, so that neither can
// be recognised by its extension.
const std::string kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/data/chart.dat\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>"
    "<Override PartName=\"/word/main.bin\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

// Parts that no step reads stay in the file they were opened from: they
// are neither inflated nor held, a step that reads one inflates it and
// checks it by its CRC-32, and what is written copies it as it is stored.
TEST(OpenPackage, PartsNoStepReadsStayInTheFileAndAreCopiedAsStored) {
    TempDir dir;
    const std::string picture = "\x89PNG picture";
    const std::string video(20000, 'v');
    // Compressed otherwise than the writer compresses, so that a copy
    // written anew would differ.
    const std::string video_stored = deflate_bytes(video, 1);
    // Names word/main.bin as the main part, which the standard names would not lead to.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/main.bin\"/></Relationships>";
    // The parts cover the ways a part can be stored and recognised: plain, deflated and Zstandard
    // data, and XML known by its extension, by its content type or by being the main part.
    const auto path = dir.file(
        "media.docx",
        build_zip({RawEntry{.name = "[Content_Types].xml", .data = kTypes},
                   RawEntry{.name = "_rels/.rels", .data = rels}, RawEntry{.name = "word/main.bin", .data = kWord},
                   RawEntry{.name = "word/media/image1.png", .data = picture, .method = 0},
                   RawEntry{.name = "word/media/video.mp4", .data = video, .compressed = video_stored},
                   RawEntry{.name = "word/data/chart.dat", .data = "<c/>"},
                   RawEntry{.name = "word/drawing.VML", .data = "<v/>"},
                   RawEntry{.name = "word/media/image2.svg", .data = "<svg/>"},
                   RawEntry{.name = "word/fonts/font1.odttf", .data = "font"},
                   RawEntry{.name = "word/media/packed.bin", .data = "zstd", .method = 93}}));
    auto opened = open_package(path);
    ASSERT_TRUE(opened) << opened.error().to_string();
    // A part is held when its bytes were inflated into memory as the file was opened, and is
    // otherwise left in the file.
    const struct {
        std::string name;
        bool held;
    } cases[] = {
        {"[Content_Types].xml", true},     {"_rels/.rels", true},
        {"word/main.bin", true},  // the main part
        {"word/media/image1.png", false},  {"word/media/video.mp4", false},
        {"word/data/chart.dat", true},  // XML by its content type
        {"word/drawing.VML", true},        {"word/media/image2.svg", true},
        {"word/fonts/font1.odttf", false}, {"word/media/packed.bin", true},  // Zstandard is written anew
    };
    for (const auto& c : cases) {
        const Part* part = find_part(*opened, c.name);
        ASSERT_NE(part, nullptr) << c.name;
        EXPECT_EQ(part_held(*part), c.held) << c.name;
        // A part left in the file has empty data, so code that reads data directly would take it
        // for an empty part. It must go through part_bytes.
        EXPECT_EQ(part->data.empty(), !c.held) << c.name;
        // Each part gets a fresh buffer that lives as long as the result, so the bytes of one part
        // cannot be mixed with those of another.
        std::string scratch;
        auto bytes = part_bytes(*opened, *part, scratch);
        ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().to_string();
    }
    std::string scratch;
    EXPECT_EQ(*part_bytes(*opened, *find_part(*opened, "word/media/video.mp4"), scratch), video);
    EXPECT_EQ(*part_bytes(*opened, *find_part(*opened, "word/media/image1.png"), scratch), picture);

    // Copied as stored, the rest written anew; the copy reads as the input.
    const auto out = dir.path() / "out.docx";
    // Written to another path than the one opened, because the parts left in the first file are
    // copied from it during the save.
    ASSERT_TRUE(save_package(*opened, out));
    const auto written = stored_entries(out);
    EXPECT_EQ(written.at("word/media/image1.png"), (std::pair<std::uint16_t, std::string>{kZipStored, picture}));
    // The stored bytes are the ones made with compression level 1. Had the video been inflated and
    // compressed again, the data would read the same but these bytes would differ.
    EXPECT_EQ(written.at("word/media/video.mp4"), (std::pair<std::uint16_t, std::string>{kZipDeflate, video_stored}));
    // The entry came in with method 93 and leaves deflated, which is why the part was held in
    // memory.
    EXPECT_EQ(written.at("word/media/packed.bin").first, kZipDeflate);
    EXPECT_EQ(written.at("word/main.bin").first, kZipDeflate);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto back = read_package(bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    // The copy was read from memory and the original partly from its file, so each part is
    // compared by its bytes and not by where they are kept.
    for (const Part& part : back->parts) {
        std::string read;
        EXPECT_EQ(part.data, *part_bytes(*opened, *find_part(*opened, part.name), read)) << part.name;
    }
    // A copy of the package shares what stays in the file; one written to
    // memory holds it.
    const Package copy = *opened;
    EXPECT_EQ(copy, *opened);
    // Both packages refer to the same stored piece, so copying a package does not read or double
    // the large parts.
    EXPECT_EQ(find_part(copy, "word/media/video.mp4")->stored, find_part(*opened, "word/media/video.mp4")->stored);
    auto in_memory = package_bytes(*opened);
    ASSERT_TRUE(in_memory);
    // Writing to memory gives the same package as writing to a file and reading that back.
    EXPECT_EQ(*read_package(*in_memory), *back);
}

// What stays in the file is held to no budget of what is read: a picture
// past the limit of one entry and of a whole package opens in place, and
// only a step that reads it is refused.
TEST(OpenPackage, TheBudgetsCountThePartsRead) {
    TempDir dir;
    const auto path = dir.path() / "large.docx";
    // 16 MiB past the limit of a whole package, and so past the limit of one entry too. The fields
    // written below have 32 bits and no ZIP64 record is added, so the size has to stay under 4
    // GiB.
    const std::uint64_t size = kZipTotalLimit + (std::uint64_t{16} << 20);
    // A stored entry of zero bytes left as a hole in the file: it takes no
    // room, and the file is never read whole.
    const std::string name = "word/media/large.bmp";
    std::uint32_t crc = 0;
    const std::string zeros(std::size_t{1} << 20, '\0');
    // The CRC-32 is carried from one block of zeros to the next, so 1 MiB of memory is enough. The
    // blocks cover exactly size bytes only when size is a multiple of 1 MiB.
    for (std::uint64_t done = 0; done < size; done += zeros.size())
        crc = libdeflate_crc32(crc, zeros.data(), zeros.size());
    std::string head = build_zip({RawEntry{.name = "word/document.xml", .data = kWord}});
    // Cuts the archive at the first central directory header, which leaves only the document's
    // local header and data. The picture can then follow directly.
    head.resize(head.find(std::string("PK\x01\x02", 4)));
    const std::uint64_t picture_at = head.size();
    std::string local;
    // A local file header by hand: signature, version, flags, method 0 for stored, time, date,
    // checksum, both sizes, and the lengths of the name and the extra field. The two sizes are
    // equal because nothing is compressed. The fixed fields take 30 bytes and the name 20, so the
    // data starts 50 bytes after picture_at.
    testing::put32(local, 0x04034b50);
    testing::put16(local, 20);
    testing::put16(local, 0);
    testing::put16(local, 0);
    testing::put16(local, 0);
    testing::put16(local, 0x21);
    testing::put32(local, crc);
    testing::put32(local, size);
    testing::put32(local, size);
    testing::put16(local, name.size());
    testing::put16(local, 0);
    local += name;
    // The same archive is built again to get the directory that was cut off above. This works
    // because build_zip gives the same bytes for the same entry, so picture_at is the right place
    // to cut.
    const std::string directory_of_document =
        build_zip({RawEntry{.name = "word/document.xml", .data = kWord}}).substr(picture_at);
    // Drops the end record, whose signature this is, because it counts one entry and a second is
    // about to be added.
    std::string directory = directory_of_document.substr(0, directory_of_document.find(std::string("PK\x05\x06", 4)));
    // The picture's directory header repeats the fields of its local one. The three zero words
    // after the name length stand for the extra and comment lengths, the disk number with the
    // internal attributes, and the external attributes. The last field is the offset of the local
    // header.
    testing::put32(directory, 0x02014b50);
    testing::put16(directory, 20);
    testing::put16(directory, 20);
    testing::put16(directory, 0);
    testing::put16(directory, 0);
    testing::put16(directory, 0);
    testing::put16(directory, 0x21);
    testing::put32(directory, crc);
    testing::put32(directory, size);
    testing::put32(directory, size);
    testing::put16(directory, name.size());
    testing::put32(directory, 0);
    testing::put32(directory, 0);
    testing::put32(directory, 0);
    testing::put32(directory, picture_at);
    directory += name;
    // The directory starts after the picture's header and the whole of its data, although those
    // data bytes are never written.
    const std::uint64_t directory_at = picture_at + local.size() + size;
    std::string end;
    // The end record: the zero word covers both disk numbers, the two counts are the document and
    // the picture, and the last zero says that no comment follows.
    testing::put32(end, 0x06054b50);
    testing::put32(end, 0);
    testing::put16(end, 2);
    testing::put16(end, 2);
    testing::put32(end, directory.size());
    testing::put32(end, directory_at);
    testing::put16(end, 0);
    {
        std::ofstream file(path, std::ios::binary);
        file << head << local;
        // Moving past the end before writing leaves the gap that reads as zeros. The enclosing
        // block closes the file, so the directory is on disk before the package is opened.
        file.seekp(static_cast<std::streamoff>(directory_at));
        file << directory << end;
    }
    auto opened = open_package(path);
    ASSERT_TRUE(opened) << opened.error().to_string();
    const Part* picture = find_part(*opened, name);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(part_held(*picture));
    std::string scratch;
    // The limit named is that of one entry, since one part is being read, and the refusal comes
    // from the declared size. The path stands above it because the bytes would have come from the
    // file.
    EXPECT_EQ(part_bytes(*opened, *picture, scratch).error().messages,
              (std::vector<std::string>{"cannot open " + path.string(),
                                        fmt::format("zip entry {} would expand to {} bytes, past the limit of {} bytes",
                                                    name, size, kZipEntryLimit)}));
    // A refused read leaves the caller's buffer untouched, so no partial data can be taken for the
    // part.
    EXPECT_TRUE(scratch.empty());
}

// A stored part is checked as it is copied or read: by its CRC-32 where it
// is stored uncompressed (else the reader checks it), and against a file
// changed since it was opened.
TEST(OpenPackage, WhatStaysInTheFileIsCheckedWhereItIsUsed) {
    TempDir dir;
    const std::string picture = "\x89PNG picture";
    const auto damaged = dir.file(
        "damaged.docx", build_zip({RawEntry{.name = "word/document.xml", .data = kWord},
                                   RawEntry{.name = "word/media/a.png", .data = picture, .method = 0, .crc = 1234}}));
    // Opening succeeds in spite of the wrong checksum, because a part left in the file is not read
    // at this point.
    auto opened = open_package(damaged);
    ASSERT_TRUE(opened) << opened.error().to_string();
    std::string scratch;
    EXPECT_EQ(part_bytes(*opened, *find_part(*opened, "word/media/a.png"), scratch).error().messages,
              (std::vector<std::string>{"cannot open " + damaged.string(),
                                        "zip entry word/media/a.png fails its CRC-32 check"}));
    const auto out = dir.path() / "out.docx";
    // The cause is the same as for reading, but the message above it names the file being written
    // and not the one it came from.
    EXPECT_EQ(save_package(*opened, out).error().messages,
              (std::vector<std::string>{"cannot write " + out.string(),
                                        "zip entry word/media/a.png fails its CRC-32 check"}));
    // A save that fails halfway must leave nothing at the target, where a partial archive could be
    // taken for a whole one.
    EXPECT_FALSE(std::filesystem::exists(out));

    const auto changed =
        dir.file("changed.docx", build_zip({RawEntry{.name = "word/document.xml", .data = kWord},
                                            RawEntry{.name = "word/media/a.png", .data = picture, .method = 0}}));
    opened = open_package(changed);
    ASSERT_TRUE(opened) << opened.error().to_string();
    // The bytes are added at the end, so the picture's own data is where it was and still matches
    // its checksum. The change has to be noticed in the file as a whole, not in the part.
    std::ofstream(changed, std::ios::binary | std::ios::app) << "saved over";
    EXPECT_EQ(save_package(*opened, out).error().messages,
              (std::vector<std::string>{"cannot write " + out.string(), "cannot copy word/media/a.png",
                                        "the file was changed since it was opened"}));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Parts compressed before they are written give the archive written
// without: the same compression, copied.
TEST(PackageBytes, PartsCompressedAheadAreWrittenAlike) {
    Package package{{Part{"[Content_Types].xml", "<Types/>"}, Part{"word/document.xml", kWord},
                     Part{"word/media/a.png", std::string(5000, 'p')}}};
    // The same empty times go into both archives, so a difference between them can only come from
    // the compression.
    const PartTimes times;
    auto plain = package_bytes(package, times);
    ASSERT_TRUE(plain);
    Package compressed = package;
    auto made = compressed_parts(compressed);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), 3u);
    // Takes over the compressed pieces and attaches them to the parts. Each part then has both its
    // plain data and a stored form, unlike a part left in a file, which has only the latter.
    keep_compressed_parts(compressed, std::move(*made));
    for (const Part& part : compressed.parts) {
        EXPECT_TRUE(part.stored) << part.name;
        EXPECT_TRUE(part_held(part)) << part.name;
    }
    // A stored form kept beside the data is no difference between packages: equality goes by names
    // and contents.
    EXPECT_EQ(compressed, package);
    EXPECT_EQ(package_bytes(compressed, times), plain);
    // Changed bytes drop what was compressed of them.
    put_part(compressed, "word/document.xml", "<w:document><w:body/></w:document>");
    // If the stored form stayed, a later write would copy the compressed old text instead of the
    // new one.
    EXPECT_FALSE(find_part(compressed, "word/document.xml")->stored);
}

TEST(PutPart, ReplacesInPlaceOrAppends) {
    // The part to be replaced stands in the middle, so an exchange made by removing and appending
    // would show in the order.
    Package package{{Part{"a", "1"}, Part{"word/document.xml", kWord}, Part{"c", "3"}}};
    put_part(package, "word/document.xml", "<w:document><w:body/></w:document>");
    put_part(package, "new.xml", "<n/>");
    // Names are matched exactly here, so "A" is added beside "a". read_package refuses such a
    // pair, so callers have to use the spelling the package already has.
    put_part(package, "A", "case differs");
    EXPECT_EQ(names_of(package), (std::vector<std::string>{"a", "word/document.xml", "c", "new.xml", "A"}));
    EXPECT_TRUE(has_part(package, "new.xml"));
    // A name with a leading slash, as content types and relationships write it, is not found. It
    // has to be resolved first, for example by resolve_part_target.
    EXPECT_FALSE(has_part(package, "/new.xml"));
    auto root = read_xml_part(package, "word/document.xml");
    ASSERT_TRUE(root) << root.error().to_string();
    EXPECT_EQ(root->name, "w:document");
    // The body exists only in the new content, so finding it shows that the part was replaced and
    // not just left in its place.
    ASSERT_NE(child(*root, "w:body"), nullptr);
}

TEST(XmlParts, ReadFailuresAndWrittenForm) {
    // In the first part C3 opens a two-byte character but "(" cannot continue it. It stands after
    // the three bytes of "<a>", hence byte 3, counted from zero, in the message.
    Package package{{Part{"bad.xml", "<a>\xC3(</a>"}, Part{"broken.xml", "<a><b></a>"}}};
    EXPECT_EQ(read_xml_part(package, "none.xml").error().messages,
              std::vector<std::string>{"package has no part none.xml"});
    EXPECT_EQ(read_xml_part(package, "bad.xml").error().messages,
              (std::vector<std::string>{"bad.xml is not UTF-8", "invalid UTF-8 at byte 3"}));
    auto broken = read_xml_part(package, "broken.xml");
    ASSERT_FALSE(broken);
    ASSERT_GE(broken.error().messages.size(), 2u);
    EXPECT_EQ(broken.error().messages[0], "cannot parse broken.xml");
    // The parser's own messages follow unchanged under the line that names the part, so they are
    // compared with a direct call and not spelled out here.
    EXPECT_EQ(std::vector<std::string>(broken.error().messages.begin() + 1, broken.error().messages.end()),
              parse_xml("<a><b></a>").error().messages);

    XmlElement root = with_attr(new_element("w:document"), "xmlns:w", "urn:w");
    push_child(root, with_text(new_element("w:t"), "a & b"));
    write_xml_part(package, "word/document.xml", root);
    // A reference into the package: adding a part later could move the list and leave it dangling,
    // so nothing is added while it is in use.
    const std::string& data = find_part(package, "word/document.xml")->data;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    ASSERT_EQ(declaration.size(), 55u);
    // The declaration is followed by a carriage return and a line feed, and the elements by no
    // white space at all. The ampersand is escaped in writing, and the comparison below shows it
    // is restored in reading.
    EXPECT_EQ(data, declaration + "\r\n<w:document xmlns:w=\"urn:w\"><w:t>a &amp; b</w:t></w:document>");
    EXPECT_EQ(*read_xml_part(package, "word/document.xml"), root);
}

TEST(HashBytes, KnownValues) {
    // The numbers are fixed, so that any change to the hash fails here, even one that keeps it
    // consistent with itself. Empty input is valid and has a value of its own.
    EXPECT_EQ(hash_bytes(std::string_view()), 0xbd60acb658c79e45u);
    EXPECT_EQ(hash_bytes(std::string_view("abc")), 0x4aa3e4b34416e6c9u);
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    // The same three bytes must hash alike whether they come as text or as a span of bytes.
    EXPECT_EQ(hash_bytes(std::span<const std::uint8_t>(abc)), 0x4aa3e4b34416e6c9u);
    // The length prefix keeps trailing zeros apart.
    EXPECT_NE(hash_bytes(std::string_view("a")), hash_bytes(std::string_view("a\0", 2)));
}

}  // namespace
}  // namespace vantorel
