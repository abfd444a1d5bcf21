// The published properties of the report classes, under the names and in
// the order that stored definitions use, and their registration.
#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TPropertyDefs.h"
#include "platform/db/TDataSet.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRGroup.h"
#include "platform/report/TQRImage.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRMemo.h"
#include "platform/report/TQRPrintContext.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQRShape.h"
#include "platform/report/TQRSubDetail.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include <climits>
#include <cmath>

namespace {

// Builds the name tables for enums and sets. A name's place in the list stands for its value (an
// enum's ordinal, a set's bit number), so names must stay in the order of the C++ constants.
// QLatin1String reads each byte as one Latin-1 character, which suits these plain ASCII
// identifiers.
QStringList Names(std::initializer_list<const char*> L)
{
    QStringList Out;
    for (const char* N : L)
        Out << QLatin1String(N);
    return Out;
}

// Built once, on first use, and then shared by the printables that declare Alignment. The order
// gives the values: taLeftJustify 0, taRightJustify 1, taCenter 2.
const QStringList& AlignmentNames()
{
    static const QStringList N = Names({"taLeftJustify", "taRightJustify", "taCenter"});
    return N;
}

// Asks Name for the values 0 to Count - 1, so the enum has to run from 0 without gaps and Count is
// its last value plus one. For TQRShapeType the last is qrsRightAndLeft, 5: Count is 6. A constant
// added after the last one needs the caller's Count changed too, or it gets no name here.
template <typename F>
QStringList NamesOf(int Count, F Name)
{
    QStringList Out;
    for (int i = 0; i < Count; ++i)
        Out << Name(i);
    return Out;
}

// Takes an integer or a float alike, because Number writes whole figures as integers even where
// the property is a float. Other kinds of value throw EConvertError.
double AsNumber(const TStreamValue& V)
{
    if (V.Kind == TValueKind::Integer)
        return double(V.Int);
    if (V.IsFloat())
        return V.Float;
    throw EConvertError(QStringLiteral("a number expected"));
}

// A whole number that an int holds; a float is cut toward zero.
int AsInt(const TStreamValue& V)
{
    const double D = AsNumber(V);
    // Both bounds are exact in a double, and they let in fractions that the cut brings back into
    // range: 2147483647.9 passes and gives 2147483647, while 2147483648 throws. The test is
    // written as a negated "inside", so that NaN, for which each comparison is false, throws as
    // well.
    if (!(D > double(INT_MIN) - 1 && D < double(INT_MAX) + 1))
        throw EConvertError(QStringLiteral("a number from %1 to %2 expected").arg(INT_MIN).arg(INT_MAX));
    return int(D);
}

// A colour as a 32-bit value: $80000005 is the system colour clWindow.
TColor AsColorValue(const TStreamValue& V)
{
    // An integer skips AsInt's range check on purpose: $80000005 is 2147483653, above INT_MAX, and
    // AsInt would refuse it. Floats still go through AsInt and must fit an int.
    if (V.Kind == TValueKind::Integer)
        return TColor(V.Int);
    return TColor(AsInt(V));
}

// Tenths of a millimetre as whole pixels.
int TenthsToPixels(double Tenths)
{
    // At 96 pixels an inch a pixel is 254 / 96, about 2.646 tenths, so 100 tenths are 37.8 pixels
    // and round to 38.
    const double Pixels = Tenths / QRTenthsPerPixel;
    // The check comes before qRound, as rounding a double that an int can't hold has no defined
    // result. The limits lie one inside the int range, so the rounded value still fits, and NaN
    // fails the negated test.
    if (!(Pixels > double(INT_MIN) + 1 && Pixels < double(INT_MAX) - 1))
        throw EConvertError(QStringLiteral("a size of at most %1 pixels expected").arg(INT_MAX - 1));
    return qRound(Pixels);
}

TStreamValue Number(double D)
{
    if (D == std::floor(D) && std::abs(D) < 1e15)
        return TStreamValue::Integer(qint64(D));
    return TStreamValue::FloatValue(D);
}

// The counterpart of NumbersOf: an empty list gives an empty list value.
TStreamValue NumberList(const QList<double>& Values)
{
    std::vector<TStreamValue> Items;
    for (double D : Values)
        Items.push_back(Number(D));
    return TStreamValue::ListOf(std::move(Items));
}

// Insists on a list, so a single number throws, as does an item that is no number. The length is
// left to the caller, since a printable needs four values and a band at least one.
QList<double> NumbersOf(const TStreamValue& V)
{
    if (V.Kind != TValueKind::List)
        throw EConvertError(QStringLiteral("a list of numbers expected"));
    QList<double> Out;
    for (const TStreamValue& I : V.Items)
        Out << AsNumber(I);
    return Out;
}

// Size.Values: tenths of a millimetre of pixel sizes. The values read are
// written back as long as the pixels still round to them, so a definition
// keeps its exact figures; changed pixels give new values.
void DefineSizeValues(TPropertyDefs& D, QList<double>& Read, QList<int*> Pixels)
{
    // Read and the ints behind Pixels are used when the property is read or written, not now, so
    // they must live as long as Defs uses these functions. Callers pass members of the component
    // itself.
    D.Value(
         QStringLiteral("Size.Values"),
         [&Read, Pixels] {
             QList<double> Out;
             // Nothing read yet, or a list of another length, means there are no figures to keep.
             // Same then starts false, and the test in the loop stops before it indexes Read.
             bool Same = Read.size() == Pixels.size();
             for (qsizetype i = 0; i < Pixels.size(); ++i) {
                 const double V = *Pixels.at(i) * QRTenthsPerPixel;
                 // A stored 100 is read as 38 pixels, and 38 pixels are 100.54 tenths. While the
                 // size is still 38 the original 100 is written again; at 39 it no longer matches
                 // and the computed figures go out. One changed size replaces the whole list.
                 if (Same && qRound(Read.at(i) / QRTenthsPerPixel) != *Pixels.at(i))
                     Same = false;
                 Out << V;
             }
             return NumberList(Same ? Read : Out);
         },
         [&Read, Pixels](const TStreamValue& V) {
             const QList<double> Values = NumbersOf(V);
             // Checked before the loop, which indexes Values by the positions in Pixels.
             if (Values.size() != Pixels.size())
                 throw EConvertError(QStringLiteral("%1 numbers expected").arg(Pixels.size()));
             for (qsizetype i = 0; i < Pixels.size(); ++i)
                 *Pixels.at(i) = TenthsToPixels(Values.at(i));
             // Kept only after each figure has been converted, so figures that were refused are
             // not written back later.
             Read = Values;
         })
        .Always();
}

// Shared by printables, bands and the report. F is held by reference, so it has to be a member of
// the component whose properties are being defined.
void DefineFrame(TPropertyDefs& Defs, TQRFrame& F)
{
    Defs.Nested(QStringLiteral("Frame"), [&F](TPropertyDefs& D) {
        D.Color(QStringLiteral("Color"), F.Color).Always();
        D.Boolean(QStringLiteral("DrawTop"), F.DrawTop).Always();
        D.Boolean(QStringLiteral("DrawBottom"), F.DrawBottom).Always();
        D.Boolean(QStringLiteral("DrawLeft"), F.DrawLeft).Always();
        D.Boolean(QStringLiteral("DrawRight"), F.DrawRight).Always();
        // The names follow the order of the pen style's values, from psSolid on.
        D.Enum(QStringLiteral("Style"), F.Style,
               Names({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}));
        D.Integer(QStringLiteral("Width"), F.Width, 1);
    });
}

// A printable's font: written only when it has a font of its own; reading
// any part of it gives it one.
void DefinePrintableFont(TPropertyDefs& Defs, TQRPrintable& P)
{
    TQRPrintable* Self = &P;
    // Evaluated when the definition is written, not when the properties are declared, so it
    // follows a ParentFont changed in between.
    auto Own = [Self] { return !Self->ParentFont; };
    Defs.Nested(QStringLiteral("Font"), [Self, Own](TPropertyDefs& D) {
        TFont& F = Self->Font;
        D.Value(
             QStringLiteral("Charset"),
             [&F] {
                 const QString Ident = CharsetToIdent(F.Charset);
                 // A character set with a known identifier is written by name, others as their
                 // number. Reading takes both forms, so either one comes back as the same
                 // character set.
                 return Ident.isEmpty() ? TStreamValue::Integer(F.Charset) : TStreamValue::Ident(Ident);
             },
             [Self](const TStreamValue& V) {
                 Self->ParentFont = false;
                 if (V.Kind == TValueKind::Ident) {
                     // An unknown identifier throws rather than falling back to some default
                     // character set.
                     const auto C = IdentToCharset(V.Text);
                     if (!C)
                         throw EConvertError(QStringLiteral("character set expected"));
                     Self->Font.Charset = *C;
                 } else {
                     Self->Font.Charset = AsInt(V);
                 }
             })
            .Stored(Own);
        D.Value(
             QStringLiteral("Color"),
             [&F] {
                 const QString Ident = ColorToIdent(F.Color);
                 // As with Charset, the identifier is preferred and the number stands in for
                 // colours that have none.
                 return Ident.isEmpty() ? TStreamValue::Integer(F.Color) : TStreamValue::Ident(Ident);
             },
             [Self](const TStreamValue& V) {
                 Self->ParentFont = false;
                 if (V.Kind == TValueKind::Ident) {
                     const auto C = IdentToColor(V.Text);
                     if (!C)
                         throw EConvertError(QStringLiteral("colour expected"));
                     Self->Font.Color = *C;
                 } else {
                     // AsColorValue, not AsInt, because system colours given as numbers lie above
                     // INT_MAX.
                     Self->Font.Color = AsColorValue(V);
                 }
             })
            .Stored(Own);
        // Height goes through Height() and SetHeight(), while the FontSize property declared by
        // DefineTextSettings works on the font's Size. Both therefore concern the same font, and
        // the one read later takes effect last.
        D.Integer(QStringLiteral("Height"), [&F] { return qint64(F.Height()); },
                  [Self](qint64 V) { Self->ParentFont = false; Self->Font.SetHeight(int(V)); })
            .Always()
            .Stored(Own);
        D.String(QStringLiteral("Name"), [&F] { return F.Name; },
                 [Self](const QString& V) { Self->ParentFont = false; Self->Font.Name = V; })
            .Always()
            .Stored(Own);
        // A set is kept as bits in the order of the names: fsBold 1, fsItalic 2, fsUnderline 4,
        // fsStrikeOut 8. Bold and underlined together are 5.
        D.Set(QStringLiteral("Style"), [&F] { return qint64(F.Style); },
              [Self](qint64 V) { Self->ParentFont = false; Self->Font.Style = int(V); },
              Names({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}))
            .Always()
            .Stored(Own);
    });
}

} // namespace

// Derived classes call this first, so the position, frame and size stand ahead of their own
// properties.
void TQRPrintable::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    Defs.Integer(QStringLiteral("Left"), Left).Always();
    Defs.Integer(QStringLiteral("Top"), Top).Always();
    Defs.Integer(QStringLiteral("Width"), Width).Always();
    Defs.Integer(QStringLiteral("Height"), Height).Always();
    DefineFrame(Defs, Frame);
    // The order is that of the stored list: height, left, top, width. Size.Values is declared
    // after the four pixel properties, so in a definition in this order its figures are applied
    // last and set the same four members again.
    DefineSizeValues(Defs, FReadSizeValues, {&Height, &Left, &Top, &Width});
}

namespace {

// The settings label-like printables share, in their stored order; Between
// declares what a class puts between AutoStretch and Color (Caption), and
// After what comes between WordWrap and FontSize (Expression).
void DefineTextSettings(TPropertyDefs& Defs, TQRPrintable& P, bool Stretch, bool Wrap,
                        const std::function<void()>& BeforeColor, const std::function<void()>& BeforeFont,
                        const std::function<void()>& AfterWrap)
{
    // The order of these calls is the stored order, which is why the classes pass in functions for
    // their own properties rather than declaring them before or after this call. The functions run
    // at once, inside this call, so they may capture the caller's locals by reference.
    Defs.Enum(QStringLiteral("Alignment"), P.Alignment, AlignmentNames()).Always();
    Defs.Boolean(QStringLiteral("AlignToBand"), P.AlignToBand).Always();
    Defs.Boolean(QStringLiteral("AutoSize"), P.AutoSize).Always();
    if (Stretch)
        Defs.Boolean(QStringLiteral("AutoStretch"), P.AutoStretch).Always();
    // An empty function, passed as {}, means the class has nothing at this place; calling it would
    // throw std::bad_function_call, hence the test.
    if (BeforeColor)
        BeforeColor();
    Defs.Color(QStringLiteral("Color"), P.Color, clWhite).Always();
    if (BeforeFont)
        BeforeFont();
    DefinePrintableFont(Defs, P);
    // Comes after the font because reading any part of Font clears ParentFont. In a definition in
    // this order, a stored ParentFont has the last word.
    Defs.Boolean(QStringLiteral("ParentFont"), P.ParentFont, true);
    Defs.Boolean(QStringLiteral("Transparent"), P.Transparent).Always();
    if (Wrap)
        Defs.Boolean(QStringLiteral("WordWrap"), P.WordWrap, true).Always();
    if (AfterWrap)
        AfterWrap();
    TQRPrintable* Self = &P;
    // Written from the effective font, so a printable that uses its parent's font still states a
    // size. Reading sets the size in the printable's own Font and leaves ParentFont as it is.
    Defs.Integer(QStringLiteral("FontSize"), [Self] { return qint64(Self->EffectiveFont().Size); },
                 [Self](qint64 V) { Self->Font.Size = int(V); })
        .Always();
}

} // namespace

// Caption goes between AutoStretch and Color, the first of the three places DefineTextSettings
// offers.
void TQRLabel::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    DefineTextSettings(Defs, *this, true, true, [&] { Defs.String(QStringLiteral("Caption"), Caption); }, {}, {});
}

// Lines goes between Color and Font, one place later than a label's Caption.
void TQRMemo::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    DefineTextSettings(Defs, *this, true, true, {}, [&] { Defs.Strings(QStringLiteral("Lines"), Lines); }, {});
}

// Declares neither AutoStretch nor WordWrap, hence the two false arguments.
void TQRSysData::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    DefineTextSettings(Defs, *this, false, false, {}, [&] {
        // The table covers 0 to qrsDetailNo, so qrsDetailNo has to remain the last kind of system
        // data.
        Defs.Enum(QStringLiteral("Data"), Data, NamesOf(int(qrsDetailNo) + 1, [](int i) { return SysDataTypeName(TQRSysDataType(i)); })).Always();
        Defs.String(QStringLiteral("Text"), Text);
    }, {});
}

// Uses two places: ResetAfterPrint before the font, Expression and Mask between WordWrap and
// FontSize.
void TQRExpr::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    DefineTextSettings(Defs, *this, true, true, {}, [&] { Defs.Boolean(QStringLiteral("ResetAfterPrint"), ResetAfterPrint).Always(); },
                       [&] {
                           Defs.String(QStringLiteral("Expression"), Expression);
                           Defs.String(QStringLiteral("Mask"), Mask);
                       });
}

void TQRDBCalc::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    DefineTextSettings(Defs, *this, true, true,
                       [&] {
                           // Accepts any component, null included, where the band references below
                           // refuse one of the wrong class.
                           Defs.Reference(
                               QStringLiteral("DataSource"), [this] { return DataSource; },
                               [this](TComponent* C) { DataSource = C; return true; });
                           // DataField before Expression: setting the field rebuilds the expression.
                           Defs.String(QStringLiteral("DataField"), [this] { return DataField(); },
                                       [this](const QString& V) { SetDataField(V); });
                       },
                       [&] { Defs.Boolean(QStringLiteral("ResetAfterPrint"), ResetAfterPrint).Always(); },
                       [&] {
                           // Bound straight to the member, so reading it doesn't touch the data
                           // field. Read after DataField, a stored Expression replaces the one
                           // that setting the field has built.
                           Defs.String(QStringLiteral("Expression"), Expression);
                           // qrcAverage has to remain the last operation, as the table ends there.
                           Defs.Enum(QStringLiteral("Operation"), Operation,
                                     NamesOf(int(qrcAverage) + 1, [](int i) { return CalcOperationName(TQRCalcOperation(i)); }));
                           Defs.String(QStringLiteral("PrintMask"), PrintMask);
                       });
}

// The data set is declared ahead of the field name that refers to it, both between Color and Font.
// Mask follows WordWrap.
void TQRDBText::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    DefineTextSettings(Defs, *this, true, true,
                       {},
                       [&] {
                           Defs.Component(QStringLiteral("DataSet"), DataSet);
                           Defs.String(QStringLiteral("DataField"), DataField);
                       },
                       [&] { Defs.String(QStringLiteral("Mask"), Mask); });
}

// Has no text, so it skips DefineTextSettings and with it Alignment, Color and the font. Shape's
// table has six names, for 0 to qrsRightAndLeft.
void TQRShape::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    Defs.Brush(QStringLiteral("Brush"), Brush);
    Defs.Pen(QStringLiteral("Pen"), Pen);
    Defs.Enum(QStringLiteral("Shape"), Shape, NamesOf(int(qrsRightAndLeft) + 1, [](int i) { return ShapeTypeName(TQRShapeType(i)); }));
}

// Declares AutoSize itself, since DefineTextSettings, which does so for the text printables, is
// not used here.
void TQRImage::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    Defs.Boolean(QStringLiteral("AutoSize"), AutoSize);
    Defs.Boolean(QStringLiteral("Center"), Center);
    // The picture is stored as one block of bytes that PictureData makes and LoadPictureData takes
    // back. The last function leaves the property out while there is no picture.
    Defs.DefineBinary(
        QStringLiteral("Picture.Data"), [this] { return PictureData(); },
        [this](const QByteArray& B) { LoadPictureData(B); }, [this] { return !Picture.isNull(); });
    Defs.Boolean(QStringLiteral("Stretch"), Stretch);
}

void TQRPrintableGrid::DefineProperties(TPropertyDefs& Defs)
{
    TQRPrintable::DefineProperties(Defs);
    Defs.Pen(QStringLiteral("BorderPen"), BorderPen);
    // ListOf and LinesOf turn grid lines into a flat list of integers and back. They are locals,
    // so the functions handed to Defs below hold copies of them: those functions may run after
    // this method has returned.
    auto ListOf = [](const QList<TQRGridLine>& Lines) {
        std::vector<TStreamValue> Items;
        for (int V : EncodeLines(Lines))
            Items.push_back(TStreamValue::Integer(V));
        return Items;
    };
    auto LinesOf = [](const std::vector<TStreamValue>& Items) {
        QList<int> Values;
        for (const TStreamValue& I : Items)
            Values << AsInt(I);
        // Each line takes five integers in a row: ten make two lines, twelve throw. An empty list
        // passes and gives no lines. The check stands before DecodeLines, so that only whole lines
        // reach it.
        if (Values.size() % 5 != 0) // the reader names the property and the line
            throw EConvertError(QStringLiteral("five integers a line expected, %1 given").arg(Values.size()));
        return DecodeLines(Values);
    };
    // Column and row lines share one encoding and differ only in the member they fill. Empty lists
    // are not stored.
    Defs.DefineList(
        QStringLiteral("ColLines"), [this, ListOf] { return ListOf(FColLines); },
        [this, LinesOf](const std::vector<TStreamValue>& V) { FColLines = LinesOf(V); },
        [this] { return !FColLines.isEmpty(); });
    Defs.DefineList(
        QStringLiteral("RowLines"), [this, ListOf] { return ListOf(FRowLines); },
        [this, LinesOf](const std::vector<TStreamValue>& V) { FRowLines = LinesOf(V); },
        [this] { return !FRowLines.isEmpty(); });
    Defs.Integer(QStringLiteral("ColsNo"), ColsNo).Always();
    Defs.Integer(QStringLiteral("RowsNo"), RowsNo).Always();
    // Margins holds four flags that are stored as one set. The bit numbers follow the names below:
    // top 1, left 2, right 4, bottom 8, so top and right together are 5. Both functions and the
    // list of names have to change together.
    Defs.Set(
            QStringLiteral("Margins"),
            [this] {
                return qint64((Margins.DrawTop ? 1 : 0) | (Margins.DrawLeft ? 2 : 0) | (Margins.DrawRight ? 4 : 0)
                              | (Margins.DrawBottom ? 8 : 0));
            },
            [this](qint64 V) { Margins = {bool(V & 1), bool(V & 2), bool(V & 4), bool(V & 8)}; },
            Names({"DrawTop", "DrawLeft", "DrawRight", "DrawBottom"}))
        .Always();
    Defs.Boolean(QStringLiteral("StretchGrid"), StretchGrid).Always();
    Defs.Integer(QStringLiteral("VOffset"), VOffset).Always();
}

// --- bands ---------------------------------------------------------------------------

void TQRCustomBand::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    Defs.Integer(QStringLiteral("Height"), Height).Always();
    DefineFrame(Defs, Frame);
    Defs.Boolean(QStringLiteral("AlignToBottom"), AlignToBottom).Always();
    Defs.Event(QStringLiteral("BeforePrint"), BeforePrintHandler);
    Defs.Color(QStringLiteral("Color"), Color, clWhite).Always();
    Defs.Boolean(QStringLiteral("Enabled"), Enabled, true);
    Defs.Boolean(QStringLiteral("ForceNewColumn"), ForceNewColumn).Always();
    Defs.Boolean(QStringLiteral("ForceNewPage"), ForceNewPage).Always();
    // The width is the report's; the values keep what was read for it.
    auto* Self = this;
    // A band stores two figures, height and width, but only the height can be set through them.
    // DefineSizeValues doesn't fit here, as it ties each figure to a pixel member of its own.
    Defs.Value(
            QStringLiteral("Size.Values"),
            [Self] {
                // The figures to write if those read no longer hold. A band without a report has
                // no width to give and writes 0.
                QList<double> Out{Self->Height * QRTenthsPerPixel,
                                  Self->FParentReport ? Self->FParentReport->PrintableWidth() * QRTenthsPerPixel : 0};
                // Only the height is compared: the figures read are kept while their first still
                // rounds to Height. A list that didn't have exactly two values is replaced by the
                // computed pair.
                if (Self->FReadSizeValues.size() == 2 && qRound(Self->FReadSizeValues.at(0) / QRTenthsPerPixel) == Self->Height)
                    Out = Self->FReadSizeValues;
                return NumberList(Out);
            },
            [Self](const TStreamValue& V) {
                const QList<double> Values = NumbersOf(V);
                // One value is enough. Further ones are kept in FReadSizeValues but change nothing
                // in the band.
                if (Values.isEmpty())
                    throw EConvertError(QStringLiteral("the band's height expected"));
                Self->Height = TenthsToPixels(Values.first());
                Self->FReadSizeValues = Values;
            })
        .Always();
    // rbChild has to remain the last band type. TQRReportMaker chooses its title, header, detail,
    // footer and summary bands by this value, so a wrong name order would print bands in the wrong
    // role.
    Defs.Enum(QStringLiteral("BandType"), BandType,
              NamesOf(int(rbChild) + 1, [](int i) { return BandTypeName(TQRBandType(i)); }))
        .Always();
}

// Called with a component read inside this band. SetParent ties a printable to the band it was
// stored in, whose printables are printed with it.
void TQRCustomBand::ReadChild(TComponent* Child)
{
    if (auto* P = dynamic_cast<TQRPrintable*>(Child))
        P->SetParent(this);
}

// ParentBand names the band after which this one prints. TQRReportMaker leaves out a child band
// that has none, and takes the first one if several name the same parent.
void TQRChildBand::DefineProperties(TPropertyDefs& Defs)
{
    TQRCustomBand::DefineProperties(Defs);
    Defs.Reference(
        QStringLiteral("ParentBand"), [this] { return FParentBand; },
        [this](TComponent* C) {
            auto* B = dynamic_cast<TQRCustomBand*>(C);
            // Null is accepted and clears the reference; a component that is no band is refused by
            // returning false, with the old reference left in place.
            if (C && !B)
                return false;
            SetParentBand(B);
            return true;
        });
}

// Expression is what TQRReportMaker evaluates for each record: a changed value ends the group.
// FooterBand is then printed before the next group's header.
void TQRGroup::DefineProperties(TPropertyDefs& Defs)
{
    TQRCustomBand::DefineProperties(Defs);
    Defs.String(QStringLiteral("Expression"), Expression);
    Defs.Reference(
        QStringLiteral("FooterBand"), [this] { return FFooterBand; },
        [this](TComponent* C) {
            auto* B = dynamic_cast<TQRCustomBand*>(C);
            // The same rule as for a child band's parent: null clears the footer, another kind of
            // component is refused.
            if (C && !B)
                return false;
            SetFooterBand(B);
            return true;
        });
}

void TQRSubDetail::DefineProperties(TPropertyDefs& Defs)
{
    TQRCustomBand::DefineProperties(Defs);
    Defs.Component(QStringLiteral("DataSet"), DataSet);
    // Makes the setter for either band reference. Header is captured by value, because the
    // function returned is used after this call has ended.
    auto BandRef = [this](const char* Name, bool Header) {
        return [this, Header](TComponent* C) {
            auto* B = dynamic_cast<TQRCustomBand*>(C);
            if (C && !B)
                return false;
            // Both go through the setters rather than the members, as ParentBand and a group's
            // FooterBand do.
            Header ? SetHeaderBand(B) : SetFooterBand(B);
            return true;
        };
        (void)Name;
    };
    Defs.Reference(QStringLiteral("FooterBand"), [this] { return FFooterBand; }, BandRef("FooterBand", false));
    Defs.Reference(QStringLiteral("HeaderBand"), [this] { return FHeaderBand; }, BandRef("HeaderBand", true));
    // When true, the header and footer bands print even if the data set has no records; when
    // false, an empty data set prints nothing of this band.
    Defs.Boolean(QStringLiteral("PrintIfEmpty"), PrintIfEmpty, true);
}

// --- the report ----------------------------------------------------------------------

void TQuickRep::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    DefineFrame(Defs, Frame);
    // The two tables run in parallel: entry 2 is rbColumnHeader and "HasColumnHeader", giving the
    // property Bands.HasColumnHeader. A type added to one needs its name at the same place in the
    // other.
    static const QList<TQRBandType> Switches{rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbPageFooter, rbSummary};
    static const char* const SwitchNames[] = {"HasTitle", "HasPageHeader", "HasColumnHeader", "HasDetail",
                                              "HasPageFooter", "HasSummary"};
    for (qsizetype i = 0; i < Switches.size(); ++i) {
        // A fresh constant for each turn, captured by value, so each pair of functions keeps its
        // own band type after the loop has ended.
        const TQRBandType T = Switches.at(i);
        // Read from definitions that carry them; the bands themselves are stored.
        Defs.Boolean(QStringLiteral("Bands.") + QLatin1String(SwitchNames[i]), [this, T] { return HasBand(T); },
                     [this, T](bool V) { SetHasBand(T, V); })
            .Stored(false);
    }
    Defs.Event(QStringLiteral("BeforePrint"), BeforePrintHandler);
    Defs.Component(QStringLiteral("DataSet"), DataSet);
    Defs.Font(QStringLiteral("Font"), Font);
    // Bits in name order: FirstPageHeader 1, LastPageFooter 2, Compression 4. TQRReportMaker tests
    // the first two to decide on the header of page 1 and the footer of the last page.
    Defs.Set(QStringLiteral("Options"), Options, Names({"FirstPageHeader", "LastPageFooter", "Compression"})).Always();
    Defs.Nested(QStringLiteral("Page"), [this](TPropertyDefs& D) {
        D.Integer(QStringLiteral("Columns"), Page.Columns).Always();
        // Orientation, paper size and values go through the page's own methods, not straight into
        // members as Columns does.
        D.Enum(QStringLiteral("Orientation"), [this] { return int(Page.Orientation()); },
               [this](int V) { Page.SetOrientation(TPrinterOrientation(V)); }, Names({"poPortrait", "poLandscape"}))
            .Always();
        D.Enum(QStringLiteral("PaperSize"), [this] { return int(Page.PaperSize()); },
               [this](int V) { Page.SetPaperSize(TQRPaperSize(V)); },
               NamesOf(QRPaperSizeCount, [](int i) { return PaperSizeName(TQRPaperSize(i)); }))
            .Always();
        // Declared after Orientation and PaperSize, so in a definition in this order the explicit
        // figures are applied last.
        D.Value(QStringLiteral("Values"), [this] { return NumberList(Page.Values()); },
                [this](const TStreamValue& V) { Page.SetValues(NumbersOf(V)); })
            .Always();
    });
    Defs.Nested(QStringLiteral("PrinterSettings"), [this](TPropertyDefs& D) {
        D.Integer(QStringLiteral("Copies"), PrinterSettings.Copies).Always();
        D.Boolean(QStringLiteral("Duplex"), PrinterSettings.Duplex).Always();
        D.Integer(QStringLiteral("FirstPage"), PrinterSettings.FirstPage).Always();
        D.Integer(QStringLiteral("LastPage"), PrinterSettings.LastPage).Always();
        // TQRBin::Last is a bin with a name like the others, not an end mark, so it is counted in:
        // 0 to 13, fourteen names.
        D.Enum(QStringLiteral("OutputBin"), PrinterSettings.OutputBin,
               NamesOf(int(TQRBin::Last) + 1, [](int i) { return BinName(TQRBin(i)); }))
            .Always();
        // -1 is the default and means the printer object's current printer; 0 would already be the
        // first in its list.
        D.Integer(QStringLiteral("PrinterIndex"), PrinterSettings.PrinterIndex, -1);
    });
    Defs.Boolean(QStringLiteral("PrintIfEmpty"), PrintIfEmpty, true).Always();
    Defs.String(QStringLiteral("ReportTitle"), ReportTitle);
    Defs.Boolean(QStringLiteral("SnapToGrid"), SnapToGrid, true).Always();
    Defs.Enum(QStringLiteral("Units"), Units, NamesOf(int(TQRUnit::Native) + 1, [](int i) { return UnitName(TQRUnit(i)); }))
        .Always();
    Defs.Integer(QStringLiteral("Zoom"), Zoom, 100).Always();
}

// Bands join the report through SetParentReport, which makes it the source of their width. Other
// components stored directly in the report are kept in FLoose.
void TQuickRep::ReadChild(TComponent* Child)
{
    if (auto* B = dynamic_cast<TQRCustomBand*>(Child))
        B->SetParentReport(this);
    else
        FLoose.append(Child);
}

// Each string is the class name as it stands in stored definitions, and must stay as it is for
// these to be read. A new report class needs a line here, and a DefineProperties that calls its
// base class first.
void RegisterReportClasses()
{
    RegisterClass<TQuickRep>(QStringLiteral("TQuickRep"));
    RegisterClass<TQRBand>(QStringLiteral("TQRBand"));
    RegisterClass<TQRChildBand>(QStringLiteral("TQRChildBand"));
    RegisterClass<TQRGroup>(QStringLiteral("TQRGroup"));
    RegisterClass<TQRSubDetail>(QStringLiteral("TQRSubDetail"));
    RegisterClass<TQRLabel>(QStringLiteral("TQRLabel"));
    RegisterClass<TQRSysData>(QStringLiteral("TQRSysData"));
    RegisterClass<TQRExpr>(QStringLiteral("TQRExpr"));
    RegisterClass<TQRDBText>(QStringLiteral("TQRDBText"));
    RegisterClass<TQRDBCalc>(QStringLiteral("TQRDBCalc"));
    RegisterClass<TQRShape>(QStringLiteral("TQRShape"));
    RegisterClass<TQRMemo>(QStringLiteral("TQRMemo"));
    RegisterClass<TQRImage>(QStringLiteral("TQRImage"));
    RegisterClass<TQRPrintableGrid>(QStringLiteral("TQRPrintableGrid"));
}
