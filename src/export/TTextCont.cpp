#include "export/TTextCont.h"

#include <cmath>

namespace {
// Texts whose Y differ by at most this (inclusive) share a row.
constexpr long double RowTolerance = 1.5L;
}

void TTextCont::Add(long double X, long double Y, const QString& Text)
{
    TTextRec& Cell = FCells.emplace_back();
    Cell.X = X;
    Cell.Y = Y;
    Cell.Text = Text;
    if (!FFirst) {
        FFirst = &Cell;
        return;
    }

    // The first row within the tolerance wins, even when a later one is closer.
    TTextRec* Row = FFirst;
    TTextRec* LastRow = nullptr;
    for (; Row; Row = Row->NextRow) {
        if (std::fabs(Row->Y - Y) <= RowTolerance)
            break;
        LastRow = Row;
    }

    if (!Row) {
        Cell.PrevRow = LastRow;
        LastRow->NextRow = &Cell;
        return;
    }

    if (X < Row->X) {
        // The new cell heads the row and takes over its place among the rows.
        Cell.NextRow = Row->NextRow;
        Cell.PrevRow = Row->PrevRow;
        if (Row->PrevRow)
            Row->PrevRow->NextRow = &Cell;
        else
            FFirst = &Cell;
        if (Row->NextRow)
            Row->NextRow->PrevRow = &Cell;
        Row->NextRow = nullptr;
        Row->PrevRow = nullptr;
        Cell.NextCell = Row;
        return;
    }

    // After the first cell, before the first later cell that is not left of it.
    TTextRec* Before = Row;
    while (Before->NextCell && Before->NextCell->X < X)
        Before = Before->NextCell;
    Cell.NextCell = Before->NextCell;
    Before->NextCell = &Cell;
}

void TTextCont::Classify()
{
    bool PrevIsTable = false;
    for (TTextRec* Row = FFirst; Row; Row = Row->NextRow) {
        const bool IsTable = Row->NextCell != nullptr;
        const quint8 Kind = !IsTable ? 0 : PrevIsTable ? 2 : 1;
        for (TTextRec* Cell = Row; Cell; Cell = Cell->NextCell)
            Cell->Kind = Kind;
        PrevIsTable = IsTable;
    }
}

void TTextCont::Clear()
{
    FFirst = nullptr;
    FCells.clear();
}
