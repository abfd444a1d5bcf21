#pragma once
// TSqlDialect: turns a statement of the local SQL into one SQLite runs.
//
// What it rewrites:
//  - tables in FROM (and JOIN) named "Name.DB", 'Name.DB', Name.DB or Name,
//    with or without a correlation name ("Clienti.DB" C, Clienti AS C):
//    each becomes the SQLite table the resolver loaded for the file Name.DB;
//  - qualifiers of columns: "Name.DB"."Col", Name.Col, C.Col all name the
//    table (by its correlation name when it has one);
//  - double-quoted texts: a table in FROM, a qualifier before ".", a column
//    after ".", an alias after AS; anywhere else a quoted text that names a
//    column of a table of the statement (or an alias of its select list) is
//    that column, and any other is a string constant ("Bucuresti" ->
//    'Bucuresti');
//  - ":NAME" parameter tokens become numbered SQLite parameters (?1, ?2 ...),
//    one number per distinct name (case-insensitive), in order of appearance;
//  - a SELECT DISTINCT without ORDER BY gets ORDER BY on its whole select
//    list, first column first (the connection adds it; see Result).
// Names the statement defines itself (common table expressions, recursive
// or not, nested WITH too) are never files: where such a name is in scope it
// names that table, as SQLite has it.
// Everything else passes through as written, so SQLite's own errors name
// the statement's own words.
#include <QString>
#include <QStringList>

class TSqlDialect {
public:
    // Gives the SQLite name of the table of a file (loading it when needed;
    // raising EDatabaseError when there is no such file) and its columns.
    class TResolver {
    public:
        virtual ~TResolver() = default;
        virtual QString TableFor(const QString& AFileName) = 0;
        virtual QStringList ColumnsOf(const QString& ASqlName) = 0;
    };

    struct TResult {
        QString Head;          // the statement up to where an ORDER BY for DISTINCT goes
        QString Tail;          // the rest (LIMIT ..., a final ';')
        bool NeedsOrder = false; // a top-level SELECT DISTINCT without ORDER BY
        // Then the select list's items, when the text tells them (no "*"
        // outside parentheses); 0 when only SQLite, expanding "*", knows.
        int Width = 0;
        QStringList Params;    // ?1 is Params[0], ...
        QString Sql() const { return Head + Tail; }
    };

    // Raises EDatabaseError for an unterminated quoted text.
    explicit TSqlDialect(const QString& AStatement);

    // The files of the tables the statement names (Name.DB), once each.
    QStringList TableFiles() const;
    // The qualifiers of columns that name a file (with an extension or a
    // path: "Name.DB".Col, "../x/Name.DB".Col), once each.
    QStringList QualifierFiles() const;
    // The names of the functions the statement calls (a word before "(").
    QStringList FunctionNames() const;
    // The first keyword of the statement, upper case ("SELECT").
    QString FirstKeyword() const;
    TResult Translate(TResolver& AResolver) const;

    // The ":NAME" tokens of a statement, once each, in order of appearance.
    static QStringList ParamNames(const QString& AStatement);

private:
    enum class TKind { Word, Quoted, String, Number, Param, Symbol };
    enum class TRole { None, Table, TableTail, Alias, Qualifier, QualifierTail, Column, Candidate, Param, Defined };
    struct TToken {
        TKind Kind;
        int Start;    // in the statement
        int Length;
        QString Text; // unquoted text for Quoted and String, the name for Param
        int Depth = 0;
        TRole Role = TRole::None;
        QString File; // for Table and Qualifier: the file named, or empty
        int Ref = -1; // for Table: index of its alias token; for Alias: its table token
    };
    // A table the statement defines itself (WITH name AS (...)): its name,
    // lower case, is the table's from the WITH to the end of its select.
    struct TDefined {
        QString Name;
        int From;
        int To;
    };
    void Tokenize();
    void FindDefined();
    bool IsDefined(const QString& AName, int AAt) const;
    void Classify();
    bool IsWord(int I, const char* AWord) const;
    QString FStatement;
    QList<TToken> FTokens;
    QList<TDefined> FDefined;
};
