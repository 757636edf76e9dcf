// The package-level steps of a redline: starting ids, namespaces,
// relationship keys, section story references, header and footer parts,
// comments and notes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "compare/pairs.h"
#include "document/model/tokens.h"
#include "engine/compare/build.h"
#include "engine/compare/context.h"
#include "engine/compare/merged_comments.h"
#include "engine/compare/section_stories.h"
#include "office/package/package.h"
#include "office/rels/rels.h"
#include "office/revisions/revisions.h"

namespace vantorel {
namespace {

using test::kPairs;

constexpr std::string_view kTypes = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";

Package with_parts(std::initializer_list<std::pair<std::string, std::string>> parts) {
    Package package;
    for (const auto& [name, data] : parts) put_part(package, name, data);
    return package;
}

XmlElement parse(std::string_view text) {
    Result<XmlElement> element = parse_xml(text);
    EXPECT_TRUE(element) << (element ? "" : element.error().to_string());
    return element ? *element : XmlElement();
}

Package open(const std::string& name) {
    Result<Package> package = open_package(kPairs / name);
    EXPECT_TRUE(package) << name;
    return package ? *package : Package{};
}

TEST(StartingIds, RevisionIdsComeFromEveryXmlPart) {
    struct Case {
        std::string xml;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"<a/>", 1},
        {"<a w:id=\"41\"/><b w:id=\"7\"/>", 42},
        {"<a w:id=\"-1\"/><b w:id=\"x3\"/>", 1},
        {"<a w:id=\"99999999999999999999999\"/><b w:id=\"3\"/>", 4},
        // Ids Word cannot read back (above 31 bits) do not move the start.
        {"<a w:id=\"5000000000\"/><b w:id=\"12\"/>", 13},
        {"<a w:id=\"2147483647\"/>", 2147483648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const Package package = with_parts({{"word/comments.xml", c.xml}, {"word/media/x.bin", "w:id=\"900\""}});
        EXPECT_EQ(starting_revision_id(package), c.expected);
    }
    // A part that is not UTF-8 is skipped.
    EXPECT_EQ(starting_revision_id(with_parts({{"a.xml", "\xff w:id=\"50\""}})), 1u);
}

TEST(StartingIds, DrawingIdsFindTheIdAttributeAnywhereInTheTag) {
    const Package package =
        with_parts({{"word/document.xml",
                     "<wp:docPr id=\"7\" name=\"a\"/><wp:docPr name=\"b\" id=\"12\"/><wp:docPr name=\"c\"/>"}});
    EXPECT_EQ(starting_drawing_id(package), 13u);
    EXPECT_EQ(starting_drawing_id(with_parts({{"word/document.xml", "<w:p/>"}})), 1u);
}

// Bookmark ids above 32 bits must not push revision ids out of what Word
// and the change list can carry.
TEST(BuildRedline, HugeBookmarkIdsKeepRevisionIdsReadable) {
    const Package original = open("pd_big_ids.original.docx");
    const Package revised = open("pd_big_ids.revised.docx");
    Result<Redline> redline = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    ASSERT_FALSE(redline->summary.changes.empty());
    for (const RedlineChange& change : redline->summary.changes) EXPECT_NE(change.id, 0u) << change.text;
    Result<XmlElement> root = read_xml_part(redline->package, "word/document.xml");
    ASSERT_TRUE(root);
    for (const char* name : {"w:ins", "w:del"}) {
        std::vector<const XmlElement*> marks;
        descendants_named(*root, name, marks);
        ASSERT_FALSE(marks.empty());
        for (const XmlElement* mark : marks) EXPECT_LE(*unsigned_decimal(*attr(*mark, "w:id")), max_revision_id);
    }
}

// The compressed bytes of an archive's entry as the file stores them.
std::string stored_bytes(const std::filesystem::path& path, std::string_view name) {
    auto archive = open_archive_file(path);
    EXPECT_TRUE(archive) << path;
    if (!archive) return {};
    ArchiveZipSource source(*archive);
    auto entries = read_zip_directory(source);
    EXPECT_TRUE(entries) << path;
    if (!entries) return {};
    for (const ZipEntry& entry : *entries) {
        if (entry.name != name) continue;
        auto stored = stored_entry(*archive, entry);
        EXPECT_TRUE(stored) << name;
        if (!stored) return {};
        std::string data(stored->compressed_size, '\0');
        EXPECT_TRUE((*archive)->read_at(stored->offset, data));
        return data;
    }
    ADD_FAILURE() << "no entry " << name << " in " << path;
    return {};
}

// The pictures of a redline are never inflated: the revised document's
// stay as its file stores them, and those copied from the original (a
// deleted or replaced picture) are copied from the original's file the
// same way.
TEST(BuildRedline, PicturesPassThroughAsTheInputsStoreThem) {
    const Package original = open("pd_picture.original.docx");
    const Package revised = open("pd_picture.revised.docx");
    auto redline = build_redline(original, revised, {}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("vantorel-pictures-redline-" + std::to_string(::getpid()) + ".docx");
    ASSERT_TRUE(save_package(redline->package, out));
    const std::string from_revised = stored_bytes(kPairs / "pd_picture.revised.docx", "word/media/image1.png");
    std::vector<std::string> copied;
    for (const Part& part : redline->package.parts) {
        if (!part.name.starts_with("word/media/")) continue;
        EXPECT_FALSE(part_held(part)) << part.name;
        const std::string written = stored_bytes(out, part.name);
        if (part.name == "word/media/image1.png") {
            EXPECT_EQ(written, from_revised);
            continue;
        }
        // A copy of the original's picture of that name.
        const std::size_t mark = part.name.find("_orig");
        const std::string source = mark == std::string::npos ? part.name : part.name.substr(0, mark) + ".png";
        EXPECT_EQ(written, stored_bytes(kPairs / "pd_picture.original.docx", source)) << part.name;
        copied.push_back(part.name);
    }
    EXPECT_EQ(copied.size(), 2u);
    std::filesystem::remove(out);
}

TEST(MergeNamespaces, ConflictingPrefixIsRenumberedAndTheSourceRenamed) {
    XmlElement target = parse("<w:document xmlns:w=\"W\" xmlns:a=\"A-revised\" xmlns:a1=\"taken\"/>");
    XmlElement source = parse(
        "<w:document xmlns:w=\"W\" xmlns:a=\"A-original\" xmlns:x=\"X\">"
        "<a:pic a:id=\"1\"/></w:document>");
    merge_namespaces(target, source);
    EXPECT_EQ(attr(target, "xmlns:a2"), "A-original");
    EXPECT_EQ(attr(target, "xmlns:x"), "X");
    EXPECT_EQ(attr(target, "xmlns:a"), "A-revised");
    EXPECT_EQ(attr(source, "xmlns:a2"), "A-original");
    ASSERT_NE(child(source, "a2:pic"), nullptr);
    EXPECT_EQ(attr(*child(source, "a2:pic"), "a2:id"), "1");
}

TEST(MergeNamespaces, IgnorablePrefixesAreJoined) {
    XmlElement target = parse("<w:document mc:Ignorable=\"w14\"/>");
    XmlElement source = parse("<w:document mc:Ignorable=\"w14  w15\"/>");
    merge_namespaces(target, source);
    EXPECT_EQ(attr(target, "mc:Ignorable"), "w14 w15");
    EXPECT_EQ(attr(target, "xmlns:mc"), markup_compatibility_namespace);
    XmlElement same = parse("<w:document mc:Ignorable=\"w14 w15\"/>");
    merge_namespaces(same, source);
    EXPECT_FALSE(attr(same, "xmlns:mc"));
}

TEST(RelationshipContentKeys, KeysNameWhatTheRelationshipPointsTo) {
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"media/a.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"t\" Target=\"media/b.png\"/>"
        "<Relationship Id=\"rId3\" Type=\"t\" Target=\"media/gone.png\"/>"
        "<Relationship Id=\"rId4\" Type=\"t\" Target=\"https://x.test/\" TargetMode=\"External\"/>"
        "</Relationships>";
    const Package package = with_parts({{"word/document.xml", "<w:document/>"},
                                        {"word/_rels/document.xml.rels", rels},
                                        {"word/media/a.png", "same bytes"},
                                        {"word/media/b.png", "same bytes"}});
    Result<RelationshipKeys> keys = relationship_content_keys(package, "word/document.xml");
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->at("rId1").starts_with("part:"));
    EXPECT_EQ(keys->at("rId1").size(), 5u + 16u);
    EXPECT_EQ(keys->at("rId1"), keys->at("rId2"));
    EXPECT_EQ(keys->at("rId3"), "missing:word/media/gone.png");
    EXPECT_EQ(keys->at("rId4"), "ext:https://x.test/");
    Result<RelationshipKeys> none = relationship_content_keys(package, "word/styles.xml");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// A chart or a diagram saved again by another tool is the same drawing:
// its part keys by its content as XML; other parts by their bytes.
TEST(RelationshipContentKeys, DrawingPartsKeyByTheirXml) {
    constexpr std::string_view chart_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
    constexpr std::string_view data_type =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";
    struct Case {
        std::string_view type;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {chart_type, "<c:chartSpace xmlns:c=\"urn:c\"><c:x a=\"1\" b=\"2\"/></c:chartSpace>",
         "<?xml version=\"1.0\"?>\n<n:chartSpace xmlns:n=\"urn:c\">\n  <n:x b=\"2\" a=\"1\"></n:x>\n</n:chartSpace>",
         true},
        {data_type, "<d:dataModel xmlns:d=\"urn:d\"><d:pt/></d:dataModel>",
         "<d:dataModel xmlns:d=\"urn:d\">\n<d:pt></d:pt>\n</d:dataModel>", true},
        {chart_type, "<c:chartSpace xmlns:c=\"urn:c\"><c:x a=\"1\"/></c:chartSpace>",
         "<c:chartSpace xmlns:c=\"urn:c\"><c:x a=\"2\"/></c:chartSpace>", false},
        // not a drawing's part: its bytes
        {"t", "<x a=\"1\" b=\"2\"/>", "<x b=\"2\" a=\"1\"/>", false},
    };
    for (const Case& c : cases) {
        const auto keys = [&](const char* data) {
            const std::string rels =
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" +
                std::string(c.type) + "\" Target=\"charts/chart1.xml\"/></Relationships>";
            const Package package = with_parts({{"word/document.xml", "<w:document/>"},
                                                {"word/_rels/document.xml.rels", rels},
                                                {"word/charts/chart1.xml", data}});
            Result<RelationshipKeys> read = relationship_content_keys(package, "word/document.xml");
            EXPECT_TRUE(read);
            return read ? read->at("rId1") : std::string();
        };
        EXPECT_EQ(keys(c.a) == keys(c.b), c.same) << c.a << " / " << c.b;
    }
}

Package sections_package(std::string_view body) {
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"h\" Target=\"header1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"h\" Target=\"header2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"f\" Target=\"footer1.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"x\" Target=\"https://x.test/\" TargetMode=\"External\"/>"
        "</Relationships>";
    return with_parts({{"word/document.xml", "<w:document><w:body>" + std::string(body) + "</w:body></w:document>"},
                       {"word/_rels/document.xml.rels", rels}});
}

TEST(SectionStoryRefs, SectionsInheritAndLaterReferencesWin) {
    const Package package = sections_package(
        "<w:p><w:pPr><w:sectPr><w:headerReference r:id=\"rId1\"/><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
        "<w:footerReference w:type=\"first\" r:id=\"rId3\"/><w:headerReference w:type=\"even\"/>"
        "<w:headerReference w:type=\"even\" r:id=\"rId9\"/></w:sectPr></w:pPr></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:tc></w:tr></w:tbl>"
        "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId1\"/></w:sectPr>");
    Result<SectionStoryRefs> refs = section_story_refs(package);
    ASSERT_TRUE(refs) << refs.error().to_string();
    const SectionStoryRefs expected = {
        {{0, false, "first"}, "word/footer1.xml"}, {{0, true, "default"}, "word/header2.xml"},
        {{1, false, "first"}, "word/footer1.xml"}, {{1, true, "default"}, "word/header2.xml"},
        {{1, true, "first"}, "word/header1.xml"},
    };
    EXPECT_EQ(*refs, expected);
    Result<SectionStoryRefs> no_body = section_story_refs(with_parts({{"word/document.xml", "<w:document/>"}}));
    ASSERT_FALSE(no_body);
    EXPECT_EQ(no_body.error().message(), "no w:body");
}

TEST(SectionPairing, GroupsAndSectionsOnlyTheOriginalHas) {
    const SectionStoryRefs original = {{{0, true, "default"}, "o1"},
                                       {{1, true, "default"}, "o2"},
                                       {{2, true, "default"}, "o2"},
                                       {{2, true, "first"}, "o3"}};
    const SectionStoryRefs revised = {
        {{0, true, "default"}, "r1"}, {{0, true, "first"}, "r1"}, {{1, true, "default"}, "r1"}};
    std::set<std::string> not_shown;
    const std::vector<SlotGroup> groups = pair_section_slots(original, revised, 3, 2, not_shown);
    const std::vector<SlotGroup> expected = {
        {"o1", "r1", {{0, true, "default"}}},
        {"o2", "r1", {{1, true, "default"}}},
        {std::nullopt, "r1", {{0, true, "first"}}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(not_shown, (std::set<std::string>{"o2", "o3"}));
}

// A section past the original's last (its break inserted) pairs with the
// stories in force in the original's last section, which it folds into
// when its break is rejected; a kind that section does not show stays
// revised only.
TEST(SectionPairing, SectionsPastTheOriginalsPairWithItsLastSection) {
    const SectionStoryRefs original = {{{0, true, "default"}, "o1"}, {{1, true, "default"}, "o2"}};
    const SectionStoryRefs revised = {{{0, true, "default"}, "r1"},
                                      {{1, true, "default"}, "r1"},
                                      {{2, true, "default"}, "r1"},
                                      {{2, false, "default"}, "f1"},
                                      {{3, true, "default"}, "r2"}};
    std::set<std::string> not_shown;
    const std::vector<SlotGroup> groups = pair_section_slots(original, revised, 2, 4, not_shown);
    const std::vector<SlotGroup> expected = {
        {"o1", "r1", {{0, true, "default"}}},
        {"o2", "r1", {{1, true, "default"}, {2, true, "default"}}},
        {"o2", "r2", {{3, true, "default"}}},
        {std::nullopt, "f1", {{2, false, "default"}}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_TRUE(not_shown.empty());
}

// Where only one document gives a section's first page stories of its own,
// the other's "first" slots hold what it shows there: its default stories.
TEST(SectionPairing, FirstPagesOfOneDocumentOnly) {
    const SectionStoryRefs plain = {{{0, true, "default"}, "d0"},
                                    {{0, false, "default"}, "f0"},
                                    {{1, true, "default"}, "d1"},
                                    {{1, true, "first"}, "unused"}};
    const SectionStoryRefs titled = {
        {{0, true, "default"}, "d0"}, {{0, true, "first"}, "cover"}, {{1, true, "default"}, "d1"}};
    const SectionStoryRefs plain_shown = {{{0, true, "default"}, "d0"}, {{0, false, "default"}, "f0"},
                                          {{0, true, "first"}, "d0"},   {{0, false, "first"}, "f0"},
                                          {{1, true, "default"}, "d1"}, {{1, true, "first"}, "unused"}};
    struct Case {
        const char* name;
        bool original_titled;
        std::vector<bool> original_pages, revised_pages;
        std::uint64_t revised_sections;
        std::set<std::uint64_t> sections, given;
    };
    const Case cases[] = {
        {"only the original", true, {true, false}, {false, false}, 2, {0}, {0}},
        {"only the revised", false, {false, false}, {true, false}, 2, {0}, {}},
        {"both", true, {true, false}, {true, false}, 2, {}, {}},
        {"a section the revised lacks", true, {true, false}, {false}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionStoryRefs original = c.original_titled ? titled : plain;
        SectionStoryRefs revised = c.original_titled ? plain : titled;
        const FirstPages pages =
            first_page_slots(original, revised, c.original_pages, c.revised_pages, c.revised_sections);
        EXPECT_EQ(pages.sections, c.sections);
        EXPECT_EQ(pages.given, c.given);
        const SectionStoryRefs& changed = c.original_titled ? revised : original;
        EXPECT_EQ(changed, c.sections.empty() ? plain : plain_shown);
        EXPECT_EQ(c.original_titled ? original : revised, titled);
    }
}

TEST(HeaderFooterParts, NewPartsFillGapsAndGetTheirContentType) {
    Package package = with_parts({{"[Content_Types].xml", std::string(kTypes)},
                                  {"word/header1.xml", "<w:hdr/>"},
                                  {"word/header3.xml", "<w:hdr/>"}});
    EXPECT_EQ(add_header_footer_part(package, true), "word/header2.xml");
    EXPECT_EQ(add_header_footer_part(package, true), "word/header4.xml");
    EXPECT_EQ(add_header_footer_part(package, false), "word/footer1.xml");
    Result<XmlElement> types = read_xml_part(package, "[Content_Types].xml");
    ASSERT_TRUE(types);
    ASSERT_EQ(types->children.size(), 3u);
    EXPECT_EQ(attr(types->children[2].element(), "ContentType"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
    remove_content_type_override(types->children, "/word/header2.xml");
    EXPECT_EQ(types->children.size(), 2u);
    // A package without content types is given them.
    Package no_types;
    EXPECT_EQ(add_header_footer_part(no_types, true), "word/header1.xml");
    types = read_xml_part(no_types, "[Content_Types].xml");
    ASSERT_TRUE(types);
    EXPECT_EQ(attr(types->children.back().element(), "PartName"), "/word/header1.xml");
}

// An original first-page header the revised document lacks goes into a new
// part, referenced from the section; when the redline's sections cannot be
// matched the part is taken out again, and then its changes are not reported.
TEST(BuildRedlineSections, SummaryDescribesOnlyThePartsThatStay) {
    const Package original = open("pd_first_header_removed.original.docx");
    const Package revised = open("pd_first_header_removed.revised.docx");
    Result<SectionStoryRefs> original_refs = section_story_refs(original);
    ASSERT_TRUE(original_refs);

    for (const bool extra_section : {false, true}) {
        SCOPED_TRACE(extra_section);
        RedlineContext context{
            {"T", "2024-01-01T00:00:00Z", true}, {}, original, revised, 100, 1, 0, true, *read_package_info(original),
            *read_package_info(revised)};
        Package redline = revised;
        if (extra_section) {
            Result<XmlElement> root = read_xml_part(redline, "word/document.xml");
            ASSERT_TRUE(root);
            XmlElement* body = child(*root, "w:body");
            body->children.insert(body->children.begin(), XmlNode(parse("<w:p><w:pPr><w:sectPr/></w:pPr></w:p>")));
            write_xml_part(redline, "word/document.xml", *root);
        }
        const Package before = redline;
        ASSERT_TRUE(build_redline_sections(context, redline));
        if (!extra_section) {
            EXPECT_GT(context.summary.deletions, 0u);
            EXPECT_FALSE(context.summary.changes.empty());
            EXPECT_EQ(context.summary.untracked_stories, 0u);
            Result<XmlElement> root = read_xml_part(redline, "word/document.xml");
            ASSERT_TRUE(root);
            std::vector<const XmlElement*> references;
            descendants_named(*root, "w:headerReference", references);
            bool first = false;
            for (const XmlElement* reference : references) first |= attr(*reference, "w:type") == "first";
            EXPECT_TRUE(first);
            // Word shows a first-page header only in a section with a title
            // page, written where the schema puts it.
            const XmlElement* section = child(*child(*root, "w:body"), "w:sectPr");
            ASSERT_TRUE(section);
            std::vector<std::string> names;
            for (const XmlNode& node : section->children)
                if (node.is_element() && !node.element().name.ends_with("Reference"))
                    names.push_back(node.element().name);
            EXPECT_EQ(names, (std::vector<std::string>{"w:pgSz", "w:pgMar", "w:cols", "w:titlePg", "w:docGrid"}));
        } else {
            EXPECT_EQ(context.summary.deletions, 0u);
            EXPECT_TRUE(context.summary.changes.empty());
            EXPECT_EQ(context.summary.untracked_stories, 2u);  // first-page header and footer
            std::vector<std::string> names_before, names_after;
            for (const Part& part : before.parts) names_before.push_back(part.name);
            for (const Part& part : redline.parts) names_after.push_back(part.name);
            EXPECT_EQ(names_after, names_before);
            Result<XmlElement> types = read_xml_part(redline, "[Content_Types].xml");
            ASSERT_TRUE(types);
            for (const XmlNode& node : types->children)
                if (node.is_element() && node.element().name == "Override") {
                    EXPECT_TRUE(has_part(redline, attr(node.element(), "PartName")->substr(1)));
                }
        }
    }
}

TEST(Comments, KeepCommentMarker) {
    const CommentIdSet ids = {"7", "8", ""};
    CommentMarkerMap markers;
    markers["7"] = CommentMarkerFlags{true, true, true};
    markers["8"] = CommentMarkerFlags{true, true, false};  // its reference is not in the tree
    struct Case {
        std::string_view name;
        std::string_view id;
        const CommentIdSet* set;
        bool kept;
    } cases[] = {
        {"w:commentRangeStart", "5", &ids, true},  // not a carried comment
        {"w:commentRangeStart", "7", &ids, true},  // all three markers present
        {"w:commentRangeEnd", "8", &ids, false},   // no reference: the range goes
        {"w:commentRangeStart", "8", &ids, false},
        {"w:commentReference", "8", &ids, true},  // a reference always stays
        {"w:commentReference", "9", &ids, true},
        {"w:commentRangeStart", "", &ids, false},  // no id, and the empty id is in the set
        {"w:commentRangeEnd", "07", &ids, true},   // ids are compared as text
    };
    for (const Case& c : cases)
        EXPECT_EQ(keep_comment_marker(c.name, c.id, *c.set, markers), c.kept) << c.name << " " << c.id;
    const CommentIdSet none;
    EXPECT_TRUE(keep_comment_marker("w:commentRangeStart", "8", none, markers));
    const CommentIdSet with_seven_o = {"07"};
    EXPECT_FALSE(keep_comment_marker("w:commentRangeStart", "07", with_seven_o, markers));  // no entry for "07"
}

TEST(Comments, ContentKeyCollapsesWhiteSpace) {
    const XmlElement a = parse(
        "<w:comment w:author=\"Ann\" w:id=\"1\"><w:p><w:r><w:t> Two  words</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>more\u00a0</w:t></w:r></w:p></w:comment>");
    EXPECT_EQ(comment_content_key(a), (CommentContentKey{"Ann", "Two words more"}));
    // Text read as Word shows it: the edges of a w:t without
    // xml:space="preserve" do not part the words around them.
    const XmlElement b = parse(
        "<w:comment w:author=\"Ann\" w:id=\"2\"><w:p><w:r><w:t>6.34</w:t></w:r>"
        "<w:r><w:t> (1.85)</w:t></w:r></w:p></w:comment>");
    EXPECT_EQ(comment_content_key(b), (CommentContentKey{"Ann", "6.34(1.85)"}));
}

// Shared threads stay single; the deleted sentence's thread comes over
// with new ids after the revised document's highest, its reply kept a reply.
TEST(Comments, DeletedThreadIsMergedWithItsReply) {
    const Package original = open("pd_comments_replies.original.docx");
    const Package revised = open("pd_comments_replies.revised.docx");
    const CommentIdMap ids = match_word_comments(original, revised, "word/document.xml");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.at("2"), "7");
    EXPECT_EQ(ids.at("3"), "8");

    Result<Redline> redline = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    Result<XmlElement> comments = read_xml_part(redline->package, "word/comments.xml");
    ASSERT_TRUE(comments);
    std::vector<std::string> comment_ids;
    for (const XmlNode& node : comments->children) comment_ids.emplace_back(*attr(node.element(), "w:id"));
    EXPECT_EQ(comment_ids, (std::vector<std::string>{"0", "1", "5", "6", "7", "8"}));
    Result<XmlElement> extended = read_xml_part(redline->package, "word/commentsExtended.xml");
    ASSERT_TRUE(extended);
    const XmlElement& reply = extended->children.back().element();
    EXPECT_EQ(attr(reply, "w15:paraId"), "10000004");
    EXPECT_EQ(attr(reply, "w15:paraIdParent"), "10000003");

    Result<Redline> without = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, false);
    ASSERT_TRUE(without);
    EXPECT_EQ(*find_part(without->package, "word/comments.xml"), *find_part(revised, "word/comments.xml"));
}

// The original's comment sits on a picture that the revised document drops,
// and the revised document has no comments part: the redline needs both the
// imported picture's relationship and the new comments relationship.
TEST(Comments, NewCommentsPartKeepsImportedRelationships) {
    const Package original = open("pd_comments_new_part.original.docx");
    const Package revised = open("pd_comments_new_part.revised.docx");
    ASSERT_FALSE(has_part(revised, "word/comments.xml"));
    Result<Redline> redline = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    Result<std::vector<Relationship>> relationships = read_relationships(redline->package, "word/document.xml");
    ASSERT_TRUE(relationships);
    bool comments = false, image = false;
    std::set<std::string> ids;
    for (const Relationship& relationship : *relationships) {
        EXPECT_TRUE(ids.insert(relationship.id).second) << relationship.id;
        comments |= relationship.rel_type.ends_with("/comments");
        if (relationship.rel_type.ends_with("/image")) {
            image = true;
            EXPECT_TRUE(has_part(redline->package, resolve_part_target("word/document.xml", relationship.target)));
        }
    }
    EXPECT_TRUE(comments);
    EXPECT_TRUE(image);
    Result<XmlElement> merged = read_xml_part(redline->package, "word/comments.xml");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->children.size(), 1u);
}

TEST(Notes, PutAndDropOrdinaryNotes) {
    XmlElement root = parse(
        "<w:footnotes> <w:footnote w:type=\"separator\" w:id=\"-1\"/><w:footnote w:id=\"1\"><a/>"
        "</w:footnote><w:endnote w:id=\"1\"/><w:footnote w:id=\"2\"/></w:footnotes>");
    std::vector<XmlNode> content;
    content.emplace_back(XmlElement("b"));
    put_note(root.children, NoteKind::Footnote, "2", std::move(content));
    EXPECT_NE(child(root.children[4].element(), "b"), nullptr);
    put_note(root.children, NoteKind::Footnote, "9", {});
    drop_ordinary_notes(root.children, NoteKind::Footnote);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(attr(root.children[0].element(), "w:type"), "separator");
    EXPECT_EQ(root.children[1].element().name, "w:endnote");
}

TEST(Notes, MaxNoteIdReadsPlainDecimalsOnly) {
    const Package package = with_parts({{"word/footnotes.xml",
                                         "<w:footnotes><w:footnote w:id=\"-1\"/><w:footnote w:id=\"+7\"/>"
                                         "<w:footnote w:id=\"0x9\"/><w:endnote w:id=\"40\"/></w:footnotes>"}});
    EXPECT_EQ(max_note_id(package, NoteKind::Footnote), 7u);
    EXPECT_EQ(max_note_id(package, NoteKind::Endnote), 0u);
}

// A footnote reference deleted with its paragraph, where the revised
// document has no footnotes part: the part is made from the original's
// separators plus the deleted note.
TEST(Notes, DeletedNoteGetsANewFootnotesPart) {
    const Package original = open("pd_footnote_new_part.original.docx");
    const Package revised = open("pd_footnote_new_part.revised.docx");
    Result<Redline> redline = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    Result<XmlElement> notes = read_xml_part(redline->package, "word/footnotes.xml");
    ASSERT_TRUE(notes);
    std::vector<std::string> ids;
    for (const XmlNode& node : notes->children) ids.emplace_back(*attr(node.element(), "w:id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"-1", "0", "1"}));
    EXPECT_NE(find_element(notes->children[2].element(), "w:delText"), nullptr);
    Result<std::vector<Relationship>> relationships = read_relationships(redline->package, "word/document.xml");
    ASSERT_TRUE(relationships);
    EXPECT_TRUE(
        std::ranges::any_of(*relationships, [](const Relationship& r) { return r.rel_type.ends_with("/footnotes"); }));
}

// No editor lets its reader accept or reject the changes of a document that
// enforces editing protection: the redline leaves it out and says so.
TEST(BuildRedline, EnforcedProtectionIsLeftOutAndReported) {
    struct Case {
        const char* original;
        const char* revised;
        bool revised_protected;
    };
    const Case cases[] = {
        {"pd_protected.original.docx", "pd_protected.revised.docx", true},
        {"pd_protected.original.docx", "pd_tracked_inputs.revised.docx", false},
        {"pd_tracked_inputs.original.docx", "pd_protected.revised.docx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.original) + " against " + c.revised);
        const Package revised = open(c.revised);
        Result<Redline> redline = build_redline(open(c.original), revised, {"T", "2024-01-01T00:00:00Z", true}, true);
        ASSERT_TRUE(redline) << redline.error().to_string();
        EXPECT_TRUE(redline->summary.source_protected);
        const std::string settings = find_part(redline->package, "word/settings.xml")->data;
        EXPECT_EQ(settings.find("documentProtection"), std::string::npos);
        // An unprotected revised document's settings are carried as they are.
        if (!c.revised_protected) {
            EXPECT_EQ(settings, find_part(revised, "word/settings.xml")->data);
        }
    }
    Result<Redline> plain =
        build_redline(open("pd_tracked_inputs.original.docx"), open("pd_tracked_inputs.revised.docx"),
                      {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->summary.source_protected);
}

// LibreOffice ends while loading a header whose tracked change holds a
// DrawingML group of text boxes; such a drawing is written as its VML
// fallback, still inside the change.
TEST(BuildRedline, TrackedTextBoxGroupsOfHeadersAreWrittenAsTheirFallback) {
    Result<Redline> redline =
        build_redline(open("pd_header_text_boxes.original.docx"), open("pd_header_text_boxes.revised.docx"),
                      {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    Result<XmlElement> header = read_xml_part(redline->package, "word/header1.xml");
    ASSERT_TRUE(header);
    const XmlElement* deleted = find_element(*header, "w:del");
    ASSERT_NE(deleted, nullptr);
    EXPECT_NE(find_element(*deleted, "v:textbox"), nullptr);
    EXPECT_EQ(find_element(*header, "mc:AlternateContent"), nullptr);
    // Inserted, the group is written as its fallback as well.
    Result<Redline> body =
        build_redline(open("pd_header_text_boxes.revised.docx"), open("pd_header_text_boxes.original.docx"),
                      {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(body);
    Result<XmlElement> inserted = read_xml_part(body->package, "word/header1.xml");
    ASSERT_TRUE(inserted);
    EXPECT_EQ(find_element(*inserted, "mc:AlternateContent"), nullptr);
}

// LibreOffice keeps an empty paragraph where a paragraph holding a tracked
// DrawingML text box goes, and keeps a tracked row whose cell holds a VML
// one: a tracked text box is written as its fallback, but in a tracked row.
TEST(BuildRedline, TrackedTextBoxesOfTheBodyAreWrittenAsTheirFallbackButInTrackedRows) {
    struct Case {
        const char* original;
        const char* revised;
        bool drawing_kept;
    };
    const Case cases[] = {
        // A deleted group of two boxes and an inserted single box.
        {"pd_body_text_boxes.original.docx", "pd_body_text_boxes.revised.docx", false},
        {"pd_body_text_boxes.revised.docx", "pd_body_text_boxes.original.docx", false},
        {"pd_row_text_box.original.docx", "pd_row_text_box.revised.docx", true},
        {"pd_row_text_box.revised.docx", "pd_row_text_box.original.docx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.original) + " against " + c.revised);
        Result<Redline> redline =
            build_redline(open(c.original), open(c.revised), {"T", "2024-01-01T00:00:00Z", true}, true);
        ASSERT_TRUE(redline) << redline.error().to_string();
        Result<XmlElement> document = read_xml_part(redline->package, "word/document.xml");
        ASSERT_TRUE(document);
        std::vector<const XmlElement*> boxes;
        descendants_named(*document, "w:txbxContent", boxes);
        // The boxes and their text are kept either way.
        EXPECT_FALSE(boxes.empty());
        EXPECT_EQ(find_element(*document, "mc:AlternateContent") != nullptr, c.drawing_kept);
        EXPECT_EQ(find_element(*document, "wps:txbx") != nullptr, c.drawing_kept);
    }
}

// An ASCII text in UTF-16, little-endian with a byte-order mark or big-endian without.
std::string ascii_as_utf16(std::string_view text, bool little_with_mark) {
    std::string out = little_with_mark ? "\xFF\xFE" : "";
    for (char c : text) {
        if (!little_with_mark) out += '\0';
        out += c;
        if (little_with_mark) out += '\0';
    }
    return out;
}

// Parts that Word opens though written otherwise than Word writes them: the
// same document, so nothing is listed.
TEST(BuildRedline, ReadsPartsAsWordDoes) {
    const Package original = open("lo_text.original.docx");
    const auto renamed_main = [&](std::string_view prefix) {
        Package package = original;
        Result<XmlElement> root = read_xml_part(package, "word/document.xml");
        EXPECT_TRUE(root);
        const PrefixMap map{{"w", std::string(prefix)}};
        walk_elements(*root, [&](XmlElement& e) {
            map_prefix(map, e.name);
            for (XmlAttribute& a : e.attributes) {
                map_prefix(map, a.name);
                if (a.name == "mc:Ignorable") a.value = std::regex_replace(a.value, std::regex("\\bw\\b"), "ns0");
            }
        });
        write_xml_part(package, "word/document.xml", *root);
        return package;
    };
    const auto utf16_rels = [&](bool little_with_mark) {
        Package package = original;
        for (const char* name : {"_rels/.rels", "word/_rels/document.xml.rels"}) {
            Part* part = find_part(package, name);
            EXPECT_TRUE(part) << name;
            std::string text = part->data;
            text.replace(text.find("UTF-8"), 5, "UTF-16");
            part->data = ascii_as_utf16(text, little_with_mark);
        }
        return package;
    };
    struct Case {
        const char* what;
        Package revised;
    };
    const Case cases[] = {
        {"main namespace as ns0", renamed_main("ns0")},
        {"relationships in UTF-16LE with a mark", utf16_rels(true)},
        {"relationships in UTF-16BE with a declaration", utf16_rels(false)},
    };
    for (const Case& c : cases) {
        for (bool revised_side : {true, false}) {
            Result<Redline> redline =
                revised_side ? build_redline(original, c.revised, {"T", "2024-01-01T00:00:00Z", true}, true)
                             : build_redline(c.revised, original, {"T", "2024-01-01T00:00:00Z", true}, true);
            ASSERT_TRUE(redline) << c.what << ": " << redline.error().to_string();
            EXPECT_TRUE(redline->summary.changes.empty()) << c.what << ": " << redline->summary.changes.front().text;
            Result<XmlElement> body = read_xml_part(redline->package, "word/document.xml");
            ASSERT_TRUE(body) << c.what;
            EXPECT_TRUE(child(*body, "w:body")) << c.what;
        }
    }
}

// Deleted content names the original's styles; the redline defines them,
// with the styles they are based on, so that editors read it formatted and
// LibreOffice joins the right paragraphs when it accepts the deletion.
TEST(BuildRedline, StylesOnlyTheOriginalDefinesAreCarried) {
    const Package revised = open("pd_deleted_paragraph_style.revised.docx");
    Result<Redline> redline = build_redline(open("pd_deleted_paragraph_style.original.docx"), revised,
                                            {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    const std::string& styles = find_part(redline->package, "word/styles.xml")->data;
    EXPECT_EQ(find_part(revised, "word/styles.xml")->data.find("w:styleId=\"ClauseHeading\""), std::string::npos);
    EXPECT_NE(styles.find("w:styleId=\"ClauseHeading\""), std::string::npos);
    // A redline whose styles are all the revised document's keeps its styles part as it was.
    Result<Redline> same = build_redline(revised, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
    ASSERT_TRUE(same);
    EXPECT_EQ(find_part(same->package, "word/styles.xml")->data, find_part(revised, "word/styles.xml")->data);
}

// The instruction of every field of a body in order, simple and complex
// fields alike, each with the result it shows: what a reader's editor
// recomputes from.
std::vector<std::string> field_readings(XmlElement root) {
    std::vector<std::string> readings;
    std::string* open = nullptr;
    bool in_result = false;
    walk_elements(root, [&](XmlElement& element) {
        if (element.name == "w:fldSimple") {
            readings.push_back(std::string(attr(element, "w:instr").value_or("")) + "|" + element_text(element));
        } else if (element.name == "w:fldChar") {
            const std::string_view type = attr(element, "w:fldCharType").value_or("");
            if (type == "begin") {
                readings.emplace_back();
                open = &readings.back();
                in_result = false;
            } else if (type == "separate" && open) {
                *open += "|";
                in_result = true;
            } else if (type == "end") {
                open = nullptr;
            }
        } else if (open && (element.name == "w:instrText" || (in_result && element.name == "w:t"))) {
            *open += element_text(element);
        }
    });
    return readings;
}

// The readings with each instruction as fields are compared: the generated
// names of the bookmarks a table of contents links to are renamed whenever
// it is rebuilt, and name nothing a reader sees.
std::vector<std::string> field_keys(std::vector<std::string> readings) {
    for (std::string& reading : readings) {
        const std::size_t bar = reading.find('|');
        reading = field_instruction_key(reading.substr(0, bar)) +
                  (bar == std::string::npos ? std::string() : reading.substr(bar));
    }
    return readings;
}

// The steps over the written body (fields written whole, text boxes as
// their fallback, notes renumbered, prefixes made the usual ones) find what
// the main parts hold however they are written: the redline of a pair is
// the same with both main parts in UTF-16, and with a paragraph declaring
// the main namespace under another prefix as with it written as usual.
TEST(BuildRedline, BodyStepsFindWhatTheMainPartsHoldHoweverWritten) {
    const auto main_part = [](const Redline& redline) {
        const Part* part = find_part(redline.package, "word/document.xml");
        return part ? part->data : std::string();
    };
    const auto redline_of = [&](const Package& original, const Package& revised) {
        Result<Redline> redline = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
        EXPECT_TRUE(redline) << (redline ? "" : redline.error().to_string());
        return redline ? main_part(*redline) : std::string();
    };
    const auto in_utf16 = [](Package package) {
        Part* part = find_part(package, "word/document.xml");
        EXPECT_TRUE(part);
        std::string text = part->data;
        const std::size_t declared = text.find("UTF-8");
        if (declared != std::string::npos) text.replace(declared, 5, "UTF-16");
        part->data = ascii_as_utf16(text, true);
        return package;
    };
    for (const char* pair : {"pd_fields", "pd_body_text_boxes", "lo_footnotes", "pd_footnote_id_zero"}) {
        SCOPED_TRACE(pair);
        const Package original = open(std::string(pair) + ".original.docx");
        const Package revised = open(std::string(pair) + ".revised.docx");
        const std::string usual = redline_of(original, revised);
        EXPECT_FALSE(usual.empty());
        EXPECT_EQ(redline_of(in_utf16(original), in_utf16(revised)), usual);
    }
    const Package original = open("lo_text.original.docx");
    const auto with_paragraph = [&](const std::string& paragraph) {
        Package package = original;
        Part* part = find_part(package, "word/document.xml");
        EXPECT_TRUE(part);
        const std::size_t body = part->data.find("<w:body>");
        EXPECT_NE(body, std::string::npos);
        part->data.insert(body + 8, paragraph);
        return package;
    };
    const std::string main_namespace = "\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    std::string declared = redline_of(
        original, with_paragraph("<x:p xmlns:x=" + main_namespace + "><x:r><x:t>Declared here</x:t></x:r></x:p>"));
    EXPECT_EQ(declared.find("<x:"), std::string::npos);
    // The paragraph keeps its declaration, under the usual prefix.
    const std::string kept = "<w:p xmlns:w=" + main_namespace + ">";
    const std::size_t at = declared.find(kept);
    ASSERT_NE(at, std::string::npos);
    declared.replace(at, kept.size(), "<w:p>");
    EXPECT_EQ(declared, redline_of(original, with_paragraph("<w:p><w:r><w:t>Declared here</w:t></w:r></w:p>")));
}

// A field is tracked whole: accepting the redline gives each revised field
// with its instruction and result, rejecting it each original one, however
// the word diff met them (a changed SEQ result, a simple field become
// complex, a DOCPROPERTY naming another property, a complex field's
// instruction changed, a deleted SEQ field among deleted words, a caption's
// STYLEREF naming another level), in the body, a header and a footnote.
// And a table of contents whose entries link to renamed bookmarks keeps
// each changed entry's link whole with its PAGEREF field; the renamed
// bookmarks alone are no change.
TEST(BuildRedline, FieldsAreTrackedWhole) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"pd_fields", {"word/document.xml"}},
        {"pd_toc_fields", {"word/document.xml"}},
        // Headers and notes are compared story by story, apart from the body.
        {"pd_story_fields", {"word/header1.xml", "word/footnotes.xml"}},
    };
    for (const auto& [pair, parts] : cases) {
        const Package original = open(std::string(pair) + ".original.docx");
        const Package revised = open(std::string(pair) + ".revised.docx");
        Result<Redline> redline = build_redline(original, revised, {"T", "2024-01-01T00:00:00Z", true}, true);
        ASSERT_TRUE(redline) << redline.error().to_string();
        for (const char* part : parts) {
            SCOPED_TRACE(std::string(pair) + " " + part);
            Result<XmlElement> written = read_xml_part(redline->package, part);
            ASSERT_TRUE(written);
            // No change is left inside a simple field, whose empty shell an editor would recompute.
            std::vector<const XmlElement*> simple;
            descendants_named(*written, "w:fldSimple", simple);
            for (const XmlElement* field : simple) EXPECT_EQ(find_element(*field, "w:ins"), nullptr);
            for (const XmlElement* field : simple) EXPECT_EQ(find_element(*field, "w:del"), nullptr);
            // A change that holds a field's code holds the field's beginning too: no code is diffed inside.
            for (const char* name : {"w:ins", "w:del"}) {
                std::vector<const XmlElement*> changes;
                descendants_named(*written, name, changes);
                for (const XmlElement* change : changes) {
                    if (find_element(*change, "w:instrText") || find_element(*change, "w:delInstrText")) {
                        EXPECT_NE(find_element(*change, "w:fldChar"), nullptr);
                    }
                }
            }
            // Every link holds whole fields: as many ends as beginnings.
            std::vector<const XmlElement*> links;
            descendants_named(*written, "w:hyperlink", links);
            for (const XmlElement* link : links) {
                std::vector<const XmlElement*> marks;
                descendants_named(*link, "w:fldChar", marks);
                EXPECT_EQ(std::ranges::count_if(
                              marks, [](const XmlElement* mark) { return attr(*mark, "w:fldCharType") == "begin"; }),
                          std::ranges::count_if(
                              marks, [](const XmlElement* mark) { return attr(*mark, "w:fldCharType") == "end"; }));
            }
            for (const auto& [decider, side] : {std::pair{&accept_all, &revised}, std::pair{&reject_all, &original}}) {
                XmlElement resolved = *written;
                resolve_revisions(resolved, *decider);
                Result<XmlElement> expected = read_xml_part(*side, part);
                ASSERT_TRUE(expected);
                EXPECT_EQ(field_keys(field_readings(resolved)), field_keys(field_readings(*expected)));
                EXPECT_FALSE(field_readings(resolved).empty());
            }
        }
    }
}

TEST(BuildRedline, PresentationsAreRefused) {
    const Package word = open("lo_text.original.docx");
    const Package slides = with_parts({{"ppt/presentation.xml", "<p:presentation/>"}});
    Result<Redline> redline = build_redline(word, slides, {}, true);
    ASSERT_FALSE(redline);
    EXPECT_EQ(redline.error().message(), "A redline works on Word documents, and this is a PowerPoint presentation");
}

}  // namespace
}  // namespace vantorel
