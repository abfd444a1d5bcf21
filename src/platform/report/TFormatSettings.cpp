#include "platform/report/TFormatSettings.h"

#include <QLocale>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

TFormatSettings TFormatSettings::FromSystemLocale()
{
    TFormatSettings S;
    const QLocale L = QLocale::system();
    // QLocale may give a separator of several code units (some locales use
    // a narrow no-break space written as one); masks take the first.
    const QString Dec = L.decimalPoint(), Group = L.groupSeparator();
    if (!Dec.isEmpty())
        S.DecimalSeparator = Dec.at(0);
    if (!Group.isEmpty())
        S.ThousandSeparator = Group.at(0);
    return S;
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings Settings = TFormatSettings::FromSystemLocale();
    return Settings;
}

namespace {

// Splits a mask into its sections at ";" outside quotes.
QStringList SplitSections(const QString& Mask)
{
    QStringList Sections;
    QString Current;
    QChar Quote;
    for (QChar C : Mask) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            Current += C;
        } else if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            Quote = C;
            Current += C;
        } else if (C == QLatin1Char(';')) {
            Sections << Current;
            Current.clear();
        } else {
            Current += C;
        }
    }
    Sections << Current;
    return Sections;
}

bool IsPlaceholder(QChar C)
{
    return C == QLatin1Char('0') || C == QLatin1Char('#') || C == QLatin1Char('.') || C == QLatin1Char(',');
}

// Literal text of a stretch of mask: quotes removed.
QString Literal(const QString& Part)
{
    QString Out;
    QChar Quote;
    for (QChar C : Part) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            else
                Out += C;
        } else if (C == QLatin1Char('"') || C == QLatin1Char('\''))
            Quote = C;
        else
            Out += C;
    }
    return Out;
}

QString GeneralText(double Value, const TFormatSettings& S)
{
    // A whole number of at most fifteen digits prints as its digits (what
    // the general form below gives it), without the shortest-form search of
    // the conversion: record counts and totals of whole values are common.
    // Zero keeps the general path.
    if (Value != 0 && std::abs(Value) < 1e15 && Value == std::trunc(Value)) {
        // The digits written here directly: QString::number goes through
        // the locale machinery, which costs more than the digits themselves.
        qint64 N = qint64(Value);
        const bool Negative = N < 0;
        quint64 U = Negative ? quint64(-N) : quint64(N);
        char16_t Digits[20];
        char16_t* P = std::end(Digits);
        do {
            *--P = char16_t(u'0' + U % 10);
            U /= 10;
        } while (U);
        if (Negative)
            *--P = u'-';
        return QString(reinterpret_cast<const QChar*>(P), std::end(Digits) - P);
    }
    QString T = QString::number(Value, 'g', 15);
    if (T.contains(QLatin1Char('e'))) // keep plain digits where a user reads them
        T = QString::number(Value, 'f', std::abs(Value) >= 1 ? 0 : 15);
    if (T.contains(QLatin1Char('.')) && !T.contains(QLatin1Char('e'))) {
        while (T.endsWith(QLatin1Char('0')))
            T.chop(1);
        if (T.endsWith(QLatin1Char('.')))
            T.chop(1);
    }
    T.replace(QLatin1Char('.'), S.DecimalSeparator);
    return T;
}

// One section of a mask, read once: the literal text before and after its
// placeholders and what they ask for.
struct TSection {
    bool Empty = true;   // no text at all
    bool Digits = false; // has placeholders; else Before is the whole text
    QString Before, After;
    bool Thousands = false;
    int MinInt = 0, MinFrac = 0, MaxFrac = 0;
};

TSection ReadSection(const QString& Section)
{
    TSection Out;
    Out.Empty = Section.isEmpty();
    // Find the placeholders outside quotes.
    int First = -1, Last = -1;
    QChar Quote;
    for (int i = 0; i < Section.size(); ++i) {
        const QChar C = Section.at(i);
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            continue;
        }
        if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            Quote = C;
            continue;
        }
        if (IsPlaceholder(C)) {
            if (First < 0)
                First = i;
            Last = i;
        }
    }
    if (First < 0) { // no digits asked for: the section is all text
        Out.Before = Literal(Section);
        return Out;
    }
    Out.Digits = true;
    const QString Digits = Section.mid(First, Last - First + 1);
    const int Point = Digits.indexOf(QLatin1Char('.'));
    const QString IntPart = Point < 0 ? Digits : Digits.left(Point);
    const QString FracPart = Point < 0 ? QString() : Digits.mid(Point + 1);
    Out.Thousands = IntPart.contains(QLatin1Char(','));
    for (QChar C : IntPart)
        if (C == QLatin1Char('0'))
            ++Out.MinInt;
    for (int i = 0; i < FracPart.size(); ++i) {
        const QChar C = FracPart.at(i);
        if (C == QLatin1Char('0')) {
            ++Out.MaxFrac;
            Out.MinFrac = Out.MaxFrac;
        } else if (C == QLatin1Char('#'))
            ++Out.MaxFrac;
    }
    Out.Before = Literal(Section.left(First));
    Out.After = Literal(Section.mid(Last + 1));
    return Out;
}

// A mask's first three sections (the rest are never used) and how many it has.
struct TMask {
    QString Text;
    qsizetype Count = 0;
    TSection Sections[3];
};

TMask ReadMask(const QString& Mask)
{
    TMask Out;
    Out.Text = Mask;
    const QStringList Sections = SplitSections(Mask);
    Out.Count = Sections.size();
    for (qsizetype I = 0; I < std::min<qsizetype>(Out.Count, 3); ++I)
        Out.Sections[I] = ReadSection(Sections.at(I));
    return Out;
}

// The masks read last: a report prints many values through a few masks. One
// set for each thread that formats.
const TMask& MaskOf(const QString& Mask)
{
    thread_local std::array<TMask, 8> Read;
    thread_local size_t Next = 0;
    for (const TMask& M : Read)
        if (M.Count && M.Text == Mask)
            return M;
    TMask& M = Read[Next];
    Next = (Next + 1) % Read.size();
    M = ReadMask(Mask);
    return M;
}

// Whether V (finite, not negative) lies halfway between two texts of
// Decimals decimals: its exact value then has Decimals + 1 of them (a
// double's binary fraction of k digits is a decimal one of k, ending in 5).
bool IsHalfway(double V, int Decimals)
{
    int Exponent = 0;
    const double Mantissa = std::frexp(V, &Exponent);
    const auto Bits = quint64(std::ldexp(Mantissa, 53));
    if (Bits == 0)
        return false;
    const int Point = 53 - Exponent - std::countr_zero(Bits); // binary digits after the point
    return Point == Decimals + 1;
}

// V with Decimals decimals, as QString::number(V, 'f', Decimals) writes it:
// std::to_chars gives the same digits but for halfway values, which QString
// rounds up and to_chars to even; those, and values out of its exact range
// here, go through QString.
void FixedText(double V, int Decimals, QVarLengthArray<char, 64>& Out)
{
    if (V < 1e15 && Decimals <= 15 && !IsHalfway(V, Decimals)) {
        Out.resize(64);
        const auto End = std::to_chars(Out.data(), Out.data() + Out.size(), V, std::chars_format::fixed, Decimals).ptr;
        Out.resize(End - Out.data());
        return;
    }
    const QByteArray Text = QString::number(V, 'f', Decimals).toLatin1();
    Out.resize(Text.size());
    std::memcpy(Out.data(), Text.constData(), size_t(Text.size()));
}

QString FormatSection(const TSection& Section, double AbsValue, const TFormatSettings& S)
{
    if (!Section.Digits)
        return Section.Before;
    QVarLengthArray<char, 64> Fixed;
    FixedText(AbsValue, Section.MaxFrac, Fixed);
    const char* Digits = Fixed.data();
    const char* Dot = static_cast<const char*>(std::memchr(Digits, '.', size_t(Fixed.size())));
    qsizetype IntLen = Dot ? Dot - Digits : Fixed.size();
    const char* Frac = Dot ? Dot + 1 : nullptr;
    qsizetype FracLen = Dot ? Fixed.size() - IntLen - 1 : 0;
    while (FracLen > Section.MinFrac && Frac[FracLen - 1] == '0')
        --FracLen;
    if (IntLen == 1 && Digits[0] == '0' && Section.MinInt == 0)
        IntLen = 0;
    const qsizetype Zeros = std::max<qsizetype>(0, Section.MinInt - IntLen);
    const qsizetype N = IntLen + Zeros; // the integer digits printed
    const qsizetype Groups = Section.Thousands && N > 3 ? (N - 1) / 3 : 0;
    // Written in place: the text's length is known.
    const qsizetype Length = Section.Before.size() + N + Groups + (FracLen ? 1 + FracLen : 0) + Section.After.size();
    QString Out(Length, Qt::Uninitialized);
    QChar* P = Out.data();
    P = std::copy(Section.Before.cbegin(), Section.Before.cend(), P);
    for (qsizetype i = 0; i < N; ++i) {
        if (Groups && i > 0 && (N - i) % 3 == 0)
            *P++ = S.ThousandSeparator;
        *P++ = QLatin1Char(i < Zeros ? '0' : Digits[i - Zeros]);
    }
    if (FracLen) {
        *P++ = S.DecimalSeparator;
        for (qsizetype i = 0; i < FracLen; ++i)
            *P++ = QLatin1Char(Frac[i]);
    }
    std::copy(Section.After.cbegin(), Section.After.cend(), P);
    return Out;
}

// A date format read once: its parts in order, a day, month or year or a
// sign; Plain when it holds nothing else.
struct TDateFormat {
    QString Text;
    bool Plain = false;
    std::vector<char16_t> Parts; // u'd', u'M', u'y' for the fields, else the sign itself
};

TDateFormat ReadDateFormat(const QString& Format)
{
    TDateFormat Out;
    Out.Text = Format;
    Out.Plain = true;
    for (qsizetype I = 0; I < Format.size();) {
        const char16_t C = Format.at(I).unicode();
        qsizetype Run = 1;
        while (I + Run < Format.size() && Format.at(I + Run) == QChar(C))
            ++Run;
        if (QChar(C).isLetter() || C == u'\'') {
            // Only the day, month and year in full; a quote or any other
            // letter goes through QDate.
            if (!((C == u'd' && Run == 2) || (C == u'M' && Run == 2) || (C == u'y' && Run == 4))) {
                Out.Plain = false;
                return Out;
            }
            Out.Parts.push_back(C);
        } else {
            Out.Parts.insert(Out.Parts.end(), size_t(Run), C);
        }
        I += Run;
    }
    return Out;
}

} // namespace

QString QRFormatDate(const QDate& ADate, const QString& Format)
{
    thread_local TDateFormat Read;
    if (Read.Text.isNull() || Read.Text != Format)
        Read = ReadDateFormat(Format);
    int Y = 0, M = 0, D = 0;
    ADate.getDate(&Y, &M, &D);
    if (!Read.Plain || !ADate.isValid() || Y < 1000 || Y > 9999)
        return ADate.toString(Format);
    QString Out(qsizetype(Read.Parts.size()) * 4, Qt::Uninitialized);
    char16_t* P = reinterpret_cast<char16_t*>(Out.data());
    char16_t* const Start = P;
    const auto Two = [&P](int V) {
        *P++ = char16_t(u'0' + V / 10);
        *P++ = char16_t(u'0' + V % 10);
    };
    for (const char16_t C : Read.Parts) {
        if (C == u'd')
            Two(D);
        else if (C == u'M')
            Two(M);
        else if (C == u'y') {
            Two(Y / 100);
            Two(Y % 100);
        } else
            *P++ = C;
    }
    Out.truncate(P - Start);
    return Out;
}

QString QRFormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings)
{
    if (Mask.isEmpty())
        return GeneralText(Value, Settings);
    if (!std::isfinite(Value))
        return GeneralText(Value, Settings);
    const TMask& M = MaskOf(Mask);
    if (Value == 0 && M.Count >= 3 && !M.Sections[2].Empty)
        return FormatSection(M.Sections[2], 0, Settings);
    if (Value < 0 && M.Count >= 2 && !M.Sections[1].Empty)
        return FormatSection(M.Sections[1], -Value, Settings);
    QString Text = FormatSection(M.Sections[0], std::abs(Value), Settings);
    // A value that rounds to zero prints without a sign.
    if (Value < 0) {
        bool AnyDigit = false;
        for (QChar C : Text)
            if (C.isDigit() && C != QLatin1Char('0'))
                AnyDigit = true;
        if (AnyDigit)
            Text.prepend(QLatin1Char('-'));
    }
    return Text;
}
