#include "platform/report/TFormatSettings.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <iterator>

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

QString FormatSection(const QString& Section, double AbsValue, const TFormatSettings& S)
{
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
    if (First < 0) // no digits asked for: the section is all text
        return Literal(Section);

    const QString Digits = Section.mid(First, Last - First + 1);
    const int Point = Digits.indexOf(QLatin1Char('.'));
    const QString IntPart = Point < 0 ? Digits : Digits.left(Point);
    const QString FracPart = Point < 0 ? QString() : Digits.mid(Point + 1);
    const bool Thousands = IntPart.contains(QLatin1Char(','));
    int MinInt = 0;
    for (QChar C : IntPart)
        if (C == QLatin1Char('0'))
            ++MinInt;
    int MinFrac = 0, MaxFrac = 0;
    for (int i = 0; i < FracPart.size(); ++i) {
        const QChar C = FracPart.at(i);
        if (C == QLatin1Char('0')) {
            ++MaxFrac;
            MinFrac = MaxFrac;
        } else if (C == QLatin1Char('#'))
            ++MaxFrac;
    }

    const QString Fixed = QString::number(AbsValue, 'f', MaxFrac);
    const int Dot = Fixed.indexOf(QLatin1Char('.'));
    QString Int = Dot < 0 ? Fixed : Fixed.left(Dot);
    QString Frac = Dot < 0 ? QString() : Fixed.mid(Dot + 1);
    while (Frac.size() > MinFrac && Frac.endsWith(QLatin1Char('0')))
        Frac.chop(1);
    if (Int == QLatin1String("0") && MinInt == 0)
        Int.clear();
    while (Int.size() < MinInt)
        Int.prepend(QLatin1Char('0'));
    if (Thousands && Int.size() > 3) {
        QString Grouped;
        const int N = int(Int.size());
        for (int i = 0; i < N; ++i) {
            if (i > 0 && (N - i) % 3 == 0)
                Grouped += S.ThousandSeparator;
            Grouped += Int.at(i);
        }
        Int = Grouped;
    }
    QString Number = Int;
    if (!Frac.isEmpty())
        Number += S.DecimalSeparator + Frac;
    return Literal(Section.left(First)) + Number + Literal(Section.mid(Last + 1));
}

} // namespace

QString QRFormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings)
{
    if (Mask.isEmpty())
        return GeneralText(Value, Settings);
    if (!std::isfinite(Value))
        return GeneralText(Value, Settings);
    const QStringList Sections = SplitSections(Mask);
    if (Value == 0 && Sections.size() >= 3 && !Sections.at(2).isEmpty())
        return FormatSection(Sections.at(2), 0, Settings);
    if (Value < 0 && Sections.size() >= 2 && !Sections.at(1).isEmpty())
        return FormatSection(Sections.at(1), -Value, Settings);
    QString Text = FormatSection(Sections.at(0), std::abs(Value), Settings);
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
