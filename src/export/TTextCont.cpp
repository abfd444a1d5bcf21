#include "export/TTextCont.h"

#include <algorithm>
#include <cmath>

namespace {
// Texts whose Y differ by at most this (inclusive) share a row.
constexpr long double RowTolerance = 1.5L;
}

inline TTextRec& TTextCont::NewCell()
{
    if (FUsed == FBlocks.size() * BlockSize)
        FBlocks.push_back(std::make_unique<TTextRec[]>(BlockSize));
    // A cell used on an earlier page: its links and kind are set afresh
    // (its text is replaced by the caller).
    TTextRec& Cell = FBlocks[FUsed / BlockSize][FUsed % BlockSize];
    ++FUsed;
    Cell.Kind = 0;
    Cell.NextRow = Cell.PrevRow = Cell.NextCell = nullptr;
    return Cell;
}

void TTextCont::IndexRow(TTextRec* Row, int Order)
{
    // Rows mostly start below every other one: they go at the end.
    if (FRows.empty() || !(Row->Y < FRows.back().Y)) {
        FRows.push_back(TRowEntry{Row->Y, Order, Row});
        return;
    }
    const auto At = std::upper_bound(FRows.begin(), FRows.end(), Row->Y,
                                     [](long double Y, const TRowEntry& E) { return Y < E.Y; });
    FRows.insert(At, TRowEntry{Row->Y, Order, Row});
}

void TTextCont::Add(long double X, long double Y, const QString& Text)
{
    TTextRec& Cell = NewCell();
    Cell.X = X;
    Cell.Y = Y;
    Cell.Text = Text;
    if (FAdded && Y == FAddedY && !FAdded->NextCell && FAdded->X < X) {
        // The cells of a row stand in ascending X, so a cell right of the
        // row's last goes after it; and the row the search finds for this Y
        // is the one it found for the last cell (the rows changed only by
        // that cell, which left its row the first within the tolerance).
        FAdded->NextCell = &Cell;
        FAdded = &Cell;
        return;
    }
    AddToRow(Cell);
    FAdded = &Cell;
    FAddedY = Y;
}

void TTextCont::AddToRow(TTextRec& Cell)
{
    const long double X = Cell.X, Y = Cell.Y;
    if (!FFirst) {
        FFirst = FLastRow = &Cell;
        IndexRow(&Cell, FRowCount++);
        return;
    }

    // The first row within the tolerance wins, even when a later one is
    // closer: of the rows whose Y is near, the one started first. The
    // index is searched with a wider margin and every candidate is judged
    // by the tolerance itself, so rounding at the margin changes nothing.
    constexpr long double Margin = RowTolerance + 0.5L;
    TRowEntry* Match = nullptr;
    auto It = FRows.back().Y < Y - Margin
                ? FRows.end()
                : std::lower_bound(FRows.begin(), FRows.end(), Y - Margin,
                                   [](const TRowEntry& E, long double Low) { return E.Y < Low; });
    for (; It != FRows.end() && It->Y <= Y + Margin; ++It)
        if (std::fabs(It->Y - Y) <= RowTolerance && (!Match || It->Order < Match->Order))
            Match = &*It;

    if (!Match) {
        Cell.PrevRow = FLastRow;
        FLastRow->NextRow = &Cell;
        FLastRow = &Cell;
        IndexRow(&Cell, FRowCount++);
        return;
    }

    TTextRec* Row = Match->Row;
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
        else
            FLastRow = &Cell;
        Row->NextRow = nullptr;
        Row->PrevRow = nullptr;
        Cell.NextCell = Row;
        // The row's Y is now the new first cell's.
        const int Order = Match->Order;
        FRows.erase(FRows.begin() + (Match - FRows.data()));
        IndexRow(&Cell, Order);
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
    // The cells stay for the next page, each set afresh when it is used
    // again (a text is let go when the next one takes its place).
    FUsed = 0;
    FFirst = FLastRow = FAdded = nullptr;
    FRows.clear();
    FRowCount = 0;
}
