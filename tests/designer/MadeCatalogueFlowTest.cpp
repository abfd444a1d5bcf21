// A catalogue made by "calvoro catalogue-make" from the demo data is one
// the designer can design on: a report joining two of its categories
// through a made link is designed, tested and saved, then "Additionale"
// lists it and runs it into the preview, whose rows are the rows
// "calvoro sql" gives for the same statement.
#include "TDesignerFixture.h"

#include "addon/KV_MainRepBldr.h"
#include "printing/Qprndlg.h"
#include "storage/KV_SelectR.h"

#include "platform/db/TQuery.h"
#include "platform/printer/TPrinter.h"
#include "platform/reportout/TQRPreview.h"
#include "platform/ui/TMenuItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QProcess>

#include <algorithm>
#include <map>

namespace {

// The result of one run of the command line. Status stays -1, with both texts empty, when the
// program did not start or did not end in time, so a check for 0 or 1 fails then too.
struct TRun {
    int Status = -1;
    QString Out, Err;
};

TRun Calvoro(const QStringList& AArgs)
{
    // waitForFinished gives up after a minute and also returns false when the program cannot be
    // started. A process still running at that return is killed when P goes out of scope.
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), AArgs);
    TRun R;
    if (!P.waitForFinished(60000))
        return R;
    R.Status = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

QStringList Items(const QComboBox* ABox)
{
    QStringList Texts;
    for (int I = 0; I < ABox->count(); ++I)
        Texts.append(ABox->itemText(I));
    return Texts;
}

QStringList Items(const QListWidget* AList)
{
    QStringList Texts;
    for (int I = 0; I < AList->count(); ++I)
        Texts.append(AList->item(I)->text());
    return Texts;
}

// The lines of a page: its texts grouped by their top, left to right.
QList<QStringList> PageLines(const TQRPage& APage)
{
    // The key is the exact top, so two texts share a line only when their tops are equal to the
    // last bit; the map keeps the lines in order down the page. The pointers refer to APage.Texts,
    // while the returned strings are copies that may outlive the page.
    std::map<double, std::vector<const TQRPageText*>> ByTop;
    for (const TQRPageText& T : APage.Texts)
        ByTop[T.Top].push_back(&T);
    QList<QStringList> Lines;
    for (auto& [Top, Texts] : ByTop) {
        std::sort(Texts.begin(), Texts.end(), [](const TQRPageText* A, const TQRPageText* B) { return A->Left < B->Left; });
        QStringList Line;
        // Whole is preferred where it is filled, so that a value cut to its column's width is
        // still compared in full.
        for (const TQRPageText* T : Texts)
            Line.append(T->Whole.isEmpty() ? T->Text : T->Whole);
        Lines.append(Line);
    }
    return Lines;
}

// A printer of the test's own, so that no print system is asked.
class TTestPrinter {
public:
    TTestPrinter()
    {
        TPrinterDescription D;
        D.Name = QStringLiteral("Laser");
        D.Driver = QStringLiteral("PCL");
        D.Port = QStringLiteral("LPT1:");
        D.DpiX = D.DpiY = 300;
        D.PaperCode = 9;
        // The printer replaced here is kept in FOld, and the destructor puts it back, so that
        // tests run later find the printer they would have had.
        FOld = SetPrinterObject(std::make_unique<TPrinter>(QList<TPrinterDescription>{D}));
        // The print options are global. They are reset here and in the destructor, so that the
        // preview choice made in the print dialog neither comes from an earlier test nor reaches a
        // later one.
        PrintOptions = TPrintOptions();
    }
    ~TTestPrinter()
    {
        SetPrinterObject(std::move(FOld));
        PrintOptions = TPrintOptions();
    }
    TTestPrinter(const TTestPrinter&) = delete;
    TTestPrinter& operator=(const TTestPrinter&) = delete;

private:
    std::unique_ptr<TPrinter> FOld;
};

class MadeCatalogueFlow : public TDesignerFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it makes the folder behind Catalogue() and copies the two tables
        // that the next command has to find there.
        TDesignerFixture::SetUp();
        // The demo catalogue the fixture copied gives way to a made one.
        const TRun Refused = Calvoro({QStringLiteral("catalogue-make"), QStringLiteral("--data"), DemoData(),
                                      QStringLiteral("--catalog"), Catalogue()});
        // Without --force an existing catalogue is refused with exit code 1; the second run, with
        // --force, replaces it.
        ASSERT_EQ(Refused.Status, 1);
        const TRun Made = Calvoro({QStringLiteral("catalogue-make"), QStringLiteral("--data"), DemoData(),
                                   QStringLiteral("--catalog"), Catalogue(), QStringLiteral("--force")});
        ASSERT_EQ(Made.Status, 0) << Made.Err.toStdString();
        EXPECT_EQ(Made.Out, QStringLiteral("5 categories, 38 fields, 6 links\n"));
        EXPECT_EQ(Made.Err, QString());
    }
};

TEST_F(MadeCatalogueFlow, JoinReportDesignedOnIt)
{
    const QString Saved = Path(QStringLiteral("clienti_facturi.rpt"));
    const QString Title = QStringLiteral("Facturi si clienti");
    QStringList Statement;

    // The handler is queued before the designer is opened and runs while the form is up. It writes
    // to Statement by reference, so the text is there once ShowReportDesigner has returned.
    Script.ExpectForm(QStringLiteral("TFormRepBldr"), [&](TForm& AForm) {
        auto& F = static_cast<TFormRepBldr&>(AForm);
        AddColumn(F, QStringLiteral("Clienti"), QStringLiteral("Denumire"));
        AddColumn(F, QStringLiteral("Clienti"), QStringLiteral("Judet"));
        AddColumn(F, QStringLiteral("Facturi"), QStringLiteral("Nr_Factura"));
        AddColumn(F, QStringLiteral("Facturi"), QStringLiteral("Total"));
        // The template table has one row per added column, in the order of the clicks. The table
        // name is stored as a quoted file name followed by the category as its alias, which the
        // join condition further down uses as well.
        EXPECT_EQ(TemplateColumn(F, QStringLiteral("TableName")),
                  QStringList({"\"Clienti.DB\" Clienti", "\"Clienti.DB\" Clienti", "\"Facturi.DB\" Facturi",
                               "\"Facturi.DB\" Facturi"}));
        EXPECT_EQ(TemplateColumn(F, QStringLiteral("DataType")), QStringList({"A", "A", "I", "N"}));

        F.PageControlDefs->setCurrentWidget(F.TabSheetCond);
        // Each category is offered once, although two columns were taken from each.
        EXPECT_EQ(Items(F.SrcTableDesc1), QStringList({"Clienti", "Facturi"}));
        F.SrcTableDesc1->setCurrentIndex(F.SrcTableDesc1->findText(QStringLiteral("Clienti")));
        F.SrcTableDesc2->setCurrentIndex(F.SrcTableDesc2->findText(QStringLiteral("Facturi")));
        // The link fields are read after both tables are chosen, since they belong to the pair:
        // the made catalogue joins these two through Cod_Client.
        EXPECT_EQ(Items(F.LinkField), QStringList({"Cod_Client"}));
        F.LinkField->setCurrentIndex(0);
        Click(F.SpeedButtonJoin);
        EXPECT_EQ(Items(F.ListBox1), QStringList({"Clienti.Cod_Client = Facturi.Cod_Client"}));

        // The expected message is queued before the click that brings it up, because the script
        // reports a prompt it was not told about as a failure.
        Script.ExpectMessage(QStringLiteral("Interogare reusita!")).OfType(mtInformation);
        Click(F.BitBtnTest);

        F.PageControlDefs->setCurrentWidget(F.TabSheetPage);
        QTest::keyClicks(F.EditTitle, Title);
        Script.ExpectSaveFile().Answer(Saved);
        Click(F.BitBtnSave);
        EXPECT_FALSE(F.FChanged);
        // The statement is copied while the form is still open, as the query belongs to the form.
        Statement = F.QueryTest->SQL();
        Click(F.BitBtnDone);
    });
    ShowReportDesigner(nullptr);
    Script.Verify();
    // The title typed in the designer has become the name of a registry key, whose ReportDef value
    // is the path of the saved file.
    ASSERT_EQ(RegistryValue(KeyPath() + Title, QStringLiteral("ReportDef")), Saved);

    // The same statement through the command line: the rows to find.
    const TRun Sql = Calvoro({QStringLiteral("sql"), QStringLiteral("--data"), DemoData(), Statement.join('\n')});
    ASSERT_EQ(Sql.Status, 0) << Sql.Err.toStdString();
    // The rows end in CR LF; skipping empty parts drops the piece after the last line end, which
    // would otherwise count as a row. The heading is taken off next, leaving the data rows.
    QStringList Expected = Sql.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(Expected.isEmpty());
    EXPECT_EQ(Expected.takeFirst(), QStringLiteral("Denumire,Judet,Nr_Factura,Total"));
    ASSERT_EQ(Expected.size(), 300); // every invoice has its customer

    // The launcher: the list holds the title, the options ask for the
    // preview, the preview's detail lines are the statement's rows.
    TTestPrinter Printer;
    TFormRepBuilder Builder(nullptr);
    Builder.DatabaseCustomDB->Params().append(QStringLiteral("PATH=") + DemoData());
    Builder.DatabaseCustomDB->Open();
    QStringList Shown;
    // The three forms are queued in the order the launcher shows them: the list of reports, the
    // print dialog, then the preview.
    Script.ExpectForm(QStringLiteral("TFormSelectare"), [&](TForm& AForm) {
        auto& List = static_cast<TFormSelectare&>(AForm);
        EXPECT_EQ(Items(List.ListBoxQryDef), QStringList({Title}));
        List.ListBoxQryDef->setCurrentRow(0);
        Click(List.BitBtnOK);
    });
    Script.ExpectForm(QStringLiteral("TQRPrnDlg"), [&](TForm& AForm) {
        auto& D = static_cast<TQRPrnDlg&>(AForm);
        D.Notes->setCurrentWidget(D.Generic);
        Click(D.CBPrev);
        Click(D.OKBtn);
    });
    Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& AForm) {
        auto& P = static_cast<TQRPreview&>(AForm);
        // All pages are made before they are counted and read, so that Shown covers the whole
        // report and not just the pages made so far.
        P.MakeAllPages();
        ASSERT_GE(P.PageCount(), 2);
        for (const TQRPage& Page : P.Pages())
            for (const QStringList& Line : PageLines(Page))
                Shown.append(Line.join(QLatin1Char('|')));
        P.CloseClicked();
    });
    Builder.Additionale1Click(*Builder.Additionale1);
    Script.Verify();

    // Each row of the statement is a detail line "n|Denumire|Judet|Nr|Total",
    // in the statement's order.
    QStringList Details;
    // A line counts as a detail when its first cell is a positive number and it has five cells.
    // "12|Alfa SRL|Cluj|7|1,250.00" passes, while titles and captions give 0 from toInt and are
    // dropped, also where they repeat on later pages.
    for (const QString& Line : Shown)
        if (Line.section(QLatin1Char('|'), 0, 0).toInt() > 0 && Line.count(QLatin1Char('|')) == 4)
            Details.append(Line);
    ASSERT_EQ(Details.size(), Expected.size()) << Shown.join('\n').toStdString();
    for (qsizetype I = 0; I < Expected.size(); ++I) {
        QStringList Want = Expected[I].split(QLatin1Char(','));
        // The last three values hold no comma, so surplus pieces belong to the name. From "Alfa,
        // SRL",Cluj,7,12.5 come five pieces; the first two are joined again and lose their quotes,
        // giving Alfa, SRL.
        if (Want.size() > 4) // a quoted name with a comma
            Want = {Want.mid(0, Want.size() - 3).join(QLatin1Char(',')).remove(QLatin1Char('"')),
                    Want[Want.size() - 3], Want[Want.size() - 2], Want[Want.size() - 1]};
        const QStringList Got = Details[I].split(QLatin1Char('|'));
        // The running number goes on from page to page: row 300 is numbered 300.
        EXPECT_EQ(Got[0], QString::number(I + 1));
        EXPECT_EQ(Got[1], Want[0]);
        EXPECT_EQ(Got[2], Want[1]);
        EXPECT_EQ(Got[3], Want[2]);
        // The preview groups thousands with commas and the command line does not, so "1,250.00" is
        // compared as the number 1250. The text is copied first because remove changes it in
        // place.
        EXPECT_DOUBLE_EQ(QString(Got[4]).remove(QLatin1Char(',')).toDouble(), Want[3].toDouble()) << Details[I].toStdString();
    }
}

} // namespace
