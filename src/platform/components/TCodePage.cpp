/*
 * Turns a code page name into two lookup tables, so that iconv is needed only while a page is
 * built and each conversion afterwards is an array read. Create fills both tables, and Current and
 * SetCurrent share one process-wide slot that owns the page in use. Decode and Encode work one
 * byte to one UTF-16 unit, which keeps lengths and indexes equal on both sides.
 */
#include "platform/components/TCodePage.h"

#include <QRegularExpression>

#include <iconv.h>

namespace {

// "1250", "cp1250", "windows-1250", "Windows1250" -> "CP1250"; other names
// (ISO-8859-2, KOI8-R) are given to iconv as they are.
QByteArray IconvName(const QString& Name)
{
    // The digits alone decide the result, so "437" gives "CP437", while "KOI8-R" fails the
    // anchored match and passes through.
    static const QRegularExpression Windows(QStringLiteral("^(?:cp|windows-?|win-?)?(\\d{3,4})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto M = Windows.match(Name.trimmed());
    if (M.hasMatch())
        return "CP" + M.captured(1).toLatin1();
    return Name.trimmed().toLatin1();
}

std::unique_ptr<TCodePage>& CurrentSlot()
{
    static std::unique_ptr<TCodePage> Current;
    return Current;
}

} // namespace

std::unique_ptr<TCodePage> TCodePage::Create(const QString& Name)
{
    const QByteArray From = IconvName(Name);
    iconv_t Cd = iconv_open("UTF-16LE", From.constData());
    if (Cd == iconv_t(-1))
        return nullptr;
    std::unique_ptr<TCodePage> P(new TCodePage);
    P->FName = QString::fromLatin1(From);
    P->FFromUnicode.reset(new unsigned char[65536]());
    for (int B = 0; B < 256; ++B) {
        char In = char(B);
        char Out[8];
        char* InP = &In;
        char* OutP = Out;
        size_t InLeft = 1, OutLeft = sizeof(Out);
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        char16_t U = char16_t(B); // undefined bytes stand for themselves
        // Only a result of exactly one UTF-16 unit counts: two bytes written leave 6 of the 8. In
        // CP1250 the byte 0x8A gives 0x60, 0x01, hence U+0160.
        if (iconv(Cd, &InP, &InLeft, &OutP, &OutLeft) != size_t(-1) && OutLeft == sizeof(Out) - 2)
            U = char16_t(uchar(Out[0]) | (uchar(Out[1]) << 8));
        P->FToUnicode[B] = U;
    }
    iconv_close(Cd);
    // ASCII must be ASCII: texts rely on the quote, digits and letters.
    for (int B = 0; B < 0x80; ++B)
        if (P->FToUnicode[B] != char16_t(B))
            return nullptr;
    // The lowest byte wins where several decode to one character, as a filled entry is not
    // overwritten.
    for (int B = 0x80; B < 256; ++B)
        if (P->FToUnicode[B] >= 0x80 && P->FFromUnicode[P->FToUnicode[B]] == 0)
            P->FFromUnicode[P->FToUnicode[B]] = uchar(B);
    return P;
}

const TCodePage& TCodePage::Current()
{
    auto& Slot = CurrentSlot();
    // An unknown setting is no error: the next choice is tried. After SetCurrent the slot is full
    // and the setting is not read.
    if (!Slot) {
        const QString Setting = qEnvironmentVariable("CALVORO_CODEPAGE");
        if (!Setting.isEmpty())
            Slot = Create(Setting);
        if (!Slot)
            Slot = Create(QStringLiteral("1250"));
        if (!Slot)
            Slot = Create(QStringLiteral("ISO-8859-1"));
    }
    return *Slot;
}

bool TCodePage::SetCurrent(const QString& Name)
{
    auto P = Create(Name);
    if (!P)
        return false;
    // Frees the former page, which ends any reference that Current gave out before.
    CurrentSlot() = std::move(P);
    return true;
}

char16_t TCodePage::Fallback(char16_t C)
{
    switch (C) {
    case u'\u0218': return u'\u015E';
    case u'\u0219': return u'\u015F';
    case u'\u021A': return u'\u0162';
    case u'\u021B': return u'\u0163';
    default: return C;
    }
}

QString TCodePage::Representable(const QString& Text) const
{
    QString R = Text;
    for (QChar& C : R)
        if (FromUnicode(C.unicode()) < 0 && FromUnicode(Fallback(C.unicode())) >= 0)
            C = QChar(Fallback(C.unicode()));
    return R;
}

qsizetype TCodePage::FirstUnrepresentable(const QString& Text) const
{
    for (qsizetype I = 0; I < Text.size(); ++I)
        if (FromUnicodeOrFallback(Text[I].unicode()) < 0)
            return I;
    return -1;
}

QString TCodePage::Decode(const char* Data, qsizetype Size) const
{
    QString R(Size, Qt::Uninitialized);
    QChar* Out = R.data();
    // Without the cast a signed char 0xE9 would index at -23.
    for (qsizetype I = 0; I < Size; ++I)
        Out[I] = QChar(FToUnicode[uchar(Data[I])]);
    return R;
}

QByteArray TCodePage::Encode(const QString& Text) const
{
    QByteArray R(Text.size(), Qt::Uninitialized);
    char* Out = R.data();
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // No fallback is tried here: U+0219 becomes '?' in CP1250 unless Representable has first
        // made it U+015F, byte 0xBA.
        const int B = FromUnicode(Text[I].unicode());
        Out[I] = B < 0 ? '?' : char(B);
    }
    return R;
}
