/*
 * Checks the short phrases that tell a reader what changed in formatting, such as "Bold added" or
 * "Size 11 → 12 pt". The first two tests compare complete styles, where an unset value is named by
 * its default. The third compares two property elements as written, where a value found on one
 * side is mostly named alone. The rest cover joining phrases into one line, finding the property a
 * phrase belongs to, and describing drawings whose size or place changed.
 */
#include "office/styles/format_words.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/xml.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using test::parse;
using Words = std::vector<std::string>;

// Both sides start as default styles, so an untouched side still has a value to name: 10 pt, Times
// New Roman, automatic colour, normal spacing, 100% scale. On/off properties have no such value
// and are told as added or removed.
TEST(FormatWords, RunChanges) {
    struct Case {
        const char* what;
        std::function<void(RunStyle&)> before;
        std::function<void(RunStyle&)> after;
        Words want;
    };
    const auto none = [](RunStyle&) {};
    // The numbers are stored in different units. Size and position are in half-points, so 21 reads
    // as 10.5 pt and a position of 6 as raised 3 pt; a negative position is lowered, -4 giving 2
    // pt. Character spacing is in twentieths of a point, so 30 gives 1.5 pt. Underline is added
    // when there was none before, but a change from one kind to another names both.
    const Case cases[] = {
        {"same", none, none, {}},
        {"bold added", none, [](RunStyle& s) { s.bold = true; }, {"Bold added"}},
        {"italic removed", [](RunStyle& s) { s.italic = true; }, none, {"Italic removed"}},
        {"size in points", [](RunStyle& s) { s.size = 22; }, [](RunStyle& s) { s.size = 24; }, {"Size 11 → 12 pt"}},
        {"half a point", none, [](RunStyle& s) { s.size = 21; }, {"Size 10 → 10.5 pt"}},
        {"font", none, [](RunStyle& s) { s.font = "Arial"; }, {"Font Times New Roman → Arial"}},
        {"underline added", none, [](RunStyle& s) { s.underline = "single"; }, {"Underline added"}},
        {"underline kind",
         [](RunStyle& s) { s.underline = "single"; },
         [](RunStyle& s) { s.underline = "double"; },
         {"Underline single → double"}},
        {"superscript",
         none,
         [](RunStyle& s) { s.vertical_align = VerticalAlign::Superscript; },
         {"Superscript added"}},
        {"colour", none, [](RunStyle& s) { s.colour = 0xFF0000; }, {"Colour automatic → #FF0000"}},
        {"highlight", none, [](RunStyle& s) { s.highlight = "yellow"; }, {"Highlight yellow added"}},
        {"character style",
         [](RunStyle& s) { s.character_style = "Emphasis"; },
         [](RunStyle& s) { s.character_style = "Strong"; },
         {"Character style Emphasis → Strong"}},
        // Black and automatic read the same on the page: no change to tell.
        {"black is automatic", none, [](RunStyle& s) { s.colour = 0x000000; }, {}},
        {"character spacing", none, [](RunStyle& s) { s.spacing = 30; }, {"Character spacing normal → 1.5 pt"}},
        {"scale", [](RunStyle& s) { s.scale = 90; }, none, {"Scale 90 → 100%"}},
        {"raised", none, [](RunStyle& s) { s.position = 6; }, {"Position none → raised 3 pt"}},
        {"lowered",
         [](RunStyle& s) { s.position = 6; },
         [](RunStyle& s) { s.position = -4; },
         {"Position raised 3 pt → lowered 2 pt"}},
        {"border", none, [](RunStyle& s) { s.border = true; }, {"Border added"}},
        {"engrave", [](RunStyle& s) { s.imprint = true; }, none, {"Engrave removed"}},
        {"emphasis mark", none, [](RunStyle& s) { s.emphasis = true; }, {"Emphasis mark added"}},
        // Several at once, in the fixed order whatever the order they were set in.
        {"several",
         [](RunStyle& s) { s.size = 22; },
         [](RunStyle& s) {
             // Set in an order unlike the expected one, so that phrases following the order of
             // assignment would fail.
             s.strike = true;
             s.bold = true;
             s.size = 24;
         },
         {"Size 11 → 12 pt", "Bold added", "Strike-through added"}},
    };
    for (const Case& c : cases) {
        // Adds the row's label to a failure message, since the comparison itself prints just the
        // phrases.
        SCOPED_TRACE(c.what);
        RunStyle before;
        RunStyle after;
        c.before(before);
        c.after(after);
        EXPECT_EQ(run_change_words(before, after), c.want);
    }
}

// Distances here are in twentieths of a point: 720 gives 36 pt and 160 gives 8 pt. The sign of a
// first-line indent is kept, so a hanging -360 reads as -18 pt.
TEST(FormatWords, ParagraphChanges) {
    struct Case {
        const char* what;
        std::function<void(ParagraphFormat&)> before;
        std::function<void(ParagraphFormat&)> after;
        Words want;
    };
    const auto none = [](ParagraphFormat&) {};
    // A format without a style name is called Normal, and a name in lower case is shown with a
    // capital. Outline levels are stored from 0 but shown from 1, so a stored 1 reads as 2, and an
    // absent level is body text. For frames just the presence counts: moving one from left to
    // right produces no phrase.
    const Case cases[] = {
        {"same", none, none, {}},
        {"style",
         [](ParagraphFormat& f) { f.style_name = "Heading 2"; },
         [](ParagraphFormat& f) { f.style_name = "Heading 3"; },
         {"Style Heading 2 → Heading 3"}},
        {"built-in names shown capitalised",
         [](ParagraphFormat& f) { f.style_name = "heading 1"; },
         [](ParagraphFormat& f) { f.style_name = "heading 2"; },
         {"Style Heading 1 → Heading 2"}},
        {"style from normal", none, [](ParagraphFormat& f) { f.style_name = "Title"; }, {"Style Normal → Title"}},
        {"alignment",
         none,
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Center; },
         {"Alignment left → centred"}},
        {"indent", none, [](ParagraphFormat& f) { f.indent_left = 720; }, {"Left indent 0 → 36 pt"}},
        {"hanging indent", none, [](ParagraphFormat& f) { f.first_line = -360; }, {"First-line indent 0 → -18 pt"}},
        {"space after",
         [](ParagraphFormat& f) { f.space_after = 160; },
         [](ParagraphFormat& f) { f.space_after = 0; },
         {"Space after 8 → 0 pt"}},
        {"line spacing", none, [](ParagraphFormat& f) { f.line = 480; }, {"Line spacing single → double"}},
        {"exact line",
         none,
         [](ParagraphFormat& f) {
             // The rule decides how the number is read. Under Exact it is a distance, 280 / 20 =
             // 14 pt, while under the default rule 240 stands for one line, which makes 480
             // double.
             f.line = 280;
             f.line_rule = LineRule::Exact;
         },
         {"Line spacing single → exactly 14 pt"}},
        {"keep with next", none, [](ParagraphFormat& f) { f.keep_next = true; }, {"Keep with next added"}},
        {"frame", none, [](ParagraphFormat& f) { f.frame = ParagraphAlignment::Right; }, {"Frame added"}},
        {"frame moved",
         [](ParagraphFormat& f) { f.frame = ParagraphAlignment::Left; },
         [](ParagraphFormat& f) { f.frame = ParagraphAlignment::Right; },
         {}},
        {"outline level", none, [](ParagraphFormat& f) { f.outline_level = 1; }, {"Outline level body text → 2"}},
        {"tabs",
         none,
         [](ParagraphFormat& f) {
             // A changed list of stops is reported as a whole, without naming positions, kinds or
             // leaders.
             f.tab_stops = {TabStop{1440, TabKind::Left, std::nullopt}};
         },
         {"Tab stops changed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParagraphFormat before;
        ParagraphFormat after;
        c.before(before);
        c.after(after);
        EXPECT_EQ(paragraph_change_words(before, after), c.want);
    }
}

// As the redline writes them: the recorded w:rPr / w:pPr against the new one,
// a value left to the styles on one side named from the other alone.
TEST(FormatWords, DirectProperties) {
    struct Case {
        const char* what;
        // Selects the function under test, and so must agree with the XML in the row: true for
        // w:pPr, false for w:rPr.
        bool paragraph;
        // An empty optional means there is no element at all, which reaches the function as a null
        // pointer. That differs from an empty w:rPr, though both are expected to read as nothing
        // set.
        std::optional<std::string> before;
        std::optional<std::string> after;
        Words want;
    };
    // A size found on the new side alone gives "Size 12 pt", and on the old side alone "Size 12 pt
    // removed", with no default filled in. Character spacing is different and still names normal.
    // Styles appear by id, Heading2 without a space, because no style sheet is at hand. List
    // levels count from 0 in the XML and from 1 in the phrase, and a different w:numId on the same
    // level reads as "Numbering changed".
    const Case cases[] = {
        {"bold added", false, "<w:rPr/>", "<w:rPr><w:b/></w:rPr>", {"Bold added"}},
        {"bold removed, before absent", false, "<w:rPr><w:b/></w:rPr>", std::nullopt, {"Bold removed"}},
        {"size both sides",
         false,
         R"(<w:rPr><w:sz w:val="22"/></w:rPr>)",
         R"(<w:rPr><w:sz w:val="24"/></w:rPr>)",
         {"Size 11 → 12 pt"}},
        {"size set on the new side", false, "<w:rPr/>", R"(<w:rPr><w:sz w:val="24"/></w:rPr>)", {"Size 12 pt"}},
        {"size left to the style", false, R"(<w:rPr><w:sz w:val="24"/></w:rPr>)", "<w:rPr/>", {"Size 12 pt removed"}},
        {"font",
         false,
         R"(<w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/></w:rPr>)",
         R"(<w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/></w:rPr>)",
         {"Font Arial → Calibri"}},
        {"highlight added",
         false,
         "<w:rPr/>",
         R"(<w:rPr><w:highlight w:val="yellow"/></w:rPr>)",
         {"Highlight yellow added"}},
        {"style by id",
         true,
         R"(<w:pPr><w:pStyle w:val="Heading2"/></w:pPr>)",
         R"(<w:pPr><w:pStyle w:val="Heading3"/></w:pPr>)",
         {"Style Heading2 → Heading3"}},
        {"style set", true, "<w:pPr/>", R"(<w:pPr><w:pStyle w:val="Title"/></w:pPr>)", {"Style Title"}},
        {"centred", true, "<w:pPr/>", R"(<w:pPr><w:jc w:val="center"/></w:pPr>)", {"Alignment centred"}},
        {"spacing",
         true,
         R"(<w:pPr><w:spacing w:after="120"/></w:pPr>)",
         R"(<w:pPr><w:spacing w:after="240"/></w:pPr>)",
         {"Space after 6 → 12 pt"}},
        {"nothing recorded", true, "<w:pPr/>", std::nullopt, {}},
        {"character spacing written",
         false,
         R"(<w:rPr><w:spacing w:val="-10"/></w:rPr>)",
         "<w:rPr/>",
         {"Character spacing -0.5 pt → normal"}},
        {"numbering added",
         true,
         "<w:pPr/>",
         R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
         {"Numbering added"}},
        {"numbering removed",
         true,
         R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
         "<w:pPr/>",
         {"Numbering removed"}},
        {"list level",
         true,
         R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
         R"(<w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
         {"List level 1 → 2"}},
        {"another list",
         true,
         R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
         R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="4"/></w:numPr></w:pPr>)",
         {"Numbering changed"}},
        {"same numbering",
         true,
         R"(<w:pPr><w:numPr><w:numId w:val="3"/></w:numPr></w:pPr>)",
         R"(<w:pPr><w:numPr><w:numId w:val="3"/></w:numPr></w:pPr>)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parsed elements are held in these locals because the pointers below refer into them;
        // they have to stay alive until the comparison is done.
        const std::optional<XmlElement> before = c.before ? std::optional(parse(*c.before)) : std::nullopt;
        const std::optional<XmlElement> after = c.after ? std::optional(parse(*c.after)) : std::nullopt;
        const XmlElement* b = before ? &*before : nullptr;
        const XmlElement* a = after ? &*after : nullptr;
        // Here b is the old side and a the new one. Swapping them would turn added into removed
        // and reverse the arrows.
        EXPECT_EQ(c.paragraph ? direct_paragraph_change_words(b, a) : direct_run_change_words(b, a), c.want);
    }
    // Phrases are joined by a semicolon and a space with nothing after the last, and an empty list
    // gives an empty string.
    EXPECT_EQ(join_change_words({"Bold added", "Size 11 → 12 pt"}), "Bold added; Size 11 → 12 pt");
    EXPECT_EQ(join_change_words({}), "");
}

// A change of several runs names each property once: the phrases of one
// property are told by that property's name.
TEST(FormatWords, PhrasesOfOneProperty) {
    // The values and the words added or removed are cut off, leaving the property's name. Longer
    // names must not be mistaken for the shorter ones they contain, as with Character style and
    // Style. Subscript maps to Superscript because both are values of the same vertical alignment.
    // A phrase that fits no known property comes back whole.
    const struct {
        const char* word;
        const char* property;
    } cases[] = {
        {"Size 14 → 20 pt", "Size"},
        {"Size 14 pt removed", "Size"},
        {"Strike-through added", "Strike-through"},
        {"Double strike-through added", "Double strike-through"},
        {"Superscript added", "Superscript"},
        {"Subscript removed", "Superscript"},
        {"Style Heading 2 → Heading 3", "Style"},
        {"Character style Emphasis → Strong", "Character style"},
        {"Keep with next added", "Keep with next"},
        {"Frame added", "Frame"},
        {"Something else", "Something else"},
    };
    for (const auto& c : cases) EXPECT_EQ(change_word_property(c.word), c.property) << c.word;
}

}  // namespace
// A drawing that stays the same drawing: its size and place as a reader
// sees them; its distances from the text, names and ids are nothing.
TEST(FormatWords, DrawingChanges) {
    // Sizes are given as strings in EMU, 12700 to the point. The text distance and the name are
    // parameters so that a row can vary them and expect no phrase.
    const auto inline_picture = [](const char* cx, const char* cy, const char* dist, const char* name) {
        return test::parse(std::string("<w:drawing><wp:inline distT=\"") + dist + "\"><wp:extent cx=\"" + cx +
                           "\" cy=\"" + cy + "\"/><wp:docPr id=\"1\" name=\"" + name + "\"/></wp:inline></w:drawing>");
    };
    // VML keeps size and place together in one style string, so a row passes the whole string with
    // its units.
    const auto vml_box = [](const char* style) {
        return test::parse(std::string("<w:pict><v:shape style=\"") + style + "\"/></w:pict>");
    };
    struct Case {
        const char* what;
        XmlElement before;
        XmlElement after;
        Words want;
    };
    // 1077000 / 12700 is about 84.8, which shows the rounding to one decimal. VML lengths are
    // compared after conversion, so 1in against 72pt and 36pt against 0.5in are no change. A move
    // is told without amounts, unlike a new width or height.
    const Case cases[] = {
        {"wider",
         inline_picture("1077000", "228600", "0", "a"),
         inline_picture("997000", "228600", "0", "a"),
         {"Width 84.8 → 78.5 pt"}},
        {"both sides",
         inline_picture("1270000", "254000", "0", "a"),
         inline_picture("2540000", "127000", "0", "a"),
         {"Width 100 → 200 pt", "Height 20 → 10 pt"}},
        {"moved away from the text, renamed",
         inline_picture("1270000", "254000", "0", "a"),
         inline_picture("1270000", "254000", "91440", "b"),
         {}},
        {"a VML box resized",
         vml_box("position:absolute;width:84.8pt;height:18pt"),
         vml_box("position:absolute;width:78.5pt;height:18pt"),
         {"Width 84.8 → 78.5 pt"}},
        {"in other units", vml_box("width:1in;height:36pt"), vml_box("width:72pt;height:0.5in"), {}},
        {"moved", vml_box("margin-left:0;width:10pt"), vml_box("margin-left:12pt;width:10pt"), {"Position changed"}},
    };
    // Before goes first and after second, matching the direction of the arrow in the phrases.
    for (const Case& c : cases) EXPECT_EQ(drawing_change_words(c.before, c.after), c.want) << c.what;
}

}  // namespace vantorel
