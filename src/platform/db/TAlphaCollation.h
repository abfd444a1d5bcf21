#pragma once
// How alpha values compare and sort, in SQL (the collation "PXALPHA" of every
// alpha and memo column loaded into SQLite) and in tables (browse order by
// IndexFieldNames).
//
// The order is a dictionary order fit for Romanian text, decided in three
// levels, each only when the earlier ones tie:
//   1. letters, ignoring case and the accents of other languages: "a" = "A"
//      = "á"; the Romanian letters are letters of their own, in the order of
//      the Romanian alphabet: a < ă < â < b ... i < î < j ... s < ș < t < ț <
//      u (ș and ț with comma below and with cedilla count alike); digits and
//      punctuation sort before letters, in code point order; other scripts
//      after the Latin letters, in code point order;
//   2. accents (unaccented first, then by code point), then case (lower case
//      first);
//   3. the code points.
// The Romanian letters with comma below (ș ț, what keyboards type) and with
// cedilla (ş ţ, all that code page 1250 stores) are the same letter at every
// level. Otherwise two values are equal only when they are the same text:
// "=" and DISTINCT stay exact (case and accents count), while ORDER BY and
// the DISTINCT order put "ana" beside "Ana" and "ăla" after every "a..."
// word. A unique index declared case-insensitive compares with EqualNoCase
// (case ignored, accents counted, ș = ş).
#include <QString>

struct sqlite3;

class TAlphaCollation {
public:
    // <0, 0, >0 as the UTF-8 texts A and B sort.
    static int Compare(const char* A, int LenA, const char* B, int LenB);
    static int Compare(const QString& A, const QString& B);
    // The same order decided by walking the levels alone, without the
    // shortcuts Compare takes for common starts and ASCII; for checking them.
    static int CompareFull(const char* A, int LenA, const char* B, int LenB);
    static bool EqualNoCase(const QString& A, const QString& B);
    // A hash of the UTF-8 text A that texts Compare finds equal share (for
    // looking values up by it; unequal texts may share one too).
    static quint64 EqualityHash(const char* A, int LenA);
    // A number for the UTF-8 text A whose order is Compare's wherever two
    // numbers differ (equal numbers say nothing): the first characters'
    // letters, one byte each, for sorting by number first.
    static quint64 SortPrefix(const char* A, int LenA);
    // Registers "PXALPHA" on a connection.
    static void Register(sqlite3* Db);
};
