/*
 * Checks the services that answer a program's prompts. A scripted service holds an ordered list of
 * expectations; each prompt from MessageDlg, InputQuery, a file dialog or ShowModal is compared
 * with the next one, gets its answer, or is reported and answered as if cancelled. The fixture
 * collects these reports in a list, so the tests can compare their exact wording. The last tests
 * cover the Qt service when nobody can answer, and the translation of file filters into the form
 * Qt wants.
 */
#include "TestApp.h"

#include "platform/ui/TFontDialog.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TQtInteraction.h"
#include "platform/ui/TScriptedInteraction.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A small form: an edit box and an OK button that refuses an empty name.
class TFormName : public TForm {
public:
    explicit TFormName(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        // The object names set in this constructor are what the scripts look the widgets up by
        // with findChild, so both must change together.
        SetName(QStringLiteral("FormName"));
        EditName = new QLineEdit(this);
        EditName->setObjectName(QStringLiteral("EditName"));
        auto* Ok = new QPushButton(QStringLiteral("OK"), this);
        Ok->setObjectName(QStringLiteral("BitBtnOK"));
        // An empty name sets no modal result, so the form stays open after the message. The
        // message goes through the current interaction service, which lets a script answer it.
        connect(Ok, &QPushButton::clicked, this, [this] {
            if (EditName->text().isEmpty())
                MessageDlg(QStringLiteral("Valoare Incorecta!"), mtError, mbOK);
            else
                SetModalResult(mrOk);
        });
    }
    // ExpectForm matches on this name. A plain TForm reports itself as "TForm".
    QString ClassName() const override { return QStringLiteral("TFormName"); }
    QLineEdit* EditName;
};

class ScriptedInteraction : public ::testing::Test {
protected:
    void SetUp() override { TestApp(); }
    // Failures are collected here instead of failing the test, so that the
    // tests below can check them.
    TScriptedInteraction Script{[this](const QString& F) { Reported << F; }};
    // Holds the reports in the order they came; an empty list means that every prompt so far
    // matched its expectation.
    QStringList Reported;
};

} // namespace

TEST_F(ScriptedInteraction, AnswersAnExpectedMessage)
{
    Script.ExpectMessage(QStringLiteral("Nimic de listat!")).Answer(mrOk);
    Script.ExpectMessage(QStringLiteral("Stergeti raportul?")).OfType(mtConfirmation).Answer(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Nimic de listat!"), mtInformation, mbOK), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Stergeti raportul?"), mtConfirmation, mbYesNo), mrNo);
    Script.Verify();
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join('\n').toStdString();
    // The log takes down every prompt with its kind and text, also those that were answered as
    // expected.
    EXPECT_EQ(Script.Log(), QStringList({QStringLiteral("information \"Nimic de listat!\""),
                                         QStringLiteral("confirmation \"Stergeti raportul?\"")}));
}

TEST_F(ScriptedInteraction, UnexpectedPromptFailsWithItsText)
{
    // With nothing expected the prompt is still answered, with mrCancel, so the code under test
    // can go on after the failure is reported.
    EXPECT_EQ(MessageDlg(QStringLiteral("Interogare nereusita!"), mtError, mbYesNoCancel), mrCancel);
    EXPECT_EQ(Reported, QStringList(QStringLiteral("unexpected error \"Interogare nereusita!\" (expected nothing more)")));
}

TEST_F(ScriptedInteraction, AnotherTextFailsAndTheExpectationWaits)
{
    // A prompt that does not match uses up no expectation. The second message therefore still
    // finds its own, and Verify adds nothing to the single report.
    Script.ExpectMessage(QStringLiteral("Nimic de listat!"));
    ShowMessage(QStringLiteral("Nu incape tot"));
    ShowMessage(QStringLiteral("Nimic de listat!"));
    Script.Verify();
    EXPECT_EQ(Reported,
              QStringList(QStringLiteral("unexpected message \"Nu incape tot\" (expected message \"Nimic de listat!\")")));
}

TEST_F(ScriptedInteraction, ExpectationsNeverMetAreReported)
{
    // Two expectations are left over, and Verify reports each of them in the order of the script.
    Script.ExpectInput(QStringLiteral("Valoare"), QStringLiteral("Judet")).Answer(QStringLiteral("Cluj"));
    Script.ExpectForm(QStringLiteral("TFormName"), [](TForm&) {});
    Script.Verify();
    EXPECT_EQ(Reported, QStringList({QStringLiteral("expected input \"Valoare\"/\"Judet\", which never came"),
                                     QStringLiteral("expected form TFormName, which never came")}));
}

TEST_F(ScriptedInteraction, DestructorReportsWhatNeverCame)
{
    // Declared outside the block, because the inner script writes to it from its destructor at the
    // closing brace.
    QStringList Late;
    {
        TScriptedInteraction Inner([&](const QString& F) { Late << F; });
        Inner.ExpectSaveFile();
    }
    EXPECT_EQ(Late, QStringList(QStringLiteral("expected save file dialog, which never came")));
    // The outer script is current again.
    Script.ExpectMessage(QStringLiteral("x"));
    // Were the inner script still current, this message would not reach the expectation set on the
    // outer one.
    ShowMessage(QStringLiteral("x"));
    EXPECT_TRUE(Reported.isEmpty());
}

TEST_F(ScriptedInteraction, AnswerThatIsNotAButtonFails)
{
    // The text matches, but the box offers only Yes and Cancel. The wrong answer is reported and
    // mrCancel returned instead, so a script cannot give an answer that no user could give.
    Script.ExpectMessage(QStringLiteral("Salvati?")).Answer(mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Salvati?"), mtConfirmation, mbYesCancel), mrCancel);
    EXPECT_EQ(Reported, QStringList(QStringLiteral("answer mrOk is not a button of confirmation \"Salvati?\"")));
}

TEST_F(ScriptedInteraction, InputAnsweredOrCancelled)
{
    Script.ExpectInput(QStringLiteral("Valoare parametru"), QStringLiteral("Judet")).Answer(QStringLiteral("Cluj"));
    Script.ExpectInput(QStringLiteral("Valoare parametru"), QStringLiteral("An")).Cancel();
    // Starts with a text that differs from the answer, so the check shows that the answer was
    // really written. The cancelled query afterwards must leave "Cluj" in place.
    QString Value = QStringLiteral("initial");
    EXPECT_TRUE(InputQuery(QStringLiteral("Valoare parametru"), QStringLiteral("Judet"), Value));
    EXPECT_EQ(Value, QStringLiteral("Cluj"));
    EXPECT_FALSE(InputQuery(QStringLiteral("Valoare parametru"), QStringLiteral("An"), Value));
    EXPECT_EQ(Value, QStringLiteral("Cluj"));
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join('\n').toStdString();
}

TEST_F(ScriptedInteraction, FileDialogsGetTheirAnswers)
{
    // The check runs during Execute and sees the title and filter that the dialog passed on.
    Script.ExpectSaveFile()
        .Check([](const TFileRequest& R) {
            EXPECT_EQ(R.Title, QStringLiteral("Salvare raport"));
            EXPECT_EQ(R.Filter, QStringLiteral("Rapoarte|*.rpt"));
        })
        .Answer(QStringLiteral("/tmp/clienti"));
    // The two open expectations serve two Execute calls of the same dialog, the first with a pair
    // of files and the second with a cancel.
    Script.ExpectOpenFile().Answer(QStringList{QStringLiteral("/tmp/a.rpt"), QStringLiteral("/tmp/b.rpt")});
    Script.ExpectOpenFile().Cancel();

    TSaveDialog Save;
    Save.Title() = QStringLiteral("Salvare raport");
    Save.Filter() = QStringLiteral("Rapoarte|*.rpt");
    Save.DefaultExt() = QStringLiteral("rpt");
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Save.FileName(), QStringLiteral("/tmp/clienti.rpt")); // the default extension added

    TOpenDialog Open;
    Open.Options() = ofAllowMultiSelect;
    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Open.Files(), QStringList({QStringLiteral("/tmp/a.rpt"), QStringLiteral("/tmp/b.rpt")}));
    // With several files chosen, FileName is the first of them.
    EXPECT_EQ(Open.FileName(), QStringLiteral("/tmp/a.rpt"));
    EXPECT_FALSE(Open.Execute());
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join('\n').toStdString();
}

TEST_F(ScriptedInteraction, OpenWhereSaveWasExpectedFails)
{
    Script.ExpectSaveFile().Answer(QStringLiteral("/tmp/x.rpt"));
    TOpenDialog Open;
    Open.Title() = QStringLiteral("Deschidere");
    EXPECT_FALSE(Open.Execute());
    // Compared before Verify, because the save expectation is still waiting and Verify would add a
    // report that it never came.
    EXPECT_EQ(Reported, QStringList(QStringLiteral("unexpected open file dialog \"Deschidere\" (expected save file dialog)")));
    Script.Verify();
}

TEST_F(ScriptedInteraction, FontAndPrinterDialogs)
{
    // The answer edits the dialog's font in place. Name is not touched, so the default "Arial"
    // must come through.
    Script.ExpectFont().Answer([](TFont& F) { F.Size = 12; F.Style = fsBold; });
    Script.ExpectPrinterSetup().Answer(1, 1);
    // The list below has two printers, so the valid indexes are 0 and 1. Index 5 is reported and
    // the dialog returns false, as if cancelled.
    Script.ExpectPrinterSetup().Answer(5, 0);

    TFontDialog Font;
    ASSERT_TRUE(Font.Execute());
    EXPECT_EQ(Font.Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(Font.Font.Size, 12);
    EXPECT_EQ(Font.Font.Style, fsBold);

    TPrinterSetupRequest Request{{QStringLiteral("PDF"), QStringLiteral("Laser")}, 0, 0};
    ASSERT_TRUE(Interaction().PrinterSetupDialog(Request));
    EXPECT_EQ(Request.PrinterIndex, 1);
    EXPECT_EQ(Request.Orientation, 1);
    EXPECT_FALSE(Interaction().PrinterSetupDialog(Request));
    EXPECT_EQ(Reported, QStringList(QStringLiteral("printer index 5 is out of the list of 2 printers")));
}

TEST_F(ScriptedInteraction, FormIsHandedOverWithItsRealWidgets)
{
    TFormName Form;
    // The handler runs inside ShowModal while the form is visible and modal. It works the real
    // widgets, so the form's own click code decides whether the form closes.
    Script.ExpectForm(QStringLiteral("TFormName"), [](TForm& F) {
        EXPECT_TRUE(F.Modal());
        EXPECT_TRUE(F.isVisible());
        QTest::keyClicks(F.findChild<QLineEdit*>(QStringLiteral("EditName")), QStringLiteral("Ion"));
        QTest::mouseClick(F.findChild<QPushButton*>(QStringLiteral("BitBtnOK")), Qt::LeftButton);
    });
    EXPECT_EQ(Form.ShowModal(), mrOk);
    EXPECT_EQ(Form.EditName->text(), QStringLiteral("Ion"));
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(Form.Modal());
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join('\n').toStdString();
}

TEST_F(ScriptedInteraction, PromptsOfAFormComeAfterItInTheScript)
{
    TFormName Form;
    // The form's expectation is used up before its handler runs. The message raised by the first
    // click is therefore matched with the next entry, which is why it is added after the form.
    Script.ExpectForm(QStringLiteral("TFormName"), [](TForm& F) {
        auto* Ok = F.findChild<QPushButton*>(QStringLiteral("BitBtnOK"));
        QTest::mouseClick(Ok, Qt::LeftButton); // empty: refused with a message
        // Refusing the empty name must not end the modal state; the second click, with a name
        // typed in, does.
        EXPECT_TRUE(F.Modal());
        QTest::keyClicks(F.findChild<QLineEdit*>(QStringLiteral("EditName")), QStringLiteral("Ana"));
        QTest::mouseClick(Ok, Qt::LeftButton);
    });
    Script.ExpectMessage(QStringLiteral("Valoare Incorecta!")).OfType(mtError);
    EXPECT_EQ(Form.ShowModal(), mrOk);
    Script.Verify();
    EXPECT_TRUE(Reported.isEmpty()) << Reported.join('\n').toStdString();
}

TEST_F(ScriptedInteraction, FormLeftOpenFailsAndIsCancelled)
{
    TFormName Form;
    // A handler that does nothing would leave a real modal loop waiting for ever. Here the form is
    // closed with mrCancel and the omission is reported.
    Script.ExpectForm(QStringLiteral("TFormName"), [](TForm&) {});
    EXPECT_EQ(Form.ShowModal(), mrCancel);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Reported, QStringList(QStringLiteral("form TFormName was left open without a modal result")));
}

TEST_F(ScriptedInteraction, FormOfAnotherClassFails)
{
    TForm Plain;
    // The result must be mrCancel, not mrOk, which shows that the handler meant for TFormName was
    // not run on the other form.
    Script.ExpectForm(QStringLiteral("TFormName"), [](TForm& F) { F.SetModalResult(mrOk); });
    EXPECT_EQ(Plain.ShowModal(), mrCancel);
    EXPECT_EQ(Reported, QStringList(QStringLiteral("unexpected form TForm (expected form TFormName)")));
    Script.Verify();
}

// The production service must never wait for an answer where no one can
// give one (headless runs, offscreen tests that forgot their script).
TEST(QtInteraction, HeadlessAnswersCautiouslyWithoutWaiting)
{
    TestApp();
    // Stops the test where a user could answer, since the calls below would then open real dialogs
    // and wait.
    ASSERT_FALSE(TQtInteraction::Interactive());
    // Called directly rather than through Interaction(), so no script can step in.
    TQtInteraction Qt;
    TMessageRequest Request{mtConfirmation, QString(), QStringLiteral("Continuati?"), mbYesNoCancel};
    EXPECT_EQ(Qt.MessageBox(Request), mrCancel);
    // The answer is the most cautious button there is: Cancel where the box has one, otherwise No.
    Request.Buttons = mbYesNo;
    EXPECT_EQ(Qt.MessageBox(Request), mrNo);
    TInputRequest Input{QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("v")};
    EXPECT_FALSE(Qt.InputQuery(Input));
    TFormName Form;
    EXPECT_EQ(Qt.ShowModal(Form), mrCancel);
}

// A filter is a row of fields split by "|", in pairs of description and patterns; Expected holds
// one Qt name filter for each pair.
struct TFilterCase {
    const char* Filter;
    QStringList Expected;
};

class QtFileFilter : public ::testing::TestWithParam<TFilterCase> {};

TEST_P(QtFileFilter, BecomesQtNameFilters) { EXPECT_EQ(QtFileFilters(QString::fromUtf8(GetParam().Filter)), GetParam().Expected); }

// In the first case four fields make two entries. Patterns are split by ";" in the input and by a
// space in Qt's form, and an empty filter gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtFileFilter,
    ::testing::Values(TFilterCase{"Rapoarte|*.rpt|Toate fisierele|*.*", {"Rapoarte (*.rpt)", "Toate fisierele (*.*)"}},
                      // several patterns of one entry
                      TFilterCase{"Pagini|*.htm;*.html", {"Pagini (*.htm *.html)"}},
                      TFilterCase{"", {}},
                      // a description without patterns is dropped
                      TFilterCase{"Rapoarte", {}}));
