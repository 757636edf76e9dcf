#!/usr/bin/python3
"""Makes original.docx and revised.docx beside this script: two drafts of an
invented services agreement between two invented companies, for trying the
comparison on a document that looks like a real contract.

The drafts differ by edits of every kind a negotiation brings: words
inserted, deleted and replaced inside paragraphs, whole paragraphs inserted,
deleted and moved, bold and italic added, a table cell edited and a row
added, a list item added, a footnote reworded, the header reworded, and
changed numbers (the monthly fee, the notice period).

python-docx writes the documents; the footnote, which python-docx has no
API for, is added to the saved package as raw WordprocessingML, and so are
the page breaks a word processor records where it last laid out each page
(PAGE_STARTS). The archive
is rewritten with fixed entry times and a fixed entry order, so running the
script again gives the same bytes.

Usage: /usr/bin/python3 make_examples.py"""

import datetime
import io
import os
import re
import sys
import zipfile

import docx
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.table import WD_TABLE_ALIGNMENT
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import parse_xml
from docx.oxml.ns import nsdecls, qn
from docx.shared import Cm, Pt, RGBColor

HERE = os.path.dirname(os.path.abspath(__file__))
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT = "application/vnd.openxmlformats-officedocument.wordprocessingml."
ENTRY_TIME = (2024, 4, 1, 0, 0, 0)

SUPPLIER = "Corvane Analytics Ltd"
CUSTOMER = "Blue Heron Logistics Ltd"

# Numbering of the clauses: "1." for a clause heading, "1.1" for a clause,
# "(a)" for a lettered item under a clause. Ids above those of the template.
CLAUSE_ABSTRACT = 20
CLAUSE_NUM = 20
CLAUSE_NUMBERING = (
    '<w:abstractNum %s w:abstractNumId="%d"><w:multiLevelType w:val="multilevel"/>'
    '<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%%1."/>'
    '<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="567" w:hanging="567"/></w:pPr></w:lvl>'
    '<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%%1.%%2"/>'
    '<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="567" w:hanging="567"/></w:pPr></w:lvl>'
    '<w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="(%%3)"/>'
    '<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="1134" w:hanging="567"/></w:pPr></w:lvl>'
    "</w:abstractNum>" % (nsdecls("w"), CLAUSE_ABSTRACT))

FOOTNOTES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<w:footnotes xmlns:w="%s" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<w:footnote w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/>'
    "</w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>"
    '<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:pPr><w:spacing w:after="0" w:line="240" '
    'w:lineRule="auto"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>'
    '<w:footnote w:id="1"><w:p><w:pPr><w:pStyle w:val="FootnoteText"/></w:pPr><w:r><w:rPr>'
    '<w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> %s</w:t>'
    "</w:r></w:p></w:footnote></w:footnotes>")


# ---------------------------------------------------------------- the text

def contract(revised):
    """The agreement as a list of (kind, content) blocks; the two drafts
    differ only where `revised` is tested."""
    r = revised
    blocks = [
        ("title", "Services Agreement"),
        ("centre", "for the hosting and support of an order management platform"),
        ("plain", 'This Services Agreement (the "Agreement") is made on 1 April 2024 between:'),
        ("party", [("b", SUPPLIER), ("", ", a company whose registered office is at 14 Tallow Street, Eastmere "
                                         'EM4 2QT (the "Supplier"); and')]),
        ("party", [("b", CUSTOMER), ("", ", a company whose registered office is at Unit 7, Harbour Park, "
                                         'Kelbridge KB9 3LP (the "Customer").')]),
        ("plain", "The Customer wishes to have its order management platform hosted, monitored and supported by "
                  "the Supplier, and the Supplier has agreed to provide those services on the terms of this "
                  "Agreement."),

        ("heading", "Definitions and interpretation"),
        ("clause", "In this Agreement the following words have the meanings given below:"),
        ("definition", ("Business Day", "a day other than a Saturday, a Sunday or a public holiday in Eastmere.")),
        ("definition", ("Business Hours", "9.00 am to 5.30 pm on a Business Day.")),
        ("definition", ("Charges", "the fees payable by the Customer for the Services, as set out in clause 5.")),
        ("definition", ("Confidential Information", "all information of a confidential nature disclosed by one "
                        "party to the other, in any form, in connection with this Agreement.")),
        ("definition", ("Customer Data", "all data supplied by the Customer, or processed by the Supplier on the "
                        "Customer's behalf, in providing the Services.")),
        ("definition", ("Service Levels", "the performance standards set out in clause 3.")),
        ("definition", ("Services", "the services described in clause 2.")),
        ("definition", ("Start Date", "has the meaning given in clause 10.1.")),
        ("definition", ("Term", "the initial term set out in clause 10.1, together with any period for which this "
                        "Agreement continues after it.")),
        ("clause", "Clause headings do not affect the interpretation of this Agreement. Words in the singular "
                   "include the plural and the other way round, and a reference to writing includes email."),

        ("heading", "The Services"),
        ("clause", "From the Start Date the Supplier shall provide the following Services to the Customer:"),
        ("item", "hosting and operation of the Customer's order management platform in the Supplier's two data "
                 "centres;"),
        ("item", "monitoring of the platform twenty-four hours a day, seven days a week;"),
        ("item", "daily backups of Customer Data, each kept for thirty days;" if r else
                 "daily backups of Customer Data, each kept for thirty days; and"),
    ]
    if r:
        blocks.append(("item", "a quarterly review of the security of the platform, with a written report to the "
                               "Customer; and"))
    blocks += [
        ("item", "second-line support by telephone and email during Business Hours."),
        ("clause", "The Supplier shall perform the Services with reasonable skill and care and in accordance with "
                   "good industry practice."),
        ("clause", "The Supplier may change the way in which it provides the Services, provided that the change "
                   "does not reduce the Service Levels or the security of Customer Data"
                   + (", and shall give the Customer at least 10 Business Days' notice of any such change." if r
                      else ".")),

        ("heading", "Service Levels"),
        ("clause", "The Supplier shall meet the Service Levels in the table below. If it fails to meet a Service "
                   "Level in any month, the Customer is entitled to the service credit shown, as a percentage of "
                   "the Charges for that month."),
        ("table", [["Service Level", "Target", "Service credit"],
                   ["Availability of the platform", "99.8% of each month" if r else "99.5% of each month", "5%"],
                   ["Response to a priority 1 incident", "Within 1 hour, at any time", "5%"],
                   ["Response to a priority 2 incident", "Within 4 Business Hours", "2%"]]
         + ([["Restore of Customer Data from backup", "Within 8 hours of a request", "3%"]] if r else [])),
        ("clause", "Service credits are the Customer's sole financial remedy for a failure to meet a Service "
                   "Level, unless the failure also amounts to a material breach of this Agreement."),
        ("clause", "Availability is measured over each calendar month and excludes planned maintenance notified "
                   "to the Customer at least five Business Days in advance."),

        ("heading", "Customer obligations"),
        ("clause", "The Customer shall:"),
        ("bullet", "give the Supplier such access to its systems and premises as the Supplier reasonably needs to "
                   "provide the Services;"),
        ("bullet", "name a contract manager with authority to make decisions on its behalf about the Services;"),
        ("bullet", "keep all user names and passwords for the platform secure and confidential; and"),
        ("bullet", "tell the Supplier %s of any actual or suspected unauthorised use of the platform."
                   % ("without undue delay" if r else "promptly")),
        ("clause", "The Supplier is not liable for any failure to provide the Services to the extent that it is "
                   "caused by the Customer's failure to perform its obligations under this clause 4."),

        ("heading", "Charges and payment"),
        ("fee", "EUR 13,750" if r else "EUR 12,500"),
        ("clause", "The Supplier shall invoice the Charges monthly in advance. The Customer shall pay each invoice "
                   "within 30 days %s." % ("after the invoice date" if r else "of receipt")),
        ("clause", "If the Customer fails to pay an amount when it is due, the Supplier may charge interest on the "
                   "overdue amount at 4%% a year above the base rate of the central bank%s, from the due date "
                   "until payment." % ("" if r else " from time to time")),
        ("clause", "The Supplier may increase the Charges once in each year of this Agreement, by no more than the "
                   "rise in the consumer price index over the previous twelve months, by giving the Customer not "
                   "less than 60 days' written notice."),

        ("heading", "Confidentiality"),
        ("clause", "Each party shall keep the other party's Confidential Information confidential and shall not "
                   "use it except to perform its obligations or exercise its rights under this Agreement."),
        ("clause", "A party may disclose Confidential Information to its employees, officers, %sadvisers and "
                   "subcontractors who need to know it, provided that it ensures that they keep it confidential."
                   % ("professional " if r else "")),
        ("clause", "A party may also disclose Confidential Information where it is required to do so by law, by a "
                   "court or by a regulatory authority, giving the other party as much notice of the disclosure "
                   "as the law allows."),
        ("clause", "This clause 6 continues to apply for five years after this Agreement ends."),

        ("heading", "Data protection"),
        ("clause", "The Supplier shall process Customer Data only on the documented instructions of the Customer "
                   "and only to provide the Services."),
        ("clause", "The Supplier shall put in place appropriate technical and organisational measures to protect "
                   "Customer Data against unauthorised or unlawful processing and against accidental loss, "
                   "destruction or damage."),
    ]
    if r:
        blocks.append(("clause", "The Supplier shall notify the Customer without undue delay, and in any event "
                                 "within 48 hours, after becoming aware of any breach of security affecting Customer "
                                 "Data, and shall give the Customer the information it reasonably needs to meet its "
                                 "own obligations under data protection law."))
    blocks += [
        ("heading", "Intellectual property"),
        ("clause", "The Customer owns all rights in the Customer Data. The Supplier owns all rights in the platform "
                   "software and in its own tools, methods and know-how."),
        ("clause", "The Supplier grants the Customer a non-exclusive, non-transferable licence to use the platform "
                   "during the Term for the Customer's own business purposes."),

        ("heading", "Limitation of liability"),
        ("runs", [("b" if r else "", "Nothing in this Agreement limits"),
                  ("", " either party's liability for death or personal injury caused by its negligence, or for "
                       "fraud or fraudulent misrepresentation.")]),
        ("clause", "Subject to clause 9.1, neither party is liable to the other for any loss of profits, loss of "
                   "business or goodwill, or any indirect or consequential loss."),
    ]
    force_majeure = ("clause", "Neither party is liable for any delay or failure to perform its obligations caused "
                               "by events beyond its reasonable control, provided that it notifies the other party "
                               "promptly and uses reasonable efforts to limit the effect of the event.")
    if r:
        blocks.append(force_majeure)
    blocks.append(("clause", "Subject to clause 9.1, the total liability of each party under this Agreement in each "
                             "year shall not exceed %s in that year."
                   % ("125% of the Charges paid or payable" if r else "the Charges paid")))
    if not r:
        blocks.append(("clause", "The Customer acknowledges that the Supplier does not warrant that the platform "
                                 "will be free from errors or that its operation will be uninterrupted."))
    blocks += [
        ("heading", "Term and termination"),
        ("clause", 'This Agreement starts on 1 April 2024 (the "Start Date") and continues for an initial term of '
                   "24 months. After the initial term it continues until either party ends it by giving the other "
                   "not less than %s days' written notice." % ("60" if r else "90")),
        ("clause", "Either party may terminate this Agreement at once by written notice if the other party commits "
                   "a material breach of it and fails to remedy the breach within 30 days after being asked in "
                   "writing to do so."),
        ("clause", "On termination the Supplier shall return all Customer Data to the Customer in a commonly used "
                   "format within 30 days, and shall then delete its own copies unless the law requires it to keep "
                   "them."),

        ("heading", "General"),
        ("clause", "This Agreement is the entire agreement between the parties about its subject matter and "
                   "replaces all earlier agreements, proposals and discussions between them about it."),
        ("clause", "Neither party may assign or transfer its rights under this Agreement without the prior written "
                   "consent of the other party, which shall not be unreasonably withheld."),
    ]
    if not r:
        blocks.append(force_majeure)
    blocks += [
        ("clause", "Notices under this Agreement must be in writing and sent to the address of the other party "
                   "given above, or to another address that the other party has notified for the purpose."),
        ("runs", [("", "No variation of this Agreement is effective unless it is "),
                  ("i" if r else "", "in writing and signed by both parties"), ("", ".")]),
        ("clause", "This Agreement and any dispute arising out of it are governed by the laws of England and Wales, "
                   "and the courts of England and Wales have exclusive jurisdiction."),

        ("signature", SUPPLIER),
        ("signature", CUSTOMER),
    ]
    return typeset(blocks)


def typeset(value):
    """Typographic quotes and apostrophes, as a word processor puts them."""
    if isinstance(value, str):
        value = re.sub(r'"([^"]*)"', "\u201c\\1\u201d", value)
        return value.replace("'", "\u2019")
    if isinstance(value, (list, tuple)):
        return type(value)(typeset(item) for item in value)
    return value


def footnote_text(revised):
    if revised:
        return ("The monthly fee excludes value added tax and any similar sales tax, which the Supplier shall add "
                "to each invoice at the rate in force on the date of the invoice.")
    return "The monthly fee excludes value added tax, which the Supplier shall add to each invoice at the applicable rate."


# The paragraphs that begin pages 2, 3 and 4 as the drafts are laid out
# (LibreOffice with Carlito, metrically the same as Calibri): a word processor
# records such breaks on saving, and readers number pages by them.
PAGE_STARTS = {
    False: ("Service Levels", "A party may disclose Confidential Information", "General"),
    True: ("The Supplier may change the way", "The Supplier may increase the Charges", "Term and termination"),
}


def header_text(revised):
    if revised:
        return "Services Agreement \u2013 revised draft of 18 March 2024 \u2013 subject to contract"
    return "Services Agreement \u2013 draft of 4 March 2024 \u2013 subject to contract"


# ---------------------------------------------------------------- the document

def set_styles(document):
    styles = document.styles
    normal = styles["Normal"]
    normal.font.name = "Calibri"
    normal.font.size = Pt(11)
    normal.paragraph_format.space_after = Pt(6)
    normal.paragraph_format.line_spacing = 1.08
    normal.paragraph_format.widow_control = True

    title = styles["Title"]
    title.font.name = "Calibri"
    title.font.size = Pt(20)
    title.font.bold = True
    title.font.color.rgb = RGBColor(0, 0, 0)
    title.paragraph_format.alignment = WD_ALIGN_PARAGRAPH.CENTER
    title.paragraph_format.space_after = Pt(4)
    # The template's title has a coloured rule under it and expanded spacing.
    ppr = title.element.get_or_add_pPr()
    for border in ppr.findall(qn("w:pBdr")):
        ppr.remove(border)
    rpr = title.element.get_or_add_rPr()
    for name in ("w:spacing", "w:kern"):
        for extra in rpr.findall(qn(name)):
            rpr.remove(extra)

    heading = styles["Heading 1"]
    heading.font.name = "Calibri"
    heading.font.size = Pt(12)
    heading.font.bold = True
    heading.font.color.rgb = RGBColor(0, 0, 0)
    heading.paragraph_format.space_before = Pt(14)
    heading.paragraph_format.space_after = Pt(6)
    heading.paragraph_format.keep_with_next = True
    # The template's theme fonts would win over the font named above.
    for style in (title, heading):
        fonts = style.element.rPr.find(qn("w:rFonts"))
        for theme in ("w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme", "w:cstheme"):
            fonts.attrib.pop(qn(theme), None)

    note_text = styles.add_style("footnote text", WD_STYLE_TYPE.PARAGRAPH, builtin=True)
    note_text.style_id = "FootnoteText"
    note_text.base_style = normal
    note_text.font.size = Pt(9)
    note_text.paragraph_format.space_after = Pt(0)
    note_ref = styles.add_style("footnote reference", WD_STYLE_TYPE.CHARACTER, builtin=True)
    note_ref.style_id = "FootnoteReference"
    note_ref.font.superscript = True


def add_clause_numbering(document):
    numbering = document.part.numbering_part.element
    first_num = numbering.find(qn("w:num"))
    first_num.addprevious(parse_xml(CLAUSE_NUMBERING))
    numbering.append(parse_xml('<w:num %s w:numId="%d"><w:abstractNumId w:val="%d"/></w:num>'
                               % (nsdecls("w"), CLAUSE_NUM, CLAUSE_ABSTRACT)))


def number(paragraph, level):
    numbering = paragraph._p.get_or_add_pPr().get_or_add_numPr()
    numbering.get_or_add_ilvl().val = level
    numbering.get_or_add_numId().val = CLAUSE_NUM


def add_runs(paragraph, runs):
    for style, text in runs:
        run = paragraph.add_run(text)
        run.bold = "b" in style or None
        run.italic = "i" in style or None


def field(paragraph, instruction, shown):
    """A complex field, as Word writes PAGE and NUMPAGES."""
    for xml in ('<w:r %s><w:fldChar w:fldCharType="begin"/></w:r>',
                '<w:r %s><w:instrText xml:space="preserve"> ' + instruction + " </w:instrText></w:r>",
                '<w:r %s><w:fldChar w:fldCharType="separate"/></w:r>',
                "<w:r %s><w:t>" + shown + "</w:t></w:r>",
                '<w:r %s><w:fldChar w:fldCharType="end"/></w:r>'):
        paragraph._p.append(parse_xml(xml % nsdecls("w")))


def header_and_footer(document, revised):
    section = document.sections[0]
    header = section.header.paragraphs[0]
    header.text = header_text(revised)
    header.alignment = WD_ALIGN_PARAGRAPH.RIGHT
    for run in header.runs:
        run.font.size = Pt(9)
        run.font.color.rgb = RGBColor(0x59, 0x59, 0x59)

    footer = section.footer.paragraphs[0]
    footer.alignment = WD_ALIGN_PARAGRAPH.CENTER
    footer.add_run("Page ")
    field(footer, "PAGE", "1")
    footer.add_run(" of ")
    field(footer, "NUMPAGES", "4")
    for run in footer._p.iter(qn("w:r")):
        rpr = run.get_or_add_rPr()
        rpr.append(parse_xml('<w:sz %s w:val="18"/>' % nsdecls("w")))


def add_table(document, rows):
    table = document.add_table(rows=len(rows), cols=len(rows[0]))
    table.style = document.styles["Table Grid"]
    table.alignment = WD_TABLE_ALIGNMENT.CENTER
    widths = (Cm(6.6), Cm(5.4), Cm(3.0))
    table.autofit = False
    for column, width in zip(table._tbl.tblGrid.findall(qn("w:gridCol")), widths):
        column.set(qn("w:w"), str(width.twips))
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            cell = table.cell(r, c)
            cell.width = widths[c]
            paragraph = cell.paragraphs[0]
            paragraph.paragraph_format.space_before = Pt(2)
            paragraph.paragraph_format.space_after = Pt(2)
            run = paragraph.add_run(text)
            if r == 0:
                run.bold = True
    # The header row repeats on a new page, as in most contracts.
    trpr = table.rows[0]._tr.get_or_add_trPr()
    trpr.append(parse_xml('<w:tblHeader %s/>' % nsdecls("w")))
    # A little space after the table before the next clause.
    document.add_paragraph().paragraph_format.space_after = Pt(0)


def build(revised):
    document = docx.Document()
    section = document.sections[0]
    section.page_width = Cm(21.0)
    section.page_height = Cm(29.7)
    section.top_margin = section.bottom_margin = Cm(2.5)
    section.left_margin = section.right_margin = Cm(2.5)
    section.header_distance = section.footer_distance = Cm(1.25)
    set_styles(document)
    add_clause_numbering(document)
    header_and_footer(document, revised)

    for kind, content in contract(revised):
        if kind == "title":
            document.add_paragraph(content, style="Title")
        elif kind == "centre":
            paragraph = document.add_paragraph()
            paragraph.alignment = WD_ALIGN_PARAGRAPH.CENTER
            paragraph.paragraph_format.space_after = Pt(18)
            add_runs(paragraph, [("i", content)])
        elif kind == "plain":
            document.add_paragraph(content)
        elif kind == "party":
            paragraph = document.add_paragraph()
            paragraph.paragraph_format.left_indent = Cm(1.0)
            add_runs(paragraph, content)
        elif kind == "heading":
            number(document.add_paragraph(content, style="Heading 1"), 0)
        elif kind == "clause":
            paragraph = document.add_paragraph(content)
            # A clause that introduces a list or a table stays on its page.
            if content.endswith(":") or "table below" in content:
                paragraph.paragraph_format.keep_with_next = True
            number(paragraph, 1)
        elif kind == "runs":
            paragraph = document.add_paragraph()
            add_runs(paragraph, content)
            number(paragraph, 1)
        elif kind == "fee":
            paragraph = document.add_paragraph("The Customer shall pay the Supplier a monthly fee of %s" % content)
            paragraph._p.append(parse_xml('<w:r %s><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr>'
                                          '<w:footnoteReference w:id="1"/></w:r>' % nsdecls("w")))
            paragraph.add_run(" for the Services, from the Start Date.")
            number(paragraph, 1)
        elif kind == "definition":
            term, meaning = content
            paragraph = document.add_paragraph()
            paragraph.paragraph_format.left_indent = Cm(1.0)
            verb = " " if meaning.startswith("has ") else " means "
            add_runs(paragraph, [("b", "\u201c%s\u201d" % term), ("", verb + meaning)])
        elif kind == "item":
            paragraph = document.add_paragraph(content)
            paragraph.paragraph_format.space_after = Pt(3)
            number(paragraph, 2)
        elif kind == "bullet":
            paragraph = document.add_paragraph(content, style="List Bullet")
            paragraph.paragraph_format.left_indent = Cm(1.6)
            paragraph.paragraph_format.first_line_indent = Cm(-0.6)
            paragraph.paragraph_format.space_after = Pt(3)
        elif kind == "table":
            add_table(document, content)
        elif kind == "signature":
            intro = document.add_paragraph()
            intro.paragraph_format.space_before = Pt(24)
            intro.paragraph_format.keep_with_next = True
            add_runs(intro, [("", "Signed for and on behalf of "), ("b", content)])
            for line in ("Signature: ______________________________", "Name: ______________________________",
                         "Date: ______________________________"):
                paragraph = document.add_paragraph(line)
                paragraph.paragraph_format.space_before = Pt(10)
                paragraph.paragraph_format.keep_with_next = line.startswith(("Signature", "Name"))
        else:
            raise ValueError(kind)

    for start in PAGE_STARTS[revised]:
        found = [p for p in document.paragraphs if p.text.startswith(start)]
        assert len(found) == 1, start
        run = found[0].runs[0]._r
        text = run.find(qn("w:t"))
        text.addprevious(parse_xml("<w:lastRenderedPageBreak %s/>" % nsdecls("w")))

    core = document.core_properties
    core.author = "Contracts team"
    core.last_modified_by = "Contracts team"
    core.title = "Services Agreement"
    core.subject = "Hosting and support of an order management platform"
    core.comments = ""
    core.keywords = ""
    core.revision = 2 if revised else 1
    core.created = datetime.datetime(2024, 3, 4, 9, 0, 0)
    core.modified = datetime.datetime(2024, 3, 18, 11, 15, 0) if revised else datetime.datetime(2024, 3, 4, 17, 30, 0)
    core.last_printed = datetime.datetime(2024, 3, 4, 9, 0, 0)

    buffer = io.BytesIO()
    document.save(buffer)
    return buffer.getvalue()


# ---------------------------------------------------------------- the package

def finish(data, revised):
    """Adds the footnotes part, drops the template's thumbnail, and writes
    every entry with a fixed time in the saved order."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        def write(name, content):
            info = zipfile.ZipInfo(name, ENTRY_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            target.writestr(info, content)

        for info in source.infolist():
            name = info.filename
            if name == "docProps/thumbnail.jpeg":
                continue
            content = source.read(name).decode("utf-8") if name.endswith((".xml", ".rels")) else source.read(name)
            if name == "_rels/.rels":
                content = re.sub(r"<Relationship [^>]*thumbnail[^>]*/>", "", content)
            elif name == "word/_rels/document.xml.rels":
                content = content.replace("</Relationships>", '<Relationship Id="rIdFootnotes" Type="%sfootnotes" '
                                          'Target="footnotes.xml"/></Relationships>' % REL)
            elif name == "[Content_Types].xml":
                content = content.replace("</Types>", '<Override PartName="/word/footnotes.xml" '
                                          'ContentType="%sfootnotes+xml"/></Types>' % CT)
            elif name == "word/settings.xml":
                content = content.replace("<w:compat>", '<w:footnotePr><w:footnote w:id="-1"/>'
                                          '<w:footnote w:id="0"/></w:footnotePr><w:compat>', 1)
            write(name, content.encode("utf-8") if isinstance(content, str) else content)
        write("word/footnotes.xml", (FOOTNOTES % (W, footnote_text(revised))).encode("utf-8"))
    return out.getvalue()


def main():
    for side, revised in (("original", False), ("revised", True)):
        with open(os.path.join(HERE, side + ".docx"), "wb") as f:
            f.write(finish(build(revised), revised))
    return 0


if __name__ == "__main__":
    sys.exit(main())
