// Reading Word comments, threads and done marks from packages in memory.

#include <gtest/gtest.h>

#include <string>

#include "document/comments/word_comments.h"

namespace vantorel {
namespace {

// Each string starts with a space so that the whole can follow a tag name directly. Both the
// comments part and the main document use it.
constexpr const char* w_ns = R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
                             R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// `inner` goes in as raw markup, so a test can place stray text, foreign elements or broken
// comments directly under the root.
std::string comments_xml(const std::string& inner) {
    return std::string("<w:comments") + w_ns + ">" + inner + "</w:comments>";
}

std::string extended_xml(const std::string& inner) {
    return R"(<w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">)" + inner +
           "</w15:commentsEx>";
}

// Without an id the attribute is left out altogether, not written empty. xml:space="preserve"
// marks the spaces at the ends of the text as meant, which the trimming test needs. The text is
// not escaped, so it must be valid XML content.
std::string para(const std::string& text, const std::string& para_id = "") {
    std::string out = "<w:p";
    if (!para_id.empty()) out += " w14:paraId=\"" + para_id + "\"";
    return out + "><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// `paragraphs` is raw markup and may be empty or hold other elements, which is how tests make a
// comment with no paragraph or with one that is nested too deep.
std::string comment(const std::string& id, const std::string& paragraphs, const std::string& extra = "") {
    return "<w:comment w:id=\"" + id + "\" w:author=\"Ann\"" + extra + ">" + paragraphs + "</w:comment>";
}

// std::nullopt leaves a part out of the package, which differs from a part that is present but
// empty. The main document is always written, and the comments and extended parts go under their
// default names.
Package word_package(std::optional<std::string> comments, std::optional<std::string> extended = std::nullopt,
                     std::optional<std::string> rels = std::nullopt) {
    Package package;
    put_part(package, "word/document.xml", std::string("<w:document") + w_ns + "><w:body/></w:document>");
    if (rels) put_part(package, "word/_rels/document.xml.rels", *rels);
    if (comments) put_part(package, "word/comments.xml", *comments);
    if (extended) put_part(package, "word/commentsExtended.xml", *extended);
    return package;
}

// "comments" selects the comments relationship type and any other value the extended one. The
// target is written as given, so a test chooses between a relative, an absolute and an external
// one.
std::string rels_xml(const std::string& type_tail, const std::string& target, bool external = false) {
    std::string type = type_tail == "comments" ? std::string(comments_relationship_type)
                                               : std::string(comments_extended_relationship_type);
    return std::string(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)") +
           R"(<Relationship Id="rId1" Type=")" + type + R"(" Target=")" + target + "\"" +
           (external ? R"( TargetMode="External")" : "") + "/></Relationships>";
}

// An ASSERT cannot be used in a function that returns a value, so a failed read is recorded here
// and an empty list goes back. Callers that index the result check its size first.
std::vector<WordComment> read_ok(const Package& package) {
    auto result = read_word_comments(package);
    EXPECT_TRUE(result) << (result ? "" : result.error().to_string());
    return result ? *result : std::vector<WordComment>{};
}

TEST(WordCommentsReader, ReadsFieldsAsWritten) {
    auto comments = read_ok(word_package(
        comments_xml(R"(<w:comment w:id="007" w:author="Ann Lee" w:initials="AL" w:date="2024-01-02T03:04:05Z">)" +
                     para("  First ") + para("Second\t") + "</w:comment>" + R"(<w:comment w:id="8">)" + para("bare") +
                     "</w:comment>")));
    ASSERT_EQ(comments.size(), 2u);
    // The id stays a string, so "007" keeps its zeros. Paragraphs are joined by a line break and
    // only the ends of the whole text are trimmed: the space after "First" stays, while the
    // leading spaces and the final tab go. Without an extended part there is no parent and `done`
    // is false.
    EXPECT_EQ(comments[0],
              (WordComment{"007", "Ann Lee", "AL", "First \nSecond", "2024-01-02T03:04:05Z", std::nullopt, false}));
    // Absent attributes: empty author and initials, no date.
    EXPECT_EQ(comments[1], (WordComment{"8", "", "", "bare", std::nullopt, std::nullopt, false}));
}

// A comment's own text can carry tracked changes and is read as if they were accepted: deleted and
// moved-away words go, inserted ones stay, which leaves "keep " followed by "added".
TEST(WordCommentsReader, TextLeavesOutDeletedAndKeepsInsertedWords) {
    auto comments = read_ok(word_package(
        comments_xml(comment("1",
                             "<w:p><w:r><w:t xml:space=\"preserve\">keep </w:t></w:r>"
                             "<w:del w:id=\"5\" w:author=\"x\"><w:r><w:delText>gone </w:delText></w:r></w:del>"
                             "<w:moveFrom w:id=\"6\" w:author=\"x\"><w:r><w:t>moved </w:t></w:r></w:moveFrom>"
                             "<w:ins w:id=\"7\" w:author=\"x\"><w:r><w:t>added</w:t></w:r></w:ins></w:p>"))));
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].text, "keep added");
}

TEST(WordCommentsReader, SkipsWhatIsNotADirectWComment) {
    // Another prefix, a nested comment, text and other elements are passed over;
    // paragraphs below a direct child other than w:p are not read.
    auto comments = read_ok(word_package(comments_xml(
        "text<x:comment w:id=\"1\">" + para("other prefix") + "</x:comment>" +
        "<w:other><w:comment w:id=\"2\"/></w:other>" +
        comment("3", "<w:sdt><w:sdtContent>" + para("nested") + "</w:sdtContent></w:sdt>" + para("direct")))));
    // Of the three comment elements only id 3 is a direct child with the w prefix. Its text is
    // "direct" alone, because the other paragraph sits inside w:sdt.
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].id, "3");
    EXPECT_EQ(comments[0].text, "direct");
}

// An internal relationship decides where the comments are, even when it leads nowhere: with
// "missing.xml" the result is empty although word/comments.xml exists. The default name serves
// only when no such relationship is found.
TEST(WordCommentsReader, FindsThePartsThroughRelationships) {
    struct Case {
        const char* name;
        Package package;
        std::vector<std::string> ids;
    };
    std::string one = comments_xml(comment("1", para("a")));
    // Neither this package nor the next has a part under the default name, so id 1 can only be
    // reached through the relationship. "notes-c.xml" is resolved from the folder of the main
    // document and "/word/notes-c.xml" from the package root, and both give the same part.
    Package renamed = word_package(std::nullopt, std::nullopt, rels_xml("comments", "notes-c.xml"));
    put_part(renamed, "word/notes-c.xml", one);
    Package rooted = word_package(std::nullopt, std::nullopt, rels_xml("comments", "/word/notes-c.xml"));
    put_part(rooted, "word/notes-c.xml", one);
    Case cases[] = {
        {"no comments part, extended part present", word_package(std::nullopt, extended_xml("")), {}},
        {"relationship to a missing part", word_package(one, std::nullopt, rels_xml("comments", "missing.xml")), {}},
        {"relationship to another name", std::move(renamed), {"1"}},
        {"absolute target", std::move(rooted), {"1"}},
        // An external target is no part; the default name is used.
        {"external relationship", word_package(one, std::nullopt, rels_xml("comments", "http://x/c.xml", true)), {"1"}},
        {"default name without relationships", word_package(one), {"1"}},
    };
    for (auto& c : cases) {
        auto comments = read_ok(c.package);
        // Going through read_ok also shows that an absent comments part is an empty result and not
        // an error.
        std::vector<std::string> ids;
        for (const auto& item : comments) ids.push_back(item.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// These faults fail the whole read instead of skipping the bad piece: in the first row a good
// comment 1 comes before the one without an id. The byte 0xff can never occur in UTF-8. Broken
// relationships fail even though the comments part exists under its default name.
TEST(WordCommentsReader, Failures) {
    struct Case {
        const char* name;
        Package package;
        std::string error;
    };
    Case cases[] = {
        {"comment without id", word_package(comments_xml(comment("1", para("a")) + "<w:comment w:author=\"b\"/>")),
         "a comment without an id"},
        {"comment without attributes", word_package(comments_xml("<w:comment/>")), "a comment without an id"},
        {"malformed comments part", word_package("<w:comments><w:comment>"), "cannot parse word/comments.xml"},
        {"non-UTF-8 comments part", word_package(std::string("<a>\xff</a>")), "word/comments.xml is not UTF-8"},
        {"malformed relationships", word_package(comments_xml(""), std::nullopt, "<Relationships>"),
         "cannot parse word/_rels/document.xml.rels"},
    };
    for (auto& c : cases) {
        auto result = read_word_comments(c.package);
        // `error()` is read only after the result is known to hold one, so a read that succeeds by
        // mistake stops the test here.
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message(), c.error) << c.name;
    }
}

// The extended part links paragraph ids, not comment ids, so each link is translated: the entry C1
// names A1, the last paragraph of comment 1, and comment 3 gets the parent "1". E1 reaches comment
// 2 through B2, while B1 is not a last paragraph and leads nowhere.
TEST(WordCommentsReader, ThreadsAndDoneMarks) {
    std::string comments =
        comments_xml(comment("1", para("root", "A1")) +
                     // Two paragraphs: only the last one's id names the comment.
                     comment("2", para("first", "B1") + para("second", "B2")) + comment("3", para("reply to 1", "C1")) +
                     comment("4", para("reply to B1 finds nothing", "D1")) + comment("5", para("reply to B2", "E1")) +
                     comment("6", para("done zero", "F1")) + comment("7", para("done true", "G1")) +
                     comment("8", "") +  // no paragraph: in no thread
                     comment("9", para("overridden", "H1")));
    std::string extended = extended_xml(R"(<w15:commentEx w15:paraId="A1" w15:done="1"/>)"
                                        R"(<w15:commentEx w15:paraId="C1" w15:paraIdParent="A1"/>)"
                                        R"(<w15:commentEx w15:paraId="D1" w15:paraIdParent="B1" w15:done="1"/>)"
                                        R"(<w15:commentEx w15:paraId="E1" w15:paraIdParent="B2"/>)"
                                        R"(<w15:commentEx w15:paraId="F1" w15:done="0"/>)"
                                        R"(<w15:commentEx w15:paraId="G1" w15:done="true"/>)"
                                        R"(<w15:commentEx w15:paraId="ZZ" w15:paraIdParent="A1" w15:done="1"/>)"
                                        R"(<w15:commentEx w15:paraIdParent="A1" w15:done="1"/>)"
                                        // A later entry for the same paragraph replaces what the earlier one set.
                                        R"(<w15:commentEx w15:paraId="H1" w15:paraIdParent="A1" w15:done="1"/>)"
                                        R"(<other:commentEx xmlns:other="urn:x" other:paraId="H1" other:done="0"/>)");
    auto read = read_ok(word_package(comments, extended));
    ASSERT_EQ(read.size(), 9u);
    struct Expect {
        std::optional<std::string> parent;
        bool done;
    };
    // Rows follow comments 1 to 9. Comment 4 is done although its parent was not found, so the two
    // settings are independent. Comment 9 ends with neither, because its later entry, matched by
    // local name under another prefix, gives no parent and done="0". The entry for ZZ and the one
    // without an id change nothing.
    Expect expected[] = {{std::nullopt, true},  {std::nullopt, false}, {"1", false},
                         {std::nullopt, true},  {"2", false},          {std::nullopt, false},
                         {std::nullopt, false}, {std::nullopt, false}, {std::nullopt, false}};
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].parent, expected[i].parent) << "comment " << read[i].id;
        EXPECT_EQ(read[i].done, expected[i].done) << "comment " << read[i].id;
    }
}

// Threads are an extra, so an extended part that is malformed or not UTF-8 costs only the links
// and done marks. The same damage in the comments part is an error.
TEST(WordCommentsReader, DamagedExtendedPartLeavesThreadsOut) {
    std::string comments = comments_xml(comment("1", para("a", "A1")) + comment("2", para("b", "B1")));
    for (std::string extended : {std::string("<w15:commentsEx><w15:commentEx"), std::string("<a>\xfe</a>")}) {
        auto read = read_ok(word_package(comments, extended));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_FALSE(read[1].parent);
        EXPECT_FALSE(read[0].done);
    }
}

TEST(WordCommentsReader, NamespaceDeclarationsAreNotParagraphIds) {
    // "xmlns:paraId" has the local name paraId but declares a namespace.
    std::string comments =
        comments_xml(comment("1", R"(<w:p xmlns:paraId="urn:x" w14:paraId="A1"><w:r><w:t>a</w:t></w:r></w:p>)") +
                     comment("2", para("b", "B1")));
    // Taken by local name alone, the declaration would win in both parts because it comes first.
    // Comment 1 would be known as "urn:x", and the entry would be about A1 instead of B1, leaving
    // comment 2 with no parent and no done mark.
    auto read = read_ok(word_package(
        comments,
        extended_xml(R"(<w15:commentEx xmlns:paraId="A1" w15:paraId="B1" w15:paraIdParent="A1" w15:done="1"/>)")));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].parent, "1");
    EXPECT_TRUE(read[1].done);
}

TEST(DrawingText, TakesOnlyListedATElements) {
    // Only a:t elements directly in the given list count. Their own text is read at every depth,
    // so "two" inside the inner element is kept, while the a:t inside a:g and the x:t are passed
    // over.
    XmlElement run = *parse_xml(
        R"(<a:r><a:rPr/><a:t>one </a:t><x:t>no</x:t><a:t><b>two</b> three</a:t><a:g><a:t>deep</a:t></a:g></a:r>)");
    // The function appends, so text that is already there must survive.
    std::string text = "start:";
    append_drawing_text(run.children, text);
    EXPECT_EQ(text, "start:one two three");
}

TEST(WhiteSpace, CollapseTrimAndMatchKey) {
    struct Case {
        std::string in, collapsed, trimmed, key;
    };
    // Collapsing turns each stretch of white space, U+00A0 and U+3000 included, into one space and
    // drops it at the ends; trimming leaves the inside alone. The key also removes brackets that
    // hold digits only: "a [3] b" first leaves two spaces, which collapse to "a b". In "[[7]]" the
    // inner pair goes and "[]" remains.
    Case cases[] = {
        {"", "", "", ""},
        {" \t\n ", "", "", ""},
        {"  a \u00A0 b\u3000", "a b", "a \u00A0 b", "a b"},
        {"\u2028x\u200By", "x\u200By", "x\u200By", "x\u200By"},  // U+200B is no white space
        {"Term[12] applies", "Term[12] applies", "Term[12] applies", "Term applies"},
        {"a [3] b", "a [3] b", "a [3] b", "a b"},
        {"[] [x1] [1x] [", "[] [x1] [1x] [", "[] [x1] [1x] [", "[] [x1] [1x] ["},
        {"[[7]]", "[[7]]", "[[7]]", "[]"},
        {"end[9", "end[9", "end[9", "end[9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collapse_whitespace(c.in), c.collapsed) << c.in;
        EXPECT_EQ(trim_whitespace(c.in), c.trimmed) << c.in;
        EXPECT_EQ(paragraph_match_key(c.in), c.key) << c.in;
    }
}

}  // namespace
}  // namespace vantorel
