/*
 * Prints a producer's pages one at a time on the current printer. QRPrintPages selects the printer
 * and copies the settings into a job, and Run then picks one of three outlets: the PDF writer, a
 * QPainter on the QPrinter, or nothing at all for a fake printer without a file. Each page goes
 * through the PrintOne lambda, which also counts it, moves the progress window on and notices
 * Cancel. The outlet is completed only after the last pass, so a cancel or an exception skips that
 * step.
 */
#include "platform/reportout/TQRPrintJob.h"

#include "platform/components/Exception.h"
#include "platform/printer/TPrinter.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"
#include "platform/report/TQRShow.h"
#include "platform/ui/TOpenDialog.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

namespace {

// The page's own paper: a report sets its paper and orientation, and the
// printer follows it.
QPageLayout LayoutOf(const TQRPage& Page)
{
    const double W = Page.PaperWidth / 10, H = Page.PaperHeight / 10; // millimetres
    // The size is given upright, short side first, and the orientation carries the turn: a page of
    // 2970 x 2100 tenths becomes 210 x 297 mm, Landscape. Square paper counts as Portrait.
    const QPageSize Size(QSizeF(std::min(W, H), std::max(W, H)), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(Size, W > H ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace

bool TQRPrintJob::Run()
{
    FPrinted = 0;
    TPrinter& Prn = Printer();
    const TPrinterDescription& D = Prn.Current();
    std::unique_ptr<QPrinter> Qp = Prn.CreateQPrinter(Copies);
    QString PdfFile = D.Kind == TPrinterKind::Cups ? QString() : D.OutputFile;
    // Only a PDF printer asks; a fake one without a file keeps PdfFile empty and so gets no
    // writer.
    if (D.Kind == TPrinterKind::Pdf && D.OutputFile.isEmpty()) {
        TSaveDialog Dialog;
        Dialog.Title() = QStringLiteral("Print to file");
        Dialog.Filter() = QStringLiteral("PDF files (*.PDF)|*.PDF");
        Dialog.DefaultExt() = QStringLiteral("PDF");
        Dialog.FileName() = FProducer.Title().isEmpty() ? QStringLiteral("report.pdf") : FProducer.Title() + QStringLiteral(".pdf");
        Dialog.Options() = ofOverwritePrompt | ofHideReadOnly;
        if (!Dialog.Execute())
            return false;
        PdfFile = Dialog.FileName();
    }
    // Printers that make PDF files get them from our own writer: faster than
    // the printer's PDF engine, with subset fonts and searchable text.
    std::unique_ptr<TQRPdfWriter> Pdf;
    if (!PdfFile.isEmpty()) {
        Pdf = std::make_unique<TQRPdfWriter>(PdfFile);
        Pdf->SetTitle(FProducer.Title());
    }
    if (Duplex)
        Qp->setDuplex(QPrinter::DuplexAuto);
    const bool ToNowhere = D.Kind == TPrinterKind::Fake && D.OutputFile.isEmpty();
    const bool DeviceCopies = !Pdf && Qp->supportsMultipleCopies();
    // Copies of 0 or less still print once.
    const int Passes = DeviceCopies ? 1 : std::max(1, Copies);

    // A range of 0 to 0 shows a busy bar, as the number of pages is not known until the producer
    // runs out.
    QProgressDialog Progress(QStringLiteral("Printing page 1"), QStringLiteral("Cancel"), 0, 0);
    Progress.setObjectName(QStringLiteral("PrintingProgress"));
    Progress.setWindowTitle(QStringLiteral("Printing progress"));
    Progress.setWindowModality(Qt::NonModal);
    Progress.setMinimumDuration(0);
    Progress.setAutoClose(false);
    Progress.setAutoReset(false);
    Progress.show();

    // Declared after Qp, so it is destroyed first: a painter must not outlive its device.
    QPainter Painter;
    QList<TQRPage> Kept; // for the further passes of a printer that cannot copy
    bool Started = false, Cancelled = false;
    auto PrintOne = [&](const TQRPage& Page) {
        if (Pdf) {
            Pdf->AddPage(Page);
        } else if (!ToNowhere) {
            // The first layout must be set before begin, which opens the job.
            if (!Started) {
                SetPrinterPageLayout(*Qp, LayoutOf(Page));
                if (!Painter.begin(Qp.get()))
                    throw EInOutError(QStringLiteral("Cannot print on \"%1\"").arg(D.Name));
                Started = true;
            } else {
                // QPrinter applies a new layout from the next page on, so it is set before
                // newPage.
                SetPrinterPageLayout(*Qp, LayoutOf(Page));
                Qp->newPage();
            }
            // Dots per tenth of a millimetre, an inch being 254 tenths: at 600 dpi about 2.36.
            TQRPainter::PaintPage(Painter, Page, Qp->resolution() / 254.0);
        }
        ++FPrinted;
        Progress.setLabelText(QStringLiteral("Printing page %1").arg(FPrinted + 1));
        if (OnPage)
            OnPage(Progress, FPrinted);
        QApplication::processEvents();
        if (Progress.wasCanceled())
            Cancelled = true;
    };

    try {
        TQRPage Page;
        int Number = 0;
        // The limit is tested before a page is made. With FirstPage 2 and LastPage 3, three pages
        // are made and two printed.
        while (!Cancelled && (LastPage <= 0 || Number < LastPage) && FProducer.MakeNextPage(Page)) {
            ++Number;
            if (Number < FirstPage)
                continue;
            if (Passes > 1)
                Kept.append(Page);
            PrintOne(Page);
            Page = TQRPage();
        }
        // Pass 0 was the loop above. Two pages in three copies come out 1 2 1 2 1 2, and FPrinted
        // ends at 6.
        for (int Pass = 1; Pass < Passes && !Cancelled; ++Pass)
            for (const TQRPage& P : Kept) {
                PrintOne(P);
                if (Cancelled)
                    break;
            }
    } catch (...) {
        if (Started)
            Qp->abort();
        throw;
    }
    if (Cancelled) {
        if (Started)
            Qp->abort();
        return false;
    }
    if (Started) {
        // A CUPS printer sends the job here: a refused one is no print.
        const bool Ended = Painter.end();
        const QString Refused = D.Kind == TPrinterKind::Cups ? LastPrintServerError() : QString();
        // Tested before Ended, so that the message carries the server's reason when there is one.
        if (!Refused.isEmpty())
            throw EInOutError(QStringLiteral("Cannot print on \"%1\": %2").arg(D.Name, Refused));
        if (!Ended)
            throw EInOutError(QStringLiteral("Cannot print on \"%1\"").arg(D.Name));
    }
    if (Pdf)
        Pdf->Finish();
    return true;
}

bool QRPrintPages(TQRPageProducer& Producer, const TQRPrinterSettings& Settings)
{
    TPrinter& Prn = Printer();
    // A negative index keeps the current printer. The choice must precede Run, which reads the
    // current printer, and it stays selected afterwards.
    if (Settings.PrinterIndex >= 0 && Settings.PrinterIndex != Prn.PrinterIndex())
        Prn.SetPrinterIndex(Settings.PrinterIndex);
    TQRPrintJob Job(Producer);
    Job.Copies = Settings.Copies;
    Job.FirstPage = Settings.FirstPage;
    Job.LastPage = Settings.LastPage;
    Job.Duplex = Settings.Duplex;
    return Job.Run();
}
