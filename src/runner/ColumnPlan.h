#pragma once
// The column arithmetic of the runner's report body. Every column of a
// report is placed from the column lines of its header grid: a column starts
// 5 pixels right of its line and ends 5 pixels left of the next line; the
// last one ends 10 pixels short of the grid's width. Pixels are the report
// template's (96 per inch), relative to the band. Any stored value is
// taken: a sum beyond the range of an int is held to that range.
#include <QList>
#include <QStringList>

struct TColumnSpan {
    int Left = 0;  // pixels from the band's left edge
    int Width = 0; // pixels; negative when the column does not fit
};

// The left edge of each column, one entry per column line in line order: the
// line's position plus 5 (at most INT_MAX), as decimal text.
QStringList ColumnLeftsFromLines(const QList<int>& LinePositions);

// Left edge and width of column Index (0-based) of FieldCount columns.
// Raises Exception "List index out of bounds (n)" when ColumnLefts has no
// entry n that the column needs (fewer lines than fields), and
// EConvertError when an entry is not an integer.
TColumnSpan ColumnSpan(const QStringList& ColumnLefts, int Index, int FieldCount, int GridWidth);
