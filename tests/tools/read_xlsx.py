#!/usr/bin/env python3
"""Prints what openpyxl reads of a workbook as JSON: each sheet's title,
frozen pane, auto filter, print titles, column widths and cell values."""
import json
import sys

import openpyxl


def main(path):
    workbook = openpyxl.load_workbook(path)
    out = []
    for sheet in workbook.worksheets:
        out.append({
            "title": sheet.title,
            "freeze_panes": sheet.freeze_panes,
            "auto_filter": sheet.auto_filter.ref,
            "print_title_rows": sheet.print_title_rows,
            "orientation": sheet.page_setup.orientation,
            "paper_size": sheet.page_setup.paperSize,
            "widths": {key: dim.width for key, dim in sheet.column_dimensions.items()},
            "rows": [[cell for cell in row] for row in sheet.iter_rows(values_only=True)],
            "header_bold": [cell.font.b for cell in sheet[1]],
        })
    json.dump(out, sys.stdout, default=str)


if __name__ == "__main__":
    main(sys.argv[1])
