#include "platform/printer/TPrinterPaper.h"

namespace {

// Index order is the order of the report engine's paper-size enumeration:
// Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement,
// Executive, A3, A4, A4Small, A5, B4, B5, Folio, Quarto, 10x14, 11x17, Note,
// Env9 to Env14, the fanfolds, ESheet, Custom.
constexpr int PaperCodes[QRPaperSizeCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13,  14,  15,  16,
    17, 18, 19, 20, 21, 22, 23, 39, 40, 41, 265, 263, 269, 375, 26, 256,
};

struct TPaperDims {
    int Code;
    double Width, Height; // millimetres, portrait
};

constexpr double In = 25.4;
// Sizes of the standard Windows paper codes that the table names.
constexpr TPaperDims PaperDims[] = {
    {1, 8.5 * In, 11 * In},     {2, 8.5 * In, 11 * In},     {3, 11 * In, 17 * In},     {4, 17 * In, 11 * In},
    {5, 8.5 * In, 14 * In},     {6, 5.5 * In, 8.5 * In},    {7, 7.25 * In, 10.5 * In}, {8, 297, 420},
    {9, 210, 297},              {10, 210, 297},             {11, 148, 210},            {12, 250, 353},
    {13, 182, 257},             {14, 8.5 * In, 13 * In},    {15, 215, 275},            {16, 10 * In, 14 * In},
    {17, 11 * In, 17 * In},     {18, 8.5 * In, 11 * In},    {19, 3.875 * In, 8.875 * In}, {20, 4.125 * In, 9.5 * In},
    {21, 4.5 * In, 10.375 * In}, {22, 4.75 * In, 11 * In},  {23, 5 * In, 11.5 * In},   {26, 34 * In, 44 * In},
    {39, 14.875 * In, 11 * In}, {40, 8.5 * In, 12 * In},    {41, 8.5 * In, 13 * In},   {263, 8.5 * In, 12 * In},
    {265, 210, 12 * In},        {269, 8.27 * In, 12 * In},  {375, 240, 12 * In},
};

} // namespace

int QRPaperSizeCode(int Index)
{
    return Index >= 0 && Index < QRPaperSizeCount ? PaperCodes[Index] : 0;
}

int QRPaperSizeIndexOfCode(int Code)
{
    for (int I = 0; I < QRPaperSizeCount; ++I)
        if (PaperCodes[I] == Code)
            return I;
    return 0;
}

bool PaperCodeSizeMM(int Code, double& WidthMM, double& HeightMM)
{
    for (const TPaperDims& D : PaperDims)
        if (D.Code == Code) {
            WidthMM = D.Width;
            HeightMM = D.Height;
            return true;
        }
    return false;
}
