#pragma once
// Printing made pages through QPrinter on the printer object's current
// printer (TPrinter), with copies and a page range, showing "Printing
// progress" with a Cancel button while it runs. Pages are made from the
// producer as they are printed; those before FirstPage are made (their page
// numbers count) but not printed, and making stops after LastPage.
//
// The progress window is not modal: the application's events are handled
// between pages, so the Cancel button works and tests can press it
// (OnPage). A printer that copies by itself (CUPS) is given the number of
// copies; for one that cannot (PDF output) the pages are printed that many
// times, collated.
//
// A PDF printer without an output file asks for one through the interaction
// service; the answer Cancel ends the job without printing. PDF and fake
// printers write their file with TQRPdfWriter (a cancelled job leaves none);
// CUPS printers print through QPrinter. A printer or file that cannot be
// opened raises EInOutError.
#include "platform/report/TQRPage.h"

#include <functional>

class QProgressDialog;

class TQRPrintJob {
public:
    explicit TQRPrintJob(TQRPageProducer& Producer) : FProducer(Producer) {}

    int Copies = 1;
    int FirstPage = 0; // 1-based; 0 from the first
    int LastPage = 0;  // 1-based; 0 to the last
    bool Duplex = false; // both sides, where the printer can
    // Called after each printed page with the progress window and the number
    // of pages printed so far.
    std::function<void(QProgressDialog& Progress, int PagesPrinted)> OnPage;

    // True when every page was printed; false when cancelled.
    bool Run();
    int PagesPrinted() const { return FPrinted; }

private:
    TQRPageProducer& FProducer;
    int FPrinted = 0;
};
