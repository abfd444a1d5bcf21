/*
 * Turns a stored report definition into a laid-out report and, on closing, writes the definition
 * back. The constructor builds an empty template of bands, grids and labels. LoadReport then fills
 * it from the sections of the file, runs the query once to learn its fields, asks for parameter
 * values, runs it again where needed and places a caption, a data text and possibly a total per
 * field. Before each production the conditions text is rebuilt and the placed pieces are moved to
 * the stretched grid lines. FKeepFile, FWriteBack and FLoaded together decide whether the file may
 * be rewritten.
 */
#include "runner/KV_CommRep.h"

#include "runner/ColumnPlan.h"
#include "runner/Datedlg.h"
#include "runner/ParamText.h"

#include "platform/components/Exception.h"
#include "platform/components/TComponentStream.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDbClasses.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TInteraction.h"
#include "storage/TPersistenceManager.h"

#include <algorithm>
#include <climits>
#include <tuple>

QPointer<TFormCommRep> FormCommRep;

namespace {

// The raw pointer is not a leak: Owner deletes the component, so callers keep the result without
// freeing it.
template <class T>
T* Make(TComponent* Owner, const char* Name)
{
    auto* C = new T(Owner);
    C->SetName(QLatin1String(Name));
    return C;
}

// Owner and Band play different parts: Owner frees the component, Band is where it prints. Left
// and Top are therefore pixels within the band.
template <class T>
T* Place(TComponent* Owner, TQRBand* Band, const char* Name, int Left, int Top)
{
    T* P = Make<T>(Owner, Name);
    P->SetParent(Band);
    P->Left = Left;
    P->Top = Top;
    return P;
}

TFont Arial(int Size, TFontStyles Style = 0)
{
    TFont F;
    F.Name = QStringLiteral("Arial");
    F.Size = Size;
    F.Color = clBlack;
    F.Style = Style;
    return F;
}

// A component read from a section, owned by the runner only while its
// settings are taken over (the "Summ" templates are kept by FTotals).
template <class T>
std::unique_ptr<T> Take(TComponent* Read, const QString& Section)
{
    // Holder owns the component until the cast has succeeded, so a section of the wrong class is
    // freed when the exception leaves. Read may be null; the cast then fails too and the message
    // says "nothing".
    std::unique_ptr<TComponent> Holder(Read);
    auto* Typed = dynamic_cast<T*>(Read);
    if (!Typed)
        throw EReadError(QStringLiteral("Section '%1' holds a %2").arg(Section, Read ? Read->ClassName() : QStringLiteral("nothing")));
    // Ownership passes from the untyped to the typed pointer without a gap in which both would
    // delete the object.
    Holder.release();
    return std::unique_ptr<T>(Typed);
}

// Why rewriting the definition that M read would lose something it holds;
// empty when nothing would be lost.
QString KeepFileReason(const TPersistenceManager& M, const QString& FileName)
{
    // An empty file may be written, since there is nothing in it to lose. A file with content but
    // no section gets a reason, which keeps it from being rewritten.
    if (M.Holders().isEmpty())
        return M.WasEmpty() ? QString()
                            : QStringLiteral("'%1' holds no report definition section: the file is left as it was").arg(FileName);
    if (!M.DuplicateNames().isEmpty()) {
        const QStringList& Names = M.DuplicateNames();
        return QStringLiteral("'%1' holds %2 '%3' more than once: the last copy is used, and the file is left as it was")
            .arg(FileName, Names.size() == 1 ? QStringLiteral("the section") : QStringLiteral("the sections"),
                 Names.join(QStringLiteral("', '")));
    }
    // The manager reports a line number above 0 when it met such a line; 0 lets the check pass.
    if (M.StrayStartLine() > 0)
        return QStringLiteral("'%1', line %2 looks like a section start but is not one: the file is left as it was")
            .arg(FileName, QString::number(M.StrayStartLine()));
    return QString();
}

bool IsStringField(TFieldType T) { return T == ftString || T == ftFixedChar || T == ftWideString; }
// TCurrencyField is a float field as well.
bool IsFloatField(TFieldType T) { return T == ftFloat || T == ftCurrency; }

// Copies the column lines, stretch and width of a saved grid.
void TakeGrid(TQRPrintableGrid& To, const TQRPrintableGrid& From)
{
    // Stretching is switched on whatever the saved grid had, and FollowTheGridLines relies on it
    // to scale the columns. The height and position stay those of the template.
    To.SetColLines(From.ColLines());
    To.StretchGrid = true;
    To.Width = From.Width;
}

// The Text of the edit box stored as the totals caption, whatever class
// stands for it.
QString EditText(const TComponent& Edit)
{
    // Going through the streamed properties avoids a cast to an edit box class. A missing Text
    // property, or one that is not a string, gives an empty caption rather than an error.
    const TStreamObject Object = TComponentStream::ToObject(Edit);
    const TStreamProperty* Text = Object.FindProperty(QStringLiteral("Text"));
    return Text && Text->Value.IsString() ? Text->Value.Text : QString();
}

QString ValueText(const QVariant& V)
{
    const TFormatSettings& F = FormatSettings();
    // A parameter without a value has to leave here, before the switch, or it would be printed as
    // a default such as "False" or 0.
    if (V.isNull())
        return QString();
    // Numbers and dates follow the shared format settings. Integer parameters, stored as qint64 by
    // AskParameters, and strings take the default branch, so 1500 prints as "1500" without
    // separators.
    switch (V.typeId()) {
    case QMetaType::Bool:
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToText(V.toDouble(), F.DecimalSeparator);
    case QMetaType::QDate:
        return DateTimeToText(QDateTime(V.toDate(), QTime(0, 0)), F.ShortDateFormat, F.LongTimeFormat);
    case QMetaType::QDateTime:
        return DateTimeToText(V.toDateTime(), F.ShortDateFormat, F.LongTimeFormat);
    default:
        return V.toString();
    }
}

} // namespace

// Builds the template in dependency order: the query before the data source and report that point
// to it, and each band before the pieces placed on it. Everything is owned by the form. No
// definition is read here; LoadReport changes these components later.
TFormCommRep::TFormCommRep(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormCommRep"));

    QueryData = Make<TQuery>(this, "QueryData");
    QueryData->SetDatabaseName(QStringLiteral("CustomRepDB"));
    // The report lays out its first pages while the rest of the rows come.
    QueryData->SetPrefetch(true);
    DataSourceQRY = Make<TDataSource>(this, "DataSourceQRY");
    DataSourceQRY->SetDataSet(QueryData);
    Firm = Make<TTable>(this, "Firm");
    Firm->SetDatabaseName(QStringLiteral("CustomRepDB"));
    Firm->SetTableName(QStringLiteral("Firm.DB"));
    // Persistent fields: the firm table is read through these two only.
    for (auto [Name, Field, Size] : {std::tuple{"FirmField", "Field", 10}, std::tuple{"FirmData", "Data", 40}}) {
        auto* F = Make<TStringField>(this, Name);
        F->SetFieldName(QLatin1String(Field));
        F->SetSize(Size);
        F->SetDataSet(Firm);
    }

    QuickRepCommon = Make<TQuickRep>(this, "QuickRepCommon");
    QuickRepCommon->DataSet = QueryData;
    QuickRepCommon->Units = TQRUnit::MM;
    QuickRepCommon->Page.SetPaperSize(TQRPaperSize::A4);
    QuickRepCommon->Page.SetOrientation(poPortrait);
    // Margins are in tenths of a millimetre, so 100 is 10 mm. A4 portrait is 210 mm wide, which
    // leaves 190 mm, or 718 pixels at 96 per inch: the width given to the three grids below.
    QuickRepCommon->Page.TopMarginTenths = QuickRepCommon->Page.BottomMarginTenths = 100;
    QuickRepCommon->Page.LeftMarginTenths = QuickRepCommon->Page.RightMarginTenths = 100;
    QuickRepCommon->Page.Columns = 1;
    QuickRepCommon->Font = Arial(10);
    QuickRepCommon->Options = FirstPageHeader;
    QuickRepCommon->PrintIfEmpty = false;
    // The hook discards the report's own arguments and cannot cancel printing; it only refreshes
    // the conditions text and the column positions.
    QuickRepCommon->BeforePrint = [this](TQuickRep&, bool&) { QuickRepCommonBeforePrint(); };

    PageHeaderBand1 = Make<TQRBand>(this, "PageHeaderBand1");
    PageHeaderBand1->BandType = rbPageHeader;
    PageHeaderBand1->Height = 170;
    PageHeaderBand1->SetParentReport(QuickRepCommon);

    QRLabelFirm = Place<TQRLabel>(this, PageHeaderBand1, "QRLabelFirm", 4, 3);
    QRLabelAddr = Place<TQRLabel>(this, PageHeaderBand1, "QRLabelAddr", 4, 25);
    QRLabelTelF = Place<TQRLabel>(this, PageHeaderBand1, "QRLabelTelF", 4, 48);
    for (TQRLabel* L : {QRLabelFirm, QRLabelAddr, QRLabelTelF})
        L->AutoSize = true;
    QRLabel1 = Place<TQRLabel>(this, PageHeaderBand1, "QRLabel1", 408, 5);
    QRLabel1->AutoSize = true;
    QRLabel1->SetFont(Arial(14, fsBold));
    QRLabelConditions = Place<TQRLabel>(this, PageHeaderBand1, "QRLabelConditions", 221, 68);
    QRLabelConditions->AutoSize = false;
    QRLabelConditions->WordWrap = true;
    QRLabelConditions->Width = 487;
    QRLabelConditions->Height = 46;
    QRSysData2 = Place<TQRSysData>(this, PageHeaderBand1, "QRSysData2", 4, 123);
    QRSysData2->Data = qrsDateTime;
    QRSysData2->Width = 149;
    QRSysData2->Height = 17;
    QRSysData2->SetFont(Arial(8));
    PageNumberLabel = Place<TQRSysData>(this, PageHeaderBand1, "PageNumberLabel", 605, 122);
    PageNumberLabel->Data = qrsPageNumber;
    PageNumberLabel->Text = QStringLiteral("Pag. ");
    PageNumberLabel->Alignment = taRightJustify;
    PageNumberLabel->Width = 105;
    PageNumberLabel->Height = 17;
    PageNumberLabel->SetFont(Arial(8));
    QRPrintableGrid1 = Place<TQRPrintableGrid>(this, PageHeaderBand1, "QRPrintableGrid1", 0, 146);
    QRPrintableGrid1->Width = 718;
    QRPrintableGrid1->Height = 23;
    QRLabelCRT = Place<TQRLabel>(this, PageHeaderBand1, "QRLabelCRT", 3, 150);
    QRLabelCRT->AutoSize = true;
    QRLabelCRT->Caption = QStringLiteral("Nr CRT");
    QRLabelCRT->SetFont(Arial(10, fsBold));

    DetailBand1 = Make<TQRBand>(this, "DetailBand1");
    DetailBand1->BandType = rbDetail;
    DetailBand1->Height = 24;
    DetailBand1->SetParentReport(QuickRepCommon);
    // The grid starts one pixel above the band and draws no top line, so a row uses the bottom
    // line of what is printed above it instead of doubling it.
    QRPrintableGrid2 = Place<TQRPrintableGrid>(this, DetailBand1, "QRPrintableGrid2", 0, -1);
    QRPrintableGrid2->Width = 718;
    QRPrintableGrid2->Height = 24;
    QRPrintableGrid2->Margins.DrawTop = false;
    QRExprCRT = Place<TQRExpr>(this, DetailBand1, "QRExprCRT", 2, 3);
    QRExprCRT->AutoSize = true;
    // Counts the rows printed so far, which numbers the lines under the "Nr CRT" caption.
    QRExprCRT->Expression = QStringLiteral("COUNT");

    SummaryBand1 = Make<TQRBand>(this, "SummaryBand1");
    SummaryBand1->BandType = rbSummary;
    SummaryBand1->Height = 24;
    SummaryBand1->SetParentReport(QuickRepCommon);
    QRPrintableGrid3 = Place<TQRPrintableGrid>(this, SummaryBand1, "QRPrintableGrid3", 0, -1);
    QRPrintableGrid3->Width = 718;
    QRPrintableGrid3->Height = 24;
    QRPrintableGrid3->Margins.DrawTop = false;
    // The summary grid keeps a single column: LoadReport passes saved column lines to the header
    // and detail grids only.
    QRPrintableGrid3->ColsNo = 1;
    QRLabelTotal = Place<TQRLabel>(this, SummaryBand1, "QRLabelTotal", 4, 3);
    QRLabelTotal->AutoSize = true;

    // Both handlers are set before DoCreate, so that the creation event already finds FormCreate.
    OnCreate = [this](TForm&) { FormCreate(); };
    OnClose = [this](TForm&, TCloseAction&) { Close(); };
    DoCreate();
}

// The components go with the form (it owns them); the manager of a load
// that ended early writes nothing.
TFormCommRep::~TFormCommRep()
{
    // The report lets go of the query before the query is closed, so it holds no data set that is
    // shutting down.
    QuickRepCommon->DataSet = nullptr;
    if (QueryData->Active())
        QueryData->Close();
}

void TFormCommRep::FormCreate()
{
    // ReadColumnPositions and BuildColumns append to these lists, so they have to start empty.
    FColumnLefts.clear();
    FPlaced.clear();
}

// The leading "::" picks the free function; without it the member would call itself without end.
QString TFormCommRep::DisplayName(const QString& Name) { return ::DisplayName(Name); }

// Ends the use of the definition file. Only Close on the manager writes; dropping it does not. The
// write is skipped when write-back is off or when FKeepFile holds a reason, but the manager is
// released in every case.
void TFormCommRep::CloseManager()
{
    if (FManager && FWriteBack && FKeepFile.isEmpty())
        FManager->Close();
    FManager.reset();
}

// Works in two stages. Up to the title, an exception drops the manager unwritten, is kept in
// FLoadError and gives false without a message. From the prompting on, FLoaded is set and the
// manager is ended through CloseManager, so Close() may write the definition later. The manager
// itself is created outside the try blocks, which is why its exceptions reach the caller.
bool TFormCommRep::LoadReport(const QString& /*ReportName*/, const QString& FileName)
{
    FLoadError.clear();
    // 1. The definition file; its errors go to the caller.
    FFileName = FileName;
    // The real classes, so that no generic stand-in takes their place.
    RegisterReportClasses();
    RegisterDbClasses();
    FManager = std::make_unique<TPersistenceManager>(FileName);
    FKeepFile = KeepFileReason(*FManager, FileName);
    // A file that is no definition fails the load below; the others are
    // used as they are, and the reason they stay so is said.
    if (!FKeepFile.isEmpty() && !FManager->Holders().isEmpty())
        FWarnings.append(FKeepFile);

    try {
        // 2. Orientation and title.
        TComponent* Read = nullptr;
        // This section is optional: without it the template's portrait orientation stays. Only
        // orientation and title are taken, so a saved paper size or margin has no effect.
        if (FManager->GetObject(QStringLiteral("TheReport"), Read)) {
            auto Report = Take<TQuickRep>(Read, QStringLiteral("TheReport"));
            QuickRepCommon->Page.SetOrientation(Report->Page.Orientation());
            QuickRepCommon->ReportTitle = Report->ReportTitle;
        }

        // 3. The query is the one section a report cannot do without.
        Read = nullptr;
        if (!FManager->GetObject(QStringLiteral("TheQuery"), Read)) {
            // The two failures are told apart here: a file with sections but no query leaves
            // FLoadError empty, and the user sees only the message.
            if (FManager->Holders().isEmpty())
                FLoadError = QStringLiteral("'%1' holds no report definition section").arg(FileName);
            CloseManager();
            ShowMessage(QStringLiteral("Probleme - Configurare Raport"));
            return false;
        }
        auto Query = Take<TQuery>(Read, QStringLiteral("TheQuery"));

        // 4. Statement, then the stored types and values by name.
        QueryData->Close();
        QueryData->ClearSQL();
        QueryData->Params().Clear();
        QueryData->SetSQL(Query->SQL());
        QueryData->SetParams(Query->Params());
        Query.reset();

        // 5, 6. The column lines of the header and detail grids.
        Read = nullptr;
        // Read is set to null before each call so that a pointer from an earlier section, already
        // freed, cannot be taken for a new one. The taken grid lives until the end of the TakeGrid
        // call, long enough to be copied.
        if (FManager->GetObject(QStringLiteral("TheGridHeader"), Read))
            TakeGrid(*QRPrintableGrid1, *Take<TQRPrintableGrid>(Read, QStringLiteral("TheGridHeader")));
        Read = nullptr;
        if (FManager->GetObject(QStringLiteral("TheGridDetail"), Read))
            TakeGrid(*QRPrintableGrid2, *Take<TQRPrintableGrid>(Read, QStringLiteral("TheGridDetail")));

        // 7. The totals caption: the Text of an edit box.
        bool SummaryWanted = false;
        Read = nullptr;
        if (FManager->GetObject(QStringLiteral("TheSummaryDescr"), Read)) {
            // The class is compared by name because the edit box may be represented by another C++
            // class, so Take with its cast would not do.
            std::unique_ptr<TComponent> Edit(Read);
            if (!Edit || Edit->ClassName() != QLatin1String("TEdit"))
                throw EReadError(QStringLiteral("Section 'TheSummaryDescr' holds a %1")
                                     .arg(Edit ? Edit->ClassName() : QStringLiteral("nothing")));
            QRLabelTotal->Caption = EditText(*Edit);
            SummaryWanted = true;
        } else {
            QRLabelTotal->Caption.clear();
        }

        // 8. Run with the stored values so that the fields are known.
        qDeleteAll(FTotals);
        FTotals.clear();
        // This run happens before any prompt, since the field names are needed to look for the
        // "Summ" sections. A statement that fails with its stored values therefore ends the load
        // here.
        if (!QueryData->Active())
            QueryData->Open();

        // 9. One total template per field that has a "Summ" section.
        for (int I = 0; I < QueryData->FieldCount(); ++I) {
            // A field named "Valoare" is looked up as "SummValoare". Fields without such a section
            // are skipped and get no total.
            const QString Field = QueryData->Fields()[I]->FieldName();
            const QString Section = QStringLiteral("Summ") + Field;
            Read = nullptr;
            if (!FManager->GetObject(Section, Read))
                continue;
            auto Calc = Take<TQRDBCalc>(Read, Section);
            // The form becomes owner before the smart pointer lets go. If the insertion throws,
            // the smart pointer still frees the object.
            InsertComponent(Calc.get());
            TQRDBCalc* Template = Calc.release();
            FTotals.append(Template);
            Template->DataSource = DataSourceQRY;
            Template->SetDataField(Field);
            Template->Expression = QStringLiteral("SUM");
            SummaryWanted = true;
        }

        // 10. The summary band is on the report only when wanted.
        SummaryBand1->SetParentReport(SummaryWanted ? QuickRepCommon : nullptr);

        // 11. The firm header is a nicety: a missing Firm.DB does not stop the report.
        try {
            // The three keys are matched against the "Field" column. After a failure the labels
            // keep whatever was read, and the load goes on.
            ReadFirmHeader(QStringLiteral("Denumire"), QStringLiteral("Adresa"), QStringLiteral("TelefonFax"));
        } catch (const std::exception&) {
        }

        // 12.
        ShowTitle();
    } catch (const std::exception& E) {
        // A bad section or statement: nothing is said, and nothing is
        // written (the manager is dropped without Close).
        FLoadError = ExceptionMessage(E);
        // The query may have been opened in step 8 before a later step failed, so it is closed
        // here to leave no half-loaded data behind.
        if (QueryData->Active())
            QueryData->Close();
        FManager.reset();
        return false;
    }

    // 13. From here on, closing the runner writes the definition back.
    FLoaded = true;
    // A refusal after this point still leaves FLoaded set, so a later Close() goes through the
    // write-back checks although no columns were built.
    if (!AskParameters()) {
        CloseManager();
        return false;
    }

    // 14. Run with the values entered and lay the columns out.
    try {
        TCursorGuard Busy;
        // Without parameters the run of step 8 is the same run: it is kept
        // rather than made again (a long sort would be paid twice).
        if (QueryData->ParamCount() > 0 || !QueryData->Active()) {
            // The query has to be closed first: an open one would keep the rows fetched with the
            // stored values.
            QueryData->Close();
            QueryData->Open();
        } else {
            // The kept run is put back on its first row. A report with no parameters thus runs its
            // statement once, one with a single parameter twice.
            QueryData->First();
        }
        // The positions come first because BuildColumns takes each column's place from
        // FColumnLefts. Too few lines for the fields raises an exception, which ends in the same
        // message as a failed query.
        ReadColumnPositions();
        BuildColumns();
    } catch (const std::exception& E) {
        FLoadError = ExceptionMessage(E);
        QueryData->Close();
        ShowMessage(QStringLiteral("Interogare nereusita!"));
        CloseManager();
        return false;
    }

    // 15.
    CloseManager();
    return true;
}

// Shows the title taken over from the definition, so it has to run after step 2 of LoadReport.
void TFormCommRep::ShowTitle() { QRLabel1->Caption = QuickRepCommon->ReportTitle; }

void TFormCommRep::ReadFirmHeader(const QString& NameKey, const QString& AddrKey, const QString& TelKey)
{
    QRLabelFirm->Caption.clear();
    QRLabelAddr->Caption.clear();
    QRLabelTelF->Caption.clear();
    // Closes the table on every way out, including an exception from Open or FieldByName. It is
    // declared before Open for that reason.
    struct TCloser {
        TTable* T;
        ~TCloser() { T->Close(); }
    } Closer{Firm};
    Firm->Open();
    Firm->First();
    // The fields are looked up once; inside the loop they give the values of the current record
    // after each Next.
    TField* Key = Firm->FieldByName(QStringLiteral("Field"));
    TField* Data = Firm->FieldByName(QStringLiteral("Data"));
    while (!Firm->Eof()) {
        const QString K = Key->AsString();
        // The tests are independent rather than chained, so one record could fill more than one
        // label if two keys were the same.
        if (K == NameKey)
            QRLabelFirm->Caption = Data->AsString();
        if (K == AddrKey)
            QRLabelAddr->Caption = Data->AsString();
        if (K == TelKey)
            QRLabelTelF->Caption = Data->AsString();
        Firm->Next();
    }
}

// Values are stored as they are entered, not at the end: if the user cancels at the third
// parameter, the first two already hold their new values. Conversion errors from the branches all
// end in the one catch at the bottom of the loop.
bool TFormCommRep::AskParameters()
{
    TParams& Params = QueryData->Params();
    for (int I = 0; I < Params.Count(); ++I) {
        TParam& P = Params[I];
        const QString Name = P.Name();
        try {
            switch (P.DataType()) {
            case ftString:
            case ftSmallint:
            case ftInteger:
            case ftFloat:
            case ftBoolean: {
                // The prompt starts empty on purpose of this declaration: a stored value is not
                // offered to the user.
                QString Text;
                if (!InputQuery(QStringLiteral("Completati:"), DisplayName(Name), Text))
                    return false;
                if (P.DataType() == ftString) {
                    P.SetValue(Text);
                } else if (P.DataType() == ftFloat) {
                    P.SetValue(TextToFloat(Text, FormatSettings().DecimalSeparator));
                } else if (P.DataType() == ftBoolean) {
                    bool Value = false;
                    if (!TextToBoolean(Text, Value))
                        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(Text));
                    P.SetValue(Value);
                } else {
                    // Both integer types end as ftInteger, and the type is set before the value. A
                    // small-integer parameter answered with 40000, beyond 16 bits, is thus kept as
                    // 40000.
                    const qint32 Value = TextToInteger(Text);
                    P.SetDataType(ftInteger);
                    P.SetValue(qint64(Value));
                }
                break;
            }
            case ftDate:
                // A date parameter with exactly this name is never asked for. It gets the current
                // date and time, whereas a date from the dialog comes back at midnight.
                if (Name == QLatin1String("TODAY")) {
                    P.SetValue(QDateTime::currentDateTime());
                } else {
                    QDateTime Date = QDateTime::currentDateTime();
                    if (!SelectDate(this, Date, QStringLiteral("Completati ") + DisplayName(Name)))
                        return false;
                    P.SetValue(Date);
                }
                break;
            default:
                // The exception is caught just below in this method, so the user sees this message
                // and then "Valoare Incorecta!".
                ShowMessage(QStringLiteral("Definitie incorecta de raport!"));
                throw EConvertError(QStringLiteral("Parameter '%1' has a type the runner cannot ask for").arg(Name));
            }
        } catch (const Exception&) {
            ShowMessage(QStringLiteral("Valoare Incorecta!"));
            return false;
        }
    }
    return true;
}

void TFormCommRep::QuickRepCommonBeforePrint()
{
    // The pairs are rebuilt from the current parameter values in statement order, so a second
    // preview does not add to the text of the first.
    QList<QPair<QString, QString>> Entries;
    const TParams& Params = QueryData->Params();
    for (int I = 0; I < Params.Count(); ++I)
        Entries.append({Params[I].Name(), ValueText(Params[I].Value())});
    QRLabelConditions->Caption = ConditionsText(Entries);
    FollowTheGridLines();
}

// Positions are computed from FPlaced, not from where the pieces are now, so repeated productions
// do not add up. Take lines at 50 and 150, stored as left 55 and width 90: at a scale of 1.5 the
// lines move to 75 and 225, and the pieces get left 80 and width 140. The 5 pixel gaps are not
// scaled.
void TFormCommRep::FollowTheGridLines()
{
    // The grids stretch to the printed width, their lines scaled with it:
    // when printing gives the report other margins than the design's, the
    // columns keep to their lines instead of to the design's pixels.
    const int GridWidth = QRPrintableGrid1->Width;
    // The scale stays 1.0 for a grid that does not stretch, and for a width of 0 or less, which
    // could not serve as divisor.
    const double Scale = QRPrintableGrid1->StretchGrid && GridWidth > 0
                             ? (QuickRepCommon->PrintableWidth() - QRPrintableGrid1->Left) / GridWidth
                             : 1.0;
    for (const TPlacedColumn& Column : std::as_const(FPlaced)) {
        // Each column starts 5 pixels right of its line and ends 5 pixels
        // left of the next one (or 5 short of the grid's right edge).
        const qint64 Line = qint64(Column.Left) - 5;
        const qint64 End = qint64(Column.Left) + Column.Width + 5;
        const qint64 Left = qRound64(double(Line) * Scale) + 5;
        const qint64 Width = qRound64(double(End) * Scale) - 5 - Left;
        for (TQRPrintable* Piece : Column.Pieces) {
            // The sums are made in 64 bits, as stored positions may lie near the limits of an int;
            // clamping keeps the cast within range.
            Piece->Left = int(std::clamp<qint64>(Left, INT_MIN, INT_MAX));
            Piece->Width = int(std::clamp<qint64>(Width, INT_MIN, INT_MAX));
        }
    }
}

// Appends to FColumnLefts without clearing it, so the list must be empty beforehand. Leftover
// entries would stay at the front, where BuildColumns looks for column 0.
void TFormCommRep::ReadColumnPositions()
{
    QList<int> Lines;
    for (int I = 0; I < QRPrintableGrid1->ColLineCount(); ++I)
        Lines.append(QRPrintableGrid1->ColLinePosition(I));
    FColumnLefts.append(ColumnLeftsFromLines(Lines));
}

void TFormCommRep::BuildColumns()
{
    // The format settings are shared: ValueText reads the same pattern, so dates in the conditions
    // text also print as day/month/year.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    // True only when LoadReport left SummaryBand1 on the report, that is, when a totals caption or
    // a "Summ" section was found.
    const bool HasSummary = QuickRepCommon->HasBand(rbSummary);
    const int N = QueryData->FieldCount();
    for (int I = 0; I < N; ++I) {
        TField* Field = QueryData->Fields()[I];
        // With lines at 50 and 150, two fields and a grid 718 wide, the columns start at 55 and
        // 155 and are 90 and 553 wide: the last one is measured to the grid's edge, not to a line.
        const TColumnSpan Span = ColumnSpan(FColumnLefts, I, N, QRPrintableGrid1->Width);
        if (Span.Width < 0) {
            ShowMessage(QStringLiteral("Nu incape tot"));
            return;
        }
        auto* Caption = new TQRLabel(this);
        Caption->SetParent(PageHeaderBand1);
        TFont Bold = QuickRepCommon->Font;
        // Bold is added to the report font's own styles, so italic or underline is kept.
        Bold.Style |= fsBold;
        Caption->SetFont(Bold);
        Caption->AutoSize = false;
        Caption->Caption = DisplayName(Field->FieldName());
        Caption->Top = QRLabelCRT->Top;
        Caption->Width = Span.Width;
        Caption->Left = Span.Left;

        // The mask serves both the data text and the total of the column, so their decimals line
        // up. Integer fields get no mask.
        const QString Mask = IsFloatField(Field->DataType()) ? QStringLiteral("#,##0.00") : QString();
        const TAlignment Alignment = IsStringField(Field->DataType()) ? taLeftJustify : taRightJustify;

        TPlacedColumn Placed;
        Placed.Left = Span.Left;
        Placed.Width = Span.Width;
        Placed.Pieces.append(Caption);
        if (HasSummary) {
            // The result is null for a field without a template; it must not enter Pieces, since
            // FollowTheGridLines uses each entry unchecked.
            if (TQRDBCalc* Total = AddColumnTotal(Field->FieldName(), QRLabelTotal->Top, Caption->Left, Caption->Width, Mask, Alignment))
                Placed.Pieces.append(Total);
        }

        // The text is tied to the query by field name, so one component on the detail band serves
        // all rows.
        auto* Text = new TQRDBText(this);
        Text->SetParent(DetailBand1);
        Text->DataSet = QueryData;
        Text->DataField = Field->FieldName();
        Text->Mask = Mask;
        Text->Alignment = Alignment;
        Text->AutoSize = false;
        Text->Top = QRExprCRT->Top;
        Text->Width = Span.Width;
        Text->Left = Span.Left;
        Placed.Pieces.append(Text);
        // Recorded only once all pieces of the column exist, at the unstretched position that
        // FollowTheGridLines starts from.
        FPlaced.append(Placed);
    }
}

// Finds the template whose data field has this name and makes a new total from it. Only the data
// source and field come from the template; place, mask and alignment come from the caller, so the
// total matches its column.
TQRDBCalc* TFormCommRep::AddColumnTotal(const QString& FieldName, int Top, int Left, int Width, const QString& Mask,
                                        TAlignment Alignment)
{
    TQRDBCalc* Template = nullptr;
    for (TQRDBCalc* T : FTotals)
        if (T->DataField() == FieldName) {
            Template = T;
            break;
        }
    if (!Template)
        return nullptr;
    auto* Total = new TQRDBCalc(this);
    Total->SetParent(SummaryBand1);
    Total->DataSource = Template->DataSource;
    Total->SetDataField(Template->DataField());
    // The field is named inside the expression: for "Valoare" it becomes "SUM(Valoare)", while the
    // template itself holds just "SUM".
    Total->Expression = QStringLiteral("SUM(") + Template->DataField() + QLatin1Char(')');
    Total->AutoSize = false;
    Total->Top = Top;
    Total->Left = Left;
    Total->Width = Width;
    Total->PrintMask = Mask;
    Total->Alignment = Alignment;
    Total->BringToFront();
    return Total;
}

void TFormCommRep::Close()
{
    // The form's OnClose handler and direct callers both come through here; the flag lets the
    // write-back run once.
    if (!FClosed)
        FormClose();
}

void TFormCommRep::FormClose()
{
    // Set before the work, so an exception while writing does not make a later Close() try again.
    FClosed = true;
    if (FLoaded && FWriteBack && FKeepFile.isEmpty()) {
        // LoadReport has already released its manager, so a new one is opened. FKeepFile must be
        // empty from the load as well: a reason found then is enough to skip this step.
        FManager = std::make_unique<TPersistenceManager>(FFileName);
        // The file is read again: what it holds now decides.
        FKeepFile = KeepFileReason(*FManager, FFileName);
        if (FKeepFile.isEmpty()) {
            // The objects are the live components, so changes made to the report, query or grids
            // since loading are what goes into the sections.
            FManager->PutObject(QStringLiteral("TheReport"), *QuickRepCommon);
            FManager->PutObject(QStringLiteral("TheQuery"), *QueryData);
            FManager->PutObject(QStringLiteral("TheGridHeader"), *QRPrintableGrid1);
            FManager->PutObject(QStringLiteral("TheGridDetail"), *QRPrintableGrid2);
        } else {
            FWarnings.append(FKeepFile);
        }
        // Writes only if the second check left FKeepFile empty; otherwise the new manager is
        // dropped with nothing put into it.
        CloseManager();
    }
    FColumnLefts.clear();
}
