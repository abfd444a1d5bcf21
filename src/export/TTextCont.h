#pragma once
// The text cell collector: gathers the positioned texts of one page into
// rows, and the texts of a row into cells from left to right.
//
// A row is represented by its first cell, which is always its leftmost; the
// row's vertical position is that cell's Y. A text joins the first row (in
// row order) whose Y differs from its own by at most 1.5, else it starts a
// new row at the end. Rows stay in the order in which they were started,
// never sorted by Y; the cells of a row stand in ascending X, a text level
// with a cell going after the first cell of the row but before any later
// cell of the same X.
//
// The collector owns every cell it holds: First() and the links of the cells
// are valid until the next Clear or the collector's destruction. Each Add
// finds its row through an index of the rows by Y (the earliest started of
// those within the tolerance, as walking the rows from the first finds it),
// then walks the cells of that row. A text at the very Y of the one added
// just before it, and right of it at the end of its row (the next cell of a
// printed line), goes there straight away: the search would find the same.
#include "export/TTextRec.h"

#include <memory>
#include <vector>

class TTextCont {
public:
    TTextCont() = default;
    TTextCont(const TTextCont&) = delete;
    TTextCont& operator=(const TTextCont&) = delete;

    // Files Text at (X, Y) as a cell.
    void Add(long double X, long double Y, const QString& Text);
    // First cell of the first row; nullptr when nothing is held. Walk the
    // rows through NextRow and the cells of a row through NextCell.
    TTextRec* First() const { return FFirst; }
    // Writes on every cell its row's kind: 0 when the row has one cell; 1
    // when it has more and the row before has one cell or there is none; 2
    // when both it and the row before have more than one.
    void Classify();
    // Forgets every cell; First() becomes nullptr. The cells' room is kept
    // for the next page (their texts until cells take new ones).
    void Clear();

private:
    TTextRec* FFirst = nullptr;
    // Storage of the cells: blocks that never move, so the links between
    // cells stay valid; FUsed cells of them are in use.
    static constexpr size_t BlockSize = 512;
    std::vector<std::unique_ptr<TTextRec[]>> FBlocks;
    size_t FUsed = 0;
    // The rows by Y: their first cells with the order in which the rows
    // were started (a new first cell takes over its row's entry).
    struct TRowEntry {
        long double Y;
        int Order;
        TTextRec* Row;
    };
    std::vector<TRowEntry> FRows; // ascending Y
    int FRowCount = 0;
    TTextRec* FLastRow = nullptr;
    // The last cell added and its Y; null when nothing is added since the last Clear.
    TTextRec* FAdded = nullptr;
    long double FAddedY = 0;
    TTextRec& NewCell();
    void IndexRow(TTextRec* Row, int Order);
    void AddToRow(TTextRec& Cell);
};
