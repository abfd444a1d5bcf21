#pragma once
// Printer description files: fake printers for runs without CUPS, named by
// the setting CALVORO_PRINTER. UTF-8 text, one "[printer]" section per
// printer in list order (the first is current), "key = value" lines, "#"
// starting a comment line:
//
//   [printer]
//   name = Epson LX-300        # required
//   driver = EPSON24           # default "winspool"
//   port = LPT1:
//   dpi = 180 180              # horizontal and vertical; one number for both; default 300
//   strips = 6.35 4.2 6.35 12.7  # unprintable left, top, right, bottom of the portrait page, mm
//   paper = 9                  # paper code of the settings block at start (9 = A4)
//   orientation = portrait     # or landscape
//   settings = yes             # no: the printer holds no settings block
//   paper-size = 70 100 150    # a paper of its own: code, width and height in mm (repeatable)
//   font = Draft 17cpi | 2 | 10 | 30   # face | font type flags | average width px [| height px] (repeatable)
//   output = /tmp/printed.pdf  # printed pages go to this PDF file
//
// A file that cannot be read raises EInOutError naming it; a line that does
// not parse raises EReadError naming the file, the line number and the fault.
#include "platform/printer/TPrinterDescription.h"

QList<TPrinterDescription> ReadPrinterDescriptionFile(const QString& FileName);
QList<TPrinterDescription> ParsePrinterDescriptions(const QString& Text, const QString& FileName);
