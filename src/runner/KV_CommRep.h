#pragma once
// Unit KV_CommRep: the report runner TFormCommRep, a form that is never
// shown. It holds the template report QuickRepCommon, the data query
// QueryData and the firm table Firm; LoadReport turns a report definition
// file into a report ready to print or preview.
//
// Call order: create (owner: the current application object), LoadReport
// once, print or preview QuickRepCommon when it returned true, Close() (the
// write-back: a load that reached the prompting writes "TheReport",
// "TheQuery", "TheGridHeader" and "TheGridDetail" back into the definition,
// keeping every other section), then free. Freeing without Close() writes
// nothing.
//
// The definition is only written when rewriting it loses nothing it holds:
// a file without a single section is not a definition (the load fails, and
// the file is left as it was); a file holding a section more than once
// (the load uses the last copy) or a line that looks like a section start
// but is not read as one is used as it is and never written. The reason is
// added to Warnings(); the windows show it nowhere, the command line prints
// it. SetWriteBack(false) keeps the definition from being opened for
// writing at all.
//
// Template (pixels at 96 per inch relative to the band; portrait bands are
// 718 wide): A4 portrait, millimetres, 10 mm margins, Arial 10, data set
// QueryData, page header on every page, nothing printed when empty.
//   PageHeaderBand1 (170): QRLabelFirm 4,3  QRLabelAddr 4,25  QRLabelTelF 4,48
//     QRLabel1 408,5 (Arial 14 bold)  QRLabelConditions 221,68 487x46 wrapped
//     QRSysData2 4,123 149x17 date and time  PageNumberLabel 605,122 105x17
//     "Pag. " and the number, right-justified (both Arial 8)
//     QRPrintableGrid1 0,146 718x23 framed all round  QRLabelCRT 3,150 "Nr CRT" bold
//   DetailBand1 (24): QRPrintableGrid2 0,-1 718x24 framed left, right, bottom;
//     QRExprCRT 2,3 "COUNT"
//   SummaryBand1 (24), on the report only when the definition has totals or
//     a totals caption: QRPrintableGrid3 0,-1 718x24; QRLabelTotal 4,3
// The column captions, data texts and totals that LoadReport lays out belong
// to the form.
//
// Messages ("Probleme - Configurare Raport", "Valoare Incorecta!",
// "Definitie incorecta de raport!", "Nu incape tot", "Interogare
// nereusita!") go through the interaction service.
#include "platform/ui/TForm.h"
#include "platform/components/TGraphics.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class TDataSource;
class TPersistenceManager;
class TQRBand;
class TQRDBCalc;
class TQRExpr;
class TQRLabel;
class TQRPrintable;
class TQRPrintableGrid;
class TQRSysData;
class TQuery;
class TQuickRep;
class TTable;

class TFormCommRep : public TForm {
    Q_OBJECT
public:
    explicit TFormCommRep(TComponent* AOwner = nullptr);
    ~TFormCommRep() override;
    QString ClassName() const override { return QStringLiteral("TFormCommRep"); }

    TQuickRep* QuickRepCommon;
    TQRBand* PageHeaderBand1;
    TQRLabel* QRLabelFirm;
    TQRLabel* QRLabelAddr;
    TQRLabel* QRLabelTelF;
    TQRLabel* QRLabel1;
    TQRLabel* QRLabelConditions;
    TQRSysData* QRSysData2;
    TQRSysData* PageNumberLabel;
    TQRPrintableGrid* QRPrintableGrid1;
    TQRLabel* QRLabelCRT;
    TQRBand* DetailBand1;
    TQRPrintableGrid* QRPrintableGrid2;
    TQRExpr* QRExprCRT;
    TQRBand* SummaryBand1;
    TQRPrintableGrid* QRPrintableGrid3;
    TQRLabel* QRLabelTotal;
    TQuery* QueryData;
    TDataSource* DataSourceQRY;
    TTable* Firm;

    // True when the report is ready to print (QueryData open, columns laid
    // out). ReportName is not used: the title comes from the definition.
    // The definition file's own errors (it cannot be opened or created)
    // propagate; every other failure answers false, after the message of its
    // step where it has one.
    bool LoadReport(const QString& ReportName, const QString& FileName);
    void ShowTitle();
    // Fills the firm labels from Firm.DB ("Field" = key, "Data" = text; the
    // last record of a key wins). Raises what the table raises; the labels
    // keep what was read until then.
    void ReadFirmHeader(const QString& NameKey, const QString& AddrKey, const QString& TelKey);
    void FormCreate();
    // The write-back; runs when the form closes (Close()).
    void FormClose();
    // Asks for every parameter of QueryData by its type; false when the user
    // cancelled or a value was refused (after "Valoare Incorecta!").
    bool AskParameters();
    static QString DisplayName(const QString& Name);
    // Rebuilds the conditions text; run before each production of QuickRepCommon.
    void QuickRepCommonBeforePrint();
    void ReadColumnPositions();
    void BuildColumns();
    // The total made, nullptr when the field has no total template.
    TQRDBCalc* AddColumnTotal(const QString& FieldName, int Top, int Left, int Width, const QString& Mask,
                              TAlignment Alignment);

    // Closes the form: runs FormClose (the write-back).
    void Close();

    const QStringList& ColumnLefts() const { return FColumnLefts; }
    // The total templates (owned by the form), in the order of the fields.
    QList<TQRDBCalc*>& Totals() { return FTotals; }
    // The error that ended the last LoadReport in steps 2 to 12 (shown by
    // no message box), or the reason a file is no definition (after
    // "Probleme - Configurare Raport"); empty when there was none. The
    // command line prints it.
    const QString& LoadError() const { return FLoadError; }
    // False: neither the load nor Close() writes the definition. True at first.
    void SetWriteBack(bool AWriteBack) { FWriteBack = AWriteBack; }
    bool WriteBack() const { return FWriteBack; }
    // Why the definition was left as it was although it would have been
    // written, in the order found.
    const QStringList& Warnings() const { return FWarnings; }

private:
    void CloseManager();

    std::unique_ptr<TPersistenceManager> FManager;
    QString FFileName;
    QStringList FColumnLefts; // left edge of each column as decimal text, pixels
    // What BuildColumns placed for one column, and where, at the grid's own
    // width; before each production the pieces are moved with the grid's
    // lines, which stretch to the printed width.
    struct TPlacedColumn {
        QList<TQRPrintable*> Pieces; // caption, data text, total
        int Left = 0, Width = 0;     // pixels at the grid's own width
    };
    QList<TPlacedColumn> FPlaced;
    void FollowTheGridLines();
    QList<TQRDBCalc*> FTotals; // total templates from the "Summ" sections, owned by the form
    bool FLoaded = false;      // the load reached the prompting: closing writes back
    bool FClosed = false;
    bool FWriteBack = true;
    QString FLoadError;
    QString FKeepFile; // why the definition must not be rewritten; empty: it may
    QStringList FWarnings;
};

// The runner form in use, set and cleared by the flow that creates it.
extern QPointer<TFormCommRep> FormCommRep;
