// The designer's catalogue made from a data directory: small Paradox tables
// written in the test, the catalogue read back with the codec; the refusal
// and the replacement through the calvoro tool as a user runs it.
#include "designer/TCatalogueMaker.h"

#include "platform/components/Exception.h"
#include "platform/db/paradox/TParadox.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TPxFieldDef Field(const char* AName, TPxFieldType AType, int ASize = 0)
{
    TPxFieldDef F;
    F.Name = QLatin1String(AName);
    F.Type = AType;
    F.Size = ASize;
    return F;
}

void WriteTable(const QString& APath, const QList<TPxFieldDef>& AFields, int AKeyFields,
                const QList<TPxRecord>& ARecords = {})
{
    TPxTableInfo Info;
    Info.CodePage = 1250;
    Info.Fields = AFields;
    Info.KeyFieldCount = AKeyFields;
    PxWriteTable(APath, Info, ARecords);
}

// The records of a table, each as its fields joined by "|".
QStringList Rows(const QString& APath)
{
    QStringList Texts;
    TPxReader Reader(APath);
    for (const TPxRecord& R : Reader.ReadAll()) {
        QStringList Values;
        for (const QVariant& V : R)
            Values.append(V.toString());
        Texts.append(Values.join(QLatin1Char('|')));
    }
    return Texts;
}

struct TRun {
    int Status = -1;
    QString Out, Err;
};

TRun Calvoro(const QStringList& AArgs)
{
    QProcess P;
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), QStringList{QStringLiteral("catalogue-make")} + AArgs);
    TRun R;
    if (!P.waitForFinished(30000))
        return R;
    R.Status = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

class CatalogueMaker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Data));
    }
    QString In(const QString& AFolder, const char* AFile) const { return QDir(AFolder).filePath(QLatin1String(AFile)); }

    QTemporaryDir Dir;
    QString Data = Dir.filePath(QStringLiteral("data"));
    QString Catalogue = Dir.filePath(QStringLiteral("catalog"));
};

// One field of each Paradox type, and the letter its catalogue row gets
// (empty: the field is left out).
struct TTypeCase {
    TPxFieldType Type;
    int Size;
    const char* Letter;
};

class CatalogueMakerTypes : public CatalogueMaker, public ::testing::WithParamInterface<TTypeCase> {};

TEST_P(CatalogueMakerTypes, FieldGetsTheLetterOfItsParadoxType)
{
    const TTypeCase& C = GetParam();
    WriteTable(In(Data, "T.DB"), {Field("Cod", TPxFieldType::Long), Field("Camp", C.Type, C.Size)}, 0);
    const TCatalogueMade Made = MakeCatalogue(Data, Catalogue, false);
    QStringList Expected = {QStringLiteral("T|\"T.DB\" T|Cod|I")};
    if (*C.Letter)
        Expected.append(QStringLiteral("T|\"T.DB\" T|Camp|%1").arg(QLatin1String(C.Letter)));
    else
        EXPECT_EQ(Made.Skipped, QStringList({"T.DB Camp: binary field"}));
    EXPECT_EQ(Rows(In(Catalogue, "KVL_CST_REP.DB")), Expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, CatalogueMakerTypes,
    ::testing::Values(TTypeCase{TPxFieldType::Alpha, 20, "A"}, TTypeCase{TPxFieldType::Date, 0, "D"},
                      TTypeCase{TPxFieldType::Short, 0, "S"}, TTypeCase{TPxFieldType::Long, 0, "I"},
                      TTypeCase{TPxFieldType::AutoInc, 0, "I"}, // a number like any long one
                      TTypeCase{TPxFieldType::Money, 0, "N"},   // money is a number to conditions
                      TTypeCase{TPxFieldType::Number, 0, "N"}, TTypeCase{TPxFieldType::Bcd, 2, "N"},
                      TTypeCase{TPxFieldType::Logical, 0, "L"}, TTypeCase{TPxFieldType::Memo, 20, "M"},
                      TTypeCase{TPxFieldType::FmtMemo, 20, "M"}, // its plain text, as a memo
                      TTypeCase{TPxFieldType::Time, 0, "T"},
                      TTypeCase{TPxFieldType::Timestamp, 0, "@"}, // no letter of its own among the designer's
                      TTypeCase{TPxFieldType::Blob, 10, ""},      // binary kinds: left out
                      TTypeCase{TPxFieldType::Ole, 10, ""}, TTypeCase{TPxFieldType::Graphic, 10, ""},
                      TTypeCase{TPxFieldType::Bytes, 8, ""}));

TEST_F(CatalogueMaker, LinksOnlyOnSingleFieldKeysInBothOrders)
{
    // Clienti keyed on Cod_Client; Facturi keyed on Nr_Factura, with
    // Cod_Client; Linii keyed on two fields; Note with a Cod_Client of
    // another type; all share a Denumire that is no key.
    WriteTable(In(Data, "Clienti.DB"), {Field("Cod_Client", TPxFieldType::Long), Field("Denumire", TPxFieldType::Alpha, 30)}, 1);
    WriteTable(In(Data, "Facturi.DB"),
               {Field("Nr_Factura", TPxFieldType::AutoInc), Field("COD_CLIENT", TPxFieldType::Long),
                Field("Denumire", TPxFieldType::Alpha, 30)},
               1);
    WriteTable(In(Data, "Linii.DB"),
               {Field("Nr_Factura", TPxFieldType::Long), Field("Nr_Linie", TPxFieldType::Short),
                Field("Denumire", TPxFieldType::Alpha, 30)},
               2);
    WriteTable(In(Data, "Note.DB"), {Field("Cod_Client", TPxFieldType::Alpha, 10), Field("Denumire", TPxFieldType::Alpha, 30)}, 0);
    const TCatalogueMade Made = MakeCatalogue(Data, Catalogue, false);
    EXPECT_EQ(Made.Categories, 4);
    EXPECT_EQ(Made.Links, 4);
    EXPECT_EQ(Rows(In(Catalogue, "KV_Link.DB")),
              QStringList({"Clienti WITH Facturi|Cod_Client|Clienti.Cod_Client = Facturi.COD_CLIENT",
                           "Facturi WITH Clienti|Cod_Client|Facturi.COD_CLIENT = Clienti.Cod_Client",
                           // Facturi's key in Linii, whose own key has two fields
                           "Facturi WITH Linii|Nr_Factura|Facturi.Nr_Factura = Linii.Nr_Factura",
                           "Linii WITH Facturi|Nr_Factura|Linii.Nr_Factura = Facturi.Nr_Factura"}));
    EXPECT_EQ(Rows(In(Catalogue, "KVL_CST_REP.DB")).first(), QStringLiteral("Clienti|\"Clienti.DB\" Clienti|Cod_Client|I"));
}

TEST_F(CatalogueMaker, LeavesOutNamesNoStatementCanQualify)
{
    WriteTable(In(Data, "Bune.DB"), {Field("Cod", TPxFieldType::Long), Field("Cu blanc", TPxFieldType::Alpha, 5)}, 1);
    WriteTable(In(Data, "Doua cuvinte.DB"), {Field("Cod", TPxFieldType::Long)}, 1);
    WriteTable(In(Data, "O_Tabela_Cu_Un_Nume_Lung.DB"), {Field("Cod", TPxFieldType::Long)}, 0);
    QFile Broken(In(Data, "Strica.DB"));
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    Broken.write("not a table");
    Broken.close();
    const TCatalogueMade Made = MakeCatalogue(Data, Catalogue, false);
    ASSERT_EQ(Made.Skipped.size(), 3) << Made.Skipped.join('\n').toStdString();
    EXPECT_EQ(Made.Skipped[0], QStringLiteral("Bune.DB Cu blanc: the name is not a word of at most 50 letters, digits and '_'"));
    EXPECT_EQ(Made.Skipped[1], QStringLiteral("Doua cuvinte.DB: the name is not a word of at most 50 letters, digits and '_'"));
    EXPECT_TRUE(Made.Skipped[2].startsWith(QStringLiteral("Strica.DB: "))) << Made.Skipped[2].toStdString();
    // A FromTable too long for its column names the table by its bare name.
    EXPECT_EQ(Rows(In(Catalogue, "KVL_CST_REP.DB")),
              QStringList({"Bune|\"Bune.DB\" Bune|Cod|I",
                           "O_Tabela_Cu_Un_Nume_Lung|O_Tabela_Cu_Un_Nume_Lung|Cod|I"}));
}

TEST_F(CatalogueMaker, MissingDataDirectoryMakesNothing)
{
    const QString Missing = Dir.filePath(QStringLiteral("nowhere"));
    const TRun R = Calvoro({QStringLiteral("--data"), Missing, QStringLiteral("--catalog"), Catalogue});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err, QStringLiteral("calvoro: %1: no such directory\n").arg(Missing));
    EXPECT_FALSE(QFileInfo::exists(Catalogue));
}

// Which catalogue table is there before the run.
struct TExistingCase {
    const char* File;
};

class CatalogueMakerExisting : public CatalogueMaker, public ::testing::WithParamInterface<TExistingCase> {};

TEST_P(CatalogueMakerExisting, RefusedWithoutForceReplacedWithIt)
{
    WriteTable(In(Data, "Clienti.DB"), {Field("Cod_Client", TPxFieldType::Long)}, 1);
    ASSERT_TRUE(QDir().mkpath(Catalogue));
    const QString Old = In(Catalogue, GetParam().File);
    WriteTable(Old, {Field("Vechi", TPxFieldType::Alpha, 10)}, 0, {{QStringLiteral("vechi")}});
    QFile OldFile(Old);
    ASSERT_TRUE(OldFile.open(QIODevice::ReadOnly));
    const QByteArray OldBytes = OldFile.readAll();
    OldFile.close();

    TRun R = Calvoro({QStringLiteral("--data"), Data, QStringLiteral("--catalog"), Catalogue});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err, QStringLiteral("calvoro: %1 exists already; give --force to replace the catalogue\n").arg(Old));
    ASSERT_TRUE(OldFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(OldFile.readAll(), OldBytes);
    OldFile.close();
    EXPECT_EQ(QDir(Catalogue).entryList(QDir::Files), QStringList({QLatin1String(GetParam().File)}));
    // The routine refuses as well, whoever calls it.
    EXPECT_ERROR(MakeCatalogue(Data, Catalogue, false), EInOutError, QStringLiteral("%1 exists already").arg(Old));

    R = Calvoro({QStringLiteral("--data"), Data, QStringLiteral("--catalog"), Catalogue, QStringLiteral("--force")});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();
    EXPECT_EQ(R.Out, QStringLiteral("1 categories, 1 fields, 0 links\n"));
    // Replaced under its own name, no second file beside it.
    EXPECT_EQ(QDir(Catalogue).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase).size(), 2);
    const QString Rep = PxFindFile(Catalogue, QStringLiteral("KVL_CST_REP.DB"));
    EXPECT_EQ(Rows(Rep), QStringList({"Clienti|\"Clienti.DB\" Clienti|Cod_Client|I"}));
    EXPECT_EQ(Rows(PxFindFile(Catalogue, QStringLiteral("KV_Link.DB"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Tables, CatalogueMakerExisting,
                         ::testing::Values(TExistingCase{"KVL_CST_REP.DB"}, // the catalogue
                                           TExistingCase{"KV_Link.DB"},     // the link table alone
                                           TExistingCase{"kvl_cst_rep.db"})); // in other letter case

} // namespace
