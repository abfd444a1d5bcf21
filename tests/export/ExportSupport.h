#pragma once
// Helpers of the export tests: export pages of placed texts through a filter
// with the engine's driver, and read an exported file back line by line.
#include "platform/report/TQRExportDriver.h"
#include "platform/report/TQRExportFilter.h"
#include "platform/report/TQRPage.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

struct TPlacedText {
    double X = 0, Y = 0; // tenths of a millimetre
    QString Text;
};
using TPageTexts = QList<TPlacedText>;

// Pages made beforehand, handed out one by one.
class TListedPages : public TQRPageProducer {
public:
    TListedPages(QList<TQRPage> APages, int FontSize) : FPages(std::move(APages)) { FFont.Size = FontSize; }
    bool MakeNextPage(TQRPage& Page) override
    {
        if (FNext >= FPages.size())
            return false;
        Page = FPages[FNext++];
        return true;
    }
    QString Title() const override { return QStringLiteral("Test"); }
    TFont ReportFont() const override { return FFont; }
    double PaperWidth() const override { return 2100; }
    double PaperHeight() const override { return 2970; }

private:
    QList<TQRPage> FPages;
    qsizetype FNext = 0;
    TFont FFont;
};

// Exports pages of texts placed at their left edge (a line of a page may
// stand among the texts: filters never see lines).
inline void DriveFilter(TQRExportFilter& Filter, const QList<TPageTexts>& Pages, int FontSize = 10)
{
    QList<TQRPage> Made;
    for (const TPageTexts& Texts : Pages) {
        TQRPage& Page = Made.emplace_back();
        Page.AddLine({0, 0, 2100, 0, TPen(), 1});
        for (const TPlacedText& T : Texts) {
            TQRPageText PT;
            PT.Left = T.X;
            PT.Top = T.Y;
            PT.Text = T.Text;
            PT.Font.Size = FontSize;
            Page.AddText(PT);
        }
    }
    TListedPages Producer(Made, FontSize);
    QRExportReport(Producer, Filter);
}

// The lines of an exported file, which must start with the UTF-8 byte order
// mark and end every line with CR LF.
inline QStringList ReadExportLines(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << Path.toStdString();
        return {};
    }
    QByteArray Bytes = F.readAll();
    EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF")) << "no byte order mark in " << Path.toStdString();
    Bytes.remove(0, 3);
    EXPECT_TRUE(Bytes.endsWith("\r\n")) << "last line not ended with CR LF in " << Path.toStdString();
    Bytes.chop(2);
    // Split on CR LF only: a text may hold a lone CR or LF of its own.
    QStringList Lines;
    qsizetype From = 0;
    for (qsizetype At; (At = Bytes.indexOf("\r\n", From)) >= 0; From = At + 2)
        Lines << QString::fromUtf8(Bytes.mid(From, At - From));
    if (!Bytes.isEmpty() || From > 0)
        Lines << QString::fromUtf8(Bytes.mid(From));
    return Lines;
}
