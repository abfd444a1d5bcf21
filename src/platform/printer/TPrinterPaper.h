#pragma once
// The report engine's paper-size index (0 to 32) and the Windows paper code
// (the settings block's paper field) each index stands for, with the
// physical size of the standard papers.
#include <QtGlobal>

// Number of paper-size indexes: Default (0) to Custom (32).
constexpr int QRPaperSizeCount = 33;

// The paper code of a paper-size index; 0 for an index out of range.
int QRPaperSizeCode(int Index);
// The first index whose code is Code; 0 (Default) when none is.
int QRPaperSizeIndexOfCode(int Code);

// Portrait width and height in millimetres of a paper code; false when the
// code is no standard paper (0 Default, 256 Custom, unknown codes).
bool PaperCodeSizeMM(int Code, double& WidthMM, double& HeightMM);
