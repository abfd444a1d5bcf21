#!/usr/bin/python3
"""The peer of the PDF benchmark: the same five-column table made with
ReportLab (Debian's python3-reportlab): a LongTable with grid lines, the
header row repeated on every page, the title and page number on each page,
Liberation Sans embedded. Usage: peer_reportlab.py ROWS OUT.pdf"""
import sys, time, datetime
from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import SimpleDocTemplate, LongTable, TableStyle

FONTS = "/usr/share/fonts/truetype/liberation2/"
pdfmetrics.registerFont(TTFont("LS", FONTS + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("LSB", FONTS + "LiberationSans-Bold.ttf"))

def cell(row, col):
    if col == 0:
        return str(row + 1)
    if col == 1:
        return "Client %d SRL" % (row % 997)
    if col == 2:
        return "Str. Mărășești nr. %d" % (row % 301)
    if col == 3:
        return "%d,%02d" % ((row * 37) % 10000, row % 100)
    d = datetime.date(2024, 1 + row % 12, 1 + row % 28)
    return d.strftime("%d/%m/%Y")

def main():
    rows = int(sys.argv[1])
    out = sys.argv[2]
    start = time.time()
    data = [["Nr.", "Denumire", "Adresa", "Sold", "Data"]]
    data += [[cell(r, c) for c in range(5)] for r in range(rows)]
    widths = [15 * mm, 55 * mm, 55 * mm, 30 * mm, 35 * mm]
    table = LongTable(data, colWidths=widths, rowHeights=4.5 * mm, repeatRows=1)
    table.setStyle(TableStyle([
        ("FONT", (0, 0), (-1, 0), "LSB", 10),
        ("FONT", (0, 1), (-1, -1), "LS", 10),
        ("GRID", (0, 0), (-1, -1), 0.57, (0, 0, 0)),
        ("ALIGN", (0, 1), (0, -1), "RIGHT"),
        ("ALIGN", (3, 0), (3, -1), "RIGHT"),
        ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
        ("TOPPADDING", (0, 0), (-1, -1), 0),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 1),
    ]))

    def page(canvas, doc):
        canvas.saveState()
        canvas.setFont("LSB", 12)
        canvas.drawCentredString(A4[0] / 2, A4[1] - 14 * mm, "Lista clienti")
        canvas.setFont("LS", 8)
        canvas.drawRightString(A4[0] - 10 * mm, A4[1] - 19 * mm, "Pag. %d" % doc.page)
        canvas.restoreState()

    doc = SimpleDocTemplate(out, pagesize=A4, topMargin=25 * mm, bottomMargin=15 * mm,
                            leftMargin=10 * mm, rightMargin=10 * mm, title="Lista clienti")
    doc.build([table], onFirstPage=page, onLaterPages=page)
    print("%.3f" % (time.time() - start))

main()
