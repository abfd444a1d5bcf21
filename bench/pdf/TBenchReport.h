/*
 * Generates N rows, opens a data set over them and builds the bands of a TQuickRep that reads it.
 * All of this happens in the constructor, so a caller can time the making of the rows apart from
 * the layout, which starts when pages are asked of Report. The caption band and the detail band
 * take their positions from one array of column edges, which keeps captions, cells and grid lines
 * aligned.
 */
#pragma once
// The benchmark's report, laid out by the real engine: five columns (row
// number, name, address, amount, date) over a data set of N rows, a page
// header with the title, the page number and the captions, a ruled grid on
// every detail line. The same table as TTablePages and the ReportLab peer.
#include "../../tests/platform/report/TestDataSet.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include <QDate>

// Form must stay the first member: Report's initialiser passes its address, as do the bands and
// controls made later.
struct TBenchReport {
    TComponent Form;
    TTestDataSet Data{TestColumns({{"Nr", ftInteger}, {"Denumire", ftString}, {"Adresa", ftString},
                                   {"Sold", ftFloat}, {"Data", ftDate}}),
                      {}};
    TQuickRep* Report = new TQuickRep(&Form);

    // Values follow from the index alone, so every run gets the same data. I = 299 gives 300,
    // "Client 299 SRL", "Str. Mărășești nr. 299", 1063.99 (299 * 37 = 11063, less 10000, plus
    // 0.99) and 2024-12-20. Days stop at 28, so the date is valid in every month.
    static QList<QVariantList> Rows(int N)
    {
        QList<QVariantList> R;
        R.reserve(N);
        for (int I = 0; I < N; ++I)
            R.append({I + 1, QStringLiteral("Client %1 SRL").arg(I % 997),
                      QStringLiteral("Str. Mărășești nr. %1").arg(I % 301), (I * 37) % 10000 + (I % 100) / 100.0,
                      QDate(2024, 1 + I % 12, 1 + I % 28)});
        return R;
    }

    explicit TBenchReport(int N)
    {
        Data.Rows = Rows(N);
        Data.Open();
        Report->DataSet = &Data;
        Report->ReportTitle = QStringLiteral("Lista clienti");
        Report->Page.SetPaperSize(TQRPaperSize::A4);
        Report->Page.SetValues({250, 2970, 100, 2100, 100, 150, 0});
        // Six edges bound five columns: column C runs from ColX[C] to ColX[C + 1], and the last
        // edge, 718, is also the width of title and grid.
        static const int ColX[] = {0, 57, 265, 473, 586, 718}; // pixels: 15, 55, 55, 30, 35 mm
        static const char* Captions[] = {"Nr.", "Denumire", "Adresa", "Sold", "Data"};

        auto* Header = new TQRBand(&Form);
        Header->BandType = rbPageHeader;
        Header->Height = 40;
        Header->SetParentReport(Report);
        auto* Title = Label(Header, QStringLiteral("Lista clienti"), 0, 0, 718);
        Title->Alignment = taCenter;
        TFont Big;
        Big.Size = 12;
        Big.Style = fsBold;
        Title->SetFont(Big);
        auto* PageNo = new TQRSysData(&Form);
        PageNo->Data = qrsPageNumber;
        PageNo->Text = QStringLiteral("Pag. ");
        PageNo->Left = 560;
        PageNo->Top = 0;
        // 560 + 158 = 718, so the right-aligned number ends at the table's right edge.
        PageNo->Width = 158;
        PageNo->Alignment = taRightJustify;
        PageNo->SetParent(Header);

        auto* Caps = new TQRBand(&Form);
        Caps->BandType = rbColumnHeader;
        Caps->Height = 17;
        Caps->SetParentReport(Report);
        TFont Bold;
        Bold.Style = fsBold;
        for (int C = 0; C < 5; ++C) {
            // Text keeps 3 pixels clear of the lines on both sides: the first column spans 0 to
            // 57, so its caption starts at 3 and is 51 wide.
            auto* L = Label(Caps, QString::fromLatin1(Captions[C]), ColX[C] + 3, 1, ColX[C + 1] - ColX[C] - 6);
            L->SetFont(Bold);
            L->Alignment = C == 3 ? taRightJustify : taLeftJustify;
        }
        Grid(Caps, ColX, true);

        auto* Detail = new TQRBand(&Form);
        Detail->BandType = rbDetail;
        Detail->Height = 17;
        Detail->SetParentReport(Report);
        // These must match the column names given to Data above, and stand in the order of ColX.
        static const char* Fields[] = {"Nr", "Denumire", "Adresa", "Sold", "Data"};
        for (int C = 0; C < 5; ++C) {
            auto* T = new TQRDBText(&Form);
            T->DataSet = &Data;
            T->DataField = QString::fromLatin1(Fields[C]);
            T->Left = ColX[C] + 3;
            T->Top = 1;
            T->Width = ColX[C + 1] - ColX[C] - 6;
            T->Alignment = C == 0 || C == 3 ? taRightJustify : taLeftJustify;
            T->WordWrap = false; // one line a cell, as the peer's table
            if (C == 3)
                T->Mask = QStringLiteral("#,##0.00");
            T->SetParent(Detail);
        }
        Grid(Detail, ColX, false);
    }

    // Returns the label so that the caller can still set its font and alignment.
    TQRLabel* Label(TQRCustomBand* Band, const QString& Caption, int Left, int Top, int Width)
    {
        auto* L = new TQRLabel(&Form);
        L->Caption = Caption;
        L->Left = Left;
        L->Top = Top;
        L->Width = Width;
        L->SetParent(Band);
        return L;
    }

    // The height of 17 equals that of both bands using it, so the grid fills the band. Only the
    // caption row asks for a top line.
    void Grid(TQRCustomBand* Band, const int* ColX, bool Top)
    {
        auto* G = new TQRPrintableGrid(&Form);
        G->Left = 0;
        G->Top = 0;
        G->Width = 718;
        G->Height = 17;
        G->Margins.DrawTop = Top;
        // Only the four inner edges (57, 265, 473, 586) are added as column lines; 0 and 718 are
        // the sides of the grid itself.
        for (int C = 1; C < 5; ++C)
            G->AddColLine(ColX[C]);
        G->SetParent(Band);
    }
};
