#include "records/project/project.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "project_fixture.h"
#include "records/project/storage.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFolderTest;

class ProjectFileTest : public ProjectFolderTest {};

std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// A file as the program writes it, with every key of every record present.
const std::string full_file = R"({
  "format": "vantorel-project",
  "version": 1,
  "name": "Acme \"sale\" – Ω",
  "created": "2024-03-01T09:00:00Z",
  "saved": "2024-03-02T10:30:00Z",
  "our_party": "Seller",
  "documents": [
    {
      "name": "Lease",
      "folder": "Lease",
      "versions": [
        {
          "file": "Lease.docx",
          "label": "Lease",
          "party": "Seller",
          "date": "2024-03-01",
          "note": "line one\nline two\ttab \u0001 \\ end",
          "added": "2024-03-01T09:00:00Z",
          "hash": "cbf29ce484222325"
        },
        {
          "file": "Lease (theirs).docx",
          "label": "Their comments"
        }
      ],
      "ignored": [
        "Notes.docx"
      ]
    },
    {
      "name": "SPA",
      "folder": "/elsewhere/SPA",
      "versions": []
    }
  ]
}
)";

TEST_F(ProjectFileTest, AFileLoadedAndWrittenBackGivesTheSameBytesAndLeavesNoTemporaryFile) {
    const fs::path path = root_ / "deal.vantorel";
    write(path, full_file);
    auto project = load_project(path);
    ASSERT_TRUE(project) << project.error().to_string();
    EXPECT_EQ(project->name, "Acme \"sale\" – Ω");
    ASSERT_EQ(project->documents.size(), 2u);
    EXPECT_EQ(project->documents[0].versions[0].note, "line one\nline two\ttab \x01 \\ end");
    EXPECT_EQ(write_project_json(*project), full_file);

    ASSERT_TRUE(store_project(*project));
    EXPECT_EQ(read(path), full_file);
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"deal.vantorel"});

    auto again = load_project(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *project);
}

TEST_F(ProjectFileTest, EmptyValuesAreLeftOutAndAnEmptyListIsWrittenAsBrackets) {
    Project project;
    project.name = "P";
    project.documents.push_back(Document{"Lease", "Lease", {}, {}});
    project.documents.push_back(Document{"SPA", "SPA", {Version{"SPA.docx", "SPA", "", "", "", "", ""}}, {}});
    EXPECT_EQ(write_project_json(project), R"({
  "format": "vantorel-project",
  "version": 1,
  "name": "P",
  "created": "",
  "saved": "",
  "documents": [
    {
      "name": "Lease",
      "folder": "Lease",
      "versions": []
    },
    {
      "name": "SPA",
      "folder": "SPA",
      "versions": [
        {
          "file": "SPA.docx",
          "label": "SPA"
        }
      ]
    }
  ]
}
)");
    project.documents.clear();
    EXPECT_NE(write_project_json(project).find("\"documents\": []\n}\n"), std::string::npos);
}

TEST_F(ProjectFileTest, MissingKeysTakeTheirDefaultsAndTheNameFallsBackToTheStem) {
    struct Case {
        std::string text;
        std::string name;
        std::string our_party;
    };
    const Case cases[] = {
        {R"({"version": 1})", "deal", ""},
        {R"({"version": 0, "format": "", "name": "  ", "our_party": " Seller "})", "deal", "Seller"},
        {R"({"version": 1, "name": " Acme ", "extra": {"kept": [1, 2]}})", " Acme ", ""},
        {" \t\r\n{\"version\": 1, \"name\": \"x\"}\n\n", "x", ""},
    };
    const fs::path path = root_ / "deal.vantorel";
    for (const Case& c : cases) {
        write(path, c.text);
        auto project = load_project(path);
        ASSERT_TRUE(project) << c.text << ": " << project.error().to_string();
        EXPECT_EQ(project->name, c.name) << c.text;
        EXPECT_EQ(project->our_party, c.our_party) << c.text;
        EXPECT_TRUE(project->documents.empty());
        EXPECT_EQ(project->path, path);
    }
    // An unknown key is dropped by the next write.
    EXPECT_EQ(write_project_json(*load_project(path)).find("extra"), std::string::npos);
}

TEST_F(ProjectFileTest, RefusesWhatIsNoProjectFile) {
    const fs::path path = root_ / "deal.vantorel";
    const std::string not_a_project = display_path(path) + " is not a Vantorel project";
    struct Case {
        std::string text;
        std::vector<std::string> messages;  // below the first line; empty: no cause
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF{\"version\": 1}", {"expected value at line 1 column 1"}},
        {R"({"name": "x"})", {"missing field `version` at line 1 column 13"}},
        {R"({"version": 1, "name": "a", "name": "b"})", {"duplicate field `name` at line 1 column 34"}},
        {R"({"version": 1, "documents": [{"name": "a", "versions": [{"file": "a.docx", "file": "b.docx"}]}]})",
         {"duplicate field `file` at line 1 column 81"}},
        {R"({"version": 1, "name": 3})", {"invalid type: integer `3`, expected a string at line 1 column 24"}},
        {R"({"version": 4294967296})", {"invalid value: integer `4294967296`, expected u32 at line 1 column 22"}},
        {R"([1])", {"invalid type: sequence, expected struct ProjectFile at line 1 column 0"}},
        {R"({"version": 1} x)", {"trailing characters at line 1 column 16"}},
        {R"({"version": 1, "format": "Vantorel-Project"})", {}},
    };
    for (const Case& c : cases) {
        write(path, c.text);
        auto project = load_project(path);
        ASSERT_FALSE(project) << c.text;
        std::vector<std::string> expected{not_a_project};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(project.error().messages, expected) << c.text;
    }

    write(path, R"({"version": 2})");
    EXPECT_EQ(load_project(path).error().messages,
              std::vector<std::string>{display_path(path) + " was saved by a newer version of Vantorel"});
    EXPECT_EQ(load_project(root_ / "none.vantorel").error().messages,
              (std::vector<std::string>{"cannot read " + display_path(root_ / "none.vantorel"),
                                        "No such file or directory"}));
}

TEST_F(ProjectFileTest, AVersionFileThatIsAPathRefusesTheProject) {
    const fs::path path = root_ / "deal.vantorel";
    for (const std::string file : {"../../x.docx", "/etc/x.docx", "sub/x.docx", "..\\x.docx", "..", "."}) {
        const std::string text =
            R"({"version": 1, "documents": [{"name": "Lease", "versions": [{"file": "Lease.docx"}, {"file": )" +
            quoted(file) + "}]}]}";
        write(path, text);
        auto project = load_project(path);
        ASSERT_FALSE(project) << file;
        ASSERT_EQ(project.error().messages.size(), 2u);
        EXPECT_EQ(project.error().messages[0], display_path(path) + " is not a Vantorel project");
        EXPECT_EQ(project.error().messages[1], "version 2 of document 1 (Lease) names the file " + quoted(file) +
                                                   ", which is not a file name in the document's folder");
    }
    // An absent file name reaches nothing outside the folder and is read as it always was.
    write(path, R"({"version": 1, "documents": [{"name": "Lease", "versions": [{"label": "x"}]}]})");
    EXPECT_TRUE(load_project(path));
}

TEST(PlainFileName, OnlyANameWithinTheFolder) {
    EXPECT_TRUE(is_plain_file_name("Lease (2).docx"));
    EXPECT_TRUE(is_plain_file_name("..Lease.docx"));
    EXPECT_TRUE(is_plain_file_name("Lease: final.docx"));
    const std::string_view bad_names[] = {
        "", ".", "..", "a/b.docx", "a\\b.docx", "/x.docx", std::string_view("a\0b", 3)};
    for (std::string_view bad : bad_names) EXPECT_FALSE(is_plain_file_name(bad)) << bad;
}

TEST_F(ProjectFileTest, AFolderOpensItsOnlyProjectFile) {
    const fs::path folder = root_ / "matter";
    fs::create_directories(folder / "sub.vantorel");
    write(folder / ".vantorel", "{}");
    write(folder / "notes.txt", "");
    const std::string none = display_path(folder) + " has no project file (*.vantorel)";
    EXPECT_EQ(load_project(folder).error().messages, std::vector<std::string>{none});
    // A file in the app folder's place would not let a project beside it be believed.
    fs::remove(folder / ".vantorel");

    write(folder / "Deal.VANTOREL", R"({"version": 1, "name": "Upper"})");
    auto project = load_project(folder);
    ASSERT_TRUE(project) << project.error().to_string();
    EXPECT_EQ(project->name, "Upper");
    EXPECT_EQ(project->path, folder / "Deal.VANTOREL");

    write(folder / "deal.vantorel", R"({"version": 1})");
    EXPECT_EQ(load_project(folder).error().messages,
              std::vector<std::string>{display_path(folder) + " has more than one project file; open one of them"});
    auto listed = list_project_files(folder);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<fs::path>{folder / "Deal.VANTOREL", folder / "deal.vantorel"}));

    // A file opened by its own path loads whatever its extension.
    write(folder / "project.json", R"({"version": 1})");
    EXPECT_EQ(load_project(folder / "project.json")->name, "project");

    EXPECT_EQ(
        list_project_files(root_ / "missing").error().messages,
        (std::vector<std::string>{"cannot read " + display_path(root_ / "missing"), "No such file or directory"}));
}

TEST(ProjectFileName, ExtensionIgnoresAsciiCase) {
    EXPECT_TRUE(is_project_file("a/deal.vantorel"));
    EXPECT_TRUE(is_project_file("Deal.VanTorel"));
    EXPECT_TRUE(is_project_file("a.b.vantorel"));
    EXPECT_FALSE(is_project_file(".vantorel"));
    EXPECT_FALSE(is_project_file(".."));
    EXPECT_FALSE(is_project_file("deal.vantorel.bak"));
    EXPECT_FALSE(is_project_file("vantorel"));
}

TEST(ResolveDocument, NumbersThenNamesThenFolders) {
    Project project;
    project.documents = {Document{"Lease", "docs/lease", {}, {}}, Document{"0", "SPA", {}, {}},
                         Document{"-1", "Loan", {}, {}}};
    struct Case {
        std::string reference;
        std::size_t index;
    };
    const Case cases[] = {{"2", 1},  {"+2", 1},    {" 02 ", 1},  {"3", 2},   {"0", 1},
                          {"-1", 2}, {"lease", 0}, {"LEASE", 0}, {"spa", 1}, {"DOCS/Lease", 0}};
    for (const Case& c : cases) {
        auto index = resolve_document(project, c.reference);
        ASSERT_TRUE(index) << c.reference;
        EXPECT_EQ(*index, c.index) << c.reference;
    }
    EXPECT_EQ(resolve_document(project, " 99 ").error().messages,
              std::vector<std::string>{"the project has no document 99 (it has: Lease, 0, -1)"});
    EXPECT_EQ(resolve_document(Project{}, "x").error().message(), "the project has no document x (it has: )");
}

}  // namespace
}  // namespace vantorel
