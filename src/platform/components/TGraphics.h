#pragma once
// Plain graphics values shared by the report engine, the printer object, the
// export filters and the windows: colours, alignment, font, pen and brush.
// They hold data only (no device); painting code turns them into Qt objects.
#include <QString>
#include <QtGlobal>

// A colour as 0x00BBGGRR, as stored definitions write it (clBlack = 0,
// clWhite = 16777215); system colours have the high byte 0x80.
using TColor = qint32;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWindowText = qint32(0x80000008);
constexpr TColor clWindow = qint32(0x80000005);
constexpr TColor clBtnFace = qint32(0x8000000F);

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int; // or-ed TFontStyle bits

enum TFontPitch { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

enum TPenStyle { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

enum TBrushStyle { bsSolid = 0, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10;          // points
    TColor Color = clBlack;
    TFontStyles Style = 0;
    int Charset = 1;        // DEFAULT_CHARSET; 238 is EASTEUROPE_CHARSET
    TFontPitch Pitch = fpDefault;
    // Height in pixels at 96 dpi, negative for the character height, as stored
    // definitions write it (Arial 10 is -13). A height set through SetHeight
    // is kept as given while Size still corresponds to it, so a height with no
    // whole point size (-14) reads and writes back unchanged.
    int Height() const
    {
        if (HeightSet != 0 && SizeOfHeight(HeightSet) == Size)
            return HeightSet;
        return int(-((qint64(Size) * 96 + 36) / 72));
    }
    void SetHeight(int AHeight)
    {
        Size = SizeOfHeight(AHeight);
        HeightSet = AHeight;
    }
    static int SizeOfHeight(int AHeight)
    {
        const qint64 H = AHeight < 0 ? -qint64(AHeight) : qint64(AHeight);
        return int((H * 72 + 48) / 96);
    }
    int HeightSet = 0;      // the pixel height last set, 0 when Size alone decides
    bool operator==(const TFont& O) const
    {
        return Name == O.Name && Size == O.Size && Color == O.Color && Style == O.Style && Charset == O.Charset
            && Pitch == O.Pitch && Height() == O.Height();
    }
};

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1;          // pixels at 96 dpi
    int Mode = 4;           // pmCopy
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush&) const = default;
};
