#pragma once
// Answers the runner's prompts from the -p values of a headless run. The
// runner asks for a parameter by its display name (underscores shown as
// blanks); parameter names hold no blanks, so the display name leads back to
// exactly one name. A prompt with no value on the command line is refused
// and remembered, so that the run can say which parameter to pass and how.
#include "runner/THeadlessOptions.h"

#include <QDateTime>
#include <QSet>

class THeadlessAnswers {
public:
    explicit THeadlessAnswers(const THeadlessOptions& AOptions) : FOptions(AOptions) {}

    // The input dialog's answer for the prompt (a display name); false when
    // no -p value leads to it.
    bool AnswerText(const QString& Prompt, QString& Value);
    // The date dialog's answer for its caption ("Completati " and the display
    // name). False when no -p value leads to it, or the value is no date
    // (then InvalidDate() names it).
    bool AnswerDate(const QString& Caption, QDateTime& Value);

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
    QString FFailure;
    bool FMissing = false;
};
