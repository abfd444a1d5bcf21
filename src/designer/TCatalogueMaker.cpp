/*
 * Scans the tables of a data directory, keeps the ones usable as report categories and writes two
 * Paradox tables from them: the field catalogue and the possible joins. MakeCatalogue drives it:
 * it settles both target paths first, has ReadCategory turn each file into a TCategory, flattens
 * these into catalogue rows and lets LinkRows compare them pair by pair. The output is gathered in
 * memory before the first write, so a scan that raises leaves existing tables as they were. What
 * one table or field lacks goes to the shared Skipped list and the scan carries on.
 */
#include "designer/TCatalogueMaker.h"

#include "platform/components/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString CatalogueFile = QStringLiteral("KVL_CST_REP.DB");
const QString LinkFile = QStringLiteral("KV_Link.DB");
const QString TemplateFile = QStringLiteral("KVL_CST_TPL.DB");
// The name checks and the column sizes both derive from this number, so a name that passes fits
// its column. The widest column is 4 * 50 + 5 = 205 characters, and a Paradox alpha field ends at
// 255, which limits how far this can grow.
constexpr int NameWidth = 50; // TableName, FromTable, FieldName of the catalogue

struct TMadeField {
    QString Name;
    QString Letter;
};

// Fields holds only what the catalogue accepts, while Key is taken from the table itself and may
// name a field that was left out. Look the key up with FindField before using it.
struct TCategory {
    QString Name;
    QString From;
    QList<TMadeField> Fields;
    QString Key; // the single-field primary key, empty when there is none
};

// A word the generated statements can use unquoted as a qualifier or a
// column: a letter or '_' first, then letters, digits and '_'.
bool IsPlainWord(const QString& AText)
{
    // The empty test comes first because AText[0] needs at least one character. A name such as
    // "2Clienti" fails here, "Cod Client" in the loop, on its space.
    if (AText.isEmpty() || !(AText[0].isLetter() || AText[0] == QLatin1Char('_')))
        return false;
    for (QChar C : AText)
        if (!(C.isLetterOrNumber() || C == QLatin1Char('_')))
            return false;
    return true;
}

TPxFieldDef Column(const char* AName, int ASize)
{
    TPxFieldDef F;
    F.Name = QLatin1String(AName);
    F.Type = TPxFieldType::Alpha;
    F.Size = ASize;
    return F;
}

// Rows repeat their first column (a category stands once per field), so a key on it could not be
// unique.
TPxTableInfo Unkeyed(const QList<TPxFieldDef>& AFields)
{
    TPxTableInfo Info;
    Info.FileVersion = 70;
    Info.CodePage = 1250;
    Info.Fields = AFields;
    return Info;
}

// The table files of the data directory in name order, the designer's own
// left out.
QStringList TableFiles(const QString& ADataDir)
{
    const QDir Dir(ADataDir);
    // Without this a mistyped directory would look like an empty one and, with AReplace, empty
    // tables would replace good ones.
    if (!Dir.exists())
        throw EInOutError(QStringLiteral("%1: no such directory").arg(ADataDir));
    QStringList Files;
    // Qt matches name filters without regard to case unless told otherwise, so "*.db" finds
    // "Clienti.DB" too.
    const QStringList Names = Dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& Name : Names) {
        // The catalogue directory may be the data directory itself; a second run would otherwise
        // offer these tables as categories.
        if (Name.compare(CatalogueFile, Qt::CaseInsensitive) == 0 || Name.compare(LinkFile, Qt::CaseInsensitive) == 0
            || Name.compare(TemplateFile, Qt::CaseInsensitive) == 0)
            continue;
        Files.append(Name);
    }
    return Files;
}

// The category of one table file; false (with the reason in Skipped) when
// the table cannot be one.
bool ReadCategory(const QString& ADataDir, const QString& AFile, QSet<QString>& ATaken, TCategory& ACategory,
                  QStringList& ASkipped)
{
    const QString Name = QFileInfo(AFile).completeBaseName();
    if (!IsPlainWord(Name) || Name.size() > NameWidth) {
        ASkipped.append(QStringLiteral("%1: the name is not a word of at most %2 letters, digits and '_'")
                            .arg(AFile)
                            .arg(NameWidth));
        return false;
    }
    if (ATaken.contains(Name.toLower())) {
        ASkipped.append(QStringLiteral("%1: a category named so in other letter case is taken already").arg(AFile));
        return false;
    }
    TPxTableInfo Info;
    // A table the reader refuses costs only its own category: the message is kept and the next
    // file is tried.
    try {
        Info = TPxReader(QDir(ADataDir).filePath(AFile)).Info();
    } catch (const Exception& E) {
        ASkipped.append(QStringLiteral("%1: %2").arg(AFile, E.Message()));
        return false;
    }
    // Marked only after a successful read, so an unreadable table does not block a readable one
    // whose name differs only in case.
    ATaken.insert(Name.toLower());
    ACategory.Name = Name;
    // For a name of n characters and a three-character extension the text takes 2n + 6: 22
    // characters give 50 and still fit, 23 give 52 and fall back to the bare name.
    ACategory.From = QStringLiteral("\"%1\" %2").arg(AFile, Name);
    if (ACategory.From.size() > NameWidth)
        ACategory.From = Name;
    for (const TPxFieldDef& F : Info.Fields) {
        const QString Letter = CatalogueTypeLetter(F.Type);
        if (!IsPlainWord(F.Name) || F.Name.size() > NameWidth)
            ASkipped.append(QStringLiteral("%1 %2: the name is not a word of at most %3 letters, digits and '_'")
                                .arg(AFile, F.Name)
                                .arg(NameWidth));
        else if (Letter.isEmpty())
            ASkipped.append(QStringLiteral("%1 %2: binary field").arg(AFile, F.Name));
        else
            ACategory.Fields.append({F.Name, Letter});
    }
    // Paradox keeps key fields at the front of the record, so a single-field key is the first
    // field. A composite key leaves Key empty, since one of its fields alone does not identify a
    // row.
    if (Info.KeyFieldCount == 1 && !Info.Fields.isEmpty())
        ACategory.Key = Info.Fields.first().Name;
    return true;
}

// Returns a pointer into ACategory.Fields, valid only while that list is unchanged, or null when
// the field is absent or was left out.
const TMadeField* FindField(const TCategory& ACategory, const QString& AName)
{
    for (const TMadeField& F : ACategory.Fields)
        if (F.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &F;
    return nullptr;
}

// The link rows of one key field of A shared with B, both orders.
void AddLinks(const TCategory& A, const TMadeField& AField, const TCategory& B, const TMadeField& BField,
              QList<TPxRecord>& ARows)
{
    // Each side keeps its own spelling in the join text, while JoinField takes the key's spelling
    // in both rows.
    ARows.append({QStringLiteral("%1 WITH %2").arg(A.Name, B.Name), AField.Name,
                  QStringLiteral("%1.%2 = %3.%4").arg(A.Name, AField.Name, B.Name, BField.Name)});
    ARows.append({QStringLiteral("%1 WITH %2").arg(B.Name, A.Name), AField.Name,
                  QStringLiteral("%1.%2 = %3.%4").arg(B.Name, BField.Name, A.Name, AField.Name)});
}

QList<TPxRecord> LinkRows(const QList<TCategory>& ACategories)
{
    QList<TPxRecord> Rows;
    // J starts after I, so a pair is met once and no table is joined to itself. With Clienti keyed
    // on CodC and Facturi on NrF but also holding CodC, the first test gives "Clienti.CodC =
    // Facturi.CodC" and its reverse; NrF gives nothing if Clienti lacks it.
    for (qsizetype I = 0; I < ACategories.size(); ++I) {
        for (qsizetype J = I + 1; J < ACategories.size(); ++J) {
            const TCategory& A = ACategories[I];
            const TCategory& B = ACategories[J];
            // A's key first, then B's (unless it is the same field, which
            // the first pair of rows covers already).
            const TMadeField* AKey = A.Key.isEmpty() ? nullptr : FindField(A, A.Key);
            const TMadeField* BKey = B.Key.isEmpty() ? nullptr : FindField(B, B.Key);
            if (AKey) {
                const TMadeField* Other = FindField(B, AKey->Name);
                if (Other && Other->Letter == AKey->Letter)
                    AddLinks(A, *AKey, B, *Other, Rows);
            }
            // Two different keys that each exist in the other table give four rows for the pair.
            if (BKey && !(AKey && AKey->Name.compare(BKey->Name, Qt::CaseInsensitive) == 0)) {
                const TMadeField* Other = FindField(A, BKey->Name);
                if (Other && Other->Letter == BKey->Letter)
                    AddLinks(B, *BKey, A, *Other, Rows);
            }
        }
    }
    return Rows;
}

// Where a table of the catalogue goes: the existing file of that name in
// any letter case, else the name as the designer spells it.
QString TargetPath(const QString& ADir, const QString& AName, bool AReplace)
{
    // Runs before the catalogue directory is created, so the search has to accept a directory that
    // is not there yet.
    const QString Existing = PxFindFile(ADir, AName);
    if (Existing.isEmpty())
        return QDir(ADir).filePath(AName);
    if (!AReplace)
        throw EInOutError(QStringLiteral("%1 exists already").arg(Existing));
    return Existing;
}

} // namespace

// Looks in the same order as MakeCatalogue's refusals, so the path returned is the one its error
// would name.
QString ExistingCatalogue(const QString& ACatalogueDir)
{
    const QString Catalogue = PxFindFile(ACatalogueDir, CatalogueFile);
    return Catalogue.isEmpty() ? PxFindFile(ACatalogueDir, LinkFile) : Catalogue;
}

QString CatalogueTypeLetter(TPxFieldType AType)
{
    switch (AType) {
    case TPxFieldType::Alpha: return QStringLiteral("A");
    case TPxFieldType::Date: return QStringLiteral("D");
    case TPxFieldType::Short: return QStringLiteral("S");
    // Sharing a letter lets an autoincrement key link to a long field of the same name in another
    // table; a short field has "S" and does not link to either.
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: return QStringLiteral("I");
    case TPxFieldType::Money:
    case TPxFieldType::Number:
    case TPxFieldType::Bcd: return QStringLiteral("N");
    case TPxFieldType::Logical: return QStringLiteral("L");
    case TPxFieldType::Memo:
    case TPxFieldType::FmtMemo: return QStringLiteral("M");
    case TPxFieldType::Time: return QStringLiteral("T");
    case TPxFieldType::Timestamp: return QStringLiteral("@");
    case TPxFieldType::Blob:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
    case TPxFieldType::Bytes: break;
    }
    return QString();
}

TCatalogueMade MakeCatalogue(const QString& ADataDir, const QString& ACatalogueDir, bool AReplace)
{
    // A missing data directory and both refusals before anything is made.
    const QStringList Files = TableFiles(ADataDir);
    const QString CataloguePath = TargetPath(ACatalogueDir, CatalogueFile, AReplace);
    const QString LinkPath = TargetPath(ACatalogueDir, LinkFile, AReplace);
    if (!QDir(ACatalogueDir).exists() && !QDir().mkpath(ACatalogueDir))
        throw EInOutError(QStringLiteral("%1: cannot create the directory").arg(ACatalogueDir));

    TCatalogueMade Made;
    QList<TCategory> Categories;
    QSet<QString> Taken;
    for (const QString& File : Files) {
        TCategory C;
        if (ReadCategory(ADataDir, File, Taken, C, Made.Skipped))
            Categories.append(C);
    }

    QList<TPxRecord> Rows;
    for (const TCategory& C : Categories)
        for (const TMadeField& F : C.Fields)
            Rows.append({C.Name, C.From, F.Name, F.Letter});
    const QList<TPxRecord> Links = LinkRows(Categories);

    // The label column holds two names and " WITH " (6 characters); the join text holds four
    // names, two dots and " = " (5). A failure here leaves the catalogue untouched.
    PxWriteTable(LinkPath,
                 Unkeyed({Column("Src_Dest_Def", 2 * NameWidth + 6), Column("JoinField", NameWidth),
                          Column("JoinStr", 4 * NameWidth + 5)}),
                 Links);
    PxWriteTable(CataloguePath,
                 Unkeyed({Column("TableName", NameWidth), Column("FromTable", NameWidth),
                          Column("FieldName", NameWidth), Column("DataType", 1)}),
                 Rows);
    // A category whose fields were all skipped still counts here, though it adds no row.
    Made.Categories = int(Categories.size());
    Made.Fields = int(Rows.size());
    Made.Links = int(Links.size());
    return Made;
}
