#!/usr/bin/env python3
"""Prints what python-docx reads of a Word document as JSON: each paragraph's
style name and runs (text, colour, underline, strike-through, bold, italic),
the styles' names, each table's rows, the sections' page sizes, and the texts
of the comments it finds through the document's comments relationship (each
comment's paragraphs joined by line feeds), and the words of the body that
each comment's range marks, in the comments' order ("" for a comment
without a range)."""
import json
import sys

import docx
from docx.oxml import parse_xml

COMMENTS_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"
W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def underline(value):
    if value is None or value is False:
        return None
    if value is True:
        return "single"
    return str(value).split(".")[-1].split(" ")[0].lower()


def comments(document):
    texts = []
    for rel in document.part.rels.values():
        if rel.reltype != COMMENTS_TYPE or rel.is_external:
            continue
        root = parse_xml(rel.target_part.blob)
        for comment in root.iter(W + "comment"):
            lines = ["".join(t.text or "" for t in p.iter(W + "t")) for p in comment.iter(W + "p")]
            texts.append("\n".join(lines))
    return texts


def comment_ids(document):
    ids = []
    for rel in document.part.rels.values():
        if rel.reltype != COMMENTS_TYPE or rel.is_external:
            continue
        ids += [c.get(W + "id") for c in parse_xml(rel.target_part.blob).iter(W + "comment")]
    return ids


def comment_words(document):
    """The text between each commentRangeStart and its commentRangeEnd."""
    words, open_ranges = {}, set()
    for element in document.element.body.iter():
        if element.tag == W + "commentRangeStart":
            open_ranges.add(element.get(W + "id"))
            words.setdefault(element.get(W + "id"), "")
        elif element.tag == W + "commentRangeEnd":
            open_ranges.discard(element.get(W + "id"))
        elif element.tag == W + "t":
            for key in open_ranges:
                words[key] += element.text or ""
    return [words.get(key, "") for key in comment_ids(document)]


def main(path):
    document = docx.Document(path)
    out = {"styles": [s.name for s in document.styles], "paragraphs": [], "tables": [], "sections": []}
    for paragraph in document.paragraphs:
        runs = []
        for run in paragraph.runs:
            colour = run.font.color.rgb if run.font.color is not None and run.font.color.type is not None else None
            runs.append({
                "text": run.text,
                "colour": str(colour) if colour is not None else None,
                "underline": underline(run.font.underline),
                "strike": bool(run.font.strike),
                "bold": bool(run.bold),
                "italic": bool(run.italic),
            })
        out["paragraphs"].append({"style": paragraph.style.name, "text": paragraph.text, "runs": runs})
    for table in document.tables:
        rows = []
        for row in table.rows:
            header = row._tr.trPr is not None and row._tr.trPr.find(
                "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}tblHeader") is not None
            rows.append({"header": header, "cells": [cell.text for cell in row.cells]})
        out["tables"].append(rows)
    for section in document.sections:
        out["sections"].append({"width": section.page_width, "height": section.page_height,
                                "orientation": str(section.orientation).split(".")[-1].split(" ")[0]})
    out["comments"] = comments(document)
    out["comment_words"] = comment_words(document)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
