#pragma once
// The preview window: shows made pages, one at a time, at a zoom; pages,
// finds text across the pages, sets up the printer, prints, saves (our page
// file, PDF, PNG page images, every registered export filter) and loads a
// page file. Shown modally through the interaction service (QRShowPreview),
// it returns when closed.
//
// Pages are made progressively: the first at once when the window is made,
// the rest in idle-time chunks (a zero timer) while the window is shown,
// with a progress bar and a Cancel button ("MakingProgress",
// "MakingCancelBtn"). MakeAllPages makes the rest at once. The producer is
// not owned and must outlive the window; every page made is held.
//
// Widgets (objectName): toolbar buttons "ZoomInBtn", "ZoomOutBtn",
// "FitWidthBtn", "WholePageBtn", "Zoom100Btn", "FirstPageBtn",
// "PrevPageBtn", "NextPageBtn", "LastPageBtn", "PrinterSetupBtn",
// "PrintBtn", "SaveBtn", "LoadBtn", "CloseBtn"; the page box
// "PageNumberEdit" with "PageCountLabel"; "FindEdit", "FindNextBtn",
// "FindPrevBtn", "FindStatusLabel"; the page view "PageView" in
// "PageScroll"; "ZoomLabel"; "FontNoticeLabel", which tells the fonts of
// the report that were replaced by fonts of other metrics.
#include "platform/report/TQRPage.h"
#include "platform/report/TQRPrinterSettings.h"
#include "platform/report/TQRShow.h"
#include "platform/ui/TForm.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TQRPreviewPage;

enum class TQRZoomMode { Fixed, FitWidth, WholePage };

// The save dialog's file types, in the order of its filter list.
enum class TQRSaveType { PageFile = 1, Pdf = 2, Png = 3 }; // then the export filters, from 4

class TQRPreview : public TForm {
    Q_OBJECT
public:
    // Producer may be nullptr: a window for loaded pages only.
    explicit TQRPreview(TQRPageProducer* Producer, TComponent* AOwner = nullptr);
    ~TQRPreview() override;
    QString ClassName() const override { return QStringLiteral("TQRPreview"); }

    const QList<TQRPage>& Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }
    int CurrentPage() const { return FCurrent; } // 1-based; 0 when there is no page
    void SetCurrentPage(int Number);             // clamped to the pages made
    bool Finished() const { return FFinished; }  // every page made (or making cancelled)
    void MakeAllPages();
    void CancelMaking();

    double Zoom() const { return FZoom; } // 1 is 100 %: the paper's real size on the screen
    TQRZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoom(double Zoom);
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void WholePage();

    // Finds Text (case-insensitive) in the texts of every page made; goes to
    // the first hit and returns the number of hits.
    int Find(const QString& Text);
    void FindNext();
    void FindPrevious();
    int HitCount() const { return int(FHits.size()); }
    int CurrentHit() const { return FHit; } // 0-based; -1 when none
    struct THit {
        int Page;      // 1-based
        int TextIndex; // into the page's Texts
    };
    const QList<THit>& Hits() const { return FHits; }

    // How Print prints. PrintReport, when set, prints the report the pages
    // came from as the report prints itself, with PrinterSettings; without
    // it (and once a page file is loaded) the held pages are printed with
    // PrinterSettings' copies and range. A printer chosen in PrinterSetup
    // becomes PrinterSettings' printer.
    TQRPrinterSettings PrinterSettings;
    TQRPrintReport PrintReport;

    void PrinterSetup();
    // True when every page was printed.
    bool Print();
    // Asks for a file name and type, then saves; errors are shown.
    void Save();
    void Load();
    // Saves the held pages (all made first) as the type of the filter list's
    // 1-based index: page file, PDF, PNG (one file per page beyond the first:
    // "name-2.png", ...), or an export filter. EInOutError when it cannot.
    void SaveToFile(const QString& FileName, int FilterIndex);
    void LoadFromFile(const QString& FileName);

    // "Nume (*.EXT)|*.EXT|..." : the engine's own types, then each filter.
    static QString SaveFilter();
    // FileName with "." and the type's extension when it has no extension (a name
    // ending in a dot gets the extension after that dot).
    static QString SaveFileName(const QString& FileName, int FilterIndex);

    // The toolbar's and the shortcuts' actions.
    void MakeZoom100();
    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();
    void FocusFind();
    void FindNextClicked();
    void FindPreviousClicked();
    void CloseClicked();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void MakeChunk();
    void Compact(TQRPage& Page);
    void MakeOne();
    void FinishMaking();
    void UpdateControls();
    void ApplyZoom();
    void ShowHit();
    QToolButton* AddButton(const QString& Name, const QString& Text, const QString& Tip);
    // A tool bar button that runs Slot, added to Bar.
    template <class TSlot>
    QToolButton* AddBarButton(QHBoxLayout* Bar, const QString& Name, const QString& Text, const QString& Tip,
                              TSlot Slot);
    void BuildToolBar(QVBoxLayout* Main);
    void BuildFindBar(QWidget* Bar, QHBoxLayout* BarLayout);
    void BuildPageView(QVBoxLayout* Main);
    void BuildStatusBar(QVBoxLayout* Main);
    void BuildShortcuts();

    TQRPageProducer* FProducer;
    QList<TQRPage> FPages;
    QHash<QString, QString> FStrings; // texts met, to share their data
    int FCurrent = 0;
    bool FFinished = true;
    QString FTitle;
    TFont FReportFont;
    double FPaperWidth = 2100, FPaperHeight = 2970;
    double FZoom = 1;
    TQRZoomMode FZoomMode = TQRZoomMode::FitWidth;
    QString FFindText;
    QList<THit> FHits;
    int FHit = -1;

    QTimer* FMakeTimer = nullptr;
    QScrollArea* FScroll = nullptr;
    TQRPreviewPage* FView = nullptr;
    QSpinBox* FPageEdit = nullptr;
    QLabel* FPageCount = nullptr;
    QLabel* FZoomLabel = nullptr;
    QLineEdit* FFindEdit = nullptr;
    QLabel* FFindStatus = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FCancelMaking = nullptr;
    QLabel* FFontNotice = nullptr;
    QToolButton *FFirst = nullptr, *FPrev = nullptr, *FNext = nullptr, *FLast = nullptr;
};
