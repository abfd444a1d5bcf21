/*
 * Rewrites one SQL statement for SQLite by marking up its tokens and then copying the text with
 * some tokens replaced. The constructor does the marking in a fixed order: the tokens, the names a
 * WITH defines, then a role for a token from its place in the clauses. The queries after that read
 * the finished token list and change nothing. Translate is the step that asks the resolver for
 * tables and columns, so quoted texts whose meaning hangs on a column name stay undecided until
 * then.
 */
#include "platform/db/TSqlDialect.h"

#include "platform/components/Exception.h"

#include <QHash>
#include <QSet>

namespace {

// Any character from U+0080 up counts as a letter, so national letters and both halves of a
// surrogate pair stay inside a word.
bool IsWordStart(QChar C) { return C.isLetter() || C == QLatin1Char('_') || C.unicode() >= 0x80; }
// Tokenize also tests the first character after a colon with this, so :1 is a parameter just as :A
// is.
bool IsWordPart(QChar C) { return IsWordStart(C) || C.isDigit() || C == QLatin1Char('$'); }

// Quotes inside the name are doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString QuoteIdent(const QString& AName)
{
    QString S = AName;
    S.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + S + QLatin1Char('"');
}

// Expects text whose own quoting is already undone, as TToken::Text holds it: O'Neil becomes
// 'O''Neil'.
QString QuoteString(const QString& AText)
{
    QString S = AText;
    S.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + S + QLatin1Char('\'');
}

// The file a table name stands for: Name and "Name" are Name.DB; a name with
// an extension of its own is taken as it is.
QString FileOf(const QString& AName)
{
    const int Dot = AName.lastIndexOf(QLatin1Char('.'));
    const int Slash = qMax(AName.lastIndexOf(QLatin1Char('/')), AName.lastIndexOf(QLatin1Char('\\')));
    // A dot counts as an extension only after the last slash: in ../x/Name the dot is at 1 and the
    // slash at 4, so .DB is added. With neither, both are -1 and .DB is added too.
    if (Dot > Slash)
        return AName;
    return AName + QLatin1String(".DB");
}

// Strips only .DB, so Name and Name.DB meet under one key while another extension stays part of
// the name. Case is kept; Translate lowers it for its keys.
QString BaseOf(const QString& AName)
{
    if (AName.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        return AName.left(AName.size() - 3);
    return AName;
}

// Words that end a FROM list. Without them here, the WHERE after a table would be taken for its
// correlation name.
const char* const ClauseWords[] = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT",
                                   "WINDOW", "OFFSET", "BY", "SET", "VALUES", "DEFAULT", "RETURNING"};
// Words that stay within a FROM list but are never a correlation name; the JOIN after them is what
// announces the next table.
const char* const JoinWords[] = {"INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL"};

// Compares case-sensitively, so the caller passes the word in upper case.
bool InList(const QString& AUpper, const char* const* AList, int ACount)
{
    for (int I = 0; I < ACount; ++I)
        if (AUpper == QLatin1String(AList[I]))
            return true;
    return false;
}

} // namespace

TSqlDialect::TSqlDialect(const QString& AStatement) : FStatement(AStatement)
{
    // The order matters: FindDefined matches parentheses by the Depth that Tokenize sets, and
    // Classify needs the defined names to tell them from files.
    Tokenize();
    FindDefined();
    Classify();
}

// Walks each WITH list by hand, marking the names and recording the token range where they hold.
// It stops quietly at the first token that does not fit, leaving errors of syntax to SQLite.
void TSqlDialect::FindDefined()
{
    const int N = int(FTokens.size());
    auto IsSymbol = [this, N](int I, char C) {
        return I >= 0 && I < N && FTokens[I].Kind == TKind::Symbol && FTokens[I].Text == QLatin1Char(C);
    };
    // The token after the ")" that closes the "(" at I.
    auto After = [this, N](int I) {
        // A parenthesis pair shares one Depth and everything between is deeper, so the first ")"
        // of equal Depth is the partner.
        const int Depth = FTokens[I].Depth;
        int J = I + 1;
        while (J < N && !(FTokens[J].Kind == TKind::Symbol && FTokens[J].Text == QLatin1Char(')') && FTokens[J].Depth == Depth))
            ++J;
        // Without a closing partner this is N + 1, which IsSymbol and IsWord answer with false, so
        // the walk ends.
        return J + 1;
    };
    for (int I = 0; I < N; ++I) {
        if (!IsWord(I, "WITH"))
            continue;
        // In scope up to the ")" around the WITH, or the end.
        const int Depth = FTokens[I].Depth;
        int End = I + 1;
        // The ")" around a nested WITH has a lower Depth than the WITH and stops the loop. At
        // depth 0 nothing is lower, so End becomes N.
        while (End < N && FTokens[End].Depth >= Depth)
            ++End;
        int J = I + 1;
        if (IsWord(J, "RECURSIVE"))
            ++J;
        // One turn for each table: in WITH A AS (...), B AS (...) the first turn takes A, jumps
        // over its body and stops behind the comma at B. A WITH inside a body is found later by
        // the outer loop.
        while (J < N && (FTokens[J].Kind == TKind::Word || FTokens[J].Kind == TKind::Quoted)) {
            FTokens[J].Role = TRole::Defined;
            // The range starts at the WITH itself, so a body can name its own table or one defined
            // later in the same list.
            FDefined.append({FTokens[J].Text.toLower(), I, End});
            ++J;
            if (IsSymbol(J, '(')) {
                // Its column names, as the aliases of a select list are.
                const int Close = After(J) - 1;
                for (int K = J + 1; K < Close; ++K)
                    if (FTokens[K].Kind == TKind::Word || FTokens[K].Kind == TKind::Quoted)
                        FTokens[K].Role = TRole::Alias;
                J = Close + 1;
            }
            if (!IsWord(J, "AS"))
                break;
            ++J;
            if (IsWord(J, "NOT"))
                ++J;
            if (IsWord(J, "MATERIALIZED"))
                ++J;
            if (!IsSymbol(J, '('))
                break;
            J = After(J);
            if (!IsSymbol(J, ','))
                break;
            ++J;
        }
    }
}

// AAt is a token index, not a text position. The range is half open: the token at To is already
// out of scope.
bool TSqlDialect::IsDefined(const QString& AName, int AAt) const
{
    const QString Name = AName.toLower();
    for (const TDefined& D : FDefined)
        if (D.Name == Name && AAt >= D.From && AAt < D.To)
            return true;
    return false;
}

// Cuts the statement into tokens that keep their place in it, so Translate can copy whatever lies
// between them. Spaces and comments yield no token, hence a colon or a quote inside a comment has
// no effect.
void TSqlDialect::Tokenize()
{
    const QString& S = FStatement;
    const int N = int(S.size());
    int Depth = 0;
    int I = 0;
    while (I < N) {
        const QChar C = S.at(I);
        if (C.isSpace()) {
            ++I;
            continue;
        }
        if (C == QLatin1Char('-') && I + 1 < N && S.at(I + 1) == QLatin1Char('-')) {
            while (I < N && S.at(I) != QLatin1Char('\n'))
                ++I;
            continue;
        }
        if (C == QLatin1Char('/') && I + 1 < N && S.at(I + 1) == QLatin1Char('*')) {
            const int End = int(S.indexOf(QLatin1String("*/"), I + 2));
            // An unclosed comment runs to the end of the statement.
            I = End < 0 ? N : End + 2;
            continue;
        }
        TToken T;
        T.Kind = TKind::Symbol;
        T.Start = I;
        T.Length = 1;
        T.Depth = Depth;
        if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            // Quoted: a doubled quote stands for itself.
            QString Text;
            int J = I + 1;
            bool Closed = false;
            while (J < N) {
                if (S.at(J) == C) {
                    // Two quotes in a row add one to Text and the scan goes on, while Length still
                    // counts both.
                    if (J + 1 < N && S.at(J + 1) == C) {
                        Text += C;
                        J += 2;
                        continue;
                    }
                    Closed = true;
                    ++J;
                    break;
                }
                Text += S.at(J++);
            }
            // Leaves through the constructor, so ParamNames raises it as well.
            if (!Closed)
                throw EDatabaseError(QStringLiteral("Syntax error in statement: unterminated quoted text starting %1")
                                         .arg(S.mid(I, 20)));
            T.Kind = C == QLatin1Char('"') ? TKind::Quoted : TKind::String;
            T.Length = J - I;
            T.Text = Text;
        } else if (C == QLatin1Char(':') && I + 1 < N && IsWordPart(S.at(I + 1))) {
            int J = I + 1;
            while (J < N && IsWordPart(S.at(J)))
                ++J;
            T.Kind = TKind::Param;
            T.Length = J - I;
            // Text drops the colon but Length includes it, so replacing the token replaces the
            // colon too.
            T.Text = S.mid(I + 1, J - I - 1);
        } else if (IsWordStart(C)) {
            int J = I + 1;
            while (J < N && IsWordPart(S.at(J)))
                ++J;
            T.Kind = TKind::Word;
            T.Length = J - I;
            T.Text = S.mid(I, J - I);
        } else if (C.isDigit() || (C == QLatin1Char('.') && I + 1 < N && S.at(I + 1).isDigit())) {
            int J = I + 1;
            while (J < N && (S.at(J).isDigit() || S.at(J) == QLatin1Char('.')
                             || ((S.at(J) == QLatin1Char('e') || S.at(J) == QLatin1Char('E')) && J + 1 < N
                                 && (S.at(J + 1).isDigit() || S.at(J + 1) == QLatin1Char('-') || S.at(J + 1) == QLatin1Char('+')))))
                J += (S.at(J) == QLatin1Char('e') || S.at(J) == QLatin1Char('E')) ? 2 : 1;
            T.Kind = TKind::Number;
            T.Length = J - I;
            T.Text = S.mid(I, J - I);
        } else {
            static const char* const Pairs[] = {"<=", ">=", "<>", "!=", "||", "=="};
            for (const char* P : Pairs)
                if (I + 1 < N && C == QLatin1Char(P[0]) && S.at(I + 1) == QLatin1Char(P[1]))
                    T.Length = 2;
            T.Text = S.mid(I, T.Length);
            if (C == QLatin1Char('('))
                ++Depth;
            else if (C == QLatin1Char(')')) {
                // The ")" gets the Depth of its "(", one less than what it encloses. The floor at
                // 0 keeps a stray ")" from driving later depths negative.
                Depth = qMax(0, Depth - 1);
                T.Depth = Depth;
            }
        }
        FTokens.append(T);
        I += T.Length;
    }
}

// An index outside the list is simply false, so callers may look ahead or behind without a check.
// Quoted text never matches a keyword.
bool TSqlDialect::IsWord(int I, const char* AWord) const
{
    return I >= 0 && I < FTokens.size() && FTokens[I].Kind == TKind::Word
        && FTokens[I].Text.compare(QLatin1String(AWord), Qt::CaseInsensitive) == 0;
}

// Gives roles in one pass, with a frame for each open parenthesis so that a subselect has clauses
// of its own and the outer one resumes at its ")". Within a frame, Expect and AfterTable tell a
// table from its correlation name; what no FROM rule claims is treated as an expression.
void TSqlDialect::Classify()
{
    enum class TClause { None, Select, From, Other };
    struct TFrame {
        TClause Clause = TClause::None;
        bool Expect = false;     // FROM: a table comes next
        bool AfterTable = false; // FROM: a correlation name may come next
        bool InOn = false;       // FROM: inside an ON or USING condition
        bool ItemIsSub = false;  // this parenthesis is an item of the FROM list
        int LastTable = -1;
    };
    QList<TFrame> Frames{TFrame()};
    auto IsSymbol = [this](int I, char C) {
        return I >= 0 && I < FTokens.size() && FTokens[I].Kind == TKind::Symbol && FTokens[I].Text == QLatin1Char(C);
    };
    const int N = int(FTokens.size());
    for (int I = 0; I < N; ++I) {
        TToken& T = FTokens[I];
        // F refers into Frames, which may move when a frame is added or removed. Those branches
        // therefore go on to the next token without touching F again.
        TFrame& F = Frames.last();
        if (T.Kind == TKind::Symbol && T.Text == QLatin1Char('(')) {
            TFrame Sub;
            // Expect separates a subselect in the FROM list from the column list in INSERT INTO T
            // (A, B), where the table has already been seen.
            Sub.ItemIsSub = F.Clause == TClause::From && F.Expect && !F.InOn;
            Frames.append(Sub);
            continue;
        }
        if (T.Kind == TKind::Symbol && T.Text == QLatin1Char(')')) {
            // The outermost frame is never removed, so an unmatched ")" is ignored and
            // Frames.last() stays valid.
            if (Frames.size() > 1) {
                const bool Item = Frames.last().ItemIsSub;
                Frames.removeLast();
                if (Item) {
                    Frames.last().Expect = false;
                    Frames.last().AfterTable = true;
                    // A subselect has no table token, so the alias that follows gets Ref -1.
                    Frames.last().LastTable = -1;
                }
            }
            continue;
        }
        if (T.Role == TRole::Defined || T.Role == TRole::Alias)
            continue; // named by a WITH
        if (T.Kind == TKind::Word) {
            const QString U = T.Text.toUpper();
            if (U == QLatin1String("SELECT")) {
                // A new SELECT, also one after UNION, starts the frame afresh. ItemIsSub must
                // survive, since the closing ")" reads it.
                F = TFrame{TClause::Select, false, false, false, F.ItemIsSub, -1};
                continue;
            }
            // The target of a write names a table like FROM does, so that the
            // refusal speaks of the write and not of a missing table.
            const bool Write = IsWord(0, "INSERT") || IsWord(0, "REPLACE");
            if (U == QLatin1String("FROM") || (U == QLatin1String("INTO") && Write) || U == QLatin1String("UPDATE")) {
                F.Clause = TClause::From;
                F.Expect = true;
                F.AfterTable = F.InOn = false;
                continue;
            }
            if (InList(U, ClauseWords, int(std::size(ClauseWords)))) {
                F.Clause = TClause::Other;
                F.Expect = F.AfterTable = F.InOn = false;
                continue;
            }
            if (F.Clause == TClause::From) {
                if (U == QLatin1String("JOIN")) {
                    F.Expect = true;
                    F.AfterTable = F.InOn = false;
                    continue;
                }
                if (InList(U, JoinWords, int(std::size(JoinWords)))) {
                    F.AfterTable = F.InOn = false;
                    continue;
                }
                if (U == QLatin1String("ON") || U == QLatin1String("USING")) {
                    // Names in the condition are columns, not tables, until a JOIN or one of the
                    // join words ends it.
                    F.InOn = true;
                    F.AfterTable = false;
                    continue;
                }
            }
        }
        if (F.Clause == TClause::From && !F.InOn) {
            if (T.Kind == TKind::Symbol && T.Text == QLatin1Char(',')) {
                F.Expect = true;
                F.AfterTable = false;
                continue;
            }
            // Tested before the file rule below, so a name in scope from a WITH never reaches
            // TableFiles or the resolver.
            if (F.Expect && (T.Kind == TKind::Word || T.Kind == TKind::Quoted || T.Kind == TKind::String)
                && IsDefined(T.Text, I)) {
                T.Role = TRole::Defined;
                F.Expect = false;
                F.AfterTable = true;
                F.LastTable = I;
                continue;
            }
            if (F.Expect && (T.Kind == TKind::Word || T.Kind == TKind::Quoted || T.Kind == TKind::String)) {
                T.Role = TRole::Table;
                // An unquoted Name.DB arrives as three tokens. The first stands for the whole name
                // and the other two become tails that Translate drops.
                if (T.Kind == TKind::Word && IsSymbol(I + 1, '.') && IsWord(I + 2, "DB")) {
                    T.File = T.Text + QLatin1String(".DB");
                    FTokens[I + 1].Role = TRole::TableTail;
                    FTokens[I + 2].Role = TRole::TableTail;
                    I += 2;
                } else
                    T.File = FileOf(T.Text);
                F.Expect = false;
                F.AfterTable = true;
                F.LastTable = I - (FTokens[I].Role == TRole::TableTail ? 2 : 0);
                continue;
            }
            if (F.AfterTable) {
                if (IsWord(I, "AS"))
                    continue;
                if (T.Kind == TKind::Word || T.Kind == TKind::Quoted) {
                    T.Role = TRole::Alias;
                    // Table and alias point at each other: the table finds its correlation name
                    // through Ref, and Ref >= 0 marks the alias as one of a table.
                    T.Ref = F.LastTable;
                    if (F.LastTable >= 0)
                        FTokens[F.LastTable].Ref = I;
                    F.AfterTable = false;
                    continue;
                }
            }
        }
        // An expression.
        if (T.Kind == TKind::Param) {
            T.Role = TRole::Param;
            continue;
        }
        // Name.DB still means the file, even where a WITH defines Name.
        if ((T.Kind == TKind::Word || T.Kind == TKind::Quoted) && IsSymbol(I + 1, '.') && IsDefined(T.Text, I)
            && !IsWord(I + 2, "DB")) {
            T.Role = TRole::Defined;
            continue;
        }
        if ((T.Kind == TKind::Word || T.Kind == TKind::Quoted) && IsSymbol(I + 1, '.')) {
            T.Role = TRole::Qualifier;
            // The second dot decides: in Name.DB.Col the table is Name.DB, while in Name.DB the
            // word DB is a column of Name.
            if (T.Kind == TKind::Word && IsWord(I + 2, "DB") && IsSymbol(I + 3, '.')) {
                T.File = T.Text + QLatin1String(".DB");
                FTokens[I + 1].Role = TRole::QualifierTail;
                FTokens[I + 2].Role = TRole::QualifierTail;
                I += 2;
            } else
                T.File = T.Text;
            continue;
        }
        if ((T.Kind == TKind::Word || T.Kind == TKind::Quoted) && IsSymbol(I - 1, '.')) {
            T.Role = TRole::Column;
            continue;
        }
        if (T.Kind == TKind::Quoted && IsWord(I - 1, "AS")) {
            T.Role = TRole::Alias;
            continue;
        }
        // Column or string constant cannot be told yet, as the columns are unknown here; Translate
        // decides.
        if (T.Kind == TKind::Quoted)
            T.Role = TRole::Candidate;
    }
}

// Names differing only in case count as one file, and the first spelling is returned.
QStringList TSqlDialect::TableFiles() const
{
    QStringList Files;
    QSet<QString> Seen;
    for (const TToken& T : FTokens)
        if (T.Role == TRole::Table && !Seen.contains(T.File.toLower())) {
            Seen.insert(T.File.toLower());
            Files.append(T.File);
        }
    return Files;
}

QStringList TSqlDialect::QualifierFiles() const
{
    QStringList Files;
    QSet<QString> Seen;
    for (const TToken& T : FTokens) {
        if (T.Role != TRole::Qualifier)
            continue;
        // A plain qualifier without dot or slash is left out, since it may just as well be a
        // correlation name.
        const bool Path = T.File.contains(QLatin1Char('/')) || T.File.contains(QLatin1Char('\\'))
            || T.File.contains(QLatin1Char('.')) || T.File == QLatin1String("..");
        if (Path && !Seen.contains(T.File.toLower())) {
            Seen.insert(T.File.toLower());
            Files.append(T.File);
        }
    }
    return Files;
}

// Keywords before a parenthesis, such as IN or VALUES, are listed too, and a repeated name is
// repeated. Table names and aliases are not, as their role is set.
QStringList TSqlDialect::FunctionNames() const
{
    QStringList Names;
    for (int I = 0; I + 1 < FTokens.size(); ++I)
        if (FTokens[I].Kind == TKind::Word && FTokens[I].Role == TRole::None && FTokens[I + 1].Kind == TKind::Symbol
            && FTokens[I + 1].Text == QLatin1Char('('))
            Names.append(FTokens[I].Text);
    return Names;
}

// Skips opening parentheses, so (SELECT ...) gives SELECT. A statement starting with another kind
// of token gives that token's text unchanged, and an empty one gives an empty string.
QString TSqlDialect::FirstKeyword() const
{
    for (const TToken& T : FTokens)
        if (T.Kind == TKind::Word)
            return T.Text.toUpper();
        else if (!(T.Kind == TKind::Symbol && T.Text == QLatin1Char('(')))
            return T.Text;
    return {};
}

// Works in passes over the tokens: first it collects tables, columns and aliases, then it looks
// for the place of an ORDER BY, and last it writes the text. The names must be complete before
// writing, because a select list uses tables named only later in the FROM.
TSqlDialect::TResult TSqlDialect::Translate(TResolver& AResolver) const
{
    struct TTableInfo {
        QString SqlName;
        QString Correlation; // as written, quoted when it was
    };
    QHash<QString, TTableInfo> ByBase;      // lower-case base name of the file
    QSet<QString> Correlations;             // lower-case
    QSet<QString> Columns;                  // lower-case, of every table named
    QSet<QString> Aliases;                  // lower-case aliases of select lists
    QHash<int, QString> SqlNameOfToken;
    for (int I = 0; I < FTokens.size(); ++I) {
        const TToken& T = FTokens[I];
        if (T.Role == TRole::Table) {
            const QString Key = BaseOf(T.File).toLower();
            // The resolver is asked once for a file, however often and in whatever case the
            // statement names it.
            if (!ByBase.contains(Key)) {
                TTableInfo Info;
                Info.SqlName = AResolver.TableFor(T.File);
                for (const QString& C : AResolver.ColumnsOf(Info.SqlName))
                    Columns.insert(C.toLower());
                ByBase.insert(Key, Info);
            }
            // The first correlation name wins: with "Clienti.DB" A, "Clienti.DB" B a column
            // qualified by the file name belongs to A.
            if (T.Ref >= 0 && ByBase[Key].Correlation.isEmpty())
                ByBase[Key].Correlation = FStatement.mid(FTokens[T.Ref].Start, FTokens[T.Ref].Length);
            SqlNameOfToken.insert(I, ByBase[Key].SqlName);
        } else if (T.Role == TRole::Alias) {
            (T.Ref >= 0 ? Correlations : Aliases).insert(T.Text.toLower());
            if (T.Ref < 0 && T.Kind == TKind::Word)
                Aliases.insert(T.Text.toLower());
        } else if (T.Kind == TKind::Word && IsWord(I - 1, "AS") && T.Role == TRole::None)
            Aliases.insert(T.Text.toLower());
    }

    // Where an ORDER BY for DISTINCT goes, and whether one is wanted.
    bool Distinct = false, Ordered = false, Compound = false;
    // Past the last token means there is no tail; otherwise it becomes the first LIMIT or
    // semicolon outside parentheses.
    int TailToken = int(FTokens.size());
    for (int I = 0; I < FTokens.size(); ++I) {
        const TToken& T = FTokens[I];
        if (T.Depth != 0)
            continue;
        // Only a statement whose very first token is SELECT qualifies; one that opens with WITH is
        // left unordered.
        if (IsWord(I, "SELECT") && IsWord(I + 1, "DISTINCT") && I == 0)
            Distinct = true;
        else if (IsWord(I, "ORDER"))
            Ordered = true;
        else if (IsWord(I, "UNION") || IsWord(I, "EXCEPT") || IsWord(I, "INTERSECT"))
            Compound = true;
        else if ((IsWord(I, "LIMIT") || (T.Kind == TKind::Symbol && T.Text == QLatin1Char(';'))) && TailToken > I)
            TailToken = I;
    }

    TResult R;
    R.NeedsOrder = Distinct && !Ordered && !Compound;
    if (R.NeedsOrder) {
        // The items of the select list: its commas outside parentheses, up
        // to the FROM (or the end). A "*" there may be a table's columns.
        int Items = 1;
        // Starts behind SELECT DISTINCT. For A, F(B, C) FROM T only the comma after A is at depth
        // 0, so Width is 2. Any * at that depth gives 0, a multiplication included.
        for (int I = 2; I < TailToken && !(FTokens[I].Depth == 0 && IsWord(I, "FROM")); ++I) {
            const TToken& T = FTokens[I];
            if (T.Depth != 0 || T.Kind != TKind::Symbol)
                continue;
            if (T.Text == QLatin1Char('*')) {
                Items = 0;
                break;
            }
            if (T.Text == QLatin1Char(','))
                ++Items;
        }
        R.Width = Items;
    }
    QHash<QString, int> ParamIndex;
    QString Out;
    int Pos = 0;
    for (int I = 0; I < FTokens.size(); ++I) {
        const TToken& T = FTokens[I];
        const bool Tail = T.Role == TRole::TableTail || T.Role == TRole::QualifierTail;
        // The gap before a tail token is dropped with it, so Name . DB leaves no stray spaces.
        if (!Tail)
            Out += FStatement.mid(Pos, T.Start - Pos);
        Pos = T.Start + T.Length;
        // Everything so far, including the space before LIMIT, becomes Head, and Out starts again
        // for Tail.
        if (I == TailToken) {
            R.Head = Out;
            Out.clear();
        }
        const QString Written = FStatement.mid(T.Start, T.Length);
        switch (T.Role) {
        case TRole::Table:
            Out += QuoteIdent(SqlNameOfToken.value(I));
            break;
        case TRole::TableTail:
        case TRole::QualifierTail:
            break;
        case TRole::Qualifier: {
            const QString Q = T.Kind == TKind::Word && T.File.endsWith(QLatin1String(".DB")) && T.File != T.Text
                                  ? T.File
                                  : T.Text;
            // Correlation names come first, because one may equal another table's name: in FROM
            // "Orders.DB" Clienti, "Clienti.DB" C the qualifier Clienti means Orders.
            if (Correlations.contains(Q.toLower()))
                Out += Written;
            else if (auto It = ByBase.constFind(BaseOf(Q).toLower()); It != ByBase.constEnd())
                Out += It->Correlation.isEmpty() ? QuoteIdent(It->SqlName) : It->Correlation;
            else
                Out += Written;
            break;
        }
        case TRole::Candidate:
            if (Columns.contains(T.Text.toLower()) || Aliases.contains(T.Text.toLower()))
                Out += Written;
            else
                Out += QuoteString(T.Text);
            break;
        case TRole::Param: {
            const QString Key = T.Text.toLower();
            // Numbers start at 1, so 0 means not seen yet. :A, :b, :a gives ?1, ?2, ?1 with Params
            // A and b.
            int Index = ParamIndex.value(Key, 0);
            if (!Index) {
                R.Params.append(T.Text);
                Index = int(R.Params.size());
                ParamIndex.insert(Key, Index);
            }
            Out += QLatin1Char('?') + QString::number(Index);
            break;
        }
        default:
            Out += Written;
            break;
        }
    }
    // Copies what follows the last token, such as a closing comment.
    Out += FStatement.mid(Pos);
    if (TailToken >= FTokens.size())
        R.Head = Out;
    else
        R.Tail = Out;
    return R;
}

// Builds a whole dialect object, so colons in strings and comments are not mistaken for
// parameters. Order and spelling match TResult::Params, so entry 0 belongs to ?1.
QStringList TSqlDialect::ParamNames(const QString& AStatement)
{
    const TSqlDialect D(AStatement);
    QStringList Names;
    QSet<QString> Seen;
    for (const TToken& T : D.FTokens)
        if (T.Kind == TKind::Param && !Seen.contains(T.Text.toLower())) {
            Seen.insert(T.Text.toLower());
            Names.append(T.Text);
        }
    return Names;
}
