#pragma once
// The TrueType side of the PDF writer: a font file cut down to the glyphs a
// document uses, and the few facts of a face its font descriptor states.
// Both read the tables of a QRawFont; a table that is missing or too short
// reads as zeros, never past its end.
#include <QByteArray>
#include <QRawFont>

#include <set>

// Tags and field offsets of the TrueType tables read or written here (byte
// offsets from the start of each table; all numbers big-endian).
namespace TrueType {

inline constexpr char HeadTag[] = "head";
inline constexpr char MaxpTag[] = "maxp";
inline constexpr char LocaTag[] = "loca";
inline constexpr char GlyfTag[] = "glyf";
inline constexpr char PostTag[] = "post";
// The tables a PDF reader wants besides head, loca and glyf, copied as they are.
inline constexpr const char* CopiedTags[] = {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep", "OS/2", "post"};

// head
inline constexpr int HeadChecksumAdjustment = 8; // uint32
inline constexpr int HeadXMin = 36;              // int16, font units
inline constexpr int HeadYMin = 38;
inline constexpr int HeadXMax = 40;
inline constexpr int HeadYMax = 42;
inline constexpr int HeadIndexToLocFormat = 50; // int16: 0 short offsets, 1 long
inline constexpr int HeadSize = 54;
inline constexpr quint32 ChecksumMagic = 0xB1B0AFBA; // the whole file's checksum plus the adjustment

// maxp
inline constexpr int MaxpNumGlyphs = 4; // uint16

// post
inline constexpr int PostItalicAngle = 4;  // Fixed 16.16: int16 then uint16
inline constexpr int PostIsFixedPitch = 12; // uint32, non-zero for a monospaced face

// glyf: a glyph's header, then for a composite glyph its components
inline constexpr int GlyfNumberOfContours = 0; // int16, negative for a composite glyph
inline constexpr int GlyfHeaderSize = 10;
inline constexpr int ComponentFlags = 0;      // uint16
inline constexpr int ComponentGlyphIndex = 2; // uint16
inline constexpr int ComponentHeaderSize = 4;
inline constexpr quint16 ArgsAreWords = 0x0001;       // two int16 arguments, else two bytes
inline constexpr quint16 HaveScale = 0x0008;          // one F2Dot14 scale follows
inline constexpr quint16 MoreComponents = 0x0020;
inline constexpr quint16 HaveXYScale = 0x0040;        // two F2Dot14 scales
inline constexpr quint16 HaveTwoByTwo = 0x0080;       // a 2x2 F2Dot14 matrix

// The file: the offset table, then one directory entry per table.
inline constexpr quint32 SfntVersion = 0x00010000;
inline constexpr int OffsetTableSize = 12;
inline constexpr int TableRecordSize = 16; // tag, checksum, offset, length

} // namespace TrueType

// What the font descriptor says of a face, in font units.
struct TQRFontFacts {
    qint16 XMin = 0, YMin = 0, XMax = 0, YMax = 0; // the bounding box of every glyph
    double ItalicAngle = 0;                        // degrees, counter-clockwise from vertical
    bool FixedPitch = false;
};

TQRFontFacts QRFontFacts(const QRawFont& Raw);

// A TrueType file of the tables a PDF reader needs, with the outlines of the
// glyphs not in Glyphs emptied (glyph 0 and the parts of composite glyphs are
// kept too): glyph numbers stay as they are, so that a content stream's codes
// are the font's glyph indexes (Identity). The loca table is always written
// with long offsets.
QByteArray QRFontSubset(const QRawFont& Raw, const std::set<quint32>& Glyphs);
