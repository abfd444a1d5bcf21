// A PDF writer of our own. QPdfWriter spends most of its time compressing
// verbose content streams at the default zlib level and positioning each
// glyph on its own, and shapes every string anew. Here each code point of a
// font is turned into its glyph code and advance once, in a table that does
// not grow with the document, and a text is drawn with one Tm and one Tj.
#include "platform/reportout/TQRPdfWriter.h"

#include "platform/components/Exception.h"
#include "platform/components/TBoundedQueue.h"
#include "platform/components/TFileWriter.h"
#include "platform/reportout/TQRFontSubset.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPainterFonts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QRawFont>
#include <QSet>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <set>

namespace {

// Tenths of a millimetre to points.
constexpr double PtPerTenthMM = 72.0 / 254.0;

// Bytes appended with one check for room and nothing else: a content
// stream is made of millions of short pieces. Kept from page to page, so
// that its room is allocated once.
class TPdfBytes {
public:
    void Clear() { FSize = 0; }
    const char* Data() const { return FData.get(); }
    size_t Size() const { return FSize; }
    // Room for N more bytes at End, to be taken by Added.
    char* End(size_t N)
    {
        if (FSize + N > FCapacity)
            Grow(FSize + N);
        return FData.get() + FSize;
    }
    void Added(size_t N) { FSize += N; }
    void Append(const char* S, size_t N)
    {
        std::memcpy(End(N), S, N);
        FSize += N;
    }
    void Append(QByteArrayView S) { Append(S.data(), size_t(S.size())); }
    void Append(char Ch) { *End(1) = Ch; ++FSize; }

private:
    void Grow(size_t Need)
    {
        const size_t Capacity = std::max(Need, FCapacity * 2);
        auto Data = std::make_unique_for_overwrite<char[]>(Capacity);
        if (FSize)
            std::memcpy(Data.get(), FData.get(), FSize);
        FData = std::move(Data);
        FCapacity = Capacity;
    }
    std::unique_ptr<char[]> FData;
    size_t FSize = 0, FCapacity = 0;
};

// Two decimals are a hundredth of a tenth of a millimetre: far below what
// any device shows. Written by hand: QByteArray::number is the hot spot of
// a content stream otherwise. Buf holds at least 24 bytes; gives the length.
int FormatNum(char* Buf, double V)
{
    // Rounded half away from zero, as llround does, without the call.
    const double X = V * 100;
    long long N;
    if (std::fabs(X) < 1e15) {
        N = static_cast<long long>(X);
        const double Rest = X - double(N);
        if (Rest >= 0.5)
            ++N;
        else if (Rest <= -0.5)
            --N;
    } else {
        N = std::llround(X);
    }
    char* P = Buf;
    if (N < 0) {
        *P++ = '-';
        N = -N;
    }
    char Digits[20];
    int I = 0;
    const int Frac = int(N % 100);
    long long T = N / 100;
    do {
        Digits[I++] = char('0' + T % 10);
        T /= 10;
    } while (T);
    while (I)
        *P++ = Digits[--I];
    if (Frac) {
        *P++ = '.';
        *P++ = char('0' + Frac / 10);
        if (Frac % 10)
            *P++ = char('0' + Frac % 10);
    }
    return int(P - Buf);
}

void AppendNum(TPdfBytes& Out, double V)
{
    Out.Added(size_t(FormatNum(Out.End(24), V)));
}

void AppendColor(TPdfBytes& Out, TColor C, const char* Op)
{
    const QColor Q = TQRPainter::Color(C); // system colours as the painter shows them
    AppendNum(Out, Q.red() / 255.0);
    Out.Append(' ');
    AppendNum(Out, Q.green() / 255.0);
    Out.Append(' ');
    AppendNum(Out, Q.blue() / 255.0);
    Out.Append(' ');
    Out.Append(Op);
    Out.Append('\n');
}

QByteArray PdfString(const QString& S)
{
    QByteArray Out("<FEFF");
    for (QChar C : S)
        Out.append(QByteArray::number(C.unicode() | 0x10000, 16).mid(1).toUpper());
    Out.append('>');
    return Out;
}

// One face in one style, with the glyphs used so far.
struct TPdfFont {
    QRawFont Raw;           // at a pixel size of unitsPerEm: advances come in font units
    double UnitsPerEm = 2048;
    double Ascent = 0;      // font units
    double Descent = 0;     // font units, positive
    QByteArray ResName;     // "F1"
    int ObjNo = 0;          // the Type0 font object, written at Finish
    // What a code point is drawn with: its glyph, the glyph's advance and
    // its code in the content stream, found once per code point.
    struct TGlyph {
        int Advance = 0;    // font units
        char Hex[4];        // the glyph code, four hex digits
        bool Known = false;
    };
    static constexpr int BlockBits = 8, BlockMask = (1 << BlockBits) - 1;
    std::vector<std::unique_ptr<TGlyph[]>> Blocks = std::vector<std::unique_ptr<TGlyph[]>>((0x10FFFF >> BlockBits) + 1);
    std::map<quint32, QString> Used; // glyph -> the text it stands for
    QHash<quint32, int> Advance;     // glyph -> advance in font units

    const TGlyph& Glyph(char32_t Cp)
    {
        const TGlyph* Block = Blocks[Cp >> BlockBits].get();
        if (Block && Block[Cp & BlockMask].Known)
            return Block[Cp & BlockMask];
        return NewGlyph(Cp);
    }

    const TGlyph& NewGlyph(char32_t Cp);

    // The glyphs of Text into Glyphs, code point by code point; gives their
    // width in font units.
    double Glyphs(const QString& Text, std::vector<const TGlyph*>& Out)
    {
        Out.clear();
        double Width = 0;
        for (QChar Ch : Text) {
            if (Ch.isSurrogate()) {
                // Pairs and strays as toUcs4 reads them (a stray is U+FFFD).
                Out.clear();
                Width = 0;
                for (uint Cp : Text.toUcs4()) {
                    Out.push_back(&Glyph(Cp));
                    Width += Out.back()->Advance;
                }
                return Width;
            }
            Out.push_back(&Glyph(Ch.unicode()));
            Width += Out.back()->Advance;
        }
        return Width;
    }
};

const TPdfFont::TGlyph& TPdfFont::NewGlyph(char32_t Cp)
{
    std::unique_ptr<TGlyph[]>& Block = Blocks[Cp >> BlockBits];
    if (!Block)
        Block = std::make_unique<TGlyph[]>(1 << BlockBits);
    TGlyph& G = Block[Cp & BlockMask];
    const QString One = QString::fromUcs4(&Cp, 1);
    quint32 Index = 0;
    int NumGlyphs = 1;
    Raw.glyphIndexesForChars(One.constData(), int(One.size()), &Index, &NumGlyphs);
    if (NumGlyphs != 1)
        Index = 0;
    auto A = Advance.constFind(Index);
    if (A == Advance.constEnd()) {
        QPointF Adv;
        Raw.advancesForGlyphIndexes(&Index, &Adv, 1, QRawFont::UseDesignMetrics);
        A = Advance.insert(Index, int(std::lround(Adv.x())));
    }
    G.Advance = *A;
    if (!Used.count(Index))
        Used[Index] = One;
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int I = 0; I < 4; ++I)
        G.Hex[I] = Digits[(Index >> (12 - 4 * I)) & 0xF];
    G.Known = true;
    return G;
}

} // namespace

class TQRPdfWriterPrivate {
public:
    TFileWriter File; // opened by the constructor
    QString Title;
    QDateTime Created = QDateTime::currentDateTime();
    bool Compress = true;
    qint64 Offset = 0;
    QList<qint64> Offsets; // by object number - 1; -1 while reserved
    QList<int> PageObjs;
    std::vector<std::unique_ptr<TPdfFont>> Fonts;
    QHash<QString, TPdfFont*> FontsByKey;
    // The report fonts drawn so far, by name and style: a page asks for
    // its fonts thousands of times.
    struct TFontUse {
        QString Name;
        bool Bold, Italic;
        TPdfFont* Font;
    };
    std::vector<TFontUse> FontUses;
    TPdfBytes Out;      // output not yet written to File
    TPdfBytes Stream;   // the content stream of the page being written
    TPdfBytes Packed;   // what Deflate gives
    z_stream Z{};
    bool ZOpen = false;
    QHash<qint64, QPair<QByteArray, int>> Images; // image cache key -> resource name, object
    static constexpr int PagesObj = 2, ResourcesObj = 3, InfoObj = 4;

    // While pages are added, their objects are deflated and written on a
    // thread of their own, in the order they are given, while the next page
    // is made. Object numbers are given out here (Objects); an object's
    // offset is set where its bytes are written. Out, Offset, Offsets, File,
    // Z and Packed are the writing thread's while it runs.
    struct TJob {
        int No = 0;
        QByteArray Dict;  // a stream's dictionary
        QByteArray Body;  // an object's body, or a stream's data
        bool Stream = false;
        bool Deflated = false;
    };
    int Objects = 0;
    static constexpr size_t JobsTakenTogether = 4;
    TBoundedQueue<TJob> Jobs{8};
    std::exception_ptr Failure; // the writing thread's, set before Jobs is closed
    std::jthread Writer;        // while pages are added

    explicit TQRPdfWriterPrivate(const QString& FileName) : File(FileName) {}
    ~TQRPdfWriterPrivate()
    {
        if (Writer.joinable()) {
            Writer.request_stop();
            Writer.join();
        }
        if (ZOpen)
            deflateEnd(&Z);
    }
    TQRPdfWriterPrivate(const TQRPdfWriterPrivate&) = delete;
    TQRPdfWriterPrivate& operator=(const TQRPdfWriterPrivate&) = delete;

    int Reserve() { return ++Objects; }

    void StartWriter()
    {
        if (Writer.joinable())
            return;
        Writer = std::jthread([this](std::stop_token Stop) {
            try {
                // A few at a time: the threads do not switch for every object.
                for (;;) {
                    std::deque<TJob> Taken = Jobs.PopAll(Stop, JobsTakenTogether);
                    if (Taken.empty())
                        break;
                    for (const TJob& Job : Taken) {
                        if (Stop.stop_requested())
                            return;
                        if (Job.Stream)
                            PutStream(Job.No, Job.Dict, Job.Body, Job.Deflated);
                        else
                            PutObj(Job.No, Job.Body);
                    }
                }
            } catch (...) {
                Failure = std::current_exception();
                Jobs.Close(); // seen by the next Queue
            }
        });
    }
    // Waits for what was given to the writing thread to be written; raises
    // its failure.
    void StopWriter()
    {
        if (Writer.joinable()) {
            Jobs.Close();
            Writer.join();
        }
        if (Failure)
            std::rethrow_exception(Failure);
    }
    void Queue(TJob&& Job)
    {
        if (!Jobs.Push(std::move(Job)))
            std::rethrow_exception(Failure);
    }
    // Output is gathered and written to the file in large pieces.
    static constexpr size_t FlushAt = 1 << 20;
    void Write(QByteArrayView Data)
    {
        Out.Append(Data);
        Offset += Data.size();
        if (Out.Size() >= FlushAt)
            Flush();
    }
    void Flush()
    {
        File.Write(Out.Data(), qint64(Out.Size()));
        Out.Clear();
    }
    void BeginObj(int No)
    {
        while (Offsets.size() < No)
            Offsets.append(-1);
        Offsets[No - 1] = Offset;
        Write(QByteArray::number(No) + " 0 obj\n");
    }
    // An object, or a stream object, written now where no writing thread
    // runs, else queued for it.
    void WriteObj(int No, const QByteArray& Body)
    {
        if (Writer.joinable())
            Queue({No, {}, Body, false, false});
        else
            PutObj(No, Body);
    }
    void WriteStream(int No, const QByteArray& Dict, QByteArrayView Data, bool Deflated)
    {
        if (Writer.joinable())
            Queue({No, Dict, Data.toByteArray(), true, Deflated});
        else
            PutStream(No, Dict, Data, Deflated);
    }
    void PutObj(int No, const QByteArray& Body)
    {
        BeginObj(No);
        Write(Body);
        Write("\nendobj\n");
    }
    void PutStream(int No, const QByteArray& Dict, QByteArrayView Data, bool Deflated)
    {
        const bool Flate = Deflated && Compress;
        const QByteArrayView Body = Flate ? Deflate(Data) : Data;
        BeginObj(No);
        Write("<< " + Dict + (Flate ? " /Filter /FlateDecode" : "") + " /Length " +
              QByteArray::number(Body.size()) + " >>\nstream\n");
        Write(Body);
        Write("\nendstream\nendobj\n");
    }
    // A zlib stream of Data at level 1, as FlateDecode reads it; valid until the next call.
    QByteArrayView Deflate(QByteArrayView Data)
    {
        if (Data.isEmpty())
            return {}; // an empty stream stays empty
        if (!ZOpen) {
            if (deflateInit2(&Z, 1, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw std::bad_alloc();
            ZOpen = true;
        } else {
            deflateReset(&Z);
        }
        Packed.Clear();
        Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
        Z.avail_in = uInt(Data.size());
        size_t Room = deflateBound(&Z, uLong(Data.size()));
        int Result;
        do {
            Z.next_out = reinterpret_cast<Bytef*>(Packed.End(Room));
            Z.avail_out = uInt(Room);
            Result = deflate(&Z, Z_FINISH);
            Packed.Added(Room - Z.avail_out);
        } while (Result == Z_OK || (Result == Z_BUF_ERROR && Z.avail_out == 0));
        if (Result != Z_STREAM_END)
            throw std::bad_alloc();
        return QByteArrayView(Packed.Data(), qsizetype(Packed.Size()));
    }

    TPdfFont* Font(const TFont& F)
    {
        const bool Bold = F.Style & fsBold, Italic = F.Style & fsItalic;
        for (const TFontUse& U : FontUses)
            if (U.Bold == Bold && U.Italic == Italic && U.Name == F.Name)
                return U.Font;
        TPdfFont* Found = MakeFont(F.Name, Bold, Italic);
        FontUses.push_back({F.Name, Bold, Italic, Found});
        return Found;
    }
    TPdfFont* MakeFont(const QString& Name, bool Bold, bool Italic)
    {
        const QString Family = QRPainterFamily(Name);
        const QString Key = Family + QLatin1Char('/') + QChar(u'0' + Bold) + QChar(u'0' + Italic);
        if (TPdfFont* Found = FontsByKey.value(Key))
            return Found;
        QFont Q(Family);
        Q.setBold(Bold);
        Q.setItalic(Italic);
        Q.setPixelSize(100);
        auto P = std::make_unique<TPdfFont>();
        P->Raw = QRawFont::fromFont(Q);
        if (!P->Raw.isValid())
            throw EInOutError(QStringLiteral("No font to write \"%1\" with").arg(Name));
        P->UnitsPerEm = P->Raw.unitsPerEm();
        P->Raw.setPixelSize(P->UnitsPerEm);
        P->Ascent = P->Raw.ascent();
        P->Descent = P->Raw.descent();
        P->ResName = "F" + QByteArray::number(int(Fonts.size()) + 1);
        P->ObjNo = Reserve();
        TPdfFont* Raw = P.get();
        Fonts.push_back(std::move(P));
        FontsByKey.insert(Key, Raw);
        return Raw;
    }

    QByteArray ImageName(const QImage& Image)
    {
        const qint64 Key = Image.cacheKey();
        auto It = Images.constFind(Key);
        if (It != Images.constEnd())
            return It->first;
        const QImage Rgb = Image.convertToFormat(QImage::Format_RGB888);
        QByteArray Pixels;
        Pixels.reserve(Rgb.width() * Rgb.height() * 3);
        for (int Y = 0; Y < Rgb.height(); ++Y)
            Pixels.append(reinterpret_cast<const char*>(Rgb.constScanLine(Y)), Rgb.width() * 3);
        QByteArray SMask;
        if (Image.hasAlphaChannel()) {
            const QImage Alpha = Image.convertToFormat(QImage::Format_Alpha8);
            QByteArray A;
            for (int Y = 0; Y < Alpha.height(); ++Y)
                A.append(reinterpret_cast<const char*>(Alpha.constScanLine(Y)), Alpha.width());
            const int MaskNo = Reserve();
            WriteStream(MaskNo,
                        "/Type /XObject /Subtype /Image /Width " + QByteArray::number(Image.width()) + " /Height " +
                            QByteArray::number(Image.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                        A, true);
            SMask = " /SMask " + QByteArray::number(MaskNo) + " 0 R";
        }
        const int No = Reserve();
        WriteStream(No,
                    "/Type /XObject /Subtype /Image /Width " + QByteArray::number(Rgb.width()) + " /Height " +
                        QByteArray::number(Rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + SMask,
                    Pixels, true);
        const QByteArray Name = "Im" + QByteArray::number(int(Images.size()) + 1);
        Images.insert(Key, {Name, No});
        return Name;
    }

    // The content stream of Page, into Stream.
    void Content(const TQRPage& Page);
    void WriteFont(TPdfFont& F);
};

namespace {

// One page's content stream: a method per drawing operation, with the text
// object, the colours, the line width, the dash and the font tracked so that
// only what changes is written. User space is in tenths of a millimetre from
// the page's top-left corner, y down.
class TQRPdfContent {
public:
    // Made into Out, cleared first.
    TQRPdfContent(TQRPdfWriterPrivate& AWriter, TPdfBytes& Out, const TQRPage& Page) : FWriter(AWriter), C(Out)
    {
        C.Clear();
        AppendNum(C, PtPerTenthMM);
        C.Append(" 0 0 ");
        AppendNum(C, -PtPerTenthMM);
        C.Append(" 0 ");
        AppendNum(C, Page.PaperHeight * PtPerTenthMM);
        C.Append(" cm\n");
    }

    void Text(const TQRPageText& T);
    void Line(const TQRPageLine& L);
    void Rect(const TQRPageRect& R);
    void Image(const TQRPageImage& I);

    // Ends the stream, once every item is drawn.
    void Finish() { EndText(); }

private:
    void EndText()
    {
        if (FInText) {
            C.Append("ET\n");
            FInText = false;
        }
    }
    void BeginText()
    {
        if (!FInText) {
            C.Append("BT\n");
            FInText = true;
            FFont = nullptr;
        }
    }
    void SetFont(TPdfFont* F, double Size)
    {
        if (F != FFont || Size != FSize) {
            C.Append('/');
            C.Append(F->ResName);
            C.Append(' ');
            AppendNum(C, Size);
            C.Append(" Tf\n");
            FFont = F;
            FSize = Size;
        }
    }
    void Fill(TColor Col)
    {
        if (Col != FFill) {
            AppendColor(C, Col, "rg");
            FFill = Col;
        }
    }
    void Stroke(const TPen& Pen, double Width);
    void Point(double X, double Y, const char* Op)
    {
        AppendNum(C, X);
        C.Append(' ');
        AppendNum(C, Y);
        C.Append(Op);
    }
    // A straight line from one point to another, stroked.
    void Segment(double X1, double Y1, double X2, double Y2)
    {
        Point(X1, Y1, " m ");
        Point(X2, Y2, " l S\n");
    }
    // A rectangle's path, not yet painted.
    void Box(double L, double T, double W, double H)
    {
        AppendNum(C, L);
        C.Append(' ');
        AppendNum(C, T);
        C.Append(' ');
        AppendNum(C, W);
        C.Append(' ');
        AppendNum(C, H);
        C.Append(" re ");
    }
    void Ellipse(double L, double T, double W, double H);
    void BeginClip(double L, double T, double W, double H)
    {
        C.Append("q ");
        Box(L, T, W, H);
        C.Append("W n\n");
    }
    void EndClip()
    {
        EndText();
        C.Append("Q\n");
        // The graphics state is back to what it was before the clip.
        FFill = -1;
        FStroke = -1;
        FWidth = -1;
        FDash = -1;
    }

    TQRPdfWriterPrivate& FWriter; // for the fonts and images the page uses
    TPdfBytes& C;
    std::vector<const TPdfFont::TGlyph*> FGlyphs; // of the text being drawn
    bool FInText = false;
    TPdfFont* FFont = nullptr;
    double FSize = -1;
    TColor FFill = -1, FStroke = clBlack;
    double FWidth = 1; // the PDF default line width is one unit: a tenth of a millimetre here
    int FDash = psSolid;
};

void TQRPdfContent::Stroke(const TPen& Pen, double Width)
{
    if (Pen.Color != FStroke) {
        AppendColor(C, Pen.Color, "RG");
        FStroke = Pen.Color;
    }
    if (Width != FWidth) {
        AppendNum(C, Width);
        C.Append(" w\n");
        FWidth = Width;
    }
    const int Dash = Pen.Style == psInsideFrame ? psSolid : Pen.Style;
    if (Dash != FDash) {
        static const char* Patterns[] = {"[] 0 d\n", "[18 6] 0 d\n", "[3 3] 0 d\n", "[9 6 3 6] 0 d\n",
                                         "[9 3 3 3 3 3] 0 d\n", "[] 0 d\n"};
        C.Append(Patterns[std::clamp(Dash, 0, 5)]);
        FDash = Dash;
    }
}

void TQRPdfContent::Ellipse(double L, double T, double W, double H)
{
    // Four Bezier quarters; K places the control points on the tangents.
    constexpr double K = 0.5522847498;
    const double Rx = W / 2, Ry = H / 2, Cx = L + Rx, Cy = T + Ry;
    Point(Cx + Rx, Cy, " m\n");
    Point(Cx + Rx, Cy + K * Ry, " ");
    Point(Cx + K * Rx, Cy + Ry, " ");
    Point(Cx, Cy + Ry, " c\n");
    Point(Cx - K * Rx, Cy + Ry, " ");
    Point(Cx - Rx, Cy + K * Ry, " ");
    Point(Cx - Rx, Cy, " c\n");
    Point(Cx - Rx, Cy - K * Ry, " ");
    Point(Cx - K * Rx, Cy - Ry, " ");
    Point(Cx, Cy - Ry, " c\n");
    Point(Cx + K * Rx, Cy - Ry, " ");
    Point(Cx + Rx, Cy - K * Ry, " ");
    Point(Cx + Rx, Cy, " c h ");
}

void TQRPdfContent::Text(const TQRPageText& T)
{
    if (T.Text.isEmpty())
        return;
    TPdfFont* F = FWriter.Font(T.Font);
    const double Size = T.Font.Size * 254.0 / 72.0; // tenths of a millimetre
    const double Width = F->Glyphs(T.Text, FGlyphs) * Size / F->UnitsPerEm;
    double X = T.Left;
    if (T.Alignment == taRightJustify)
        X = T.Left + T.Width - Width;
    else if (T.Alignment == taCenter)
        X = T.Left + (T.Width - Width) / 2;
    const double Baseline = T.Top + F->Ascent * Size / F->UnitsPerEm;
    const bool Decorated = T.Font.Style & (fsUnderline | fsStrikeOut);
    // A clip that cuts nothing is left out: most boxes hold their
    // text whole, and a clip per text would triple the content.
    constexpr double Slack = 0.5;
    const bool Clip = T.Clip && (X < T.Left - Slack || X + Width > T.Left + T.Width + Slack ||
                                 (F->Ascent + F->Descent) * Size / F->UnitsPerEm > T.Height + Slack);
    if (T.BackColor != clNone || Clip || Decorated)
        EndText();
    if (T.BackColor != clNone) {
        Fill(T.BackColor);
        Box(T.Left, T.Top, T.Width, T.Height);
        C.Append("f\n");
    }
    if (Clip)
        BeginClip(T.Left, T.Top, T.Width, T.Height);
    BeginText();
    Fill(T.Color);
    SetFont(F, Size);
    C.Append("1 0 0 -1 ");
    AppendNum(C, X);
    C.Append(' ');
    AppendNum(C, Baseline);
    C.Append(" Tm <");
    for (const TPdfFont::TGlyph* G : FGlyphs)
        C.Append(G->Hex, 4);
    C.Append("> Tj\n");
    if (Decorated) {
        EndText();
        TPen Pen;
        Pen.Color = T.Color;
        Stroke(Pen, Size / 14);
        if (T.Font.Style & fsUnderline)
            Segment(X, Baseline + Size / 9, X + Width, Baseline + Size / 9);
        if (T.Font.Style & fsStrikeOut)
            Segment(X, Baseline - Size / 4, X + Width, Baseline - Size / 4);
    }
    if (Clip)
        EndClip();
}

void TQRPdfContent::Line(const TQRPageLine& L)
{
    if (L.Pen.Style == psClear || L.PenWidth <= 0)
        return;
    EndText();
    Stroke(L.Pen, L.PenWidth);
    Segment(L.X1, L.Y1, L.X2, L.Y2);
}

void TQRPdfContent::Rect(const TQRPageRect& R)
{
    const bool Filled = R.Brush.Style != bsClear;
    const bool Outlined = R.PenWidth > 0 && R.Pen.Style != psClear;
    if (!Filled && !Outlined)
        return;
    EndText();
    if (Filled)
        Fill(R.Brush.Color);
    if (Outlined)
        Stroke(R.Pen, R.PenWidth);
    if (R.Ellipse)
        Ellipse(R.Left, R.Top, R.Width, R.Height);
    else
        Box(R.Left, R.Top, R.Width, R.Height);
    C.Append(Filled && Outlined ? "B\n" : Filled ? "f\n" : "S\n");
}

void TQRPdfContent::Image(const TQRPageImage& I)
{
    if (I.Image.isNull())
        return;
    EndText();
    const QByteArray Name = FWriter.ImageName(I.Image);
    // Image space is the unit square with y up: flip it into the box.
    C.Append("q ");
    AppendNum(C, I.Width);
    C.Append(" 0 0 ");
    AppendNum(C, -I.Height);
    C.Append(' ');
    AppendNum(C, I.Left);
    C.Append(' ');
    AppendNum(C, I.Top + I.Height);
    C.Append(" cm /" + Name + " Do Q\n");
}

} // namespace

void TQRPdfWriterPrivate::Content(const TQRPage& Page)
{
    TQRPdfContent C(*this, Stream, Page);
    for (const auto& [Kind, Index] : Page.Order) {
        switch (Kind) {
        case TQRPageItemKind::Text:
            C.Text(Page.Texts[Index]);
            break;
        case TQRPageItemKind::Line:
            C.Line(Page.Lines[Index]);
            break;
        case TQRPageItemKind::Rect:
            C.Rect(Page.Rects[Index]);
            break;
        case TQRPageItemKind::Image:
            C.Image(Page.Images[Index]);
            break;
        }
    }
    C.Finish();
}

void TQRPdfWriterPrivate::WriteFont(TPdfFont& F)
{
    const double Scale = 1000.0 / F.UnitsPerEm;
    auto Units = [&](int V) { return QByteArray::number(std::lround(V * Scale)); };
    // A subset's name carries a tag of six capitals, here drawn from the
    // glyphs it holds, so that the same pages give the same file.
    QCryptographicHash Hash(QCryptographicHash::Md5);
    for (const auto& U : F.Used)
        Hash.addData(QByteArrayView(reinterpret_cast<const char*>(&U.first), sizeof U.first));
    const QByteArray Digest = Hash.result();
    QByteArray Tag;
    for (int I = 0; I < 6; ++I)
        Tag.append(char('A' + quint8(Digest[I]) % 26));
    QString Ps = F.Raw.familyName();
    Ps.remove(QLatin1Char(' '));
    const QString Style = F.Raw.styleName();
    if (!Style.isEmpty() && Style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
        Ps += QLatin1Char('-') + QString(Style).remove(QLatin1Char(' '));
    const QByteArray BaseFont = Tag + '+' + Ps.toLatin1();

    const int FileNo = Reserve(), DescNo = Reserve(), CidNo = Reserve(), UniNo = Reserve();
    std::set<quint32> Glyphs;
    for (const auto& U : F.Used)
        Glyphs.insert(U.first);
    const QByteArray FileData = QRFontSubset(F.Raw, Glyphs);
    WriteStream(FileNo, "/Length1 " + QByteArray::number(FileData.size()), FileData, true);

    const TQRFontFacts Facts = QRFontFacts(F.Raw);
    int Flags = 32; // nonsymbolic; 1 fixed pitch, 64 italic
    if (Facts.FixedPitch)
        Flags |= 1;
    if (Facts.ItalicAngle != 0)
        Flags |= 64;
    WriteObj(DescNo, "<< /Type /FontDescriptor /FontName /" + BaseFont + " /Flags " + QByteArray::number(Flags) +
                         " /FontBBox [" + Units(Facts.XMin) + ' ' + Units(Facts.YMin) + ' ' + Units(Facts.XMax) + ' ' +
                         Units(Facts.YMax) +
                         "] /ItalicAngle " + QByteArray::number(Facts.ItalicAngle, 'f', 2) + " /Ascent " +
                         Units(int(F.Ascent)) + " /Descent " + Units(-int(F.Raw.descent())) + " /CapHeight " +
                         Units(int(F.Raw.capHeight())) + " /StemV 80 /FontFile2 " + QByteArray::number(FileNo) +
                         " 0 R >>");

    QByteArray W = "[";
    for (const auto& U : F.Used)
        W += QByteArray::number(U.first) + " [" + Units(F.Advance.value(U.first)) + "] ";
    W += ']';
    WriteObj(CidNo, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + BaseFont +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                        QByteArray::number(DescNo) + " 0 R /DW 1000 /W " + W + " /CIDToGIDMap /Identity >>");

    QByteArray Map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, QString>> Pairs(F.Used.begin(), F.Used.end());
    for (size_t I = 0; I < Pairs.size(); I += 100) {
        const size_t N = std::min<size_t>(100, Pairs.size() - I);
        Map += QByteArray::number(qulonglong(N)) + " beginbfchar\n";
        for (size_t K = I; K < I + N; ++K) {
            char Code[8];
            std::snprintf(Code, sizeof Code, "%04X", unsigned(Pairs[K].first & 0xFFFF));
            QByteArray Dst;
            for (QChar Ch : Pairs[K].second)
                Dst += QByteArray::number(Ch.unicode() | 0x10000, 16).mid(1).toUpper();
            Map += '<' + QByteArray(Code) + "> <" + Dst + ">\n";
        }
        Map += "endbfchar\n";
    }
    Map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    WriteStream(UniNo, "", Map, true);

    WriteObj(F.ObjNo, "<< /Type /Font /Subtype /Type0 /BaseFont /" + BaseFont +
                          " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(CidNo) +
                          " 0 R] /ToUnicode " + QByteArray::number(UniNo) + " 0 R >>");
}

TQRPdfWriter::TQRPdfWriter(const QString& FileName) : d(std::make_unique<TQRPdfWriterPrivate>(FileName))
{
    d->Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    d->Reserve(); // 1 catalog
    d->Reserve(); // 2 pages
    d->Reserve(); // 3 resources
    d->Reserve(); // 4 info
}

TQRPdfWriter::~TQRPdfWriter() = default; // an unfinished file is discarded

void TQRPdfWriter::SetTitle(const QString& Title)
{
    d->Title = Title;
}

void TQRPdfWriter::SetCreationDate(const QDateTime& Date)
{
    d->Created = Date;
}

void TQRPdfWriter::SetCompress(bool Compress)
{
    d->Compress = Compress;
}

int TQRPdfWriter::PageCount() const
{
    return int(d->PageObjs.size());
}

void TQRPdfWriter::AddPage(const TQRPage& Page)
{
    d->StartWriter();
    d->Content(Page);
    const int ContentNo = d->Reserve();
    d->WriteStream(ContentNo, "", QByteArrayView(d->Stream.Data(), qsizetype(d->Stream.Size())), true);
    const int PageNo = d->Reserve();
    char Num[24];
    QByteArray Box(Num, FormatNum(Num, Page.PaperWidth * PtPerTenthMM));
    Box.append(' ');
    Box.append(Num, FormatNum(Num, Page.PaperHeight * PtPerTenthMM));
    d->WriteObj(PageNo, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Box + "] /Resources 3 0 R /Contents " +
                            QByteArray::number(ContentNo) + " 0 R >>");
    d->PageObjs.append(PageNo);
}

void TQRPdfWriter::Finish()
{
    d->StopWriter();
    for (auto& F : d->Fonts)
        d->WriteFont(*F);
    QByteArray Fonts, XObjects;
    for (auto& F : d->Fonts)
        Fonts += " /" + F->ResName + ' ' + QByteArray::number(F->ObjNo) + " 0 R";
    std::vector<QPair<QByteArray, int>> Images(d->Images.begin(), d->Images.end());
    std::sort(Images.begin(), Images.end());
    for (const auto& I : Images)
        XObjects += " /" + I.first + ' ' + QByteArray::number(I.second) + " 0 R";
    d->WriteObj(TQRPdfWriterPrivate::ResourcesObj, "<< /ProcSet [/PDF /Text /ImageC] /Font <<" + Fonts +
                                                       " >> /XObject <<" + XObjects + " >> >>");
    QByteArray Kids;
    for (int No : d->PageObjs)
        Kids += QByteArray::number(No) + " 0 R ";
    d->WriteObj(TQRPdfWriterPrivate::PagesObj, "<< /Type /Pages /Kids [" + Kids + "] /Count " +
                                                   QByteArray::number(int(d->PageObjs.size())) + " >>");
    d->WriteObj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const QDateTime Utc = d->Created.toUTC();
    d->WriteObj(TQRPdfWriterPrivate::InfoObj, "<< /Title " + PdfString(d->Title) +
                                                  " /Producer (Calvoro) /CreationDate (D:" +
                                                  Utc.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>");
    while (d->Offsets.size() < d->Objects)
        d->Offsets.append(-1); // reserved, never written
    const qint64 XrefAt = d->Offset;
    QByteArray Xref = "xref\n0 " + QByteArray::number(int(d->Offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (qint64 Off : d->Offsets) {
        char Line[32];
        std::snprintf(Line, sizeof Line, "%010lld 00000 n \n", static_cast<long long>(Off < 0 ? 0 : Off));
        Xref.append(Line, 20);
    }
    d->Write(Xref);
    d->Write("trailer\n<< /Size " + QByteArray::number(int(d->Offsets.size()) + 1) +
             " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(XrefAt) + "\n%%EOF\n");
    d->Flush();
    d->File.Commit();
}

int QRWritePdf(TQRPageProducer& Producer, const QString& FileName, const std::function<bool(int)>& Progress)
{
    TQRPdfWriter W(FileName);
    W.SetTitle(Producer.Title());
    TQRPage Page;
    // The page written is given back as it is: the next page may be made in its room.
    while (Producer.MakeNextPage(Page)) {
        W.AddPage(Page);
        if (Progress && !Progress(W.PageCount()))
            throw EAbort();
    }
    W.Finish();
    return W.PageCount();
}
