#pragma once
// The export filter mechanism. A filter is built with the file name it
// writes; the export driver makes the report through it, drawing nothing:
//   Start once; EndPage before the first page (with nothing gathered) and
//   after each page, each but the last followed by NewPage; TextOut for every
//   printed text line of label-like printables (never for lines), X and Y in
//   tenths of a millimetre, X at the text's left edge, right edge or centre
//   by its alignment; Finish last. The driver calls PageTextOut with the
//   whole page text, which calls TextOut unless a filter wants more of it
//   (the text's box, its value and band).
// A filter raises EInOutError when it cannot open or write its file; the
// driver then ends the export and leaves no half-written file behind.
#include "platform/components/TGraphics.h"
#include "platform/report/TQRPage.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TQRExportFilter {
public:
    explicit TQRExportFilter(const QString& AFileName) : FFileName(AFileName) {}
    virtual ~TQRExportFilter() = default;

    // The virtual operations, in slot order.
    virtual QString GetDescription() const = 0;
    virtual QString GetExtension() const = 0;
    virtual QString GetFilterName() const = 0;
    virtual QString GetVendorName() const { return QStringLiteral("Calvoro"); }
    virtual void Start(int PaperWidth, int PaperHeight, const TFont& Font) = 0; // tenths of a millimetre
    virtual void EndPage() = 0;
    virtual void Finish() = 0;
    virtual void NewPage() = 0;
    virtual void TextOut(long double X, long double Y, const TFont& Font, TColor BGColor,
                         TAlignment Alignment, const QString& Text) = 0;
    virtual void PageTextOut(const TQRPageText& T)
    {
        TextOut(T.ExportX(), T.Top, T.Font, T.BackColor, T.Alignment, T.ExportText());
    }

    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
};

// The filters known to the engine, in the order they were added; the preview's
// save dialog lists them in that order after the engine's own file types.
class TQRExportFilterLibrary {
public:
    using TFactory = std::function<std::unique_ptr<TQRExportFilter>(const QString& FileName)>;
    struct TEntry {
        QString FilterName;   // e.g. "HTML files"
        QString Extension;    // e.g. "HTML"
        TFactory Create;
    };

    static TQRExportFilterLibrary& Instance()
    {
        static TQRExportFilterLibrary Library;
        return Library;
    }
    // Adding a filter of a name already listed has no effect.
    void AddFilter(const TEntry& AEntry)
    {
        for (const TEntry& E : FEntries)
            if (E.FilterName == AEntry.FilterName)
                return;
        FEntries.append(AEntry);
    }
    const QList<TEntry>& Filters() const { return FEntries; }

private:
    QList<TEntry> FEntries;
};
