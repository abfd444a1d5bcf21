#include "platform/db/paradox/TPxCodePage_p.h"

#include "platform/components/Exception.h"
#include "platform/components/TCodePage.h"

#include <QHash>

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// iconv descriptors are opened per call on the multi-byte path: those tables
// are rare, and a descriptor is not safe to share between threads.
class TIconv {
public:
    TIconv(const char* To, const char* From) : FCd(iconv_open(To, From)) {}
    ~TIconv()
    {
        if (Valid())
            iconv_close(FCd);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return FCd != reinterpret_cast<iconv_t>(-1); }

    // Converts In; undecodable input bytes are skipped one by one and Bad is
    // appended in their place.
    QByteArray Convert(const QByteArray& In, const QByteArray& Bad) const
    {
        QByteArray Out;
        Out.resize(In.size() * 4 + 16);
        char* InPtr = const_cast<char*>(In.constData());
        size_t InLeft = size_t(In.size());
        char* OutPtr = Out.data();
        size_t OutLeft = size_t(Out.size());
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        while (InLeft > 0) {
            if (iconv(FCd, &InPtr, &InLeft, &OutPtr, &OutLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype Used = OutPtr - Out.data();
                Out.resize(Out.size() * 2);
                OutPtr = Out.data() + Used;
                OutLeft = size_t(Out.size() - Used);
                continue;
            }
            // EILSEQ or EINVAL: skip one byte, put the stand-in.
            ++InPtr;
            --InLeft;
            if (OutLeft < size_t(Bad.size()) + 1) {
                const qsizetype Used = OutPtr - Out.data();
                Out.resize(Out.size() * 2 + Bad.size());
                OutPtr = Out.data() + Used;
                OutLeft = size_t(Out.size() - Used);
            }
            memcpy(OutPtr, Bad.constData(), size_t(Bad.size()));
            OutPtr += Bad.size();
            OutLeft -= size_t(Bad.size());
        }
        Out.resize(OutPtr - Out.data());
        return Out;
    }

private:
    iconv_t FCd;
};

bool IsMultiByte(int CodePage)
{
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950;
}

} // namespace

TPxCodePage::TPxCodePage(int CodePage, const QByteArray& Charset)
    : FCodePage(CodePage), FSingleByte(!IsMultiByte(CodePage)),
      FIconvName(Charset.isEmpty() ? "CP" + QByteArray::number(CodePage) : Charset)
{
    TIconv Cd("UTF-16LE", FIconvName.constData());
    if (!Cd.Valid())
        throw EDatabaseError(QStringLiteral("the code page %1 is not supported").arg(QString::fromLatin1(FIconvName)));
    if (!FSingleByte)
        return;
    for (int B = 0; B < 256; ++B) {
        const QByteArray Out = Cd.Convert(QByteArray(1, char(B)), QByteArray("\xFD\xFF", 2));
        const char16_t C = Out.size() >= 2 ? char16_t(uchar(Out[0]) | (uchar(Out[1]) << 8)) : u'\uFFFD';
        FToUnicode[size_t(B)] = C;
        std::array<char, 4>& U = FToUtf8[size_t(B)];
        if (C < 0x80) {
            U = {char(C), 0, 0, 1};
        } else if (C < 0x800) {
            U = {char(0xC0 | (C >> 6)), char(0x80 | (C & 0x3F)), 0, 2};
        } else {
            U = {char(0xE0 | (C >> 12)), char(0x80 | ((C >> 6) & 0x3F)), char(0x80 | (C & 0x3F)), 3};
        }
    }
    FAsciiAsIs = true;
    for (int B = 1; B < 0x80; ++B)
        FAsciiAsIs = FAsciiAsIs && FToUnicode[size_t(B)] == char16_t(B);
}

QString TPxCodePage::Decode(const char* Bytes, qsizetype Size) const
{
    qsizetype Len = 0;
    while (Len < Size && Bytes[Len] != 0)
        ++Len;
    if (Len == 0)
        return QString();
    if (FSingleByte) {
        QString Text(Len, Qt::Uninitialized);
        char16_t* Out = reinterpret_cast<char16_t*>(Text.data());
        for (qsizetype I = 0; I < Len; ++I)
            Out[I] = FToUnicode[uchar(Bytes[I])];
        return Text;
    }
    TIconv Cd("UTF-8", FIconvName.constData());
    return QString::fromUtf8(Cd.Convert(QByteArray(Bytes, Len), QByteArray("\xEF\xBF\xBD")));
}

bool TPxCodePage::DecodeUtf8(const char* Bytes, qsizetype Size, std::string& Out) const
{
    if (!FSingleByte)
        return false;
    // The text ends at the first NUL; eight bytes are looked at a time
    // while all of them are in the field.
    constexpr quint64 Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    qsizetype Len = 0;
    quint64 Seen = 0; // every byte's bits
    bool Ended = false;
    for (; Len + 8 <= Size; Len += 8) {
        quint64 Word;
        std::memcpy(&Word, Bytes + Len, 8);
        if (const quint64 Zero = (Word - Ones) & ~Word & Highs) {
            // A NUL among them; the lowest flag is the first one (those
            // above it may be wrong).
            if constexpr (std::endian::native == std::endian::little) {
                const int Before = std::countr_zero(Zero) / 8;
                Seen |= Before ? Word & (~quint64(0) >> (64 - 8 * Before)) : 0;
                Len += Before;
                Ended = true;
            }
            break;
        }
        Seen |= Word;
    }
    while (!Ended && Len < Size && Bytes[Len] != 0)
        Seen |= uchar(Bytes[Len++]);
    // Plain ASCII, most text, is its own UTF-8.
    if ((Seen & Highs) == 0 && FAsciiAsIs) {
        Out.assign(Bytes, size_t(Len));
        return true;
    }
    // A single-byte page maps into the Basic Multilingual Plane without
    // surrogates: three bytes at most a character.
    Out.resize(size_t(Len) * 3);
    char* O = Out.data();
    // Where the page keeps ASCII, the ASCII bytes among the next eight (up
    // to the first other one) are copied at once; any other byte copies
    // three bytes and the pointer moves on by its character's length. The
    // room made above covers the last of either.
    for (qsizetype I = 0; I < Len;) {
        if (FAsciiAsIs && I + 8 <= Len) {
            quint64 Word;
            std::memcpy(&Word, Bytes + I, 8);
            const quint64 High = Word & Highs;
            qsizetype Plain = High ? 0 : 8;
            if constexpr (std::endian::native == std::endian::little)
                Plain = High ? qsizetype(std::countr_zero(High) / 8) : 8;
            std::memcpy(O, &Word, 8);
            O += Plain;
            I += Plain;
            if (Plain == 8)
                continue;
        }
        const std::array<char, 4>& U = FToUtf8[uchar(Bytes[I++])];
        std::memcpy(O, U.data(), 3);
        O += U[3];
    }
    Out.resize(size_t(O - Out.data()));
    return true;
}

// Romanian s and t with comma below are missing from the old code pages,
// which have them with a cedilla; Windows wrote them that way.
char16_t Fallback(char16_t C) { return TCodePage::Fallback(C); }

QByteArray TPxCodePage::Encode(const QString& Text) const
{
    if (FSingleByte) {
        QByteArray Out(Text.size(), Qt::Uninitialized);
        for (qsizetype I = 0; I < Text.size(); ++I) {
            const char16_t C = Fallback(Text[I].unicode());
            char B = '?';
            if (C < 128 && FToUnicode[C] == C) {
                B = char(C);
            } else {
                for (int K = 128; K < 256; ++K)
                    if (FToUnicode[size_t(K)] == C) {
                        B = char(K);
                        break;
                    }
                if (B == '?' && C != u'?')
                    for (int K = 0; K < 128; ++K)
                        if (FToUnicode[size_t(K)] == C) {
                            B = char(K);
                            break;
                        }
            }
            Out[I] = B;
        }
        return Out;
    }
    QString Mapped = Text;
    for (QChar& C : Mapped)
        C = QChar(Fallback(C.unicode()));
    TIconv Cd(FIconvName.constData(), "UTF-8");
    return Cd.Convert(Mapped.toUtf8(), QByteArray("?"));
}
