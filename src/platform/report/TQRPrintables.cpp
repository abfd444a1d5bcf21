// The printables' printing: labels, system data, expressions, data texts,
// totals, memos, shapes, pictures and the ruled grid.
#include "platform/components/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDbValue.h"
#include "platform/report/TFormatSettings.h"
#include "platform/report/TQRDataAccess.h"
#include "platform/report/TQREnumNames_p.h"
#include "platform/report/TQRDBCalc.h"
#include "platform/report/TQRDBText.h"
#include "platform/report/TQRExpr.h"
#include "platform/report/TQRImage.h"
#include "platform/report/TQRLabel.h"
#include "platform/report/TQRMemo.h"
#include "platform/report/TQRPrintContext.h"
#include "platform/report/TQRPrintableGrid.h"
#include "platform/report/TQRShape.h"
#include "platform/report/TQRSysData.h"
#include "platform/report/TQuickRep.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {
// Marks the page text that a value printed, when it printed as one whole
// line, with the value it came from, for the export filters that keep types.
void MarkValue(TQRPrintContext& C, qsizetype Before, TQRValueKind Kind, double Value, const QString& Mask)
{
    // Before is the page's text count from ahead of PrintText, so exactly one more means a single
    // text. A value wrapped onto two lines takes the count from 12 to 14 and stays unmarked.
    if (Kind == TQRValueKind::Text || !C.Page || C.Page->Texts.size() != Before + 1)
        return;
    TQRPageText& T = C.Page->Texts.last();
    // A filled Whole means lines were left out below the box, so this text is just a part of the
    // value. An empty text holds a cell's place and has no value to carry.
    if (!T.Whole.isEmpty() || T.Text.isEmpty())
        return;
    T.ValueKind = Kind;
    T.Value = Value;
    T.Mask = Mask;
}
} // namespace

// --- TQRLabel, TQRMemo -------------------------------------------------------

void TQRLabel::Print(TQRPrintContext& Context) { PrintText(Context, Caption, true); }

// PrintText splits at line feeds, so each memo line starts a line of its own, and one too wide for
// the box wraps further when WordWrap is set.
void TQRMemo::Print(TQRPrintContext& Context) { PrintText(Context, Lines.join(QLatin1Char('\n')), true); }

// --- TQRSysData ----------------------------------------------------------------

namespace {
// These tables are indexed by enum value when writing and searched when reading, so their order
// must follow the enums.
const char* const SysDataNames[] = {"qrsTime", "qrsDate", "qrsDateTime", "qrsPageNumber", "qrsReportTitle",
                                    "qrsDetailCount", "qrsDetailNo"};
const char* const ShapeNames[] = {"qrsRectangle", "qrsCircle", "qrsVertLine", "qrsHorLine", "qrsTopAndBottom",
                                  "qrsRightAndLeft"};
const char* const CalcNames[] = {"qrcSum", "qrcCount", "qrcMax", "qrcMin", "qrcAverage"};
// Same order as CalcNames: one operation value picks the stored name there and the expression
// function here.
const char* const CalcFunctions[] = {"SUM", "COUNT", "MAX", "MIN", "AVERAGE"};
} // namespace

QString SysDataTypeName(TQRSysDataType AType) { return QLatin1String(SysDataNames[AType]); }
bool SysDataTypeFromName(const QString& AName, TQRSysDataType& AType) { return QREnumFromName(SysDataNames, AName, AType); }
QString ShapeTypeName(TQRShapeType AType) { return QLatin1String(ShapeNames[AType]); }
bool ShapeTypeFromName(const QString& AName, TQRShapeType& AType) { return QREnumFromName(ShapeNames, AName, AType); }
QString CalcOperationName(TQRCalcOperation AOp) { return QLatin1String(CalcNames[AOp]); }
bool CalcOperationFromName(const QString& AName, TQRCalcOperation& AOp) { return QREnumFromName(CalcNames, AName, AOp); }

QString TQRSysData::TextIn(const TQRPrintContext& C) const
{
    const TFormatSettings& F = FormatSettings();
    QString Value;
    if (Data == qrsTime || Data == qrsDate || Data == qrsDateTime) {
        const QDate Date = C.Now.date();
        const QTime Time = C.Now.time();
        // The formatted text is kept and made again when the kind, the moment or a format differs.
        // Now is fixed for one production, so a label repeated on many bands is formatted once,
        // while a changed format setting still shows.
        if (FMadeKind != int(Data) || FMadeDate != Date || FMadeTime != Time || FMadeDateFormat != F.ShortDateFormat
            || FMadeTimeFormat != F.LongTimeFormat) {
            FMadeText = Data == qrsTime ? Time.toString(F.LongTimeFormat)
                      : Data == qrsDate ? Date.toString(F.ShortDateFormat)
                                        : Date.toString(F.ShortDateFormat) + QLatin1Char(' ') + Time.toString(F.LongTimeFormat);
            FMadeKind = int(Data);
            FMadeDate = Date;
            FMadeTime = Time;
            FMadeDateFormat = F.ShortDateFormat;
            FMadeTimeFormat = F.LongTimeFormat;
        }
        // The Text prefix stays out of the kept string, so changing it needs no new formatting.
        return Text + FMadeText;
    }
    switch (Data) {
    case qrsTime:
    case qrsDate:
    case qrsDateTime:
        break;
    case qrsPageNumber: Value = QString::number(C.PageNumber); break;
    case qrsReportTitle: Value = C.Report ? C.Report->ReportTitle : QString(); break;
    case qrsDetailCount:
        // The count is asked of an active data set alone; with no report, no data set or a closed
        // one, 0 is printed.
        Value = QString::number(C.Report && C.Report->DataSet && C.Report->DataSet->Active() ? C.Report->DataSet->RecordCount() : 0);
        break;
    case qrsDetailNo: Value = QString::number(C.DetailNo); break;
    }
    return Text + Value;
}

void TQRSysData::Print(TQRPrintContext& Context) { PrintText(Context, TextIn(Context), false); }

// --- TQRExpr, TQRDBCalc -------------------------------------------------------------

TQRExpr::TQRExpr(TComponent* AOwner) : TQRPrintable(AOwner) {}
TQRExpr::~TQRExpr() = default;

TDataSet* TQRExpr::ExprDataSet(const TQRPrintContext& Context) const
{
    // May be null: an expression that names no field still works, and Lookup raises once a field
    // is asked for.
    return Context.Report ? Context.Report->DataSet : nullptr;
}

void TQRExpr::DoBeginProduction(TQRPrintContext& Context)
{
    // Fields found in the last production are dropped, because the data set may be another one now
    // or may have been reopened with new field objects. Lookup and the evaluating methods rely on
    // this having run.
    FCompiled.Compile(EffectiveExpression());
    FDataSet = ExprDataSet(Context);
    FFields.clear();
}

TQRFieldLookup TQRExpr::Lookup()
{
    // The returned function holds this object's pointer and fills its FFields, so it must not
    // outlive the expression object.
    return [this](const QString& Name) -> TQRValue {
        if (!FDataSet)
            throw EConvertError(QStringLiteral("Field '%1' not found").arg(Name));
        // By the name as written: a field is found whatever the case, and
        // an expression spells each name the same way on every record.
        auto It = FFields.constFind(Name);
        if (It == FFields.constEnd())
            It = FFields.insert(Name, FDataSet->FieldByName(Name));
        // The field is what is kept, not its value: the value is read at each call and so follows
        // the current record.
        return QRData::Value(**It);
    };
}

void TQRExpr::UpdateRecord(TQRPrintContext&)
{
    // Aggregates must see the records that pass, printed or not. A plain expression is left alone
    // here and evaluated when it prints.
    if (FCompiled.HasAggregates())
        FCompiled.Update(Lookup());
}

namespace {
QString ExprText(const TQRValue& V, const QString& Mask)
{
    switch (V.Kind) {
    // The mask applies to numbers alone. A null gives an empty text rather than a formatted zero.
    case TQRValue::vkNumber: return QRFormatFloat(Mask, V.Number);
    case TQRValue::vkNull: return QString();
    default: return V.AsText();
    }
}
} // namespace

// Evaluates as Print does but puts nothing on the page and leaves the aggregates running, even
// with ResetAfterPrint set.
QString TQRExpr::CurrentText() { return ExprText(FCompiled.Value(Lookup()), EffectiveMask()); }

void TQRExpr::Print(TQRPrintContext& Context)
{
    // Evaluated once, so that the printed text and the number handed to the export filters come
    // from the same result.
    const TQRValue V = FCompiled.Value(Lookup());
    const QString Mask = EffectiveMask();
    const QString Text = ExprText(V, Mask);
    const qsizetype Before = Context.Page ? Context.Page->Texts.size() : 0;
    PrintText(Context, Text, true, TTextKind::Value);
    if (V.Kind == TQRValue::vkNumber)
        MarkValue(Context, Before, TQRValueKind::Number, V.Number, Mask);
    // Reset comes last, after the value has been taken: a group total prints what it gathered, and
    // the next group starts afresh.
    if (ResetAfterPrint)
        FCompiled.Reset();
}

namespace {
// A field name as an expression names it: in brackets when it is no plain word.
QString FieldReference(const QString& Field)
{
    // One character other than a letter, digit or underscore is enough for brackets: UNIT_PRICE
    // stays as it is, Unit price becomes [Unit price].
    for (QChar C : Field)
        if (!C.isLetterOrNumber() && C != QLatin1Char('_'))
            return QLatin1Char('[') + Field + QLatin1Char(']');
    return Field;
}
} // namespace

void TQRDBCalc::SetDataField(const QString& AField)
{
    FDataField = AField;
    // Operation is read at this moment, so set it before the field. A sum over Amount gives
    // SUM(Amount), while a count names no field.
    Expression = Operation == qrcCount ? QStringLiteral("COUNT")
                                       : QLatin1String(CalcFunctions[Operation]) + QLatin1Char('(') + FieldReference(AField) + QLatin1Char(')');
}

QString TQRDBCalc::EffectiveExpression() const
{
    // A function name standing alone is completed with the data field, in any case and with spaces
    // around it: " sum " with the field Unit price gives SUM([Unit price]). The function written
    // wins over Operation.
    const QString Bare = Expression.trimmed();
    for (int Op = 0; Op <= int(qrcAverage); ++Op)
        if (Bare.compare(QLatin1String(CalcFunctions[Op]), Qt::CaseInsensitive) == 0) {
            // COUNT is complete without a field. Another bare function with no field has nothing
            // to work on and gives an empty expression.
            if (Op == qrcCount || FDataField.isEmpty())
                return Op == qrcCount ? QStringLiteral("COUNT") : QString();
            return QLatin1String(CalcFunctions[Op]) + QLatin1Char('(') + FieldReference(FDataField) + QLatin1Char(')');
        }
    if (Bare.isEmpty() && !FDataField.isEmpty())
        return QLatin1String(CalcFunctions[Operation]) + QLatin1Char('(') + FieldReference(FDataField) + QLatin1Char(')');
    // Anything else is a full expression of its own and passes unchanged.
    return Expression;
}

TDataSet* TQRDBCalc::ExprDataSet(const TQRPrintContext& Context) const
{
    // DataSource may hold a data set itself or a TDataSource that leads to one. When it is unset,
    // or its source has no data set, both casts fall through to the report's data set.
    if (auto* D = dynamic_cast<TDataSet*>(DataSource))
        return D;
    if (auto* S = dynamic_cast<TDataSource*>(DataSource); S && S->DataSet())
        return S->DataSet();
    return TQRExpr::ExprDataSet(Context);
}

// --- TQRDBText -----------------------------------------------------------------

void TQRDBText::DoBeginProduction(TQRPrintContext&) { FField = nullptr; }

TField* TQRDBText::Field() const
{
    // Callers take null as "no field" and show an empty text.
    if (!DataSet || DataField.isEmpty())
        return nullptr;
    // The field is looked up once per production; a data set reopened in
    // between makes new default fields, so the next production looks again.
    TField* Field = FField ? FField : DataSet->FieldByName(DataField);
    // The method is const for CurrentText's sake; the cast lets it keep the field found, which
    // DoBeginProduction clears again.
    const_cast<TQRDBText*>(this)->FField = Field;
    return Field;
}

QString TQRDBText::TextOf(const TField& AField, const QVariant& V) const
{
    // The mask is for numeric fields. Null is tested first, so an empty number prints as nothing
    // instead of a formatted figure.
    if (!Mask.isEmpty() && QRData::IsNumeric(AField))
        return V.isNull() ? QString() : QRFormatFloat(Mask, DbToFloat(V));
    return QRData::DisplayText(AField, V); // empty for an empty field
}

QString TQRDBText::CurrentText() const
{
    const TField* F = Field();
    return F ? TextOf(*F, F->Value()) : QString();
}

void TQRDBText::Print(TQRPrintContext& Context)
{
    const qsizetype Before = Context.Page ? Context.Page->Texts.size() : 0;
    // The record's value is fetched once, for the text and for the value
    // the export filters are told.
    const TField* F = Field();
    const QVariant V = F ? F->Value() : QVariant();
    // Even without a field an empty Value text is printed, which keeps the cell's place in its
    // row. Marking has to follow, as it works on the text just added.
    PrintText(Context, F ? TextOf(*F, V) : QString(), true, TTextKind::Value);
    // The value, for the export filters, of the fields they are told the
    // value of: the text is what the report shows.
    if (!F || !(QRData::IsNumeric(*F) || F->DataType() == ftDate || F->DataType() == ftDateTime))
        return;
    if (V.isNull())
        return;
    if (QRData::IsNumeric(*F)) {
        MarkValue(Context, Before, TQRValueKind::Number, DbToFloat(V), Mask);
    } else if (F->DataType() == ftDate) {
        // Dates travel as Julian day numbers, which a double holds exactly: 1 January 2000 is
        // 2451545.
        const QDate D = V.typeId() == QMetaType::QDate ? V.toDate() : DbToDateTime(V).date();
        MarkValue(Context, Before, TQRValueKind::Date, double(D.toJulianDay()), QString());
    } else if (F->DataType() == ftDateTime) {
        const QDateTime D = DbToDateTime(V);
        // A day number has no room for a time, so a moment such as 14:30 is left as plain text
        // rather than losing its hour.
        if (D.time() == QTime(0, 0)) // printed as its date alone
            MarkValue(Context, Before, TQRValueKind::Date, double(D.date().toJulianDay()), QString());
    }
}

// --- TQRShape ----------------------------------------------------------------------

void TQRShape::Print(TQRPrintContext& C)
{
    const double L = Left, T = Top, W = Width, H = Height;
    switch (Shape) {
    case qrsRectangle:
    case qrsCircle: {
        TQRPageRect R;
        C.PlaceBox(R, L, T, W, H);
        R.Pen = Pen;
        R.Pen.Color = QRPrintColor(Pen.Color);
        // A clear pen gets width 0 and so no outline. Otherwise the width is at least one pixel,
        // so a pen width of 0 still gives about 2.646 tenths of a millimetre.
        R.PenWidth = Pen.Style == psClear ? 0 : std::max(1, Pen.Width) * QRTenthsPerPixel;
        R.Brush = Brush;
        R.Brush.Color = QRPrintColor(Brush.Color);
        R.Ellipse = Shape == qrsCircle;
        C.Page->AddRect(R);
        break;
    }
    case qrsHorLine: C.AddLine(L, T + H / 2, L + W, T + H / 2, Pen); break;
    case qrsVertLine: C.AddLine(L + W / 2, T, L + W / 2, T + H, Pen); break;
    case qrsTopAndBottom:
        C.AddLine(L, T, L + W, T, Pen);
        C.AddLine(L, T + H, L + W, T + H, Pen);
        break;
    case qrsRightAndLeft:
        // Vertical sides go through AddLine, which can join them to matching lines of the band
        // above.
        C.AddLine(L, T, L, T + H, Pen);
        C.AddLine(L + W, T, L + W, T + H, Pen);
        break;
    }
}

// --- TQRImage ----------------------------------------------------------------------

void TQRImage::LoadPictureData(const QByteArray& Data)
{
    QImage I;
    if (!Data.isEmpty()) {
        // Two layouts are read: a length byte, a class name and the picture, or the bare picture.
        // Read unsigned, since a signed byte above 127 would give a negative length.
        const int NameLength = quint8(Data.at(0));
        QByteArray Rest;
        // The size test keeps both the letter at 1 and the cut after the name inside the data. A
        // bare BMP starts with "B", which is 66 and so fails the limit of 64.
        if (NameLength > 0 && NameLength < 64 && Data.size() > NameLength
            && Data.at(1) == 'T') { // a graphic class name such as "TBitmap"
            Rest = Data.mid(1 + NameLength);
            // Four length bytes are dropped when they match exactly what follows: 1004 bytes left
            // that begin with the number 1000. Otherwise they are taken as part of the picture.
            if (Rest.size() >= 4 && qFromLittleEndian<quint32>(Rest.constData()) == quint32(Rest.size() - 4))
                Rest = Rest.mid(4);
        } else {
            Rest = Data;
        }
        I.loadFromData(Rest);
    }
    // Empty data ends here too. Picture is assigned after this test, so a failed load leaves the
    // former picture in place.
    if (I.isNull())
        throw EReadError(QStringLiteral("The picture of '%1' cannot be read").arg(Name()));
    Picture = I;
}

QByteArray TQRImage::PictureData() const
{
    // No picture is stored as no bytes, which LoadPictureData would refuse, so a reader has to
    // skip empty data.
    if (Picture.isNull())
        return QByteArray();
    QByteArray Bmp;
    QBuffer B(&Bmp);
    B.open(QIODevice::WriteOnly);
    // Written as BMP whatever format was loaded, to agree with the class name put in front.
    Picture.save(&B, "BMP");
    QByteArray Out;
    // 7 is the length of "TBitmap". The BMP's size follows in little-endian order on every
    // machine, as LoadPictureData expects it.
    Out.append(char(7)).append("TBitmap");
    char Length[4];
    qToLittleEndian<quint32>(quint32(Bmp.size()), Length);
    Out.append(Length, 4).append(Bmp);
    return Out;
}

void TQRImage::Print(TQRPrintContext& C)
{
    // Without a picture the frame is left out as well.
    if (Picture.isNull())
        return;
    double L = Left, T = Top, W = Width, H = Height;
    QImage Drawn = Picture;
    // One picture pixel becomes one report pixel from the same top-left corner, and the box's own
    // size is ignored. With Stretch alone the box is kept and the whole picture fills it.
    if (AutoSize) {
        W = Picture.width();
        H = Picture.height();
    } else if (!Stretch) {
        double DrawW = std::min<double>(Picture.width(), W), DrawH = std::min<double>(Picture.height(), H);
        double SrcX = 0, SrcY = 0;
        // On each axis a picture too large is cut equally at both ends and one too small is moved
        // inwards. A 200 x 50 picture in a 100 x 80 box is cut from x 50 and drawn 15 pixels
        // lower, at 100 x 50.
        if (Center) {
            SrcX = std::max(0.0, (Picture.width() - W) / 2);
            SrcY = std::max(0.0, (Picture.height() - H) / 2);
            L += std::max(0.0, (W - Picture.width()) / 2);
            T += std::max(0.0, (H - Picture.height()) / 2);
        }
        // Pixels are copied when something is cut off; otherwise the page shares the picture's
        // data.
        if (DrawW < Picture.width() || DrawH < Picture.height())
            Drawn = Picture.copy(int(SrcX), int(SrcY), int(DrawW), int(DrawH));
        // From here the box is the part drawn, so the frame goes round the picture and not round
        // the printable's full box.
        W = DrawW;
        H = DrawH;
    }
    TQRPageImage I;
    C.PlaceBox(I, L, T, W, H);
    I.Image = Drawn;
    C.Page->AddImage(I);
    C.AddFrame(L, T, W, H, Frame);
}

// --- TQRPrintableGrid -------------------------------------------------------------

QList<int> TQRPrintableGrid::EncodeLines(const QList<TQRGridLine>& Lines)
{
    QList<int> Values;
    Values.reserve(Lines.size() * 5);
    // DecodeLines reads these five in the same order; change both together.
    for (const TQRGridLine& L : Lines)
        Values << L.Position << int(L.Pen.Color) << int(L.Pen.Style) << L.Pen.Width << L.Pen.Mode;
    return Values;
}

QList<TQRGridLine> TQRPrintableGrid::DecodeLines(const QList<int>& Values)
{
    // Checked first, so the reads up to i + 4 stay inside the list. An empty list passes and gives
    // no lines.
    if (Values.size() % 5 != 0)
        throw EReadError(QStringLiteral("Grid lines need five values each, %1 given").arg(Values.size()));
    QList<TQRGridLine> Lines;
    for (qsizetype i = 0; i < Values.size(); i += 5) {
        TQRGridLine L;
        L.Position = Values.at(i);
        L.Pen.Color = TColor(Values.at(i + 1));
        const int Style = Values.at(i + 2);
        // A style number outside the known range becomes solid instead of an invalid enum value.
        L.Pen.Style = Style >= psSolid && Style <= psInsideFrame ? TPenStyle(Style) : psSolid;
        L.Pen.Width = Values.at(i + 3);
        L.Pen.Mode = Values.at(i + 4);
        Lines.append(L);
    }
    return Lines;
}

void TQRPrintableGrid::Print(TQRPrintContext& C)
{
    if (C.TextsOnly)
        return; // nothing but lines
    const double L = Left, T = Top, H = Height;
    // With a band 700 wide, Left 20 and Width 340, a stretched grid is 680 wide and Scale is 2, so
    // a column at 100 is drawn at 20 + 200 = 220.
    const double W = StretchGrid ? C.BandWidth - Left : Width;
    // A grid of no width would divide by zero; its columns keep their positions unscaled.
    const double Scale = Width > 0 ? W / Width : 1;
    if (Margins.DrawTop)
        C.AddLine(L, T, L + W, T, BorderPen);
    if (Margins.DrawBottom)
        C.AddLine(L, T + H, L + W, T + H, BorderPen);
    if (Margins.DrawLeft)
        C.AddLine(L, T, L, T + H, BorderPen);
    if (Margins.DrawRight)
        C.AddLine(L + W, T, L + W, T + H, BorderPen);
    // Walked as const: a range-for over a non-const list detaches it (and
    // an empty one makes a new empty block each time).
    for (const TQRGridLine& Line : std::as_const(FColLines)) {
        const double X = L + Line.Position * Scale;
        // VOffset lowers the top of the column lines alone; their bottom and the side borders
        // stay, which leaves room for a heading across the columns.
        C.AddLine(X, T + VOffset, X, T + H, Line.Pen);
    }
    // Row positions are not scaled, because stretching changes the width alone.
    for (const TQRGridLine& Line : std::as_const(FRowLines))
        C.AddLine(L, T + Line.Position, L + W, T + Line.Position, Line.Pen);
}
