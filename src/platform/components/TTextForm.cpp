/*
 * Turns a TStreamObject tree into component text and parses such text back. Writing appends to one
 * QByteArray: the header line, the properties, then the children one level deeper, with two blanks
 * a level and CR LF line ends. Reading is one forward pass of TReader, whose methods call each
 * other as objects and values nest and stop at the first error with an EReadError naming the line.
 * Both ways convert quoted characters through TCodePage::Current(), so the same code page has to
 * be current for those outside ASCII to come back as they were.
 */
#include "platform/components/TTextForm.h"

#include "platform/components/Exception.h"
#include "platform/components/TCodePage.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Strings longer than this start on their own line and are cut in lines of
// this many characters (a # code counts as one).
constexpr int LineChars = 64;
// Deeper nesting of objects, lists and collections is refused rather than
// risking the stack on hostile input.
constexpr int MaxDepth = 200;

// ---------------------------------------------------------------- writing

void Indent(QByteArray& Out, int Level) { Out.append(qsizetype(Level) * 2, ' '); }

// Names and identifiers are ASCII; written without a temporary.
void AppendLatin1(QByteArray& Out, const QString& S)
{
    // Grows the buffer once and fills it in place. The cast keeps the low byte of each unit, so
    // callers pass only text whose codes are below 256.
    const qsizetype At = Out.size();
    Out.resize(At + S.size());
    char* P = Out.data() + At;
    for (QChar C : S)
        *P++ = char(C.unicode());
}

void AppendInt(QByteArray& Out, qint64 V)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so 24 are enough and the
    // result needs no error check.
    char Buf[24];
    auto R = std::to_chars(Buf, Buf + sizeof(Buf), V);
    Out.append(Buf, R.ptr - Buf);
}

// The string as quoted runs and # codes; when Level >= 0, a line that has
// reached LineChars characters and is followed by more ends in " +" and the
// string goes on at that level.
void AppendString(QByteArray& Out, const QString& S, int Level)
{
    // An empty string still needs its two quotes, since the reader expects a value after the
    // equals sign.
    if (S.isEmpty()) {
        Out.append("''");
        return;
    }
    const TCodePage& CP = TCodePage::Current();
    int Count = 0;
    bool Quoted = false;
    const QChar* Data = S.constData();
    const qsizetype N = S.size();
    for (qsizetype I = 0; I < N; ++I) {
        // Tested before a character is added, not after, so a string of exactly 64 characters gets
        // no trailing plus. One of 65 is written as 64, a plus, and 1 on the next line.
        if (Count == LineChars) {
            if (Quoted) {
                Out.append('\'');
                Quoted = false;
            }
            Out.append(" +\r\n");
            Indent(Out, Level);
            Count = 0;
        }
        const char16_t C = Data[I].unicode();
        // Control characters, the apostrophe and whatever the code page lacks go out as # codes.
        // The apostrophe is therefore not doubled: it's becomes 'it'#39's'.
        const int B = (C >= 32 && C != u'\'') ? CP.FromUnicode(C) : -1;
        if (B >= 0) {
            if (!Quoted) {
                Out.append('\'');
                Quoted = true;
            }
            Out.append(char(B));
        } else {
            if (Quoted) {
                Out.append('\'');
                Quoted = false;
            }
            Out.append('#');
            AppendInt(Out, C);
        }
        ++Count;
    }
    if (Quoted)
        Out.append('\'');
}

void AppendHex(QByteArray& Out, const char* Data, qsizetype N)
{
    static const char Digits[] = "0123456789ABCDEF";
    const qsizetype At = Out.size();
    Out.resize(At + N * 2);
    char* P = Out.data() + At;
    for (qsizetype I = 0; I < N; ++I) {
        // Taken as unsigned, because a negative char would give a negative index into Digits.
        const uchar B = uchar(Data[I]);
        *P++ = Digits[B >> 4];
        *P++ = Digits[B & 15];
    }
}

// Declared ahead because the two functions call each other: a property holds a value, and a
// collection value holds items with properties.
void AppendValue(QByteArray& Out, const TStreamValue& V, int Level);

void AppendProperties(QByteArray& Out, const std::vector<TStreamProperty>& Props, int Level)
{
    for (const TStreamProperty& P : Props) {
        Indent(Out, Level);
        AppendLatin1(Out, P.Name);
        Out.append(" = ");
        // Text.size() counts the same UTF-16 units as AppendString does, so the strings moved to a
        // new line are just those that will be cut. Level + 1 here matches the level AppendValue
        // passes on, which lines up the first piece with the following ones.
        if (P.Value.IsString() && P.Value.Text.size() > LineChars) {
            Out.append("\r\n");
            Indent(Out, Level + 1);
        }
        AppendValue(Out, P.Value, Level);
        Out.append("\r\n");
    }
}

// V as it follows "Name = " on a property line at Level (or as a list item
// at Level - 1: its continuation lines are one level deeper either way).
void AppendValue(QByteArray& Out, const TStreamValue& V, int Level)
{
    switch (V.Kind) {
    case TValueKind::Integer:
        AppendInt(Out, V.Int);
        break;
    case TValueKind::Extended:
    case TValueKind::Single:
    case TValueKind::Currency:
    case TValueKind::Date:
        // The kind goes along because it chooses the suffix, and for Single also the number of
        // digits.
        Out.append(TTextForm::FloatToText(V.Float, V.Kind));
        break;
    case TValueKind::Ident:
        AppendLatin1(Out, V.Text);
        break;
    case TValueKind::String:
    case TValueKind::WString:
        AppendString(Out, V.Text, Level + 1);
        break;
    case TValueKind::Set:
        Out.append('[');
        for (qsizetype I = 0; I < V.Members.size(); ++I) {
            if (I)
                Out.append(", ");
            AppendLatin1(Out, V.Members[I]);
        }
        Out.append(']');
        break;
    case TValueKind::List:
        Out.append('(');
        // Each item begins with a line break and none follows the last, so the closing bracket
        // stands right after it and an empty list is written as ().
        for (const TStreamValue& Item : V.Items) {
            Out.append("\r\n");
            if (Item.IsString() && Item.Text.size() > LineChars) {
                // A long string starts on a line of its own one level deeper,
                // leaving the item's line empty.
                Out.append("\r\n");
                Indent(Out, Level + 2);
                AppendString(Out, Item.Text, Level + 2);
            } else if (Item.IsString()) {
                Indent(Out, Level + 1);
                AppendString(Out, Item.Text, Level + 1);
            } else {
                Indent(Out, Level + 1);
                AppendValue(Out, Item, Level + 1);
            }
        }
        Out.append(')');
        break;
    case TValueKind::Binary:
        Out.append('{');
        // From 32 bytes on, the data goes on lines of its own, 32 bytes each: 40 bytes give one
        // line of 64 digits and one of 16. Up to 31 bytes stay between the braces on the
        // property's line.
        if (V.Bytes.size() >= 32) {
            for (qsizetype At = 0; At < V.Bytes.size(); At += 32) {
                Out.append("\r\n");
                Indent(Out, Level + 1);
                AppendHex(Out, V.Bytes.constData() + At, qMin<qsizetype>(32, V.Bytes.size() - At));
            }
        } else {
            AppendHex(Out, V.Bytes.constData(), V.Bytes.size());
        }
        Out.append('}');
        break;
    case TValueKind::Collection:
        Out.append('<');
        // The word item and its end stand one level below the property and the item's own
        // properties two. The line break comes before each item, so an empty collection is written
        // as <>.
        for (const TStreamItem& Item : V.CollectionItems) {
            Out.append("\r\n");
            Indent(Out, Level + 1);
            Out.append("item");
            if (Item.Index) {
                Out.append(" [");
                AppendInt(Out, *Item.Index);
                Out.append(']');
            }
            Out.append("\r\n");
            AppendProperties(Out, Item.Properties, Level + 2);
            Indent(Out, Level + 1);
            Out.append("end");
        }
        Out.append('>');
        break;
    }
}

// ---------------------------------------------------------------- reading

bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
// The dot counts as part of an identifier, so a dotted name such as Font.Name is read as one word
// and kept whole.
bool IsIdentChar(char C) { return IsIdentStart(C) || (C >= '0' && C <= '9') || C == '.'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Recursive descent over the raw bytes, with P as the only position. A Read method leaves P just
// behind what it took, and errors leave by exception, so nothing has to be undone. P, End and the
// keys of FInterned point into the text, which must outlive the reader.
class TReader {
public:
    explicit TReader(const QByteArray& Text) : P(Text.constData()), End(Text.constData() + Text.size()) {}

    TStreamObject ReadTop()
    {
        // A text holds exactly one top object. Blanks may stand around it, but anything else after
        // its end is refused.
        SkipBlanks();
        TStreamObject O = ReadObject(0);
        SkipBlanks();
        if (P != End)
            Error("end of text");
        return O;
    }

private:
    const char* P;
    const char* End;
    // Moved on only by SkipBlanks. Code that steps over a line end by other means would make the
    // line numbers in later errors and in Prop.Line wrong.
    int Line = 1;

    [[noreturn]] void Fail(const QString& What) const
    {
        throw EReadError(QStringLiteral("Line %1: %2").arg(Line).arg(What));
    }
    [[noreturn]] void Error(const char* Expected) const
    {
        Fail(QString::fromLatin1(Expected) + QStringLiteral(" expected"));
    }

    // Blanks and line ends (CR LF, LF or CR).
    void SkipBlanks()
    {
        while (P != End) {
            const char C = *P;
            if (C == ' ' || C == '\t') {
                ++P;
            } else if (C == '\n') {
                ++P;
                ++Line;
            } else if (C == '\r') {
                // CR LF is taken as a pair and counted once; a lone CR counts as a line end too.
                ++P;
                if (P != End && *P == '\n')
                    ++P;
                ++Line;
            } else {
                break;
            }
        }
    }
    void SkipSpaces()
    {
        // Stops at a line end, unlike SkipBlanks. Callers use this where it matters whether
        // something still stands on the same line.
        while (P != End && (*P == ' ' || *P == '\t'))
            ++P;
    }

    // Names and identifiers repeat through a text; one shared copy of each
    // spares an allocation per property.
    QHash<QByteArrayView, QString> FInterned;

    bool AtIdent() const { return P != End && IsIdentStart(*P); }
    QString ReadIdent(const char* What)
    {
        if (!AtIdent())
            Error(What);
        const char* Start = P;
        while (P != End && IsIdentChar(*P))
            ++P;
        // The key is a view of the text itself, so looking up a name that was seen before
        // allocates nothing.
        const QByteArrayView Key(Start, P - Start);
        auto It = FInterned.constFind(Key);
        if (It != FInterned.constEnd())
            return *It;
        // Once the table is past 4096 names, new ones are returned without being kept, which
        // bounds its size for a text full of different names. Names already in it are still found.
        if (FInterned.size() > 4096)
            return QString::fromLatin1(Start, P - Start);
        return *FInterned.insert(Key, QString::fromLatin1(Start, P - Start));
    }
    // The identifier at P without consuming it.
    QByteArray PeekIdent() const
    {
        // Gives an empty result when P is not at an identifier, which then matches no keyword. The
        // bytes are not copied, so the result is good only while the text lives; callers advance P
        // by its size to consume it.
        const char* Q = P;
        while (Q != End && IsIdentChar(*Q))
            ++Q;
        return QByteArray::fromRawData(P, Q - P);
    }
    // Whether, after the identifier at P, the next non-blank on the line is '='.
    bool IdentIsPropertyName() const
    {
        // Lets a property bear the name of a keyword: in "End = 5" the equals sign makes End a
        // property, while a bare end closes the body.
        const char* Q = P;
        while (Q != End && IsIdentChar(*Q))
            ++Q;
        while (Q != End && (*Q == ' ' || *Q == '\t'))
            ++Q;
        return Q != End && *Q == '=';
    }
    void Expect(char C, const char* What)
    {
        // Line ends are skipped as well, so the expected character may stand on a later line.
        SkipBlanks();
        if (P == End || *P != C)
            Error(What);
        ++P;
    }

    static bool Is(const QByteArray& Ident, const char* Keyword) { return Ident.compare(Keyword, Qt::CaseInsensitive) == 0; }

    qint64 ReadIntegerToken()
    {
        SkipBlanks();
        // Takes decimal and $ hexadecimal forms. A fraction, a suffix or a number beyond 64 bits
        // comes back as a float kind and is refused.
        const TStreamValue V = ReadNumber();
        if (V.Kind != TValueKind::Integer)
            Error("integer");
        return V.Int;
    }

    TStreamObject ReadObject(int Depth)
    {
        // Depth is shared by objects, lists and collections: ReadBody hands it on to the values it
        // reads, so mixed nesting counts towards the one limit. The top object is depth 0.
        if (Depth > MaxDepth)
            Fail(QStringLiteral("objects nested too deeply"));
        TStreamObject O;
        O.Line = Line;
        const QByteArray Start = PeekIdent();
        if (Is(Start, "object"))
            O.Start = TStreamObject::skObject;
        else if (Is(Start, "inherited"))
            O.Start = TStreamObject::skInherited;
        else if (Is(Start, "inline"))
            O.Start = TStreamObject::skInline;
        else
            Error("'object'");
        P += Start.size();
        SkipSpaces();
        // The first word may be the object's name or its class; only a colon after it tells.
        // "object Label1: TLabel" fills both, while "object TLabel" leaves Name empty.
        QString First = ReadIdent("class name");
        SkipSpaces();
        if (P != End && *P == ':') {
            ++P;
            SkipSpaces();
            O.Name = First;
            O.ClassName = ReadIdent("class name");
            SkipSpaces();
        } else {
            O.ClassName = First;
        }
        // The bracket has to be on the header line, since only spaces were skipped before it.
        if (P != End && *P == '[') {
            ++P;
            O.Position = ReadIntegerToken();
            Expect(']', "']'");
        }
        ReadBody(O.Properties, &O.Children, Depth);
        return O;
    }

    // Properties, then (for objects) child objects, up to and including "end".
    void ReadBody(std::vector<TStreamProperty>& Props, std::vector<TStreamObject>* Children, int Depth)
    {
        Props.reserve(8);
        for (;;) {
            // Properties and child objects are accepted in any order but collected in separate
            // vectors, so writing the tree puts all properties ahead of the children.
            SkipBlanks();
            if (P == End)
                Error("'end'");
            if (!AtIdent())
                Error(Children ? "property, object or 'end'" : "property or 'end'");
            const QByteArray Ident = PeekIdent();
            // Keywords are tried only when no equals sign follows on the line. Any other word
            // falls through to the property code, where the missing sign is reported.
            if (!IdentIsPropertyName()) {
                if (Is(Ident, "end")) {
                    P += Ident.size();
                    return;
                }
                if (Children && (Is(Ident, "object") || Is(Ident, "inherited") || Is(Ident, "inline"))) {
                    Children->push_back(ReadObject(Depth + 1));
                    continue;
                }
            }
            TStreamProperty Prop;
            Prop.Line = Line;
            Prop.Name = ReadIdent("property name");
            Expect('=', "'='");
            // The value starts on the property's line; only a long string
            // starts on the next one.
            SkipSpaces();
            if (P == End || *P == '\r' || *P == '\n') {
                SkipBlanks();
                if (P == End || (*P != '\'' && *P != '#')) {
                    // Skipping blanks may have moved Line on, so it is set back: a property
                    // without a value is then reported on its own line, not where the next text
                    // was found.
                    Line = Prop.Line;
                    Error("value");
                }
            }
            Prop.Value = ReadValue(Depth);
            Props.push_back(std::move(Prop));
        }
    }

    TStreamValue ReadNumber()
    {
        const char* Start = P;
        if (P != End && *P == '$') { // hexadecimal integer
            ++P;
            const char* Digits = P;
            while (P != End && std::isxdigit(uchar(*P)))
                ++P;
            // Read as unsigned so that all 64 bits can be used, then reinterpreted: $1F is 31 and
            // $FFFFFFFFFFFFFFFF is -1. More than 64 bits, or no digit after the $, is an error.
            quint64 U = 0;
            auto R = std::from_chars(Digits, P, U, 16);
            if (Digits == P || R.ec != std::errc())
                Error("hexadecimal number");
            return TStreamValue::Integer(qint64(U));
        }
        if (P != End && *P == '-')
            ++P;
        if (P == End || !IsDigit(*P))
            Error("number");
        bool IsFloat = false;
        while (P != End && IsDigit(*P))
            ++P;
        if (P != End && *P == '.') {
            IsFloat = true;
            ++P;
            while (P != End && IsDigit(*P))
                ++P;
        }
        if (P != End && (*P == 'E' || *P == 'e')) {
            // The E is consumed only when digits follow, with or without a sign. Otherwise P stays
            // on it and the check after the suffix refuses the number, as for 1E or 2E+.
            const char* Q = P + 1;
            if (Q != End && (*Q == '+' || *Q == '-'))
                ++Q;
            if (Q != End && IsDigit(*Q)) {
                IsFloat = true;
                P = Q;
                while (P != End && IsDigit(*P))
                    ++P;
            }
        }
        // Marks the end before any suffix, because the conversions below must stop exactly here to
        // count as successful.
        const char* NumEnd = P;
        TValueKind Kind = TValueKind::Extended;
        // A suffix letter counts only when no identifier character follows it: 75s is a Single of
        // 75, while 75sx is refused just below. A suffix makes even whole digits a float.
        if (P != End && (P + 1 == End || !IsIdentChar(P[1]))) {
            switch (*P) {
            case 's': case 'S': Kind = TValueKind::Single; IsFloat = true; ++P; break;
            case 'c': case 'C': Kind = TValueKind::Currency; IsFloat = true; ++P; break;
            case 'd': case 'D': Kind = TValueKind::Date; IsFloat = true; ++P; break;
            default: break;
            }
        }
        if (P != End && IsIdentChar(*P))
            Error("number");
        if (!IsFloat) {
            qint64 V = 0;
            // Fails for digits beyond the qint64 range, such as 9223372036854775808, which then go
            // through the double conversion below and become Extended.
            auto R = std::from_chars(Start, NumEnd, V);
            if (R.ec == std::errc() && R.ptr == NumEnd)
                return TStreamValue::Integer(V);
            // Beyond 64 bits: kept as a float rather than refused.
        }
        double D = 0;
        auto R = std::from_chars(Start, NumEnd, D);
        // Reached for values a double cannot hold, such as 1E999.
        if (R.ec != std::errc() || R.ptr != NumEnd)
            Fail(QStringLiteral("number out of range"));
        return TStreamValue::FloatValue(D, Kind);
    }

    TStreamValue ReadStringValue()
    {
        const TCodePage& CP = TCodePage::Current();
        QString S;
        // Each round reads one quoted run or one # code and appends it to S; the lines after it
        // decide whether the string goes on.
        for (;;) {
            if (P != End && *P == '\'') {
                ++P;
                for (;;) {
                    const char* Run = P;
                    // A quoted run may not cross a line end, so a forgotten quote is reported on
                    // its own line instead of swallowing the lines below.
                    while (P != End && *P != '\'' && *P != '\r' && *P != '\n')
                        ++P;
                    if (P == End || *P != '\'')
                        Fail(QStringLiteral("unterminated string"));
                    const qsizetype At = S.size();
                    // One byte gives one QChar, so the space for the whole run is known
                    // beforehand.
                    S.resize(At + (P - Run));
                    QChar* Out = S.data() + At;
                    for (const char* Q = Run; Q != P; ++Q)
                        *Out++ = QChar(CP.ToUnicode(uchar(*Q)));
                    ++P;
                    if (P != End && *P == '\'') { // '' inside a run is an apostrophe
                        S.append(QLatin1Char('\''));
                        ++P;
                        continue;
                    }
                    break;
                }
            } else if (P != End && *P == '#') {
                ++P;
                qint64 Code = 0;
                if (P != End && *P == '$') {
                    ++P;
                    const char* D = P;
                    while (P != End && std::isxdigit(uchar(*P)))
                        ++P;
                    if (D == P || std::from_chars(D, P, Code, 16).ec != std::errc())
                        Error("character code");
                } else {
                    const char* D = P;
                    while (P != End && IsDigit(*P))
                        ++P;
                    if (D == P || std::from_chars(D, P, Code).ec != std::errc())
                        Error("character code");
                }
                if (Code > 0x10FFFF)
                    Fail(QStringLiteral("character code out of range"));
                // Codes above 0xFFFF become a surrogate pair. Smaller ones are appended as they
                // stand, so #55357#56832 builds the same character as #128512.
                if (Code > 0xFFFF) {
                    const char32_t C = char32_t(Code);
                    S.append(QString::fromUcs4(&C, 1));
                } else {
                    S.append(QChar(char16_t(Code)));
                }
            } else {
                Error("string");
            }
            // Only spaces are skipped here, because a line end without a plus ends the string. In
            // a list, 'a' and 'b' on two lines are two items, but on one line they join into ab.
            SkipSpaces();
            if (P != End && (*P == '\'' || *P == '#'))
                continue;
            if (P != End && *P == '+') {
                ++P;
                // After a plus the string may go on on the next line, and another piece has to
                // follow.
                SkipBlanks();
                if (P == End || (*P != '\'' && *P != '#'))
                    Error("string");
                continue;
            }
            break;
        }
        // The kind is worked out again from the characters read, not from how they were spelled:
        // #65 gives a String.
        return TStreamValue::String(S);
    }

    TStreamValue ReadValue(int Depth)
    {
        if (Depth > MaxDepth)
            Fail(QStringLiteral("values nested too deeply"));
        SkipBlanks();
        if (P == End)
            Error("value");
        // The first character alone decides the kind of value. True, False, nil, enumeration
        // values and references all come back as Ident, with their meaning left to the caller.
        const char C = *P;
        if (C == '-' || C == '$' || IsDigit(C))
            return ReadNumber();
        if (C == '\'' || C == '#')
            return ReadStringValue();
        if (IsIdentStart(C))
            return TStreamValue::Ident(ReadIdent("identifier"));
        switch (C) {
        case '[': {
            ++P;
            QStringList Members;
            SkipBlanks();
            // The empty set is handled apart, because the loop below wants a member first and so
            // also refuses a comma before the closing bracket.
            if (P != End && *P == ']') {
                ++P;
                return TStreamValue::SetOf(Members);
            }
            for (;;) {
                SkipBlanks();
                // Members given as numbers are kept as their digits, so they are written back as
                // they were.
                if (P != End && IsDigit(*P)) {
                    const char* S = P;
                    while (P != End && IsDigit(*P))
                        ++P;
                    Members.append(QString::fromLatin1(S, P - S));
                } else {
                    Members.append(ReadIdent("set member"));
                }
                SkipBlanks();
                if (P != End && *P == ',') {
                    ++P;
                    continue;
                }
                if (P != End && *P == ']') {
                    ++P;
                    return TStreamValue::SetOf(Members);
                }
                Error("',' or ']'");
            }
        }
        case '(': {
            ++P;
            std::vector<TStreamValue> Items;
            for (;;) {
                // Items are separated by blanks or line ends only; a comma is refused by
                // ReadValue. The closing bracket is looked for before each item, so an empty list
                // works too.
                SkipBlanks();
                if (P != End && *P == ')') {
                    ++P;
                    return TStreamValue::ListOf(std::move(Items));
                }
                if (P == End)
                    Error("')'");
                Items.push_back(ReadValue(Depth + 1));
            }
        }
        case '{': {
            ++P;
            QByteArray Bytes;
            // Holds the first digit of a pair, or -1 between pairs. Blanks and line ends may fall
            // anywhere, even inside a pair: "4 A" gives the byte 0x4A. An odd number of digits is
            // refused at the closing brace.
            int High = -1;
            for (;;) {
                SkipBlanks();
                if (P == End)
                    Error("'}'");
                const char H = *P;
                if (H == '}') {
                    if (High >= 0)
                        Error("hexadecimal digit");
                    ++P;
                    return TStreamValue::BinaryData(Bytes);
                }
                int Nibble;
                if (H >= '0' && H <= '9')
                    Nibble = H - '0';
                else if (H >= 'A' && H <= 'F')
                    Nibble = H - 'A' + 10;
                else if (H >= 'a' && H <= 'f')
                    Nibble = H - 'a' + 10;
                else
                    Error("hexadecimal digit or '}'");
                ++P;
                if (High < 0) {
                    High = Nibble;
                } else {
                    Bytes.append(char((High << 4) | Nibble));
                    High = -1;
                }
            }
        }
        case '<': {
            ++P;
            std::vector<TStreamItem> Items;
            for (;;) {
                SkipBlanks();
                if (P != End && *P == '>') {
                    ++P;
                    return TStreamValue::CollectionOf(std::move(Items));
                }
                // PeekIdent takes the whole word, so "items" does not pass for "item" and stepping
                // on by 4 consumes exactly the keyword.
                if (!AtIdent() || !Is(PeekIdent(), "item"))
                    Error("'item' or '>'");
                P += 4;
                TStreamItem Item;
                SkipSpaces();
                if (P != End && *P == '[') {
                    ++P;
                    Item.Index = ReadIntegerToken();
                    Expect(']', "']'");
                }
                // Without a vector for children, the body takes properties only; a nested object
                // in an item ends in an error.
                ReadBody(Item.Properties, nullptr, Depth + 1);
                Items.push_back(std::move(Item));
            }
        }
        default:
            Error("value");
        }
    }
};

} // namespace

namespace TTextForm {

TStreamObject Read(const QByteArray& Text)
{
    // The reader lives only for this call, and the tree holds copies of all it took, so it does
    // not depend on Text afterwards.
    TReader R(Text);
    return R.ReadTop();
}

void Write(const TStreamObject& O, QByteArray& Out, int Level)
{
    // Appends to whatever Out already holds, starting at the given level, and calls itself for the
    // children, so a whole tree goes into one buffer.
    Indent(Out, Level);
    switch (O.Start) {
    case TStreamObject::skObject: Out.append("object "); break;
    case TStreamObject::skInherited: Out.append("inherited "); break;
    case TStreamObject::skInline: Out.append("inline "); break;
    }
    // Without a name the colon is dropped too, which is the form ReadObject takes as a class
    // alone.
    if (!O.Name.isEmpty()) {
        AppendLatin1(Out, O.Name);
        Out.append(": ");
    }
    AppendLatin1(Out, O.ClassName);
    if (O.Position) {
        Out.append(" [");
        AppendInt(Out, *O.Position);
        Out.append(']');
    }
    Out.append("\r\n");
    AppendProperties(Out, O.Properties, Level + 1);
    for (const TStreamObject& C : O.Children)
        Write(C, Out, Level + 1);
    Indent(Out, Level);
    Out.append("end\r\n");
}

QByteArray Write(const TStreamObject& Object)
{
    QByteArray Out;
    Write(Object, Out, 0);
    return Out;
}

QByteArray ValueToText(const TStreamValue& Value, int Level)
{
    QByteArray Out;
    // Gives the text as it follows "Name = ". The line break in front of a long string is not
    // included, as AppendProperties adds it.
    AppendValue(Out, Value, Level);
    return Out;
}

QByteArray FloatToText(double Value, TValueKind Kind)
{
    const char* Suffix = Kind == TValueKind::Single ? "s"
        : Kind == TValueKind::Currency             ? "c"
        : Kind == TValueKind::Date                 ? "d"
                                                   : "";
    // NaN, the infinities and both zeros are written as 0 with the suffix; ReadNumber knows no
    // spelling for a value that is not finite.
    if (!std::isfinite(Value) || Value == 0)
        return QByteArray("0") + Suffix;
    // Shortest digits that read back to the same value, then laid out in the
    // general form: plain decimals, an exponent only for very large or small values.
    char Buf[64];
    // A single beyond the range of float keeps its double digits.
    const bool AsSingle = Kind == TValueKind::Single && std::isfinite(float(Value)) && float(Value) != 0;
    // A Single is printed from its float value, which needs fewer digits: 0.1 stored as a float
    // gives 0.1s, not 0.10000000149011612s. Scientific format yields one digit, a fraction and an
    // exponent, which are taken apart below.
    std::to_chars_result R = AsSingle
        ? std::to_chars(Buf, Buf + sizeof(Buf), float(Value), std::chars_format::scientific)
        : std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::scientific);
    const char* P = Buf;
    QByteArray Out;
    if (*P == '-') {
        Out.append('-');
        ++P;
    }
    QByteArray Digits;
    while (P != R.ptr && *P != 'e') {
        if (*P != '.')
            Digits.append(*P);
        ++P;
    }
    int Exp = 0;
    if (P != R.ptr) {
        ++P;
        // The plus sign is stepped over because from_chars does not accept one.
        std::from_chars(*P == '+' ? P + 1 : P, R.ptr, Exp);
    }
    // 0.0001 has exponent -4 and stays plain, while 0.00001 becomes 1E-5. At the other end 1E18
    // keeps its exponent; below it a whole number has at most 18 digits and so fits a qint64 when
    // read back.
    if (Exp < -4 || Exp >= 18) {
        Out.append(Digits[0]);
        if (Digits.size() > 1) {
            Out.append('.');
            Out.append(Digits.constData() + 1, Digits.size() - 1);
        }
        Out.append('E');
        Out.append(QByteArray::number(Exp));
    } else if (Exp >= 0) {
        // Whole numbers are padded with zeros: 1500 has digits 15 and exponent 3, so two zeros
        // follow. No point is written, so a whole Extended reads back as Integer. 12.75 has digits
        // 1275 and exponent 1, so the point goes after the second digit.
        if (Digits.size() <= Exp + 1) {
            Out.append(Digits);
            Out.append(Exp + 1 - Digits.size(), '0');
        } else {
            Out.append(Digits.constData(), Exp + 1);
            Out.append('.');
            Out.append(Digits.constData() + Exp + 1, Digits.size() - Exp - 1);
        }
    } else {
        // 0.05 has digit 5 and exponent -2, so one zero goes between the point and the 5.
        Out.append("0.");
        Out.append(-Exp - 1, '0');
        Out.append(Digits);
    }
    Out.append(Suffix);
    return Out;
}

} // namespace TTextForm
