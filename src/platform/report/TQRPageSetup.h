#pragma once
// The paper of a report: size, orientation, margins and columns. Values are
// kept in tenths of a millimetre, in the order of the stored "Page.Values":
// bottom margin, length, left margin, width, right margin, top margin,
// column space. Length and width are the paper's as oriented; a named paper
// size sets them from its table, Custom keeps what is given.
#include "platform/printer/TPrinter.h"      // TPrinterOrientation
#include "platform/printer/TPrinterPaper.h" // paper codes and sizes

#include <QList>
#include <QString>

// The report engine's paper sizes, by index (their Windows paper codes: QRPaperSizeCode).
enum class TQRPaperSize {
    Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
    Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, USFanFold, FanfoldStd,
    FanFoldLgl, Fanfold210x12, Fanfold85x12, Fanfold827x12, Fanfold240x12, ESheet, Custom
};
QString PaperSizeName(TQRPaperSize ASize);
bool PaperSizeFromName(const QString& AName, TQRPaperSize& ASize);
// Portrait width and length of the paper in tenths of a millimetre (A4 for Default and Custom).
void PaperSizeTenths(TQRPaperSize ASize, double& Width, double& Length);

enum class TQRUnit { MM, Inches, Pixels, Characters, Native };
QString UnitName(TQRUnit AUnit);
bool UnitFromName(const QString& AName, TQRUnit& AUnit);
// Tenths of a millimetre in one AUnit (a character is a tenth of an inch).
double TenthsPerUnit(TQRUnit AUnit);

class TQRPageSetup {
public:
    TQRPageSetup();

    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation AOrientation); // swaps length and width when it changes
    TQRPaperSize PaperSize() const { return FPaperSize; }
    void SetPaperSize(TQRPaperSize ASize);                 // sets length and width (as oriented) unless Custom
    int Columns = 1;

    double Length() const { return FLength; }              // tenths of a millimetre
    double Width() const { return FWidth; }
    void SetLength(double ATenths) { FLength = ATenths; }
    void SetWidth(double ATenths) { FWidth = ATenths; }
    double TopMarginTenths = 100, BottomMarginTenths = 100, LeftMarginTenths = 100, RightMarginTenths = 100;
    double ColumnSpaceTenths = 0;

    // The stored seven values, and back (fewer than seven are taken in order).
    QList<double> Values() const;
    void SetValues(const QList<double>& AValues);

    // Margins in the report's units.
    double LeftMargin(TQRUnit Units) const { return LeftMarginTenths / TenthsPerUnit(Units); }
    double TopMargin(TQRUnit Units) const { return TopMarginTenths / TenthsPerUnit(Units); }
    double RightMargin(TQRUnit Units) const { return RightMarginTenths / TenthsPerUnit(Units); }
    double BottomMargin(TQRUnit Units) const { return BottomMarginTenths / TenthsPerUnit(Units); }
    void SetLeftMargin(double V, TQRUnit Units) { LeftMarginTenths = V * TenthsPerUnit(Units); }
    void SetTopMargin(double V, TQRUnit Units) { TopMarginTenths = V * TenthsPerUnit(Units); }
    void SetRightMargin(double V, TQRUnit Units) { RightMarginTenths = V * TenthsPerUnit(Units); }
    void SetBottomMargin(double V, TQRUnit Units) { BottomMarginTenths = V * TenthsPerUnit(Units); }

private:
    TPrinterOrientation FOrientation = poPortrait;
    TQRPaperSize FPaperSize = TQRPaperSize::A4;
    double FLength = 2970, FWidth = 2100;
};
