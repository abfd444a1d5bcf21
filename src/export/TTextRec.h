#pragma once
// One cell of the text cell collector (TTextCont): a text with its position
// in the export filter's column and line units. The collector that made a
// cell owns it; the three links point into the same collector and are only
// valid until its next Clear.
#include <QString>
#include <QtGlobal>

struct TTextRec {
    long double X = 0;            // column units of the filter (text width units × 1.5)
    long double Y = 0;            // line units of the filter (report font heights)
    QString Text;                 // as received
    quint8 Kind = 0;              // row kind set by Classify: 0 lone line, 1 first table row, 2 further table row
    TTextRec* NextRow = nullptr;  // on a row's first cell: first cell of the next row
    TTextRec* PrevRow = nullptr;  // on a row's first cell: first cell of the previous row
    TTextRec* NextCell = nullptr; // next cell to the right in the same row
};
