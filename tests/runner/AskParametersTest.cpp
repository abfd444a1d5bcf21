// Prompting for the parameters of QueryData by their types, through the
// scripted interaction service, and the conditions text printed under the
// title.
#include "TRunnerFixture.h"

#include "runner/KV_CommRep.h"
#include "runner/TDateEdit.h"

#include "platform/db/TQuery.h"
#include "platform/report/TQRLabel.h"

#include <QPushButton>

namespace {

// Gives each test a fresh TFormCommRep. A test declares parameters with Params(), queues the
// expected dialogs on Script in the order they should appear, calls AskParameters() and then lets
// Script.Verify() check the script against what happened.
class AskParameters : public TRunnerFixture {
protected:
    void SetUp() override
    {
        TRunnerFixture::SetUp();
        // Fixes how dates are typed and printed: "01/02/2024" is the first of February in all
        // these tests.
        FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        Form = std::make_unique<TFormCommRep>();
    }
    void TearDown() override
    {
        // The form goes before the base fixture is torn down, the reverse of SetUp().
        Form.reset();
        TRunnerFixture::TearDown();
    }
    // A query with these parameters, in this order, of these types.
    void Params(const QList<QPair<TFieldType, QString>>& List)
    {
        // The parameters come into being through the SQL text: for A and B it is "SELECT 1 WHERE
        // :A IS NULL OR :B IS NULL". Their order in the text is the order of asking, and the types
        // can be set only after the text has created them.
        QStringList Conditions;
        for (const auto& P : List)
            Conditions.append(QLatin1Char(':') + P.second + QStringLiteral(" IS NULL"));
        Form->QueryData->SetSQLText(QStringLiteral("SELECT 1 WHERE ") + Conditions.join(QStringLiteral(" OR ")));
        for (const auto& P : List)
            Form->QueryData->ParamByName(P.second).SetDataType(P.first);
    }
    TParam& Param(const char* Name) { return Form->QueryData->ParamByName(QLatin1String(Name)); }
    // Answers the next date dialog with Text (or cancels when Text is null).
    void ExpectDate(const QString& Caption, const char* Text)
    {
        // The handler runs later, when the dialog opens, so it captures by value. Text is kept as
        // a bare pointer and must outlive the script, which string literals do.
        Script.ExpectForm(QStringLiteral("TSelDateDlg"), [Caption, Text](TForm& F) {
            EXPECT_EQ(F.Caption(), Caption);
            // Null cancels, whereas an empty string would be entered and confirmed with OK.
            if (!Text) {
                F.SetModalResult(mrCancel);
                return;
            }
            F.findChild<TDateEdit*>(QStringLiteral("DateEdit"))->setText(QLatin1String(Text));
            F.SetModalResult(mrOk);
        });
    }
    std::unique_ptr<TFormCommRep> Form;
};

TEST_F(AskParameters, NoParametersAsksNothing)
{
    Form->QueryData->SetSQLText(QStringLiteral("SELECT 1"));
    // True means the report may go on; with nothing to ask, that holds without any dialog.
    EXPECT_TRUE(Form->AskParameters());
    Form->QuickRepCommonBeforePrint();
    EXPECT_EQ(Form->QRLabelConditions->Caption, QString());
}

TEST_F(AskParameters, EachTypeItsDialogAndConversion)
{
    Params({{ftString, "Nume_Client"}, {ftSmallint, "Minim"}, {ftFloat, "Suma"}, {ftBoolean, "Activ"},
            {ftDate, "Data_De_La"}, {ftString, "Gol"}});
    // The prompt shows the name with spaces for underscores, while the conditions text checked at
    // the end keeps "Nume_Client" as stored.
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Nume Client")).Answer(QStringLiteral("Ana"));
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Minim")).Answer(QStringLiteral("-3"));
    // The decimal separator is a comma here: "12,5" is read as 12.5 and printed as "12,5" again.
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Suma")).Answer(QStringLiteral("12,5"));
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Activ")).Answer(QStringLiteral("da"));
    ExpectDate(QStringLiteral("Completati Data De La"), "01/02/2024");
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("Gol")).Answer(QString());
    ASSERT_TRUE(Form->AskParameters());
    Script.Verify();
    EXPECT_EQ(Param("Nume_Client").Value(), QVariant(QStringLiteral("Ana")));
    EXPECT_EQ(Param("Minim").DataType(), ftInteger); // a small integer becomes an integer parameter
    EXPECT_EQ(Param("Minim").AsInteger(), -3);
    EXPECT_DOUBLE_EQ(Param("Suma").AsFloat(), 12.5);
    EXPECT_EQ(Param("Activ").Value(), QVariant(true));
    EXPECT_EQ(Param("Data_De_La").AsDateTime().date(), QDate(2024, 2, 1));
    EXPECT_FALSE(Param("Gol").IsNull()); // OK with an empty box assigns the empty text
    EXPECT_EQ(Param("Gol").Value().toString(), QString());

    Form->QuickRepCommonBeforePrint();
    // Each parameter adds its name, a space, its value and then a comma with two spaces, the last
    // one included. The empty Gol therefore ends the text as "Gol ,  ".
    EXPECT_EQ(Form->QRLabelConditions->Caption,
              QStringLiteral("Nume_Client Ana,  Minim -3,  Suma 12,5,  Activ True,  Data_De_La 01/02/2024,  Gol ,  "));
}

TEST_F(AskParameters, TodayIsNeverAsked)
{
    // Only S has a dialog in the script: TODAY must be filled in without one, although it is a
    // date like those that are asked for.
    Params({{ftDate, "TODAY"}, {ftString, "S"}});
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("S")).Answer(QStringLiteral("x"));
    const QDateTime Before = QDateTime::currentDateTime();
    ASSERT_TRUE(Form->AskParameters());
    Script.Verify();
    const QDateTime Today = Param("TODAY").AsDateTime();
    EXPECT_GE(Today.secsTo(QDateTime::currentDateTime()), 0);
    // Together with the check above, this places the value between the call and now, with one
    // second of tolerance for a clock tick.
    EXPECT_LE(Before.secsTo(Today), 1);
    // TODAY carries the time of asking: the conditions show the date first
    // (and the time, unless it was asked at midnight exactly).
    Form->QuickRepCommonBeforePrint();
    EXPECT_TRUE(Form->QRLabelConditions->Caption.startsWith(
        QStringLiteral("TODAY ") + Today.toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST_F(AskParameters, TodayInLowerCaseIsAsked)
{
    // The special name is matched by case, so "today" is an ordinary date parameter. Its value
    // comes from the dialog, at midnight, and the conditions then show no time.
    Params({{ftDate, "today"}});
    ExpectDate(QStringLiteral("Completati today"), "05/03/2024");
    ASSERT_TRUE(Form->AskParameters());
    Script.Verify();
    EXPECT_EQ(Param("today").AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    Form->QuickRepCommonBeforePrint();
    EXPECT_EQ(Form->QRLabelConditions->Caption, QStringLiteral("today 05/03/2024,  "));
}

TEST_F(AskParameters, CancellingTheSecondOfThreeStopsThere)
{
    Params({{ftString, "A"}, {ftString, "B"}, {ftString, "C"}});
    // The old values of A and C show what a cancel touches: each answer is stored as soon as it is
    // given, so A keeps its new text and is not rolled back, while C is never reached.
    Param("A").SetValue(QStringLiteral("vechi A"));
    Param("C").SetValue(QStringLiteral("vechi C"));
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("A")).Answer(QStringLiteral("nou A"));
    Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("B")).Cancel();
    EXPECT_FALSE(Form->AskParameters());
    Script.Verify();
    EXPECT_EQ(Param("A").Value().toString(), QStringLiteral("nou A"));
    EXPECT_EQ(Param("C").Value().toString(), QStringLiteral("vechi C"));
}

TEST_F(AskParameters, CancelledDateDialogStops)
{
    Params({{ftDate, "D"}, {ftString, "S"}});
    // The null text makes the handler cancel. S has no dialog in the script, so being asked for it
    // would not match.
    ExpectDate(QStringLiteral("Completati D"), nullptr);
    EXPECT_FALSE(Form->AskParameters());
    Script.Verify();
    EXPECT_TRUE(Param("D").IsNull());
}

// One entry that AskParameters() must refuse, with the messages expected in order. For types other
// than ftDate a null Entry means the type is refused before any dialog; with ftDate it would mean
// a cancelled one.
struct TRefusedCase {
    const char* Label;
    TFieldType Type;
    const char* Entry; // nullptr: no dialog at all
    QStringList Messages;
};

// Adds only the parameter interface, because AskParameters already derives from testing::Test and
// TestWithParam would bring in that base a second time.
class AskParametersRefused : public AskParameters, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(AskParametersRefused, OneMessageAndNoSecondChance)
{
    const TRefusedCase& C = GetParam();
    // The second parameter is there to show that a refusal ends the asking: no dialog is scripted
    // for it.
    Params({{C.Type, "P"}, {ftString, "Dupa"}});
    if (C.Type == ftDate)
        ExpectDate(QStringLiteral("Completati P"), C.Entry);
    else if (C.Entry)
        Script.ExpectInput(QStringLiteral("Completati:"), QStringLiteral("P")).Answer(QLatin1String(C.Entry));
    for (const QString& M : C.Messages)
        Script.ExpectMessage(M);
    EXPECT_FALSE(Form->AskParameters());
    Script.Verify(); // and the parameter after it was not asked for
}

// "99999999999" is too large even for 32 bits, "12.5" has a point where the comma is expected, and
// 31/02/2024 fits the format but is no day. Types without a dialog give two messages, the first
// blaming the report's definition. The labels become test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskParametersRefused,
    ::testing::Values(TRefusedCase{"DigitsThenLetter", ftInteger, "12a", {"Valoare Incorecta!"}},
                      TRefusedCase{"SmallintOutOfRange", ftSmallint, "99999999999", {"Valoare Incorecta!"}},
                      TRefusedCase{"FloatWithTheOtherSeparator", ftFloat, "12.5", {"Valoare Incorecta!"}},
                      TRefusedCase{"BooleanNotAWord", ftBoolean, "poate", {"Valoare Incorecta!"}},
                      TRefusedCase{"DateThatIsNoDate", ftDate, "31/02/2024", {"Valoare Incorecta!"}},
                      TRefusedCase{"TimeUnsupported", ftTime, nullptr,
                                   {"Definitie incorecta de raport!", "Valoare Incorecta!"}},
                      TRefusedCase{"CurrencyUnsupported", ftCurrency, nullptr,
                                   {"Definitie incorecta de raport!", "Valoare Incorecta!"}},
                      TRefusedCase{"NoType", ftUnknown, nullptr,
                                   {"Definitie incorecta de raport!", "Valoare Incorecta!"}}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST_F(AskParameters, ConditionsShowNamesAsStoredAndNullsAsNothing)
{
    // N gets no value before the first production, so it shows as "N ,  ": the name stays and only
    // the value is missing. The float prints as 1234,25, without a thousands separator.
    Params({{ftDate, "Data_Pana_La"}, {ftInteger, "N"}, {ftFloat, "F"}});
    Param("Data_Pana_La").SetValue(QDate(2024, 12, 31));
    Param("F").SetValue(1234.25);
    Form->QuickRepCommonBeforePrint();
    EXPECT_EQ(Form->QRLabelConditions->Caption, QStringLiteral("Data_Pana_La 31/12/2024,  N ,  F 1234,25,  "));
    // rebuilt from empty at each production
    Param("N").SetValue(qint64(7));
    // The second call must replace the caption; text added to the old one would list each
    // parameter twice.
    Form->QuickRepCommonBeforePrint();
    EXPECT_EQ(Form->QRLabelConditions->Caption, QStringLiteral("Data_Pana_La 31/12/2024,  N 7,  F 1234,25,  "));
}

} // namespace
