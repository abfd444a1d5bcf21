/*
 * Lets the user choose how reports are printed and carries that choice over to a report.
 * ShowPrintOptions loads the shared PrintOptions record into a modal dialog, runs it, and copies
 * the widgets back once it is accepted; PrintReport later applies the same record to a report. The
 * dialog's handlers change the printer's orientation at once, because margin limits and
 * unprintable strips are measured on its device context. Orientation and paper must therefore be
 * set before GetPrintableArea is called, and a cancelled dialog has to put the orientation back.
 */
#include "printing/Qprndlg.h"

#include "printing/PickFont.h"
#include "printing/TSpinEdit.h"

#include "platform/components/Exception.h"
#include "platform/printer/TPrinterPaper.h"
#include "platform/report/TQuickRep.h"
#include "platform/reportout/TQRPrinterSetupDialog.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TFontDialog.h"
#include "platform/ui/TInteraction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

#include <cmath>
#include <memory>

// Filled by ShowPrintOptions and read by PrintReport; a report printed before the dialog was first
// shown gets the initial values given in the struct.
TPrintOptions PrintOptions;

namespace {

// The font sizes the font dialog offers.
constexpr int MinFontSize = 5, MaxFontSize = 48;
// Characters per inch of the default printer font.
constexpr int DefaultFontPitchCpi = 17;

const QString MarginQuestion = QStringLiteral("Cel putin o margine este prea mica pentru a intra în zona imprimabila!")
    + QLatin1Char('\r') + QStringLiteral("Doriti ajustarea marginilor respective?");

// x brought to the nearest whole number, halves to the even neighbour (the
// default rounding mode of the floating-point environment).
int RoundEven(double X)
{
    // For example 0.5 gives 0, 1.5 gives 2 and 4.7 gives 5. GetPrintableArea relies on the first
    // of these for a strip of zero width.
    return int(std::nearbyint(X));
}

// A sheet of paper, 32 x 32, upright or lying, with a few lines of text; with
// AMargins the margins are drawn as a dashed frame inside it.
QPixmap PagePicture(bool ALandscape, bool AMargins)
{
    QPixmap Pix(32, 32);
    // A new pixmap holds undefined pixels, so it is cleared first; what lies outside the sheet
    // stays transparent.
    Pix.fill(Qt::transparent);
    QPainter P(&Pix);
    const QRect Sheet = ALandscape ? QRect(2, 7, 28, 19) : QRect(7, 2, 19, 28);
    P.setPen(Qt::black);
    P.setBrush(Qt::white);
    P.drawRect(Sheet);
    // The folded corner.
    const QPoint C = Sheet.topRight();
    // For the upright sheet the top right corner is (25, 2), so the fold runs from (20, 2) to (25,
    // 7).
    P.drawLine(C + QPoint(-5, 0), C + QPoint(0, 5));
    const QRect Text = Sheet.adjusted(4, 5, -4, -4);
    if (AMargins) {
        P.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        P.setBrush(Qt::NoBrush);
        P.drawRect(Sheet.adjusted(3, 3, -3, -3));
    }
    // Replaces the pen, which is still blue and dashed if the margin frame was drawn.
    P.setPen(Qt::darkGray);
    // Upright, Text covers rows 7 to 25 and takes seven lines; lying, it covers rows 12 to 21 and
    // takes four.
    for (int Y = Text.top(); Y <= Text.bottom(); Y += 3)
        P.drawLine(Text.left(), Y, Text.right(), Y);
    return Pix;
}

// A label as wide as its text. The buddy is set before the size is taken:
// without one a label shows its "&" and is sized with it, which is wider
// than the text drawn once the mnemonic is underlined instead.
QLabel* MakeLabel(const QString& AName, const QString& AText, QWidget* AParent, int X, int Y,
                  QWidget* ABuddy = nullptr)
{
    auto* L = new QLabel(AText, AParent);
    L->setObjectName(AName);
    L->move(X, Y);
    if (ABuddy)
        L->setBuddy(ABuddy);
    L->adjustSize();
    return L;
}

QLabel* MakePicture(const QString& AName, const QPixmap& APixmap, QWidget* AParent, int X, int Y)
{
    auto* L = new QLabel(AParent);
    L->setObjectName(AName);
    L->setPixmap(APixmap);
    L->setGeometry(X, Y, 32, 32);
    return L;
}

// The limits go in before the value because SetValue clamps to them. With AMin equal to AMax, as
// for the margin edits, nothing is clamped.
TSpinEdit* MakeSpin(const QString& AName, QWidget* AParent, const QRect& AGeometry, int AMin, int AMax, int AValue)
{
    auto* S = new TSpinEdit(AParent);
    S->setObjectName(AName);
    S->setGeometry(AGeometry);
    S->SetMinValue(AMin);
    S->SetMaxValue(AMax);
    S->SetValue(AValue);
    return S;
}

QRadioButton* MakeRadio(const QString& AName, const QString& AText, QWidget* AParent, const QRect& AGeometry)
{
    auto* R = new QRadioButton(AText, AParent);
    R->setObjectName(AName);
    R->setGeometry(AGeometry);
    return R;
}

QPushButton* MakeButton(const QString& AName, const QString& AText, QWidget* AParent, int Y)
{
    auto* B = new QPushButton(AText, AParent);
    B->setObjectName(AName);
    B->setGeometry(252, Y, 85, 25);
    return B;
}

} // namespace

// --- the dialog --------------------------------------------------------------

TQRPrnDlg::TQRPrnDlg(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("QRPrnDlg"));
    SetCaption(QStringLiteral("Optiuni de listare"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont F(QStringLiteral("MS Sans Serif"));
    // A size in pixels keeps the text in proportion to the widgets, which are all placed at fixed
    // pixel positions.
    F.setPixelSize(13);
    setFont(F);
    QPalette Pal = palette();
    Pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(Pal);
    setFixedSize(341, 345);

    Notes = new QTabWidget(this);
    Notes->setObjectName(QStringLiteral("Notes"));
    Notes->setGeometry(4, 8, 241, 333);
    // The pages are made without a parent; addTab below hands them to the notebook, which then
    // owns them.
    Generic = new QWidget;
    Generic->setObjectName(QStringLiteral("Generic"));
    Paginare = new QWidget;
    Paginare->setObjectName(QStringLiteral("Paginare"));
    Notes->addTab(Generic, QStringLiteral("Generic"));
    Notes->addTab(Paginare, QStringLiteral("Paginare"));
    // Both pages must be built before the connections and BuildTabOrder below, which use the
    // widgets made here.
    BuildGenericPage();
    BuildPaginarePage();
    Notes->setCurrentWidget(Paginare);

    PrnBtn = MakeButton(QStringLiteral("PrnBtn"), QStringLiteral("&Imprimanta"), this, 12);
    FntBtn = MakeButton(QStringLiteral("FntBtn"), QStringLiteral("&Font"), this, 44);
    FntBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    OKBtn = MakeButton(QStringLiteral("OKBtn"), QStringLiteral("&Listeaza"), this, 76);
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    OKBtn->setDefault(true);
    CancelBtn = MakeButton(QStringLiteral("CancelBtn"), QStringLiteral("&Renunta"), this, 108);
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    FntDlg = new TFontDialog(this);
    FntDlg->SetName(QStringLiteral("FntDlg"));

    PortraitIcon = MakePicture(QStringLiteral("PortraitIcon"), PagePicture(false, false), this, 0, 0);
    LandscapeIcon = MakePicture(QStringLiteral("LandscapeIcon"), PagePicture(true, false), this, 0, 0);
    PortMarginsIcon = MakePicture(QStringLiteral("PortMarginsIcon"), PagePicture(false, true), this, 0, 0);
    LandMarginsIcon = MakePicture(QStringLiteral("LandMarginsIcon"), PagePicture(true, true), this, 0, 0);
    // As children of the form they would appear in its top left corner when it is shown; they
    // serve only as stores of pixmaps for OrientationClick.
    for (QLabel* Icon : {PortraitIcon, LandscapeIcon, PortMarginsIcon, LandMarginsIcon})
        Icon->hide();

    // Connected only now, so the values set while the pages were built ran no handler;
    // FirstPageSpinChange, for one, needs LastPageSpin to exist.
    connect(PrnBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { PrnBtnClick(); }); });
    connect(FntBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { FntBtnClick(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { OKBtnClick(); }); });
    ConnectModalResult(CancelBtn, mrCancel);
    // Both radio buttons share one handler, which looks at the state of RBAll to tell them apart.
    connect(RBAll, &QRadioButton::clicked, this, [this] { RunHandler([this] { RBAllClick(); }); });
    connect(RBSel, &QRadioButton::clicked, this, [this] { RunHandler([this] { RBAllClick(); }); });
    connect(FirstPageSpin, &TSpinEdit::Changed, this, [this] { RunHandler([this] { FirstPageSpinChange(); }); });
    connect(TopEdit, &TSpinEdit::Changed, this, [this] { RunHandler([this] { TopEditChange(); }); });
    connect(BottomEdit, &TSpinEdit::Changed, this, [this] { RunHandler([this] { BottomEditChange(); }); });
    connect(LeftEdit, &TSpinEdit::Changed, this, [this] { RunHandler([this] { LeftEditChange(); }); });
    connect(RightEdit, &TSpinEdit::Changed, this, [this] { RunHandler([this] { RightEditChange(); }); });
    connect(CBPortrait, &QRadioButton::clicked, this, [this] { RunHandler([this] { CBPortraitClick(); }); });
    connect(CBLandscape, &QRadioButton::clicked, this, [this] { RunHandler([this] { CBLandscapeClick(); }); });

    BuildTabOrder();
    // Centres the form on the area free of task bars. With 1920 x 1040 available from (0, 0) the
    // centres are (959, 519) and (170, 172), so the form goes to (789, 347).
    if (QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    DoCreate();
}

// Each spin edit is made before its label, because MakeLabel needs the buddy in order to size the
// text.
void TQRPrnDlg::BuildGenericPage()
{
    LabPrn = new QLabel(Generic);
    LabPrn->setObjectName(QStringLiteral("LabPrn"));
    LabPrn->setGeometry(10, 16, 197, 29);
    LabPrn->setWordWrap(true);
    LabPrn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabFnt = new QLabel(Generic);
    LabFnt->setObjectName(QStringLiteral("LabFnt"));
    LabFnt->setGeometry(10, 48, 201, 16);

    CBPrev = new QCheckBox(QStringLiteral("&Previzualizare"), Generic);
    CBPrev->setObjectName(QStringLiteral("CBPrev"));
    CBPrev->setGeometry(16, 76, 117, 17);

    CopiesSpin = MakeSpin(QStringLiteral("CopiesSpin"), Generic, QRect(114, 112, 57, 26), 1, 1000, 1);
    Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("&Numar de copii:"), Generic, 16, 116, CopiesSpin);

    RBAll = MakeRadio(QStringLiteral("RBAll"), QStringLiteral("&Listeaza integral"), Generic, QRect(48, 168, 133, 17));
    RBAll->setChecked(true);
    RBSel = MakeRadio(QStringLiteral("RBSel"), QStringLiteral("Listeaza &selectiv"), Generic, QRect(48, 192, 137, 17));

    FirstPageSpin = MakeSpin(QStringLiteral("FirstPageSpin"), Generic, QRect(110, 224, 57, 26), 1, 9999, 1);
    FirstPageSpin->setEnabled(false);
    Label1 = MakeLabel(QStringLiteral("Label1"), QStringLiteral("&De la pagina:"), Generic, 25, 228, FirstPageSpin);
    // The minimum of 0 lets the user enter 0, which PrintOptions takes as "to the last page",
    // until a change of the first page raises the minimum.
    LastPageSpin = MakeSpin(QStringLiteral("LastPageSpin"), Generic, QRect(110, 255, 57, 26), 0, 9999, 1);
    LastPageSpin->setEnabled(false);
    Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("pîna la p&agina:"), Generic, 17, 261, LastPageSpin);
}

void TQRPrnDlg::BuildPaginarePage()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Orientare"), Paginare);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(2, 4, 227, 89);
    CBPortrait = MakeRadio(QStringLiteral("CBPortrait"), QStringLiteral("&Portret"), GroupBox2, QRect(16, 28, 85, 17));
    CBPortrait->setChecked(true);
    CBLandscape = MakeRadio(QStringLiteral("CBLandscape"), QStringLiteral("P&eisaj"), GroupBox2, QRect(16, 60, 93, 17));
    OrientIcon = MakePicture(QStringLiteral("OrientIcon"), PagePicture(false, false), GroupBox2, 188, 48);

    GroupBox1 = new QGroupBox(QStringLiteral("Margini de pagina"), Paginare);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(2, 96, 227, 197);
    // Edit and Label point at the form's own member pointers, so the loop below can fill those
    // members while it builds the four rows.
    struct TRow {
        TSpinEdit** Edit;
        QLabel** Label;
        const char* EditName;
        const char* LabelName;
        QString Text;
        int Y;
    };
    const TRow Rows[] = {
        {&TopEdit, &LabelTop, "TopEdit", "LabelTop", QStringLiteral("Sus:"), 32},
        {&BottomEdit, &LabelBottom, "BottomEdit", "LabelBottom", QStringLiteral("Jos:"), 64},
        {&LeftEdit, &LabelLeft, "LeftEdit", "LabelLeft", QStringLiteral("Stînga:"), 96},
        {&RightEdit, &LabelRight, "RightEdit", "LabelRight", QStringLiteral("Dreapta:"), 128},
    };
    // The edits start with both limits at 0, which means no limit; ShowPrintOptions sets the real
    // maxima once the printer's page has been measured.
    for (const TRow& R : Rows) {
        *R.Edit = MakeSpin(QLatin1String(R.EditName), GroupBox1, QRect(76, R.Y, 73, 26), 0, 0, 0);
        // Not made with MakeLabel, which shrinks a label to its text: these need one common width
        // to line up at the right. The offset of 5 centres a label 16 high beside an edit 26 high.
        auto* L = new QLabel(R.Text, GroupBox1);
        L->setObjectName(QLatin1String(R.LabelName));
        L->setGeometry(12, R.Y + 5, 60, 16);
        L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        L->setBuddy(*R.Edit);
        *R.Label = L;
        MakeLabel(QLatin1String(R.EditName) + QStringLiteral("Unit"), QStringLiteral("mm"), GroupBox1, 155, R.Y + 5);
    }
    MarginsPic = MakePicture(QStringLiteral("MarginsPic"), PagePicture(false, true), GroupBox1, 188, 156);
}

void TQRPrnDlg::BuildTabOrder()
{
    QWidget* Order[] = {Notes,      CBPrev,      CopiesSpin, RBAll,      RBSel,    FirstPageSpin, LastPageSpin,
                        CBPortrait, CBLandscape, TopEdit,    BottomEdit, LeftEdit, RightEdit,     PrnBtn,
                        FntBtn,     OKBtn,       CancelBtn};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs, each
    // starting where the one before ended.
    for (size_t I = 1; I < std::size(Order); ++I)
        setTabOrder(Order[I - 1], Order[I]);
}

void TQRPrnDlg::ShowFontName() { LabFnt->setText(FntDlg->Font.Name); }

void TQRPrnDlg::ShowPrinterName()
{
    TPrinter& Prn = Printer();
    const QStringList Names = Prn.Printers();
    const int I = Prn.PrinterIndex();
    // An index outside the list, such as -1, gives an empty label instead of reading past the
    // names.
    LabPrn->setText(I >= 0 && I < Names.size() ? Names[I] : QString());
}

// Only the maxima move; the texts stay as they are and are read within the new limits. If the page
// height drops from 297 to 210, a top margin showing 250 reads as 210.
void TQRPrnDlg::UpdateMarginLimits()
{
    int L = 0, T = 0, R = 0, B = 0, W = 0, H = 0;
    GetPrintableArea(L, T, R, B, W, H);
    LeftEdit->SetMaxValue(W);
    RightEdit->SetMaxValue(W);
    TopEdit->SetMaxValue(H);
    BottomEdit->SetMaxValue(H);
}

void TQRPrnDlg::PrnBtnClick()
{
    {
        // The result of the set-up is not looked at: after a cancel the steps below simply read
        // the same printer state again.
        TQRPrinterSetupDialog Setup(this);
        Setup.Execute();
    }
    ShowPrinterName();
    UpdateMarginLimits();
    // Taken from the printer before the click handler is called, so that OrientationClick finds no
    // difference and only changes the pictures. That is why UpdateMarginLimits is called here
    // directly.
    CurOrientation = Printer().Orientation();
    if (CurOrientation == poLandscape) {
        CBLandscape->setChecked(true);
        CBLandscapeClick();
    } else {
        CBPortrait->setChecked(true);
        CBPortraitClick();
    }
}

void TQRPrnDlg::FntBtnClick()
{
    // The size is limited only after the font dialog was accepted: 72 becomes 48 and 3 becomes 5.
    if (FntDlg->Execute())
        FntDlg->Font.Size = std::clamp(FntDlg->Font.Size, MinFontSize, MaxFontSize);
    ShowFontName();
}

// Accepts the dialog if the margins clear the printer's strips or the user declines to adjust
// them; otherwise corrects the margins and leaves the dialog open. The strips are measured anew
// because the printer or its orientation may have changed since opening.
void TQRPrnDlg::OKBtnClick()
{
    Printer().SetOrientation(CurOrientation);
    int L = 0, T = 0, R = 0, B = 0, W = 0, H = 0;
    GetPrintableArea(L, T, R, B, W, H);
    if (LeftEdit->Value() >= L && TopEdit->Value() >= T && RightEdit->Value() >= R && BottomEdit->Value() >= B) {
        SetModalResult(mrOk);
        return;
    }
    // Any answer but Yes accepts the small margins as entered; PrintReport raises them to the
    // strips when it prints.
    if (MessageDlg(MarginQuestion, mtWarning, mbYesNo) != mrYes) {
        SetModalResult(mrOk);
        return;
    }
    TSpinEdit* Focus = nullptr;
    // Focus ends on the last side raised, so with left and bottom both too small it is the bottom
    // edit.
    const std::pair<TSpinEdit*, int> Sides[] = {{LeftEdit, L}, {TopEdit, T}, {RightEdit, R}, {BottomEdit, B}};
    for (const auto& [Edit, Min] : Sides)
        if (Edit->Value() < Min) {
            Edit->SetValue(Min);
            Focus = Edit;
        }
    // A margin raised above may have given way to its opposite. With width 210, strips of 5, left
    // 1 and right 207, setting left to 5 makes MarginChange pull it back to 3; the sum of 210 then
    // resets both to 5. A sum equal to the width counts as well, since it leaves no room to print.
    if (LeftEdit->Value() + RightEdit->Value() >= W) {
        RightEdit->SetValue(R);
        LeftEdit->SetValue(L);
        Focus = LeftEdit;
    }
    // The far side of each pair first: the near one set first would give
    // way to the far one's old value in its change handler and stay where it
    // was.
    if (TopEdit->Value() + BottomEdit->Value() >= H) {
        BottomEdit->SetValue(B);
        TopEdit->SetValue(T);
        Focus = TopEdit;
    }
    // No modal result is set on this path, so the user sees the adjusted margins and has to
    // confirm again.
    Notes->setCurrentWidget(Paginare);
    if (Focus)
        Focus->setFocus();
}

void TQRPrnDlg::RBAllClick()
{
    const bool Selective = !RBAll->isChecked();
    FirstPageSpin->setEnabled(Selective);
    LastPageSpin->setEnabled(Selective);
    // Focus moves only after the edits are enabled, since a disabled widget cannot take it.
    if (Selective)
        FirstPageSpin->setFocus();
}

void TQRPrnDlg::FirstPageSpinChange()
{
    const int First = FirstPageSpin->Value();
    // From here on the last page reads as no less than First: with first page 7, a last page
    // showing 3 reads as 7.
    LastPageSpin->SetMinValue(First);
    // This matters when First is 9999, the maximum: equal limits switch the clamping off, so an
    // old 3 would still read as 3 and has to be replaced.
    if (LastPageSpin->Value() < First)
        LastPageSpin->SetValue(First);
}

// Runs on each text change of a margin edit. SetValue below changes the text and so calls back
// into this method; InMarginChange makes that inner call return at once.
void TQRPrnDlg::MarginChange(TSpinEdit* AEdit, TSpinEdit* AOpposite)
{
    if (InMarginChange)
        return;
    InMarginChange = true;
    try {
        // With a maximum of 210 and an opposite margin of 20, typing 200 leaves only 10, so the
        // edit is set to 190. The opposite margin is never touched.
        if (AEdit->MaxValue() - AEdit->Value() < AOpposite->Value())
            AEdit->SetValue(AEdit->MaxValue() - AOpposite->Value());
    } catch (...) {
        // Without this reset an exception would leave the flag set, and later margin changes would
        // go unchecked.
        InMarginChange = false;
        throw;
    }
    InMarginChange = false;
}

void TQRPrnDlg::TopEditChange() { MarginChange(TopEdit, BottomEdit); }
void TQRPrnDlg::BottomEditChange() { MarginChange(BottomEdit, TopEdit); }
void TQRPrnDlg::LeftEditChange() { MarginChange(LeftEdit, RightEdit); }
void TQRPrnDlg::RightEditChange() { MarginChange(RightEdit, LeftEdit); }

void TQRPrnDlg::OrientationClick(TPrinterOrientation AOrientation)
{
    // The printer is turned first, because UpdateMarginLimits measures its current page.
    // CurOrientation is stored last, so if a step throws it keeps its old value and the next click
    // tries again.
    if (CurOrientation != AOrientation) {
        Printer().SetOrientation(AOrientation);
        UpdateMarginLimits();
        CurOrientation = AOrientation;
    }
    const bool Landscape = AOrientation == poLandscape;
    // Done even when the orientation did not change, since callers use the click handlers to bring
    // the pictures in line with the radio buttons.
    OrientIcon->setPixmap((Landscape ? LandscapeIcon : PortraitIcon)->pixmap());
    MarginsPic->setPixmap((Landscape ? LandMarginsIcon : PortMarginsIcon)->pixmap());
}

void TQRPrnDlg::CBPortraitClick() { OrientationClick(poPortrait); }
void TQRPrnDlg::CBLandscapeClick() { OrientationClick(poLandscape); }

// --- showing the dialog --------------------------------------------------------

namespace {

// A margin below its strip, or beyond the page, opens as the strip.
int OpeningMargin(int AMargin, int AMin, int APageSize)
{
    // With a strip of 5 and a page of 210, both 3 and 250 open as 5, while 20 and 210 stay.
    return AMargin < AMin || AMargin > APageSize ? AMin : AMargin;
}

} // namespace

bool ShowPrintOptions(TComponent* AOwner)
{
    TPrintOptions& O = PrintOptions;
    // Freed at every way out of this function, exceptions included, although AOwner is its owner.
    const std::unique_ptr<TQRPrnDlg> Dlg = std::make_unique<TQRPrnDlg>(AOwner);
    Dlg->InMarginChange = false;
    Dlg->CBPrev->setChecked(O.Preview);
    // True at the first showing, and again at later ones for as long as the stored name is empty.
    if (O.FontName.isEmpty()) {
        O.FontName = PickPrinterFont(DefaultFontPitchCpi).left(PrintFontNameLength);
        O.FontSize = 10;
        O.FontPitch = fpFixed;
    }
    Dlg->FntDlg->Font.Name = O.FontName;
    Dlg->FntDlg->Font.Size = O.FontSize;
    Dlg->FntDlg->Font.Pitch = O.FontPitch;
    Dlg->ShowFontName();
    Dlg->ShowPrinterName();
    Dlg->Notes->setCurrentWidget(Dlg->Generic);

    TPrinter& Prn = Printer();
    Prn.SetOrientation(O.Orientation);
    Dlg->CurOrientation = O.Orientation;
    // The printer is asked which orientation it took. If it is the requested one, the handler only
    // sets the pictures; if not, it also brings CurOrientation and the margin limits in line. The
    // handler is called directly because setChecked() emits no clicked() signal.
    if (Prn.Orientation() == poLandscape) {
        Dlg->CBLandscape->setChecked(true);
        Dlg->CBLandscapeClick();
    } else {
        Dlg->CBPortrait->setChecked(true);
        Dlg->CBPortraitClick();
    }
    SetPaperSize(O.PaperSize);

    int W = 0, H = 0;
    // Measured only now, because the orientation and the paper set above both decide the page
    // size.
    GetPrintableArea(O.MinLeftMargin, O.MinTopMargin, O.MinRightMargin, O.MinBottomMargin, W, H);
    // The maxima go in before the values: SetValue clamps to them and MarginChange subtracts from
    // them.
    Dlg->LeftEdit->SetMaxValue(W);
    Dlg->RightEdit->SetMaxValue(W);
    Dlg->TopEdit->SetMaxValue(H);
    Dlg->BottomEdit->SetMaxValue(H);
    O.LeftMargin = OpeningMargin(O.LeftMargin, O.MinLeftMargin, W);
    O.TopMargin = OpeningMargin(O.TopMargin, O.MinTopMargin, H);
    O.RightMargin = OpeningMargin(O.RightMargin, O.MinRightMargin, W);
    O.BottomMargin = OpeningMargin(O.BottomMargin, O.MinBottomMargin, H);
    // These calls run the change handlers, so a pair too large for the page is cut down. At width
    // 210, left 150 goes in against a right margin of 0, then right 100 gives way and becomes 60.
    Dlg->LeftEdit->SetValue(O.LeftMargin);
    Dlg->TopEdit->SetValue(O.TopMargin);
    Dlg->RightEdit->SetValue(O.RightMargin);
    Dlg->BottomEdit->SetValue(O.BottomMargin);

    if (Dlg->ShowModal() != mrOk) {
        // Clicks in the dialog have already turned the printer. O.Orientation still holds the
        // earlier choice, as it is overwritten only after acceptance.
        Prn.SetOrientation(O.Orientation);
        return false;
    }
    O.FontName = Dlg->FntDlg->Font.Name.left(PrintFontNameLength);
    O.FontSize = Dlg->FntDlg->Font.Size;
    O.FontPitch = Dlg->FntDlg->Font.Pitch;
    O.Preview = Dlg->CBPrev->isChecked();
    O.Copies = Dlg->CopiesSpin->Value();
    // The page edits keep their numbers while disabled, so they are read only for a selective
    // print; 0 and 0 stand for the whole report.
    if (Dlg->RBAll->isChecked()) {
        O.FirstPage = 0;
        O.LastPage = 0;
    } else {
        O.FirstPage = Dlg->FirstPageSpin->Value();
        O.LastPage = Dlg->LastPageSpin->Value();
    }
    O.PaperSize = GetPaperSize();
    O.Orientation = Dlg->CBPortrait->isChecked() ? poPortrait : poLandscape;
    O.TopMargin = Dlg->TopEdit->Value();
    O.LeftMargin = Dlg->LeftEdit->Value();
    O.BottomMargin = Dlg->BottomEdit->Value();
    O.RightMargin = Dlg->RightEdit->Value();
    // The strips of the printer and orientation now chosen, for PrintReport:
    // those measured at opening belong to the orientation and printer the
    // dialog opened with.
    GetPrintableArea(O.MinLeftMargin, O.MinTopMargin, O.MinRightMargin, O.MinBottomMargin, W, H);
    return true;
}

// --- printer helpers -----------------------------------------------------------

bool GetPrintableArea(int& ALeft, int& ATop, int& ARight, int& ABottom, int& AWidth, int& AHeight)
{
    const TPrinter& Prn = Printer();
    // Kept as double so that the divisions below do not lose the fractions.
    const double OffX = Prn.GetDeviceCaps(PHYSICALOFFSETX), OffY = Prn.GetDeviceCaps(PHYSICALOFFSETY);
    const double DpiX = Prn.GetDeviceCaps(LOGPIXELSX), DpiY = Prn.GetDeviceCaps(LOGPIXELSY);
    const double PhysW = Prn.GetDeviceCaps(PHYSICALWIDTH), PhysH = Prn.GetDeviceCaps(PHYSICALHEIGHT);
    const double HorzRes = Prn.GetDeviceCaps(HORZRES), VertRes = Prn.GetDeviceCaps(VERTRES);
    // Dots become inches, then millimetres, and the added 0.5 makes a fraction round up. An offset
    // of 100 dots at 600 dpi is 4.23 mm, becomes 4.73 and gives 5; an offset of 0 becomes 0.5 and
    // stays 0.
    ALeft = RoundEven(OffX / DpiX * 25.4 + 0.5);
    ATop = RoundEven(OffY / DpiY * 25.4 + 0.5);
    // The far strip is what remains of the sheet after the near strip and the printable dots: 4960
    // - 100 - 4760 leaves 100 dots.
    ARight = RoundEven((PhysW - OffX - HorzRes) / DpiX * 25.4 + 0.5);
    ABottom = RoundEven((PhysH - OffY - VertRes) / DpiY * 25.4 + 0.5);
    // The page size is rounded to the nearest millimetre without the added half: 4960 dots at 600
    // dpi are 209.97 mm and give 210.
    AWidth = RoundEven(PhysW / DpiX * 25.4);
    AHeight = RoundEven(PhysH / DpiY * 25.4);
    return true;
}

namespace {

// The current printer's settings block; when it holds none, the printer is
// selected again by its index (which makes one where the driver can) and
// asked once more. nullptr when there is still none.
TPrinterSettings* SettingsBlock(TPrinter& APrinter)
{
    if (TPrinterSettings* S = APrinter.Settings())
        return S;
    APrinter.SetPrinterIndex(APrinter.PrinterIndex());
    return APrinter.Settings();
}

} // namespace

int GetPaperSize()
{
    const TPrinterSettings* S = SettingsBlock(Printer());
    // The block's PaperSize counts only when its flag is set in Fields.
    if (!S || !(S->Fields & DM_PAPERSIZE))
        return 0;
    return QRPaperSizeIndexOfCode(S->PaperSize);
}

void SetPaperSize(int AIndex)
{
    // Index 0 is also the initial value in PrintOptions, so the first showing of the dialog keeps
    // the paper the printer already has.
    if (AIndex <= 0 || AIndex >= QRPaperSizeCount - 1)
        return;
    TPrinter& Prn = Printer();
    TPrinterSettings* S = SettingsBlock(Prn);
    if (!S)
        return;
    S->Fields = DM_PAPERSIZE;
    S->PaperSize = QRPaperSizeCode(AIndex);
    // Comes after the block is filled: selecting the printer again under its own index renews the
    // device context, so that GetPrintableArea measures the new paper.
    Prn.SetPrinterIndex(Prn.PrinterIndex());
}

// --- printing ------------------------------------------------------------------

void PrintReport(TQuickRep& AReport)
{
    const TPrintOptions& O = PrintOptions;
    // No printer font was picked (the printer has no device font of a
    // fitting width, and none was chosen): the report keeps its own font
    // rather than taking a nameless one.
    if (!O.FontName.isEmpty()) {
        AReport.Font.Name = O.FontName;
        AReport.Font.Size = O.FontSize;
        AReport.Font.Pitch = O.FontPitch;
    }
    // PrintOptions stores no printer, so the report goes to the one current at the time of this
    // call.
    AReport.PrinterSettings.PrinterIndex = Printer().PrinterIndex();
    AReport.PrinterSettings.Copies = O.Copies;
    AReport.PrinterSettings.FirstPage = O.FirstPage;
    AReport.PrinterSettings.LastPage = O.LastPage;
    // An index outside the table is brought to its nearer end before the cast.
    const auto Paper = TQRPaperSize(std::clamp(O.PaperSize, 0, QRPaperSizeCount - 1));
    if (AReport.Page.PaperSize() != Paper)
        AReport.Page.SetPaperSize(Paper);
    if (AReport.Page.Orientation() != O.Orientation)
        AReport.Page.SetOrientation(O.Orientation);
    if (AReport.Units != TQRUnit::MM)
        AReport.Units = TQRUnit::MM;
    TQRPageSetup& P = AReport.Page;
    P.SetLeftMargin(O.LeftMargin, TQRUnit::MM);
    P.SetTopMargin(O.TopMargin, TQRUnit::MM);
    P.SetRightMargin(O.RightMargin, TQRUnit::MM);
    P.SetBottomMargin(O.BottomMargin, TQRUnit::MM);
    // Margins below the strips get this far when the user declined the adjustment in OKBtnClick.
    // Each is read back from the report in millimetres and raised if needed: left 3 with a strip
    // of 5 becomes 5.
    if (P.LeftMargin(TQRUnit::MM) < O.MinLeftMargin)
        P.SetLeftMargin(O.MinLeftMargin, TQRUnit::MM);
    if (P.TopMargin(TQRUnit::MM) < O.MinTopMargin)
        P.SetTopMargin(O.MinTopMargin, TQRUnit::MM);
    if (P.RightMargin(TQRUnit::MM) < O.MinRightMargin)
        P.SetRightMargin(O.MinRightMargin, TQRUnit::MM);
    if (P.BottomMargin(TQRUnit::MM) < O.MinBottomMargin)
        P.SetBottomMargin(O.MinBottomMargin, TQRUnit::MM);
    if (O.Preview)
        AReport.Preview();
    else
        AReport.Print();
}
