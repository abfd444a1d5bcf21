#pragma once
// Text of a table's code page to and from QString. Single-byte code pages
// (every DOS and Windows one but the East Asian) go through a 256-entry
// table built once with iconv, so a scan decodes without a call per field;
// multi-byte ones (932, 936, 949, 950) go through iconv for every text.
#include <QByteArray>
#include <QString>

#include <array>
#include <string>

class TPxCodePage {
public:
    // Raises EDatabaseError when iconv does not know "CP<CodePage>" (or
    // Charset, when given: the iconv name of a character set without a
    // code page number, such as "HP-ROMAN8").
    explicit TPxCodePage(int CodePage, const QByteArray& Charset = QByteArray());
    TPxCodePage(const TPxCodePage&) = delete;
    TPxCodePage& operator=(const TPxCodePage&) = delete;

    int CodePage() const { return FCodePage; }
    // Bytes up to the first NUL (or Size bytes) to text.
    QString Decode(const char* Bytes, qsizetype Size) const;
    // The same text as UTF-8 into Out, for single-byte pages; false (Out
    // untouched) for the others.
    bool DecodeUtf8(const char* Bytes, qsizetype Size, std::string& Out) const;
    // Text to bytes; Romanian s and t with comma below become their cedilla
    // forms where the page lacks them, any other missing character '?'.
    QByteArray Encode(const QString& Text) const;

private:
    int FCodePage;
    bool FSingleByte = true;
    std::array<char16_t, 256> FToUnicode{};
    // Each byte's character as UTF-8: up to three bytes, then their count.
    std::array<std::array<char, 4>, 256> FToUtf8{};
    bool FAsciiAsIs = false; // bytes 1..127 are the ASCII characters
    QByteArray FIconvName; // "CP936"
};
