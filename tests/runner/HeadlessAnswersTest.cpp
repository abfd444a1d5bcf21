/*
 * Checks how values given on the command line stand in for the answers a user would type at the
 * runner's prompts. A THeadlessAnswers is built over the options and asked by prompt text; it
 * finds the parameter, remembers the last answer, and words a failure when a value is absent or
 * refused. AnswerRefused depends on that remembered answer, so the order of calls matters.
 */
#include "runner/THeadlessAnswers.h"

#include <gtest/gtest.h>

namespace {

THeadlessOptions WithParams(const QList<QPair<QString, QString>>& Params)
{
    THeadlessOptions O;
    O.Params = Params;
    return O;
}

TEST(HeadlessAnswers, PromptLeadsBackToTheNameWithUnderscores)
{
    const THeadlessOptions O = WithParams({{"DATA_DE_LA", "2024-01-31"}, {"Judet", "Cluj"}, {"Extra", "1"}});
    THeadlessAnswers A(O);
    QString Text;
    ASSERT_TRUE(A.AnswerText(QStringLiteral("Judet"), Text));
    EXPECT_EQ(Text, QStringLiteral("Cluj"));
    QDateTime Date;
    // The prompt's first word is dropped and its blanks become underscores, so "Completati DATA DE
    // LA" finds DATA_DE_LA. The text prompt above carries the bare name.
    ASSERT_TRUE(A.AnswerDate(QStringLiteral("Completati DATA DE LA"), Date));
    EXPECT_EQ(Date, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_TRUE(A.Failure().isEmpty());
    EXPECT_EQ(A.UnusedNames(), QStringList{QStringLiteral("Extra")});
}

TEST(HeadlessAnswers, MissingValueTellsHowToPassIt)
{
    const THeadlessOptions O = WithParams({{"judet", "Cluj"}});
    THeadlessAnswers A(O);
    QDateTime Date;
    // A lookup that finds nothing returns false and leaves a message; after the second miss below
    // the message names Judet alone.
    EXPECT_FALSE(A.AnswerDate(QStringLiteral("Completati DATA PANA LA"), Date));
    EXPECT_EQ(A.Failure(), QStringLiteral("the report's parameter DATA_PANA_LA has no value: pass it as -p DATA_PANA_LA=VALUE"));
    QString Text;
    EXPECT_FALSE(A.AnswerText(QStringLiteral("Judet"), Text)); // names compare exactly
    EXPECT_EQ(A.Failure(), QStringLiteral("the report's parameter Judet has no value: pass it as -p Judet=VALUE"));
}

TEST(HeadlessAnswers, BadDateIsAnsweredAndNamedWhenRefused)
{
    const THeadlessOptions O = WithParams({{"D", "31.01.2024"}, {"E", "x"}});
    THeadlessAnswers A(O);
    // Starts as a valid date, so the invalid one found afterwards must have been written by
    // AnswerDate.
    QDateTime Date = QDateTime::currentDateTime();
    // answered, with no date: the runner refuses it as a typed text
    EXPECT_TRUE(A.AnswerDate(QStringLiteral("Completati D"), Date));
    EXPECT_FALSE(Date.isValid());
    EXPECT_TRUE(A.Failure().isEmpty());
    A.AnswerRefused(ftDate);
    EXPECT_EQ(A.Failure(), QStringLiteral("-p D=31.01.2024: not a date (give dd/MM/yyyy or yyyy-MM-dd)"));
    // A value was given, though a bad one, so the parameter does not count as missing.
    EXPECT_FALSE(A.Missing());
}

TEST(HeadlessAnswers, RefusalAfterAnotherMessageNamesNoValue)
{
    const THeadlessOptions O = WithParams({{"N", "7"}});
    THeadlessAnswers A(O);
    QString Text;
    ASSERT_TRUE(A.AnswerText(QStringLiteral("N"), Text));
    // e.g. the next parameter's type is unsupported: its message comes first
    A.ForgetAnswer();
    // With the answer forgotten there is no value to blame, so the refusal adds no message about
    // N.
    A.AnswerRefused(ftInteger);
    EXPECT_TRUE(A.Failure().isEmpty());
}

} // namespace
