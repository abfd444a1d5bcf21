/*
 * Builds a smaller TrueType file that holds outlines only for the glyphs asked for and the parts
 * they need, and reads a few metrics of a face. QRFontSubset first completes the glyph set, then
 * writes new glyf and loca tables, adapts head, copies the other tables and joins them behind a
 * sorted directory. Glyph numbers do not change, since a dropped glyph keeps its loca entry with
 * no bytes. The checksum of the whole file is filled in last because it covers everything else.
 */
#include "platform/reportout/TQRFontSubset.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <vector>

using namespace TrueType;

namespace {

// Reading past the end gives 0, so a missing or short table reads as zeros; without maxp, for
// instance, the face counts no glyphs.
quint16 U16(const QByteArray& T, int At)
{
    return At + 2 <= T.size() ? qFromBigEndian<quint16>(T.constData() + At) : 0;
}

void PutU16(QByteArray& B, quint16 V)
{
    char Buf[2];
    qToBigEndian(V, Buf);
    B.append(Buf, 2);
}

void PutU32(QByteArray& B, quint32 V)
{
    char Buf[4];
    qToBigEndian(V, Buf);
    B.append(Buf, 4);
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow. Missing bytes of the last
// word count as zero, so padding does not change the sum: 00 00 00 01 02 gives 1 + 0x02000000 =
// 0x02000001.
quint32 TableChecksum(const QByteArray& T)
{
    quint32 Sum = 0;
    const int N = int(T.size());
    for (int I = 0; I < N; I += 4) {
        quint32 V = 0;
        for (int K = 0; K < 4; ++K)
            V = (V << 8) | quint8(I + K < N ? T[I + K] : 0);
        Sum += V;
    }
    return Sum;
}

// The glyf and loca tables of a face, read by glyph.
class TGlyphTable {
public:
    explicit TGlyphTable(const QRawFont& Raw)
        : FLoca(Raw.fontTable(LocaTag)), FGlyf(Raw.fontTable(GlyfTag)),
          FLongLoca(U16(Raw.fontTable(HeadTag), HeadIndexToLocFormat) == 1),
          FNumGlyphs(U16(Raw.fontTable(MaxpTag), MaxpNumGlyphs))
    {
    }

    int NumGlyphs() const { return FNumGlyphs; }

    // The bytes of glyph G in glyf, clamped to the table: empty for a glyph
    // the face does not have.
    void Range(quint32 G, quint32& Start, quint32& End) const
    {
        if (int(G) >= FNumGlyphs) {
            Start = End = 0;
            return;
        }
        // A glyph ends where the next one starts, so loca has one entry more than there are
        // glyphs. Long entries are byte offsets, short ones half of that: a stored 50 means byte
        // 100.
        if (FLongLoca) {
            Start = qFromBigEndian<quint32>(FLoca.constData() + G * 4);
            End = qFromBigEndian<quint32>(FLoca.constData() + G * 4 + 4);
        } else {
            Start = U16(FLoca, int(G * 2)) * 2u;
            End = U16(FLoca, int(G * 2 + 2)) * 2u;
        }
        End = std::min<quint32>(End, quint32(FGlyf.size()));
        // Start is held to the clamped End, so the unsigned End - Start cannot wrap.
        Start = std::min(Start, End);
    }

    // Adds to Keep the glyphs a composite glyph G is made of, and returns them.
    std::vector<quint32> Components(quint32 G, std::set<quint32>& Keep) const
    {
        std::vector<quint32> Added;
        quint32 S = 0, E = 0;
        Range(G, S, E);
        // A negative contour count marks a composite glyph; simple and empty glyphs have no parts.
        if (E - S < GlyfHeaderSize || qint16(U16(FGlyf, int(S) + GlyfNumberOfContours)) >= 0)
            return Added;
        int At = int(S) + GlyfHeaderSize;
        for (;;) {
            const quint16 Flags = U16(FGlyf, At + ComponentFlags);
            const quint16 Component = U16(FGlyf, At + ComponentGlyphIndex);
            // Only a glyph new to Keep is returned, so shared parts are followed once and a
            // circular reference cannot loop forever.
            if (Keep.insert(Component).second)
                Added.push_back(Component);
            // Component records vary in length: two arguments as words or bytes, then 2, 4 or 8
            // bytes of scale as the flags tell. A wrong step would read the next record from the
            // middle of this one.
            At += ComponentHeaderSize + ((Flags & ArgsAreWords) ? 4 : 2);
            if (Flags & HaveScale)
                At += 2;
            else if (Flags & HaveXYScale)
                At += 4;
            else if (Flags & HaveTwoByTwo)
                At += 8;
            // The end of the glyph also stops the walk, in case the last flags still announce
            // more.
            if (!(Flags & MoreComponents) || At >= int(E))
                break;
        }
        return Added;
    }

    const QByteArray& Glyf() const { return FGlyf; }

private:
    QByteArray FLoca;
    QByteArray FGlyf;
    bool FLongLoca;
    int FNumGlyphs;
};

// The offset table and the table directory of a file of N tables.
void PutOffsetTable(QByteArray& Out, int N)
{
    // Pow becomes the largest power of two not above N. For 10 tables it is 8 and Log is 3, which
    // with 16-byte records gives 128, 3 and 32.
    int Pow = 1, Log = 0;
    while (Pow * 2 <= N) {
        Pow *= 2;
        ++Log;
    }
    PutU32(Out, SfntVersion);
    PutU16(Out, quint16(N));
    PutU16(Out, quint16(Pow * TableRecordSize)); // searchRange
    PutU16(Out, quint16(Log));                   // entrySelector
    PutU16(Out, quint16(N * TableRecordSize - Pow * TableRecordSize)); // rangeShift
}

} // namespace

TQRFontFacts QRFontFacts(const QRawFont& Raw)
{
    const QByteArray Head = Raw.fontTable(HeadTag);
    const QByteArray Post = Raw.fontTable(PostTag);
    TQRFontFacts F;
    F.XMin = qint16(U16(Head, HeadXMin));
    F.YMin = qint16(U16(Head, HeadYMin));
    F.XMax = qint16(U16(Head, HeadXMax));
    F.YMax = qint16(U16(Head, HeadYMax));
    // The angle is 16.16 fixed point with the sign in the upper half: -12.5 is stored as -13 and
    // 0x8000, thus -13 + 0.5.
    F.ItalicAngle = Post.size() >= PostItalicAngle + 4
                        ? qint16(U16(Post, PostItalicAngle)) + U16(Post, PostItalicAngle + 2) / 65536.0
                        : 0;
    F.FixedPitch = Post.size() >= PostIsFixedPitch + 4 &&
                   qFromBigEndian<quint32>(Post.constData() + PostIsFixedPitch) != 0;
    return F;
}

QByteArray QRFontSubset(const QRawFont& Raw, const std::set<quint32>& Glyphs)
{
    const TGlyphTable Table(Raw);
    std::set<quint32> Keep(Glyphs);
    Keep.insert(0); // .notdef
    // Composite glyphs are made of others: keep those too.
    std::vector<quint32> Todo(Keep.begin(), Keep.end());
    // Parts can be composite themselves, so each newly found glyph is searched in turn until none
    // is added.
    while (!Todo.empty()) {
        const quint32 G = Todo.back();
        Todo.pop_back();
        for (quint32 C : Table.Components(G, Keep))
            Todo.push_back(C);
    }

    const int NumGlyphs = Table.NumGlyphs();
    QByteArray NewGlyf, NewLoca;
    NewLoca.reserve((NumGlyphs + 1) * 4);
    for (int G = 0; G < NumGlyphs; ++G) {
        // Written for dropped glyphs too, which then start where the next glyph starts. If glyphs
        // 0 and 2 of three are kept, with 10 and 6 bytes, the offsets are 0, 12, 12 and the
        // closing 20.
        PutU32(NewLoca, quint32(NewGlyf.size()));
        if (Keep.count(quint32(G))) {
            quint32 S = 0, E = 0;
            Table.Range(quint32(G), S, E);
            NewGlyf.append(Table.Glyf().constData() + S, E - S);
            while (NewGlyf.size() % 4)
                NewGlyf.append('\0');
        }
    }
    PutU32(NewLoca, quint32(NewGlyf.size()));
    QByteArray NewHead = Raw.fontTable(HeadTag);
    if (NewHead.size() >= HeadSize) {
        // The new loca has 4-byte offsets whatever the face used, and head must say so.
        NewHead[HeadIndexToLocFormat] = 0;
        NewHead[HeadIndexToLocFormat + 1] = 1; // long loca
        // The adjustment field has to be zero while the checksums of head and of the file are
        // taken.
        std::fill(NewHead.begin() + HeadChecksumAdjustment, NewHead.begin() + HeadChecksumAdjustment + 4, '\0');
    }

    // By tag: the directory is sorted.
    std::map<QByteArray, QByteArray> Tables;
    Tables[HeadTag] = NewHead;
    Tables[LocaTag] = NewLoca;
    Tables[GlyfTag] = NewGlyf;
    for (const char* Tag : CopiedTags) {
        const QByteArray T = Raw.fontTable(Tag);
        if (!T.isEmpty())
            Tables[Tag] = T;
    }
    // Tables the face lacks were left out, so the count is final here; the directory's size and
    // the first table's offset depend on it.
    const int N = int(Tables.size());
    QByteArray Out;
    PutOffsetTable(Out, N);
    quint32 At = OffsetTableSize + TableRecordSize * N;
    int HeadAt = -1;
    for (const auto& [Tag, Data] : Tables) {
        Out.append(Tag);
        PutU32(Out, TableChecksum(Data));
        if (Tag == HeadTag)
            HeadAt = int(At);
        PutU32(Out, At);
        PutU32(Out, quint32(Data.size()));
        // Offsets advance by the padded size, 12 for a table of 10 bytes, while the directory
        // records the true length. The loop below must pad alike and keep the same order.
        At += (quint32(Data.size()) + 3) & ~3u;
    }
    for (const auto& [Tag, Data] : Tables) {
        Out.append(Data);
        while (Out.size() % 4)
            Out.append('\0');
    }
    // Patched in place, this makes the whole file add up to ChecksumMagic. The directory keeps the
    // head checksum taken with the field at zero.
    if (HeadAt >= 0 && NewHead.size() >= HeadChecksumAdjustment + 4)
        qToBigEndian(quint32(ChecksumMagic - TableChecksum(Out)), Out.data() + HeadAt + HeadChecksumAdjustment);
    return Out;
}
