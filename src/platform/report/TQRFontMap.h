#pragma once
// Fonts of reports. Definitions name Windows fonts; this map resolves each to
// a font installed here, metric-compatible where one exists (Debian's
// fonts-liberation2), so that widths and line breaks come out as the report
// was laid out for. The layout measures with it and the painters (preview,
// printer, PDF) draw with it, so what is measured is what is drawn.
//
//   Arial, Arial CE/Cyr/..., Helvetica    -> Liberation Sans
//   Times New Roman (and its CE/Cyr forms), Times -> Liberation Serif
//   Courier New (and its forms), Courier   -> Liberation Mono
//   MS Sans Serif, other fonts not installed -> Liberation Sans, noted as a
//     replacement of other metrics (Notices)
//   a font installed here under its own name -> itself
//
// All measures are in pixels at 96 per inch, at 100 % zoom, without hinting
// (so they scale linearly to any device). Used on the user-interface thread
// only; needs a QGuiApplication.
#include "platform/components/TGraphics.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QFontMetricsF;

class TQRFontMap {
public:
    struct TNotice {
        QString Requested; // the font the report names
        QString Used;      // the font drawn instead
        bool operator==(const TNotice&) const = default;
    };

    static TQRFontMap& Instance();

    // The installed family drawn for WindowsName; SameMetrics false when it
    // is a replacement of other metrics (which is then noted).
    QString Resolve(const QString& WindowsName, bool* SameMetrics = nullptr);
    // A Qt font for F: mapped family, F.Size points, F.Style, no hinting.
    QFont MakeFont(const TFont& F);

    // Index of F in the font table (added on first use); pages and caches
    // refer to fonts by it.
    int FontIndex(const TFont& F);
    const TFont& FontAt(int Index) const { return FFonts.at(Index); }

    double TextWidth(int FontIndex, const QString& Text);  // pixels at 96 dpi
    double LineHeight(int FontIndex);                      // ascent + descent, pixels
    double Ascent(int FontIndex);
    // Splits Text into lines of at most Width pixels, breaking at blanks
    // (a word longer than a line is broken between characters); line
    // breaks in Text are kept.
    QStringList WrapText(int FontIndex, const QString& Text, double Width);
    // True when Text, a single line, surely fits in Width pixels (found
    // without shaping it); false when it may not.
    bool FitsOnOneLine(int FontIndex, const QString& Text, double Width);

    // Replacements of other metrics since the last ClearNotices, each once, in the order met.
    const QList<TNotice>& Notices() const { return FNotices; }
    // "Fontul "MS Sans Serif" nu exista; s-a folosit "Liberation Sans", cu alte dimensiuni."
    static QString NoticeText(const TNotice& N);
    void ClearNotices() { FNotices.clear(); }

    ~TQRFontMap();

private:
    TQRFontMap();
    struct TFontEntry;
    TFontEntry& Entry(int FontIndex);
    void MakeEntry(int FontIndex);
    static bool MeasuresDigitRuns(TFontEntry& E);
    static double DigitRunWidth(TFontEntry& E, const QString& Digits);

    QList<TFont> FFonts;
    QHash<QString, int> FFontIndex;             // key of a TFont -> index
    std::vector<std::unique_ptr<TFontEntry>> FEntries;
    QHash<QString, QString> FResolved;          // lower-case Windows name -> family
    QHash<QString, bool> FSameMetrics;
    QList<TNotice> FNotices;
};
