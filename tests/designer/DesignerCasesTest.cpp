// The designer's handlers, case by case, on a copy of the demo catalogue:
// the statement's shapes, conditions, the sections written, the save's and
// the preview's failures, the link area's reset, closing and start-up.
#include "TDesignerFixture.h"

#include "designer/KV_Cond.h"
#include "printing/Qprndlg.h"

#include "storage/TPersistenceManager.h"

#include "platform/db/TQuery.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQuickRep.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>

namespace {

// A category and one of its fields, named as the designer's two grids show them. The tests write
// these as brace lists of string literals, so the bare pointers stay valid for the whole run.
struct TColumn {
    const char* Category;
    const char* Field;
};

// Operation is an index into RadioGroupOpItems and decides the text built: 0 gives "=", 1 gives
// ">", 2 gives "<", and 3 wraps an equality, as in (NOT(Clienti.Judet = :Judet)). Id becomes the
// parameter marker after the colon.
struct TCondition {
    const char* Category;
    const char* Field;
    int Operation; // 0 "Egal", 1 "Mai Mare", 2 "Mai Mic", 3 "Difera"
    const char* Id;
};

// First and Second go into the two category boxes and Label picks the entry of LinkField, which is
// filled for that pair. The order of the two names matters, as the reverse-order test below shows.
struct TJoin {
    const char* First;
    const char* Second;
    const char* Label;
};

QStringList Items(const QListWidget* AList)
{
    QStringList Texts;
    for (int I = 0; I < AList->count(); ++I)
        Texts.append(AList->item(I)->text());
    return Texts;
}

// Names come in the order the manager holds them, so comparing the list checks the order of the
// sections as well as their presence.
QStringList SectionNames(const QString& APath)
{
    TPersistenceManager Manager(APath);
    QStringList Names;
    for (const ObjectHolder& H : Manager.Holders())
        Names.append(H.Name);
    return Names;
}

class DesignerCases : public TDesignerFixture {
protected:
    // The form has to go before the base fixture tears down. Left to the member's own destructor
    // it would outlive TearDown, because the fixture object is destroyed only afterwards.
    void TearDown() override
    {
        Form.reset();
        TDesignerFixture::TearDown();
    }
    // The catalogue value must be set before this call, since the form takes it up at start-up.
    // make_unique builds the new form before the assignment destroys the old one, so a test that
    // reopens the designer calls Form.reset() first.
    TFormRepBldr& Open()
    {
        Form = std::make_unique<TFormRepBldr>();
        Form->show();
        return *Form;
    }
    void Add(const QList<TColumn>& AColumns)
    {
        for (const TColumn& C : AColumns)
            AddColumn(*Form, QLatin1String(C.Category), QLatin1String(C.Field));
    }
    // ARefusal: the warning expected once the dialog is accepted.
    void AddCondition(const TCondition& C, const QString& ARefusal = QString())
    {
        Form->PageControlDefs->setCurrentWidget(Form->TabSheetFields);
        SelectRow(Form->DBGridCateg, QLatin1String(C.Category));
        SelectRow(Form->DBGridFields, QLatin1String(C.Field));
        const QString Id = QLatin1String(C.Id);
        const int Operation = C.Operation;
        // The answer is queued before the click that opens the dialog, because the dialog is
        // handled while that click is still running. Id and Operation are captured by value. The
        // cast relies on the class name given here matching TFormCond.
        Script.ExpectForm(QStringLiteral("TFormCond"), [Id, Operation](TForm& AForm) {
            auto& Cond = static_cast<TFormCond&>(AForm);
            Cond.EditCondId->setText(Id);
            QTest::mouseClick(Cond.RadioGroupOpItems[Operation], Qt::LeftButton);
            QTest::mouseClick(Cond.BitBtnAccept, Qt::LeftButton);
        });
        // Queued after the form's answer because the warning comes only once the dialog has been
        // accepted.
        if (!ARefusal.isEmpty())
            Script.ExpectMessage(ARefusal).OfType(mtWarning);
        Click(Form->BitBtnCondAdd);
    }
    void AddJoin(const TJoin& J)
    {
        Form->PageControlDefs->setCurrentWidget(Form->TabSheetCond);
        // The two categories must be set before LinkField, whose entries depend on the pair.
        // findText gives -1 for a text that is not there, and setCurrentIndex(-1) then leaves the
        // box without a selection, so a misspelt name shows up as a missing join and not as an
        // error here.
        Form->SrcTableDesc1->setCurrentIndex(Form->SrcTableDesc1->findText(QLatin1String(J.First)));
        Form->SrcTableDesc2->setCurrentIndex(Form->SrcTableDesc2->findText(QLatin1String(J.Second)));
        Form->LinkField->setCurrentIndex(Form->LinkField->findText(QLatin1String(J.Label)));
        Click(Form->SpeedButtonJoin);
    }
    QList<int> ColumnLines() const
    {
        QList<int> Positions;
        for (const TQRGridLine& L : Form->QRPrintableGrid1->ColLines())
            Positions.append(L.Position);
        return Positions;
    }
    // A design of two columns of Clienti, ready to save.
    void SimpleDesign()
    {
        // The column order fixes later indexes: Denumire is 0 and Judet is 1. The title typed here
        // is also the registry subkey a save writes to, so tests look up KeyPath() + "Clienti".
        Open();
        Add({{"Clienti", "Denumire"}, {"Clienti", "Judet"}});
        QTest::keyClicks(Form->EditTitle, QStringLiteral("Clienti"));
    }
    void Save(const QString& AFile)
    {
        // The file dialog opens inside the click, so its answer has to be waiting beforehand. Any
        // message a failing save shows must be queued by the caller, which is why the failure
        // tests do not use this helper.
        Script.ExpectSaveFile().Answer(AFile);
        Click(Form->BitBtnSave);
    }

    std::unique_ptr<TFormRepBldr> Form;
};

// ---------------------------------------------------------------------------
// The statement's shapes

struct TShapeCase {
    // One design and the statement expected from it. Name becomes the suffix of the test's name,
    // so it may hold only letters, digits and underscores and must differ between cases. Lines is
    // compared entry by entry, including the trailing blanks and commas.
    const char* Name;
    QList<TColumn> Columns;
    QList<TJoin> Joins;
    QList<TCondition> Conditions;
    QStringList Lines;
    QList<int> ColumnLines; // widths of 100 each
};

class StatementShape : public DesignerCases, public ::testing::WithParamInterface<TShapeCase> {};

TEST_P(StatementShape, BuildsTheLinesInOrder)
{
    const TShapeCase& C = GetParam();
    Open();
    Add(C.Columns);
    Form->PageControlDefs->setCurrentWidget(Form->TabSheetCond); // fills the category boxes
    for (const TJoin& J : C.Joins)
        AddJoin(J);
    for (const TCondition& Cond : C.Conditions)
        AddCondition(Cond);
    // One call gives both results checked next: the lines of QueryTest's SQL and the positions of
    // the print grid's column lines.
    ASSERT_TRUE(Form->BuildQuery());
    EXPECT_EQ(Form->QueryTest->SQL(), C.Lines);
    EXPECT_EQ(ColumnLines(), C.ColumnLines);
    // With ParamCheck off the query does not derive its parameters from the SQL text, so the types
    // checked below have to come from FCondParams.
    EXPECT_FALSE(Form->QueryTest->ParamCheck());
    // The parameters carry the conditions' types, without values.
    for (int I = 0; I < Form->FCondParams.Count(); ++I) {
        const TParam& P = Form->QueryTest->ParamByName(Form->FCondParams[I].Name());
        EXPECT_EQ(P.DataType(), Form->FCondParams[I].DataType());
        EXPECT_EQ(P.ParamType(), ptInput);
        EXPECT_TRUE(P.IsNull());
    }
    Script.Verify();
}

// Joins come first after WHERE, then conditions, with "AND " on a line of its own between
// neighbours. Two joins and two conditions give 4 expressions and 3 separators, 7 lines after
// "WHERE ". Column lines stand at 50 + 100 * index, so three columns give 50, 150 and 250.
INSTANTIATE_TEST_SUITE_P(
    Designer, StatementShape,
    ::testing::Values(
        // One column, nothing else: four lines, no trailing commas.
        TShapeCase{"OneColumn",
                   {{"Clienti", "Denumire"}},
                   {},
                   {},
                   {"SELECT DISTINCT ", "   Clienti.Denumire AS Denumire", "From ", "   \"Clienti.DB\" Clienti"},
                   {50}},
        // Conditions without joins: WHERE then the first condition directly.
        TShapeCase{"ConditionsWithoutJoins",
                   {{"Clienti", "Denumire"}},
                   {},
                   {{"Clienti", "Judet", 0, "Judet"}, {"Clienti", "Cod_Client", 2, "Cod"}},
                   {"SELECT DISTINCT ", "   Clienti.Denumire AS Denumire", "From ", "   \"Clienti.DB\" Clienti",
                    "WHERE ", "(Clienti.Judet = :Judet)", "AND ", "(Clienti.Cod_Client < :Cod)"},
                   {50}},
        // Two joins and two conditions, each on a line of its own.
        TShapeCase{"TwoJoinsTwoConditions",
                   {{"Clienti", "Denumire"}, {"Facturi", "Nr_Factura"}, {"Linii_Factura", "Cantitate"}},
                   {{"Clienti", "Facturi", "Cod_Client"}, {"Facturi", "Linii_Factura", "Nr_Factura"}},
                   {{"Facturi", "Data", 1, "De_La"}, {"Clienti", "Judet", 3, "Judet"}},
                   {"SELECT DISTINCT ", "   Clienti.Denumire AS Denumire, ", "   Facturi.Nr_Factura AS Nr_Factura, ",
                    "   Linii_Factura.Cantitate AS Cantitate", "From ", "   \"Clienti.DB\" Clienti, ",
                    "   \"Facturi.DB\" Facturi, ", "   \"Linii_Factura.DB\" Linii_Factura", "WHERE ",
                    "(Clienti.Cod_Client = Facturi.Cod_Client)", "AND ",
                    "(Facturi.Nr_Factura = Linii_Factura.Nr_Factura)", "AND ", "(Facturi.Data > :De_La)", "AND ",
                    "(NOT(Clienti.Judet = :Judet))"},
                   {50, 150, 250}},
        // Two columns of one category list its table once.
        TShapeCase{"TwoColumnsOneCategory",
                   {{"Clienti", "Judet"}, {"Clienti", "Denumire"}},
                   {},
                   {},
                   {"SELECT DISTINCT ", "   Clienti.Judet AS Judet, ", "   Clienti.Denumire AS Denumire", "From ",
                    "   \"Clienti.DB\" Clienti"},
                   {50, 150}}),
    [](const ::testing::TestParamInfo<TShapeCase>& I) { return std::string(I.param.Name); });

// A design without columns is refused by the return value of BuildQuery, and each button turns
// that into its own behaviour: the test button stays silent, while save and preview warn.
TEST_F(DesignerCases, NoColumnBuildsNothingAndSaveAndPreviewRefuse)
{
    Open();
    EXPECT_FALSE(Form->BuildQuery());
    EXPECT_EQ(ColumnLines(), QList<int>({50}));
    Click(Form->BitBtnTest); // no message
    // The title is needed to reach the check under test: with an empty one, save would ask for the
    // title instead of reporting an incorrect report.
    QTest::keyClicks(Form->EditTitle, QStringLiteral("Gol"));
    Script.ExpectMessage(QStringLiteral("Raport incorect!")).OfType(mtWarning);
    Click(Form->BitBtnSave);
    Script.ExpectMessage(QStringLiteral("Raport incorect!")).OfType(mtWarning);
    Click(Form->BitBtnPreview);
    Script.Verify();
}

// ---------------------------------------------------------------------------
// Conditions

TEST_F(DesignerCases, DeletingTheSecondOfThreeConditionsKeepsTheOthersInStep)
{
    // FCondList, FCondParams and ListBoxParams are parallel lists joined only by index. Deleting
    // row 1 must remove entry 1 from all three, so that Maxim moves from 2 to 1 together with its
    // ftFloat type. If one list lagged behind, a parameter would carry another condition's type.
    Open();
    AddCondition({"Clienti", "Judet", 0, "Judet"});
    AddCondition({"Facturi", "Data", 1, "De_La"});
    AddCondition({"Facturi", "Total", 2, "Maxim"});
    Form->PageControlDefs->setCurrentWidget(Form->TabSheetCond);
    Click(Form->SpeedButton1); // nothing selected: nothing deleted
    ASSERT_EQ(Form->FCondList.size(), 3);
    Form->ListBoxParams->setCurrentRow(1);
    Click(Form->SpeedButton1);
    EXPECT_EQ(Form->FCondList, QStringList({"(Clienti.Judet = :Judet)", "(Facturi.Total < :Maxim)"}));
    EXPECT_EQ(Items(Form->ListBoxParams), QStringList({"Judet", "Maxim"}));
    ASSERT_EQ(Form->FCondParams.Count(), 2);
    EXPECT_EQ(Form->FCondParams[0].Name(), QStringLiteral("Judet"));
    EXPECT_EQ(Form->FCondParams[0].DataType(), ftString);
    EXPECT_EQ(Form->FCondParams[1].Name(), QStringLiteral("Maxim"));
    EXPECT_EQ(Form->FCondParams[1].DataType(), ftFloat);
    EXPECT_FALSE(Form->FChanged); // conditions are not a change of the columns
    Script.Verify();
}

TEST_F(DesignerCases, CancelledConditionDialogAddsNothing)
{
    Open();
    Script.ExpectForm(QStringLiteral("TFormCond"), [](TForm& F) {
        EXPECT_EQ(F.Caption(), QStringLiteral("Definitie conditii"));
        QTest::mouseClick(static_cast<TFormCond&>(F).BitBtnCancel, Qt::LeftButton);
    });
    Click(Form->BitBtnCondAdd);
    EXPECT_TRUE(Form->FCondList.isEmpty());
    EXPECT_EQ(Form->FCondParams.Count(), 0);
    EXPECT_EQ(Form->ListBoxParams->count(), 0);
}

// An identifier becomes a parameter marker: one that is no parameter name is refused.
class ConditionIdentifier : public DesignerCases, public ::testing::WithParamInterface<const char*> {};

// The dialog itself is accepted here; the refusal comes afterwards as a warning, and none of the
// three parallel lists may have grown by then.
TEST_P(ConditionIdentifier, ThatIsNoParameterNameIsRefused)
{
    Open();
    AddCondition({"Clienti", "Judet", 0, GetParam()}, QStringLiteral("Identificator incorect!"));
    Script.Verify();
    EXPECT_TRUE(Form->FCondList.isEmpty());
    EXPECT_EQ(Form->FCondParams.Count(), 0);
    EXPECT_EQ(Form->ListBoxParams->count(), 0);
}

// The identifier is placed in the statement as text, not as a value. Accepted as it stands, "X) OR
// (1 = 1" would turn the condition into (Clienti.Judet = :X) OR (1 = 1), which holds for every
// row.
INSTANTIATE_TEST_SUITE_P(Designer, ConditionIdentifier,
                         ::testing::Values("",                 // no name at all
                                           "De La",            // a blank
                                           "1Judet",           // starts with a digit
                                           "X) OR (1 = 1",     // text of a statement
                                           "Judet:"));         // a marker inside

struct TTypeCase {
    const char* Letter;
    TFieldType Type;
};

// FieldTypeOf is called directly, without a form. The mapping cannot be reversed: "A" and "M" both
// give ftString, "I" and "S" both give ftInteger. A letter it does not know gives ftUnknown and no
// error.
class TypeLetter : public ::testing::TestWithParam<TTypeCase> {};

TEST_P(TypeLetter, GivesTheParameterType)
{
    EXPECT_EQ(FieldTypeOf(QLatin1String(GetParam().Letter)), GetParam().Type);
}

INSTANTIATE_TEST_SUITE_P(Designer, TypeLetter,
                         ::testing::Values(TTypeCase{"A", ftString}, TTypeCase{"M", ftString}, TTypeCase{"D", ftDate},
                                           TTypeCase{"G", ftGraphic}, TTypeCase{"I", ftInteger},
                                           TTypeCase{"S", ftInteger}, TTypeCase{"L", ftBoolean},
                                           TTypeCase{"N", ftFloat}, TTypeCase{"T", ftTime},
                                           TTypeCase{"n", ftUnknown},  // letter case counts
                                           TTypeCase{"NA", ftFloat},   // the first letter only
                                           TTypeCase{"", ftUnknown})); // no letter

TEST_F(DesignerCases, FieldWithoutTypeLetterGivesAnUntypedConditionInStep)
{
    // A catalogue of one category whose field has no type letter.
    const QString Own = Path(QStringLiteral("own")) + QLatin1Char('/');
    // The folder must exist before the table is written into it. Own ends in a slash because the
    // file name is appended to it directly.
    ASSERT_TRUE(QDir().mkpath(Own));
    TPxTableInfo Info;
    Info.Fields = {{QStringLiteral("TableName"), TPxFieldType::Alpha, 50},
                   {QStringLiteral("FromTable"), TPxFieldType::Alpha, 50},
                   {QStringLiteral("FieldName"), TPxFieldType::Alpha, 50},
                   {QStringLiteral("DataType"), TPxFieldType::Alpha, 1}};
    // The null in the last column is the point of the test: the type letter is read back empty and
    // ends as ftUnknown. The condition must still get a parameter, or the lists would fall out of
    // step.
    PxWriteTable(Own + QStringLiteral("KVL_CST_REP.DB"), Info,
                 {{QStringLiteral("Clienti"), QStringLiteral("\"Clienti.DB\" Clienti"), QStringLiteral("Judet"), QVariant()}});
    SetCatalogueValue(Own);
    Open();
    AddCondition({"Clienti", "Judet", 0, "Judet"});
    EXPECT_EQ(Form->FCondList, QStringList({"(Clienti.Judet = :Judet)"}));
    ASSERT_EQ(Form->FCondParams.Count(), 1);
    EXPECT_EQ(Form->FCondParams[0].DataType(), ftUnknown);
    EXPECT_EQ(Items(Form->ListBoxParams), QStringList({"Judet"}));
    Script.Verify();
}

// ---------------------------------------------------------------------------
// Sections written

TEST_F(DesignerCases, NewFileHoldsTheFourSectionsInOrder)
{
    SimpleDesign();
    const QString File = Path(QStringLiteral("nou.rpt"));
    Save(File);
    EXPECT_EQ(SectionNames(File), QStringList({"TheReport", "TheQuery", "TheGridHeader", "TheGridDetail"}));
    TPersistenceManager Manager(File);
    // Header and detail grids are stored as two sections with the same text, so a change to what
    // one of them writes has to reach the other as well.
    EXPECT_EQ(Manager.SectionText(QStringLiteral("TheGridHeader")), Manager.SectionText(QStringLiteral("TheGridDetail")));
    EXPECT_EQ(RegistryValue(KeyPath() + QStringLiteral("Clienti"), QStringLiteral("ReportDef")), File);
}

TEST_F(DesignerCases, TotalsAndDescriptionAddTheirSectionsOnceEach)
{
    SimpleDesign();
    ASSERT_TRUE(Form->BuildQuery());
    Form->PageControlDefs->setCurrentWidget(Form->TabSheetPage);
    // The source list follows the order of the columns, hence row 1 for the second one.
    Form->ListBoxSummSrc->setCurrentRow(1); // Judet
    Click(Form->SpeedButtonAddSumm);
    Click(Form->SpeedButtonAddSumm); // twice: two entries, one section
    EXPECT_EQ(Items(Form->ListBoxSummDef), QStringList({"Judet", "Judet"}));
    QTest::keyClicks(Form->EditSummLabel, QStringLiteral("Total:"));
    Click(Form->CBLandscape);
    const QString File = Path(QStringLiteral("total.rpt"));
    Save(File);
    EXPECT_EQ(SectionNames(File), QStringList({"TheReport", "TheQuery", "TheGridHeader", "TheGridDetail",
                                               "TheSummaryDescr", "SummJudet"}));
    RegisterReportClasses(); // the real report class, not a generic stand-in
    TPersistenceManager Manager(File);
    TComponent* Read = nullptr;
    ASSERT_TRUE(Manager.GetObject(QStringLiteral("TheReport"), Read));
    // GetObject creates the component and leaves it to the caller, so it is owned here before the
    // assertions that may leave the test early.
    std::unique_ptr<TComponent> Report(Read);
    ASSERT_TRUE(dynamic_cast<TQuickRep*>(Read));
    EXPECT_EQ(static_cast<TQuickRep*>(Read)->Page.Orientation(), poLandscape);
    EXPECT_EQ(static_cast<TQuickRep*>(Read)->ReportTitle, QStringLiteral("Clienti"));
    EXPECT_TRUE(Manager.SectionText(QStringLiteral("TheSummaryDescr")).contains("'Total:'"));
}

TEST_F(DesignerCases, SavingOverAFileReplacesItsSectionsAndKeepsTheOthers)
{
    const QString File = Path(QStringLiteral("vechi.rpt"));
    {
        // An older definition with a totals description and a section of its own.
        SimpleDesign();
        QTest::keyClicks(Form->EditSummLabel, QStringLiteral("Vechi"));
        Save(File);
        Form.reset();
        TPersistenceManager Manager(File);
        TQRPrintableGrid Extra;
        Extra.SetName(QStringLiteral("Altceva"));
        Manager.PutObject(QStringLiteral("Altceva"), Extra);
        Manager.Close();
    }
    const QByteArray OldDescr = TPersistenceManager(File).SectionText(QStringLiteral("TheSummaryDescr"));
    // The form was dropped without a No answer, so its rows are still in the template table.
    // Start-up empties that table, and the new design therefore holds Localitate alone.
    Open();
    Add({{"Clienti", "Localitate"}});
    QTest::keyClicks(Form->EditTitle, QStringLiteral("Localitati"));
    Save(File);
    // The second design has no totals label and writes no description of its own, so the old
    // TheSummaryDescr stays byte for byte. Only sections the new design writes are replaced;
    // Altceva, which no designer writes, also survives.
    EXPECT_EQ(SectionNames(File), QStringList({"TheReport", "TheQuery", "TheGridHeader", "TheGridDetail",
                                               "TheSummaryDescr", "Altceva"}));
    TPersistenceManager Manager(File);
    EXPECT_EQ(Manager.SectionText(QStringLiteral("TheSummaryDescr")), OldDescr);
    EXPECT_TRUE(Manager.SectionText(QStringLiteral("TheQuery")).contains("Clienti.Localitate AS Localitate"));
    EXPECT_FALSE(Manager.SectionText(QStringLiteral("TheQuery")).contains("Clienti.Judet"));
}

// ---------------------------------------------------------------------------
// Failures of the save and the preview

TEST_F(DesignerCases, SaveWhoseStatementDoesNotOpenWritesAndRegistersNothing)
{
    SimpleDesign();
    // The FROM list is built from the columns' categories alone. Here it names only Clienti while
    // the condition reads Facturi.Data, so the statement builds but cannot be opened.
    AddCondition({"Facturi", "Data", 1, "De_La"}); // a category without a column: not in the FROM list
    const QString File = Path(QStringLiteral("rau.rpt"));
    Script.ExpectSaveFile().Answer(File);
    Script.ExpectMessage(QStringLiteral("Salvare Nereusita")).OfType(mtError);
    Click(Form->BitBtnSave);
    Script.Verify();
    EXPECT_FALSE(QFileInfo::exists(File));
    EXPECT_EQ(RegistryValue(KeyPath() + QStringLiteral("Clienti"), QStringLiteral("ReportDef")), QString());
    EXPECT_TRUE(Form->FChanged); // closing still offers to save
}

TEST_F(DesignerCases, FailedSaveOverADefinitionLeavesItWhole)
{
    SimpleDesign();
    const QString File = Path(QStringLiteral("bun.rpt"));
    Save(File);
    // The bytes are read inside a lambda so that the file is closed again before the designer
    // saves over it.
    const QByteArray Before = [&] {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    AddCondition({"Facturi", "Data", 1, "De_La"});
    Script.ExpectSaveFile().Answer(File);
    Script.ExpectMessage(QStringLiteral("Salvare Nereusita")).OfType(mtError);
    Click(Form->BitBtnSave);
    Script.Verify();
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Before);
}

TEST_F(DesignerCases, EmptyTitleIsAskedForBeforeAnything)
{
    Open();
    Add({{"Clienti", "Denumire"}});
    // Blanks alone count as no title. No file dialog is queued, because the question must come
    // before one is opened.
    QTest::keyClicks(Form->EditTitle, QStringLiteral("   "));
    Script.ExpectMessage(QStringLiteral("Introduceti titlul raportului!")).OfType(mtWarning);
    Click(Form->BitBtnSave);
    Script.Verify();
}

TEST_F(DesignerCases, PreviewThatTheRunnerDoesNotLoadLeavesNoTemporaryFile)
{
    SimpleDesign();
    AddCondition({"Clienti", "Judet", 0, "Judet"});
    // Running the report asks for a value for each condition's parameter. Cancelling that question
    // is what makes the load fail.
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Judet")).Cancel();
    Click(Form->BitBtnPreview);
    Script.Verify();
    ASSERT_FALSE(Form->PreviewFileName().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Form->PreviewFileName()));
    // The preview file has a temporary folder of its own, and that must go too. The path is still
    // known after the failure, which lets the test check both.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(Form->PreviewFileName()).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("temp.rpt")));
}

// ---------------------------------------------------------------------------
// The link area

TEST_F(DesignerCases, PresetClearsTheJoinsAndRefillsTheCategoriesFromTheColumns)
{
    Open();
    Add({{"Clienti", "Denumire"}, {"Facturi", "Nr_Factura"}});
    Form->PageControlDefs->setCurrentWidget(Form->TabSheetCond);
    AddJoin({"Clienti", "Facturi", "Cod_Client"});
    ASSERT_EQ(Form->ListBox1->count(), 1);
    // A category added since the tab was entered is not in the boxes yet.
    Add({{"Produse", "Denumire"}});
    Form->PageControlDefs->setCurrentWidget(Form->TabSheetCond);
    Form->SrcTableDesc1->setEditText(QStringLiteral("Clienti"));
    // The reset empties the joins, the typed text and the link fields, then fills both boxes
    // afresh. Each category appears once however many columns it has.
    Click(Form->SpeedButtonReset);
    EXPECT_EQ(Form->ListBox1->count(), 0);
    EXPECT_EQ(Form->SrcTableDesc1->currentText(), QString());
    EXPECT_EQ(Form->SrcTableDesc2->currentText(), QString());
    EXPECT_EQ(Form->LinkField->count(), 0);
    QStringList Names;
    for (int I = 0; I < Form->SrcTableDesc2->count(); ++I)
        Names.append(Form->SrcTableDesc2->itemText(I));
    EXPECT_EQ(Names, QStringList({"Clienti", "Facturi", "Produse"}));
    EXPECT_EQ(Form->SrcTableDesc1->count(), 3);
}

TEST_F(DesignerCases, PairInTheReverseOrderOfTheLinkTableFindsNoJoin)
{
    Open();
    Add({{"Clienti", "Denumire"}, {"Produse", "Denumire"}});
    Form->PageControlDefs->setCurrentWidget(Form->TabSheetCond);
    // A pair text holding a quote reaches the link table as a value, not as statement text.
    Form->SrcTableDesc1->setEditText(QStringLiteral("Clienti' OR '1'='1"));
    EXPECT_EQ(Form->LinkField->count(), 0);
    Form->SrcTableDesc1->setEditText(QStringLiteral("Produse"));
    Form->SrcTableDesc2->setEditText(QStringLiteral("Clienti"));
    EXPECT_EQ(Form->LinkField->count(), 0);
    // With no link field to choose, the join button must add nothing, not an empty condition.
    Click(Form->SpeedButtonJoin);
    EXPECT_EQ(Form->ListBox1->count(), 0);
}

// ---------------------------------------------------------------------------
// Closing and start-up

TEST_F(DesignerCases, ClosingWithYesAndACancelledSaveKeepsTheWindowOpen)
{
    SimpleDesign();
    Script.ExpectMessage(QStringLiteral("Doriti salvare?")).OfType(mtInformation).Answer(mrYes);
    Script.ExpectSaveFile().Cancel();
    // BeginModal marks the form as modal without blocking in a modal loop, so Modal() can tell
    // after each click whether the form has closed.
    Form->BeginModal();
    Click(Form->BitBtnDone);
    EXPECT_TRUE(Form->Modal()); // still open
    // The question comes again because the cancelled save left the design marked as changed.
    Script.ExpectMessage(QStringLiteral("Doriti salvare?")).Answer(mrNo);
    Click(Form->BitBtnDone);
    EXPECT_FALSE(Form->Modal());
    Form->EndModal();
    Script.Verify();
    // No empties the template table.
    TTable Template;
    Template.SetDatabaseName(Catalogue());
    Template.SetTableName(QStringLiteral("KVL_CST_TPL.DB"));
    Template.Open();
    EXPECT_EQ(Template.RecordCount(), 0);
}

TEST_F(DesignerCases, StartUpWithoutCatalogueOpensEmptyAndChoosingOneStoresItsFolder)
{
    SetCatalogueValue(QString());
    Open();
    EXPECT_EQ(Form->DBGridCateg->model()->rowCount(), 0);
    EXPECT_FALSE(Form->DatabaseBldr->Connected());
    Click(Form->BitBtnAdd); // nothing to add, nothing said
    Script.ExpectOpenFile()
        .Check([](const TFileRequest& R) {
            EXPECT_EQ(R.Filter, QStringLiteral("Fisier Legatura|*.DB"));
            EXPECT_EQ(R.FileName, QStringLiteral("KVL_CST_REP.DB"));
        })
        .Answer(Catalogue() + QStringLiteral("KV_Link.DB"));
    Click(Form->BitBtnDBSel);
    Script.Verify();
    // The value name is matched as spelled, so this string has to stay the same as the one the
    // form writes.
    EXPECT_EQ(RegistryValue(KeyPath(), QStringLiteral("Database Lovation")), Catalogue());
    EXPECT_EQ(Form->DBGridCateg->model()->rowCount(), 4);
    EXPECT_GT(Form->DBGridFields->model()->rowCount(), 0);
}

TEST_F(DesignerCases, StartUpEmptiesATemplateLeftByAnEarlierUse)
{
    SimpleDesign();
    Form.reset(); // closed without the No answer: the rows stay in the file
    Open();
    EXPECT_EQ(Form->TableTemplate->RecordCount(), 0);
    // Emptying removes the rows but keeps the table's nine fields, and it must not count as a
    // change that closing would offer to save.
    EXPECT_EQ(Form->TableTemplate->FieldCount(), 9);
    EXPECT_FALSE(Form->FChanged);
}

TEST_F(DesignerCases, PreviewOffersItsOrientationToThePrintOptionsThatFollow)
{
    SimpleDesign();
    Click(Form->CBLandscape);
    // PrintOptions is shared by the whole program. It is set to the opposite value first, so that
    // landscape afterwards can only come from the preview, even though the preview is cancelled.
    PrintOptions.Orientation = poPortrait;
    Script.ExpectForm(QStringLiteral("TQRPreview"), [](TForm& P) { P.SetModalResult(mrCancel); });
    Click(Form->BitBtnPreview);
    Script.Verify();
    EXPECT_EQ(PrintOptions.Orientation, poLandscape);
}

} // namespace
