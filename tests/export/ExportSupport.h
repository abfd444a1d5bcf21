#pragma once
// Helpers of the export tests: drive a filter as the export driver does and
// read an exported file back line by line.
#include "platform/report/TQRExportFilter.h"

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

// Start once, EndPage before the first page and after each, NewPage between
// pages, Finish last.
inline void DriveFilter(TQRExportFilter& Filter, const QList<TPageTexts>& Pages, int FontSize = 10)
{
    TFont Font;
    Font.Size = FontSize;
    Filter.Start(2100, 2970, Font);
    Filter.EndPage();
    for (qsizetype P = 0; P < Pages.size(); ++P) {
        for (const TPlacedText& T : Pages[P])
            Filter.TextOut(T.X, T.Y, Font, clWhite, taLeftJustify, T.Text);
        Filter.EndPage();
        if (P + 1 < Pages.size())
            Filter.NewPage();
    }
    Filter.Finish();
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
