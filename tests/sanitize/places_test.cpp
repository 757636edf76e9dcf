// One row per place a Word document can carry a name that a reader does not
// see at once: a tiny document made here for each, holding a unique marker.
// In every mode the marker is gone from the sanitized copy, or a warning
// quotes it (or, for a part kept whole, names that part); and the copies
// read the same in python-docx and LibreOffice, with the same pictures.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "office/package/package.h"
#include "outputs/sanitize/sanitize.h"
#include "support/base/file.h"
#include "support/libreoffice.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Text that starts each XML part built here, put at the very front because an XML declaration is
// allowed nowhere else. Parts that do not go through word_part or relationships prepend it
// themselves.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Declared on the root by word_part, so a planting can use these prefixes without declaring them
// again. The prefixes named in mc:Ignorable must themselves be declared, which is why w14 and w15
// stand in the list. A prefix outside it, such as kz or kx in the rows below, has to be declared
// on the element that uses it.
constexpr std::string_view kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "mc:Ignorable=\"w14 w15\"";
// Ends in a slash, and kWordType in a dot, so callers append just the last word: kRel + "image" is
// a relationship type, kWordType + "styles+xml" a content type.
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kWordType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// An 8 x 8 JPEG and a 4 x 4 PNG, as Pillow writes them.
constexpr std::string_view kJpeg =
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikxMC4pLSwzOko+MzZGNywtQFdBRkxOUlNSMj5aYVpQ"
    "YEpRUk//2wBDAQ4ODhMREyYVFSZPNS01T09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT09PT0//wAARCAAIAAgD"
    "ASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKB"
    "kaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZ"
    "mqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQF"
    "BgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5"
    "OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX"
    "2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDGooorgPrj/9k=";
constexpr std::string_view kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAFElEQVR4nGPUiDrBAANMDEgANwcAQNgBUu1sbz0AAAAASUVORK5CYII=";

// Collects six bits per character and emits a byte as soon as eight are held. For "TWFu": T (19)
// and W (22) give 1238 with count 12, so 1238 >> 4 = 77 is 'M' and four bits stay; F then gives
// 'a' with two bits left, and u gives 'n' with none.
std::string decoded_base64(std::string_view text) {
    std::string out;
    unsigned bits = 0, count = 0;
    for (const char c : text) {
        const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const std::size_t value = alphabet.find(c);
        // Padding and other characters outside the alphabet are skipped without touching count.
        // "TQ==" therefore yields 'M' from its first two characters, and the four bits left over
        // are not written.
        if (value == std::string_view::npos) continue;
        // Old bits are not cleared: they move up and fall off the top of the unsigned value, which
        // is well defined. count is at most 12 after the addition, so the shift and the mask below
        // read recent bits alone.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Appends the value high byte first, the order ICC profiles use: 300 becomes 00 00 01 2C. It adds
// at the end of the string, so a field inside an existing header has to be replaced instead.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The JPEG with an ICC profile (APP2) whose description names its maker's display.
std::string jpeg_with_profile(std::string_view description) {
    // Builds the description tag first because the tag table further down needs its finished size.
    // The layout is the version 2 text description: signature, four reserved bytes, the counted
    // ASCII text, then the Unicode and script parts, left empty here.
    std::string tag = "desc";
    put_u32(tag, 0);
    // The count includes the terminating zero appended two lines below. "Mrk93_icc display" has 17
    // characters, so 18 is written.
    put_u32(tag, static_cast<std::uint32_t>(description.size() + 1));
    tag += description;
    tag += '\0';
    put_u32(tag, 0);  // Unicode language
    put_u32(tag, 0);  // Unicode count
    // The script part has a fixed length whether used or not, so its zero bytes must be present
    // for the tag to be complete. With the 17-character description the whole tag comes to 12 + 18
    // + 8 + 70 = 108 bytes.
    tag += std::string(3 + 67, '\0');
    // The 128-byte header starts as zeros, and the fields are then overwritten in place. Each
    // replacement is as long as the range it replaces; otherwise the header would change length
    // and the tag offset below would be wrong.
    std::string profile(128, '\0');
    profile.replace(8, 4, std::string("\x02\x10\x00\x00", 4));
    profile.replace(12, 12, "mntrRGB XYZ ");
    profile.replace(36, 4, "acsp");
    put_u32(profile, 1);
    profile += "desc";
    // The tag data begins after the 128-byte header, the 4-byte tag count and the single 12-byte
    // table entry, at offset 144. A second tag would need another 12 bytes counted here.
    put_u32(profile, 128 + 4 + 12);
    put_u32(profile, static_cast<std::uint32_t>(tag.size()));
    profile += tag;
    // The profile's total size belongs in its first four bytes but is known only now. It is
    // written to a separate string and copied over the zeros; with the description above it is 144
    // + 108 = 252.
    std::string size;
    put_u32(size, static_cast<std::uint32_t>(profile.size()));
    profile.replace(0, 4, size);
    // The explicit length of 14 is needed because the literal holds a zero byte, at which a plain
    // conversion from a C string would stop. The last two bytes say that this is chunk 1 of 1.
    std::string segment = std::string("ICC_PROFILE\0\x01\x01", 14) + profile;
    // A JPEG segment length counts its own two bytes but not the marker before it. A 252-byte
    // profile gives 14 + 252 + 2 = 268, written high byte first as 01 0C.
    const std::size_t length = segment.size() + 2;
    segment = std::string("\xFF\xE2", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + segment;
    std::string jpeg = decoded_base64(kJpeg);
    return jpeg.insert(20, segment);  // after SOI and the JFIF segment
}

// What one tiny document holds besides its body.
struct Planting {
    // Markup placed among the children of w:body, after the opening paragraph and before the
    // section properties. It may be empty, and then the document shows just the opening words.
    std::string body;
    std::string defaults;  // inside w:styles, before the styles
    std::string normal;    // inside the default paragraph style, after its name
    std::string styles;    // inside w:styles
    std::string settings;  // inside w:settings
    // Relationship elements for word/document.xml. Ids must be unique within one relationships
    // part, and rId1 and rId2 are taken by the styles and settings.
    std::string document_rels;
    // Relationship elements for the package itself, where rId1 is taken by the main document. The
    // docProps parts are tied in here.
    std::string package_rels;
    // Elements added inside Types after the fixed ones: an Override for a part, or a Default where
    // a new file extension comes in.
    std::string content_types;
    // Part name to raw bytes, the name without a leading slash. A map holds a name once, so
    // assigning the same name again replaces the data instead of planting a second part.
    std::map<std::string, std::string> parts;
};

// root is the prefixed element name and is used for both the start and the end tag. inner goes in
// as markup, unescaped, so a caller that wants a literal ampersand or quote in it must escape it
// beforehand.
std::string word_part(std::string_view root, std::string_view inner) {
    return std::string(kXmlDeclaration) + "<" + std::string(root) + " " + std::string(kWordNamespaces) + ">" +
           std::string(inner) + "</" + std::string(root) + ">";
}

// A target is relative to the folder of the part that owns the relationship, so for the document
// it is "media/x.png" and not "word/media/x.png". With external set, it is an outside address
// instead and no part of that name is expected in the package.
std::string relationship(std::string_view id, std::string_view type, std::string_view target, bool external = false) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
           std::string(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

std::string relationships(std::string_view inner) {
    return std::string(kXmlDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(inner) + "</Relationships>";
}

// Adds the leading slash that content types require and that the part names in Package and in
// Planting::parts do not carry.
std::string override_of(std::string_view part, std::string_view type) {
    return "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" + std::string(type) + "\"/>";
}

// The text element has no xml:space attribute, so text passed here should not rely on spaces at
// its ends. Rows that need such a space write the run out themselves.
std::string paragraph(std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; }

// rel_id must name an image relationship of the document, or the drawing points at nothing. id
// serves both the drawing and the picture inside it. The extent is in EMU, 12700 to a point, so
// 381000 makes a picture 30 points square.
std::string picture(std::string_view rel_id, std::string_view id) {
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"381000\" cy=\"381000\"/><wp:docPr id=\"" + std::string(id) +
           "\" name=\"Picture " + std::string(id) +
           "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
           std::string(id) + "\" name=\"Picture " + std::string(id) +
           "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + std::string(rel_id) +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"381000\" cy=\"381000\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Six fixed parts make the smallest document the rows need, and the planting's strings are spliced
// into them. Nothing is checked here: a planting with a wrong id or a missing content type still
// comes out as a package, and the error shows up later in the tests.
Package planted_package(const Planting& planting) {
    Package package;
    const auto add = [&](std::string name, std::string data) { package.parts.push_back({std::move(name), data}); };
    // The Default entries let plain png and jpeg parts go without an Override, which is why
    // with_picture adds no content type. An extension not listed here, such as that of the
    // embedded font, needs its own entry from the planting.
    add("[Content_Types].xml",
        std::string(kXmlDeclaration) +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
            "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>" +
            override_of("word/document.xml", std::string(kWordType) + "document.main+xml") +
            override_of("word/styles.xml", std::string(kWordType) + "styles+xml") +
            override_of("word/settings.xml", std::string(kWordType) + "settings+xml") + planting.content_types +
            "</Types>");
    add("_rels/.rels", relationships(relationship("rId1", std::string(kRel) + "officeDocument", "word/document.xml") +
                                     planting.package_rels));
    // The opening paragraph gives every document some visible text, even where a row plants
    // nothing in the body. The LibreOffice comparison needs that, since it refuses an input whose
    // text is empty. The section properties must be the last child of the body.
    add("word/document.xml",
        word_part("w:document", "<w:body>" + paragraph("Opening words.") + planting.body +
                                    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body>"));
    // Plantings use worded ids such as rIdPicture so that they cannot clash with the two numbered
    // ones here.
    add("word/_rels/document.xml.rels",
        relationships(relationship("rId1", std::string(kRel) + "styles", "styles.xml") +
                      relationship("rId2", std::string(kRel) + "settings", "settings.xml") + planting.document_rels));
    // Normal is marked as the default, so a paragraph that names no style takes its properties.
    // That is how text in planting.normal reaches plain paragraphs, the opening one included.
    add("word/styles.xml", word_part("w:styles", planting.defaults +
                                                     "<w:style w:type=\"paragraph\" w:default=\"1\" "
                                                     "w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>" +
                                                     planting.normal + "</w:style>" + planting.styles));
    add("word/settings.xml", word_part("w:settings", "<w:zoom w:percent=\"100\"/>" + planting.settings));
    // These are appended and do not replace anything: a planted name equal to one of the fixed
    // parts above would put two parts of the same name into the package.
    for (const auto& [name, data] : planting.parts) add(name, data);
    return package;
}

// What a row demands in each mode. Gone means that no marker may be left. Told is the weaker
// demand: a marker may stay if the report tells of it, and its removal passes too.
enum class Expect { Gone, Told };

struct Place {
    const char* name;
    // Plain strings searched for in part names and part bytes. Each must really occur in the
    // planted package, and none should be contained in the fixed text, or the row would fail for a
    // reason of its own.
    std::vector<std::string> markers;
    // Compared with the outcome of each mode separately, so one mode that keeps a marker fails a
    // Gone row even if the other three remove it.
    Expect expect;
    Planting planting;
    bool part_named = false;                // a warning naming the (binary) part kept whole tells it
    std::vector<RemovedProperty> listed{};  // properties the report must list as removed
    // python-docx reads no alternate content; once the fallback every
    // reader shows stands in its place, python-docx reads it too.
    bool unwrapped = false;
};

// Makes one building block whose name, description and body text can each carry a marker. The
// category's own w:name is the fixed word General, so a leftover marker points to the block's name
// and not to its category.
std::string glossary_part(std::string_view name, std::string_view description, std::string_view text) {
    return word_part("w:glossaryDocument",
                     "<w:docParts><w:docPart><w:docPartPr><w:name w:val=\"" + std::string(name) +
                         "\"/><w:category><w:name w:val=\"General\"/><w:gallery w:val=\"placeholder\"/></w:category>"
                         "<w:description w:val=\"" +
                         std::string(description) +
                         "\"/><w:guid w:val=\"{0F4C8D5E-9A1B-4C2D-8E3F-112233445566}\"/>"
                         "</w:docPartPr><w:docPartBody>" +
                         paragraph(text) + "</w:docPartBody></w:docPart></w:docParts>");
}

// Takes a planting by value and hands it back extended, so a row can combine a body with a
// glossary. The relationship target is relative to word/, while the part key and the Override use
// the full name; the three must agree for the part to be found.
Planting with_glossary(Planting planting, std::string_view name, std::string_view description, std::string_view text) {
    planting.document_rels +=
        relationship("rIdGlossary", std::string(kRel) + "glossaryDocument", "glossary/document.xml");
    planting.content_types +=
        override_of("word/glossary/document.xml", std::string(kWordType) + "document.glossary+xml");
    planting.parts["word/glossary/document.xml"] = glossary_part(name, description, text);
    return planting;
}

// root decides three things: the file name, the relationship type and the content type, the last
// two through substr(2), which turns "w:footnotes" into "footnotes". A root other than that one
// goes to endnotes.xml. The note and its reference share id 1; without the reference the note
// would not be shown at all.
Planting with_notes(std::string_view root, std::string_view note, std::string_view reference, std::string_view hidden) {
    const std::string file = root == "w:footnotes" ? "footnotes.xml" : "endnotes.xml";
    Planting planting;
    planting.body = "<w:p><w:r><w:t>Noted</w:t></w:r><w:r><w:" + std::string(reference) + " w:id=\"1\"/></w:r></w:p>";
    planting.document_rels += relationship("rIdNotes", std::string(kRel) + std::string(root.substr(2)), file);
    planting.content_types +=
        override_of("word/" + file, std::string(kWordType) + std::string(root.substr(2)) + "+xml");
    // One visible run and one hidden run stand in the same note, so the hidden text has to be
    // found run by run and not by judging the note as a whole.
    planting.parts["word/" + file] =
        word_part(root, "<w:" + std::string(note) +
                            " w:id=\"1\"><w:p><w:r><w:t xml:space=\"preserve\">Shown note. </w:t></w:r>"
                            "<w:r><w:rPr><w:vanish/></w:rPr><w:t>" +
                            std::string(hidden) + "</w:t></w:r></w:p></w:" + std::string(note) + ">");
    return planting;
}

// part_name must begin with "word/", because substr(5) cuts that off to get the relative target:
// "word/media/Mrk93_photo.png" becomes "media/Mrk93_photo.png". A marker in the name thus appears
// twice, in the part's name and in the document's relationships.
Planting with_picture(std::string_view part_name, std::string data) {
    Planting planting;
    planting.body = picture("rIdPicture", "7");
    planting.document_rels = relationship("rIdPicture", std::string(kRel) + "image", part_name.substr(5));
    planting.parts[std::string(part_name)] = std::move(data);
    return planting;
}

// Ties one extra part to the document under the id rIdExtra, so a planting can go through here
// once; a second call would repeat the id. name must begin with "word/", and it is moved from in
// the last step because the two lines before still read it.
Planting with_part(Planting planting, std::string name, std::string type, std::string rel_type, std::string data) {
    planting.document_rels += relationship("rIdExtra", rel_type, name.substr(5));
    planting.content_types += override_of(name, type);
    planting.parts[std::move(name)] = std::move(data);
    return planting;
}

// The address stands in the relationships part and not in the body, where just the id and the
// shown words are. A marker in the target is therefore invisible in the page text.
Planting hyperlink(std::string_view target, std::string_view shown) {
    Planting planting;
    planting.body =
        "<w:p><w:hyperlink r:id=\"rIdLink\"><w:r><w:t>" + std::string(shown) + "</w:t></w:r></w:hyperlink></w:p>";
    planting.document_rels = relationship("rIdLink", std::string(kRel) + "hyperlink", target, true);
    return planting;
}

// Writes the same box twice, as a drawing for readers that know wps and as a VML shape for the
// rest. A reader shows one of the two, so differing texts give a stale copy that most people do
// not see. The sizes match: 1800000 EMU is about 141.75 points and 400000 about 31.5.
std::string text_box(std::string_view shown, std::string_view stale) {
    return "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:inline><wp:extent cx=\"1800000\" "
           "cy=\"400000\"/><wp:docPr id=\"3\" name=\"Text Box 3\"/><a:graphic><a:graphicData "
           "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr "
           "txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1800000\" cy=\"400000\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>" +
           paragraph(shown) +
           "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing>"
           "</mc:Choice><mc:Fallback><w:pict><v:shape id=\"Text Box 3\" style=\"width:141.75pt;height:31.5pt\" "
           "type=\"#_x0000_t202\"><v:textbox><w:txbxContent>" +
           paragraph(stale) +
           "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>"
           "</w:r></w:p>";
}

// Builds the rows afresh on each call, so the tests can use them independently and nothing one
// test does reaches another. The order sets the numbers of the files written by the reader test.
std::vector<Place> places() {
    const std::string office = "http://schemas.microsoft.com/office/";
    std::vector<Place> out;
    // Fills the first five members of Place and leaves listed and unwrapped at their defaults. A
    // row that needs those sets them through out.back() straight after its add, before another row
    // becomes the last.
    const auto add = [&](const char* name, std::vector<std::string> markers, Expect expect, Planting planting,
                         bool part_named = false) {
        out.push_back({name, std::move(markers), expect, std::move(planting), part_named});
    };
    const auto body = [](std::string text) {
        Planting planting;
        planting.body = std::move(text);
        return planting;
    };
    // Holds the shown content and also the closing tag of the control. Each row that uses it opens
    // w:sdt itself and must not close it again.
    const std::string control_text = "<w:sdtContent>" + paragraph("Control text") + "</w:sdtContent></w:sdt>";
    add("content control tag", {"Mrk93_tag"}, Expect::Gone,
        body("<w:sdt><w:sdtPr><w:tag w:val=\"Mrk93_tag\"/></w:sdtPr>" + control_text));
    add("content control alias", {"Mrk93_alias"}, Expect::Gone,
        body("<w:sdt><w:sdtPr><w:alias w:val=\"Mrk93_alias\"/></w:sdtPr>" + control_text));
    // The name stands in two parts: in the control's reference and on the building block that it
    // refers to. Clearing one of them alone leaves the marker in the package.
    add("placeholder building block", {"Mrk93_placeholder"}, Expect::Gone,
        with_glossary(body("<w:sdt><w:sdtPr><w:placeholder><w:docPart w:val=\"Mrk93_placeholder\"/></w:placeholder>"
                           "</w:sdtPr>" +
                           control_text),
                      "Mrk93_placeholder", "", "Click here to enter text."));
    // No custom XML part exists, so the binding leads nowhere and can go without changing what is
    // shown. The prefix mapping and the path carry separate markers, since either could survive
    // alone.
    add("data binding without custom XML", {"Mrk93_xpath", "Mrk93_prefix"}, Expect::Gone,
        body("<w:sdt><w:sdtPr><w:dataBinding w:prefixMappings=\"xmlns:ns0='urn:Mrk93_prefix'\" "
             "w:xpath=\"/ns0:root[1]/ns0:Mrk93_xpath[1]\" w:storeItemID=\"{11111111-2222-3333-4444-555555555555}\"/>"
             "</w:sdtPr>" +
             control_text));
    // The file name has to change in the part list and in the relationship together. Changing one
    // alone would satisfy part of the marker search but lose the picture, which the reader test
    // would notice.
    add("picture part file name", {"Mrk93_photo"}, Expect::Gone,
        with_picture("word/media/Mrk93_photo.png", decoded_base64(kPng)));
    add("stale text box fallback", {"Mrk93_stale"}, Expect::Gone, body(text_box("Shown box text", "Mrk93_stale")));
    // The address is what makes the link work, so it may stay as long as a warning quotes it. The
    // shown words do not contain the marker and so cannot stand in for the warning.
    add("mailto hyperlink", {"Mrk93_mail"}, Expect::Told, hyperlink("mailto:Mrk93_mail@example.com", "contact us"));
    add("intranet hyperlink", {"Mrk93_user"}, Expect::Told,
        hyperlink("http://intranet/~Mrk93_user/page.html", "our page"));
    // The link points at a bookmark planted beside it, so the row holds a working link whose only
    // extra is the tooltip.
    add("hyperlink tooltip", {"Mrk93_tooltip"}, Expect::Gone,
        body("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"_Toc1\"/><w:bookmarkEnd w:id=\"1\"/><w:hyperlink "
             "w:anchor=\"_Toc1\" w:tooltip=\"Mrk93_tooltip\"><w:r><w:t>see above</w:t></w:r></w:hyperlink></w:p>"));
    add("form field help texts", {"Mrk93_help", "Mrk93_status"}, Expect::Gone,
        body("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Text1\"/><w:enabled/>"
             "<w:helpText w:type=\"text\" w:val=\"Mrk93_help\"/><w:statusText w:type=\"text\" "
             "w:val=\"Mrk93_status\"/><w:textInput/></w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMTEXT "
             "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>filled</w:t></w:r>"
             "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    // The same glossary is used twice with different demands: text inside a block may stay if
    // told, while in the next row the block's name and description must go.
    add("glossary building block text", {"Mrk93_blocktext"}, Expect::Told,
        with_glossary({}, "Signature block", "", "Mrk93_blocktext"));
    add("glossary names and descriptions", {"Mrk93_blockname", "Mrk93_blockdesc"}, Expect::Gone,
        with_glossary({}, "Mrk93_blockname", "Mrk93_blockdesc", "Standard clause."));
    add("hidden text in a footnote", {"Mrk93_fnhidden"}, Expect::Told,
        with_notes("w:footnotes", "footnote", "footnoteReference", "Mrk93_fnhidden"));
    add("hidden text in an endnote", {"Mrk93_enhidden"}, Expect::Told,
        with_notes("w:endnotes", "endnote", "endnoteReference", "Mrk93_enhidden"));
    {
        // The run itself has no vanish, just the name of a character style that has it. The hidden
        // text can be recognised only by looking the style up in word/styles.xml.
        Planting planting = body(
            "<w:p><w:r><w:rPr><w:rStyle w:val=\"Quiet\"/></w:rPr><w:t>Mrk93_charhidden</w:t>"
            "</w:r></w:p>");
        planting.styles =
            "<w:style w:type=\"character\" w:styleId=\"Quiet\"><w:name w:val=\"Quiet\"/>"
            "<w:rPr><w:vanish/></w:rPr></w:style>";
        add("text hidden by a character style", {"Mrk93_charhidden"}, Expect::Told, planting);
    }
    {
        // Here the look-up takes two steps: the paragraph names QuietPara, which says nothing
        // about hiding, and its base Quiet holds the vanish.
        Planting planting = body(
            "<w:p><w:pPr><w:pStyle w:val=\"QuietPara\"/></w:pPr><w:r><w:t>Mrk93_parahidden"
            "</w:t></w:r></w:p>");
        planting.styles =
            "<w:style w:type=\"paragraph\" w:styleId=\"Quiet\"><w:name w:val=\"Quiet base\"/>"
            "<w:rPr><w:vanish/></w:rPr></w:style><w:style w:type=\"paragraph\" "
            "w:styleId=\"QuietPara\"><w:name w:val=\"Quiet para\"/><w:basedOn w:val=\"Quiet\"/>"
            "</w:style>";
        add("text hidden by a paragraph style's base", {"Mrk93_parahidden"}, Expect::Told, planting);
    }
    add("special vanish", {"Mrk93_specvanish"}, Expect::Told,
        body("<w:p><w:r><w:rPr><w:specVanish/></w:rPr><w:t>Mrk93_specvanish</w:t></w:r></w:p>"));
    // Sizes are in half-points, so a value of 2 is one point. Nothing marks this text as hidden;
    // its colour and size alone keep a reader from seeing it.
    add("white one-point text", {"Mrk93_white"}, Expect::Told,
        body("<w:p><w:r><w:rPr><w:color w:val=\"FFFFFF\"/><w:sz w:val=\"2\"/></w:rPr><w:t>Mrk93_white</w:t></w:r>"
             "</w:p>"));
    // Nothing refers to this bookmark, so its name can change without effect. The next row adds a
    // REF field that uses the name, and there it may stay if told.
    add("bookmark name", {"Mrk93_bookmark"}, Expect::Gone,
        body("<w:p><w:bookmarkStart w:id=\"4\" w:name=\"Mrk93_bookmark\"/><w:r><w:t>marked</w:t></w:r>"
             "<w:bookmarkEnd w:id=\"4\"/></w:p>"));
    add("bookmark a field refers to", {"Mrk93_refmark"}, Expect::Told,
        body("<w:p><w:bookmarkStart w:id=\"5\" w:name=\"Mrk93_refmark\"/><w:r><w:t>target</w:t></w:r>"
             "<w:bookmarkEnd w:id=\"5\"/></w:p><w:p><w:fldSimple w:instr=\" REF Mrk93_refmark \\h \"><w:r><w:t>"
             "target</w:t></w:r></w:fldSimple></w:p>"));
    // The bookmark's name starts with an underscore, which Word hides from its bookmark list,
    // while the marker leaves the underscore out. The second bookmark has a name of the kind Word
    // gives to headings; the row does not check what becomes of it.
    add("hidden bookmark of a name Word does not give", {"Mrk103_hiddenmark"}, Expect::Gone,
        body("<w:p><w:bookmarkStart w:id=\"8\" w:name=\"_Mrk103_hiddenmark\"/><w:r><w:t>marked</w:t></w:r>"
             "<w:bookmarkEnd w:id=\"8\"/><w:bookmarkStart w:id=\"9\" w:name=\"_Toc12\"/><w:bookmarkEnd "
             "w:id=\"9\"/></w:p>"));
    add("last edit bookmark", {"_GoBack"}, Expect::Gone,
        body("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>edited"
             "</w:t></w:r></w:p>"));
    // The marker sits in the tag's properties, while the run inside the tag is ordinary shown
    // text. Removing the attribute must leave that run in place, which the reader test compares.
    add("smart tag attributes", {"Mrk93_smart"}, Expect::Gone,
        body("<w:p><w:smartTag w:uri=\"urn:schemas-microsoft-com:office:smarttags\" w:element=\"PersonName\">"
             "<w:smartTagPr><w:attr w:name=\"ProductID\" w:val=\"Mrk93_smart\"/></w:smartTagPr><w:r><w:t>Jane"
             "</w:t></w:r></w:smartTag></w:p>"));
    add("inline custom XML attributes", {"Mrk93_cxattr"}, Expect::Gone,
        body("<w:p><w:customXml w:element=\"client\"><w:customXmlPr><w:attr w:name=\"id\" w:val=\"Mrk93_cxattr\"/>"
             "</w:customXmlPr><w:r><w:t>Client</w:t></w:r></w:customXml></w:p>"));
    {
        // The style id is also used by the paragraph, so it must change in both parts or the
        // paragraph loses its style. The marker "Mrk93_style" is also the start of
        // "Mrk93_stylealias", so a leftover alias makes both of them count as left.
        Planting planting = body(
            "<w:p><w:pPr><w:pStyle w:val=\"Mrk93StyleId\"/></w:pPr><w:r><w:t>styled</w:t>"
            "</w:r></w:p>");
        planting.styles =
            "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Mrk93StyleId\"><w:name "
            "w:val=\"Mrk93_style\"/><w:aliases w:val=\"Mrk93_stylealias\"/><w:basedOn "
            "w:val=\"Normal\"/><w:rPr><w:b/></w:rPr></w:style>";
        add("style names", {"Mrk93StyleId", "Mrk93_style", "Mrk93_stylealias"}, Expect::Gone, planting);
    }
    // Three of the names are markers; the format scheme keeps its ordinary name. The twelve
    // colours and the sets of three fills, lines, effects and backgrounds are there because the
    // theme schema requires them.
    add("theme and font scheme names", {"Mrk93_theme", "Mrk93_fonts", "Mrk93_colours"}, Expect::Gone,
        with_part({}, "word/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
                  std::string(kRel) + "theme",
                  std::string(kXmlDeclaration) +
                      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                      "name=\"Mrk93_theme\"><a:themeElements><a:clrScheme name=\"Mrk93_colours\"><a:dk1><a:sysClr "
                      "val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:sysClr val=\"window\" "
                      "lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr "
                      "val=\"E7E6E6\"/></a:lt2><a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2>"
                      "<a:srgbClr val=\"ED7D31\"/></a:accent2><a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3>"
                      "<a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4><a:accent5><a:srgbClr val=\"5B9BD5\"/>"
                      "</a:accent5><a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6><a:hlink><a:srgbClr "
                      "val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink></a:clrScheme>"
                      "<a:fontScheme name=\"Mrk93_fonts\"><a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea "
                      "typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/>"
                      "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme "
                      "name=\"Office\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
                      "val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"6350\"><a:solidFill>"
                      "<a:schemeClr val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"12700\"><a:solidFill><a:schemeClr "
                      "val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"19050\"><a:solidFill><a:schemeClr "
                      "val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle>"
                      "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
                      "<a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr "
                      "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>"
                      "</a:themeElements></a:theme>"));
    // The run uses Calibri, so the table has one entry in use beside the unused one. Only the
    // unused name is a marker.
    add("font table name of a font nothing uses", {"Mrk93_font"}, Expect::Gone,
        with_part(body("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/></w:rPr><w:t>In "
                       "Calibri</w:t></w:r></w:p>"),
                  "word/fontTable.xml", std::string(kWordType) + "fontTable+xml", std::string(kRel) + "fontTable",
                  word_part("w:fonts",
                            "<w:font w:name=\"Calibri\"/><w:font w:name=\"Mrk93_font\"><w:family "
                            "w:val=\"swiss\"/></w:font>")));
    // The marker "Mrk93_ink" is also the beginning of the manufacturer's "Mrk93_inkpen", so the
    // row passes only if the annotation and the pen's maker are both gone.
    add("ink annotation", {"Mrk93_ink"}, Expect::Gone,
        with_part(
            {}, "word/ink/ink1.xml", "application/inkml+xml", office + "2011/relationships/inkAnnotation",
            std::string(kXmlDeclaration) +
                "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:definitions><inkml:context "
                "xml:id=\"ctx0\"><inkml:inkSource xml:id=\"inkSrc0\" manufacturer=\"Mrk93_inkpen\"><inkml:traceFormat>"
                "<inkml:channel name=\"X\" type=\"integer\"/><inkml:channel name=\"Y\" type=\"integer\"/>"
                "</inkml:traceFormat></inkml:inkSource><inkml:timestamp xml:id=\"ts0\" "
                "timeString=\"2024-05-02T10:11:12.000\"/></inkml:context></inkml:definitions>"
                "<inkml:annotation type=\"Author\">Mrk93_ink</inkml:annotation><inkml:trace "
                "contextRef=\"#ctx0\" timeOffset=\"0\">10 0, 9 14, 8 28</inkml:trace></inkml:ink>"));
    // The words are in the diagram's data part, outside the document's own text, so a search
    // through word/document.xml alone would miss them.
    add("SmartArt text", {"Mrk93_smartart"}, Expect::Told,
        with_part({}, "word/diagrams/data1.xml",
                  "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
                  std::string(kRel) + "diagramData",
                  std::string(kXmlDeclaration) +
                      "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst><dgm:pt "
                      "modelId=\"{1}\" type=\"doc\"/><dgm:pt modelId=\"{2}\"><dgm:prSet/><dgm:spPr/><dgm:t>"
                      "<a:bodyPr/><a:p><a:r><a:t>Mrk93_smartart</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>"
                      "<dgm:cxnLst/></dgm:dataModel>"));
    add("customer data part", {"Mrk93_customdata"}, Expect::Gone,
        with_part({}, "word/customData/item1.xml", "application/xml", office + "2007/relationships/customData",
                  std::string(kXmlDeclaration) + "<data><client>Mrk93_customdata</client></data>"));
    {
        // The picture is embedded through r:id, and o:href merely records where it came from. The
        // path can go while the image stays, and the picture comparison in the reader test checks
        // the second half.
        Planting planting;
        planting.body =
            "<w:p><w:r><w:pict><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" "
            "style=\"width:30pt;height:30pt\"><v:imagedata r:id=\"rIdPicture\" "
            "o:href=\"file:///C:/Users/Mrk93_href/Pictures/logo.png\"/></v:shape></w:pict></w:r></w:p>";
        planting.document_rels = relationship("rIdPicture", std::string(kRel) + "image", "media/image1.png");
        planting.parts["word/media/image1.png"] = decoded_base64(kPng);
        add("VML picture source path", {"Mrk93_href"}, Expect::Gone, planting);
    }
    {
        // This part hangs on the package's relationships and not on the document's. The version
        // marker follows "16.", so it tests that the version's free text goes along with the
        // application's name.
        Planting planting;
        planting.package_rels = relationship("rIdApp", std::string(kRel) + "extended-properties", "docProps/app.xml");
        planting.content_types +=
            override_of("docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
        planting.parts["docProps/app.xml"] =
            std::string(kXmlDeclaration) +
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
            "<Application>Mrk93_app</Application><AppVersion>16.Mrk93_version</AppVersion><Pages>1</Pages>"
            "</Properties>";
        add("application name and version", {"Mrk93_app", "Mrk93_version"}, Expect::Gone, planting);
    }
    {
        // The hash and the salt are separate markers, and each one that is kept has to be quoted
        // by itself; a warning with just one of them leaves the other untold.
        Planting planting;
        planting.settings =
            "<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" w:cryptProviderType=\"rsaAES\" "
            "w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"14\" "
            "w:cryptSpinCount=\"100000\" w:hash=\"Mrk93hash\" w:salt=\"Mrk93salt\"/>";
        add("protection password hash", {"Mrk93hash", "Mrk93salt"}, Expect::Told, planting);
    }
    {
        Planting planting;
        planting.settings = "<w:attachedSchema w:val=\"urn:Mrk93_schema\"/>";
        add("attached schema", {"Mrk93_schema"}, Expect::Gone, planting);
    }
    {
        // The solution id is in the settings part, and the path is in that part's own
        // relationships, written here as a separate file. Both must lose their marker.
        Planting planting;
        planting.settings = "<w:saveThroughXslt r:id=\"rIdXslt\" w:solutionID=\"Mrk93_solution\"/>";
        planting.parts["word/_rels/settings.xml.rels"] = relationships(
            relationship("rIdXslt", std::string(kRel) + "transform", "file:///C:/Users/Mrk93_xslt/save.xsl", true));
        add("save through XSLT", {"Mrk93_solution", "Mrk93_xslt"}, Expect::Gone, planting);
    }
    add("web settings encoding", {"Mrk93_encoding"}, Expect::Gone,
        with_part({}, "word/webSettings.xml", std::string(kWordType) + "webSettings+xml",
                  std::string(kRel) + "webSettings",
                  word_part("w:webSettings", "<w:encoding w:val=\"Mrk93_encoding\"/><w:optimizeForBrowser/>")));
    // The description is stored as plain ASCII bytes inside the image, so the byte search finds
    // it. Cleaning it means changing the JPEG, and the reader test compares the picture's digest
    // before and after.
    add("JPEG colour profile description", {"Mrk93_icc"}, Expect::Gone,
        with_picture("word/media/image2.jpeg", jpeg_with_profile("Mrk93_icc display")));
    {
        // The font is reached in two steps, from the document to the font table and from there
        // through the table's own relationships. Its extension needs a Default entry because the
        // fixed ones do not cover it.
        Planting planting = with_part({}, "word/fontTable.xml", std::string(kWordType) + "fontTable+xml",
                                      std::string(kRel) + "fontTable",
                                      word_part("w:fonts",
                                                "<w:font w:name=\"Calibri\"><w:embedRegular r:id=\"rIdFont\" "
                                                "w:fontKey=\"{11111111-2222-3333-4444-555555555555}\"/>"
                                                "</w:font>"));
        planting.content_types +=
            "<Default Extension=\"odttf\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\"/>";
        planting.parts["word/_rels/fontTable.xml.rels"] =
            relationships(relationship("rIdFont", std::string(kRel) + "font", "fonts/font1.odttf"));
        planting.parts["word/fonts/font1.odttf"] =
            std::string(32, '\x5A') + "name table: Mrk93_fontmaker" + std::string(32, '\0');
        // The last argument sets part_named: a warning that names word/fonts/font1.odttf is
        // enough, though it does not quote the marker held in the part's bytes.
        add("names inside an embedded font", {"Mrk93_fontmaker"}, Expect::Told, planting, true);
    }
    add("author attribute on a paragraph", {"Mrk93_w15author"}, Expect::Gone,
        body("<w:p w15:author=\"Mrk93_w15author\"><w:r><w:t>attributed</w:t></w:r></w:p>"));
    // The same namespace as w15, bound to a different prefix. Matching on the text "w15:author"
    // would miss it; the namespace address is what identifies the attribute. It also sits in a
    // header, so a pass over the document part alone does not suffice.
    add("author attribute, other prefix, in a header", {"Mrk93_x15author"}, Expect::Gone,
        with_part({}, "word/header1.xml", std::string(kWordType) + "header+xml", std::string(kRel) + "header",
                  word_part("w:hdr",
                            "<w:p xmlns:x15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
                            "x15:author=\"Mrk93_x15author\"><w:r><w:t>Header</w:t></w:r></w:p>")));
    {
        // The vanish is in the defaults, so it applies to plain text with neither a style nor a
        // run property to show it. The opening paragraph is hidden with it.
        Planting planting = body(paragraph("Mrk93_defaulthidden"));
        planting.defaults = "<w:docDefaults><w:rPrDefault><w:rPr><w:vanish/></w:rPr></w:rPrDefault></w:docDefaults>";
        add("text hidden by the document's defaults", {"Mrk93_defaulthidden"}, Expect::Told, planting);
    }
    {
        Planting planting = body(paragraph("Mrk93_normalhidden"));
        planting.normal = "<w:rPr><w:vanish/></w:rPr>";
        add("text hidden by the default paragraph style", {"Mrk93_normalhidden"}, Expect::Told, planting);
    }
    // Each marker is judged by itself: the address may stay if a warning quotes it, and the
    // tooltip may either go or be quoted.
    add("link field to a mail address, with a tooltip", {"Mrk93_fieldmail", "Mrk93_fieldtip"}, Expect::Told,
        body("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
             "HYPERLINK \"mailto:Mrk93_fieldmail@example.com\" \\o \"Ask Mrk93_fieldtip\" </w:instrText></w:r>"
             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>write to us</w:t></w:r><w:r>"
             "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    // The same tooltip stands in a field made of runs and in a simple field, where the quotes are
    // written as entities. The marker search covers the whole part, so missing one form fails the
    // row. The escaped quotes in the first must not be taken for the tooltip's end.
    add("link field tooltip", {"Mrk93_fieldtooltip"}, Expect::Gone,
        body("<w:p><w:bookmarkStart w:id=\"2\" w:name=\"_Toc2\"/><w:bookmarkEnd w:id=\"2\"/><w:r><w:fldChar "
             "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \\l \"_Toc2\" "
             "\\o \"Mrk93_fieldtooltip \\\"quoted\\\"\" </w:instrText></w:r><w:r><w:fldChar "
             "w:fldCharType=\"separate\"/></w:r><w:r><w:t>see above</w:t></w:r><w:r><w:fldChar "
             "w:fldCharType=\"end\"/></w:r></w:p><w:p><w:fldSimple w:instr=\" HYPERLINK \\l &quot;_Toc2&quot; "
             "\\o &quot;Mrk93_fieldtooltip&quot;\"><w:r><w:t>and again</w:t></w:r></w:fldSimple></w:p>"));
    // The tooltip's opening quote is in one instruction run and its closing quote in the next, so
    // neither run holds a complete switch. Telling is enough here.
    add("link field tooltip split over runs", {"Mrk93_splittip"}, Expect::Told,
        body("<w:p><w:bookmarkStart w:id=\"3\" w:name=\"_Toc3\"/><w:bookmarkEnd w:id=\"3\"/><w:r><w:fldChar "
             "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \\l \"_Toc3\" "
             "\\o \"Ask </w:instrText></w:r><w:r><w:instrText>Mrk93_splittip\"</w:instrText></w:r><w:r><w:fldChar "
             "w:fldCharType=\"separate\"/></w:r><w:r><w:t>see above</w:t></w:r><w:r><w:fldChar "
             "w:fldCharType=\"end\"/></w:r></w:p>"));
    {
        // The creator left the properties though a control still shows it:
        // listed as removed, and told where it is shown.
        Planting planting = body(
            "<w:p><w:sdt><w:sdtPr><w:dataBinding w:prefixMappings=\"xmlns:ns0='http://purl.org/dc/elements/1.1/' "
            "xmlns:ns1='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'\" "
            "w:xpath=\"/ns1:coreProperties[1]/ns0:creator[1]\" "
            "w:storeItemID=\"{6C3C8BC8-F283-45AE-878A-BAB7291924A1}\"/><w:text/></w:sdtPr><w:sdtContent>"
            "<w:r><w:t>Mrk93_creator</w:t></w:r></w:sdtContent></w:sdt></w:p>");
        planting.package_rels = relationship("rIdCore",
                                             "http://schemas.openxmlformats.org/package/2006/"
                                             "relationships/metadata/core-properties",
                                             "docProps/core.xml");
        planting.content_types +=
            override_of("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
        planting.parts["docProps/core.xml"] =
            std::string(kXmlDeclaration) +
            "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Mrk93_creator</dc:creator>"
            "</cp:coreProperties>";
        add("core property a bound control shows", {"Mrk93_creator"}, Expect::Told, planting);
        // The report must list the removed creator under the name Author, with its old value. This
        // is checked in every mode besides the marker itself, which still stands in the control's
        // text.
        out.back().listed = {{"Author", "Mrk93_creator"}};
    }
    // What the sanitizer does not know: readers show the same after it went.
    const auto alternate = [](std::string_view choices, std::string_view fallback) {
        // The kz prefix is declared on the element itself, since the root does not know it. An
        // empty fallback leaves the whole mc:Fallback element out, so the reader then has nothing
        // to show in this place.
        return "<w:p><w:r><w:t xml:space=\"preserve\">Before. </w:t></w:r><mc:AlternateContent "
               "xmlns:kz=\"urn:example:kz\">" +
               std::string(choices) +
               (fallback.empty() ? std::string()
                                 : "<mc:Fallback><w:r><w:t>" + std::string(fallback) + "</w:t></w:r></mc:Fallback>") +
               "</mc:AlternateContent></w:p>";
    };
    add("alternative no reader understands, with its fallback", {"Mrk103_choice"}, Expect::Gone,
        body(alternate("<mc:Choice Requires=\"kz\"><w:r><w:t>Mrk103_choice</w:t></w:r></mc:Choice>", "Fallback.")));
    out.back().unwrapped = true;
    // With no fallback, readers that do not know kz show nothing here, so the whole alternative
    // can go and the paragraph still reads "Before. ".
    add("alternative no reader understands, alone", {"Mrk103_alone"}, Expect::Gone,
        body(alternate("<mc:Choice Requires=\"kz\"><w:r><w:t>Mrk103_alone</w:t></w:r></mc:Choice>", "")));
    // The second choice is one that readers know, so the row is not marked as unwrapped:
    // python-docx must give the same paragraphs for the copy as for the input.
    add("unknown choice before a shape every reader shows", {"Mrk103_first"}, Expect::Gone,
        body(alternate("<mc:Choice Requires=\"kz\"><w:r><w:t>Mrk103_first</w:t></w:r></mc:Choice><mc:Choice "
                       "Requires=\"wps\"><w:r><w:t>Shape.</w:t></w:r></mc:Choice>",
                       "Shape.")));
    add("element of an unknown namespace, holding nothing known", {"Mrk103_note"}, Expect::Gone,
        body("<w:p><w:r><w:t>Seen.</w:t></w:r><kx:note xmlns:kx=\"urn:example:kx\">Mrk103_note</kx:note></w:p>"));
    // The marker is in the namespace address this time. Dropping the element whole would take the
    // shown run with it, so the address may stay if the report quotes it; the row above has no
    // such run and must be cleaned.
    add("element of an unknown namespace, holding runs", {"Mrk103_wrap"}, Expect::Told,
        body("<w:p><kx:wrap xmlns:kx=\"urn:Mrk103_wrap\"><w:r><w:t>Inside.</w:t></w:r></kx:wrap></w:p>"));
    add("text outside the text elements", {"Mrk103_stray"}, Expect::Gone,
        body("<w:p>Mrk103_stray<w:r><w:t>Seen.</w:t></w:r></w:p>"));
    // An index entry has no separate mark and no result, so it shows nothing where it stands, and
    // no INDEX field in the document would collect it.
    add("index entry with no index", {"Mrk103_entry"}, Expect::Gone,
        body("<w:p><w:r><w:t xml:space=\"preserve\">Indexed </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/>"
             "</w:r><w:r><w:instrText xml:space=\"preserve\"> XE \"Mrk103_entry\" </w:instrText></w:r><w:r>"
             "<w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>word.</w:t></w:r></w:p>"));
    // The code is unknown but its result is stored between the separate and end marks. The result
    // must still be shown once the code is gone.
    add("field of unknown kind, shown by its result", {"Mrk103_code"}, Expect::Gone,
        body("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
             "KITKIND Mrk103_code </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>"
             "The result.</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    {
        // Adds a second note to a part that with_notes has already made; the body refers to id 1
        // alone, so note 2 has no place where it is shown. The insertion goes before the last
        // closing tag, and it would throw if that tag were not found.
        Planting planting = with_notes("w:footnotes", "footnote", "footnoteReference", "hidden note text");
        planting.parts["word/footnotes.xml"].insert(
            planting.parts["word/footnotes.xml"].rfind("</w:footnotes>"),
            "<w:footnote w:id=\"2\">" + paragraph("Mrk103_lonely") + "</w:footnote>");
        add("footnote no reference shows", {"Mrk103_lonely"}, Expect::Gone, planting);
    }
    {
        // The section has a header for its first page but no w:titlePg, the setting that turns
        // such a header on. The header is properly tied in, yet is not shown.
        Planting planting = body(paragraph("First section.") +
                                 "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdFirst\"/>"
                                 "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>");
        planting.document_rels += relationship("rIdFirst", std::string(kRel) + "header", "header1.xml");
        planting.content_types += override_of("word/header1.xml", std::string(kWordType) + "header+xml");
        planting.parts["word/header1.xml"] = word_part("w:hdr", paragraph("Mrk103_firsthdr"));
        add("first page's header without a title page", {"Mrk103_firsthdr"}, Expect::Gone, planting);
    }
    return out;
}

// One set of options under a short name, which appears in failure traces and in the names of the
// output files.
struct PlacesMode {
    const char* name;
    SanitizeOptions options;
};
// The four combinations of accepting changes and removing comments. The reader test picks entries
// 0 and 3 by position, neither and both, so a reordering here changes what it covers.
const PlacesMode kPlacesModes[] = {
    {"kept", {}},
    {"accepted", {.author = "Author", .accept_changes = true, .remove_comments = false}},
    {"uncommented", {.author = "Author", .accept_changes = false, .remove_comments = true}},
    {"both", {.author = "Author", .accept_changes = true, .remove_comments = true}},
};

// Searches raw bytes, so a marker that is escaped or split over runs would not be found. The
// markers are made of letters, digits and underscores, which XML writes unchanged.
bool part_holds(const Part& part, std::string_view marker) {
    return part.name.find(marker) != std::string::npos || part.data.find(marker) != std::string::npos;
}

// Each warning ends in a newline, so a marker cannot match by accident across the end of one
// warning and the start of the next.
std::string all_warnings(const SanitizeReport& report) {
    std::string out;
    for (const std::string& warning : report.warnings) out += warning + "\n";
    return out;
}

// Whether the marker is gone, told in the report, or stays unsaid.
enum class Outcome { Removed, Reported, Silent, Failed };

// A refused document counts as Failed before its report is touched. Otherwise each marker is
// looked up in the output's parts, and one that is left must be told. Of three markers, two gone
// and one quoted gives Reported; if that one is not quoted, the result is Silent.
Outcome outcome_of(const Place& place, const Result<SanitizedPackage>& result) {
    if (!result) return Outcome::Failed;
    const std::string warnings = all_warnings(result->report);
    bool any_left = false, all_told = true;
    for (const std::string& marker : place.markers) {
        std::vector<std::string> where;
        for (const Part& part : result->package.parts)
            if (part_holds(part, marker)) where.push_back(part.name);
        // A marker that is gone needs no warning, so it has no influence on all_told.
        if (where.empty()) continue;
        any_left = true;
        // Quoting the marker is enough wherever it stands. Naming parts counts just for rows that
        // allow it, and then each part that still holds the marker must be named; one unnamed part
        // leaves it untold.
        const bool told = warnings.find(marker) != std::string::npos ||
                          (place.part_named && std::all_of(where.begin(), where.end(), [&](const std::string& part) {
                               return warnings.find(part) != std::string::npos;
                           }));
        if (!told) all_told = false;
    }
    if (!any_left) return Outcome::Removed;
    return all_told ? Outcome::Reported : Outcome::Silent;
}

TEST(SanitizePlaces, EachPlaceIsCleanedOrNamedInEveryMode) {
    std::map<Outcome, int> counts;
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        const Package package = planted_package(place.planting);
        // Guards the rows themselves: a marker with a typing error would be absent from the output
        // too and pass as removed. The assertion ends the whole test, so later rows are not tried
        // after such a mistake.
        for (const std::string& marker : place.markers)
            ASSERT_TRUE(std::any_of(package.parts.begin(), package.parts.end(),
                                    [&](const Part& part) { return part_holds(part, marker); }))
                << marker << " is not planted";
        Outcome worst = Outcome::Removed;
        for (const PlacesMode& mode : kPlacesModes) {
            SCOPED_TRACE(mode.name);
            // The planted package is const and is used again for the next mode, so each mode
            // starts from the same input and not from an already sanitized copy.
            const auto result = sanitize_package(package, mode.options);
            const Outcome outcome = outcome_of(place, result);
            // Relies on the order of the Outcome values, from best to worst. A new value has to be
            // put where its severity belongs, or the maximum means something else.
            worst = std::max(worst, outcome);
            EXPECT_TRUE(result) << result.error().to_string();
            // Without a result there is no report to read below. The failure has been recorded by
            // the expectation above, and the other modes still run.
            if (!result) continue;
            for (const RemovedProperty& property : place.listed)
                EXPECT_NE(std::find(result->report.document_properties.begin(),
                                    result->report.document_properties.end(), property),
                          result->report.document_properties.end())
                    << property.name << " is not listed as removed";
            // Failed cannot reach this line, so for a Told row the test against Silent leaves just
            // Removed and Reported as passing.
            const bool met = place.expect == Expect::Gone ? outcome == Outcome::Removed : outcome != Outcome::Silent;
            EXPECT_TRUE(met) << (outcome == Outcome::Silent ? "kept and not told" : "kept, though it should go")
                             << "; the warnings:\n"
                             << all_warnings(result->report);
        }
        // Counted once per place and not per mode: a marker removed in three modes and reported in
        // the fourth makes the place a reported one.
        ++counts[worst];
        // Setting the variable to whatever value prints one line per place; the verdict of the
        // test does not depend on it.
        if (std::getenv("VANTOREL_PLACES_TABLE"))
            std::printf("%-45s %s\n", place.name,
                        worst == Outcome::Removed    ? "removed"
                        : worst == Outcome::Reported ? "reported"
                        : worst == Outcome::Silent   ? "silent"
                                                     : "refused");
    }
    // Indexing the map with an outcome that did not occur gives zero, so the missing ones need no
    // special case.
    std::printf("places: %zu tried, %d removed, %d reported, %d silent, %d refused\n", places().size(),
                counts[Outcome::Removed], counts[Outcome::Reported], counts[Outcome::Silent], counts[Outcome::Failed]);
}

// The copies open in python-docx and LibreOffice with the text and the
// pictures of the documents they were made from: renamed parts, names and
// styles break nothing a reader sees.
TEST(SanitizePlaces, PythonDocxAndLibreOfficeShowTheSame) {
    // The process id keeps parallel runs apart. A folder left behind by a failed run could carry
    // the same id, so it is emptied before use.
    const fs::path folder = fs::temp_directory_path() / ("vantorel-sanitize-places-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Copy {
        fs::path input, output;
        bool accepted = false;
        bool unwrapped = false;
    };
    std::vector<Copy> copies;
    // Inputs and copies together, in the order written. The picture extraction and the single
    // LibreOffice call both go through this list.
    std::vector<fs::path> files;
    // One Python process reads all the documents, their names gathered as arguments while they are
    // written. The script itself is written further down, before the command is run. The quotes
    // keep paths with spaces in one piece.
    std::string command = "/usr/bin/python3 '" + (folder / "read.py").string() + "'";
    std::size_t index = 0;
    for (const Place& place : places()) {
        // The index is raised here and reused for the copies, so place 1 gives 1.docx, 1-kept.docx
        // and 1-both.docx.
        const fs::path input = folder / (std::to_string(++index) + ".docx");
        ASSERT_TRUE(save_package(planted_package(place.planting), input)) << place.name;
        files.push_back(input);
        command += " '" + input.string() + "'";
        // Two modes are enough for this slower test: the one with no options set and the one with
        // both changes.
        for (const PlacesMode& mode : {kPlacesModes[0], kPlacesModes[3]}) {
            const fs::path output = folder / (std::to_string(index) + "-" + mode.name + ".docx");
            const auto report = sanitize_file(input, output, mode.options);
            ASSERT_TRUE(report) << place.name << ": " << report.error().to_string();
            copies.push_back({input, output, mode.options.accept_changes, place.unwrapped});
            files.push_back(output);
            command += " '" + output.string() + "'";
        }
    }
    // The pictures each copy holds show what the input's showed.
    std::vector<std::pair<fs::path, std::vector<std::string>>> pictures;  // file, its pictures' files
    std::string pixels = "/usr/bin/python3 '" + std::string(VANTOREL_SOURCE_DIR) + "/tests/tools/picture_pixels.py'";
    for (const fs::path& file : files) {
        auto package = open_package(file);
        ASSERT_TRUE(package) << file;
        std::vector<std::string> names;
        for (const Part& part : package->parts)
            if (part.name.starts_with("word/media/")) {
                // names.size() is the number of pictures written so far, so the first one of
                // 1-both.docx is saved as 1-both-0. The part's own name is not used, because the
                // sanitizer may have changed it.
                const fs::path picture = folder / (file.stem().string() + "-" + std::to_string(names.size()));
                ASSERT_TRUE(write_file(picture, testing::part_data(*package, part.name)));
                names.push_back(picture.string());
                pixels += " '" + picture.string() + "'";
            }
        pictures.emplace_back(file, names);
    }
    // For each file the script prints the paragraph texts and the number of image relationships
    // whose part has data. The output is keyed by the path exactly as passed, so the look-ups
    // below must use the same string.
    ASSERT_TRUE(write_file(folder / "read.py",
                           "import json, sys\nimport docx\nout = {}\nfor name in sys.argv[1:]:\n"
                           "    d = docx.Document(name)\n"
                           "    images = [r for r in d.part.rels.values() if r.reltype.endswith('/image')]\n"
                           "    out[name] = {'paragraphs': [p.text for p in d.paragraphs],\n"
                           "                 'pictures': len([r for r in images if r.target_part.blob])}\n"
                           "print(json.dumps(out))\n"));
    // The output file is overwritten by each call, so the parsed value is returned before the next
    // command runs. Parsing does not throw: bad output gives a discarded value, and the callers
    // assert the exit status before they look into it.
    const auto run = [&](const std::string& line, int& status) {
        const fs::path out = folder / "out.json";
        status = std::system((line + " > '" + out.string() + "'").c_str());
        return nlohmann::json::parse(read_file(out).value_or(""), nullptr, false);
    };
    int status = 0;
    const nlohmann::json read = run(command, status);
    ASSERT_EQ(status, 0) << "python-docx could not read the copies";
    const nlohmann::json digests = run(pixels, status);
    ASSERT_EQ(status, 0);
    // Digests are sorted because renamed media parts may come in another order in the copy. A
    // document without pictures gives an empty list on both sides.
    const auto digests_of = [&](const fs::path& file) {
        std::vector<std::string> out;
        for (const auto& [name, list] : pictures)
            if (name == file)
                for (const std::string& picture : list) out.push_back(digests.at(picture).dump());
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.output.filename().string());
        // For these rows python-docx may see more text in the copy than in the input, so it is
        // just required to open the copy. Pictures and the LibreOffice text are still compared.
        if (copy.unwrapped) {
            EXPECT_TRUE(read.contains(copy.output.string()));
        } else {
            EXPECT_EQ(read.at(copy.output.string()), read.at(copy.input.string()));
        }
        EXPECT_EQ(digests_of(copy.output), digests_of(copy.input));
    }

    // Placed after the python-docx and picture checks, so those have already run whatever
    // LibreOffice gives.
    const test::LibreOfficeTexts lo = test::libreoffice_texts(files);
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.output.filename().string());
        const nlohmann::json& before = lo.json.at(copy.input.string());
        const nlohmann::json& after = lo.json.at(copy.output.string());
        EXPECT_EQ(after.value("lo_error", ""), "");
        // Two empty texts would compare equal and prove nothing. The opening paragraph should make
        // each input's text non-empty, so an empty one means that the reading went wrong.
        ASSERT_FALSE(before.at("text").empty());
        EXPECT_EQ(after.at("text"), before.at("text"));
    }
    // Kept for a look when something differs.
    if (!HasFailure()) fs::remove_all(folder);
}

// A link field loses its tooltip and keeps its target, whether its
// instruction stands in a run or on a simple field; a quote escaped in
// the tooltip does not end it.
TEST(SanitizePlaces, LinkFieldsKeepTheirTargetWithoutTooltip) {
    // Three fields: a run field with the tooltip between two other switches, a simple field in
    // other letter case with \O, and a table of contents whose \o means outline levels. The last
    // must stay untouched, so the switch may be removed only when the field is a link.
    Planting planting;
    planting.body =
        "<w:p><w:bookmarkStart w:id=\"2\" w:name=\"_Toc2\"/><w:bookmarkEnd w:id=\"2\"/><w:r><w:fldChar "
        "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \\l \"_Toc2\" \\o "
        "\"Ask \\\"Ann\\\"\" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>"
        "<w:t>see above</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p><w:p><w:fldSimple "
        "w:instr=\"hyperlink &quot;http://example.com/a&quot; \\O &quot;Ann's page&quot;\"><w:r><w:t>page</w:t>"
        "</w:r></w:fldSimple></w:p><w:p><w:fldSimple w:instr=\" TOC \\o &quot;1-3&quot; \"><w:r><w:t>contents</w:t>"
        "</w:r></w:fldSimple></w:p>";
    const auto out = sanitize_package(planted_package(planting), {});
    ASSERT_TRUE(out) << out.error().to_string();
    const auto document = std::find_if(out->package.parts.begin(), out->package.parts.end(),
                                       [](const Part& part) { return part.name == "word/document.xml"; });
    ASSERT_NE(document, out->package.parts.end());
    // The exact remainder is compared: the switch goes together with its argument and one space,
    // so \h follows the target after a single space. In the simple field below, the instruction
    // ends right after the address.
    EXPECT_NE(document->data.find("> HYPERLINK \\l \"_Toc2\" \\h </w:instrText>"), std::string::npos) << document->data;
    EXPECT_NE(document->data.find("w:instr=\"hyperlink &quot;http://example.com/a&quot;\""), std::string::npos)
        << document->data;
    EXPECT_NE(document->data.find("w:instr=\" TOC \\o &quot;1-3&quot; \""), std::string::npos) << document->data;
    // The word occurs in both tooltips and nowhere else in the planting, so one search shows that
    // both are gone, including the part after the escaped quote.
    EXPECT_EQ(document->data.find("Ann"), std::string::npos);
}

// A switch written off is no hidden text, on the run, over a hiding style
// or over hiding defaults; one written on is, however it is written.
TEST(SanitizePlaces, VanishWrittenOffIsNoHiddenText) {
    // Hiding is set or lifted at four levels here: the defaults, the paragraph style, the
    // character style and the run. The nearest level that says something must decide.
    Planting planting;
    // The defaults hide everything and the Normal style lifts that again, so plain paragraphs, the
    // opening one included, count as shown.
    planting.defaults = "<w:docDefaults><w:rPrDefault><w:rPr><w:vanish/></w:rPr></w:rPrDefault></w:docDefaults>";
    planting.normal = "<w:rPr><w:vanish w:val=\"0\"/></w:rPr>";
    // Quiet hides, Plain says nothing about hiding, Loud switches it off and Veiled is a hiding
    // paragraph style. Plain matters because a style that is silent must pass the question on and
    // not answer it.
    planting.styles =
        "<w:style w:type=\"character\" w:styleId=\"Quiet\"><w:name w:val=\"Quiet\"/><w:rPr><w:vanish/>"
        "</w:rPr></w:style><w:style w:type=\"character\" w:styleId=\"Plain\"><w:name w:val=\"Plain\"/>"
        "<w:rPr><w:b/></w:rPr></w:style><w:style w:type=\"character\" w:styleId=\"Loud\"><w:name "
        "w:val=\"Loud\"/><w:rPr><w:vanish w:val=\"false\"/></w:rPr></w:style><w:style w:type=\"paragraph\" "
        "w:styleId=\"Veiled\"><w:name w:val=\"Veiled\"/><w:rPr><w:vanish/></w:rPr></w:style>";
    // Each spelling of "off" is tried twice: on a run that would be shown anyway, and on a run
    // whose character style hides it, where the run's own setting has to win.
    for (const char* off : {"0", "false", "off"})
        planting.body += std::string("<w:p><w:r><w:rPr><w:vanish w:val=\"") + off + "\"/></w:rPr><w:t>shown " + off +
                         "</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Quiet\"/><w:vanish w:val=\"" + off +
                         "\"/></w:rPr><w:t>styled " + off + "</w:t></w:r></w:p>";
    // The default paragraph style shows what the defaults hide, and a
    // character style that shows its text wins over a hiding paragraph style.
    planting.body +=
        "<w:p><w:r><w:rPr><w:rStyle w:val=\"Plain\"/></w:rPr><w:t>plain</w:t></w:r></w:p><w:p><w:pPr><w:pStyle "
        "w:val=\"Veiled\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Loud\"/></w:rPr><w:t>loud</w:t></w:r></w:p>";
    const auto clean = sanitize_package(planted_package(planting), {});
    ASSERT_TRUE(clean) << clean.error().to_string();
    // Searches for the word itself, so a count of hidden runs fails the test as much as a
    // quotation of their text would.
    EXPECT_EQ(all_warnings(clean->report).find("hidden"), std::string::npos) << all_warnings(clean->report);

    // Replaces the body but keeps the defaults and styles from above. Two further spellings of
    // "on" are used, in one paragraph, so they should be counted together.
    planting.body =
        "<w:p><w:r><w:rPr><w:vanish w:val=\"true\"/></w:rPr><w:t>gone one</w:t></w:r><w:r><w:rPr>"
        "<w:vanish w:val=\"on\"/></w:rPr><w:t>gone two</w:t></w:r></w:p>";
    const auto hidden = sanitize_package(planted_package(planting), {});
    ASSERT_TRUE(hidden) << hidden.error().to_string();
    // The whole list is compared, so an additional warning fails as well. The count is 2 and not 3
    // because the opening paragraph, shown through Normal, is not taken for hidden text.
    EXPECT_EQ(hidden->report.warnings,
              (std::vector<std::string>{
                  "2 run(s) of hidden text remain; Word does not show them but they are in the document.",
                  "The hidden text in word/document.xml is kept: \"gone one\", \"gone two\"; Word shows it only when "
                  "asked to show hidden text."}));
}

}  // namespace
}  // namespace vantorel
