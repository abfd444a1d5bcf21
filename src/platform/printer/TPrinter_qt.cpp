// The Qt backend: the printers CUPS knows, then a PDF printer that is always
// there, so that a machine without printers can still "print" a report.
#include "platform/printer/TPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <dlfcn.h>

namespace {

// CUPS printers have no fonts of their own that Qt would tell us about; a
// PostScript or PDF device always renders the standard Courier, so it is
// reported as the device's fixed-pitch font at 10 points (12 characters per
// inch), which is what a line printer offers as its draft font.
TPrinterFontInfo CourierDeviceFont(int Dpi)
{
    TPrinterFontInfo F;
    F.FaceName = QStringLiteral("Courier New");
    F.FontType = DEVICE_FONTTYPE;
    F.AveCharWidth = Dpi / 12;
    F.Height = Dpi * 10 / 72;
    F.FixedPitch = true;
    return F;
}

TPrinterDescription Describe(const QPrinterInfo& Info)
{
    TPrinterDescription D;
    D.Name = Info.printerName();
    D.Driver = Info.makeAndModel().isEmpty() ? QStringLiteral("CUPS") : Info.makeAndModel();
    D.Port = Info.location();
    D.Kind = TPrinterKind::Cups;
    QPrinter P(Info, QPrinter::HighResolution);
    D.DpiX = D.DpiY = P.resolution() > 0 ? P.resolution() : 300;
    const QPageSize Default = Info.defaultPageSize().isValid() ? Info.defaultPageSize() : QPageSize(QPageSize::A4);
    D.PaperCode = Default.windowsId() > 0 ? Default.windowsId() : 9;
    P.setPageLayout(QPageLayout(Default, QPageLayout::Portrait, QMarginsF()));
    const QMarginsF M = P.pageLayout().minimumMargins();
    const double ToMM = 25.4 / 72; // minimumMargins are in the layout's units, points by default
    D.LeftMM = M.left() * ToMM;
    D.TopMM = M.top() * ToMM;
    D.RightMM = M.right() * ToMM;
    D.BottomMM = M.bottom() * ToMM;
    for (const QPageSize& S : Info.supportedPageSizes()) {
        const QSizeF MM = S.size(QPageSize::Millimeter);
        if (S.windowsId() > 0)
            D.Papers.append({S.windowsId(), MM.width(), MM.height()});
    }
    D.Fonts.append(CourierDeviceFont(D.DpiX));
    return D;
}

} // namespace

QList<TPrinterDescription> QtPrinterDescriptions()
{
    QList<TPrinterDescription> List;
    const QString DefaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& Info : QPrinterInfo::availablePrinters()) {
        // The default printer comes first, so that it is the current one.
        if (Info.printerName() == DefaultName)
            List.prepend(Describe(Info));
        else
            List.append(Describe(Info));
    }
    TPrinterDescription Pdf;
    Pdf.Name = QStringLiteral("PDF");
    Pdf.Driver = QStringLiteral("pdf");
    Pdf.Port = QStringLiteral("FILE:");
    Pdf.Kind = TPrinterKind::Pdf;
    Pdf.DpiX = Pdf.DpiY = 600;
    Pdf.PaperCode = 9;
    Pdf.Fonts.append(CourierDeviceFont(Pdf.DpiX));
    List.append(Pdf);
    return List;
}

QString LastPrintServerError()
{
    // The CUPS library that Qt's print support loaded, if it did: its last
    // status is kept per thread, and the job was sent from this one.
    void* Cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!Cups)
        return QString();
    using TLastError = int (*)();
    using TLastErrorString = const char* (*)();
    const auto LastError = reinterpret_cast<TLastError>(dlsym(Cups, "cupsLastError"));
    const auto LastErrorString = reinterpret_cast<TLastErrorString>(dlsym(Cups, "cupsLastErrorString"));
    QString Why;
    // Statuses up to 0x00ff are the successful ones.
    if (LastError && LastError() > 0x00ff) {
        const char* Text = LastErrorString ? LastErrorString() : nullptr;
        Why = Text && *Text ? QString::fromLocal8Bit(Text) : QStringLiteral("status 0x%1").arg(LastError(), 4, 16, QLatin1Char('0'));
    }
    dlclose(Cups);
    return Why;
}
