#include "runner/ColumnPlan.h"

#include "platform/components/Exception.h"

QStringList ColumnLeftsFromLines(const QList<int>& LinePositions)
{
    QStringList Lefts;
    Lefts.reserve(LinePositions.size());
    for (int Position : LinePositions)
        Lefts.append(QString::number(Position + 5));
    return Lefts;
}

namespace {

int LeftAt(const QStringList& ColumnLefts, int Index)
{
    if (Index < 0 || Index >= ColumnLefts.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(Index));
    bool Ok = false;
    const int Value = ColumnLefts.at(Index).trimmed().toInt(&Ok);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ColumnLefts.at(Index)));
    return Value;
}

} // namespace

TColumnSpan ColumnSpan(const QStringList& ColumnLefts, int Index, int FieldCount, int GridWidth)
{
    TColumnSpan Span;
    Span.Left = LeftAt(ColumnLefts, Index);
    const int Right = Index < FieldCount - 1 ? LeftAt(ColumnLefts, Index + 1) : GridWidth;
    Span.Width = Right - Span.Left - 10;
    return Span;
}
