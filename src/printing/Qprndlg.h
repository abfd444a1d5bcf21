#pragma once
// Unit Qprndlg: the print options kept for the life of the library
// (PrintOptions), the print options dialog TQRPrnDlg ("Optiuni de listare")
// with ShowPrintOptions, the printer geometry and paper-size helpers, and
// PrintReport, which applies the options to a report and previews or prints
// it.
//
// Every routine here works on the printer object (Printer()): its current
// printer, orientation, settings block and device context. Dialogs (font,
// printer set-up, the margin question) go through the interaction service.
// User-interface thread only.
#include "platform/components/TGraphics.h"
#include "platform/printer/TPrinter.h"
#include "platform/ui/TForm.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TFontDialog;
class TQuickRep;
class TSpinEdit;

// The print settings: one record, PrintOptions, from the library's loading
// to its unloading; never written to disk. Margins are whole millimetres.
struct TPrintOptions {
    QString FontName;               // at most 30 characters; empty until the first pick
    int FontSize = 10;              // points
    TFontPitch FontPitch = fpDefault;
    bool Preview = false;
    int Copies = 1;
    int FirstPage = 0;              // 0: from the first page
    int LastPage = 0;               // 0: to the last page
    TPrinterOrientation Orientation = poPortrait;
    int PaperSize = 0;              // the report engine's paper-size index, 0 to 32
    int TopMargin = 5, LeftMargin = 5, BottomMargin = 5, RightMargin = 5;
    // The printer's unprintable strip on each side, as measured for the
    // printer and orientation last accepted in the dialog.
    int MinTopMargin = 0, MinLeftMargin = 0, MinBottomMargin = 0, MinRightMargin = 0;
    bool operator==(const TPrintOptions&) const = default;
};

extern TPrintOptions PrintOptions;

// The longest font name PrintOptions keeps.
constexpr int PrintFontNameLength = 30;

// The print options dialog. Made and freed by ShowPrintOptions; the widgets
// carry their names as objectName. The notebook Notes has the pages
// "Generic" (printer and font names, preview, copies, page range) and
// "Paginare" (orientation, margins in millimetres).
class TQRPrnDlg : public TForm {
    Q_OBJECT
public:
    explicit TQRPrnDlg(TComponent* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TQRPrnDlg"); }

    QPushButton* PrnBtn;
    QPushButton* FntBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QTabWidget* Notes;
    QWidget* Generic;
    QWidget* Paginare;
    TFontDialog* FntDlg;           // owned by the form
    QLabel* PortraitIcon;          // hidden sources of OrientIcon and MarginsPic
    QLabel* LandscapeIcon;
    QLabel* PortMarginsIcon;
    QLabel* LandMarginsIcon;

    // Page "Generic".
    QLabel* LabPrn;
    QLabel* LabFnt;
    QCheckBox* CBPrev;
    QLabel* Label3;
    TSpinEdit* CopiesSpin;
    QRadioButton* RBAll;
    QRadioButton* RBSel;
    QLabel* Label1;
    TSpinEdit* FirstPageSpin;
    QLabel* Label2;
    TSpinEdit* LastPageSpin;

    // Page "Paginare".
    QGroupBox* GroupBox2;
    QRadioButton* CBPortrait;
    QRadioButton* CBLandscape;
    QLabel* OrientIcon;
    QGroupBox* GroupBox1;
    QLabel* LabelTop;
    QLabel* LabelBottom;
    QLabel* LabelLeft;
    QLabel* LabelRight;
    TSpinEdit* TopEdit;
    TSpinEdit* BottomEdit;
    TSpinEdit* LeftEdit;
    TSpinEdit* RightEdit;
    QLabel* MarginsPic;

    bool InMarginChange = false;                   // true while a margin edit's change handler runs
    TPrinterOrientation CurOrientation = poPortrait; // set on the printer by the dialog

    // LabFnt := the name of FntDlg's font.
    void ShowFontName();
    // LabPrn := the current printer's name.
    void ShowPrinterName();
    // The margin edits' maxima from the current page size: left and right
    // the page width, top and bottom its height.
    void UpdateMarginLimits();

    void PrnBtnClick();
    void FntBtnClick();
    void OKBtnClick();
    void RBAllClick();
    void FirstPageSpinChange();
    void TopEditChange();
    void BottomEditChange();
    void LeftEditChange();
    void RightEditChange();
    void CBPortraitClick();
    void CBLandscapeClick();

private:
    void BuildGenericPage();
    void BuildPaginarePage();
    void BuildTabOrder();
    // One rule for the four margin edits: AEdit gives way so that it and
    // AOpposite never add up to more than AEdit's maximum.
    void MarginChange(TSpinEdit* AEdit, TSpinEdit* AOpposite);
    void OrientationClick(TPrinterOrientation AOrientation);
};

// Shows the print options dialog, owned by AOwner, with PrintOptions. True
// when accepted: PrintOptions then holds the choice (copies and page range
// included; each showing starts from one copy and all pages). False when
// cancelled: PrintOptions is unchanged and the printer's orientation is put
// back (a printer or paper chosen through "&Imprimanta" stays). Raises
// EAbort, before showing anything, when a default font is to be picked and
// the printer holds no settings block.
bool ShowPrintOptions(TComponent* AOwner);

// The printer's unprintable strips and page size in whole millimetres, on
// its current device context (current paper and orientation). A strip of any
// fraction of a millimetre counts as the next whole one. Always true; a
// printer object without printers raises EInOutError.
bool GetPrintableArea(int& ALeft, int& ATop, int& ARight, int& ABottom, int& AWidth, int& AHeight);
// The paper-size index of the printer's paper code; 0 when its settings
// block is missing, does not flag a paper size, or names a paper the index
// table lacks.
int GetPaperSize();
// Sets the paper of that index on the printer's settings block and makes the
// device context anew from it. Index 0 (Default), 32 (Custom) and above, or
// a printer without settings block, change nothing.
void SetPaperSize(int AIndex);

// Applies PrintOptions to AReport (font, printer, copies, page range, paper,
// orientation, margins in millimetres raised to the printer's strips), then
// previews it (returns when the preview window is closed) or prints it.
// Errors of the report engine pass to the caller.
void PrintReport(TQuickRep& AReport);
