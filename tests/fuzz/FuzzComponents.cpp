// Component streaming with modelled classes on any text: the declared
// setters take whatever the reader gives them, and a component read back from
// its own text writes the same text again.
#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TPropertyDefs.h"
#include "platform/components/TTextForm.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct TItem {
    QString Name;
    int Kind = 0;
    double Value = 0;
    void DefineProperties(TPropertyDefs& Defs)
    {
        Defs.String(QStringLiteral("Name"), Name);
        Defs.Enum(QStringLiteral("DataType"), Kind, {QStringLiteral("ftUnknown"), QStringLiteral("ftString")}).Always();
        Defs.Float(QStringLiteral("Value"), Value, 0, TValueKind::Currency);
    }
};

class TFuzzFrame : public TPersistent {
public:
    QString ClassName() const override { return QStringLiteral("TFuzzFrame"); }
    void DefineProperties(TPropertyDefs& Defs) override
    {
        Defs.Color(QStringLiteral("Color"), Color);
        Defs.Boolean(QStringLiteral("DrawTop"), DrawTop);
        Defs.Pen(QStringLiteral("Pen"), Pen);
        Defs.Brush(QStringLiteral("Brush"), Brush);
    }
    TColor Color = clBlack;
    bool DrawTop = false;
    TPen Pen;
    TBrush Brush;
};

class TFuzzPrintable : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TFuzzPrintable"); }
    void DefineProperties(TPropertyDefs& Defs) override
    {
        Defs.Integer(QStringLiteral("Left"), Left);
        Defs.Integer(QStringLiteral("Tag"), Tag, 0);
        Defs.Float(QStringLiteral("Zoom"), Zoom, 100, TValueKind::Single);
        Defs.Float(QStringLiteral("When"), When, 0, TValueKind::Date);
        Defs.Enum(QStringLiteral("Alignment"), Alignment,
                  {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"), QStringLiteral("taCenter")});
        Defs.Set(QStringLiteral("Options"), Options, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        Defs.String(QStringLiteral("Caption"), Caption);
        Defs.WideString(QStringLiteral("Hint"), Hint);
        Defs.Font(QStringLiteral("Font"), Font);
        Defs.Persistent(QStringLiteral("Frame"), Frame);
        Defs.Component(QStringLiteral("Link"), Link);
        Defs.Event(QStringLiteral("OnPrint"), OnPrint);
        Defs.Strings(QStringLiteral("Lines"), Lines);
        Defs.Collection(QStringLiteral("Items"), Items);
        Defs.DefineList(
            QStringLiteral("ColLines"), [this] { return ColLines; },
            [this](const std::vector<TStreamValue>& V) { ColLines = V; }, [this] { return !ColLines.empty(); });
        Defs.DefineBinary(
            QStringLiteral("Data"), [this] { return Data; }, [this](const QByteArray& B) { Data = B; },
            [this] { return !Data.isEmpty(); });
    }
    QList<TComponent*> GetChildren() const override { return Children; }
    void ReadChild(TComponent* Child) override { Children.append(Child); }

    qint64 Left = 0;
    int Tag = 0;
    double Zoom = 100, When = 0;
    TAlignment Alignment = taLeftJustify;
    quint8 Options = 0;
    QString Caption, Hint, OnPrint;
    TFont Font;
    TFuzzFrame Frame;
    TFuzzPrintable* Link = nullptr;
    QStringList Lines;
    QList<TItem> Items;
    std::vector<TStreamValue> ColLines;
    QByteArray Data;
    QList<TComponent*> Children;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    RegisterClass<TFuzzPrintable>(QStringLiteral("TFuzzPrintable"));
    RegisterGenericClass(QStringLiteral("TGeneric"));
    const QByteArray Text = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    std::unique_ptr<TComponent> C;
    try {
        C.reset(TComponentStream::TextToComponent(Text));
    } catch (const EReadError&) {
        return 0;
    }
    const QByteArray Written = TComponentStream::ComponentToText(*C);
    std::unique_ptr<TComponent> Back;
    try {
        Back.reset(TComponentStream::TextToComponent(Written));
    } catch (const EReadError& E) {
        std::fprintf(stderr, "written text does not read back: %s\n%s\n", E.what(), Written.constData());
        std::abort();
    }
    if (const QByteArray Again = TComponentStream::ComponentToText(*Back); Again != Written) {
        std::fprintf(stderr, "written text is not stable:\n%s\n----\n%s\n", Written.constData(), Again.constData());
        std::abort();
    }
    return 0;
}
