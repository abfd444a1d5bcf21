// LoadReport over definition files written by the test, its failures row by
// row, the write-back, and the summary band.
#include "TDefinitionWriter.h"
#include "TRunnerFixture.h"

#include "runner/KV_CommRep.h"

#include "platform/components/Exception.h"
#include "platform/db/TParams.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"

#include <QDir>

namespace {

// Tests write a definition to File, load it through Runner() and call Finish() before they read
// the file again, because the write-back comes with Finish().
class LoadReport : public TRunnerFixture {
protected:
    void SetUp() override
    {
        TRunnerFixture::SetUp();
        WriteClienti();
        File = Path(QStringLiteral("r.rpt"));
    }
    // A runner as the launcher makes it; freed (with write-back) by Finish.
    TFormCommRep& Runner()
    {
        // Made on first use, so repeated calls within a test reach the same form. After Finish()
        // the next call makes a new one, which is how a test loads the same file twice.
        if (!Form)
            Form = std::make_unique<TFormCommRep>();
        return *Form;
    }
    void Finish()
    {
        // Close needs a live form, so it comes before the reset. If no runner was made, both steps
        // do nothing.
        if (Form)
            Form->Close();
        Form.reset();
    }
    void WriteFirm(const QList<TPxRecord>& Rows)
    {
        // A key and value table: "TelefonFax" fills the 10 characters of Field exactly, so a
        // longer key would need a wider column here.
        WriteTable(QStringLiteral("Firm.DB"),
                   {{QStringLiteral("Field"), TPxFieldType::Alpha, 10}, {QStringLiteral("Data"), TPxFieldType::Alpha, 40}},
                   Rows);
    }
    QString File;
    std::unique_ptr<TFormCommRep> Form;
};

TEST_F(LoadReport, ReadyWithTitleOrientationFirmAndColumns)
{
    TDefinition D;
    D.Orientation = poLandscape;
    D.Write(File);
    // Denumire feeds QRLabelFirm, Adresa QRLabelAddr and TelefonFax QRLabelTelF. The lower-case
    // row sits between the two Denumire rows and must not reach any label.
    WriteFirm({{QStringLiteral("Denumire"), QStringLiteral("SC Vechi SRL")},
               {QStringLiteral("Adresa"), QStringLiteral("Str. Lunga 1")},
               {QStringLiteral("denumire"), QStringLiteral("not this one: keys are case-sensitive")},
               {QStringLiteral("TelefonFax"), QStringLiteral("0264 000")},
               {QStringLiteral("Denumire"), QStringLiteral("SC Nou SRL")}}); // the last one wins
    TFormCommRep& F = Runner();
    // The name passed here must not show up in the title: the checks below expect the text held by
    // the definition's report.
    ASSERT_TRUE(F.LoadReport(QStringLiteral("any name"), File));
    EXPECT_TRUE(F.QueryData->Active());
    EXPECT_EQ(F.QuickRepCommon->Page.Orientation(), poLandscape);
    EXPECT_EQ(F.QuickRepCommon->ReportTitle, QStringLiteral("Lista clientilor"));
    EXPECT_EQ(F.QRLabel1->Caption, QStringLiteral("Lista clientilor"));
    EXPECT_EQ(F.QRLabelFirm->Caption, QStringLiteral("SC Nou SRL"));
    EXPECT_EQ(F.QRLabelAddr->Caption, QStringLiteral("Str. Lunga 1"));
    EXPECT_EQ(F.QRLabelTelF->Caption, QStringLiteral("0264 000"));
    // A column starts 5 to the right of its grid line, so these lefts belong to lines at 50 and
    // 300.
    EXPECT_EQ(F.ColumnLefts(), (QStringList{"55", "305"}));
    EXPECT_TRUE(F.QRPrintableGrid1->StretchGrid);
    EXPECT_EQ(F.QRPrintableGrid2->ColLineCount(), 2);
    // The band goes when the load yields neither a totals caption nor a placed total.
    EXPECT_FALSE(F.QuickRepCommon->HasBand(rbSummary));
    EXPECT_EQ(F.DetailBand1->Printables().size(), 4); // grid, number, two data texts
}

TEST_F(LoadReport, EmptyReportNameBehavesAlike)
{
    TDefinition().Write(File);
    ASSERT_TRUE(Runner().LoadReport(QString(), File));
    EXPECT_EQ(Runner().QRLabel1->Caption, QStringLiteral("Lista clientilor"));
}

// A missing TheReport section is no failure: the load still returns true and the runner keeps its
// portrait template with an empty title.
TEST_F(LoadReport, WithoutTheReportPortraitAndNoTitle)
{
    TDefinition D;
    D.HasReport = false;
    D.Write(File);
    TFormCommRep& F = Runner();
    ASSERT_TRUE(F.LoadReport(QStringLiteral("x"), File));
    EXPECT_EQ(F.QuickRepCommon->Page.Orientation(), poPortrait);
    EXPECT_TRUE(F.QRLabel1->Caption.isEmpty());
    // Firm.DB is missing: the labels stay empty and the report goes on.
    EXPECT_TRUE(F.QRLabelFirm->Caption.isEmpty());
}

TEST_F(LoadReport, WorkedExampleFromTheDefinition)
{
    TDefinition D;
    D.Sql = QStringLiteral("SELECT Nume, Numar, Suma FROM Clienti");
    D.Lines = {50, 150, 210};
    D.Totals = {QStringLiteral("Suma")};
    D.Write(File);
    TFormCommRep& F = Runner();
    ASSERT_TRUE(F.LoadReport(QString(), File));
    EXPECT_EQ(F.ColumnLefts(), (QStringList{"55", "155", "215"}));
    QList<QPair<int, int>> Captions, Texts, Totals;
    // Parts of the template have names and those made for the columns have none, so the empty name
    // picks out the generated ones, in column order.
    for (TQRPrintable* P : F.PageHeaderBand1->Printables())
        if (P->Name().isEmpty())
            Captions.append({P->Left, P->Width});
    for (TQRPrintable* P : F.DetailBand1->Printables())
        if (P->Name().isEmpty())
            Texts.append({P->Left, P->Width});
    for (TQRPrintable* P : F.SummaryBand1->Printables())
        if (P->Name().isEmpty())
            Totals.append({P->Left, P->Width});
    const QList<QPair<int, int>> Expected = {{55, 90}, {155, 50}, {215, 493}};
    EXPECT_EQ(Captions, Expected);
    EXPECT_EQ(Texts, Expected);
    // Suma is the third field, so its total takes the left and width of the third column.
    EXPECT_EQ(Totals, (QList<QPair<int, int>>{{215, 493}}));
}

// --- the failure table, row by row ----------------------------------------

TEST_F(LoadReport, FileThatCannotBeCreatedRaisesToTheCaller)
{
    // The parent directories don't exist, so the file can't be made. This is the one load failure
    // here that leaves LoadReport as an exception; the others return false.
    const QString Bad = Path(QStringLiteral("no/such/dir/r.rpt"));
    EXPECT_THROW(Runner().LoadReport(QString(), Bad), EInOutError);
    // Closing after the exception must not throw in its turn, nor leave a file behind.
    Finish();
    EXPECT_FALSE(QFile::exists(Bad));
}

TEST_F(LoadReport, NoTheQueryTellsAndLeavesTheFileAsItWas)
{
    TDefinition D;
    D.HasQuery = false;
    D.SummaryDescr = QStringLiteral("Total:");
    D.Write(File);
    const QByteArray Before = FileBytes(File);
    // Expectations are queued before the load because the dialogs appear inside it; Verify() later
    // checks that they were used up.
    Script.ExpectMessage(QStringLiteral("Probleme - Configurare Raport"));
    EXPECT_FALSE(Runner().LoadReport(QString(), File));
    Finish();
    Script.Verify();
    EXPECT_EQ(FileBytes(File), Before);
}

// A definition that makes LoadReport fail without a message. Error is given where the runner words
// the text itself, and left out where the cause lies in the statement or its parameters.
struct TBrokenCase {
    const char* Label;
    TDefinition Definition;
    const char* Error = nullptr; // the load error; nullptr: any
};

// LoadReport is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoadReportBroken : public LoadReport, public ::testing::WithParamInterface<TBrokenCase> {};

// A silent failure still leaves its traces: the query is closed, LoadError() holds the reason, and
// closing the runner keeps the file byte for byte.
TEST_P(LoadReportBroken, FailsSilentlyAndWritesNothing)
{
    GetParam().Definition.Write(File);
    const QByteArray Before = FileBytes(File);
    TFormCommRep& F = Runner();
    EXPECT_FALSE(F.LoadReport(QString(), File)); // the script fails the test on any message
    EXPECT_FALSE(F.QueryData->Active());
    EXPECT_FALSE(F.LoadError().isEmpty());
    if (GetParam().Error) {
        EXPECT_EQ(F.LoadError(), QString::fromUtf8(GetParam().Error));
    }
    Finish();
    EXPECT_EQ(FileBytes(File), Before);
}

// Applies one change to a default definition, so a case differs from a loadable file in that
// respect alone. Lambdas without captures convert to the function pointer.
TDefinition Broken(void (*Change)(TDefinition&))
{
    TDefinition D;
    Change(D);
    return D;
}

// The last argument turns Label into the test's name, so labels must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadReportBroken,
    ::testing::Values(
        TBrokenCase{"WrongClassInASection", Broken([](TDefinition& D) { D.HeaderGridIsLabel = true; }),
                    "Section 'TheGridHeader' holds a TQRLabel"},
        TBrokenCase{"QueryAsTheTotalsCaption", Broken([](TDefinition& D) {
                        // The caption section is written as a query, and the load must reject it
                        // by its class before it could be used as text.
                        D.SummaryDescr = QStringLiteral("SELECT 1");
                        D.SummaryDescrIsQuery = true;
                    }),
                    "Section 'TheSummaryDescr' holds a TQuery"},
        TBrokenCase{"BadStatement", Broken([](TDefinition& D) { D.Sql = QStringLiteral("SELECT FROM WHERE"); })},
        TBrokenCase{"MissingTable", Broken([](TDefinition& D) { D.Sql = QStringLiteral("SELECT A FROM Lipsa"); })},
        TBrokenCase{"UntypedParameter", Broken([](TDefinition& D) {
                        // Clienti and Judet both exist and J is declared, so the unknown type is
                        // the only thing that can stop this load.
                        D.Sql = QStringLiteral("SELECT Nume FROM Clienti WHERE Judet = :J");
                        D.Params = {{ftUnknown, QStringLiteral("J")}};
                    })}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// A cancelled prompt also makes LoadReport return false, but unlike the broken definitions it
// keeps what was entered: Judet is saved as "Cluj" while Minim stays null.
TEST_F(LoadReport, CancelledPromptIsWrittenBack)
{
    TDefinition D;
    D.Sql = QStringLiteral("SELECT Nume, Judet FROM Clienti WHERE Judet = :Judet AND Numar > :Minim");
    D.Params = {{ftString, QStringLiteral("Judet")}, {ftInteger, QStringLiteral("Minim")}};
    D.Write(File);
    // Prompts come in the order of the parameters, so the answer to Judet is already in the query
    // when Minim is cancelled.
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Judet")).Answer(QStringLiteral("Cluj"));
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Minim")).Cancel();
    EXPECT_FALSE(Runner().LoadReport(QString(), File));
    Finish();
    Script.Verify();
    const auto Q = ReadSection<TQuery>(File, QStringLiteral("TheQuery"));
    // Stops the test here if the section can't be read, as the next lines dereference it.
    ASSERT_TRUE(Q);
    EXPECT_EQ(Q->Params().ParamByName(QStringLiteral("Judet")).Value().toString(), QStringLiteral("Cluj"));
    EXPECT_TRUE(Q->Params().ParamByName(QStringLiteral("Minim")).IsNull());
}

// The query opens, but three fields don't fit two lines, so building the columns raises.
// LoadReport turns that into the message and a false result, closes the query, and the file is
// still written back.
TEST_F(LoadReport, LayoutErrorTellsInterogareNereusitaAndIsWrittenBack)
{
    TDefinition D;
    D.Sql = QStringLiteral("SELECT Nume, Judet, Suma FROM Clienti"); // three fields, two lines
    D.Orientation = poLandscape;
    D.Write(File);
    Script.ExpectMessage(QStringLiteral("Interogare nereusita!"));
    TFormCommRep& F = Runner();
    EXPECT_FALSE(F.LoadReport(QString(), File));
    EXPECT_FALSE(F.QueryData->Active());
    // The file was written as landscape, so reading portrait below proves that the runner's state
    // at closing is what gets saved, not the state it loaded.
    F.QuickRepCommon->Page.SetOrientation(poPortrait); // as printing would
    Finish();
    Script.Verify();
    const auto Report = ReadSection<TQuickRep>(File, QStringLiteral("TheReport"));
    ASSERT_TRUE(Report);
    EXPECT_EQ(Report->Page.Orientation(), poPortrait);
}

// --- write-back --------------------------------------------------------------

TEST_F(LoadReport, SecondLoadRunsWithTheFirstRunsValues)
{
    // The first run answers "Cluj" and finds 2 records. The second opens with that stored value,
    // prompts again, and "Alba" then leaves 1 record.
    TDefinition D;
    D.Sql = QStringLiteral("SELECT Nume, Judet FROM Clienti WHERE Judet = :Judet");
    D.Params = {{ftString, QStringLiteral("Judet")}};
    D.SummaryDescr = QStringLiteral("Total:");
    D.Totals = {QStringLiteral("Nume")};
    D.Write(File);

    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Judet")).Answer(QStringLiteral("Cluj"));
    ASSERT_TRUE(Runner().LoadReport(QString(), File));
    EXPECT_EQ(Runner().QueryData->RecordCount(), 2);
    // Saves "Cluj" and frees the runner, so the second load has to get the value from the file and
    // not from memory.
    Finish();

    // Step 8 of the second load runs with "Cluj": the prompt sees it in the query.
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Judet"))
        .Check([](const TInputRequest&) {
            // An ASSERT inside the lambda leaves only the lambda, but that is enough to keep the
            // next lines from using a null form.
            ASSERT_FALSE(FormCommRep.isNull());
            EXPECT_EQ(FormCommRep->QueryData->ParamByName(QStringLiteral("Judet")).Value().toString(),
                      QStringLiteral("Cluj"));
            EXPECT_EQ(FormCommRep->QueryData->RecordCount(), 2);
        })
        .Answer(QStringLiteral("Alba"));
    // Set before the load because the check above runs inside it and reaches the runner through
    // this global.
    FormCommRep = &Runner();
    ASSERT_TRUE(Runner().LoadReport(QString(), File));
    EXPECT_EQ(Runner().QueryData->RecordCount(), 1);
    Finish();
    Script.Verify();

    // The other sections stay as they were.
    TPersistenceManager M(File);
    QStringList Names;
    for (const ObjectHolder& H : M.Holders())
        Names.append(H.Name);
    // Names and order must both survive the write-back; a total's section is named "Summ" plus its
    // field, here Nume.
    EXPECT_EQ(Names, (QStringList{"TheReport", "TheQuery", "TheGridHeader", "TheGridDetail", "TheSummaryDescr",
                                  "SummNume"}));
}

// A runner that never got a file path has nothing to save, so closing it must leave the definition
// alone.
TEST_F(LoadReport, RunnerClosedWithoutLoadWritesNothing)
{
    TDefinition().Write(File);
    const QByteArray Before = FileBytes(File);
    Runner();
    Finish();
    EXPECT_EQ(FileBytes(File), Before);
}

// --- the summary band ----------------------------------------------------------

struct TSummaryCase {
    const char* Label;
    const char* Descr;
    QStringList Totals;
    bool Band;
    const char* Caption;
    // The number of requested totals that match a field, which can be lower than the length of
    // Totals.
    int TotalsPlaced;
};

class LoadReportSummary : public LoadReport, public ::testing::WithParamInterface<TSummaryCase> {};

TEST_P(LoadReportSummary, BandByTheSections)
{
    const TSummaryCase& C = GetParam();
    TDefinition D;
    // Suma and Numar are both selected, so the totals in the cases below match unless their
    // spelling differs.
    D.Sql = QStringLiteral("SELECT Nume, Suma, Numar FROM Clienti");
    D.Lines = {50, 300, 500};
    D.SummaryDescr = QLatin1String(C.Descr);
    D.Totals = C.Totals;
    D.Write(File);
    TFormCommRep& F = Runner();
    ASSERT_TRUE(F.LoadReport(QString(), File));
    EXPECT_EQ(F.QuickRepCommon->HasBand(rbSummary), C.Band);
    EXPECT_EQ(F.QRLabelTotal->Caption, QLatin1String(C.Caption));
    int Placed = 0;
    // The band can hold other printables too, so only the TQRDBCalc ones are counted; each
    // comparison adds 0 or 1.
    for (TQRPrintable* P : F.SummaryBand1->Printables())
        Placed += dynamic_cast<TQRDBCalc*>(P) != nullptr;
    EXPECT_EQ(Placed, C.TotalsPlaced);
}

// Either a caption or one matched total is enough for the band. UnmatchedTotal asks for two totals
// and gets no band, so the matches decide and not the requests.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadReportSummary,
    ::testing::Values(TSummaryCase{"Neither", "", {}, false, "", 0},
                      TSummaryCase{"CaptionOnly", "Total:", {}, true, "Total:", 0},
                      TSummaryCase{"TotalsOnly", "", {"Suma", "Numar"}, true, "", 2},
                      TSummaryCase{"Both", "Total:", {"Suma"}, true, "Total:", 1},
                      // no field of that name (matching is case-sensitive): ignored
                      TSummaryCase{"UnmatchedTotal", "", {"suma", "Lipsa"}, false, "", 0}),
    [](const auto& Info) { return std::string(Info.param.Label); });

} // namespace
