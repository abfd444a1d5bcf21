#include "runner/THeadlessAnswers.h"

#include "runner/ParamText.h"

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
        return true;
    }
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
    const QString Shown = Caption.startsWith(Prefix) ? Caption.mid(Prefix.size()) : Caption;
    QString Name, Text;
    if (!Find(Shown, Name, Text))
        return false;
    const QDateTime Date = ArgumentToDateTime(Text);
    if (!Date.isValid()) {
        FFailure = QStringLiteral("-p %1=%2: not a date (give dd/MM/yyyy or yyyy-MM-dd)").arg(Name, Text);
        FMissing = false;
        return false;
    }
    Value = Date;
    return true;
}

QStringList THeadlessAnswers::UnusedNames() const
{
    QStringList Names;
    for (const auto& P : FOptions.Params)
        if (!FUsed.contains(P.first) && !Names.contains(P.first))
            Names.append(P.first);
    return Names;
}
