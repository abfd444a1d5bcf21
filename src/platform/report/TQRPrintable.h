#pragma once
// TQRPrintable: the base of everything printed on a band. Position and size
// are pixels at 96 per inch relative to the band (at 100 % zoom). The
// printable is owned by its owner (the form or report that created it) and
// printed with its parent band; freeing either side takes it out of the other.
#include "platform/components/TComponent.h"
#include "platform/components/TGraphics.h"
#include "platform/report/TQRFrame.h"

#include <QList>
#include <QString>

class TQRCustomBand;
struct TQRPrintContext;

class TQRPrintable : public TComponent {
public:
    explicit TQRPrintable(TComponent* AOwner = nullptr);
    ~TQRPrintable() override;
    QString ClassName() const override { return QStringLiteral("TQRPrintable"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    TQRCustomBand* Parent() const { return FParent; }
    // Moves the printable onto ABand (appended last, so drawn on top); nullptr takes it off.
    void SetParent(TQRCustomBand* ABand);
    // Draws it above the other printables of its band.
    void BringToFront();

    int Left = 0, Top = 0, Width = 65, Height = 17;
    TAlignment Alignment = taLeftJustify;
    bool AlignToBand = false;
    bool AutoSize = false;
    bool AutoStretch = false;
    TFont Font;
    bool ParentFont = true;        // print with the report's font
    TQRFrame Frame;
    TColor Color = clWhite;
    bool Transparent = false;
    bool WordWrap = true;
    bool Enabled = true;

    // The font printed with: the report's when ParentFont is set.
    TFont EffectiveFont() const;
    void SetFont(const TFont& AFont) { Font = AFont; ParentFont = false; }

    // Called once at the start of a production, before any record.
    void BeginProduction(TQRPrintContext& Context);
    // Called for every record the report goes through, before its bands print.
    virtual void UpdateRecord(TQRPrintContext&) {}
    // Draws the printable onto the context's page.
    virtual void Print(TQRPrintContext& Context) = 0;

protected:
    virtual void DoBeginProduction(TQRPrintContext&) {}
    // Prints Text as label-like printables do: AutoSize, AlignToBand,
    // alignment, word wrap clipped to the fixed height, background and frame.
    // Text is taken by value: a text made for the printing moves onto the page.
    // The lines below the fixed height are left out; the last line printed
    // keeps the rest of the text for the export filters (TQRPageText::Whole).
    // An empty Text prints no text, unless Value: the empty value of a data
    // field or expression then keeps its place as an empty page text.
    enum class TTextKind { Caption, Value };
    void PrintText(TQRPrintContext& Context, QString Text, bool Wrap, TTextKind Kind = TTextKind::Caption);

private:
    TQRCustomBand* FParent = nullptr;
    int FFontIndex = -1; // in the font map, resolved per production
    double FLineHeight = 0; // of that font, pixels
    QList<double> FReadSizeValues; // Size.Values as read, written back while they still match
    friend class TQRCustomBand;
};
