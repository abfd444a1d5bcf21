#!/usr/bin/env python3
"""Prints a workbook as JSON, read by openpyxl: its sheet names and, for the
first sheet, the frozen panes, the autofilter range, the column widths, how
it prints and
every row's cells (value, type, number format, bold). Exit 3 when openpyxl
is missing."""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.exit(3)

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for c in row:
        if c.value is None:
            cells.append(None)
            continue
        value = c.value
        if isinstance(value, (datetime.datetime, datetime.date)):
            value = value.date().isoformat() if isinstance(value, datetime.datetime) else value.isoformat()
        cells.append({"v": value, "t": c.data_type, "f": c.number_format, "b": bool(c.font and c.font.b)})
    while cells and cells[-1] is None:
        cells.pop()
    rows.append(cells)
widths = {k: v.width for k, v in sheet.column_dimensions.items() if v.width}
setup = sheet.page_setup
printed = {"orientation": setup.orientation, "paper": setup.paperSize, "fitWidth": 1 if setup.fitToWidth is None else setup.fitToWidth,  # absent: the format's default, 1
           
           "fitHeight": setup.fitToHeight, "fitToPage": bool(sheet.sheet_properties.pageSetUpPr
                                                            and sheet.sheet_properties.pageSetUpPr.fitToPage)}
json.dump({"sheets": book.sheetnames, "freeze": sheet.freeze_panes, "filter": sheet.auto_filter.ref,
           "widths": widths, "printed": printed, "rows": rows}, sys.stdout, ensure_ascii=False)
