// The sanitizer on the fixtures of fixtures/make_planted.py, each of which
// plants unique markers where a name, a path, an id or a time once stayed
// unreported. Sanitized as given and accepting changes and removing
// comments, every marker is gone from the copy, or a warning quotes it or
// names the part kept whole that holds it; the text and the pictures stay
// as they were.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "helpers.h"
#include "office/package/zip.h"
#include "outputs/sanitize/sanitize.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/libreoffice.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
const fs::path kPlantedFolder = VANTOREL_FIXTURES;

struct Planted {
    std::string file;
    int kind = 0;
    std::vector<std::string> markers;
    bool same_pages = false;  // no tracked changes, whose colours follow their authors
};

std::vector<Planted> planted_fixtures() {
    const nlohmann::json listed = nlohmann::json::parse(read_file(kPlantedFolder / "markers.json").value_or("[]"));
    std::vector<Planted> out;
    for (const nlohmann::json& entry : listed)
        out.push_back({entry.at("file"), entry.at("kind"), entry.at("markers"), entry.at("same_pages")});
    return out;
}

struct Mode {
    const char* name;
    SanitizeOptions options;
};
const Mode kPlantedModes[] = {
    {"kept", {}},
    {"accepted", {.author = "Author", .accept_changes = true, .remove_comments = true}},
};

std::string from_base64(std::string_view text) {
    std::string out;
    unsigned bits = 0, count = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else
            continue;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The texts a marker can hide in: the bytes, the entries of a ZIP archive
// they are (an embedded document), and the archives VML stores in its
// o:gfxdata attributes.
void expand(std::string_view data, std::vector<std::string>& out, int depth = 0) {
    out.emplace_back(data);
    if (depth > 3) return;
    if (data.starts_with("PK\x03\x04"))
        if (auto archive = ZipReader::open(data))
            for (const ZipEntry& entry : archive->entries())
                if (auto bytes = archive->read(entry)) expand(*bytes, out, depth + 1);
    for (std::size_t at = data.find("gfxdata=\""); at != std::string_view::npos; at = data.find("gfxdata=\"", at)) {
        at += 9;
        const std::size_t end = data.find('"', at);
        if (end == std::string_view::npos) break;
        expand(from_base64(data.substr(at, end - at)), out, depth + 1);
    }
}

bool holds(const std::vector<std::string>& texts, std::string_view marker) {
    std::string wide;
    for (const char c : marker) wide += {c, '\0'};
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.find(marker) != std::string::npos || text.find(wide) != std::string::npos;
    });
}

// The names of the parts that hold the marker.
std::vector<std::string> parts_holding(const Package& package, std::string_view marker) {
    std::vector<std::string> out;
    for (const Part& part : package.parts) {
        std::vector<std::string> texts;
        expand(testing::part_data(package, part.name), texts);
        if (holds(texts, marker)) out.push_back(part.name);
    }
    return out;
}

// A part the sanitizer reads as XML and writes back cleaned.
bool is_rewritten_xml(std::string_view part) { return part.ends_with(".xml") || part.ends_with(".rels"); }

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Every value of the attribute in the part.
std::vector<std::string> values_of(const Package& package, std::string_view part, std::string_view attribute) {
    std::vector<std::string> out;
    auto root = read_xml_part(package, part);
    if (!root) return out;
    walk_elements(*root, [&](XmlElement& element) {
        if (const auto value = attr(element, attribute)) out.emplace_back(*value);
    });
    return out;
}

struct PlantedCopy {
    fs::path input, output;
    SanitizeReport report;
    Package package;
};

class SanitizePlanted : public ::testing::Test {
protected:
    using Copy = PlantedCopy;

    // Each fixture is sanitized in each mode once, for all the cases.
    static void SetUpTestSuite() {
        suite_folder_ = fs::temp_directory_path() / ("vantorel-sanitize-planted-" + std::to_string(::getpid()));
        fs::remove_all(suite_folder_);
        fs::create_directories(suite_folder_);
        copies_ = new std::vector<Copy>;
        for (const Planted& fixture : planted_fixtures())
            for (const Mode& mode : kPlantedModes) {
                Copy copy{kPlantedFolder / fixture.file,
                          suite_folder_ / (fs::path(fixture.file).stem().string() + "-" + mode.name + ".docx"),
                          {},
                          {}};
                auto report = sanitize_file(copy.input, copy.output, mode.options);
                if (!report) {
                    failures_ += fixture.file + " " + mode.name + ": " + report.error().to_string() + "\n";
                    continue;
                }
                copy.report = std::move(*report);
                auto package = open_package(copy.output);
                if (!package) {
                    failures_ += copy.output.string() + ": " + package.error().to_string() + "\n";
                    continue;
                }
                copy.package = std::move(*package);
                copies_->push_back(std::move(copy));
            }
    }
    static void TearDownTestSuite() {
        delete copies_;
        copies_ = nullptr;
        fs::remove_all(suite_folder_);
    }

    void SetUp() override {
        ASSERT_TRUE(failures_.empty()) << failures_;
        folder_ = suite_folder_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder_);
    }

    const std::vector<Copy>& sanitize_all() const { return *copies_; }

    const Copy& copy_of(const std::vector<Copy>& copies, std::string_view file, bool accepted) const {
        for (const Copy& copy : copies)
            if (copy.input.filename() == file &&
                copy.output.string().ends_with(accepted ? "-accepted.docx" : "-kept.docx"))
                return copy;
        ADD_FAILURE() << "no copy of " << file;
        static const Copy none;
        return none;
    }

    // The command's standard output; its exit status in `status`.
    std::string run(const std::string& command, int& status) const {
        const fs::path out = folder_ / "stdout.txt";
        status = std::system((command + " > '" + out.string() + "'").c_str());
        return read_file(out).value_or("");
    }

    fs::path folder_;
    static inline fs::path suite_folder_;
    static inline std::vector<Copy>* copies_ = nullptr;
    static inline std::string failures_;
};

TEST_F(SanitizePlanted, EveryMarkerIsGoneOrNamedInTheWarnings) {
    ASSERT_EQ(planted_fixtures().size(), 11u);
    const std::vector<Copy>& copies = sanitize_all();
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.output.filename().string());
        const Planted fixture = [&] {
            for (const Planted& p : planted_fixtures())
                if (p.file == copy.input.filename()) return p;
            return Planted{};
        }();
        auto input = open_package(copy.input);
        ASSERT_TRUE(input);
        const std::string warnings = joined(copy.report.warnings);
        for (const std::string& marker : fixture.markers) {
            ASSERT_FALSE(parts_holding(*input, marker).empty()) << marker << " is not planted in " << copy.input;
            const std::vector<std::string> where = parts_holding(copy.package, marker);
            if (where.empty()) continue;
            // What stays is told: a warning quotes the marker, or, when every
            // part that holds it is kept whole (macros, control data, a
            // document of its own), a warning names each of those parts. A
            // marker in a part the sanitizer rewrites is not excused by a
            // warning about something else in that part.
            const bool told = warnings.find(marker) != std::string::npos ||
                              std::all_of(where.begin(), where.end(), [&](const std::string& part) {
                                  return !is_rewritten_xml(part) && warnings.find(part) != std::string::npos;
                              });
            EXPECT_TRUE(told) << marker << " stays in " << joined(where) << "and no warning names it:\n" << warnings;
        }
        // One time for every entry, the earliest ZIP holds: none of the
        // input's times (their time zone among them), nor the time of sanitizing.
        const std::string bytes = read_file(copy.output).value_or("");
        auto archive = ZipReader::open(bytes);
        ASSERT_TRUE(archive);
        for (const ZipEntry& entry : archive->entries())
            EXPECT_EQ(DosTime(entry.dos_time, entry.dos_date), (DosTime{0, (1 << 5) | 1})) << entry.name;
    }
}

TEST_F(SanitizePlanted, TheTextAndThePicturesStayAsTheyWere) {
    const bool python_docx = std::system("/usr/bin/python3 -c 'import docx, PIL' >/dev/null 2>&1") == 0;
    if (!python_docx) GTEST_SKIP() << "python3-docx or python3-pil is not installed";
    const std::string tools = fs::path(VANTOREL_SOURCE_DIR) / "tests" / "tools";
    const std::vector<Copy>& copies = sanitize_all();
    int status = 0;
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.output.filename().string());
        // python-docx reads the runs of a paragraph outside tracked changes:
        // the same text as long as they are kept.
        if (copy.output.string().ends_with("-kept.docx")) {
            const auto read = [&](const fs::path& file) {
                const std::string json =
                    run("/usr/bin/python3 '" + tools + "/read_docx.py' '" + file.string() + "'", status);
                EXPECT_EQ(status, 0);
                const nlohmann::json read_json = nlohmann::json::parse(json, nullptr, false);
                std::vector<std::string> texts;
                if (read_json.is_object())
                    for (const nlohmann::json& paragraph : read_json.at("paragraphs"))
                        texts.push_back(paragraph.at("text"));
                return std::make_pair(
                    texts, read_json.is_object() ? read_json.value("comments", nlohmann::json()) : nlohmann::json());
            };
            EXPECT_EQ(read(copy.output), read(copy.input));
        }
        // Every picture the copy keeps shows what it showed: the same pixels,
        // the same drawn SVG content, the same EMF records.
        auto input = open_package(copy.input);
        ASSERT_TRUE(input);
        std::vector<std::string> files;
        std::map<std::string, std::string> name_of;
        for (const Part& part : copy.package.parts) {
            const Part* before = find_part(*input, part.name);
            if (!before || part.name.ends_with(".xml") || part.name.ends_with(".rels")) continue;
            const std::string in = testing::part_data(*input, part.name);
            const std::string out = testing::part_data(copy.package, part.name);
            for (const auto& [suffix, data] : {std::pair{"in", &in}, std::pair{"out", &out}}) {
                const fs::path file = folder_ / (std::to_string(files.size()) + "-" + suffix);
                ASSERT_TRUE(write_file(file, *data));
                files.push_back(file.string());
                name_of[file.string()] = part.name;
            }
        }
        if (files.empty()) continue;
        std::string command = "/usr/bin/python3 '" + tools + "/picture_pixels.py'";
        for (const std::string& file : files) command += " '" + file + "'";
        const nlohmann::json digests = nlohmann::json::parse(run(command, status), nullptr, false);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(digests.is_object());
        for (std::size_t i = 0; i + 1 < files.size(); i += 2) {
            const std::string& name = name_of[files[i]];
            // A picture that cannot be compared fails rather than passes unseen.
            if (name.starts_with("word/media/")) {
                EXPECT_FALSE(digests.at(files[i]).is_null()) << name << " cannot be compared";
            }
            EXPECT_EQ(digests.at(files[i + 1]), digests.at(files[i])) << name;
        }
    }
}

TEST_F(SanitizePlanted, EachKindIsCleanedOrTold) {
    const std::vector<Copy>& copies = sanitize_all();
    const auto has_warning = [](const Copy& copy, const std::string& warning) {
        return std::find(copy.report.warnings.begin(), copy.report.warnings.end(), warning) !=
               copy.report.warnings.end();
    };
    const auto expect_warnings = [&](const Copy& copy, std::initializer_list<std::string> expected) {
        for (const std::string& warning : expected)
            EXPECT_TRUE(has_warning(copy, warning)) << warning << "\namong:\n" << joined(copy.report.warnings);
    };
    const std::string kept_as_is =
        "; the text is kept as it is, so check that it names no one who should not be named.";
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "accepting and removing" : "keeping");
        // Bound controls show the removed values; they are told by name.
        expect_warnings(copy_of(copies, "bound_controls.docx", accepted),
                        {"The property Author was removed from the document properties, but the content control "
                         "bound to it in word/document.xml still shows \"Mrk01_creator Person\"" +
                             kept_as_is,
                         "The property Company was removed from the document properties, but the content control "
                         "bound to it in word/document.xml still shows \"Mrk01_company\"" +
                             kept_as_is,
                         "The content control bound to the removed custom XML in word/document.xml shows "
                         "\"Mrk01_client\"" +
                             kept_as_is,
                         "The property Last modified by was removed from the document properties, but the "
                         "content control bound to it in word/header1.xml still shows \"Mrk01_editor\"" +
                             kept_as_is,
                         // So do fields, in a case of their own at times.
                         "The property Manager was removed from the document properties, but the field "
                         "\"DOCPROPERTY Manager \\\\* Upper\" in word/document.xml still shows \"MRK01_MANAGER\"" +
                             kept_as_is});
        // Each left the properties and is listed as removed, the manager too,
        // whose field shows it upper-cased; the warnings say the page still
        // shows them.
        for (const char* removed : {"Mrk01_creator", "Mrk01_editor", "Mrk01_company", "Mrk01_manager"}) {
            const auto& listed = copy_of(copies, "bound_controls.docx", accepted).report.document_properties;
            EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const RemovedProperty& p) {
                return unicode_lower(p.value).find(unicode_lower(removed)) != std::string::npos;
            })) << removed;
        }

        // Stories stored outside word/ are counted, accepted and checked there.
        const Copy& outside = copy_of(copies, "outside_story.docx", accepted);
        EXPECT_EQ(outside.report.tracked_changes, 2u);
        EXPECT_EQ(outside.report.authors_replaced, (std::vector<std::string>{"Mrk02_deleter", "Mrk02_inserter"}));
        for (const char* part : {"parts/header9.xml", "parts/footer9.xml"}) {
            const std::string data = testing::part_data(outside.package, part);
            EXPECT_EQ(data.find("<w:ins") != std::string::npos || data.find("<w:del ") != std::string::npos, !accepted)
                << part;
        }
        EXPECT_NE(testing::part_data(outside.package, "parts/header9.xml").find(">inserted <"), std::string::npos);
        EXPECT_EQ(testing::part_data(outside.package, "parts/footer9.xml").find(">deleted <") != std::string::npos,
                  !accepted);

        // The thumbnail goes with its relationship and its content type.
        const Copy& thumbnail = copy_of(copies, "thumbnail.docx", accepted);
        EXPECT_FALSE(has_part(thumbnail.package, "docProps/thumbnail.emf"));
        EXPECT_EQ(testing::part_data(thumbnail.package, "_rels/.rels").find("thumbnail"), std::string::npos);
        EXPECT_EQ(testing::part_data(thumbnail.package, "[Content_Types].xml").find("emf"), std::string::npos);
        expect_warnings(thumbnail, {"Removed the thumbnail docProps/thumbnail.emf, a picture of the first page as "
                                    "it was last saved."});

        const std::string link = "A link points to a local or network path, which may name a user or server: ";
        expect_warnings(
            copy_of(copies, "local_paths.docx", accepted),
            {link + "../../Users/Mrk05_rel/Documents/brief.docx", link + "/Users/Mrk05_mac/Desktop/plan.pdf",
             link + "/home/Mrk05_home/notes.txt", link + "C:\\Users\\Mrk05_chart\\Documents\\[Book1.xlsx]Sheet1",
             link + "C:\\Users\\Mrk05_merge\\Documents\\list.xlsx",
             link + "C:\\Users\\Mrk05_query\\Documents\\list.xlsx", link + "smb://Mrk05_server/share/deal.docx"});

        // Metadata that no reader sees is cleaned; the picture data stays.
        const Copy& own = copy_of(copies, "own_metadata.docx", accepted);
        // In package order.
        EXPECT_EQ(own.report.image_metadata, (std::vector<std::string>{"word/media/image3.png", "word/media/image9.svg",
                                                                       "word/media/image2.emf"}));
        for (const char* gone : {"docMetadata/LabelInfo.xml", "word/unused/draft.xml", "extra/leftover.bin"})
            EXPECT_FALSE(has_part(own.package, gone)) << gone;
        for (const RemovedProperty& property :
             std::initializer_list<RemovedProperty>{{"Contributor", "Mrk06_contributor"},
                                                    {"Publisher", "Mrk06_publisher"},
                                                    {"Titles of parts", "Mrk06_partstitle"}})
            EXPECT_NE(std::find(own.report.document_properties.begin(), own.report.document_properties.end(), property),
                      own.report.document_properties.end())
                << property.name;
        const std::string svg = testing::part_data(own.package, "word/media/image9.svg");
        EXPECT_NE(svg.find("<rect x=\"5\" y=\"5\" width=\"50\" height=\"20\" fill=\"#2060c0\"/>"), std::string::npos);
        expect_warnings(own, {"Removed the sensitivity label docMetadata/LabelInfo.xml, whose ids name the "
                              "organisation that set it.",
                              "Removed the part word/unused/draft.xml, which nothing in the document refers to.",
                              "Removed 2 title(s) and stored copies (o:gfxdata) of VML shapes, which Word does not "
                              "show."});

        // Documents of their own are named, each by its part.
        expect_warnings(
            copy_of(copies, "kept_documents.docx", accepted),
            {"The macros word/vbaProject.bin are kept; their code and project may name people, paths or the computer "
             "they were written on.",
             "The ActiveX control data word/activeX/activeX1.bin are kept; they may name people or paths.",
             "The embedded file word/embeddings/Microsoft_Word_Document1.docx is kept with its own metadata (authors, "
             "paths, comments); check it before sharing the document.",
             "The alternative-format chunk word/afchunk1.htm is a document of its own and is kept with its metadata "
             "(authors, titles); check it before sharing the document.",
             "The alternative-format chunk word/afchunk2.docx is a document of its own and is kept with its metadata "
             "(authors, titles); check it before sharing the document."});

        const std::string needed =
            " in word/document.xml is kept, as readers who cannot see the picture need it; check that it names no one "
            "who should not be named.";
        expect_warnings(
            copy_of(copies, "picture_descriptions.docx", accepted),
            {"The picture description \"Photo of Mrk07_person at the signing\"" + needed,
             "The picture title \"Mrk07_title\"" + needed, "The picture description \"IMG_2041_Mrk07_cam\"" + needed,
             "The picture description \"Mrk07_vmlalt portrait\"" + needed,
             // Names no reader sees give way to Word's kind of name.
             "Renamed 2 picture(s) or shape(s) whose names, which Word shows only in its selection pane, were not of "
             "Word's kind and may name a file or a person."});

        // Word's namespaces under other prefixes are cleaned; the part's own
        // namespace under Word's prefix is taken for no Word name, and what
        // it writes, which no reader knows, goes and is told.
        const Copy& prefixes = copy_of(copies, "w14_prefix.docx", accepted);
        const std::string main_part = testing::part_data(prefixes.package, "word/document22.xml");
        EXPECT_NE(main_part.find("x14:paraId=\"00000001\""), std::string::npos);
        for (const char* gone : {"urn:example:own-w14", "w14:kept=\"own value\""})
            EXPECT_EQ(main_part.find(gone), std::string::npos) << gone;
        EXPECT_NE(joined(prefixes.report.warnings).find("attributes of the namespace \"urn:example:own-w14\""),
                  std::string::npos)
            << joined(prefixes.report.warnings);

        // Every author whose name left the document, whatever took it out.
        const Copy& authors = copy_of(copies, "report_authors.docx", accepted);
        EXPECT_EQ(authors.report.authors_replaced,
                  (std::vector<std::string>{"Mrk10_commenter", "Mrk10_deleter", "Mrk10_formatter", "Mrk10_inserter",
                                            "Mrk10_person", "Mrk10_replier"}));
        expect_warnings(authors, {"Removed the digital signature."});
    }

    // Renumbered ids still meet: the comment parts refer to the comments'
    // paragraphs, the comments' durable ids to each other.
    const Copy& ids = copy_of(copies, "paragraph_ids.docx", false);
    const std::vector<std::string> paragraphs = values_of(ids.package, "word/comments.xml", "w14:paraId");
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_NE(paragraphs[0], paragraphs[1]);
    for (const std::string& id : values_of(ids.package, "word/document.xml", "w14:paraId"))
        EXPECT_EQ(std::find(paragraphs.begin(), paragraphs.end(), id), paragraphs.end()) << id;
    EXPECT_EQ(values_of(ids.package, "word/commentsExtended.xml", "w15:paraId"), paragraphs);
    EXPECT_EQ(values_of(ids.package, "word/commentsExtended.xml", "w15:paraIdParent"),
              (std::vector<std::string>{paragraphs[0]}));
    EXPECT_EQ(values_of(ids.package, "word/commentsIds.xml", "w16cid:paraId"), paragraphs);
    const std::vector<std::string> durable = values_of(ids.package, "word/commentsIds.xml", "w16cid:durableId");
    ASSERT_EQ(durable.size(), 2u);
    EXPECT_EQ(values_of(ids.package, "word/commentsExtensible.xml", "w16cex:durableId"), durable);
    // A list's durable id is a number.
    const std::vector<std::string> lists = values_of(ids.package, "word/numbering.xml", "w16cid:durableId");
    ASSERT_FALSE(lists.empty());
    for (const std::string& id : lists) EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
}

// LibreOffice reads the same text (after accepting, the text the original
// shows once its changes are accepted), the same comments and their done
// marks, and draws the same pages and the same SVG pictures.
TEST_F(SanitizePlanted, LibreOfficeShowsTheSameTextAndPages) {
    const std::vector<Copy>& copies = sanitize_all();
    std::vector<fs::path> files;
    for (const Copy& copy : copies) {
        if (std::find(files.begin(), files.end(), copy.input) == files.end()) files.push_back(copy.input);
        files.push_back(copy.output);
    }
    const test::LibreOfficeTexts lo = test::libreoffice_texts(files);
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.output.filename().string());
        const nlohmann::json& before = lo.json.at(copy.input.string());
        const nlohmann::json& after = lo.json.at(copy.output.string());
        ASSERT_FALSE(before.at("text").empty());
        if (copy.output.string().ends_with("-kept.docx")) {
            EXPECT_EQ(after.at("text"), before.at("text"));
            EXPECT_EQ(after.at("accept"), before.at("accept"));
            ASSERT_EQ(after.at("comments").size(), before.at("comments").size());
            for (std::size_t i = 0; i < before.at("comments").size(); ++i) {
                EXPECT_EQ(after.at("comments")[i].at("text"), before.at("comments")[i].at("text"));
                EXPECT_EQ(after.at("comments")[i].at("resolved"), before.at("comments")[i].at("resolved"));
            }
        } else {
            EXPECT_EQ(after.at("text"), before.at("accept"));
            EXPECT_TRUE(after.at("comments").empty());
        }
    }

    // Pages drawn: those without tracked changes, whose colours follow
    // their authors, and the SVG picture on its own (Word's page shows its
    // PNG stand-in).
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const Copy& copy : copies)
        for (const Planted& fixture : planted_fixtures())
            if (fixture.same_pages && copy.input.filename() == fixture.file)
                pairs.emplace_back(copy.input, copy.output);
    const Copy& own = copy_of(copies, "own_metadata.docx", false);
    auto own_input = open_package(own.input);
    ASSERT_TRUE(own_input);
    const fs::path svg_in = folder_ / "svg-in.svg", svg_out = folder_ / "svg-out.svg";
    ASSERT_TRUE(write_file(svg_in, testing::part_data(*own_input, "word/media/image9.svg")));
    ASSERT_TRUE(write_file(svg_out, testing::part_data(own.package, "word/media/image9.svg")));
    pairs.emplace_back(svg_in, svg_out);
    std::vector<std::string> args = {folder_.string()};
    for (const auto& [in, out] : pairs) {
        if (std::find(args.begin(), args.end(), in.string()) == args.end()) args.push_back(in.string());
        args.push_back(out.string());
    }
    const test::LibreOfficeRun pdfs = test::run_libreoffice_script("lo_pdfs.py", args);
    VANTOREL_LIBREOFFICE_OR_SKIP(pdfs);
    const nlohmann::json pdf_of = nlohmann::json::parse(pdfs.out);
    int status = 0;
    std::size_t drawings = 0;
    const auto pages = [&](const fs::path& file) {
        const std::string pdf = pdf_of.at(file.string());
        const fs::path pages_folder = folder_ / ("pages" + std::to_string(++drawings));
        fs::create_directories(pages_folder);
        run("pdftoppm -r 50 -png '" + pdf + "' '" + (pages_folder / "page").string() + "'", status);
        EXPECT_EQ(status, 0) << pdf;
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(pages_folder)) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        std::vector<std::string> out;
        for (const fs::path& name : names) out.push_back(read_file(name).value_or(""));
        return out;
    };
    for (const auto& [in, out] : pairs) {
        SCOPED_TRACE(out.filename().string());
        const std::vector<std::string> drawn = pages(in);
        ASSERT_FALSE(drawn.empty());
        EXPECT_TRUE(pages(out) == drawn) << "the pages of " << out << " differ from those of " << in;
    }
}

}  // namespace
}  // namespace vantorel
