#pragma once
// Makes the designer's catalogue ("KVL_CST_REP.DB") and link table
// ("KV_Link.DB") from the Paradox tables of a data directory, so that a
// new data directory can be designed on without authoring them by hand.
//
// Catalogue: one category per table of the data directory (its *.DB files,
// in name order, the designer's own tables left out). The category's
// TableName is the file name without its extension ("Clienti" from
// Clienti.DB); its FromTable is the file named with the category as
// correlation name ("\"Clienti.DB\" Clienti"), or the bare category name
// when that text does not fit the column's 50 characters (the local SQL
// finds Name.DB for Name). One row per field, in field order, with the type
// letter CatalogueTypeLetter gives.
//
// Left out, each with a line in TCatalogueMade::Skipped: a table whose name
// cannot be used as a qualifier (not a word of letters, digits and '_', or
// longer than 50 characters, or the same name in another letter case as a
// category already taken); a table the codec cannot read (its error); a
// field whose name is not such a word of at most 50 characters; a field of
// a binary kind (B, O, G, Y: no text a tabular report could show or
// compare).
//
// Links: for every field F that two categories A and B both have (names
// compared without regard to case) with the same type letter, where F is
// the single-field primary key of A or of B, two rows: "A WITH B" with
// JoinStr "A.F = B.F", and "B WITH A" with "B.F = A.F"; JoinField is F.
// Each pair of categories is taken once, A before B in category order.
//
// Writing: both tables go through the Paradox writer (a temporary file
// renamed over the old one), the link table first. Unless AReplace, an
// existing catalogue or link table (found whatever the case of its name)
// makes MakeCatalogue raise EInOutError ("<path> exists already") and
// write nothing (ExistingCatalogue finds it beforehand); with AReplace an
// existing file is replaced under its own name. The catalogue directory is
// created when missing. Every other failure raises its error (EDatabaseError
// of the codec, EInOutError of the directories).
#include "platform/db/paradox/TParadox.h"

#include <QString>
#include <QStringList>

struct TCatalogueMade {
    int Categories = 0;
    int Fields = 0;     // rows of the catalogue
    int Links = 0;      // rows of the link table
    QStringList Skipped; // "Name.DB: why" or "Name.DB Field: why", in the order met
};

// The catalogue's type letter of a Paradox field type: A; D; S; I for long
// and autoincrement; N for number, money and BCD; L; M for memo and
// formatted memo; T; "@" for timestamp (the letter Paradox gives it: the
// designer treats its conditions as of unknown type). Empty for the binary
// kinds, which the catalogue leaves out.
QString CatalogueTypeLetter(TPxFieldType AType);

// The existing catalogue table of ACatalogueDir, else its existing link
// table (either found whatever the case of its name); empty when neither is
// there.
QString ExistingCatalogue(const QString& ACatalogueDir);

TCatalogueMade MakeCatalogue(const QString& ADataDir, const QString& ACatalogueDir, bool AReplace);
