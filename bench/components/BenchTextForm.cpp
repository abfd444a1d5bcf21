// Reads and writes the text form of a report of 10,000 objects (bands with
// labels, data texts and grids, as definitions hold them) and prints MB/s for
// the text alone and for the whole way through components.
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TTextForm.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

namespace {

// V is taken by value and moved on, so a long list or string value is handed into the property
// without a second copy.
TStreamProperty P(const char* Name, TStreamValue V) { return TStreamProperty{QString::fromLatin1(Name), std::move(V), 0}; }

TStreamObject Printable(int I)
{
    TStreamObject O;
    O.Name = QStringLiteral("QRLabel%1").arg(I);
    O.ClassName = I % 3 == 0 ? QStringLiteral("TQRDBText") : QStringLiteral("TQRLabel");
    // The list mixes integers, identifiers, booleans, floats, strings, a set and a nested list, so
    // that the timing covers each of these kinds; the caption's ț lies outside Latin-1.
    O.Properties = {
        P("Left", TStreamValue::Integer(I % 700)),
        P("Top", TStreamValue::Integer(3)),
        P("Width", TStreamValue::Integer(71)),
        P("Height", TStreamValue::Integer(15)),
        P("Frame.Color", TStreamValue::Ident(QStringLiteral("clBlack"))),
        P("Frame.DrawTop", TStreamValue::Boolean(false)),
        P("Frame.DrawBottom", TStreamValue::Boolean(I % 2 == 0)),
        P("Size.Values", TStreamValue::ListOf({TStreamValue::FloatValue(39.6875), TStreamValue::FloatValue(2.64583333333333 * (I % 50)),
                                               TStreamValue::FloatValue(0), TStreamValue::FloatValue(187.854166666667)})),
        P("Alignment", TStreamValue::Ident(QStringLiteral("taLeftJustify"))),
        P("AutoSize", TStreamValue::Boolean(false)),
        P("Caption", TStreamValue::String(QString::fromUtf8("Denumire client nr. %1, județul Cluj").arg(I))),
        P("Font.Charset", TStreamValue::Ident(QStringLiteral("DEFAULT_CHARSET"))),
        P("Font.Color", TStreamValue::Ident(QStringLiteral("clWindowText"))),
        P("Font.Height", TStreamValue::Integer(-13)),
        P("Font.Name", TStreamValue::String(QStringLiteral("Arial"))),
        P("Font.Style", TStreamValue::SetOf({QStringLiteral("fsBold")})),
        P("Mask", TStreamValue::String(QStringLiteral("#,##0.00"))),
        P("FontSize", TStreamValue::Integer(8)),
    };
    return O;
}

// Builds a root, then bands of up to 49 children. For 10,000 objects that is 199 full bands of 50
// objects, the band included, and a last one with 48 children: 1 + 199 * 50 + 49.
TStreamObject Report(int Objects)
{
    TStreamObject R;
    R.Name = QStringLiteral("QuickRepCommon");
    R.ClassName = QStringLiteral("TQuickRep");
    R.Properties = {P("ReportTitle", TStreamValue::String(QStringLiteral("Facturi"))),
                    P("Page.Values", TStreamValue::ListOf({TStreamValue::Integer(100), TStreamValue::Integer(2970)}))};
    // Starts at 1 because the root counts as an object; with Objects at 1 or less the root stays
    // without bands.
    int Made = 1;
    int Band = 0;
    while (Made < Objects) {
        TStreamObject B;
        B.Name = QStringLiteral("Band%1").arg(Band++);
        B.ClassName = QStringLiteral("TQRBand");
        B.Properties = {P("BandType", TStreamValue::Ident(QStringLiteral("rbDetail"))),
                        P("Size.Values", TStreamValue::ListOf({TStreamValue::FloatValue(58.2083333333333),
                                                               TStreamValue::FloatValue(1899.70833333333)}))};
        // The band takes a number too, so the first band's children are 2 to 50 and the second's
        // 52 to 100.
        ++Made;
        for (int I = 0; I < 49 && Made < Objects; ++I, ++Made)
            B.Children.push_back(Printable(Made));
        // Moved only once its children are in, which spares a deep copy of the band.
        R.Children.push_back(std::move(B));
    }
    return R;
}

// Walks the tree parent first and registers a class name once per object, repeats included.
void RegisterAll(const TStreamObject& O)
{
    RegisterGenericClass(O.ClassName);
    for (const TStreamObject& C : O.Children)
        RegisterAll(C);
}

// The median of the rounds' times: the machine is shared, a mean would
// carry other processes' bursts.
template <class F>
double Seconds(int Rounds, F&& Fn)
{
    // Rounds must be at least 1, since the median is read from this vector by index. With 10
    // rounds it is element 5, the upper of the two middle times.
    std::vector<double> Times;
    for (int I = 0; I < Rounds; ++I) {
        QElapsedTimer T;
        T.start();
        Fn();
        Times.push_back(double(T.nsecsElapsed()) / 1e9);
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

} // namespace

int main()
{
    const TStreamObject Tree = Report(10000);
    const QByteArray Text = TTextForm::Write(Tree);
    const double MB = double(Text.size()) / 1e6;
    const int Rounds = 10;
    // Gathers result sizes so that the timed work has a visible use; the exit code is 1 if it
    // stays zero.
    size_t Sink = 0;

    const double Write = Seconds(Rounds, [&] { Sink += size_t(TTextForm::Write(Tree).size()); });
    const double Read = Seconds(Rounds, [&] { Sink += TTextForm::Read(Text).Children.size(); });

    // Comes before the first TextToComponent, which has to find a class for each name in the text.
    RegisterAll(Tree);
    std::unique_ptr<TComponent> Root(TComponentStream::TextToComponent(Text));
    const double WriteAll = Seconds(Rounds, [&] { Sink += size_t(TComponentStream::ComponentToText(*Root).size()); });
    // The delete is inside the timed call, so this figure includes tearing the components down.
    const double ReadAll = Seconds(Rounds, [&] { delete TComponentStream::TextToComponent(Text); });

    std::printf("text form of 10,000 objects: %.2f MB, median of %d rounds\n", MB, Rounds);
    std::printf("text form   write %8.1f MB/s  read %8.1f MB/s\n", MB / Write, MB / Read);
    std::printf("components  write %8.1f MB/s  read %8.1f MB/s  (through generic components)\n", MB / WriteAll,
                MB / ReadAll);
    return Sink == 0;
}
