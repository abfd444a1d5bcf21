/*
 * Drives the date dialog as a user would and checks what SelectDate hands back. Each dialog test
 * first registers a form handler with Script, then calls SelectDate, which shows the dialog and so
 * runs the handler; the checks on the caller's date follow once it returns. The short date format
 * is a process-wide setting that decides both how a date is shown and how typed text is read, so
 * the fixture fixes it for each test and puts the old one back.
 */
#include "runner/Datedlg.h"
#include "runner/TDateEdit.h"

#include "platform/components/Exception.h"
#include "platform/report/TFormatSettings.h"
#include "platform/ui/TScriptedInteraction.h"

#include "support/ExpectError.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DateDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must be taken before the next line changes the shared settings, or TearDown
        // would restore the test's own format to later tests.
        Saved = FormatSettings();
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    }
    void TearDown() override { FormatSettings() = Saved; }

    TScriptedInteraction Script{[](const QString& F) { ADD_FAILURE() << F.toStdString(); }};
    TComponent Owner;
    TFormatSettings Saved;
};

TEST_F(DateDlg, OkTakesTheTypedDate)
{
    Script.ExpectForm(QStringLiteral("TSelDateDlg"), [](TForm& F) {
        EXPECT_EQ(F.Caption(), QStringLiteral("Completati DATA DE LA"));
        auto* Edit = F.findChild<TDateEdit*>(QStringLiteral("DateEdit"));
        ASSERT_TRUE(Edit);
        EXPECT_EQ(Edit->text(), QStringLiteral("05/03/2024")); // the date part only
        EXPECT_EQ(Edit->maxLength(), 10);
        EXPECT_EQ(F.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("&Specificati data:"));
        EXPECT_EQ(F.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->text(), QStringLiteral("Renunta"));
        Edit->clear();
        QTest::keyClicks(Edit, QStringLiteral("31/12/2023"));
        QTest::mouseClick(F.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    });
    // The afternoon time is there to be lost: the dialog edits a date only, so the accepted result
    // is midnight of the typed day.
    QDateTime Date(QDate(2024, 3, 5), QTime(14, 30));
    EXPECT_TRUE(SelectDate(&Owner, Date, QStringLiteral("Completati DATA DE LA")));
    EXPECT_EQ(Date, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    ASSERT_FALSE(SelDateDlg.isNull());
    EXPECT_EQ(SelDateDlg->Owner(), &Owner); // stays with its owner
}

TEST_F(DateDlg, CancelLeavesTheDate)
{
    Script.ExpectForm(QStringLiteral("TSelDateDlg"), [](TForm& F) {
        QTest::mouseClick(F.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    });
    const QDateTime Start(QDate(2024, 3, 5), QTime(14, 30));
    QDateTime Date = Start;
    EXPECT_FALSE(SelectDate(&Owner, Date, QStringLiteral("x")));
    EXPECT_EQ(Date, Start);
}

TEST_F(DateDlg, TextThatIsNoDateRaises)
{
    Script.ExpectForm(QStringLiteral("TSelDateDlg"), [](TForm& F) {
        auto* Edit = F.findChild<TDateEdit*>(QStringLiteral("DateEdit"));
        Edit->setText(QStringLiteral("31/02/2024"));
        // Sets the result directly instead of clicking OK. The text is read after the dialog ends,
        // so 31 February raises out of SelectDate and the caller's date stays as it was.
        F.SetModalResult(mrOk);
    });
    const QDateTime Start(QDate(2024, 3, 5), QTime(0, 0));
    QDateTime Date = Start;
    EXPECT_ERROR(SelectDate(&Owner, Date, QStringLiteral("x")), EConvertError,
                 QStringLiteral("'31/02/2024' is not a valid date"));
    EXPECT_EQ(Date, Start);
}

TEST_F(DateDlg, DateEditFollowsTheShortDateFormat)
{
    // The box is built under one format and read under another, which shows that the format is
    // looked up at each use. With dd/MM/yyyy, 1/2/2024 is 1 February, and single digits are
    // accepted.
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    TDateEdit Edit;
    Edit.SetDate(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    EXPECT_EQ(Edit.text(), QStringLiteral("2024-03-05"));
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    Edit.setText(QStringLiteral("1/2/2024"));
    EXPECT_EQ(Edit.Date(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
}

TEST_F(DateDlg, FreedWithItsOwner)
{
    Script.ExpectForm(QStringLiteral("TSelDateDlg"), [](TForm& F) { F.SetModalResult(mrCancel); });
    {
        // The inner block ends the owner's life before the last check, which relies on SelDateDlg
        // turning null by itself when its dialog is deleted.
        TComponent Runner;
        QDateTime Date = QDateTime::currentDateTime();
        SelectDate(&Runner, Date, QStringLiteral("x"));
        EXPECT_FALSE(SelDateDlg.isNull());
    }
    EXPECT_TRUE(SelDateDlg.isNull());
}

} // namespace
