#pragma once
// The printer object: the printers that exist, the current one, its
// orientation, its settings block (field mask and paper code) and the device
// context made from that block, whose capabilities say the page geometry in
// device pixels. Printer() is the one object of the library; tests and the
// setting CALVORO_PRINTER install a fake with SetPrinterBackend().
//
// Settings block: the block handed out by Settings() is the printer's own;
// changes made to it take effect on the device context only when the current
// printer is selected again by its index (SetPrinterIndex(PrinterIndex())),
// as a driver makes a new device context from a changed block. Setting the
// orientation through SetOrientation() changes the block and the context at
// once.
#include "platform/printer/TPrinterDescription.h"
#include "platform/printer/TPrinterInfoContext.h"

#include <QStringList>

#include <memory>

class QPageLayout;
class QPrinter;

// Device capability indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Settings block field mask flags.
constexpr quint32 DM_ORIENTATION = 1;
constexpr quint32 DM_PAPERSIZE = 2;
constexpr quint32 DM_COPIES = 0x100;
// Settings block orientation values.
constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;

struct TPrinterSettings {
    quint32 Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES; // which fields the block sets
    int PaperSize = 9;                 // Windows paper code
    int Orientation = DMORIENT_PORTRAIT;
    int Copies = 1;
};

enum TPrinterOrientation { poPortrait = 0, poLandscape = 1 };

class TPrinter {
public:
    explicit TPrinter(QList<TPrinterDescription> Printers);

    QStringList Printers() const;      // names, in order
    const QList<TPrinterDescription>& Descriptions() const { return FPrinters; }
    int PrinterIndex() const { return FIndex; }
    // Selects a printer (-1: the first). Selecting the current one again
    // makes its device context anew from its settings block. An index out of
    // range raises EInOutError.
    void SetPrinterIndex(int Index);
    const TPrinterDescription& Current() const;

    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation Value);

    // The current printer's settings block; nullptr when it holds none.
    TPrinterSettings* Settings();
    // Device, driver and port of the current printer.
    void GetPrinter(QString& Device, QString& Driver, QString& Port) const;

    // A capability of the current device context (current paper and
    // orientation); 0 for an index it does not know.
    int GetDeviceCaps(int Index) const;

    // An information context for a printer named by driver, device and port
    // (no settings: the printer's paper and orientation at start). Raises
    // EInOutError when no printer has these names.
    std::unique_ptr<TPrinterInfoContext> CreateIC(const QString& Driver, const QString& Device,
                                                  const QString& Port) const;

    // A QPrinter for the current printer with its paper, orientation and the
    // given copies; the caller owns it. Pdf and Fake printers write a PDF to
    // their OutputFile.
    std::unique_ptr<QPrinter> CreateQPrinter(int Copies) const;

private:
    struct TDeviceContext {
        int PaperCode = 9;
        bool Landscape = false;
    };
    TPrinterGeometry Geometry(const TPrinterDescription& D, const TDeviceContext& Dc) const;

    QList<TPrinterDescription> FPrinters;
    QList<TPrinterSettings> FSettings; // one per printer
    QList<TDeviceContext> FContexts;   // one per printer
    int FIndex = 0;
};

// Gives a QPrinter the paper and orientation of Layout, painting from the
// paper's corner (full page). A device refuses a whole layout whose margins
// are inside its unprintable edges, and a CUPS printer has such edges: then
// the paper and orientation are given one by one. False when the device
// keeps another orientation or paper.
bool SetPrinterPageLayout(QPrinter& P, const QPageLayout& Layout);

// Why the print server refused the last job this thread sent it (a CUPS
// printer's QPrinter sends its job when its painting ends, and says
// nothing of a refusal); empty when it took the job, or when no job went
// to a print server.
QString LastPrintServerError();

// The library's printer object, made on first use from CALVORO_PRINTER (a
// description file, TPrinterDescriptionFile.h) when it is set, else from the
// CUPS printers plus a PDF printer.
TPrinter& Printer();
// Replaces the printer object (tests); returns the previous one.
std::unique_ptr<TPrinter> SetPrinterObject(std::unique_ptr<TPrinter> NewPrinter);
// The printers that Qt knows through CUPS, then the PDF printer.
QList<TPrinterDescription> QtPrinterDescriptions();
