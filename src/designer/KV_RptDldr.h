#pragma once
// Unit KV_RptDldr: the report designer TFormRepBldr ("Definitie Raport
// Nou"), a modal window in which a user builds a tabular report over the
// host's data: columns picked from the catalogue of categories and fields,
// joins from the link table, named conditions, title, orientation and
// totals; the statement is built and tested on the host's data, previewed
// through the runner and saved as a report definition registered in the
// catalogue.
//
// Databases: DatabaseBldr ("BuilderDB", owned by the form) on the catalogue
// directory, which the registry value "Database Lovation" under the key
// path keeps; "CustomRepDB" (the menu host form's) for QueryTest only.
// Tables in the catalogue directory: "KVL_CST_REP.DB" (catalogue) and
// "KV_Link.DB" (joins), read only; "KVL_CST_TPL.DB" (template: one row per
// chosen column), created and emptied by the form.
//
// Call order: ShowReportDesigner (the "Raport NOU" command) copies
// AddOnKeyPath into DesignerKeyPath, creates the form, shows it modally and
// frees it. The constructor runs the start-up (FormCreate); closing runs
// FormClose ("Doriti salvare?" when a column row was posted since the start
// or the last save).
//
// Safety: every text a user types that reaches a statement as a value (the
// pair of categories, the join label) is bound as a parameter; condition
// identifiers must be parameter names ("Identificator incorect!" otherwise).
// The preview writes its "temp.rpt" into a temporary folder of its own,
// removed when the preview ends, whatever happened.
//
// Errors of the database engine and of the registry inside a handler go to
// the application's error display (RunHandler); the window stays open.
// Widgets carry their names as objectName.
#include "platform/db/TFieldType.h"
#include "platform/db/TParams.h"
#include "platform/ui/TForm.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;
class TDBEditLink;
class TDBGridModel;
class TDataSource;
class TDatabase;
class TOpenDialog;
class TQRBand;
class TQRPrintableGrid;
class TQuery;
class TQuickRep;
class TSaveDialog;
class TStringField;
class TTable;

// The catalogue key path below HKEY_LOCAL_MACHINE: a copy of AddOnKeyPath
// taken when the designer opens.
extern QString DesignerKeyPath;
// Shown by the About box.
extern const QString DesignerVersion; // "2.3"
extern const QString DesignerRelease; // "1"
extern const QString DesignerBuild;   // "1"

// The parameter data type of a catalogue type letter (first character,
// letter case respected); an empty text or any other letter: ftUnknown.
TFieldType FieldTypeOf(const QString& ADataType);

class TFormRepBldr : public TForm {
    Q_OBJECT
public:
    explicit TFormRepBldr(TComponent* AOwner = nullptr);
    ~TFormRepBldr() override;
    QString ClassName() const override { return QStringLiteral("TFormRepBldr"); }

    // Page control and tabs.
    QTabWidget* PageControlDefs;
    QWidget* TabSheetFields;
    QWidget* TabSheetPage;
    QWidget* TabSheetCond;

    // "Definitii coloane"
    QGroupBox* GroupBoxCateg;
    QTableView* DBGridCateg;
    QGroupBox* GroupBoxFields;
    QTableView* DBGridFields;
    QPushButton* BitBtnAdd;
    QPushButton* BitBtnRemove;
    QPushButton* BitBtnCondAdd;
    QGroupBox* GroupBoxDefined;
    QTableView* DBGridDefined;
    QGroupBox* GroupBoxDetails;
    QLabel* LabelField;
    QLabel* LabelAs;
    QLineEdit* DBEditAS;
    QLabel* LabelWidth;
    QLineEdit* DBEditWidth;

    // "Paginare / Detalii"
    QGroupBox* GroupBoxTitle;
    QLineEdit* EditTitle;
    QGroupBox* GroupBoxOrient;
    QRadioButton* CBPortrait;
    QRadioButton* CBLandscape;
    QGroupBox* GroupBoxOrd;
    QPlainTextEdit* MemoOrd;
    QGroupBox* GroupBoxSumm;
    QListWidget* ListBoxSummSrc;
    QPushButton* SpeedButtonAddSumm;
    QPushButton* SpeedButtonDelSumm;
    QLabel* LabelSummDef;
    QListWidget* ListBoxSummDef;
    QLabel* LabelSummDescr;
    QLineEdit* EditSummLabel;

    // "Conditii / Relatii de selectare"
    QGroupBox* GroupBoxCond;
    QListWidget* ListBoxParams;
    QPushButton* SpeedButton1;
    QGroupBox* GroupBoxJoins;
    QLabel* LabelCateg;
    QComboBox* SrcTableDesc1;
    QComboBox* SrcTableDesc2;
    QLabel* LabelLink;
    QComboBox* LinkField;
    QPushButton* SpeedButtonJoin;
    QLabel* LabelJoins;
    QListWidget* ListBox1;
    QPushButton* SpeedButtonUnJoin;
    QPushButton* SpeedButtonReset;

    // Button bar and status bar.
    QWidget* PanelCTRL;
    QToolButton* SpeedButton2;
    QPushButton* BitBtnDBSel;
    QPushButton* BitBtnTest;
    QPushButton* BitBtnPreview;
    QPushButton* BitBtnSave;
    QPushButton* BitBtnDone;
    QStatusBar* StatusBar1;

    // Non-visual components (owned by the form).
    TDatabase* DatabaseBldr;
    TQuery* QueryTblDef;
    TStringField* QueryTblDefTableName;
    TStringField* QueryTblDefFromTable;
    TQuery* QueryFldDef;
    TStringField* QueryFldDefFieldName;
    TStringField* QueryFldDefDataType;
    TTable* TableTemplate;
    TQuery* QueryBLD;
    TQuery* QueryTest;
    TDataSource* DataSourceTblDef;
    TDataSource* DataSourceFldDef;
    TDataSource* DataSourceTemplate;
    TOpenDialog* OpenDialog1;
    TSaveDialog* SaveDialog1;
    TQuickRep* QuickRepTmpl;
    TQRBand* DetailBand1;
    TQRPrintableGrid* QRPrintableGrid1;

    // Designer state.
    TParams FCondParams;   // one parameter per condition, in condition order
    QStringList FCondList; // the condition texts, same order
    bool FChanged = false; // a template row was posted since start-up or the last save

    // Start-up and the catalogue.
    void FormCreate();
    void FormClose(TCloseAction& Action);
    void BitBtnDBSelClick();
    void SpeedButton2Click();

    // Columns.
    void QueryTblDefAfterScroll();
    void BitBtnAddClick();
    void BitBtnRemoveClick();
    void DBEnter();
    void DBExit();
    void TableTemplateBeforePost();

    // Joins.
    void TabSheetCondEnter();
    void NewJoinRequest();
    void SpeedButtonJoinClick();
    void SpeedButtonUnJoinClick();
    void SpeedButtonResetClick();
    bool CheckRelations();

    // Conditions.
    void BitBtnCondAddClick();
    void SpeedButton1Click();

    // Statement and test.
    bool BuildQuery();
    bool TryQuery();
    void BitBtnTestClick();
    void SpeedButtonAddSummClick();
    void SpeedButtonDelSummClick();

    // Layout, preview and save.
    void CBPortraitClick();
    void CBLandscapeClick();
    // True when every section was stored and the file written; false after
    // "Salvare Nereusita", the file then left as it was.
    bool WriteDefinition(const QString& AFileName);
    void RegisterReport(const QString& ATitle, const QString& AFileName);
    void DeleteTempFile(const QString& AFileName);
    void BitBtnSaveClick();
    void BitBtnPreviewClick();

    // The "temp.rpt" of the last preview (its folder is gone once the
    // preview ended); empty before the first.
    const QString& PreviewFileName() const { return FPreviewFileName; }

private:
    void BuildFieldsTab();
    void BuildPageTab();
    void BuildCondTab();
    void BuildButtonBar();
    void MakeComponents();
    void ConnectHandlers();
    // Connects BuilderDB to ADirectory, empties or creates the template
    // table and opens it with the catalogue queries.
    void OpenCatalogue(const QString& ADirectory);
    void PrepareTemplateTable();
    void OpenCatalogueQueries();
    void FillCategoryBoxes();
    QString PairText() const;

    TDBGridModel* FCategModel = nullptr;
    TDBGridModel* FFieldsModel = nullptr;
    TDBGridModel* FDefinedModel = nullptr;
    TDBEditLink* FAsLink = nullptr;
    TDBEditLink* FWidthLink = nullptr;
    QString FPreviewFileName;
};

// The "Raport NOU" command: copies AddOnKeyPath into DesignerKeyPath,
// creates a designer owned by AOwner, shows it modally and frees it.
void ShowReportDesigner(TComponent* AOwner);
