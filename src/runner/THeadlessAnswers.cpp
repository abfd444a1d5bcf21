/*
 * Looks up each prompt among the -p values and remembers the outcome, so that a failure can be
 * explained later. Text and date prompts both go through Find, which records either the answered
 * name and value or a failure message. AnswerRefused works from that record, so it has to be
 * called before the next prompt or ForgetAnswer replaces or clears it.
 */
#include "runner/THeadlessAnswers.h"

#include "runner/ParamText.h"

#include "platform/report/TFormatSettings.h"

bool THeadlessAnswers::Find(const QString& Shown, QString& Name, QString& Value)
{
    bool Found = false;
    for (const auto& P : FOptions.Params)
        if (DisplayName(P.first) == Shown) {
            Name = P.first;
            Value = P.second; // the last one given wins
            Found = true;
        }
    if (Found) {
        FUsed.insert(Name);
        FAnswered = Name;
        FAnsweredValue = Value;
        return true;
    }
    // Without this, a later refusal would be blamed on an earlier answer.
    FAnswered.clear();
    // Underscores are shown as blanks; tell the name as the definition has
    // it most likely (blanks back to underscores).
    Name = Shown;
    Name.replace(QLatin1Char(' '), QLatin1Char('_'));
    FFailure = QStringLiteral("the report's parameter %1 has no value: pass it as -p %1=VALUE").arg(Name);
    FMissing = true;
    return false;
}

bool THeadlessAnswers::AnswerText(const QString& Prompt, QString& Value)
{
    QString Name;
    return Find(Prompt, Name, Value);
}

bool THeadlessAnswers::AnswerDate(const QString& Caption, QDateTime& Value)
{
    const QString Prefix = QStringLiteral("Completati ");
    // A caption without the prefix is looked up whole.
    const QString Shown = Caption.startsWith(Prefix) ? Caption.mid(Prefix.size()) : Caption;
    QString Name, Text;
    if (!Find(Shown, Name, Text))
        return false;
    Value = ArgumentToDateTime(Text);
    return true;
}

void THeadlessAnswers::AnswerRefused(TFieldType AType)
{
    if (FAnswered.isEmpty())
        return;
    QString Form;
    switch (AType) {
    case ftSmallint:
    case ftInteger: Form = QStringLiteral("not an integer"); break;
    case ftFloat:
        Form = QStringLiteral("not a number (give it with '%1' before the decimals)").arg(FormatSettings().DecimalSeparator);
        break;
    case ftBoolean: Form = QStringLiteral("not a boolean (give True/False, Da/Nu or 1/0)"); break;
    case ftDate: Form = QStringLiteral("not a date (give dd/MM/yyyy or yyyy-MM-dd)"); break;
    default: Form = QStringLiteral("not a value the report can take"); break;
    }
    // The three texts are filled in by one call, so a "%3" inside the user's value stays as typed.
    FFailure = QStringLiteral("-p %1=%2: %3").arg(FAnswered, FAnsweredValue, Form);
    // A value was given, only unusable; the run then reports Failure() instead of listing
    // parameters without a value.
    FMissing = false;
    FAnswered.clear();
}

QStringList THeadlessAnswers::UnusedNames() const
{
    QStringList Names;
    // A name given twice is listed once.
    for (const auto& P : FOptions.Params)
        if (!FUsed.contains(P.first) && !Names.contains(P.first))
            Names.append(P.first);
    return Names;
}
