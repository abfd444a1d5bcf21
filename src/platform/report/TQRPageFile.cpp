/*
 * Turns finished report pages into a compressed binary file and reads such a file back. Saving
 * writes a header (signature, version, title, font), then for each page a byte 1, the raw size and
 * the packed bytes, and at last a byte 0. Loading takes the same steps in the same order and
 * raises EReadError at the first value that does not fit. The stream carries no field names, so
 * each write and its read must change together, along with the minimum sizes given to
 * TReader::Count.
 */
#include "platform/report/TQRPageFile.h"

#include "platform/components/Exception.h"
#include "platform/components/TFileWriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// Listed as single characters, so there is no closing zero and sizeof gives exactly the 8 bytes
// written and compared.
const char Magic[8] = {'C', 'V', 'Q', 'R', 'P', 'A', 'G', 'E'};
// Pinned for writing and reading alike: how Qt streams strings and images depends on it, so
// another value could make existing files unreadable.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
// zlib does not expand data by more than about a thousand times; a page
// claiming more is damaged, and must not make us allocate for it.
constexpr qint64 MaxExpansion = 1100;

// Takes at least 24 bytes: 4 for the length of the name and five 32-bit numbers. DecodePage counts
// on that minimum.
void WriteFont(QDataStream& S, const TFont& F)
{
    S << F.Name << qint32(F.Size) << qint32(F.Color) << qint32(F.Style) << qint32(F.Charset) << qint32(F.Pitch);
}

void ReadFont(QDataStream& S, TFont& F)
{
    qint32 Size, Color, Style, Charset, Pitch;
    S >> F.Name >> Size >> Color >> Style >> Charset >> Pitch;
    F.Size = Size;
    F.Color = Color;
    F.Style = Style;
    F.Charset = Charset;
    F.Pitch = TFontPitch(Pitch);
}

void WritePen(QDataStream& S, const TPen& P) { S << qint32(P.Color) << qint32(P.Style) << qint32(P.Width) << qint32(P.Mode); }

// Reads through fixed 32-bit locals, so the file's layout does not depend on the types of TPen's
// fields. A pen takes 16 bytes.
void ReadPen(QDataStream& S, TPen& P)
{
    qint32 Color, Style, Width, Mode;
    S >> Color >> Style >> Width >> Mode;
    P.Color = Color;
    P.Style = TPenStyle(Style);
    P.Width = Width;
    P.Mode = Mode;
}

// The page as it shows: the empty texts that empty values leave for the
// export filters paint nothing and are not kept (nor are the whole texts
// kept for them). Nullopt when the page has no empty text.
std::optional<TQRPage> ShownPart(const TQRPage& P)
{
    const auto Empty = [](const TQRPageText& T) { return T.Text.isEmpty(); };
    if (std::none_of(P.Texts.begin(), P.Texts.end(), Empty))
        return std::nullopt;
    // Only texts are dropped, so the indexes of lines, rectangles and images in Order stay valid;
    // those of texts must be renumbered. With texts "A", "", "B", the entry for "B" goes from
    // index 2 to 1.
    TQRPage Shown = P;
    Shown.Texts.clear();
    Shown.Order.clear();
    for (const auto& [Kind, Index] : P.Order) {
        if (Kind != TQRPageItemKind::Text) {
            Shown.Order.append({Kind, Index});
        } else if (!Empty(P.Texts.at(Index))) {
            Shown.Order.append({Kind, int(Shown.Texts.size())});
            Shown.Texts.append(P.Texts.at(Index));
        }
    }
    return Shown;
}

// Writes each distinct font once, ahead of the texts, which then refer to it by its place in that
// table.
QByteArray EncodeShownPage(const TQRPage& P)
{
    QByteArray Data;
    QDataStream S(&Data, QIODevice::WriteOnly);
    S.setVersion(StreamVersion);
    S << P.PaperWidth << P.PaperHeight;
    QList<TFont> Fonts;
    QHash<QString, int> FontIndex;
    QList<quint16> TextFonts;
    TextFonts.reserve(P.Texts.size());
    for (const TQRPageText& T : P.Texts) {
        // The key holds every font field that WriteFont stores, so two fonts share an entry only
        // when their stored forms are equal. A further stored field must be added here too, or
        // texts would come back with another text's font.
        const QString Key = T.Font.Name + QLatin1Char('|') + QString::number(T.Font.Size) + QLatin1Char('|')
            + QString::number(T.Font.Color) + QLatin1Char('|') + QString::number(T.Font.Style) + QLatin1Char('|')
            + QString::number(T.Font.Charset) + QLatin1Char('|') + QString::number(int(T.Font.Pitch));
        auto It = FontIndex.constFind(Key);
        if (It == FontIndex.constEnd()) {
            It = FontIndex.insert(Key, int(Fonts.size()));
            Fonts.append(T.Font);
        }
        TextFonts.append(quint16(*It));
    }
    S << quint32(Fonts.size());
    for (const TFont& F : Fonts)
        WriteFont(S, F);
    S << quint32(P.Texts.size());
    for (qsizetype i = 0; i < P.Texts.size(); ++i) {
        const TQRPageText& T = P.Texts.at(i);
        S << T.Left << T.Top << T.Width << T.Height << T.Text << TextFonts.at(i) << qint32(T.Color)
          << qint32(T.BackColor) << quint8(T.Alignment) << quint8(T.Clip);
    }
    S << quint32(P.Lines.size());
    for (const TQRPageLine& L : P.Lines) {
        S << L.X1 << L.Y1 << L.X2 << L.Y2 << L.PenWidth;
        WritePen(S, L.Pen);
    }
    S << quint32(P.Rects.size());
    for (const TQRPageRect& R : P.Rects) {
        S << R.Left << R.Top << R.Width << R.Height << R.PenWidth;
        WritePen(S, R.Pen);
        S << qint32(R.Brush.Color) << qint32(R.Brush.Style) << quint8(R.Ellipse);
    }
    S << quint32(P.Images.size());
    for (const TQRPageImage& I : P.Images)
        S << I.Left << I.Top << I.Width << I.Height << I.Image;
    // Order comes last, so that the reader already knows the size of each list when it checks the
    // indexes.
    S << quint32(P.Order.size());
    for (const auto& [Kind, Index] : P.Order)
        S << quint8(Kind) << quint32(Index);
    return Data;
}

// Copies the page only when it has empty texts to leave out; otherwise P is encoded directly.
QByteArray EncodePage(const TQRPage& P)
{
    const std::optional<TQRPage> Shown = ShownPart(P);
    return EncodeShownPage(Shown ? *Shown : P);
}

// A stream over bytes in memory, with the checks shared by Load and DecodePage. Path is kept by
// reference and must outlive the reader. Data must stay declared before S, since members are built
// in that order and S reads from Data.
class TReader {
public:
    TReader(const QString& APath, const QByteArray& AData) : Path(APath), Data(AData), S(Data)
    {
        S.setVersion(StreamVersion);
    }
    [[noreturn]] void Damaged() const
    {
        throw EReadError(QStringLiteral("The page file '%1' is damaged").arg(Path));
    }
    // QDataStream keeps its first error, so one call after a run of reads covers them all.
    void Check() const
    {
        if (S.status() != QDataStream::Ok)
            Damaged();
    }
    // A count of items of at least MinSize bytes each that the rest of the data can hold.
    quint32 Count(qint64 MinSize)
    {
        quint32 N;
        S >> N;
        Check();
        // Multiplied in 64 bits, so a huge count cannot wrap round to a small one. For example,
        // 100 fonts of 24 bytes need 2400 bytes still unread. This bounds the loops and the
        // reserve calls that rely on the count.
        if (qint64(N) * MinSize > S.device()->bytesAvailable())
            Damaged();
        return N;
    }
    const QString& Path;
    QByteArray Data;
    QDataStream S;
};

TQRPage DecodePage(const QString& Path, const QByteArray& Data)
{
    TReader R(Path, Data);
    QDataStream& S = R.S;
    TQRPage P;
    S >> P.PaperWidth >> P.PaperHeight;
    QList<TFont> Fonts;
    for (quint32 i = 0, N = R.Count(24); i < N; ++i) {
        TFont F;
        ReadFont(S, F);
        Fonts.append(F);
    }
    R.Check();
    // The smallest text is 48 bytes: four doubles, an empty string's length, the font index, two
    // colours, and one byte each for alignment and clipping.
    const quint32 Texts = R.Count(32 + 4 + 2 + 8 + 2);
    P.Texts.reserve(Texts);
    for (quint32 i = 0; i < Texts; ++i) {
        TQRPageText T;
        quint16 Font;
        qint32 Color, Back;
        quint8 Align, Clip;
        S >> T.Left >> T.Top >> T.Width >> T.Height >> T.Text >> Font >> Color >> Back >> Align >> Clip;
        R.Check();
        // Must come before Fonts.at and the cast to TAlignment, which take the values as they are.
        if (Font >= Fonts.size() || Align > taCenter)
            R.Damaged();
        T.Font = Fonts.at(Font);
        T.Color = Color;
        T.BackColor = Back;
        T.Alignment = TAlignment(Align);
        T.Clip = Clip != 0;
        P.Texts.append(T);
    }
    // Five doubles and a pen, 56 bytes in all.
    const quint32 Lines = R.Count(40 + 16);
    P.Lines.reserve(Lines);
    for (quint32 i = 0; i < Lines; ++i) {
        TQRPageLine L;
        S >> L.X1 >> L.Y1 >> L.X2 >> L.Y2 >> L.PenWidth;
        ReadPen(S, L.Pen);
        P.Lines.append(L);
    }
    R.Check();
    // As for a line, plus 9 bytes: brush colour, brush style and the ellipse flag.
    const quint32 Rects = R.Count(40 + 16 + 9);
    for (quint32 i = 0; i < Rects; ++i) {
        TQRPageRect Rect;
        qint32 BrushColor, BrushStyle;
        quint8 Ellipse;
        S >> Rect.Left >> Rect.Top >> Rect.Width >> Rect.Height >> Rect.PenWidth;
        ReadPen(S, Rect.Pen);
        S >> BrushColor >> BrushStyle >> Ellipse;
        Rect.Brush.Color = BrushColor;
        Rect.Brush.Style = TBrushStyle(BrushStyle);
        Rect.Ellipse = Ellipse != 0;
        P.Rects.append(Rect);
    }
    R.Check();
    // Four doubles and at least 4 bytes for the image, which is what Qt streams for a null one.
    const quint32 Images = R.Count(32 + 4);
    for (quint32 i = 0; i < Images; ++i) {
        TQRPageImage I;
        S >> I.Left >> I.Top >> I.Width >> I.Height >> I.Image;
        R.Check();
        P.Images.append(I);
    }
    const quint32 Order = R.Count(5);
    P.Order.reserve(Order);
    for (quint32 i = 0; i < Order; ++i) {
        quint8 Kind;
        quint32 Index;
        S >> Kind >> Index;
        R.Check();
        // Stays -1 for a kind not in the enum, which the test below then refuses. With 3 lines, a
        // line index of 2 passes and 3 does not.
        qsizetype Size = -1;
        switch (TQRPageItemKind(Kind)) {
        case TQRPageItemKind::Text: Size = P.Texts.size(); break;
        case TQRPageItemKind::Line: Size = P.Lines.size(); break;
        case TQRPageItemKind::Rect: Size = P.Rects.size(); break;
        case TQRPageItemKind::Image: Size = P.Images.size(); break;
        }
        if (Size < 0 || qsizetype(Index) >= Size)
            R.Damaged();
        P.Order.append({TQRPageItemKind(Kind), int(Index)});
    }
    // Bytes left over mean that the counts and the data disagree.
    if (!S.atEnd())
        R.Damaged();
    return P;
}

// Each piece is streamed into memory and written in one checked write.
class TWriter {
public:
    explicit TWriter(const QString& APath) : File(APath) {}
    void Header(const QString& Title, const TFont& Font)
    {
        QByteArray Out;
        QDataStream S(&Out, QIODevice::WriteOnly);
        S.setVersion(StreamVersion);
        // Raw, without the length prefix that streaming a byte array would add, so that Load can
        // compare the first bytes of the file directly.
        S.writeRawData(Magic, sizeof Magic);
        S << TQRPageFile::Version << Title;
        WriteFont(S, Font);
        File.Write(Out);
    }
    void Page(const TQRPage& P)
    {
        const QByteArray Raw = EncodePage(P);
        QByteArray Out;
        QDataStream S(&Out, QIODevice::WriteOnly);
        S.setVersion(StreamVersion);
        // Level 1 is zlib's fastest. qCompress puts the raw size, big-endian, in front of its
        // output, so the size is stored twice and Load compares the two.
        S << quint8(1) << quint32(Raw.size()) << qCompress(Raw, 1);
        File.Write(Out);
    }
    // Must follow the last page: without the zero byte, Load runs past the end and reports damage.
    void Commit()
    {
        const char End = 0; // no page follows
        File.Write(&End, 1);
        File.Commit();
    }
    TFileWriter File;
};

} // namespace

void TQRPageFile::Save(const QString& Path, const QList<TQRPage>& Pages, const QString& Title, const TFont& Font)
{
    TWriter W(Path);
    W.Header(Title, Font);
    for (const TQRPage& P : Pages)
        W.Page(P);
    W.Commit();
}

// Holds one page at a time, so the length of a report does not add to the memory used here.
// Progress, when set, gets the number of pages written so far; if it returns false, even after the
// last page, EAbort leaves before Commit.
int TQRPageFile::Save(const QString& Path, TQRPageProducer& Producer, const std::function<bool(int)>& Progress)
{
    TWriter W(Path);
    W.Header(Producer.Title(), Producer.ReportFont());
    int Count = 0;
    TQRPage P;
    while (Producer.MakeNextPage(P)) {
        W.Page(P);
        ++Count;
        if (Progress && !Progress(Count))
            throw EAbort();
        P = TQRPage();
    }
    W.Commit();
    return Count;
}

TQRPageList TQRPageFile::Load(const QString& Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open '%1': %2").arg(Path, F.errorString()));
    const QByteArray All = F.readAll();
    // The size is tested first, so memcmp never reads beyond a shorter file.
    if (All.size() < qsizetype(sizeof Magic) || memcmp(All.constData(), Magic, sizeof Magic) != 0)
        throw EReadError(QStringLiteral("'%1' is not a page file").arg(Path));
    TReader R(Path, All);
    R.S.skipRawData(sizeof Magic);
    quint16 FileVersion;
    R.S >> FileVersion;
    R.Check();
    // Only higher versions are refused; lower ones are read with this same layout.
    if (FileVersion > Version)
        throw EReadError(QStringLiteral("The page file '%1' was written by a newer version").arg(Path));
    TQRPageList List;
    R.S >> List.ReportTitle;
    ReadFont(R.S, List.Font);
    R.Check();
    for (;;) {
        quint8 More;
        R.S >> More;
        R.Check();
        if (More == 0)
            break;
        if (More != 1)
            R.Damaged();
        quint32 RawSize;
        QByteArray Packed;
        R.S >> RawSize;
        R.Check();
        // Tested before anything is unpacked. With 1000 bytes left, a page may claim at most 1016
        // * 1100 = 1,117,600 bytes.
        if (qint64(RawSize) > (R.S.device()->bytesAvailable() + 16) * MaxExpansion)
            R.Damaged();
        R.S >> Packed;
        R.Check();
        // qUncompress allocates what the packed data's own size field says: check it first.
        if (Packed.size() < 4 || qFromBigEndian<quint32>(Packed.constData()) != RawSize)
            R.Damaged();
        // Gives an empty array when the data cannot be unpacked, which the size comparison then
        // catches.
        const QByteArray Raw = qUncompress(Packed);
        if (Raw.size() != qsizetype(RawSize))
            R.Damaged();
        List.Pages.append(DecodePage(Path, Raw));
    }
    if (!R.S.atEnd())
        R.Damaged();
    return List;
}
