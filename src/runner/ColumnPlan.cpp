#include "runner/ColumnPlan.h"

#include "platform/components/Exception.h"

#include <limits>

namespace {

// Lines and widths come from stored definitions: any int may be there, and
// no sum of them may overflow. Sums are made in 64 bits and held to the
// range of an int.
int Clamped(qint64 Value)
{
    constexpr qint64 Lowest = std::numeric_limits<int>::min();
    constexpr qint64 Highest = std::numeric_limits<int>::max();
    return int(Value < Lowest ? Lowest : Value > Highest ? Highest : Value);
}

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

QStringList ColumnLeftsFromLines(const QList<int>& LinePositions)
{
    QStringList Lefts;
    Lefts.reserve(LinePositions.size());
    for (int Position : LinePositions)
        Lefts.append(QString::number(Clamped(qint64(Position) + 5)));
    return Lefts;
}

TColumnSpan ColumnSpan(const QStringList& ColumnLefts, int Index, int FieldCount, int GridWidth)
{
    TColumnSpan Span;
    Span.Left = LeftAt(ColumnLefts, Index);
    const int Right = Index < qint64(FieldCount) - 1 ? LeftAt(ColumnLefts, Index + 1) : GridWidth;
    Span.Width = Clamped(qint64(Right) - Span.Left - 10);
    return Span;
}
