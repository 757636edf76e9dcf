/*
 * Checks, mainly with tables of inputs and expected results, how text is cut into tokens and
 * hashed, and how field instructions, run properties and paragraph properties are reduced to
 * strings that can be compared. The tokenizer tests turn a token list into one readable string, or
 * count the tokens, while two boundary tables and a sweep over Unicode pin down the character
 * classes beneath it. The key tests parse small XML fragments and compare either two keys with
 * each other or one key with its exact text. The last tests cover the rules for dropping
 * attributes and children on their own. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

#include "document/model/tokens.h"
#include "support/base/utf8.h"
#include "support/xml.h"
#include "support/xml/xml.h"

using namespace vantorel;

namespace {

using test::parse;

// Lets the character tests loop over code points although the tokenizer takes UTF-8 text.
std::string utf8(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

// "W:don’t P:. S: " style rendering of a token list.
std::string describe(const std::vector<Token>& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        // The separator goes between entries, not after them, so a space token shows its own text
        // as well: "$5" followed by a space and another token reads "P:$ W:5 S:  P:", with two
        // blanks after "S:".
        if (!out.empty()) out += ' ';
        // A kind that is neither Word nor Space is shown as P.
        out += t.kind == TokenKind::Word ? "W:" : t.kind == TokenKind::Space ? "S:" : "P:";
        out += t.text;
    }
    return out;
}

}  // namespace

// One tokenizer input with its expected rendering. The name appears in failure messages, because
// the texts are hard to tell apart when printed.
struct TokenCase {
    const char* name;
    std::string text;
    // The character that stands just before the text, or nullopt when there is none. It matters
    // for a leading comma or apostrophe: ",000" after '1' is one word, but without context it is a
    // comma and the word "000".
    std::optional<char32_t> context;
    std::string expected;
};

TEST(Tokenize, Cases) {
    const std::vector<TokenCase> cases = {
        {"empty", "", std::nullopt, ""},
        {"mixed white space is one token", "  \t\u00A0", std::nullopt, "S:  \t\u00A0"},
        {"decimal number", "3.14", std::nullopt, "W:3.14"},
        {"full stop before space", "3. ", std::nullopt, "W:3 P:. S: "},
        {"full stop between letters", "a.b", std::nullopt, "W:a P:. W:b"},
        {"full stop between digit and letter", "1.a", std::nullopt, "W:1 P:. W:a"},
        {"thousands separator", "1,000", std::nullopt, "W:1,000"},
        {"comma between letters", "a,b", std::nullopt, "W:a P:, W:b"},
        {"leading comma continues a number", ",000", U'1', "W:,000"},
        {"leading comma without context", ",000", std::nullopt, "P:, W:000"},
        {"leading comma after a letter", ",000", U'a', "P:, W:000"},
        {"apostrophe at end", "it'", std::nullopt, "W:it P:'"},
        {"apostrophe at end with context", "'", U'a', "P:'"},
        {"curly apostrophe inside", "don\u2019t", std::nullopt, "W:don\u2019t"},
        {"straight apostrophes inside", "rock'n'roll", std::nullopt, "W:rock'n'roll"},
        {"quotes around a word", "'quoted'", std::nullopt, "P:' W:quoted P:'"},
        {"doubled apostrophe", "a''b", std::nullopt, "W:a P:' P:' W:b"},
        {"apostrophe continues word across texts", "\u2019t", U'n', "W:\u2019t"},
        {"apostrophe without context", "\u2019t", std::nullopt, "P:\u2019 W:t"},
        {"apostrophe after a space context", "\u2019t", U' ', "P:\u2019 W:t"},
        {"zero-width space does not split", "a\u200Bb", std::nullopt, "W:a\u200Bb"},
        {"soft hyphen does not split", "soft\u00ADhyphen", std::nullopt, "W:soft\u00ADhyphen"},
        {"hyphen stands alone", "well-known", std::nullopt, "W:well P:- W:known"},
        {"em dash splits", "em\u2014dash", std::nullopt, "W:em P:\u2014 W:dash"},
        {"ideographs one by one", "\u65E5\u672C\u8A9E", std::nullopt, "W:\u65E5 W:\u672C W:\u8A9E"},
        {"latin word ends before ideograph", "abc\u65E5def", std::nullopt, "W:abc W:\u65E5 W:def"},
        {"hangul syllables one by one", "\uD55C\uAD6D", std::nullopt, "W:\uD55C W:\uAD6D"},
        {"kana one by one", "\u30AB\u30CA", std::nullopt, "W:\u30AB W:\u30CA"},
        {"ideographic space is white space", "x\u3000y", std::nullopt, "W:x S:\u3000 W:y"},
        {"CJK punctuation", "\u3002\u300C", std::nullopt, "P:\u3002 P:\u300C"},
        {"brackets", "(a)", std::nullopt, "P:( W:a P:)"},
        {"currency signs", "$5 \u20AC5", std::nullopt, "P:$ W:5 S:  P:\u20AC W:5"},
        {"fullwidth punctuation and letters", "\uFF01\uFF21", std::nullopt, "P:\uFF01 W:\uFF21"},
        {"emoji is a word character", "a\U0001F600b", std::nullopt, "W:a\U0001F600b"},
        {"supplementary ideograph", "a\U00020001", std::nullopt, "W:a W:\U00020001"},
        {"line separator is white space", "a\u2028b", std::nullopt, "W:a S:\u2028 W:b"},
        {"bidi control is a word character", "a\u202Bb", std::nullopt, "W:a\u202Bb"},
        {"multiplication sign", "2\u00D73", std::nullopt, "W:2 P:\u00D7 W:3"},
        {"invalid UTF-8 stays in a word", "a\xFF\xC3z", std::nullopt, "W:a\xFF\xC3z"},
    };
    for (const TokenCase& c : cases) {
        std::vector<Token> tokens = tokenize(c.text, c.context);
        EXPECT_EQ(describe(tokens), c.expected) << c.name;
        // Tokenizing must lose nothing: the token texts joined in order give back the input byte
        // for byte, even for invalid UTF-8. Empty tokens would vanish in the joined text, so they
        // are checked separately.
        std::string joined;
        for (const Token& t : tokens) {
            EXPECT_FALSE(t.text.empty()) << c.name;
            joined += t.text;
        }
        EXPECT_EQ(joined, c.text) << c.name;
    }
}

// The white-space class is exactly Unicode's White_Space property.
TEST(Tokenize, WhiteSpaceIsUnicodeWhiteSpace) {
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form, so they cannot be tested
        // this way.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::vector<Token> tokens = tokenize(utf8(c));
        // A lone character must give exactly one token, whatever its class. The assertion ends the
        // test here, which protects the index below and avoids a flood of messages from a loop of
        // over a million steps.
        ASSERT_EQ(tokens.size(), 1u);
        // ICU supplies the expected answer, so the test holds no list of white-space characters to
        // maintain.
        bool icu_space = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
        ASSERT_EQ(tokens[0].kind == TokenKind::Space, icu_space) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Tokenize, WordCharacterBoundaries) {
    struct Case {
        char32_t c;
        bool word;
    };
    // Mostly characters on either side of an edge between classes: 0x2F '/' is not a word
    // character but 0x30 '0' is, and 0x39 '9' is but 0x3A ':' is not. White space such as 0xA0 and
    // 0x3000 counts as false here, just like punctuation.
    const std::vector<Case> cases = {
        {0x2F, false},   {0x30, true},    {0x39, true},    {0x3A, false},   {0x40, false},   {0x41, true},
        {0x5B, false},   {0x60, false},   {0x61, true},    {0x7B, false},   {0x7E, false},   {0x7F, true},
        {0xA0, false},   {0xA1, false},   {0xA5, false},   {0xA6, true},    {0xA7, false},   {0xA8, true},
        {0xAD, true},    {0xB1, true},    {0xB7, false},   {0xBF, false},   {0xC0, true},    {0xD7, false},
        {0xF7, false},   {0x200B, true},  {0x2010, false}, {0x2027, false}, {0x2028, false}, {0x202A, true},
        {0x202E, true},  {0x202F, false}, {0x2030, false}, {0x205E, false}, {0x205F, false}, {0x2060, true},
        {0x20A0, false}, {0x20CF, false}, {0x20D0, true},  {0x218F, true},  {0x2190, false}, {0x22FF, false},
        {0x2300, true},  {0x3000, false}, {0x303F, false}, {0x3040, true},  {0xFF00, true},  {0xFF01, false},
        {0xFF0F, false}, {0xFF10, true},  {0xFF1A, false}, {0xFF20, false}, {0xFF21, true},  {0xFF3B, false},
        {0xFF40, false}, {0xFF41, true},  {0xFF5B, false}, {0xFF65, false}, {0xFF66, true},  {0x0001, true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_word_char(c.c), c.word) << std::hex << static_cast<unsigned>(c.c);
}

TEST(Tokenize, IdeographicBoundaries) {
    struct Case {
        char32_t c;
        // Wider than Han characters: the true rows include kana and Hangul ranges as well.
        bool ideographic;
    };
    const std::vector<Case> cases = {
        {0x10FF, false}, {0x1100, true},   {0x11FF, true},  {0x1200, false}, {0x2E7F, false},  {0x2E80, true},
        {0x2FDF, true},  {0x2FE0, false},  {0x3040, true},  {0x30FF, true},  {0x3100, false},  {0x312F, false},
        {0x3130, true},  {0x318F, true},   {0x3190, false}, {0x31EF, false}, {0x31F0, true},   {0x31FF, true},
        {0x3200, false}, {0x33FF, false},  {0x3400, true},  {0x4DBF, true},  {0x4DC0, false},  {0x4E00, true},
        {0x9FFF, true},  {0xA000, false},  {0xA95F, false}, {0xA960, true},  {0xA97F, true},   {0xA980, false},
        {0xABFF, false}, {0xAC00, true},   {0xD7FF, true},  {0xF8FF, false}, {0xF900, true},   {0xFAFF, true},
        {0xFB00, false}, {0xFF66, true},   {0xFF9F, true},  {0xFFA0, false}, {0x1FFFF, false}, {0x20000, true},
        {0x3134F, true}, {0x31350, false},
    };
    for (const Case& c : cases) {
        // Between two Latin letters an ideographic character is a token of its own.
        std::vector<Token> tokens = tokenize("a" + utf8(c.c) + "b");
        // Three tokens mean the character stood alone between the letters; one means it joined
        // them into a single word. Punctuation would also give three, so a row marked false must
        // use a word character, or it fails for the wrong reason.
        EXPECT_EQ(tokens.size(), c.ideographic ? 3u : 1u) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(HashText, SipHash13OverTextAndTerminator) {
    // Reference values computed independently (SipHash-1-3, zero keys, text bytes then 0xFF).
    EXPECT_EQ(hash_text(""), 0x30406ea523c53defULL);
    // SipHash reads eight bytes at a time. These five bytes and the terminator make six, so they
    // fit into the final padded block.
    EXPECT_EQ(hash_text("Hello"), 0xb44b29130f6583baULL);
    EXPECT_EQ(hash_text("3"), 0x577ab43c73dd3cefULL);
    EXPECT_EQ(hash_text("w:footnoteReference"), 0xabf658b1c1a0df05ULL);
    // Sixteen bytes fill two blocks exactly, which leaves the terminator alone in the final one.
    EXPECT_EQ(hash_text("0123456789abcdef"), 0x3cdd3ee8e7c8d0cbULL);
    // The terminator keeps a text distinct from its prefix plus padding.
    EXPECT_NE(hash_text("a"), hash_text(std::string("a\0", 2)));
}

// Runs of blanks shrink to one and outer blanks go. A MERGEFORMAT switch is dropped together with
// its \*, while other formats stay. Quotes go when the argument can be read without them, but stay
// around "MMMM yyyy" and around an empty argument.
TEST(FieldInstructionKey, InstructionsThatGiveTheSameResultReadTheSame) {
    const struct {
        const char* instruction;
        // Generated bookmark names lose their number, so _Toc41997707 becomes _Toc. Digits must
        // follow the prefix: _Tocs is left whole.
        const char* key;
    } cases[] = {
        {" PAGE ", "PAGE"},
        {"PAGE  \\* MERGEFORMAT", "PAGE"},
        {"PAGE \\* roman \\* MERGEFORMAT", "PAGE \\* roman"},
        {"PAGE \\* ARABIC", "PAGE \\* ARABIC"},
        {"DATE \\@\"M/d/yy\"", "DATE \\@ M/d/yy"},
        {"DATE \\@ \"M\\/d\\/yy\"", "DATE \\@ M/d/yy"},
        {"DATE \\@ \"MMMM yyyy\"", "DATE \\@ \"MMMM yyyy\""},
        {"HYPERLINK \\l \"_Toc532637325\"", "HYPERLINK \\l _Toc"},
        {" PAGEREF _Toc41997707 \\h ", "PAGEREF _Toc \\h"},
        {"REF _Ref12 \\h", "REF _Ref \\h"},
        // A bookmark of the document's own stays what it is.
        {"REF Total \\h", "REF Total \\h"},
        {"REF _Tocs", "REF _Tocs"},
        {"", ""},
        {"MERGEFIELD \"\"", "MERGEFIELD \"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(field_instruction_key(c.instruction), c.key) << c.instruction;
}

TEST(RunPropsKey, WhatCountsAsFormatting) {
    struct Case {
        const char* name;
        const char* a;  // empty: no w:rPr
        const char* b;
        bool equal;
    };
    // Attributes of the w:rPr itself count only when a child is kept: w:foo beside a lone w:lang
    // equals no properties at all, but beside w:b it changes the key.
    const std::vector<Case> cases = {
        {"lang and noProof only equal no properties", "<w:rPr><w:lang w:val=\"en-GB\"/><w:noProof/></w:rPr>", "", true},
        {"empty rPr equals none", "<w:rPr/>", "", true},
        {"white space text alone equals none", "<w:rPr>\n  </w:rPr>", "", true},
        {"attributes of an rPr without kept child", "<w:rPr w:foo=\"1\"><w:lang w:val=\"x\"/></w:rPr>", "", true},
        {"rsid attributes do not count", "<w:rPr w:rsidR=\"00A1\"><w:b/></w:rPr>", "<w:rPr><w:b/></w:rPr>", true},
        {"revision marks do not count",
         "<w:rPr><w:ins w:id=\"1\"/><w:b/><w:rPrChange w:id=\"2\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>",
         "<w:rPr><w:b/></w:rPr>", true},
        {"moves and deletions do not count", "<w:rPr><w:moveTo/><w:moveFrom/><w:del/><w:i/></w:rPr>",
         "<w:rPr><w:i/></w:rPr>", true},
        {"white space between children", "<w:rPr>\n<w:b/>\n</w:rPr>", "<w:rPr><w:b/></w:rPr>", true},
        {"bold is not italic", "<w:rPr><w:b/></w:rPr>", "<w:rPr><w:i/></w:rPr>", false},
        {"bold is formatting", "<w:rPr><w:b/></w:rPr>", "", false},
        {"value counts", "<w:rPr><w:sz w:val=\"24\"/></w:rPr>", "<w:rPr><w:sz w:val=\"28\"/></w:rPr>", false},
        {"the children's order does not count", "<w:rPr><w:b/><w:i/></w:rPr>", "<w:rPr><w:i/><w:b/></w:rPr>", true},
        {"kept rPr attribute counts", "<w:rPr w:foo=\"1\"><w:b/></w:rPr>", "<w:rPr><w:b/></w:rPr>", false},
        {"rsid inside a kept child is ignored by canonical form",
         "<w:rPr><w:rFonts w:ascii=\"A\" w:rsidR=\"1\"/></w:rPr>", "<w:rPr><w:rFonts w:ascii=\"A\"/></w:rPr>", true},
    };
    for (const Case& c : cases) {
        // An empty string leaves its optional unset, so those rows test absent properties and
        // nothing is passed to the parser.
        std::optional<XmlElement> a, b;
        if (*c.a) a = parse(c.a);
        if (*c.b) b = parse(c.b);
        EXPECT_EQ(run_props_key(a) == run_props_key(b), c.equal) << c.name;
    }
    EXPECT_EQ(run_props_key(nullptr), "");
    XmlElement rpr = parse("<w:rPr w:rsidRPr=\"1\"><w:b/><w:lang w:val=\"x\"/><w:sz w:val=\"24\"/></w:rPr>");
    // Pins the exact form: values are written without quotes, and "</>" closes an element whatever
    // its name. The rsid attribute and w:lang have left no trace.
    EXPECT_EQ(run_props_key(&rpr), "<w:rPr><w:b></><w:sz w:val=24></></>");
}

TEST(ParagraphPropsKey, MarkFormattingSectionsAndChangesDoNotCount) {
    // Unlike the run key, which is empty for null, the paragraph key for null is still a bare
    // w:pPr element.
    const std::string none = paragraph_props_key(nullptr);
    EXPECT_EQ(none, "<w:pPr></>");
    // The third row shows another difference from runs: an attribute on the w:pPr itself is
    // ignored.
    const std::vector<const char*> same_as_none = {
        "<w:pPr/>",
        "<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>",
        "<w:pPr w:foo=\"1\">\n  <w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>\n</w:pPr>",
        "<w:pPr><w:pPrChange w:id=\"1\"><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:pPrChange></w:pPr>",
    };
    for (const char* text : same_as_none) {
        XmlElement ppr = parse(text);
        EXPECT_EQ(paragraph_props_key(&ppr), none) << text;
    }
    XmlElement centred = parse("<w:pPr w:x=\"1\"><w:pStyle w:val=\"H1\"/><w:rPr/><w:jc w:val=\"center\"/></w:pPr>");
    // The key lists w:jc before w:pStyle although the source has them the other way round, so the
    // order of children cannot make two keys differ.
    EXPECT_EQ(paragraph_props_key(std::optional<XmlElement>(centred)),
              "<w:pPr><w:jc w:val=center></><w:pStyle w:val=H1></></>");
    XmlElement reordered = parse("<w:pPr><w:jc w:val=\"center\"/><w:pStyle w:val=\"H1\"/></w:pPr>");
    EXPECT_EQ(paragraph_props_key(&reordered), paragraph_props_key(&centred));

    // This function returns an element, not a key, and keeps the children in source order:
    // w:pStyle still comes first. The w:rPr child and the attribute w:x are gone here too.
    XmlElement stripped = paragraph_props_without_changes(&centred);
    EXPECT_EQ(stripped.name, "w:pPr");
    EXPECT_TRUE(stripped.attributes.empty());
    // Must stop the test on failure, since the next lines index both children.
    ASSERT_EQ(stripped.children.size(), 2u);
    EXPECT_EQ(stripped.children[0].element().name, "w:pStyle");
    EXPECT_EQ(stripped.children[1].element().name, "w:jc");
    // Absent properties give an empty w:pPr element, so the result can be used without a check for
    // absence.
    XmlElement empty = paragraph_props_without_changes(std::optional<XmlElement>());
    EXPECT_EQ(empty.name, "w:pPr");
    EXPECT_TRUE(empty.children.empty());
}

// The local name is what follows the last colon, and it must begin with "rsid". So "a:b:rsidQ" and
// plain "rsid" go, while "w:xrsid" and "w:rsi" stay.
TEST(DropRsidAttributes, ByLocalNameKeepingOrder) {
    std::vector<XmlAttribute> attributes = {
        {"w:rsidR", "1"}, {"w:val", "a"}, {"rsidX", "2"},     {"w:xrsid", "b"}, {"a:b:rsidQ", "3"},
        {"w:rsi", "c"},   {"rsid", "4"},  {"w:rsidRPr", "5"}, {"x:y", "d"},
    };
    // Edits the vector in place; the comparison below also checks that the survivors keep their
    // order.
    drop_rsid_attributes(attributes);
    std::vector<XmlAttribute> expected = {{"w:val", "a"}, {"w:xrsid", "b"}, {"w:rsi", "c"}, {"x:y", "d"}};
    EXPECT_EQ(attributes, expected);
}

TEST(KeepsInRunKey, DropsTextRevisionAndProofingChildren) {
    // A text node is dropped even when it is not blank.
    EXPECT_FALSE(keeps_in_run_key(XmlNode(std::string("x"))));
    for (const char* name : {"w:ins", "w:del", "w:lang", "w:moveTo", "w:noProof", "w:moveFrom", "w:rPrChange"}) {
        EXPECT_FALSE(keeps_in_run_key(XmlNode(XmlElement(name)))) << name;
    }
    // The whole name has to match, prefix included: "x:lang" and "w:langX" are kept although
    // "w:lang" is dropped.
    for (const char* name : {"w:b", "w:rStyle", "w:vanish", "x:lang", "w:langX"}) {
        EXPECT_TRUE(keeps_in_run_key(XmlNode(XmlElement(name)))) << name;
    }
}
