/*
 * Makes report pages one at a time: each MakeNextPage call fills the caller's page with the next
 * slice of rows and returns false once the rows are used up. The cell texts are computed from row
 * and column alone, so a given row count gives the same pages on every run. FNext is the one piece
 * of state that changes, and nothing here sets it back, so an object runs through its pages once
 * and a second run needs a new object.
 */
#pragma once
// Pages in the shape of a tabular report, built directly: a header with the
// title and page number, captions, 56 rows of five cells a page with their
// grid lines. Used by the output tests and the PDF benchmark.
#include "platform/report/TQRPage.h"

#include <QDate>

class TTablePages : public TQRPageProducer {
public:
    static constexpr int RowsPerPage = 56;
    explicit TTablePages(int Rows, QString ATitle = QStringLiteral("Lista clienti")) : FRows(Rows), FTitle(std::move(ATitle)) {}

    // Row counts from 0. Row 7 gives "8", "Client 7 SRL", "Str. Mărășești nr. 7", "259,07" and
    // "08/08/2024".
    static QString Cell(int Row, int Col)
    {
        switch (Col) {
        case 0: return QString::number(Row + 1);
        case 1: return QStringLiteral("Client %1 SRL").arg(Row % 997);
        case 2: return QStringLiteral("Str. Mărășești nr. %1").arg(Row % 301);
        case 3: return QStringLiteral("%1,%2").arg((Row * 37) % 10000).arg(Row % 100, 2, 10, QChar(u'0'));
        // The day stays within 1 to 28, so the date is valid in February too.
        default: return QDate(2024, 1 + Row % 12, 1 + Row % 28).toString(QStringLiteral("dd/MM/yyyy"));
        }
    }

    bool MakeNextPage(TQRPage& Page) override
    {
        // The max with 1 gives an empty report one page with captions and no rows. With 56 rows
        // the second call stops, as 56 >= 56; with 57 it makes a second page of one row.
        if (FNext * RowsPerPage >= std::max(FRows, 1) && !(FRows == 0 && FNext == 0))
            return false;
        // Clears what the caller's page held, so one page object can serve for every call.
        Page = TQRPage();
        const int PageNo = ++FNext;
        // Six edges bound the five columns; the loops read ColX[C + 1], so there must be one edge
        // more than captions.
        static const double ColX[] = {100, 250, 800, 1350, 1650, 2000};
        static const char* Captions[] = {"Nr.", "Denumire", "Adresa", "Sold", "Data"};
        TFont Bold;
        Bold.Style = fsBold;
        Bold.Size = 12;
        AddText(Page, 100, 100, 1900, 60, FTitle, Bold, taCenter);
        TFont Small;
        Small.Size = 8;
        AddText(Page, 1500, 170, 500, 40, QStringLiteral("Pag. %1").arg(PageNo), Small, taRightJustify);
        double Y = 250;
        const double RowH = 45;
        TFont Cap;
        Cap.Style = fsBold;
        for (int C = 0; C < 5; ++C)
            AddText(Page, ColX[C] + 10, Y + 5, ColX[C + 1] - ColX[C] - 20, RowH - 10, QString::fromLatin1(Captions[C]), Cap,
                    C == 3 ? taRightJustify : taLeftJustify);
        const int First = (PageNo - 1) * RowsPerPage;
        const int Last = std::min(FRows, First + RowsPerPage);
        TFont Body;
        for (int R = First; R < Last; ++R) {
            // Band 0 holds the captions, so the first row of any page starts at 250 + 45 = 295.
            const double RowY = Y + RowH * (1 + R - First);
            for (int C = 0; C < 5; ++C)
                AddText(Page, ColX[C] + 10, RowY + 5, ColX[C + 1] - ColX[C] - 20, RowH - 10, Cell(R, C), Body,
                        C == 0 || C == 3 ? taRightJustify : taLeftJustify);
        }
        // A full page ends at 250 + 45 * 57 = 2815, inside the paper height of 2970. More rows or
        // a greater RowH must still fit.
        const double Bottom = Y + RowH * (1 + Last - First);
        // One line above each band and one below the last, so a full page has 58.
        for (int R = 0; R <= 1 + Last - First; ++R)
            AddLine(Page, ColX[0], Y + RowH * R, ColX[5], Y + RowH * R);
        for (double X : ColX)
            AddLine(Page, X, Y, X, Bottom);
        return true;
    }
    QString Title() const override { return FTitle; }
    TFont ReportFont() const override { return TFont(); }
    double PaperWidth() const override { return 2100; }
    double PaperHeight() const override { return 2970; }

private:
    static void AddText(TQRPage& Page, double L, double T, double W, double H, const QString& S, const TFont& F, TAlignment A)
    {
        TQRPageText X;
        X.Left = L;
        X.Top = T;
        X.Width = W;
        X.Height = H;
        X.Text = S;
        X.Font = F;
        X.Alignment = A;
        Page.AddText(X);
    }
    static void AddLine(TQRPage& Page, double X1, double Y1, double X2, double Y2)
    {
        TQRPageLine L;
        L.X1 = X1;
        L.Y1 = Y1;
        L.X2 = X2;
        L.Y2 = Y2;
        L.PenWidth = 2;
        Page.AddLine(L);
    }
    int FRows;
    QString FTitle;
    int FNext = 0;
};
