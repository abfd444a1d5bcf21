/*
 * Shows a report's pages in a window while they are still being made, and lets the user page,
 * zoom, search, print, save and load them. Pages come one at a time from the producer through
 * MakeOne into FPages, first from the constructor, then in time slices driven by a zero-interval
 * timer. Work that needs the whole report calls MakeAllPages first, and FFinished tells every path
 * that no more pages will come. FCurrent (counted from 1, 0 for no page), FZoom and FHits are the
 * shared view state; ApplyZoom turns them into a scaled sheet with its marks, and UpdateControls
 * brings the bars into line.
 */
#include "platform/reportout/TQRPreview.h"

#include "platform/components/Exception.h"
#include "platform/printer/TPrinter.h"
#include "platform/report/TQRExportDriver.h"
#include "platform/report/TQRExportFilter.h"
#include "platform/report/TQRFontMap.h"
#include "platform/report/TQRPageFile.h"
#include "platform/report/TQRPageList.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"
#include "platform/reportout/TQRPreview_p.h"
#include "platform/reportout/TQRPrintJob.h"
#include "platform/reportout/TQRPrinterSetupDialog.h"
#include "platform/report/TQRShow.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TOpenDialog.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Must stay in ascending order: ZoomIn takes the first step above the present zoom, and ZoomOut
// walks the same list backwards for the first one below it.
constexpr double ZoomSteps[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// Screen pixels per tenth of a millimetre at 100 %.
double ScreenScale(const QWidget* W)
{
    // A widget that reports no resolution is taken as 96 dpi, so the scale is never zero and the
    // divisions in ApplyZoom hold.
    const double Dpi = W->logicalDpiX() > 0 ? W->logicalDpiX() : 96;
    // An inch is 254 tenths of a millimetre: at 96 dpi the scale is about 0.378, so a sheet 2100
    // wide comes to about 794 pixels.
    return Dpi / 254.0;
}

// The room between groups of the tool bar, in pixels.
constexpr int BarGap = 10;

// The style's icon where it has one; the text stays as the tool tip.
void SetStandardIcon(const QWidget* Owner, QToolButton* B, QStyle::StandardPixmap Pixmap)
{
    // A style may have no such icon and give a null one; the button then keeps showing its text.
    const QIcon I = Owner->style()->standardIcon(Pixmap, nullptr, B);
    if (!I.isNull()) {
        B->setIcon(I);
        B->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

} // namespace

// Takes its own copy of the page, so the caller's list may grow or be replaced afterwards. Scale
// is pixels per tenth of a millimetre with the zoom already in it. A null Page empties the sheet
// and shrinks the widget to nothing.
void TQRPreviewPage::SetPage(const TQRPage* Page, double Scale, QList<TQRPaintHighlight> Highlights)
{
    FHasPage = Page != nullptr;
    FPage = Page ? *Page : TQRPage();
    FScale = Scale;
    FHighlights = std::move(Highlights);
    // Rounded up so that a fraction of a pixel at the right or bottom edge is not cut off: 793.7
    // pixels of paper become 794, plus the border on both sides.
    const QSize Size = Page ? QSize(int(std::ceil(Page->PaperWidth * Scale)) + 2 * Border,
                                    int(std::ceil(Page->PaperHeight * Scale)) + 2 * Border)
                            : QSize(0, 0);
    if (Size != size())
        resize(Size);
    // Needed even after a resize was skipped: another page or other marks at the same size would
    // otherwise not be repainted.
    update();
}

void TQRPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    if (!FHasPage)
        return;
    const QRectF Sheet(Border, Border, FPage.PaperWidth * FScale, FPage.PaperHeight * FScale);
    // The shadow goes first, 4 pixels right and down, so that the white sheet covers all of it but
    // the right and bottom edges.
    P.fillRect(Sheet.translated(4, 4), QColor(70, 70, 70));
    P.fillRect(Sheet, Qt::white);
    // Moves the origin to the sheet's corner, so that PaintPage need not know about the border.
    // ShowHit adds the same border by hand when it scrolls to a text.
    P.translate(Sheet.topLeft());
    TQRPainter::PaintPage(P, FPage, FScale, FHighlights);
}

// The order matters: the bars and the view must exist before UpdateControls and ApplyZoom touch
// them, and the timer before making starts. An exception from making the first page leaves the
// constructor. Producer is held by pointer and must outlive the making of its pages; it may be
// null, and then the window starts empty.
TQRPreview::TQRPreview(TQRPageProducer* Producer, TComponent* AOwner) : TForm(AOwner), FProducer(Producer)
{
    SetName(QStringLiteral("QRPreview"));
    if (FProducer) {
        FTitle = FProducer->Title();
        FReportFont = FProducer->ReportFont();
        // The producer's paper size stands in for a page's until the first one is made; MakeOne
        // then replaces it with that page's own size.
        FPaperWidth = FProducer->PaperWidth();
        FPaperHeight = FProducer->PaperHeight();
    }
    SetCaption(FTitle.isEmpty() ? QStringLiteral("Previzualizare") : QStringLiteral("Previzualizare - ") + FTitle);
    setSizeGripEnabled(true);

    auto* Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);
    BuildToolBar(Main);
    BuildPageView(Main);
    BuildStatusBar(Main);
    BuildShortcuts();

    FMakeTimer = new QTimer(this);
    // An interval of zero fires whenever the event loop has nothing else waiting, so making uses
    // the idle time between the user's events.
    FMakeTimer->setInterval(0);
    connect(FMakeTimer, &QTimer::timeout, this, [this] { MakeChunk(); });

    const QSize Avail = screen() ? screen()->availableSize() : QSize(1280, 900);
    // Nine tenths of the screen at most, and no more than 1000 by 1100: a screen with 1000 pixels
    // of available height gives a window 900 high.
    resize(std::min(1000, Avail.width() * 9 / 10), std::min(1100, Avail.height() * 9 / 10));

    if (FProducer) {
        FFinished = false;
        MakeOne(); // the first page at once
        if (!FFinished)
            FMakeTimer->start();
    }
    if (!FPages.isEmpty())
        FCurrent = 1;
    UpdateControls();
    ApplyZoom();
    DoCreate();
}

TQRPreview::~TQRPreview() = default;

// Slot is a pointer to a member function without parameters, and its result is dropped, which is
// why Print, returning bool, fits as well. Every click goes through RunHandler, as the shortcuts
// do.
template <class TSlot>
QToolButton* TQRPreview::AddBarButton(QHBoxLayout* Bar, const QString& Name, const QString& Text, const QString& Tip,
                                      TSlot Slot)
{
    QToolButton* B = AddButton(Name, Text, Tip);
    Bar->addWidget(B);
    connect(B, &QToolButton::clicked, this, [this, Slot] { RunHandler([&] { (this->*Slot)(); }); });
    return B;
}

// The zoom, the page moves, printing and files, the find bar, and Close last.
void TQRPreview::BuildToolBar(QVBoxLayout* Main)
{
    auto* Bar = new QWidget(this);
    Bar->setObjectName(QStringLiteral("ToolBar"));
    auto* BarLayout = new QHBoxLayout(Bar);
    BarLayout->setContentsMargins(4, 4, 4, 4);
    BarLayout->setSpacing(2);
    Main->addWidget(Bar);

    AddBarButton(BarLayout, QStringLiteral("Zoom100Btn"), QStringLiteral("100%"), QStringLiteral("Marime reala"),
                 &TQRPreview::MakeZoom100);
    AddBarButton(BarLayout, QStringLiteral("FitWidthBtn"), QStringLiteral("Latime"),
                 QStringLiteral("Pe latimea ferestrei"), &TQRPreview::FitWidth);
    AddBarButton(BarLayout, QStringLiteral("WholePageBtn"), QStringLiteral("Pagina"), QStringLiteral("Pagina intreaga"),
                 &TQRPreview::WholePage);
    AddBarButton(BarLayout, QStringLiteral("ZoomInBtn"), QStringLiteral("+"), QStringLiteral("Mareste"),
                 &TQRPreview::ZoomIn);
    AddBarButton(BarLayout, QStringLiteral("ZoomOutBtn"), QStringLiteral("-"), QStringLiteral("Micsoreaza"),
                 &TQRPreview::ZoomOut);
    FZoomLabel = new QLabel(Bar);
    FZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    FZoomLabel->setMinimumWidth(44);
    BarLayout->addWidget(FZoomLabel);
    BarLayout->addSpacing(BarGap);

    FFirst = AddBarButton(BarLayout, QStringLiteral("FirstPageBtn"), QStringLiteral("|<"),
                          QStringLiteral("Prima pagina"), &TQRPreview::GoFirst);
    SetStandardIcon(this, FFirst, QStyle::SP_MediaSkipBackward);
    FPrev = AddBarButton(BarLayout, QStringLiteral("PrevPageBtn"), QStringLiteral("<"),
                         QStringLiteral("Pagina anterioara"), &TQRPreview::GoPrevious);
    SetStandardIcon(this, FPrev, QStyle::SP_ArrowLeft);
    FPageEdit = new QSpinBox(Bar);
    FPageEdit->setObjectName(QStringLiteral("PageNumberEdit"));
    // Empty until UpdateControls sets the true range from the pages made.
    FPageEdit->setRange(0, 0);
    // Without this each digit typed would move the page: entering 12 would first go to page 1.
    FPageEdit->setKeyboardTracking(false);
    FPageEdit->setMinimumWidth(70);
    BarLayout->addWidget(FPageEdit);
    // Acts only on a number that differs from the current page, so a value that merely mirrors
    // FCurrent starts no second move.
    connect(FPageEdit, &QSpinBox::valueChanged, this, [this](int V) {
        if (V != FCurrent)
            SetCurrentPage(V);
    });
    // Back to the page once a number is typed: the page keys and the
    // shortcuts are the view's, and a spin box would keep some of them.
    connect(FPageEdit, &QSpinBox::editingFinished, this, [this] { FScroll->setFocus(); });
    FPageCount = new QLabel(Bar);
    FPageCount->setObjectName(QStringLiteral("PageCountLabel"));
    BarLayout->addWidget(FPageCount);
    FNext = AddBarButton(BarLayout, QStringLiteral("NextPageBtn"), QStringLiteral(">"),
                         QStringLiteral("Pagina urmatoare"), &TQRPreview::GoNext);
    FLast = AddBarButton(BarLayout, QStringLiteral("LastPageBtn"), QStringLiteral(">|"),
                         QStringLiteral("Ultima pagina"), &TQRPreview::GoLast);
    SetStandardIcon(this, FNext, QStyle::SP_ArrowRight);
    SetStandardIcon(this, FLast, QStyle::SP_MediaSkipForward);
    BarLayout->addSpacing(BarGap);

    AddBarButton(BarLayout, QStringLiteral("PrinterSetupBtn"), QStringLiteral("Imprimanta..."),
                 QStringLiteral("Configurare imprimanta"), &TQRPreview::PrinterSetup);
    AddBarButton(BarLayout, QStringLiteral("PrintBtn"), QStringLiteral("Listeaza"), QStringLiteral("Listeaza raportul"),
                 &TQRPreview::Print);
    AddBarButton(BarLayout, QStringLiteral("SaveBtn"), QStringLiteral("Salveaza"), QStringLiteral("Salveaza raportul"),
                 &TQRPreview::Save);
    AddBarButton(BarLayout, QStringLiteral("LoadBtn"), QStringLiteral("Incarca"),
                 QStringLiteral("Incarca un raport salvat"), &TQRPreview::Load);
    BarLayout->addSpacing(BarGap);

    BuildFindBar(Bar, BarLayout);
    BarLayout->addStretch(1);
    AddBarButton(BarLayout, QStringLiteral("CloseBtn"), QStringLiteral("Inchide"),
                 QStringLiteral("Inchide previzualizarea"), &TQRPreview::CloseClicked);
}

// The text to find, the previous and next hit, and where the hits stand.
void TQRPreview::BuildFindBar(QWidget* Bar, QHBoxLayout* BarLayout)
{
    FFindEdit = new QLineEdit(Bar);
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    FFindEdit->setPlaceholderText(QStringLiteral("Cauta..."));
    FFindEdit->setClearButtonEnabled(true);
    FFindEdit->setMinimumWidth(140);
    BarLayout->addWidget(FFindEdit);
    // Enter with an unchanged text steps to the next hit; a changed text, or one without hits,
    // starts a new search.
    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] {
        RunHandler([this] {
            if (FFindEdit->text() == FFindText && !FHits.isEmpty())
                FindNext();
            else
                Find(FFindEdit->text());
        });
    });
    SetStandardIcon(this,
                    AddBarButton(BarLayout, QStringLiteral("FindPrevBtn"), QStringLiteral("^"),
                                 QStringLiteral("Rezultatul anterior"), &TQRPreview::FindPreviousClicked),
                    QStyle::SP_ArrowUp);
    SetStandardIcon(this,
                    AddBarButton(BarLayout, QStringLiteral("FindNextBtn"), QStringLiteral("v"),
                                 QStringLiteral("Rezultatul urmator"), &TQRPreview::FindNextClicked),
                    QStyle::SP_ArrowDown);
    FFindStatus = new QLabel(Bar);
    FFindStatus->setObjectName(QStringLiteral("FindStatusLabel"));
    FFindStatus->setMinimumWidth(90);
    BarLayout->addWidget(FFindStatus);
}

// The sheet of the current page in a scroll area.
void TQRPreview::BuildPageView(QVBoxLayout* Main)
{
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("PageScroll"));
    // The sheet lies centred on a grey desk; a sheet taller or wider than the
    // view starts at its top or left edge.
    FScroll->setAlignment(Qt::AlignCenter);
    QPalette Desk = FScroll->viewport()->palette();
    Desk.setColor(QPalette::Window, QColor(128, 128, 128));
    FScroll->viewport()->setPalette(Desk); // the viewport only: the scroll bars keep their colours
    FScroll->viewport()->setBackgroundRole(QPalette::Window);
    FScroll->viewport()->setAutoFillBackground(true);
    FView = new TQRPreviewPage(FScroll);
    FView->setObjectName(QStringLiteral("PageView"));
    // The scroll area takes ownership of the sheet here.
    FScroll->setWidget(FView);
    // The sheet sets its own size in SetPage from the paper and the zoom; a resizable widget would
    // be stretched to the view instead.
    FScroll->setWidgetResizable(false);
    FScroll->setFocusPolicy(Qt::StrongFocus);
    // Always there, so that fitting the width never makes it come and go.
    FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Main->addWidget(FScroll, 1);
}

// The making's progress with its cancel button, and the font notice.
void TQRPreview::BuildStatusBar(QVBoxLayout* Main)
{
    auto* Status = new QWidget(this);
    Status->setObjectName(QStringLiteral("StatusBar"));
    auto* StatusLayout = new QHBoxLayout(Status);
    StatusLayout->setContentsMargins(4, 2, 4, 2);
    FProgress = new QProgressBar(Status);
    FProgress->setObjectName(QStringLiteral("MakingProgress"));
    // Equal limits make the bar a busy indicator, since the number of pages is not known before
    // the producer ends.
    FProgress->setRange(0, 0);
    FProgress->setMaximumWidth(240);
    FProgress->setFormat(QStringLiteral("%v pagini"));
    FProgress->setTextVisible(true);
    FCancelMaking = new QPushButton(QStringLiteral("Renunta"), Status);
    FCancelMaking->setObjectName(QStringLiteral("MakingCancelBtn"));
    connect(FCancelMaking, &QPushButton::clicked, this, &TQRPreview::CancelMaking);
    StatusLayout->addWidget(FProgress);
    StatusLayout->addWidget(FCancelMaking);
    FFontNotice = new QLabel(Status);
    FFontNotice->setObjectName(QStringLiteral("FontNoticeLabel"));
    StatusLayout->addWidget(FFontNotice, 1);
    Main->addWidget(Status);
}

// Standard shortcuts act on the whole window.
void TQRPreview::BuildShortcuts()
{
    // Makes an action owned by the window and adds it to the window; without addAction its keys
    // would not be heard. Slot is captured by value because the handler runs long after this call
    // has returned.
    auto Shortcut = [&](const QList<QKeySequence>& Keys, auto Slot) {
        auto* A = new QAction(this);
        A->setShortcuts(Keys); // a standard key may have several bindings (Close: Ctrl+F4 and Ctrl+W)
        A->setShortcutContext(Qt::WindowShortcut);
        connect(A, &QAction::triggered, this, [this, Slot] { RunHandler([&] { (this->*Slot)(); }); });
        addAction(A);
    };
    Shortcut(QKeySequence::keyBindings(QKeySequence::Print), &TQRPreview::Print);
    Shortcut(QKeySequence::keyBindings(QKeySequence::Save), &TQRPreview::Save);
    Shortcut(QKeySequence::keyBindings(QKeySequence::Open), &TQRPreview::Load);
    Shortcut(QKeySequence::keyBindings(QKeySequence::Find), &TQRPreview::FocusFind);
    Shortcut(QKeySequence::keyBindings(QKeySequence::FindNext), &TQRPreview::FindNextClicked);
    Shortcut(QKeySequence::keyBindings(QKeySequence::FindPrevious), &TQRPreview::FindPreviousClicked);
    Shortcut(QKeySequence::keyBindings(QKeySequence::ZoomIn), &TQRPreview::ZoomIn);
    // On many keyboards plus is Shift with the equals key, so Ctrl and that key alone zoom in too.
    Shortcut({QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &TQRPreview::ZoomIn);
    Shortcut(QKeySequence::keyBindings(QKeySequence::ZoomOut), &TQRPreview::ZoomOut);
    Shortcut(QKeySequence::keyBindings(QKeySequence::Close), &TQRPreview::CloseClicked);
    // As window shortcuts the page keys turn pages instead of scrolling the view.
    Shortcut({QKeySequence(Qt::Key_PageDown)}, &TQRPreview::GoNext);
    Shortcut({QKeySequence(Qt::Key_PageUp)}, &TQRPreview::GoPrevious);
    Shortcut({QKeySequence(Qt::CTRL | Qt::Key_Home)}, &TQRPreview::GoFirst);
    Shortcut({QKeySequence(Qt::CTRL | Qt::Key_End)}, &TQRPreview::GoLast);
}

// Without focus the button leaves the keyboard where it was, so a click on the bar does not take
// the arrow keys from the page view.
QToolButton* TQRPreview::AddButton(const QString& Name, const QString& Text, const QString& Tip)
{
    auto* B = new QToolButton(this);
    B->setObjectName(Name);
    B->setText(Text);
    B->setToolTip(Tip);
    B->setAutoRaise(true);
    B->setFocusPolicy(Qt::NoFocus);
    return B;
}

// Asks the producer for one page and appends it. Making ends when the producer has no more or
// raises an exception. Callers must check FFinished first, because FProducer is used without a
// null check.
void TQRPreview::MakeOne()
{
    TQRPage Page;
    bool Made = false;
    try {
        Made = FProducer->MakeNextPage(Page);
    } catch (...) {
        // Stopped before the exception goes on, so that the timer does not call the failed
        // producer again; the pages made so far stay.
        FinishMaking();
        throw;
    }
    if (!Made) {
        FinishMaking();
        return;
    }
    if (FPages.isEmpty()) {
        FPaperWidth = Page.PaperWidth;
        FPaperHeight = Page.PaperHeight;
    }
    // Done before the page joins FPages, while it can still be changed in place.
    Compact(Page);
    FPages.append(std::move(Page));
}

// QString shares its data between copies, so giving a text the string kept in FStrings frees the
// page's own buffer. A caption on 5000 pages is then held once instead of 5000 times.
void TQRPreview::Compact(TQRPage& Page)
{
    // Every page made is held, thousands of them: texts that repeat (captions,
    // names, dates, font names) share one string, and the lists give back the
    // room they grew into.
    for (TQRPageText& T : Page.Texts) {
        auto It = FStrings.constFind(T.Text);
        if (It == FStrings.constEnd())
            It = FStrings.insert(T.Text, T.Text);
        T.Text = *It;
        auto F = FStrings.constFind(T.Font.Name);
        if (F == FStrings.constEnd())
            F = FStrings.insert(T.Font.Name, T.Font.Name);
        T.Font.Name = *F;
    }
    // Unique texts (row numbers, amounts) need not be remembered.
    if (FStrings.size() > 50000)
        FStrings.clear();
    // Clearing the table above loses no text, as the pages hold their own references; only later
    // pages no longer share with the earlier ones.
    Page.Texts.squeeze();
    Page.Lines.squeeze();
    Page.Rects.squeeze();
    Page.Images.squeeze();
    Page.Order.squeeze();
}

void TQRPreview::MakeChunk()
{
    // Pages are made for a slice of time, then the window gets its events:
    // scrolling, paging and Cancel stay responsive while thousands of pages
    // are made.
    RunHandler([this] {
        QElapsedTimer T;
        T.start();
        const int Before = PageCount();
        // The clock is read between pages, so a slice ends with the first page that passes 40 ms:
        // at 3 ms a page that is about 14 pages, while a page of 200 ms makes a slice of its own.
        while (!FFinished && T.elapsed() < 40)
            MakeOne();
        if (Before == 0 && PageCount() > 0)
            SetCurrentPage(1);
        UpdateControls();
    });
    if (!FFinished && !FMakeTimer->isActive())
        FMakeTimer->start();
}

// Makes the rest in one go, without the time slices of MakeChunk. Going to the last page, finding,
// printing and saving rely on it. Once making has ended, been cancelled or failed, the loop adds
// nothing and the callers work with the pages there are.
void TQRPreview::MakeAllPages()
{
    while (!FFinished)
        MakeOne();
    if (FCurrent == 0 && !FPages.isEmpty())
        FCurrent = 1;
    UpdateControls();
    ApplyZoom();
}

// The one place where making stops, whether at the end, on failure, on cancel or on loading a
// file; calling it again does no harm.
void TQRPreview::FinishMaking()
{
    FFinished = true;
    if (FMakeTimer)
        FMakeTimer->stop();
}

// Keeps the pages already made. FFinished stays set, so a later MakeAllPages does not resume.
void TQRPreview::CancelMaking()
{
    FinishMaking();
    UpdateControls();
}

void TQRPreview::UpdateControls()
{
    // Setting the range or the value would otherwise emit valueChanged, which leads back through
    // SetCurrentPage into this method.
    const QSignalBlocker Block(FPageEdit);
    FPageEdit->setRange(PageCount() ? 1 : 0, PageCount());
    FPageEdit->setValue(FCurrent);
    FPageCount->setText(FFinished ? QStringLiteral("din %1").arg(PageCount())
                                  : QStringLiteral("din %1...").arg(PageCount()));
    FFirst->setEnabled(FCurrent > 1);
    FPrev->setEnabled(FCurrent > 1);
    FNext->setEnabled(FCurrent < PageCount());
    // Open on the last page made as long as more may come, since GoLast makes the rest before it
    // moves.
    FLast->setEnabled(FCurrent < PageCount() || !FFinished);
    FProgress->setVisible(!FFinished);
    FCancelMaking->setVisible(!FFinished);
    FProgress->setValue(PageCount());
    FProgress->setFormat(QStringLiteral("%1 pagini").arg(PageCount()));
    FZoomLabel->setText(QStringLiteral("%1%").arg(std::lround(FZoom * 100)));
    // Fonts the report names that are not here and were drawn in others of
    // other metrics: the user should know why the lines may break otherwise.
    QStringList Notices;
    for (const TQRFontMap::TNotice& N : TQRFontMap::Instance().Notices())
        Notices << TQRFontMap::NoticeText(N);
    FFontNotice->setText(Notices.join(QLatin1Char(' ')));
}

// Takes any number and brings it into range: with 10 pages 11 becomes 10 and 0 becomes 1, and
// without pages the result is 0. GoPrevious and GoNext can therefore step without a check of their
// own.
void TQRPreview::SetCurrentPage(int Number)
{
    Number = std::clamp(Number, PageCount() ? 1 : 0, PageCount());
    const bool Changed = Number != FCurrent;
    FCurrent = Number;
    ApplyZoom();
    // Only another page starts at its top; choosing the current one again keeps the place the user
    // scrolled to.
    if (Changed) {
        FScroll->verticalScrollBar()->setValue(0);
    }
    UpdateControls();
}

// Works out FZoom anew in the two fitting modes, leaves it alone in the fixed one, and gives the
// view its page, scale and marks. It must run after any change of page, zoom mode, hits or window
// size.
void TQRPreview::ApplyZoom()
{
    const double Base = ScreenScale(this);
    // The border on both sides and 4 spare pixels are taken off, so a fitted sheet stays a little
    // smaller than the view.
    const QSize Room = FScroll->viewport()->size() - QSize(2 * TQRPreviewPage::Border + 4, 2 * TQRPreviewPage::Border + 4);
    const TQRPage* Page = FCurrent > 0 ? &FPages.at(FCurrent - 1) : nullptr;
    const double W = Page ? Page->PaperWidth : FPaperWidth, H = Page ? Page->PaperHeight : FPaperHeight;
    if (FZoomMode == TQRZoomMode::FitWidth && W > 0) {
        // At 96 dpi a page 2100 wide takes about 794 pixels at 100 %, so 1000 pixels of room give
        // a zoom of about 1.26. The lower limit also covers a view so small that the room is zero
        // or negative.
        FZoom = std::max(0.05, Room.width() / (W * Base));
    } else if (FZoomMode == TQRZoomMode::WholePage && W > 0 && H > 0) {
        // The smaller of the two ratios wins, so that neither side runs out of the view.
        FZoom = std::max(0.05, std::min(Room.width() / (W * Base), Room.height() / (H * Base)));
    }
    // Only the hits on the shown page are passed on, each with a flag telling whether it is the
    // current one.
    QList<TQRPaintHighlight> Marks;
    for (int I = 0; I < FHits.size(); ++I)
        if (FHits[I].Page == FCurrent)
            Marks.append({FHits[I].TextIndex, I == FHit});
    FView->SetPage(Page, FZoom * Base, Marks);
    UpdateControls();
}

// Choosing a zoom leaves the fitting modes, so a later resize no longer changes it. The result is
// kept between 5 % and 800 %.
void TQRPreview::SetZoom(double Zoom)
{
    FZoomMode = TQRZoomMode::Fixed;
    FZoom = std::clamp(Zoom, 0.05, 8.0);
    ApplyZoom();
}

// Goes to the next step above, also from a fitted zoom between steps: 1.26 becomes 1.5. The small
// tolerance keeps rounding from choosing the present step again. Above the last step it grows by a
// quarter, 4.0 to 5.0 to 6.25, until SetZoom stops it at 8.0.
void TQRPreview::ZoomIn()
{
    for (double Z : ZoomSteps)
        if (Z > FZoom + 1e-6) {
            SetZoom(Z);
            return;
        }
    SetZoom(FZoom * 1.25);
}

// The mirror of ZoomIn: 1.26 becomes 1.25, and below the lowest step 0.1 becomes 0.08, down to the
// limit of 0.05 in SetZoom.
void TQRPreview::ZoomOut()
{
    for (auto It = std::rbegin(ZoomSteps); It != std::rend(ZoomSteps); ++It)
        if (*It < FZoom - 1e-6) {
            SetZoom(*It);
            return;
        }
    SetZoom(FZoom / 1.25);
}

void TQRPreview::FitWidth()
{
    FZoomMode = TQRZoomMode::FitWidth;
    ApplyZoom();
}

void TQRPreview::WholePage()
{
    FZoomMode = TQRZoomMode::WholePage;
    ApplyZoom();
}

void TQRPreview::MakeZoom100()
{
    SetZoom(1.0);
}

void TQRPreview::GoFirst()
{
    SetCurrentPage(1);
}

void TQRPreview::GoPrevious()
{
    SetCurrentPage(FCurrent - 1);
}

void TQRPreview::GoNext()
{
    SetCurrentPage(FCurrent + 1);
}

// The last page is known only when all are made, so this may take as long as the rest of the
// report.
void TQRPreview::GoLast()
{
    MakeAllPages();
    SetCurrentPage(PageCount());
}

void TQRPreview::FocusFind()
{
    FFindEdit->setFocus();
    FFindEdit->selectAll();
}

// A modal window ends through its result; shown otherwise, nothing acts on the result here and the
// window is closed directly.
void TQRPreview::CloseClicked()
{
    SetModalResult(mrOk);
    if (!Modal())
        close();
}

// Ignores case and counts text items, not occurrences: an item holding the word twice is one hit,
// and a phrase split over two items is not found. Hits are gathered in page order, which the
// choice of the first hit and the stepping rely on. An empty Text clears the search. Returns the
// number of hits.
int TQRPreview::Find(const QString& Text)
{
    // Find looks through every page: the rest are made first.
    MakeAllPages();
    FFindText = Text;
    FHits.clear();
    FHit = -1;
    if (!Text.isEmpty())
        for (int P = 0; P < FPages.size(); ++P) {
            const QList<TQRPageText>& Texts = FPages.at(P).Texts;
            for (int T = 0; T < Texts.size(); ++T)
                if (Texts[T].Text.contains(Text, Qt::CaseInsensitive))
                    FHits.append({P + 1, T});
        }
    if (!FHits.isEmpty()) {
        // The first hit at or after the current page.
        FHit = 0;
        // With hits on pages 2, 5 and 9 and page 6 showing, the third is chosen; from page 10 none
        // qualifies and FHit stays at the first.
        for (int I = 0; I < FHits.size(); ++I)
            if (FHits[I].Page >= FCurrent) {
                FHit = I;
                break;
            }
    }
    // Keeps the field equal to FFindText when Find is called from code; otherwise the next click
    // on an arrow would see a difference and search anew.
    if (FFindEdit->text() != Text)
        FFindEdit->setText(Text);
    ShowHit();
    return HitCount();
}

void TQRPreview::FindNext()
{
    if (FHits.isEmpty())
        return;
    // Wraps from the last hit to the first.
    FHit = (FHit + 1) % int(FHits.size());
    ShowHit();
}

void TQRPreview::FindPrevious()
{
    if (FHits.isEmpty())
        return;
    // The count is added because the remainder of a negative number is negative in C++: with 3
    // hits, stepping back from 0 gives 2, not -1.
    FHit = (FHit - 1 + int(FHits.size())) % int(FHits.size());
    ShowHit();
}

// A text changed since the last search is searched first, which already shows a hit, so no further
// step is taken.
void TQRPreview::FindNextClicked()
{
    if (FFindEdit->text() != FFindText || FHits.isEmpty())
        Find(FFindEdit->text());
    else
        FindNext();
}

void TQRPreview::FindPreviousClicked()
{
    if (FFindEdit->text() != FFindText || FHits.isEmpty())
        Find(FFindEdit->text());
    else
        FindPrevious();
}

// Shows the state of the search and brings the current hit into view. Without a hit it still
// redraws, which removes the marks of an earlier search.
void TQRPreview::ShowHit()
{
    if (FFindText.isEmpty())
        FFindStatus->clear();
    else if (FHits.isEmpty())
        FFindStatus->setText(QStringLiteral("Negasit"));
    else
        FFindStatus->setText(QStringLiteral("%1 din %2").arg(FHit + 1).arg(FHits.size()));
    if (FHit >= 0) {
        const THit& H = FHits[FHit];
        // Set directly instead of through SetCurrentPage, which would first scroll a new page to
        // its top; ensureVisible below picks the place.
        FCurrent = H.Page;
        ApplyZoom();
        const TQRPageText& T = FPages.at(H.Page - 1).Texts[H.TextIndex];
        // Read after ApplyZoom, because a fitting mode may have changed FZoom for a page of
        // another size, and the sheet must have its new size before it is scrolled.
        const double Scale = FZoom * ScreenScale(this);
        // Aims at the middle of the text: a centre 1000 units from the left is about 378 pixels
        // plus the border at 100 % and 96 dpi. At least 50 pixels at the sides and 80 above and
        // below are kept free where the sheet allows.
        FScroll->ensureVisible(int(TQRPreviewPage::Border + (T.Left + T.Width / 2) * Scale),
                               int(TQRPreviewPage::Border + (T.Top + T.Height / 2) * Scale), 50, 80);
    } else {
        ApplyZoom();
    }
}

void TQRPreview::PrinterSetup()
{
    TQRPrinterSetupDialog Dialog;
    // Only the printer's index is carried over into PrinterSettings, which Print hands on; its
    // other fields stay as they were.
    if (Dialog.Execute())
        PrinterSettings.PrinterIndex = Printer().PrinterIndex();
}

bool TQRPreview::Print()
{
    // The pages are all made first: the window keeps showing what it made.
    MakeAllPages();
    // With a callback set, the report prints itself from the settings alone and the held pages are
    // not passed to it. Otherwise the held pages are printed.
    if (PrintReport)
        return PrintReport(PrinterSettings);
    // A list of the held pages serves as the producer here, since FProducer has already given its
    // pages, or is null after a load.
    TQRPageList Held(FPages, FTitle, FReportFont);
    return QRPrintPages(Held, PrinterSettings);
}

// The order of the entries is a contract: TypeExtension and SaveToFile take the fourth as the
// first registered filter, so a new built-in type must be added in all three places.
QString TQRPreview::SaveFilter()
{
    QString Filter = QStringLiteral("Raport Calvoro (*.QRP)|*.QRP|Fisiere PDF (*.PDF)|*.PDF|Imagini PNG (*.PNG)|*.PNG");
    for (const TQRExportFilterLibrary::TEntry& E : TQRExportFilterLibrary::Instance().Filters())
        Filter += QLatin1Char('|') + E.FilterName + QStringLiteral(" (*.") + E.Extension + QStringLiteral(")|*.") + E.Extension;
    return Filter;
}

namespace {

// Gives the extension for an entry of SaveFilter, or an empty string for an index outside the
// list. Index 5 is the second registered filter, Filters[1].
QString TypeExtension(int FilterIndex)
{
    switch (FilterIndex) {
    case int(TQRSaveType::PageFile): return QStringLiteral("QRP");
    case int(TQRSaveType::Pdf): return QStringLiteral("PDF");
    case int(TQRSaveType::Png): return QStringLiteral("PNG");
    default: {
        const auto& Filters = TQRExportFilterLibrary::Instance().Filters();
        const int I = FilterIndex - 4;
        return I >= 0 && I < Filters.size() ? Filters[I].Extension : QString();
    }
    }
}

} // namespace

// For PDF, "report" and "report." both become "report.PDF". A name that already has an extension
// is returned unchanged, even if it is not the chosen type's.
QString TQRPreview::SaveFileName(const QString& FileName, int FilterIndex)
{
    if (!QFileInfo(FileName).suffix().isEmpty())
        return FileName;
    const QString Ext = TypeExtension(FilterIndex);
    if (Ext.isEmpty())
        return FileName;
    // A name typed with its dot but nothing after it gets the extension after that dot.
    return FileName.endsWith(QLatin1Char('.')) ? FileName + Ext : FileName + QLatin1Char('.') + Ext;
}

void TQRPreview::Save()
{
    TSaveDialog Dialog;
    Dialog.Title() = QStringLiteral("Salveaza raportul");
    Dialog.Filter() = SaveFilter();
    Dialog.FilterIndex() = int(TQRSaveType::Pdf);
    Dialog.FileName() = FTitle;
    Dialog.Options() = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist;
    if (!Dialog.Execute())
        return;
    // The chosen entry, not the extension typed, decides the format written.
    SaveToFile(SaveFileName(Dialog.FileName(), Dialog.FilterIndex()), Dialog.FilterIndex());
}

// FilterIndex counts as in SaveFilter, from 1. All pages are made before anything is written, and
// an index without a type raises EInOutError.
void TQRPreview::SaveToFile(const QString& FileName, int FilterIndex)
{
    MakeAllPages();
    TQRPageList Held(FPages, FTitle, FReportFont);
    switch (FilterIndex) {
    case int(TQRSaveType::PageFile):
        TQRPageFile::Save(FileName, FPages, FTitle, FReportFont);
        return;
    case int(TQRSaveType::Pdf):
        QRWritePdf(Held, FileName);
        return;
    case int(TQRSaveType::Png): {
        // One image per page: the name as given for the first, "-2", "-3", ... before the extension for the others.
        const QFileInfo Info(FileName);
        // For three pages and the name "out.PNG" the files are "out.PNG", "out-2.PNG" and
        // "out-3.PNG", all in the same folder.
        for (int P = 0; P < FPages.size(); ++P) {
            const QString Name = P == 0 ? FileName
                                        : Info.dir().filePath(Info.completeBaseName() + QStringLiteral("-%1.").arg(P + 1) +
                                                             Info.suffix());
            TQRPainter::SavePng(FPages.at(P), Name);
        }
        return;
    }
    default: {
        const auto& Filters = TQRExportFilterLibrary::Instance().Filters();
        const int I = FilterIndex - 4;
        if (I < 0 || I >= Filters.size())
            throw EInOutError(QStringLiteral("Unknown file type %1").arg(FilterIndex));
        std::unique_ptr<TQRExportFilter> Filter = Filters[I].Create(FileName);
        QRExportReport(Held, *Filter);
        return;
    }
    }
}

void TQRPreview::Load()
{
    TOpenDialog Dialog;
    Dialog.Title() = QStringLiteral("Incarca un raport");
    Dialog.Filter() = QStringLiteral("Raport Calvoro (*.QRP)|*.QRP");
    Dialog.DefaultExt() = QStringLiteral("QRP");
    Dialog.Options() = ofFileMustExist | ofHideReadOnly;
    if (!Dialog.Execute())
        return;
    LoadFromFile(Dialog.FileName());
}

// Replaces the report with saved pages. The file is read before any state changes, so an exception
// while reading leaves the preview as it was.
void TQRPreview::LoadFromFile(const QString& FileName)
{
    TQRPageList Loaded = TQRPageFile::Load(FileName);
    // Must come before the producer is dropped: with FFinished set and the timer stopped, nothing
    // calls MakeOne on the null pointer.
    FinishMaking();
    FProducer = nullptr;
    PrintReport = nullptr; // the loaded pages are not the report's
    FPages = std::move(Loaded.Pages);
    FTitle = Loaded.ReportTitle;
    FReportFont = Loaded.Font;
    // A file without pages keeps the former paper size, so the fitting modes still have something
    // to measure by.
    if (!FPages.isEmpty()) {
        FPaperWidth = FPages.first().PaperWidth;
        FPaperHeight = FPages.first().PaperHeight;
    }
    // Hits are page and text indexes into the old pages and would point to wrong places, or past
    // the end, in the new ones.
    FHits.clear();
    FHit = -1;
    FFindText.clear();
    FCurrent = FPages.isEmpty() ? 0 : 1;
    SetCaption(QStringLiteral("Previzualizare - ") + QFileInfo(FileName).fileName());
    // With no hit and no search text this clears the status and shows the first page through
    // ApplyZoom.
    ShowHit();
}

// The fitting modes depend on the size of the view and are worked out again; a fixed zoom stays as
// it is.
void TQRPreview::resizeEvent(QResizeEvent* Event)
{
    TForm::resizeEvent(Event);
    if (FZoomMode != TQRZoomMode::Fixed)
        ApplyZoom();
}

// Gives the keyboard to the page view and fits the sheet again for the window as shown.
void TQRPreview::showEvent(QShowEvent* Event)
{
    TForm::showEvent(Event);
    FScroll->setFocus();
    ApplyZoom();
    if (!FFinished && !FMakeTimer->isActive())
        FMakeTimer->start();
}

// Producer is used by reference while the window is open; the window is modal and is gone before
// this returns.
void QRShowPreview(TQRPageProducer& Producer)
{
    TQRPreview Preview(&Producer);
    Preview.ShowModal();
}

// The settings and the callback are set after the constructor has already made the first page;
// that is early enough, as only printing and the printer setup use them.
void QRShowPreview(TQRPageProducer& Producer, const TQRPrinterSettings& Settings, TQRPrintReport PrintReport)
{
    TQRPreview Preview(&Producer);
    Preview.PrinterSettings = Settings;
    Preview.PrintReport = std::move(PrintReport);
    Preview.ShowModal();
}
