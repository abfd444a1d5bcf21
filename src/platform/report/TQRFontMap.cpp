#include "platform/report/TQRFontMap.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <vector>

struct TQRFontMap::TFontEntry {
    QFont Font;
    std::unique_ptr<QFontMetricsF> Metrics;
    // Asked for every printed text; Qt looks the font engine up each time.
    double Height = 0, Ascent = 0; // pixels at 96 dpi
    // Widths of texts met before: most report texts repeat (captions, codes,
    // dates); the cache is dropped when it grows large so that a run of
    // distinct numbers does not hold memory for nothing.
    QHash<QString, double> Widths;
    // Advances of the characters U+0020 to U+017F (Latin, Romanian
    // included), made on first need; -1 until then.
    std::vector<double> Advances;
    // Numbers (record counts, page numbers) are nearly all distinct, so the
    // cache above does not help them. A run of digits measures the sum of
    // the digits' own advances and of the kerning of each adjacent pair
    // ("11" kerns in Liberation Sans, as in Arial), found without shaping.
    // Both are kept as Qt gives them (multiples of 1/64 pixel at the
    // measuring size), so the sum is the very value the shaped text gives.
    // DigitRuns: -1 not set up yet, 0 the font does more than pair kerning
    // with digits (they are then shaped), 1 set up.
    int DigitRuns = -1;
    double DigitAdvances[10] = {};
    double DigitKerns[10][10] = {};
};

namespace {

constexpr double MeasureScale = 12;

QString FontKey(const TFont& F)
{
    return F.Name.toLower() + QLatin1Char('|') + QString::number(F.Size) + QLatin1Char('|')
        + QString::number(F.Style) + QLatin1Char('|') + QString::number(F.Color) + QLatin1Char('|')
        + QString::number(F.Charset) + QLatin1Char('|') + QString::number(int(F.Pitch));
}

// The Windows name without the script suffix of its code-page variants ("Arial CE", "Arial Cyr").
QString BaseName(const QString& Name)
{
    static const char* const Suffixes[] = {" CE", " Cyr", " Greek", " Tur", " Baltic", " CYR", " (Hebrew)", " (Arabic)"};
    for (const char* S : Suffixes)
        if (Name.endsWith(QLatin1String(S), Qt::CaseInsensitive))
            return Name.left(Name.size() - qsizetype(qstrlen(S))).trimmed();
    return Name.trimmed();
}

constexpr size_t MaxCachedWidths = 50000;

} // namespace

TQRFontMap::TQRFontMap() = default;
TQRFontMap::~TQRFontMap() = default;

TQRFontMap& TQRFontMap::Instance()
{
    static TQRFontMap Map;
    return Map;
}

QString TQRFontMap::Resolve(const QString& WindowsName, bool* SameMetrics)
{
    const QString Key = WindowsName.toLower();
    auto It = FResolved.constFind(Key);
    if (It == FResolved.constEnd()) {
        static const struct { const char* Windows; const char* Family; } Compatible[] = {
            {"arial", "Liberation Sans"}, {"helvetica", "Liberation Sans"},
            {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
            {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"}};
        const QString Base = BaseName(WindowsName).toLower();
        QString Family;
        bool Same = false;
        for (const auto& C : Compatible)
            if (Base == QLatin1String(C.Windows)) {
                Family = QLatin1String(C.Family);
                Same = true;
            }
        if (Family.isEmpty()) {
            const QStringList Installed = QFontDatabase::families();
            for (const QString& F : Installed)
                if (F.compare(WindowsName, Qt::CaseInsensitive) == 0 || F.compare(BaseName(WindowsName), Qt::CaseInsensitive) == 0) {
                    Family = F;
                    Same = true;
                    break;
                }
        }
        if (Family.isEmpty()) {
            Family = QStringLiteral("Liberation Sans");
            Same = false;
        }
        It = FResolved.insert(Key, Family);
        FSameMetrics.insert(Key, Same);
    }
    const bool Same = FSameMetrics.value(Key);
    if (!Same && !WindowsName.isEmpty()) {
        const TNotice N{WindowsName, *It};
        if (!FNotices.contains(N))
            FNotices.append(N);
    }
    if (SameMetrics)
        *SameMetrics = Same;
    return *It;
}

QFont TQRFontMap::MakeFont(const TFont& F)
{
    QFont Q(Resolve(F.Name));
    Q.setPointSizeF(F.Size > 0 ? F.Size : 10);
    Q.setBold(F.Style & fsBold);
    Q.setItalic(F.Style & fsItalic);
    Q.setUnderline(F.Style & fsUnderline);
    Q.setStrikeOut(F.Style & fsStrikeOut);
    Q.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, a glyph missing from the font is not fetched from
    // another font of other widths behind the layout's back.
    Q.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    return Q;
}

int TQRFontMap::FontIndex(const TFont& F)
{
    const QString Key = FontKey(F);
    auto It = FFontIndex.constFind(Key);
    if (It != FFontIndex.constEnd())
        return *It;
    const int Index = int(FFonts.size());
    FFonts.append(F);
    FFontIndex.insert(Key, Index);
    FEntries.push_back(nullptr);
    return Index;
}

inline TQRFontMap::TFontEntry& TQRFontMap::Entry(int FontIndex)
{
    std::unique_ptr<TFontEntry>& E = FEntries.at(size_t(FontIndex));
    if (!E) [[unlikely]]
        MakeEntry(FontIndex);
    return *E;
}

void TQRFontMap::MakeEntry(int FontIndex)
{
    auto E = std::make_unique<TFontEntry>();
    E->Font = MakeFont(FFonts.at(FontIndex));
    // Qt rounds a font's pixel size to a whole number (Arial 10 pt at 96
    // dpi would be measured at 13 pixels instead of 13.33, 2.5 % narrow);
    // measured at twelve times the size, where 96 dpi gives a whole 16
    // pixels a point, the metrics scale down exactly.
    QFont Big = E->Font;
    Big.setPixelSize(std::max(1, FFonts.at(FontIndex).Size) * 16);
    E->Metrics = std::make_unique<QFontMetricsF>(Big);
    E->Height = E->Metrics->height() / MeasureScale;
    E->Ascent = E->Metrics->ascent() / MeasureScale;
    FEntries.at(size_t(FontIndex)) = std::move(E);
}

namespace {

bool AllDigits(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    for (QChar C : Text)
        if (C.unicode() < u'0' || C.unicode() > u'9')
            return false;
    return true;
}

} // namespace

double TQRFontMap::DigitRunWidth(TFontEntry& E, const QString& Digits)
{
    double Sum = E.DigitAdvances[Digits.at(0).unicode() - u'0'];
    for (qsizetype I = 1; I < Digits.size(); ++I) {
        const int A = Digits.at(I - 1).unicode() - u'0', B = Digits.at(I).unicode() - u'0';
        Sum += E.DigitKerns[A][B] + E.DigitAdvances[B];
    }
    return Sum;
}

bool TQRFontMap::MeasuresDigitRuns(TFontEntry& E)
{
    if (E.DigitRuns < 0) {
        for (int D = 0; D < 10; ++D)
            E.DigitAdvances[D] = E.Metrics->horizontalAdvance(QString(QChar(u'0' + D)));
        for (int A = 0; A < 10; ++A)
            for (int B = 0; B < 10; ++B) {
                const QChar Pair[] = {QChar(u'0' + A), QChar(u'0' + B)};
                E.DigitKerns[A][B] =
                    E.Metrics->horizontalAdvance(QString(Pair, 2)) - E.DigitAdvances[A] - E.DigitAdvances[B];
            }
        // Longer runs must come out as the pairs say, or the font is shaped.
        E.DigitRuns = 1;
        for (const char* Run : {"0123456789", "9876543210", "1111111", "1011121314", "7171", "4477"}) {
            const QString Text = QLatin1String(Run);
            if (E.Metrics->horizontalAdvance(Text) != DigitRunWidth(E, Text))
                E.DigitRuns = 0;
        }
    }
    return E.DigitRuns == 1;
}

double TQRFontMap::TextWidth(int FontIndex, const QString& Text)
{
    TFontEntry& E = Entry(FontIndex);
    if (AllDigits(Text) && MeasuresDigitRuns(E))
        return DigitRunWidth(E, Text) / MeasureScale;
    auto It = E.Widths.constFind(Text);
    if (It != E.Widths.constEnd())
        return *It;
    const double W = E.Metrics->horizontalAdvance(Text) / MeasureScale;
    if (size_t(E.Widths.size()) >= MaxCachedWidths)
        E.Widths.clear();
    E.Widths.insert(Text, W);
    return W;
}

double TQRFontMap::LineHeight(int FontIndex) { return Entry(FontIndex).Height; }

double TQRFontMap::Ascent(int FontIndex) { return Entry(FontIndex).Ascent; }

bool TQRFontMap::FitsOnOneLine(int FontIndex, const QString& Text, double Width)
{
    TFontEntry& E = Entry(FontIndex);
    if (E.Advances.empty()) {
        E.Advances.resize(0x180 - 0x20);
        for (char16_t C = 0x20; C < 0x180; ++C)
            E.Advances[C - 0x20] = E.Metrics->horizontalAdvance(QChar(C)) / MeasureScale;
    }
    // The sum of the characters' own advances, with room for kerning, which
    // moves a line's width by far less than this margin.
    const double* Advances = E.Advances.data();
    const char16_t* U = reinterpret_cast<const char16_t*>(Text.constData());
    const char16_t* const End = U + Text.size();
    double Sum = 0;
    for (; U != End; ++U) {
        if (*U < 0x20 || *U >= 0x180)
            return false;
        Sum += Advances[*U - 0x20];
    }
    return Sum <= Width * 0.97 - 1;
}

QStringList TQRFontMap::WrapText(int FontIndex, const QString& Text, double Width)
{
    // Most texts of a report are short cells that fit: no shaping for them.
    if (FitsOnOneLine(FontIndex, Text, Width))
        return {Text};
    QStringList Lines;
    const QStringList Paragraphs = QString(Text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& P : Paragraphs) {
        QString Line;
        const QStringList Words = P.split(QLatin1Char(' '));
        for (const QString& W : Words) {
            const QString Candidate = Line.isEmpty() ? W : Line + QLatin1Char(' ') + W;
            if (Line.isEmpty() || TextWidth(FontIndex, Candidate) <= Width) {
                Line = Candidate;
            } else {
                Lines << Line;
                Line = W;
            }
            // A single word wider than the line is cut between characters.
            while (TextWidth(FontIndex, Line) > Width && Line.size() > 1) {
                int Fit = 1;
                while (Fit < Line.size() && TextWidth(FontIndex, Line.left(Fit + 1)) <= Width)
                    ++Fit;
                Lines << Line.left(Fit);
                Line = Line.mid(Fit);
            }
        }
        Lines << Line;
    }
    return Lines;
}

QString TQRFontMap::NoticeText(const TNotice& N)
{
    return QStringLiteral("Fontul \"%1\" nu exista; s-a folosit \"%2\", cu alte dimensiuni.").arg(N.Requested, N.Used);
}
