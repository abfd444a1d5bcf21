/*
 * Gives the fuzz check a set of component classes and runs texts through them. Register makes the
 * classes known by name and has to run before Check, which reads a text into a component, writes
 * it, reads that text back and writes it again. TFuzzPrintable declares the properties, holding a
 * TFuzzFrame by value, a list of TItem and its child components, so one text can reach nested
 * objects, collections and references together.
 */
#include "TFuzzedComponents.h"

#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TPropertyDefs.h"

#include <memory>

namespace {

// A collection element needs no base class here: a plain struct with a DefineProperties that is
// not virtual is enough.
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
        // The 100 repeats the starting value of the Zoom field, as the 0 for Tag and When does;
        // change both places together, or a fresh object no longer holds its declared default.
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
        // The last function says whether there is anything to write, so an empty list stays out of
        // the text; Data below follows the same rule.
        Defs.DefineList(
            QStringLiteral("ColLines"), [this] { return ColLines; },
            [this](const std::vector<TStreamValue>& V) { ColLines = V; }, [this] { return !ColLines.empty(); });
        Defs.DefineBinary(
            QStringLiteral("Data"), [this] { return Data; }, [this](const QByteArray& B) { Data = B; },
            [this] { return !Data.isEmpty(); });
    }
    QList<TComponent*> GetChildren() const override { return Children; }
    // Appends in reading order, and GetChildren returns the same list, so children are written in
    // the order they were read.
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

namespace TFuzzedComponents {

void Register()
{
    // The string must equal what ClassName returns, since written text has to lead back to this
    // class.
    RegisterClass<TFuzzPrintable>(QStringLiteral("TFuzzPrintable"));
    RegisterGenericClass(QStringLiteral("TGeneric"));
}

QByteArray Check(const QByteArray& Text)
{
    std::unique_ptr<TComponent> C;
    try {
        C.reset(TComponentStream::TextToComponent(Text));
    } catch (const EReadError&) {
        // A refusal counts as a pass. Only EReadError is caught, so another exception type leaves
        // Check and reaches the caller.
        return {};
    }
    const QByteArray Written = TComponentStream::ComponentToText(*C);
    std::unique_ptr<TComponent> Back;
    try {
        Back.reset(TComponentStream::TextToComponent(Written));
    } catch (const EReadError& E) {
        return QByteArray("written text does not read back: ") + E.what() + "\n" + Written;
    }
    // Compares the two written texts, not the input, which may spell the same values differently.
    // C is still alive here, so both components exist side by side.
    if (const QByteArray Again = TComponentStream::ComponentToText(*Back); Again != Written)
        return "written text is not stable:\n" + Written + "\n----\n" + Again;
    return {};
}

} // namespace TFuzzedComponents
