#pragma once
// The 8-bit ANSI code page of component texts and definition files. Chosen
// by the setting CALVORO_CODEPAGE (an environment variable: "1250",
// "windows-1250", "CP1252", ...); Windows-1250 when it is unset or unknown.
// Bytes the code page leaves undefined map to the code point of the same
// value, so every byte reads back as itself.
#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

class TCodePage {
public:
    // The code page of that name; nullptr when iconv does not know it.
    static std::unique_ptr<TCodePage> Create(const QString& Name);
    // The code page in use (from CALVORO_CODEPAGE on first use).
    static const TCodePage& Current();
    // Changes the code page in use (tests, tools); false when unknown.
    static bool SetCurrent(const QString& Name);

    const QString& Name() const { return FName; }
    char16_t ToUnicode(unsigned char Byte) const { return FToUnicode[Byte]; }
    // The byte of C, or -1 when the code page cannot hold it.
    int FromUnicode(char16_t C) const
    {
        if (C < 0x80)
            return int(C);
        int B = FFromUnicode[C];
        return B == 0 ? -1 : B;
    }
    // The character written in place of C where a code page lacks C: the
    // Romanian s and t with comma below become their cedilla forms, which
    // the old code pages hold (Windows wrote them so); any other is itself.
    static char16_t Fallback(char16_t C);
    // The byte of C, else of Fallback(C); -1 when the code page holds neither.
    int FromUnicodeOrFallback(char16_t C) const
    {
        const int B = FromUnicode(C);
        return B >= 0 ? B : FromUnicode(Fallback(C));
    }
    // Text as the code page holds it: each character that the code page
    // lacks is replaced by its Fallback where the code page has that.
    // Characters it holds neither way stay as they are.
    QString Representable(const QString& Text) const;
    // The index of the first character of Text that the code page holds
    // neither itself nor by its Fallback; -1 when there is none.
    qsizetype FirstUnrepresentable(const QString& Text) const;
    QString Decode(const char* Data, qsizetype Size) const;
    QString Decode(const QByteArray& Bytes) const { return Decode(Bytes.constData(), Bytes.size()); }
    // Characters the code page cannot hold become '?'.
    QByteArray Encode(const QString& Text) const;

private:
    QString FName;
    std::array<char16_t, 256> FToUnicode{};
    std::unique_ptr<unsigned char[]> FFromUnicode; // 65536 entries; 0: not held (0x00 maps below 0x80)
};
