#pragma once
// Answers the runner's prompts from the -p values of a headless run. The
// runner asks for a parameter by its display name (underscores shown as
// blanks); parameter names hold no blanks, so the display name leads back to
// exactly one name. A prompt with no value on the command line is refused
// and remembered, so that the run can say which parameter to pass and how.
// A value the runner refuses (it says "Valoare Incorecta!") is answered
// alike whatever its type: the run then says what the value should be.
#include "runner/THeadlessOptions.h"

#include "platform/db/TFieldType.h"

#include <QDateTime>
#include <QSet>

class THeadlessAnswers {
public:
    explicit THeadlessAnswers(const THeadlessOptions& AOptions) : FOptions(AOptions) {}

    // The input dialog's answer for the prompt (a display name); false when
    // no -p value leads to it.
    bool AnswerText(const QString& Prompt, QString& Value);
    // The date dialog's answer for its caption ("Completati " and the display
    // name). False when no -p value leads to it. A value that is no date is
    // still an answer: Value is then invalid, the dialog is to be left
    // without a date, and the runner refuses it as it refuses a typed text
    // that is no date.
    bool AnswerDate(const QString& Caption, QDateTime& Value);

    // The runner refused the value of the last prompt answered, a parameter
    // of type AType: Failure() then names the -p value and the form it
    // should take. Nothing when no answer is pending (ForgetAnswer).
    void AnswerRefused(TFieldType AType);
    // A message came that is not about the last answer.
    void ForgetAnswer() { FAnswered.clear(); }
    // The parameter of the last prompt answered, until ForgetAnswer; empty
    // when none.
    const QString& AnsweredName() const { return FAnswered; }

    // The parameter of the last refused prompt, with the message to show;
    // empty when every prompt was answered.
    const QString& Failure() const { return FFailure; }
    // True when the last refused prompt had no -p value at all.
    bool Missing() const { return FMissing; }
    // The -p names no prompt asked for, in the order given.
    QStringList UnusedNames() const;

private:
    bool Find(const QString& Shown, QString& Name, QString& Value);

    const THeadlessOptions& FOptions;
    QSet<QString> FUsed;
    QString FAnswered, FAnsweredValue; // the last prompt answered: its name and -p value
    QString FFailure;
    bool FMissing = false;
};
