/*
 * Lets a user put together a tabular report from a catalogue of categories and fields, and test,
 * preview or save it. The chosen columns are rows of a template table, the joins are texts in
 * ListBox1, and the conditions sit in three sequences that share one index. BuildQuery turns all
 * of these into the SELECT of QueryTest, the column lines of the print grid and the lists on the
 * page tab. Test, preview and save call it first; the last two then pass through WriteDefinition,
 * which streams the report, query and grid to a file. OpenCatalogue must have connected the
 * database before any of this, as it also empties the template table and opens the catalogue
 * queries. FChanged, set when a template row is posted and cleared by a save, decides whether
 * closing asks a question.
 */
#include "designer/KV_RptDldr.h"

#include "designer/KV_About.h"
#include "designer/KV_Cond.h"

#include "printing/Qprndlg.h"
#include "runner/KV_CommRep.h"
#include "storage/KV_SelectR.h"
#include "storage/TPersistenceManager.h"

#include "platform/components/Exception.h"
#include "platform/components/TGenericComponent.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"
#include "platform/dbctrls/TDBEditLink.h"
#include "platform/dbctrls/TDBGridModel.h"
#include "platform/registry/AddOnKeyPath.h"
#include "platform/registry/TRegistry.h"
#include "platform/report/TQRCustomBand.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TInteraction.h"
#include "platform/ui/TOpenDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <optional>

// Empty until ShowReportDesigner fills it. It must be set before a TFormRepBldr is constructed,
// because start-up already reads the catalogue folder under this key.
QString DesignerKeyPath;
const QString DesignerVersion = QStringLiteral("2.3");
const QString DesignerRelease = QStringLiteral("1");
const QString DesignerBuild = QStringLiteral("1");

namespace {

// FormCreate reads this registry value and BitBtnDBSelClick writes it. The spelling is part of the
// stored data: change a letter and folders already stored under it are no longer found.
const QString CatalogueValue = QStringLiteral("Database Lovation");
// FillCategoryBoxes and BuildQuery spell the same file name inside their SQL text, so a new name
// has to be entered there too.
const QString TemplateTableName = QStringLiteral("KVL_CST_TPL.DB");
// Shown in place of the column list once a template row is posted, until BuildQuery fills the list
// again; StaleTotals does the same for the list of columns that can be totalled.
const QString StaleNotice = QStringLiteral("Verificati Corectitudinea prin TEST INTEROGARE!");
const QString StaleTotals = QStringLiteral("TESTATI!");
const QString Indent = QStringLiteral("   ");
const QString AndLine = QStringLiteral("AND ");

// The Qt parent owns the button, as it does the widgets of the other Make functions, so callers
// keep a plain pointer and do not delete it. Without AGlyph no icon is set.
QPushButton* MakeButton(QWidget* AParent, const char* AName, const QString& AText, const QRect& AGeometry,
                        std::optional<QStyle::StandardPixmap> AGlyph = std::nullopt)
{
    auto* Button = new QPushButton(AText, AParent);
    Button->setObjectName(QLatin1String(AName));
    if (AGlyph)
        Button->setIcon(QApplication::style()->standardIcon(*AGlyph));
    Button->setGeometry(AGeometry);
    return Button;
}

QGroupBox* MakeGroup(QWidget* AParent, const char* AName, const QString& ATitle, const QRect& AGeometry)
{
    auto* Group = new QGroupBox(ATitle, AParent);
    Group->setObjectName(QLatin1String(AName));
    Group->setGeometry(AGeometry);
    return Group;
}

QLabel* MakeLabel(QWidget* AParent, const char* AName, const QString& AText, const QRect& AGeometry)
{
    auto* Label = new QLabel(AText, AParent);
    Label->setObjectName(QLatin1String(AName));
    Label->setGeometry(AGeometry);
    return Label;
}

QTableView* MakeGrid(QWidget* AParent, const char* AName, const QRect& AGeometry)
{
    auto* Grid = new QTableView(AParent);
    Grid->setObjectName(QLatin1String(AName));
    Grid->setGeometry(AGeometry);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(17);
    Grid->horizontalHeader()->setHighlightSections(false);
    return Grid;
}

QListWidget* MakeList(QWidget* AParent, const char* AName, const QRect& AGeometry)
{
    auto* List = new QListWidget(AParent);
    List->setObjectName(QLatin1String(AName));
    List->setGeometry(AGeometry);
    return List;
}

QComboBox* MakeCombo(QWidget* AParent, const char* AName, const QRect& AGeometry)
{
    auto* Combo = new QComboBox(AParent);
    Combo->setObjectName(QLatin1String(AName));
    Combo->setGeometry(AGeometry);
    Combo->setEditable(true);
    // NoInsert keeps typed text out of the item list when Enter is pressed. CheckRelations counts
    // the items of SrcTableDesc1 as categories, so a stray entry would raise the number of joins
    // it asks for.
    Combo->setInsertPolicy(QComboBox::NoInsert);
    return Combo;
}

// Red, bold italic: the labels and buttons of the link area.
void MakeEmphasised(QWidget* AWidget)
{
    QFont F = AWidget->font();
    F.setBold(true);
    F.setItalic(true);
    AWidget->setFont(F);
    AWidget->setStyleSheet(QStringLiteral("color: red;"));
}

TStringField* MakeStringField(TComponent* AOwner, const char* AName, const char* AFieldName, int ASize,
                              TDataSet* ADataSet)
{
    auto* Field = new TStringField(AOwner);
    Field->SetName(QLatin1String(AName));
    Field->SetFieldName(QLatin1String(AFieldName));
    Field->SetSize(ASize);
    Field->SetDataSet(ADataSet);
    return Field;
}

// A combo box emptied, its text too, without its change handler hearing it.
void ClearCombo(QComboBox* ACombo)
{
    const QSignalBlocker Block(ACombo);
    ACombo->clear();
    ACombo->setCurrentIndex(-1);
    ACombo->setEditText(QString());
}

// The blocker stops the category boxes from running NewJoinRequest at each step of the refill. Qt
// makes the first item current when items go into an empty box, so the index and the text are
// reset afterwards and nothing looks chosen.
void FillCombo(QComboBox* ACombo, const QStringList& AItems)
{
    const QSignalBlocker Block(ACombo);
    ACombo->clear();
    ACombo->addItems(AItems);
    ACombo->setCurrentIndex(-1);
    ACombo->setEditText(QString());
}

// A condition identifier becomes a parameter marker of the statement: only
// a name the statement's parser reads back as one name is taken.
bool IsParameterName(const QString& AName)
{
    // Accepts "Data_1"; refuses "1Data", "Data livrare" and the empty string, as the first
    // character must be a letter or underscore and no spaces may follow.
    static const QRegularExpression Name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return Name.match(AName).hasMatch();
}

} // namespace

// Maps the catalogue's type code to a parameter type by its first character only, upper case. "N"
// gives ftFloat, "I" and "S" both give ftInteger, and a lower-case "n" gives ftUnknown. The empty
// test comes first because at(0) is not allowed on an empty string.
TFieldType FieldTypeOf(const QString& ADataType)
{
    if (ADataType.isEmpty())
        return ftUnknown;
    switch (ADataType.at(0).unicode()) {
    case 'A':
    case 'M': return ftString;
    case 'D': return ftDate;
    case 'G': return ftGraphic;
    case 'I':
    case 'S': return ftInteger;
    case 'L': return ftBoolean;
    case 'N': return ftFloat;
    case 'T': return ftTime;
    default: return ftUnknown;
    }
}

// The order of the steps matters. The components come first because the tabs bind their grids and
// edits to the data sources; the handlers come after the widgets and datasets they hook; DoCreate
// comes last because FormCreate may open the catalogue, which needs the AfterScroll hook in place.
TFormRepBldr::TFormRepBldr(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormRepBldr"));
    SetCaption(QStringLiteral("Definitie Raport Nou"));
    setWindowFlags(windowFlags() | Qt::Tool);
    QFont F(QStringLiteral("MS Sans Serif"));
    F.setPixelSize(11);
    setFont(F);
    // The layout uses fixed coordinates, so the window may not be resized: tabs 345, button bar 31
    // and status bar 18 high add up to 394.
    setFixedSize(729, 394);

    MakeComponents();

    PageControlDefs = new QTabWidget(this);
    PageControlDefs->setObjectName(QStringLiteral("PageControlDefs"));
    PageControlDefs->setGeometry(0, 0, 729, 345);
    BuildFieldsTab();
    BuildPageTab();
    BuildCondTab();
    PageControlDefs->setCurrentWidget(TabSheetFields);
    BuildButtonBar();
    ConnectHandlers();

    // Centres the window in the area free of task bars, and leaves it where it is when no screen
    // is reported. On a free area of 1920 x 1080 the centres are (959, 539) and (364, 196), so the
    // window goes to (595, 343).
    if (QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    OnCreate = [this](TForm&) { RunHandler([this] { FormCreate(); }); };
    // FormClose is called directly because it has to hand its decision back in Action; it wraps
    // its own failing steps in RunHandler.
    OnClose = [this](TForm&, TCloseAction& Action) { FormClose(Action); };
    DoCreate();
}

TFormRepBldr::~TFormRepBldr()
{
    // The models and links leave their data sources before these go.
    delete FAsLink;
    delete FWidthLink;
    delete FCategModel;
    delete FFieldsModel;
    delete FDefinedModel;
    FAsLink = FWidthLink = nullptr;
    FCategModel = FFieldsModel = FDefinedModel = nullptr;
}

// Components made here get the form as their owner, which is why the destructor deletes just the
// grid models and edit links, made without one.
void TFormRepBldr::MakeComponents()
{
    DatabaseBldr = new TDatabase(this);
    DatabaseBldr->SetName(QStringLiteral("DatabaseBldr"));
    // The queries and the table reach this database through the name "BuilderDB", not through a
    // pointer, so the string must be the same in each of them.
    DatabaseBldr->SetDatabaseName(QStringLiteral("BuilderDB"));
    DatabaseBldr->SetDriverName(QStringLiteral("STANDARD"));

    QueryTblDef = new TQuery(this);
    QueryTblDef->SetName(QStringLiteral("QueryTblDef"));
    // TableName is the category shown to the user, while FromTable is the text that later goes
    // into the FROM clause. DISTINCT folds the catalogue's entries for the separate fields of a
    // category into one row.
    QueryTblDef->SetDatabaseName(QStringLiteral("BuilderDB"));
    QueryTblDef->SetSQL({QStringLiteral("SELECT DISTINCT \"KVL_CST_REP.DB\".\"TableName\", FromTable"),
                         QStringLiteral("FROM \"KVL_CST_REP.DB\" "),
                         QStringLiteral("ORDER BY \"KVL_CST_REP.DB\".\"TableName\", FromTable")});
    QueryTblDefTableName = MakeStringField(this, "QueryTblDefTableName", "TableName", 50, QueryTblDef);
    QueryTblDefFromTable = MakeStringField(this, "QueryTblDefFromTable", "FromTable", 50, QueryTblDef);

    QueryFldDef = new TQuery(this);
    QueryFldDef->SetName(QStringLiteral("QueryFldDef"));
    QueryFldDef->SetDatabaseName(QStringLiteral("BuilderDB"));
    QueryFldDef->SetSQL({QStringLiteral("SELECT DISTINCT \"KVL_CST_REP.DB\".\"FieldName\", \"KVL_CST_REP.DB\".\"DataType\""),
                         QStringLiteral("FROM \"KVL_CST_REP.DB\" "), QStringLiteral("WHERE"),
                         QStringLiteral("(\"KVL_CST_REP.DB\".\"TableName\" = :TBL_NAME)"),
                         QStringLiteral("ORDER BY \"KVL_CST_REP.DB\".\"FieldName\"")});
    // The parameter comes from the :TBL_NAME marker, so the SQL must be set before this. Type and
    // kind are fixed once here; QueryTblDefAfterScroll then sets only the value.
    QueryFldDef->ParamByName(QStringLiteral("TBL_NAME")).SetDataType(ftString);
    QueryFldDef->ParamByName(QStringLiteral("TBL_NAME")).SetParamType(ptInput);
    QueryFldDefFieldName = MakeStringField(this, "QueryFldDefFieldName", "FieldName", 50, QueryFldDef);
    QueryFldDefDataType = MakeStringField(this, "QueryFldDefDataType", "DataType", 1, QueryFldDef);

    TableTemplate = new TTable(this);
    TableTemplate->SetName(QStringLiteral("TableTemplate"));
    TableTemplate->SetDatabaseName(QStringLiteral("BuilderDB"));
    TableTemplate->SetTableName(TemplateTableName);
    TableTemplate->SetStoreDefs(true);
    // PrepareTemplateTable creates the table from these definitions. Their order is a contract:
    // BitBtnAddClick appends a record by position, so a field added or moved here needs the same
    // change there.
    TFieldDefs& Defs = TableTemplate->FieldDefs();
    // Numbers the rows in the order they were added. BuildQuery sorts by it, so this field sets
    // the column order of the report.
    Defs.Add(QStringLiteral("ORD"), ftAutoInc);
    Defs.Add(QStringLiteral("FieldStr"), ftString, 50);
    Defs.Add(QStringLiteral("FieldName"), ftString, 50);
    Defs.Add(QStringLiteral("TableName"), ftString, 50);
    Defs.Add(QStringLiteral("TableStr"), ftString, 50);
    Defs.Add(QStringLiteral("FieldAs"), ftString, 50);
    Defs.Add(QStringLiteral("DataType"), ftString, 1);
    Defs.Add(QStringLiteral("DataSize"), ftSmallint);
    Defs.Add(QStringLiteral("Width"), ftSmallint);
    TableTemplate->IndexDefs().Add(QStringLiteral("TableTemplateIndex1"), QStringLiteral("ORD"), ixPrimary | ixUnique);
    // Makes a qualified field unique whatever its letter case, so one field cannot be selected as
    // two columns.
    TableTemplate->IndexDefs().Add(QStringLiteral("Cols"), QStringLiteral("FieldStr"), ixUnique | ixCaseInsensitive);
    // The grid of chosen columns is therefore sorted by qualified name, while the report keeps the
    // ORD order; the two can differ on screen and on paper.
    TableTemplate->SetIndexFieldNames(QStringLiteral("FieldStr"));

    QueryBLD = new TQuery(this);
    QueryBLD->SetName(QStringLiteral("QueryBLD"));
    QueryBLD->SetDatabaseName(QStringLiteral("BuilderDB"));

    QueryTest = new TQuery(this);
    QueryTest->SetName(QStringLiteral("QueryTest"));
    // A different database name from the others: this query carries the finished statement to the
    // report data, whereas the "BuilderDB" queries read the catalogue and the template.
    QueryTest->SetDatabaseName(QStringLiteral("CustomRepDB"));

    DataSourceTblDef = new TDataSource(this);
    DataSourceTblDef->SetName(QStringLiteral("DataSourceTblDef"));
    DataSourceTblDef->SetDataSet(QueryTblDef);
    DataSourceFldDef = new TDataSource(this);
    DataSourceFldDef->SetName(QStringLiteral("DataSourceFldDef"));
    DataSourceFldDef->SetDataSet(QueryFldDef);
    DataSourceTemplate = new TDataSource(this);
    DataSourceTemplate->SetName(QStringLiteral("DataSourceTemplate"));
    DataSourceTemplate->SetDataSet(TableTemplate);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->Filter() = QStringLiteral("Fisier Legatura|*.DB");
    OpenDialog1->DefaultExt() = QStringLiteral("*.DB");
    OpenDialog1->Options() = 0;

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
    SaveDialog1->Title() = QStringLiteral("Specificati Nume RaportRaport!");
    SaveDialog1->DefaultExt() = QStringLiteral("rpt");
    SaveDialog1->Filter() = QStringLiteral("Definitie raport|*.rpt");
    // Saving over another report's file is asked first: its catalogue entry
    // would otherwise name a different report.
    SaveDialog1->Options() = ofHideReadOnly | ofOverwritePrompt;

    QuickRepTmpl = new TQuickRep(this);
    QuickRepTmpl->SetName(QStringLiteral("QuickRepTmpl"));
    QuickRepTmpl->Page.SetPaperSize(TQRPaperSize::A4);
    QuickRepTmpl->Page.SetOrientation(poPortrait);
    // Lengths in tenths of a millimetre: 2970 and 2100 are the 297 x 210 mm of A4, so each 127 is
    // 12.7 mm, half an inch.
    QuickRepTmpl->Page.SetValues({127, 2970, 127, 2100, 127, 127, 0});
    QuickRepTmpl->Page.Columns = 1;
    QuickRepTmpl->Units = TQRUnit::MM;
    QuickRepTmpl->Zoom = 4;
    QuickRepTmpl->Font.Name = QStringLiteral("Arial");
    QuickRepTmpl->Font.Size = 10; // height -13
    QuickRepTmpl->Options = FirstPageHeader | LastPageFooter;
    QuickRepTmpl->PrintIfEmpty = false;
    QuickRepTmpl->PrinterSettings = TQRPrinterSettings{};
    QuickRepTmpl->SnapToGrid = true;
    QuickRepTmpl->Frame = TQRFrame{};

    DetailBand1 = new TQRBand(this);
    DetailBand1->SetName(QStringLiteral("DetailBand1"));
    DetailBand1->BandType = rbDetail;
    DetailBand1->Height = 50; // 13.229 mm
    DetailBand1->SetParentReport(QuickRepTmpl);

    QRPrintableGrid1 = new TQRPrintableGrid(this);
    QRPrintableGrid1->SetName(QStringLiteral("QRPrintableGrid1"));
    QRPrintableGrid1->SetParent(DetailBand1);
    // Pixels at 96 per inch: 52.917, 125.677, 185.208 and 6.615 mm.
    QRPrintableGrid1->Left = 200;
    QRPrintableGrid1->Top = 475;
    QRPrintableGrid1->Width = 700;
    QRPrintableGrid1->Height = 25;
    QRPrintableGrid1->Margins = TQRGridMargins{};
    QRPrintableGrid1->StretchGrid = true;
    QRPrintableGrid1->VOffset = 0;
    QRPrintableGrid1->ColsNo = 30;
    QRPrintableGrid1->RowsNo = 0;
    QRPrintableGrid1->BorderPen = TPen{};
    QRPrintableGrid1->Frame = TQRFrame{};
}

// The three grids form a chain. Moving in DBGridCateg scrolls QueryTblDef, whose AfterScroll
// reloads DBGridFields for that category; BitBtnAdd then copies the current field into the
// template table behind DBGridDefined.
void TFormRepBldr::BuildFieldsTab()
{
    TabSheetFields = new QWidget;
    TabSheetFields->setObjectName(QStringLiteral("TabSheetFields"));
    PageControlDefs->addTab(TabSheetFields, QStringLiteral("Definitii coloane"));

    GroupBoxCateg = MakeGroup(TabSheetFields, "GroupBoxCateg", QStringLiteral("Categorie: "), QRect(6, 4, 170, 222));
    DBGridCateg = MakeGrid(GroupBoxCateg, "DBGridCateg", QRect(8, 18, 154, 196));
    FCategModel = new TDBGridModel(DataSourceTblDef);
    FCategModel->SetColumns({QStringLiteral("TableName")});
    FCategModel->AttachView(DBGridCateg);
    DBGridCateg->horizontalHeader()->setStretchLastSection(true);

    GroupBoxFields = MakeGroup(TabSheetFields, "GroupBoxFields", QStringLiteral("Cimpuri: "), QRect(182, 4, 170, 222));
    DBGridFields = MakeGrid(GroupBoxFields, "DBGridFields", QRect(8, 18, 154, 196));
    FFieldsModel = new TDBGridModel(DataSourceFldDef);
    FFieldsModel->SetColumns({QStringLiteral("FieldName")});
    FFieldsModel->AttachView(DBGridFields);
    DBGridFields->horizontalHeader()->setStretchLastSection(true);

    BitBtnAdd = MakeButton(TabSheetFields, "BitBtnAdd", QStringLiteral("&Adauga"), QRect(358, 40, 86, 25),
                           QStyle::SP_ArrowRight);
    BitBtnRemove = MakeButton(TabSheetFields, "BitBtnRemove", QStringLiteral("Ste&rge"), QRect(358, 72, 86, 25),
                              QStyle::SP_ArrowLeft);
    BitBtnCondAdd = MakeButton(TabSheetFields, "BitBtnCondAdd", QStringLiteral("&Conditie"), QRect(358, 150, 86, 25),
                               QStyle::SP_FileDialogContentsView);

    GroupBoxDefined = MakeGroup(TabSheetFields, "GroupBoxDefined", QStringLiteral("Coloane Selectate:"),
                                QRect(450, 4, 267, 222));
    DBGridDefined = MakeGrid(GroupBoxDefined, "DBGridDefined", QRect(8, 18, 251, 196));
    FDefinedModel = new TDBGridModel(DataSourceTemplate);
    FDefinedModel->SetColumns({QStringLiteral("FieldName"), QStringLiteral("TableStr")});
    FDefinedModel->AttachView(DBGridDefined);
    DBGridDefined->setColumnWidth(0, 149);
    DBGridDefined->setColumnWidth(1, 94);

    GroupBoxDetails = MakeGroup(TabSheetFields, "GroupBoxDetails", QStringLiteral("Detalii: "), QRect(6, 230, 711, 82));
    LabelField = MakeLabel(GroupBoxDetails, "LabelField", QStringLiteral("Nume Coloana"), QRect(12, 22, 200, 16));
    MakeEmphasised(LabelField);
    LabelAs = MakeLabel(GroupBoxDetails, "LabelAs", QStringLiteral("apare ca:"), QRect(12, 50, 60, 16));
    DBEditAS = new QLineEdit(GroupBoxDetails);
    DBEditAS->setObjectName(QStringLiteral("DBEditAS"));
    DBEditAS->setGeometry(76, 47, 250, 22);
    LabelWidth = MakeLabel(GroupBoxDetails, "LabelWidth", QStringLiteral("avind latimea: "), QRect(350, 50, 90, 16));
    DBEditWidth = new QLineEdit(GroupBoxDetails);
    DBEditWidth->setObjectName(QStringLiteral("DBEditWidth"));
    DBEditWidth->setGeometry(444, 47, 70, 22);
    // Both edits follow the current template row. FieldAs becomes the column's alias in the SELECT
    // and its caption; Width becomes the distance to the next column line of the grid.
    FAsLink = new TDBEditLink(DBEditAS, DataSourceTemplate, QStringLiteral("FieldAs"));
    FWidthLink = new TDBEditLink(DBEditWidth, DataSourceTemplate, QStringLiteral("Width"));
}

void TFormRepBldr::BuildPageTab()
{
    TabSheetPage = new QWidget;
    TabSheetPage->setObjectName(QStringLiteral("TabSheetPage"));
    PageControlDefs->addTab(TabSheetPage, QStringLiteral("Paginare / Detalii"));

    GroupBoxTitle = MakeGroup(TabSheetPage, "GroupBoxTitle", QStringLiteral("Titlu Raport: "), QRect(6, 4, 352, 52));
    EditTitle = new QLineEdit(GroupBoxTitle);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    EditTitle->setGeometry(8, 20, 336, 22);

    GroupBoxOrient = MakeGroup(TabSheetPage, "GroupBoxOrient", QStringLiteral("Orientare :"), QRect(364, 4, 353, 52));
    CBPortrait = new QRadioButton(QStringLiteral("&Portret"), GroupBoxOrient);
    CBPortrait->setObjectName(QStringLiteral("CBPortrait"));
    CBPortrait->setGeometry(12, 22, 100, 20);
    // Matches the poPortrait that MakeComponents gives the report page. The two radio buttons
    // share a parent, so Qt keeps exactly one of them checked.
    CBPortrait->setChecked(true);
    CBLandscape = new QRadioButton(QStringLiteral("P&eisaj"), GroupBoxOrient);
    CBLandscape->setObjectName(QStringLiteral("CBLandscape"));
    CBLandscape->setGeometry(130, 22, 100, 20);

    GroupBoxOrd = MakeGroup(TabSheetPage, "GroupBoxOrd", QStringLiteral("Ordoneare Coloane Dupa: "), QRect(6, 60, 352, 252));
    MemoOrd = new QPlainTextEdit(GroupBoxOrd);
    MemoOrd->setObjectName(QStringLiteral("MemoOrd"));
    MemoOrd->setGeometry(8, 18, 336, 226);
    // Output only: BuildQuery writes the column captions here and TableTemplateBeforePost replaces
    // them with the stale notice.
    MemoOrd->setReadOnly(true);
    MemoOrd->setFrameShape(QFrame::NoFrame);
    MemoOrd->setBackgroundRole(QPalette::Button);
    MemoOrd->viewport()->setBackgroundRole(QPalette::Button);

    GroupBoxSumm = MakeGroup(TabSheetPage, "GroupBoxSumm", QStringLiteral("Totaluri pe: "), QRect(364, 60, 353, 252));
    ListBoxSummSrc = MakeList(GroupBoxSumm, "ListBoxSummSrc", QRect(8, 34, 130, 178));
    SpeedButtonAddSumm = MakeButton(GroupBoxSumm, "SpeedButtonAddSumm", QStringLiteral("Adauga"), QRect(144, 70, 62, 25));
    SpeedButtonDelSumm = MakeButton(GroupBoxSumm, "SpeedButtonDelSumm", QStringLiteral("Sterge"), QRect(144, 102, 62, 25));
    LabelSummDef = MakeLabel(GroupBoxSumm, "LabelSummDef", QStringLiteral("Totaluri Cerute:"), QRect(212, 16, 133, 16));
    ListBoxSummDef = MakeList(GroupBoxSumm, "ListBoxSummDef", QRect(212, 34, 133, 178));
    LabelSummDescr = MakeLabel(GroupBoxSumm, "LabelSummDescr", QStringLiteral("Descriere Total:"), QRect(8, 223, 96, 16));
    EditSummLabel = new QLineEdit(GroupBoxSumm);
    EditSummLabel->setObjectName(QStringLiteral("EditSummLabel"));
    EditSummLabel->setGeometry(108, 220, 237, 22);
}

void TFormRepBldr::BuildCondTab()
{
    TabSheetCond = new QWidget;
    TabSheetCond->setObjectName(QStringLiteral("TabSheetCond"));
    PageControlDefs->addTab(TabSheetCond, QStringLiteral("Conditii / Relatii de selectare"));

    GroupBoxCond = MakeGroup(TabSheetCond, "GroupBoxCond", QStringLiteral("Conditii"), QRect(6, 4, 214, 308));
    // Row K here stands for entry K of FCondList and parameter K of FCondParams, so the list must
    // not be sorted or changed on its own.
    ListBoxParams = MakeList(GroupBoxCond, "ListBoxParams", QRect(8, 18, 198, 250));
    SpeedButton1 = MakeButton(GroupBoxCond, "SpeedButton1", QStringLiteral("Sterge"), QRect(8, 275, 75, 25));

    GroupBoxJoins = MakeGroup(TabSheetCond, "GroupBoxJoins", QStringLiteral("Legaruri Intre Categorii: "),
                              QRect(226, 4, 491, 308));
    LabelCateg = MakeLabel(GroupBoxJoins, "LabelCateg", QStringLiteral("Categorii:"), QRect(8, 23, 84, 16));
    SrcTableDesc1 = MakeCombo(GroupBoxJoins, "SrcTableDesc1", QRect(96, 20, 160, 22));
    SrcTableDesc2 = MakeCombo(GroupBoxJoins, "SrcTableDesc2", QRect(264, 20, 160, 22));
    LabelLink = MakeLabel(GroupBoxJoins, "LabelLink", QStringLiteral("Legat Prin:"), QRect(8, 53, 84, 16));
    LinkField = MakeCombo(GroupBoxJoins, "LinkField", QRect(96, 50, 328, 22));
    SpeedButtonJoin = MakeButton(GroupBoxJoins, "SpeedButtonJoin", QStringLiteral("Accepta"), QRect(394, 80, 89, 25));
    LabelJoins = MakeLabel(GroupBoxJoins, "LabelJoins", QStringLiteral("Relatii necesare:"), QRect(8, 88, 200, 16));
    ListBox1 = MakeList(GroupBoxJoins, "ListBox1", QRect(8, 106, 380, 194));
    SpeedButtonUnJoin = MakeButton(GroupBoxJoins, "SpeedButtonUnJoin", QStringLiteral("Sterge"), QRect(394, 112, 89, 25));
    SpeedButtonReset = MakeButton(GroupBoxJoins, "SpeedButtonReset", QStringLiteral("Preseteaza"), QRect(394, 144, 89, 25));
    for (QWidget* W : std::initializer_list<QWidget*>{LabelCateg, LabelLink, LabelJoins, SpeedButtonJoin,
                                                      SpeedButtonUnJoin, SpeedButtonReset})
        MakeEmphasised(W);
}

void TFormRepBldr::BuildButtonBar()
{
    PanelCTRL = new QWidget(this);
    PanelCTRL->setObjectName(QStringLiteral("PanelCTRL"));
    PanelCTRL->setGeometry(0, 345, 729, 31);
    SpeedButton2 = new QToolButton(PanelCTRL);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    SpeedButton2->setGeometry(4, 3, 25, 25);
    BitBtnDBSel = MakeButton(PanelCTRL, "BitBtnDBSel", QStringLiteral("&Fisier De Legatura"), QRect(34, 3, 134, 25),
                             QStyle::SP_DirOpenIcon);
    BitBtnTest = MakeButton(PanelCTRL, "BitBtnTest", QStringLiteral("&Test Interogare"), QRect(174, 3, 124, 25),
                            QStyle::SP_BrowserReload);
    BitBtnPreview = MakeButton(PanelCTRL, "BitBtnPreview", QStringLiteral("&Previzualizeaza"), QRect(304, 3, 124, 25),
                               QStyle::SP_FileDialogContentsView);
    BitBtnSave = MakeButton(PanelCTRL, "BitBtnSave", QStringLiteral("&Salveaza"), QRect(434, 3, 100, 25),
                            QStyle::SP_DialogSaveButton);
    BitBtnDone = MakeButton(PanelCTRL, "BitBtnDone", QStringLiteral("&Inchide"), QRect(621, 3, 100, 25),
                            QStyle::SP_DialogCloseButton);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 376, 729, 18);
    StatusBar1->setSizeGripEnabled(false);
}

void TFormRepBldr::ConnectHandlers()
{
    // Binds a button to a member function and runs it through RunHandler, since Qt does not
    // support exceptions leaving a slot. AHandler is captured by value because the connection
    // outlives this call.
    const auto On = [this](QAbstractButton* AButton, void (TFormRepBldr::*AHandler)()) {
        connect(AButton, &QAbstractButton::clicked, this, [this, AHandler] { RunHandler([this, AHandler] { (this->*AHandler)(); }); });
    };
    On(BitBtnAdd, &TFormRepBldr::BitBtnAddClick);
    On(BitBtnRemove, &TFormRepBldr::BitBtnRemoveClick);
    On(BitBtnCondAdd, &TFormRepBldr::BitBtnCondAddClick);
    On(CBPortrait, &TFormRepBldr::CBPortraitClick);
    On(CBLandscape, &TFormRepBldr::CBLandscapeClick);
    On(SpeedButtonAddSumm, &TFormRepBldr::SpeedButtonAddSummClick);
    On(SpeedButtonDelSumm, &TFormRepBldr::SpeedButtonDelSummClick);
    On(SpeedButton1, &TFormRepBldr::SpeedButton1Click);
    On(SpeedButtonJoin, &TFormRepBldr::SpeedButtonJoinClick);
    On(SpeedButtonUnJoin, &TFormRepBldr::SpeedButtonUnJoinClick);
    On(SpeedButtonReset, &TFormRepBldr::SpeedButtonResetClick);
    On(SpeedButton2, &TFormRepBldr::SpeedButton2Click);
    On(BitBtnDBSel, &TFormRepBldr::BitBtnDBSelClick);
    On(BitBtnTest, &TFormRepBldr::BitBtnTestClick);
    On(BitBtnPreview, &TFormRepBldr::BitBtnPreviewClick);
    On(BitBtnSave, &TFormRepBldr::BitBtnSaveClick);
    // This button has no handler of its own: it just ends the modal loop, and the question about
    // unsaved work is left to FormClose.
    ConnectModalResult(BitBtnDone, mrCancel);

    // Listens to the text and not to the index, because the boxes are editable and a typed
    // category has to look up its joins as well as a picked one.
    for (QComboBox* Box : {SrcTableDesc1, SrcTableDesc2})
        connect(Box, &QComboBox::editTextChanged, this, [this] { RunHandler([this] { NewJoinRequest(); }); });
    connect(PageControlDefs, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (PageControlDefs->widget(AIndex) == TabSheetCond)
            RunHandler([this] { TabSheetCondEnter(); });
    });

    // Dataset events run inside the operation that raises them, such as the Open in
    // OpenCatalogueQueries or the Post in DBExit, so an exception here goes back to that caller.
    QueryTblDef->AfterScroll = [this](TDataSet*) { QueryTblDefAfterScroll(); };
    TableTemplate->BeforePost = [this](TDataSet*) { TableTemplateBeforePost(); };
    // Entering either edit puts the template row into edit state and leaving it posts the row, so
    // a change is stored without a button of its own.
    FAsLink->OnEnter = FWidthLink->OnEnter = [this] { RunHandler([this] { DBEnter(); }); };
    FAsLink->OnExit = FWidthLink->OnExit = [this] { RunHandler([this] { DBExit(); }); };
    FAsLink->OnError = FWidthLink->OnError = [](const Exception& E) { Application()->ShowException(E); };
}

// ---------------------------------------------------------------------------
// Start-up, the catalogue, closing

void TFormRepBldr::FormCreate()
{
    // The condition texts and their parameters are always cleared as a pair, since they are
    // matched by index.
    FCondList.clear();
    FCondParams.Clear();
    FChanged = false;
    QString Directory;
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // The second argument allows the key to be created if it is missing. If the key cannot be
        // opened, Directory stays empty and the form starts without a catalogue.
        if (Reg.OpenKey(DesignerKeyPath, true))
            Directory = Reg.ReadString(CatalogueValue);
        Reg.CloseKey();
    }
    DatabaseBldr->Close();
    DatabaseBldr->Params().clear();
    // With no stored folder, or one that has gone, the form still opens. The handlers test
    // Connected or Active and return early until BitBtnDBSelClick supplies a catalogue.
    if (Directory.isEmpty() || !QFileInfo(Directory).isDir())
        return;
    OpenCatalogue(Directory);
    // Whatever events the opening has fired, nothing has been designed yet, so closing now must
    // not ask about saving.
    FChanged = false;
}

// Points "BuilderDB" at ADirectory and rebuilds what depends on it, both at start-up and when
// another folder is picked. The parameters are cleared while the database is closed, as otherwise
// a second call would leave two PATH entries. The template table comes before the queries, so the
// selection starts empty.
void TFormRepBldr::OpenCatalogue(const QString& ADirectory)
{
    DatabaseBldr->Close();
    DatabaseBldr->Params().clear();
    DatabaseBldr->Params().append(QStringLiteral("PATH=") + ADirectory);
    DatabaseBldr->Open();
    PrepareTemplateTable();
    OpenCatalogueQueries();
}

// Leaves the template table open and empty. It is a file in the catalogue folder, so one remaining
// from an earlier session is emptied instead of created again; it is closed first, because either
// step works on the whole table.
void TFormRepBldr::PrepareTemplateTable()
{
    TableTemplate->Close();
    if (TableTemplate->Exists())
        TableTemplate->EmptyTable();
    else
        TableTemplate->CreateTable();
    TableTemplate->Open();
}

void TFormRepBldr::OpenCatalogueQueries()
{
    // The field list depends on the category list and is therefore closed first.
    QueryFldDef->Close();
    QueryTblDef->Close();
    // Opening makes the first category current; its AfterScroll opens the
    // field list on that category.
    QueryTblDef->Open();
    // Covers the case where Open fired no AfterScroll, so that the field query is active whenever
    // the category query is.
    if (!QueryFldDef->Active())
        QueryTblDefAfterScroll();
}

// Only the folder of the picked file is used; the file name itself is dropped, because the
// statements name their tables themselves.
void TFormRepBldr::BitBtnDBSelClick()
{
    OpenDialog1->FileName() = QStringLiteral("KVL_CST_REP.DB");
    if (!OpenDialog1->Execute())
        return;
    QString Directory = QFileInfo(OpenDialog1->FileName()).absolutePath();
    // Picking "C:/date/KVL_CST_REP.DB" gives "C:/date", stored as "C:/date/". A drive root such as
    // "C:/" already ends in a slash, hence the test.
    if (!Directory.endsWith(QLatin1Char('/')))
        Directory += QLatin1Char('/');
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (Reg.OpenKey(DesignerKeyPath, true))
            Reg.WriteString(CatalogueValue, Directory);
        Reg.CloseKey();
    }
    OpenCatalogue(Directory);
}

void TFormRepBldr::FormClose(TCloseAction& Action)
{
    if (!FChanged)
        return;
    // Yes runs the ordinary save. That can return without an exception and without saving, for a
    // blank title or a cancelled file dialog, so FChanged is tested as well as RunHandler's
    // result. No discards the design and lets the window close; any other answer keeps it open.
    switch (MessageDlg(QStringLiteral("Doriti salvare?"), mtInformation, mbYesNoCancel)) {
    case mrYes:
        // A save that fails keeps the window, and the design, open.
        if (!RunHandler([this] { BitBtnSaveClick(); }) || FChanged)
            Action = caNone;
        return;
    case mrNo:
        // Empties the template file so that the discarded columns do not stay on disk. Exists is
        // asked only while connected, since without a connection there is no folder to look in.
        RunHandler([this] {
            TableTemplate->Close();
            if (DatabaseBldr->Connected() && TableTemplate->Exists())
                TableTemplate->EmptyTable();
        });
        FCondList.clear();
        FCondParams.Clear();
        return;
    default:
        Action = caNone;
        return;
    }
}

void TFormRepBldr::SpeedButton2Click()
{
    TFormAbout About(this);
    About.LabelVers->setText(DesignerVersion);
    About.LabelRel->setText(DesignerRelease);
    About.LabelBld->setText(DesignerBuild);
    About.ShowModal();
}

// ---------------------------------------------------------------------------
// Columns

void TFormRepBldr::QueryTblDefAfterScroll()
{
    // A new parameter value takes effect when the query is opened, so each move to another
    // category closes it, sets the name and opens it again.
    QueryFldDef->Close();
    QueryFldDef->ParamByName(QStringLiteral("TBL_NAME")).SetValue(QueryTblDefTableName->AsString());
    QueryFldDef->Open();
}

void TFormRepBldr::BitBtnAddClick()
{
    if (!TableTemplate->Active() || !QueryFldDef->Active() || QueryFldDef->IsEmpty())
        return;
    // An edit may still be pending from DBEnter. A changed row is posted so the input is kept; an
    // unchanged one is cancelled, so that it does not run TableTemplateBeforePost and mark the
    // design as changed.
    if (TableTemplate->State() != dsBrowse) {
        if (TableTemplate->Modified())
            TableTemplate->Post();
        else
            TableTemplate->Cancel();
    }
    const QString Category = QueryTblDefTableName->AsString();
    const QString Field = QueryFldDefFieldName->AsString();
    const QString FieldStr = Category + QLatin1Char('.') + Field;
    // The unique index "Cols" refuses the same qualified field twice
    // (letter case aside); that refusal is the only one answered here, any
    // other failure of the append is the engine's to tell.
    TField* Existing = TableTemplate->FieldByName(QStringLiteral("FieldStr"));
    // Looking before the append lets the user see a plain message: with "Clienti.Nume" in the
    // table, "clienti.nume" counts as already defined.
    for (int Row = 0; Row < TableTemplate->RecordCount(); ++Row) {
        if (TableTemplate->ValueAt(Row, Existing).toString().compare(FieldStr, Qt::CaseInsensitive) == 0) {
            MessageDlg(QStringLiteral("Deja definit!"), mtInformation, mbOK);
            return;
        }
    }
    // Values go by position in the order of the field definitions. ORD is left null for the engine
    // to number. The names cross over here: the template's TableName takes the catalogue's
    // FromTable, and TableStr takes the category. The alias starts as the field name, the size as
    // 35 and the width as 100.
    TableTemplate->AppendRecord({QVariant(), FieldStr, Field, QueryTblDefFromTable->AsString(), Category, Field,
                                 QueryFldDefDataType->AsString(), 35, 100});
}

void TFormRepBldr::BitBtnRemoveClick()
{
    if (!TableTemplate->Active() || TableTemplate->IsEmpty())
        return;
    // A pending edit is dropped and not posted, as its row is about to go. The gap this leaves in
    // ORD does no harm, because BuildQuery only sorts by it.
    if (TableTemplate->State() != dsBrowse)
        TableTemplate->Cancel();
    TableTemplate->Delete();
}

// The emptiness test matters because, in the VCL dataset model, Edit on an empty dataset starts an
// insert. A row already being edited is left as it is.
void TFormRepBldr::DBEnter()
{
    if (TableTemplate->Active() && !TableTemplate->IsEmpty() && TableTemplate->State() == dsBrowse)
        TableTemplate->Edit();
}

void TFormRepBldr::DBExit()
{
    if (!TableTemplate->Active() || TableTemplate->IsEmpty())
        return;
    // The alias is written without quotes after AS, so "Clienti.Nume AS Nume client" would break
    // the statement. The edit is cancelled and both boxes go back to the stored values.
    if (DBEditAS->text().contains(QLatin1Char(' '))) {
        ShowMessage(QStringLiteral("Nu folositi spatiu!"));
        if (TableTemplate->State() != dsBrowse)
            TableTemplate->Cancel();
        FAsLink->Reset();
        FWidthLink->Reset();
        return;
    }
    // Post needs the row in edit or insert state, so a row that has returned to browse in the
    // meantime is put back into edit first.
    if (TableTemplate->State() == dsBrowse)
        TableTemplate->Edit();
    TableTemplate->Post();
}

// Runs for appended rows as well as edited ones. What BuildQuery last derived no longer fits the
// columns, so its two lists are replaced by a request to test again.
void TFormRepBldr::TableTemplateBeforePost()
{
    FChanged = true;
    MemoOrd->clear();
    MemoOrd->setPlainText(QStringLiteral("\n\n\n\n") + StaleNotice);
    ListBoxSummSrc->clear();
    ListBoxSummSrc->addItem(StaleTotals);
}

// ---------------------------------------------------------------------------
// Joins

void TFormRepBldr::FillCategoryBoxes()
{
    // Stays empty without a connection or an open template, so the boxes are then cleared and not
    // left with old names.
    QStringList Names;
    if (DatabaseBldr->Connected() && TableTemplate->Active()) {
        QueryBLD->Close();
        QueryBLD->SetSQL({QStringLiteral("SELECT DISTINCT TableStr"), QStringLiteral("FROM \"KVL_CST_TPL.DB\"")});
        // QueryBLD is shared by the join look-ups and BuildQuery, each of which sets its own SQL.
        // This guard closes it on every way out, including an exception from Open. The other
        // functions that use QueryBLD have the same guard.
        struct TCloser {
            TQuery* Q;
            ~TCloser() { Q->Close(); }
        } Closer{QueryBLD};
        QueryBLD->Open();
        TField* Name = QueryBLD->FieldByName(QStringLiteral("TableStr"));
        for (QueryBLD->First(); !QueryBLD->Eof(); QueryBLD->Next())
            Names.append(Name->AsString());
    }
    // Both boxes get the same names, since a category can stand on either side of a join.
    FillCombo(SrcTableDesc1, Names);
    FillCombo(SrcTableDesc2, Names);
}

// Columns may have been added or removed while another tab was in front, so the categories are
// read again on each entry.
void TFormRepBldr::TabSheetCondEnter() { FillCategoryBoxes(); }

// Builds the key by which the link table stores a pair. Order counts: "Clienti WITH Facturi" and
// "Facturi WITH Clienti" are different keys.
QString TFormRepBldr::PairText() const
{
    return SrcTableDesc1->currentText() + QStringLiteral(" WITH ") + SrcTableDesc2->currentText();
}

// Offers the joins known for the two categories now in the boxes. It runs at each change of their
// text, so a half-typed name normally finds nothing and leaves LinkField empty.
void TFormRepBldr::NewJoinRequest()
{
    if (!DatabaseBldr->Connected())
        return;
    QueryBLD->Close();
    QueryBLD->SetSQL({QStringLiteral("SELECT DISTINCT JoinStr, JoinField"), QStringLiteral("FROM \"KV_Link.DB\""),
                      QStringLiteral("WHERE Src_Dest_Def = :PAIR")});
    // Passed as a parameter, so a quote in a category name cannot break the statement.
    QueryBLD->ParamByName(QStringLiteral("PAIR")).SetAsString(PairText());
    struct TCloser {
        TQuery* Q;
        ~TCloser() { Q->Close(); }
    } Closer{QueryBLD};
    QueryBLD->Open();
    // The user sees the JoinField labels only; SpeedButtonJoinClick looks up the SQL text behind a
    // label when it is accepted.
    QStringList Labels;
    TField* Label = QueryBLD->FieldByName(QStringLiteral("JoinField"));
    for (QueryBLD->First(); !QueryBLD->Eof(); QueryBLD->Next())
        Labels.append(Label->AsString());
    FillCombo(LinkField, Labels);
}

// Finds the join text for the pair and the label now shown, and adds it to the list that
// BuildQuery copies into the WHERE clause. The look-up is repeated because LinkField keeps only
// labels.
void TFormRepBldr::SpeedButtonJoinClick()
{
    if (!DatabaseBldr->Connected())
        return;
    QueryBLD->Close();
    QueryBLD->SetSQL({QStringLiteral("SELECT DISTINCT JoinStr, JoinField"), QStringLiteral("FROM \"KV_Link.DB\""),
                      QStringLiteral("WHERE (Src_Dest_Def = :PAIR) AND (JoinField = :LABEL)")});
    QueryBLD->ParamByName(QStringLiteral("PAIR")).SetAsString(PairText());
    QueryBLD->ParamByName(QStringLiteral("LABEL")).SetAsString(LinkField->currentText());
    struct TCloser {
        TQuery* Q;
        ~TCloser() { Q->Close(); }
    } Closer{QueryBLD};
    QueryBLD->Open();
    QueryBLD->First();
    // If several rows fit, the first one is taken. An unknown label gives an empty text, and
    // nothing is added.
    const QString Join = QueryBLD->IsEmpty() ? QString() : QueryBLD->FieldByName(QStringLiteral("JoinStr"))->AsString();
    if (Join.isEmpty())
        return;
    QStringList Items;
    for (int I = 0; I < ListBox1->count(); ++I)
        Items.append(ListBox1->item(I)->text());
    if (!Items.join(QStringLiteral("\r\n")).contains(Join, Qt::CaseSensitive))
        ListBox1->addItem(Join);
}

void TFormRepBldr::SpeedButtonUnJoinClick()
{
    const int Row = ListBox1->currentRow();
    if (Row < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here. The selection is
    // then cleared, so that a second click does not remove the neighbouring entry.
    delete ListBox1->takeItem(Row);
    ListBox1->setCurrentRow(-1);
}

void TFormRepBldr::SpeedButtonResetClick()
{
    ListBox1->clear();
    ClearCombo(LinkField);
    FillCategoryBoxes();
}

// Estimates whether the listed joins tie the categories together. N categories need N - 1 joins,
// each naming two of them, so 2 * (N - 1) mentions are expected and each one found is taken off.
// With three categories the count starts at 4: two joins of two categories bring it to 0 and pass,
// a single one leaves 2 and fails. N is the number of items FillCategoryBoxes last put in the box;
// one category or none needs no join.
bool TFormRepBldr::CheckRelations()
{
    const int N = SrcTableDesc1->count();
    if (N <= 1)
        return true;
    int Remainder = 2 * (N - 1);
    for (int J = 0; J < ListBox1->count(); ++J) {
        const QString Join = ListBox1->item(J)->text();
        // The dot is part of the search, so that "Client" is not found in "Clienti.Id". A category
        // counts once per join, however often that join names it.
        for (int C = 0; C < N; ++C)
            if (Join.contains(SrcTableDesc1->itemText(C) + QLatin1Char('.'), Qt::CaseSensitive))
                --Remainder;
    }
    return Remainder <= 1;
}

// ---------------------------------------------------------------------------
// Conditions

void TFormRepBldr::BitBtnCondAddClick()
{
    // The condition applies to the field current in DBGridFields, which does not have to be among
    // the selected columns.
    if (!QueryFldDef->Active() || QueryFldDef->IsEmpty())
        return;
    const QString Category = QueryTblDefTableName->AsString();
    const QString Field = QueryFldDefFieldName->AsString();
    const QString DataType = QueryFldDefDataType->AsString();

    TFormCond Form(this);
    Form.EditCondId->setText(Field);
    Form.SetItemIndex(0);
    if (Form.ShowModal() != mrOk)
        return;
    const QString Id = Form.EditCondId->text();
    // The identifier is checked before anything is stored, so a refused name leaves the three
    // sequences untouched.
    if (!IsParameterName(Id)) {
        MessageDlg(QStringLiteral("Identificator incorect!"), mtWarning, mbOK);
        return;
    }
    const QString Qualified = Category + QLatin1Char('.') + Field;
    QString Text;
    // With field "Clienti.Varsta", identifier "Minim" and index 1 the text is "(Clienti.Varsta >
    // :Minim)". The two-argument form of arg replaces both places in one pass, so a "%2" within a
    // field name is left alone. The default branch covers equality, index 0.
    switch (Form.ItemIndex()) {
    case 1: Text = QStringLiteral("(%1 > :%2)").arg(Qualified, Id); break;
    case 2: Text = QStringLiteral("(%1 < :%2)").arg(Qualified, Id); break;
    case 3: Text = QStringLiteral("(NOT(%1 = :%2))").arg(Qualified, Id); break;
    default: Text = QStringLiteral("(%1 = :%2)").arg(Qualified, Id); break;
    }
    // The three sequences grow together: a field without a type letter
    // gives an untyped parameter, which the test then reports.
    FCondList.append(Text);
    FCondParams.CreateParam(FieldTypeOf(DataType), Id, ptInput);
    ListBoxParams->addItem(Id);
}

void TFormRepBldr::SpeedButton1Click()
{
    const int K = ListBoxParams->currentRow();
    // The row is checked against both stored sequences before any of them is touched, so a removal
    // takes place in all three or in none.
    if (K < 0 || K >= FCondList.size() || K >= FCondParams.Count())
        return;
    FCondParams.RemoveParam(K);
    FCondList.removeAt(K);
    delete ListBoxParams->takeItem(K);
    ListBoxParams->setCurrentRow(-1);
}

// ---------------------------------------------------------------------------
// Statement and test

bool TFormRepBldr::BuildQuery()
{
    // Rebuilds the statement and everything derived from the columns. The old results are cleared
    // before the first test, so a false return leaves the lists empty. False means no connection,
    // no open template or no columns; true means only that QueryTest holds a statement, and
    // whether it runs is for TryQuery or WriteDefinition to find out.
    MemoOrd->clear();
    ListBoxSummSrc->clear();
    QRPrintableGrid1->ClearColLines();
    int Position = 50; // grid units; left of it the row number
    QRPrintableGrid1->AddColLine(Position);

    if (!DatabaseBldr->Connected() || !TableTemplate->Active())
        return false;
    struct TCloser {
        TQuery* Q;
        ~TCloser() { Q->Close(); }
    } Closer{QueryBLD};

    QueryBLD->Close();
    // ORD puts the columns in the order they were added; it is in the select list because the
    // statement sorts a DISTINCT result by it.
    QueryBLD->SetSQL({QStringLiteral("SELECT DISTINCT ORD, FieldStr, FieldAs, Width"),
                      QStringLiteral("FROM \"KVL_CST_TPL.DB\""), QStringLiteral("ORDER BY ORD")});
    QueryBLD->Open();
    if (QueryBLD->IsEmpty())
        return false;

    QStringList Lines{QStringLiteral("SELECT DISTINCT ")};
    QStringList Captions;
    const int Columns = QueryBLD->RecordCount();
    TField* FieldStr = QueryBLD->FieldByName(QStringLiteral("FieldStr"));
    TField* FieldAs = QueryBLD->FieldByName(QStringLiteral("FieldAs"));
    TField* Width = QueryBLD->FieldByName(QStringLiteral("Width"));
    QueryBLD->First();
    // Counts rows instead of testing Eof, because the last column differs: it gets no comma and no
    // line to its right. Widths 100, 80 and 60 give lines at 50, 150 and 230, and the third column
    // runs on from there.
    for (int Row = 0; Row < Columns; ++Row, QueryBLD->Next()) {
        // Gives for example "Clienti.Nume AS Nume". The same alias goes to the memo and to the
        // list of columns that can be totalled.
        QString Item = FieldStr->AsString() + QStringLiteral(" AS ") + FieldAs->AsString();
        Captions.append(FieldAs->AsString());
        ListBoxSummSrc->addItem(FieldAs->AsString());
        if (Row < Columns - 1) {
            Item += QStringLiteral(", ");
            Position += int(Width->AsInteger());
            QRPrintableGrid1->AddColLine(Position);
        }
        Lines.append(Indent + Item);
    }
    MemoOrd->setPlainText(Captions.join(QLatin1Char('\n')));

    QueryBLD->Close();
    // DISTINCT names each table once, however many columns come from it.
    QueryBLD->SetSQL({QStringLiteral("SELECT DISTINCT TableName, TableStr"), QStringLiteral("FROM \"KVL_CST_TPL.DB\"")});
    QueryBLD->Open();
    const int Tables = QueryBLD->RecordCount();
    if (Tables > 0) {
        Lines.append(QStringLiteral("From "));
        TField* TableName = QueryBLD->FieldByName(QStringLiteral("TableName"));
        QueryBLD->First();
        for (int Row = 0; Row < Tables; ++Row, QueryBLD->Next())
            Lines.append(Indent + TableName->AsString() + (Row < Tables - 1 ? QStringLiteral(", ") : QString()));
    }
    QueryBLD->Close();

    // Joins are written first, then conditions, with AND on a line of its own between them. Two
    // joins and one condition give WHERE, join, AND, join, AND, condition.
    if (ListBox1->count() > 0 || !FCondList.isEmpty())
        Lines.append(QStringLiteral("WHERE "));
    for (int J = 0; J < ListBox1->count(); ++J) {
        if (J > 0)
            Lines.append(AndLine);
        Lines.append(ListBox1->item(J)->text());
    }
    // Links the two groups only when both have entries; otherwise WHERE would be followed directly
    // by AND, or a join by an AND with nothing after it.
    if (!FCondList.isEmpty() && ListBox1->count() > 0)
        Lines.append(AndLine);
    for (int C = 0; C < FCondList.size(); ++C) {
        if (C > 0)
            Lines.append(AndLine);
        Lines.append(FCondList[C]);
    }

    // The order matters. The old parameters go first; checking is on while the SQL is set, so that
    // the :name markers become parameters; then the known types are assigned. Checking is switched
    // off at the end so that the typed parameters are not derived anew from the text.
    QueryTest->Close();
    QueryTest->Params().Clear();
    QueryTest->SetParamCheck(true);
    QueryTest->SetSQL(Lines);
    if (!FCondList.isEmpty()) {
        // Only the type and kind travel: the values are asked for when the
        // report runs.
        TParams Typed = FCondParams;
        for (int I = 0; I < Typed.Count(); ++I)
            Typed[I].Clear();
        QueryTest->Params().Assign(Typed);
    }
    QueryTest->SetParamCheck(false);
    return true;
}

// Needs a statement from BuildQuery. It opens the query with empty parameter values just to see
// whether the engine accepts it; the rows are not looked at. An engine error becomes a false
// result, and QueryTest is closed either way.
bool TFormRepBldr::TryQuery()
{
    QueryTest->SetParamCheck(false);
    try {
        // Declared inside the try block, so the cursor is restored before the catch branch runs.
        TCursorGuard Busy;
        QueryTest->Open();
        QueryTest->Close();
        return true;
    } catch (const std::exception&) {
        QueryTest->Close();
        return false;
    }
}

void TFormRepBldr::BitBtnTestClick()
{
    if (!CheckRelations()) {
        ShowMessage(QStringLiteral("Nu exista relatii intre categorii!"));
        return;
    }
    // Held in an optional so that it can be released before the message box appears, which would
    // otherwise show under a busy cursor. An early return releases it too.
    std::optional<TCursorGuard> Busy(std::in_place);
    if (!BuildQuery())
        return;
    const bool Opened = TryQuery();
    Busy.reset();
    if (Opened)
        MessageDlg(QStringLiteral("Interogare reusita!"), mtInformation, mbOK);
    else
        MessageDlg(QStringLiteral("Interogare esuata!"), mtError, mbOK);
}

void TFormRepBldr::SpeedButtonAddSummClick()
{
    // The text is a column alias as listed by BuildQuery; WriteDefinition later builds the stored
    // name of the total from it.
    if (QListWidgetItem* Item = ListBoxSummSrc->currentItem())
        ListBoxSummDef->addItem(Item->text());
}

void TFormRepBldr::SpeedButtonDelSummClick()
{
    const int Row = ListBoxSummDef->currentRow();
    if (Row < 0)
        return;
    delete ListBoxSummDef->takeItem(Row);
    ListBoxSummDef->setCurrentRow(-1);
}

// ---------------------------------------------------------------------------
// Layout, preview and save

void TFormRepBldr::CBPortraitClick() { QuickRepTmpl->Page.SetOrientation(poPortrait); }

// Like its portrait counterpart, writes straight to the report page, so saving and previewing do
// not have to read the radio buttons.
void TFormRepBldr::CBLandscapeClick() { QuickRepTmpl->Page.SetOrientation(poLandscape); }

// Streams the current design to AFileName, for both save and preview. BuildQuery must have
// succeeded before, since QueryTest and the grid lines are taken as they stand. A failure is
// reported to the user here, so callers only have to stop on false.
bool TFormRepBldr::WriteDefinition(const QString& AFileName)
{
    QuickRepTmpl->ReportTitle = EditTitle->text();
    // Noted before the manager opens the file, because afterwards a new file and an old one could
    // not be told apart.
    const bool Existed = QFileInfo::exists(AFileName);
    std::optional<TPersistenceManager> Manager;
    try {
        Manager.emplace(AFileName);
        TQRDBCalc Calc;
        // A statement that the engine refuses throws here, before any object has been put, and so
        // ends as a failed save.
        QueryTest->Open();
        Manager->PutObject(QStringLiteral("TheReport"), *QuickRepTmpl);
        Manager->PutObject(QStringLiteral("TheQuery"), *QueryTest);
        Manager->PutObject(QStringLiteral("TheGridHeader"), *QRPrintableGrid1);
        // The same grid is stored under two names, so the header and the detail rows get identical
        // column lines.
        Manager->PutObject(QStringLiteral("TheGridDetail"), *QRPrintableGrid1);
        // The caption of the totals is optional and is stored only when there is text. It is
        // written as a generic "TEdit" with its position and text as stream properties, because
        // the widget on screen is a Qt line edit.
        if (!EditSummLabel->text().isEmpty()) {
            TGenericComponent Edit(QStringLiteral("TEdit"));
            Edit.SetName(QStringLiteral("EditSummLabel"));
            const QRect G = EditSummLabel->geometry();
            const std::pair<const char*, qint64> Geometry[] = {
                {"Left", G.left()}, {"Top", G.top()}, {"Width", G.width()}, {"Height", G.height()}};
            for (const auto& [Name, Value] : Geometry)
                Edit.StreamExtras().push_back(
                    {QString(), TStreamProperty{QLatin1String(Name), TStreamValue::Integer(Value), 0}});
            Edit.StreamExtras().push_back(
                {QString(), TStreamProperty{QStringLiteral("Text"), TStreamValue::String(EditSummLabel->text()), 0}});
            Manager->PutObject(QStringLiteral("TheSummaryDescr"), Edit);
        }
        // Only the name tells one total from another: alias "Valoare" becomes "SummValoare", and
        // the same Calc object is written for each.
        for (int I = 0; I < ListBoxSummDef->count(); ++I)
            Manager->PutObject(QStringLiteral("Summ") + ListBoxSummDef->item(I)->text(), Calc);
        QueryTest->Close();
        // Closed inside the try block, so that an error while finishing the file counts as a
        // failed save too.
        Manager->Close();
    } catch (const std::exception&) {
        QueryTest->Close();
        // Nothing of a failed write reaches the file: an existing definition
        // stays whole, and the empty file the manager made for a new one goes.
        Manager.reset();
        // All three tests must hold before the file is deleted: it is new, it is a regular file
        // and it is empty. A definition that was there before is never removed.
        if (!Existed && QFileInfo(AFileName).isFile() && QFileInfo(AFileName).size() == 0)
            QFile::remove(AFileName);
        MessageDlg(QStringLiteral("Salvare Nereusita"), mtError, mbOK);
        return false;
    }
    return true;
}

void TFormRepBldr::RegisterReport(const QString& ATitle, const QString& AFileName)
{
    RegisterCatalogueEntry(DesignerKeyPath, ATitle, AFileName);
}

void TFormRepBldr::DeleteTempFile(const QString& AFileName)
{
    if (QFileInfo::exists(AFileName))
        QFile::remove(AFileName);
}

// The FChanged flag is cleared only after the file has been written and registered. Each earlier
// return leaves it set, and FormClose relies on that to keep the window open.
void TFormRepBldr::BitBtnSaveClick()
{
    const QString Title = EditTitle->text();
    // Trimming serves this test only; the title is used as typed, both as the suggested file name
    // and in the catalogue entry.
    if (Title.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Introduceti titlul raportului!"), mtWarning, mbOK);
        return;
    }
    if (!BuildQuery()) {
        MessageDlg(QStringLiteral("Raport incorect!"), mtWarning, mbOK);
        return;
    }
    SaveDialog1->FileName() = Title;
    if (!SaveDialog1->Execute())
        return;
    // Made absolute because the catalogue entry is read later, when the current directory may be
    // another one.
    const QString FileName = QFileInfo(SaveDialog1->FileName()).absoluteFilePath();
    if (!WriteDefinition(FileName))
        return;
    // Follows the successful write, so that the catalogue does not gain an entry for a report that
    // could not be stored.
    RegisterReport(Title, FileName);
    FChanged = false;
}

void TFormRepBldr::BitBtnPreviewClick()
{
    std::optional<TCursorGuard> Busy(std::in_place);
    if (!BuildQuery()) {
        Busy.reset();
        MessageDlg(QStringLiteral("Raport incorect!"), mtWarning, mbOK);
        return;
    }
    // "temp.rpt" in a folder of our own, never the current directory; the
    // folder and all in it go when the preview ends, however it ends.
    QTemporaryDir Folder(QDir::temp().filePath(QStringLiteral("calvoro-preview-XXXXXX")));
    if (!Folder.isValid())
        throw EInOutError(QStringLiteral("Cannot create a temporary folder in %1").arg(QDir::tempPath()));
    FPreviewFileName = Folder.filePath(QStringLiteral("temp.rpt"));
    // Locals are destroyed in reverse order: first Runner with its form, then this guard, then
    // Folder. The report form is thus gone before its file is deleted, and the file before its
    // folder.
    struct TTempFile {
        TFormRepBldr* Form;
        QString Name;
        ~TTempFile() { Form->DeleteTempFile(Name); }
    } Temp{this, FPreviewFileName};

    if (!WriteDefinition(FPreviewFileName))
        return;

    // Keeps the global FormCommRep in step with the form: it still points to the form while that
    // is being destroyed and becomes null straight afterwards, also when loading or previewing
    // throws.
    struct TRunner {
        std::unique_ptr<TFormCommRep> Form;
        ~TRunner()
        {
            Form.reset();
            FormCommRep = nullptr;
        }
    } Runner{std::make_unique<TFormCommRep>(Application())};
    FormCommRep = Runner.Form.get();
    // The print options that follow offer the orientation previewed.
    PrintOptions.Orientation = QuickRepTmpl->Page.Orientation();
    if (Runner.Form->LoadReport(QString(), FPreviewFileName)) {
        // The cursor is released before the preview opens, so the user does not work in it under a
        // busy cursor. If loading fails, the reset below does it; a second reset of an empty
        // optional has no effect.
        Busy.reset();
        Runner.Form->QuickRepCommon->Preview();
    }
    Busy.reset();
    Runner.Form->Close();
}

void ShowReportDesigner(TComponent* AOwner)
{
    // Must come before the form is made, as its constructor runs FormCreate, which reads the
    // catalogue folder under this key.
    DesignerKeyPath = AddOnKeyPath;
    std::unique_ptr<TFormRepBldr> Form = std::make_unique<TFormRepBldr>(AOwner);
    Form->ShowModal();
}
