// A report designed end to end on the demo catalogue and data, through the
// scripted interaction service: columns from two categories, a caption,
// a join, two conditions, a total, the test, the preview, the save; then the
// saved definition run by "calvoro run" against "calvoro sql" on the same
// statement.
#include "TDesignerFixture.h"

#include "designer/KV_Cond.h"
#include "runner/TDateEdit.h"

#include "platform/db/TQuery.h"
#include "platform/reportout/TQRPreview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

namespace {

// Status stays -1 when the process gave no exit code in time, so a check for 0 also catches a run
// that never finished.
struct TRun {
    int Status = -1;
    QString Out, Err;
};

// Runs the built command line program to its end and collects its exit code and both output
// streams. The arguments go over as a list with no shell between, so a statement with blanks and
// line breaks arrives as one argument.
TRun Calvoro(const QStringList& Args)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), Args);
    TRun R;
    // False both when the program could not be started and when it is still running after 60
    // seconds. The untouched R then goes back, with Status -1 and empty texts.
    if (!P.waitForFinished(60000))
        return R;
    R.Status = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

// Texts come in display order, so comparing the result with a list checks the order as well as the
// content.
QStringList Items(const QListWidget* AList)
{
    QStringList Texts;
    for (int I = 0; I < AList->count(); ++I)
        Texts.append(AList->item(I)->text());
    return Texts;
}

QStringList Items(const QComboBox* ABox)
{
    QStringList Texts;
    for (int I = 0; I < ABox->count(); ++I)
        Texts.append(ABox->itemText(I));
    return Texts;
}

// Accepts the condition dialog with an identifier and a comparison.
void ExpectCondition(TScriptedInteraction& Script, const QString& AProposed, const QString& AId, int AOperation)
{
    // The handler runs only when a later click opens the dialog, after this function has returned.
    // It therefore captures by value; references to the caller's temporary strings would dangle by
    // then.
    Script.ExpectForm(QStringLiteral("TFormCond"), [=](TForm& AForm) {
        auto& Cond = static_cast<TFormCond&>(AForm);
        EXPECT_EQ(Cond.EditCondId->text(), AProposed);
        EXPECT_EQ(Cond.ItemIndex(), 0);
        Cond.EditCondId->setText(AId);
        // AOperation is an index from 0 into the radio buttons. The conditions checked further
        // down show two of them: 1 gives "(Facturi.Data > :De_La)" and 3 gives "(NOT(Clienti.Judet
        // = :Judet))".
        QTest::mouseClick(Cond.RadioGroupOpItems[AOperation], Qt::LeftButton);
        QTest::mouseClick(Cond.BitBtnAccept, Qt::LeftButton);
    });
}

class DesignerFlow : public TDesignerFixture {};

TEST_F(DesignerFlow, DesignedReportPreviewsSavesAndRunsAsItsStatement)
{
    const QString Saved = Path(QStringLiteral("facturi.rpt"));
    const QString Title = QStringLiteral("Facturi pe clienti");
    // Both are filled while the designer is open and read again after it has closed, so they live
    // outside the handler.
    QStringList Statement;
    QSet<QString> ExpectedInvoices;

    // This only registers the handler; it runs inside ShowReportDesigner below. Capturing by
    // reference is sound because that call happens in this same scope. A failing ASSERT in here
    // leaves the handler, not the test; the check that Statement is not empty then stops the rest.
    Script.ExpectForm(QStringLiteral("TFormRepBldr"), [&](TForm& AForm) {
        auto& F = static_cast<TFormRepBldr&>(AForm);
        EXPECT_EQ(F.Caption(), QStringLiteral("Definitie Raport Nou"));
        EXPECT_EQ(F.PageControlDefs->currentWidget(), F.TabSheetFields);

        // Columns from two categories; the same field twice is refused.
        AddColumn(F, QStringLiteral("Clienti"), QStringLiteral("Denumire"));
        AddColumn(F, QStringLiteral("Clienti"), QStringLiteral("Judet"));
        // Expected messages are announced before the action that raises them, since the message
        // comes up while that action is still under way.
        Script.ExpectMessage(QStringLiteral("Deja definit!")).OfType(mtInformation);
        AddColumn(F, QStringLiteral("Clienti"), QStringLiteral("Judet"));
        AddColumn(F, QStringLiteral("Facturi"), QStringLiteral("Nr_Factura"));
        AddColumn(F, QStringLiteral("Facturi"), QStringLiteral("Total"));
        EXPECT_EQ(TemplateColumn(F, QStringLiteral("FieldStr")),
                  QStringList({"Clienti.Denumire", "Clienti.Judet", "Facturi.Nr_Factura", "Facturi.Total"}));

        // A caption with a blank is refused, the same words together taken.
        SelectRow(F.DBGridDefined, QStringLiteral("Total"));
        Script.ExpectMessage(QStringLiteral("Nu folositi spatiu!")).OfType(mtCustom);
        TypeInto(F.DBEditAS, QStringLiteral("Total Factura"));
        // After the refusal the row keeps its former caption, the plain field name.
        EXPECT_EQ(TemplateColumn(F, QStringLiteral("FieldAs")).last(), QStringLiteral("Total"));
        TypeInto(F.DBEditAS, QStringLiteral("TotalFactura"));
        EXPECT_EQ(TemplateColumn(F, QStringLiteral("FieldAs")).last(), QStringLiteral("TotalFactura"));
        // Until a test has succeeded the list of columns to total holds only this placeholder; the
        // captions replace it after the test below.
        EXPECT_EQ(Items(F.ListBoxSummSrc), QStringList({"TESTATI!"}));

        // A date condition and a "Difera" condition.
        SelectRow(F.DBGridCateg, QStringLiteral("Facturi"));
        SelectRow(F.DBGridFields, QStringLiteral("Data"));
        ExpectCondition(Script, QStringLiteral("Data"), QStringLiteral("De_La"), 1);
        Click(F.BitBtnCondAdd);
        SelectRow(F.DBGridCateg, QStringLiteral("Clienti"));
        SelectRow(F.DBGridFields, QStringLiteral("Judet"));
        ExpectCondition(Script, QStringLiteral("Judet"), QStringLiteral("Judet"), 3);
        Click(F.BitBtnCondAdd);
        EXPECT_EQ(F.FCondList, QStringList({"(Facturi.Data > :De_La)", "(NOT(Clienti.Judet = :Judet))"}));
        EXPECT_EQ(Items(F.ListBoxParams), QStringList({"De_La", "Judet"}));
        // An ASSERT, because the next two lines index the parameters. They stand in the order of
        // the conditions: 0 is De_La, compared with the date field, and 1 is Judet, compared with
        // a text field.
        ASSERT_EQ(F.FCondParams.Count(), 2);
        EXPECT_EQ(F.FCondParams[0].DataType(), ftDate);
        EXPECT_EQ(F.FCondParams[1].DataType(), ftString);

        // Joining the two categories: before the join the test is refused.
        F.PageControlDefs->setCurrentWidget(F.TabSheetCond);
        EXPECT_EQ(Items(F.SrcTableDesc1), QStringList({"Clienti", "Facturi"}));
        Script.ExpectMessage(QStringLiteral("Nu exista relatii intre categorii!")).OfType(mtCustom);
        Click(F.BitBtnTest);
        F.SrcTableDesc1->setCurrentIndex(F.SrcTableDesc1->findText(QStringLiteral("Clienti")));
        F.SrcTableDesc2->setCurrentIndex(F.SrcTableDesc2->findText(QStringLiteral("Facturi")));
        // With both categories chosen, Cod_Client is the one field offered for the link, so index
        // 0 picks it.
        EXPECT_EQ(Items(F.LinkField), QStringList({"Cod_Client"}));
        F.LinkField->setCurrentIndex(0);
        Click(F.SpeedButtonJoin);
        Click(F.SpeedButtonJoin); // a second time adds nothing
        EXPECT_EQ(Items(F.ListBox1), QStringList({"(Clienti.Cod_Client = Facturi.Cod_Client)"}));

        Script.ExpectMessage(QStringLiteral("Interogare reusita!")).OfType(mtInformation);
        Click(F.BitBtnTest);

        // A total on the money column, with its description, and the title.
        F.PageControlDefs->setCurrentWidget(F.TabSheetPage);
        // The columns appear under their captions, so Facturi.Total is listed as TotalFactura. It
        // is the fourth entry, hence row 3 below.
        EXPECT_EQ(Items(F.ListBoxSummSrc), QStringList({"Denumire", "Judet", "Nr_Factura", "TotalFactura"}));
        EXPECT_EQ(F.MemoOrd->toPlainText(), QStringLiteral("Denumire\nJudet\nNr_Factura\nTotalFactura"));
        F.ListBoxSummSrc->setCurrentRow(3);
        Click(F.SpeedButtonAddSumm);
        EXPECT_EQ(Items(F.ListBoxSummDef), QStringList({"TotalFactura"}));
        QTest::keyClicks(F.EditSummLabel, QStringLiteral("Total general"));
        QTest::keyClicks(F.EditTitle, Title);

        // The rows the report must show.
        {
            // Runs the designer's own statement directly, with the same values that the preview is
            // given later. The invoice numbers it returns are the yardstick for the preview pages
            // and for the row count of the command line run.
            TQuery Q;
            Q.SetDatabaseName(QStringLiteral("CustomRepDB"));
            Q.SetSQL(F.QueryTest->SQL());
            Q.ParamByName(QStringLiteral("De_La")).SetAsDate(QDate(2024, 6, 1));
            Q.ParamByName(QStringLiteral("Judet")).SetAsString(QStringLiteral("Cluj"));
            Q.Open();
            for (Q.First(); !Q.Eof(); Q.Next())
                ExpectedInvoices.insert(Q.FieldByName(QStringLiteral("Nr_Factura"))->AsString());
        }
        ASSERT_GT(ExpectedInvoices.size(), 40); // more than one page

        // The preview: the runner asks for both values, the pages show them.
        Script.ExpectForm(QStringLiteral("TSelDateDlg"), [](TForm& D) {
            // The underscore of De_La is shown as a blank in the prompt.
            EXPECT_EQ(D.Caption(), QStringLiteral("Completati De La"));
            // Day first: this is 1 June 2024, the same day as QDate(2024, 6, 1) above.
            D.findChild<TDateEdit*>(QStringLiteral("DateEdit"))->setText(QStringLiteral("01/06/2024"));
            D.SetModalResult(mrOk);
        });
        Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Judet")).Answer(QStringLiteral("Cluj"));
        Script.ExpectForm(QStringLiteral("TQRPreview"), [&](TForm& P) {
            auto& Preview = static_cast<TQRPreview&>(P);
            // The temporary definition can be checked only from in here, while the preview is
            // open; after the click returns, both the file and its directory are expected to be
            // gone.
            EXPECT_TRUE(QFileInfo::exists(F.PreviewFileName()));
            EXPECT_EQ(QFileInfo(F.PreviewFileName()).fileName(), QStringLiteral("temp.rpt"));
            EXPECT_NE(QFileInfo(F.PreviewFileName()).absolutePath(), QDir::currentPath());
            // Makes the pages before they are counted and searched, so that the last page is
            // really the last.
            Preview.MakeAllPages();
            ASSERT_GE(Preview.PageCount(), 2);
            QSet<QString> Invoices;
            for (int I = 0; I < Preview.PageCount(); ++I) {
                QStringList Texts;
                for (const TQRPageText& T : Preview.Pages()[I].Texts)
                    Texts.append(T.Text);
                EXPECT_TRUE(Texts.contains(Title)) << "page " << I + 1;
                EXPECT_TRUE(Texts.contains(QStringLiteral("Pag. %1").arg(I + 1))) << Texts.join('|').toStdString();
                EXPECT_TRUE(Texts.contains(QStringLiteral("Denumire")));
                EXPECT_TRUE(Texts.contains(QStringLiteral("TotalFactura")));
                EXPECT_FALSE(Texts.contains(QStringLiteral("Cluj"))); // "Difera" keeps them out
                for (const QString& T : Texts)
                    if (ExpectedInvoices.contains(T))
                        Invoices.insert(T);
                // The description of the total is required only on the last page, whereas title,
                // page number and column headings must be on every one.
                if (I + 1 == Preview.PageCount()) {
                    EXPECT_TRUE(Texts.contains(QStringLiteral("Total general")));
                }
            }
            // Compared as sets: an invoice missing from all pages fails here, while order and page
            // breaks play no part.
            EXPECT_EQ(Invoices, ExpectedInvoices);
            Preview.CloseClicked();
        });
        Click(F.BitBtnPreview);
        EXPECT_FALSE(F.PreviewFileName().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(F.PreviewFileName()));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(F.PreviewFileName()).absolutePath()));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("temp.rpt")));
        EXPECT_TRUE(F.FChanged); // the preview saves nothing

        // The save, under the title.
        Script.ExpectSaveFile()
            .Check([&](const TFileRequest& R) {
                EXPECT_EQ(R.Title, QStringLiteral("Specificati Nume RaportRaport!"));
                EXPECT_EQ(R.FileName, Title);
                EXPECT_EQ(R.DefaultExt, QStringLiteral("rpt"));
                EXPECT_EQ(R.Filter, QStringLiteral("Definitie raport|*.rpt"));
            })
            .Answer(Saved);
        Click(F.BitBtnSave);
        EXPECT_FALSE(F.FChanged);
        // Taken while the form still exists; the lines are joined again for the command line
        // below.
        Statement = F.QueryTest->SQL();
        Click(F.BitBtnDone); // saved: closes without asking
    });
    ShowReportDesigner(nullptr);
    Script.Verify();

    // The title names the registry key, and its ReportDef value holds the path of the saved file.
    EXPECT_EQ(RegistryValue(KeyPath() + Title, QStringLiteral("ReportDef")), Saved);
    ASSERT_FALSE(Statement.isEmpty());

    // The statement on its own, and the saved report run by the runner.
    const TRun Sql = Calvoro({QStringLiteral("sql"), QStringLiteral("--data"), DemoData(), QStringLiteral("-p"),
                              QStringLiteral("De_La=2024-06-01"), QStringLiteral("-p"), QStringLiteral("Judet=Cluj"),
                              Statement.join(QLatin1Char('\n'))});
    ASSERT_EQ(Sql.Status, 0) << Sql.Err.toStdString();
    // Skipping empty parts drops the piece after the last line end, so once the heading is taken
    // off, Rows holds just the data lines.
    QStringList Rows = Sql.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(Rows.isEmpty());
    EXPECT_EQ(Rows.takeFirst(), QStringLiteral("Denumire,Judet,Nr_Factura,TotalFactura"));
    EXPECT_EQ(Rows.size(), ExpectedInvoices.size());

    const QString Csv = Path(QStringLiteral("facturi.csv"));
    // The same two values as for the sql run, but here the date is written day first.
    const TRun Run = Calvoro({QStringLiteral("run"), Saved, QStringLiteral("--data"), DemoData(), QStringLiteral("-p"),
                              QStringLiteral("De_La=01/06/2024"), QStringLiteral("-p"), QStringLiteral("Judet=Cluj"),
                              QStringLiteral("-o"), Csv, QStringLiteral("--no-write-back")});
    ASSERT_EQ(Run.Status, 0) << Run.Err.toStdString();
    QFile Out(Csv);
    ASSERT_TRUE(Out.open(QIODevice::ReadOnly));
    const QString Report = QString::fromUtf8(Out.readAll());
    // The detail lines ("n;Denumire;Judet;Nr Factura;Total"), in the
    // statement's order: the same invoices, counties and totals; the name
    // as far as its column shows it.
    QStringList Details;
    // A running number and a semicolon mark a detail line, which sets it apart from titles,
    // headings and the total.
    static const QRegularExpression Detail(QStringLiteral("^\\d+;"));
    for (const QString& Line : Report.split(QLatin1Char('\n')))
        if (Detail.match(Line).hasMatch())
            Details.append(Line.trimmed());
    // Equal sizes are required before the loop, which uses one index for both lists.
    ASSERT_EQ(Details.size(), Rows.size()) << Report.toStdString();
    for (int I = 0; I < Rows.size(); ++I) {
        const QStringList Want = Rows[I].split(QLatin1Char(','));
        const QStringList Got = Details[I].split(QLatin1Char(';'));
        ASSERT_EQ(Got.size(), 5) << Details[I].toStdString();
        // County, invoice and total are counted from the end, so a comma inside the name does not
        // shift them. With four parts they are at 1, 2 and 3; with five, at 2, 3 and 4.
        const int N = int(Want.size());
        EXPECT_EQ(Got[0], QString::number(I + 1));
        EXPECT_TRUE(Want[0].startsWith(Got[1].trimmed())) << Rows[I].toStdString() << " / " << Details[I].toStdString();
        EXPECT_EQ(Got[2], Want[N - 3]);
        EXPECT_EQ(Got[3], Want[N - 2]);
        EXPECT_DOUBLE_EQ(QString(Got[4]).remove(QLatin1Char(',')).toDouble(), Want[N - 1].toDouble());
    }
    EXPECT_TRUE(Report.contains(QStringLiteral("Total general")));
}

} // namespace
