/*
 * Turns an expression's text into a tree of nodes and computes its value from the current record's
 * fields. Compile runs a recursive descent parser, one method per precedence level, which also
 * collects pointers to the aggregate nodes it makes. Update walks that collection and advances the
 * running totals stored in the nodes; Value walks the tree from the root and only reads them. A
 * record therefore has to go through Update before Value shows totals that include it, and Reset
 * clears the totals while keeping the tree.
 */
#include "platform/report/TQRExpression.h"

#include "platform/components/Exception.h"

#include <cmath>

// Null and unreadable texts both become 0, so arithmetic over them goes on without an error.
// Blanks around a number are ignored: " 3.5 " gives 3.5, while "abc" gives 0.
double TQRValue::AsNumber() const
{
    switch (Kind) {
    case vkNumber: return Number;
    case vkBoolean: return Boolean ? 1 : 0;
    case vkString: {
        bool Ok = false;
        const double D = Text.trimmed().toDouble(&Ok);
        return Ok ? D : 0;
    }
    case vkNull: break;
    }
    return 0;
}

QString TQRValue::AsText() const
{
    switch (Kind) {
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and 1234.50 as
    // 1234.5. From 1e15 upwards the 'g' format changes to an exponent.
    case vkNumber: return QString::number(Number, 'g', 15);
    case vkBoolean: return Boolean ? QStringLiteral("True") : QStringLiteral("False");
    case vkString: return Text;
    case vkNull: break;
    }
    return QString();
}

enum class TOp { Const, Field, Neg, Not, Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, And, Or,
                 Count, Sum, Average, Min, Max, If, Str, Upper, Lower, Int, Frac };

// One operation with its operands in Args, which own the subtrees. Constant is used by Const nodes
// and FieldName by Field nodes. The aggregate state lives in the node itself, so two SUMs in one
// expression keep separate totals.
struct TQRExpression::TNode {
    TOp Op = TOp::Const;
    TQRValue Constant;
    QString FieldName;
    std::vector<std::unique_ptr<TNode>> Args;
    // Aggregate state.
    long long Count = 0;
    // Min and Max mean something only while Count is above 0; until then they hold a placeholder
    // 0.
    double Sum = 0, Min = 0, Max = 0;
};

namespace {

using TNode = TQRExpression::TNode;

// Each Parse method leaves Pos just after what it consumed and returns a subtree. The lower an
// operator binds, the earlier its method is called, so "1 + 2 * 3" becomes Add(1, Mul(2, 3)).
class TParser {
public:
    TParser(const QString& AText) : Text(AText) {}

    std::unique_ptr<TNode> Parse()
    {
        auto Root = ParseOr();
        // Text left over after a complete expression is an error, so "Amount 5" is refused instead
        // of being read as Amount alone.
        SkipBlanks();
        if (Pos < Text.size())
            Fail(QStringLiteral("unexpected \"%1\"").arg(Text.mid(Pos, 10)));
        return Root;
    }

    // Points into the tree that Parse returns and owns nothing. The nodes are on the heap, so the
    // pointers stay valid when their owners are moved.
    std::vector<TNode*> Aggregates;

private:
    const QString& Text;
    qsizetype Pos = 0;

    // Being noreturn lets callers such as ParsePrimary end on a call to it without returning a
    // node.
    [[noreturn]] void Fail(const QString& What) const
    {
        throw EConvertError(QStringLiteral("Invalid expression \"%1\": %2").arg(Text, What));
    }
    void SkipBlanks()
    {
        while (Pos < Text.size() && Text.at(Pos).isSpace())
            ++Pos;
    }
    // Consumes Token if it comes next, ignoring case. Blanks before it are skipped even when the
    // answer is false, which does no harm as they carry no meaning between tokens.
    bool Take(const char* Token)
    {
        SkipBlanks();
        const QLatin1String T(Token);
        if (Text.mid(Pos, T.size()).compare(T, Qt::CaseInsensitive) != 0)
            return false;
        // Word operators must end at a word boundary.
        if (T.size() > 0 && QChar(T.back()).isLetter() && Pos + T.size() < Text.size()) {
            // Keeps a field name from being cut in two: in "Notes" the letter after "Not" makes
            // Take("NOT") fail, and the whole word is then read as an identifier.
            const QChar Next = Text.at(Pos + T.size());
            if (Next.isLetterOrNumber() || Next == QLatin1Char('_'))
                return false;
        }
        Pos += T.size();
        return true;
    }
    static std::unique_ptr<TNode> Make(TOp Op, std::unique_ptr<TNode> A, std::unique_ptr<TNode> B = nullptr)
    {
        auto N = std::make_unique<TNode>();
        N->Op = Op;
        N->Args.push_back(std::move(A));
        if (B)
            N->Args.push_back(std::move(B));
        return N;
    }

    std::unique_ptr<TNode> ParseOr()
    {
        auto L = ParseAnd();
        while (Take("OR"))
            L = Make(TOp::Or, std::move(L), ParseAnd());
        // Looping, with the tree so far as the left operand, makes equal operators group from the
        // left; ParseSum does the same, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
        return L;
    }
    std::unique_ptr<TNode> ParseAnd()
    {
        auto L = ParseComparison();
        while (Take("AND"))
            L = Make(TOp::And, std::move(L), ParseComparison());
        return L;
    }
    std::unique_ptr<TNode> ParseComparison()
    {
        auto L = ParseSum();
        // The two-character operators have to come first: were "<" tried before "<=", it would
        // match and leave "=" in front of the right operand.
        static const struct { const char* Token; TOp Op; } Ops[] = {
            {"<>", TOp::Ne}, {"<=", TOp::Le}, {">=", TOp::Ge}, {"=", TOp::Eq}, {"<", TOp::Lt}, {">", TOp::Gt}};
        for (const auto& O : Ops)
            if (Take(O.Token))
                return Make(O.Op, std::move(L), ParseSum());
        return L;
    }
    std::unique_ptr<TNode> ParseSum()
    {
        auto L = ParseProduct();
        for (;;) {
            if (Take("+"))
                L = Make(TOp::Add, std::move(L), ParseProduct());
            else if (Take("-"))
                L = Make(TOp::Sub, std::move(L), ParseProduct());
            else
                return L;
        }
    }
    std::unique_ptr<TNode> ParseProduct()
    {
        auto L = ParseUnary();
        for (;;) {
            if (Take("*"))
                L = Make(TOp::Mul, std::move(L), ParseUnary());
            else if (Take("/"))
                L = Make(TOp::Div, std::move(L), ParseUnary());
            else
                return L;
        }
    }
    // Prefix operators nest and bind tighter than the binary ones: "NOT A = B" is read as (NOT A)
    // = B. A unary plus makes no node, so a text after it stays a text, whereas minus turns its
    // operand into a number.
    std::unique_ptr<TNode> ParseUnary()
    {
        if (Take("-"))
            return Make(TOp::Neg, ParseUnary());
        if (Take("+"))
            return ParseUnary();
        if (Take("NOT"))
            return Make(TOp::Not, ParseUnary());
        return ParsePrimary();
    }
    std::unique_ptr<TNode> ParsePrimary()
    {
        SkipBlanks();
        if (Pos >= Text.size())
            Fail(QStringLiteral("unexpected end"));
        const QChar C = Text.at(Pos);
        auto N = std::make_unique<TNode>();
        if (C == QLatin1Char('(')) {
            ++Pos;
            auto Inner = ParseOr();
            if (!Take(")"))
                Fail(QStringLiteral("\")\" expected"));
            return Inner;
        }
        if (C.isDigit() || (C == QLatin1Char('.') && Pos + 1 < Text.size() && Text.at(Pos + 1).isDigit())) {
            const qsizetype Start = Pos;
            while (Pos < Text.size() && (Text.at(Pos).isDigit() || Text.at(Pos) == QLatin1Char('.')))
                ++Pos;
            bool Ok = false;
            const double D = Text.mid(Start, Pos - Start).toDouble(&Ok);
            if (!Ok)
                Fail(QStringLiteral("bad number \"%1\"").arg(Text.mid(Start, Pos - Start)));
            N->Constant = TQRValue::FromNumber(D);
            return N;
        }
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            ++Pos;
            QString S;
            for (;;) {
                if (Pos >= Text.size())
                    Fail(QStringLiteral("unterminated text"));
                const QChar D = Text.at(Pos++);
                if (D == C) {
                    // Within a text, its own quote character is written twice: 'it''s' gives it's.
                    // The other kind of quote needs no doubling.
                    if (Pos < Text.size() && Text.at(Pos) == C) { // doubled quote
                        S += C;
                        ++Pos;
                        continue;
                    }
                    break;
                }
                S += D;
            }
            N->Constant = TQRValue::FromText(S);
            return N;
        }
        if (C == QLatin1Char('[')) {
            const qsizetype Close = Text.indexOf(QLatin1Char(']'), Pos);
            if (Close < 0)
                Fail(QStringLiteral("\"]\" expected"));
            N->Op = TOp::Field;
            // A bracketed name skips Identifier, so it may hold blanks or match a function name:
            // [Count] reads a field. It is also not split at a dot.
            N->FieldName = Text.mid(Pos + 1, Close - Pos - 1).trimmed();
            Pos = Close + 1;
            return N;
        }
        if (C.isLetter() || C == QLatin1Char('_')) {
            const qsizetype Start = Pos;
            while (Pos < Text.size()
                   && (Text.at(Pos).isLetterOrNumber() || Text.at(Pos) == QLatin1Char('_') || Text.at(Pos) == QLatin1Char('.')))
                ++Pos;
            const QString Name = Text.mid(Start, Pos - Start);
            return Identifier(Name);
        }
        Fail(QStringLiteral("unexpected \"%1\"").arg(C));
    }

    // Tries the logical constants, then the functions, and takes whatever remains as a field name.
    std::unique_ptr<TNode> Identifier(const QString& Name)
    {
        const QString Upper = Name.toUpper();
        auto N = std::make_unique<TNode>();
        if (Upper == QLatin1String("TRUE") || Upper == QLatin1String("FALSE")) {
            N->Constant = TQRValue::FromBoolean(Upper == QLatin1String("TRUE"));
            return N;
        }
        static const struct { const char* Name; TOp Op; int Args; bool Aggregate; } Functions[] = {
            {"COUNT", TOp::Count, 0, true}, {"SUM", TOp::Sum, 1, true}, {"AVERAGE", TOp::Average, 1, true},
            {"MIN", TOp::Min, 1, true}, {"MAX", TOp::Max, 1, true}, {"IF", TOp::If, 3, false},
            {"STR", TOp::Str, 1, false}, {"UPPER", TOp::Upper, 1, false}, {"LOWER", TOp::Lower, 1, false},
            {"INT", TOp::Int, 1, false}, {"FRAC", TOp::Frac, 1, false}};
        for (const auto& F : Functions) {
            if (Upper != QLatin1String(F.Name))
                continue;
            N->Op = F.Op;
            SkipBlanks();
            const bool Open = Take("(");
            // Only COUNT, having no arguments, may stand without parentheses; "COUNT" and
            // "COUNT()" give the same node.
            if (!Open && F.Args > 0)
                Fail(QStringLiteral("\"(\" expected after %1").arg(Name));
            if (Open) {
                if (!Take(")")) {
                    do
                        N->Args.push_back(ParseOr());
                    while (Take(","));
                    if (!Take(")"))
                        Fail(QStringLiteral("\")\" expected"));
                }
                if (int(N->Args.size()) != F.Args)
                    Fail(QStringLiteral("%1 takes %2 argument(s)").arg(QLatin1String(F.Name)).arg(F.Args));
            }
            // The arguments are parsed by now, so an aggregate inside them is already listed.
            // Update follows this order and thus advances the inner one before the outer one reads
            // it.
            if (F.Aggregate)
                Aggregates.push_back(N.get());
            return N;
        }
        N->Op = TOp::Field;
        const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
        N->FieldName = Dot < 0 ? Name : Name.mid(Dot + 1);
        if (N->FieldName.isEmpty())
            Fail(QStringLiteral("field name expected after \"%1\"").arg(Name));
        return N;
    }
};

bool IsText(const TQRValue& V) { return V.Kind == TQRValue::vkString; }

// One text operand makes the comparison textual and case-sensitive, so '10' sorts before 9.
// Otherwise both sides are compared as numbers, where null counts as 0 and so equals 0.
int Compare(const TQRValue& A, const TQRValue& B)
{
    if (IsText(A) || IsText(B)) {
        const int C = A.AsText().compare(B.AsText());
        return C < 0 ? -1 : C > 0 ? 1 : 0;
    }
    const double X = A.AsNumber(), Y = B.AsNumber();
    return X < Y ? -1 : X > Y ? 1 : 0;
}

// A text is true only if it reads as a number other than 0; the text 'True' is therefore false,
// unlike the constant TRUE.
bool Truth(const TQRValue& V)
{
    return V.Kind == TQRValue::vkBoolean ? V.Boolean : V.AsNumber() != 0;
}

// Computes a node from its operands without changing the tree. Operands are evaluated on demand
// through Arg, so IF computes just the chosen branch, and AND and OR skip the right side when the
// left decides.
TQRValue Evaluate(const TNode& N, const TQRFieldLookup& Fields)
{
    auto Arg = [&](int i) { return Evaluate(*N.Args[size_t(i)], Fields); };
    switch (N.Op) {
    case TOp::Const: return N.Constant;
    case TOp::Field: return Fields ? Fields(N.FieldName) : TQRValue();
    case TOp::Neg: return TQRValue::FromNumber(-Arg(0).AsNumber());
    case TOp::Not: return TQRValue::FromBoolean(!Truth(Arg(0)));
    case TOp::Add: {
        // Null joins as an empty text but adds as 0: 1.5 + 'kg' gives "1.5kg", and null + 2 gives
        // 2.
        const TQRValue A = Arg(0), B = Arg(1);
        if (IsText(A) || IsText(B))
            return TQRValue::FromText(A.AsText() + B.AsText());
        return TQRValue::FromNumber(A.AsNumber() + B.AsNumber());
    }
    case TOp::Sub: return TQRValue::FromNumber(Arg(0).AsNumber() - Arg(1).AsNumber());
    case TOp::Mul: return TQRValue::FromNumber(Arg(0).AsNumber() * Arg(1).AsNumber());
    case TOp::Div: {
        // The null given for a zero divisor is then left out by an enclosing aggregate, so
        // AVERAGE(A / B) passes over records where B is 0.
        const double D = Arg(1).AsNumber();
        if (D == 0) // a report prints on rather than stopping at one bad row
            return TQRValue();
        return TQRValue::FromNumber(Arg(0).AsNumber() / D);
    }
    case TOp::Eq: return TQRValue::FromBoolean(Compare(Arg(0), Arg(1)) == 0);
    case TOp::Ne: return TQRValue::FromBoolean(Compare(Arg(0), Arg(1)) != 0);
    case TOp::Lt: return TQRValue::FromBoolean(Compare(Arg(0), Arg(1)) < 0);
    case TOp::Gt: return TQRValue::FromBoolean(Compare(Arg(0), Arg(1)) > 0);
    case TOp::Le: return TQRValue::FromBoolean(Compare(Arg(0), Arg(1)) <= 0);
    case TOp::Ge: return TQRValue::FromBoolean(Compare(Arg(0), Arg(1)) >= 0);
    case TOp::And: return TQRValue::FromBoolean(Truth(Arg(0)) && Truth(Arg(1)));
    case TOp::Or: return TQRValue::FromBoolean(Truth(Arg(0)) || Truth(Arg(1)));
    case TOp::Count: return TQRValue::FromNumber(double(N.Count));
    case TOp::Sum: return TQRValue::FromNumber(N.Sum);
    case TOp::Average: return N.Count ? TQRValue::FromNumber(N.Sum / double(N.Count)) : TQRValue::FromNumber(0);
    // With no values yet there is no smallest or largest, so the result is null, while SUM and
    // AVERAGE give 0.
    case TOp::Min: return N.Count ? TQRValue::FromNumber(N.Min) : TQRValue();
    case TOp::Max: return N.Count ? TQRValue::FromNumber(N.Max) : TQRValue();
    case TOp::If: return Truth(Arg(0)) ? Arg(1) : Arg(2);
    case TOp::Str: return TQRValue::FromText(Arg(0).AsText());
    case TOp::Upper: return TQRValue::FromText(Arg(0).AsText().toUpper());
    case TOp::Lower: return TQRValue::FromText(Arg(0).AsText().toLower());
    case TOp::Int: return TQRValue::FromNumber(std::trunc(Arg(0).AsNumber()));
    // Truncation goes towards zero, so the fraction keeps the sign: -2.75 splits into -2 and
    // -0.75.
    case TOp::Frac: { const double D = Arg(0).AsNumber(); return TQRValue::FromNumber(D - std::trunc(D)); }
    }
    return TQRValue();
}

} // namespace

// These are defined here because destroying or moving the root needs the complete TNode, which the
// header only declares.
TQRExpression::TQRExpression() = default;
TQRExpression::~TQRExpression() = default;
TQRExpression::TQRExpression(TQRExpression&&) noexcept = default;
TQRExpression& TQRExpression::operator=(TQRExpression&&) noexcept = default;

void TQRExpression::Compile(const QString& Text)
{
    FText = Text;
    // The list goes before the tree its pointers lead into. If parsing then raises, both stay
    // empty and Value returns an empty text.
    FAggregates.clear();
    FRoot.reset();
    if (Text.trimmed().isEmpty())
        return;
    TParser P(FText);
    FRoot = P.Parse();
    FAggregates = std::move(P.Aggregates);
}

void TQRExpression::Update(const TQRFieldLookup& Fields)
{
    // Goes through the list, not the tree, so an aggregate in an IF branch that is not chosen
    // still counts each record.
    for (TNode* N : FAggregates) {
        if (N->Op == TOp::Count) {
            ++N->Count;
            continue;
        }
        const TQRValue V = Evaluate(*N->Args[0], Fields);
        if (V.Kind == TQRValue::vkNull) // empty values are left out of totals and counts
            continue;
        const double D = V.AsNumber();
        // The first value sets both limits, as the initial 0 would otherwise win over them. After
        // 5, null and 3 the state is Count 2, Sum 8, Min 3, Max 5, and AVERAGE gives 4.
        if (N->Count == 0)
            N->Min = N->Max = D;
        else {
            N->Min = std::min(N->Min, D);
            N->Max = std::max(N->Max, D);
        }
        N->Sum += D;
        ++N->Count;
    }
}

TQRValue TQRExpression::Value(const TQRFieldLookup& Fields) const
{
    if (!FRoot)
        return TQRValue::FromText(QString());
    return Evaluate(*FRoot, Fields);
}

void TQRExpression::Reset()
{
    for (TNode* N : FAggregates) {
        N->Count = 0;
        N->Sum = N->Min = N->Max = 0;
    }
}
