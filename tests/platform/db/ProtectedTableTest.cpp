// Password-protected tables through every way the add-on reads a table
// (TTable, a statement scanning the file, the loaded copy) and through a
// TTable writing to one: it stays protected with its code.
#include "support/DbFixture.h"

#include "platform/components/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

constexpr quint32 Code = 0x0A25E09Au;

QString ProtectedCorpus()
{
    for (const QString& D : {QStringLiteral(CALVORO_SOURCE_DIR "/../shared/corpus/paradox"), QStringLiteral("/work/shared/corpus/paradox")})
        if (QDir(D).exists())
            return D + QStringLiteral("/leonhad__paradoxdriver/src__test__resources__encrypt");
    return QString();
}

QByteArray FileBytes(const QString& APath)
{
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

const QString LongNote = QStringLiteral("Notă lungă despre client, Braşov. ").repeated(300);

class ProtectedTables : public DbFixture {
public:
    // "Note.DB" in the data folder: keyed on Cod, a memo in the record, one
    // in a shared .MB block and one in blocks of its own.
    void WriteNotes(quint32 AEncryption, const QString& APath = QString())
    {
        TPxTableInfo Info;
        Info.Fields = {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 30),
                       PxField("Nota", TPxFieldType::Memo, 20)};
        Info.KeyFieldCount = 1;
        Info.CodePage = 1250;
        Info.Encryption = AEncryption;
        PxWriteTable(APath.isEmpty() ? Data() + "/Note.DB" : APath, Info,
                     {{1, QStringLiteral("Ana"), QStringLiteral("scurt")},
                      {2, QStringLiteral("Ion"), QStringLiteral("o notă de mijloc, mai lungă")},
                      {3, QStringLiteral("Şerban"), LongNote}});
    }
    QStringList RunQuery(const char* AStatement)
    {
        auto Q = Query("CustomRepDB", {AStatement});
        Q->Open();
        return Rows(*Q);
    }
};

const QStringList NoteRows = {"1|Ana|scurt", "2|Ion|o notă de mijloc, mai lungă", "3|Şerban|" + LongNote};

// One way of reading the table.
struct TProtectedRead {
    const char* Label;
    std::function<QStringList(ProtectedTables& F)> Read;
};

void PrintTo(const TProtectedRead& C, std::ostream* Os) { *Os << C.Label; }

const TProtectedRead ProtectedReads[] = {
    {"Table",
     [](ProtectedTables&) {
         TTable T;
         T.SetDatabaseName("CustomRepDB");
         T.SetTableName("Note.DB");
         T.Open();
         QStringList Out;
         for (T.First(); !T.Eof(); T.Next())
             Out.append(T.FieldByName("Cod")->AsString() + "|" + T.FieldByName("Nume")->AsString() + "|"
                        + T.FieldByName("Nota")->AsString());
         return Out;
     }},
    // One table read once: its file is scanned.
    {"Scan", [](ProtectedTables& F) { return F.RunQuery("SELECT Cod, Nume, Nota FROM Note ORDER BY Cod"); }},
    // Read twice: the table is loaded.
    {"Loaded",
     [](ProtectedTables& F) {
         return F.RunQuery("SELECT A.Cod, A.Nume, B.Nota FROM Note A, Note B WHERE B.Cod = A.Cod ORDER BY A.Cod");
     }},
};

class ProtectedTableReads : public ProtectedTables, public ::testing::WithParamInterface<TProtectedRead> {};

TEST_P(ProtectedTableReads, GiveTheRecordsAsAPlainTableWould)
{
    WriteNotes(Code);
    EXPECT_EQ(GetParam().Read(*this), NoteRows);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfReading, ProtectedTableReads, ::testing::ValuesIn(ProtectedReads),
                         [](const ::testing::TestParamInfo<TProtectedRead>& I) { return std::string(I.param.Label); });

// A record added through TTable: the table reads back with it, still
// protected with its code, its blocks and memo file scrambled (they differ
// from a plain table of the same records); a plain one stays plain.
TEST_F(ProtectedTables, PostingKeepsTheTableProtectedWithItsCode)
{
    for (const quint32 C : {Code, 0u}) {
        SCOPED_TRACE(C);
        WriteNotes(C);
        {
            TTable T;
            T.SetDatabaseName("CustomRepDB");
            T.SetTableName("Note.DB");
            T.Open();
            T.Append();
            T.FieldByName("Cod")->SetAsInteger(4);
            T.FieldByName("Nume")->SetAsString(QStringLiteral("Ţuţu"));
            T.FieldByName("Nota")->SetAsString(LongNote + QStringLiteral("!"));
            T.Post();
        }
        TPxReader Reader(Data() + "/Note.DB");
        EXPECT_EQ(Reader.Info().Encryption, C);
        EXPECT_EQ(Reader.Info().RecordCount, 4);
        EXPECT_EQ(RunQuery("SELECT Cod, Nume, Nota FROM Note WHERE Cod = 4"),
                  QStringList{QStringLiteral("4|Ţuţu|") + LongNote + QStringLiteral("!")});
        EXPECT_EQ(RunQuery("SELECT COUNT(*) FROM Note"), QStringList{"4"});
    }

    // The protected table's files against a plain write of the same records.
    WriteNotes(Code);
    {
        TTable T;
        T.SetDatabaseName("CustomRepDB");
        T.SetTableName("Note.DB");
        T.Open();
        T.Append();
        T.FieldByName("Cod")->SetAsInteger(4);
        T.FieldByName("Nota")->SetAsString(LongNote);
        T.Post();
    }
    TPxTableInfo Info = TPxReader(Data() + "/Note.DB").Info();
    const QList<TPxRecord> Records = TPxReader(Data() + "/Note.DB").ReadAll();
    Info.Encryption = 0;
    PxWriteTable(Catalogue() + "/Note.DB", Info, Records);
    const QByteArray Db = FileBytes(Data() + "/Note.DB");
    const QByteArray PlainDb = FileBytes(Catalogue() + "/Note.DB");
    ASSERT_EQ(Db.size(), PlainDb.size());
    const int HeaderSize = int(uchar(Db[2]) | (uchar(Db[3]) << 8));
    EXPECT_NE(Db.mid(HeaderSize), PlainDb.mid(HeaderSize));
    EXPECT_NE(FileBytes(Data() + "/Note.MB"), FileBytes(Catalogue() + "/Note.MB"));
    EXPECT_EQ(FileBytes(Data() + "/Note.MB").size(), FileBytes(Catalogue() + "/Note.MB").size());
}

// The protected tables of another program, through SQL.
TEST_F(ProtectedTables, ThoseOfAnotherProgramAnswerStatements)
{
    const QString Corpus = ProtectedCorpus();
    if (Corpus.isEmpty())
        GTEST_SKIP() << "the corpus of Paradox tables is not on this machine";
    for (const char* Name : {"encrypted.db", "encrypted35.db", "encryptedmemo.db", "encryptedmemo.mb"})
        ASSERT_TRUE(QFile::copy(Corpus + "/" + Name, Data() + "/" + Name)) << Name;
    EXPECT_EQ(RunQuery("SELECT Id, Text FROM encrypted WHERE Id > 1 ORDER BY Id DESC"),
              (QStringList{"4|Last one", "3|Value 3", "2|Value 2"}));
    EXPECT_EQ(RunQuery("SELECT SUM(A), MAX(B) FROM encrypted35"), (QStringList{"3|Test2"}));
    EXPECT_EQ(RunQuery("SELECT SUBSTR(TEXT, 1, 27), LENGTH(TEXT) > 50000 FROM encryptedmemo"),
              (QStringList{" The PARADOX File Structure|1", "(This is stale and you may |1"}));
}

} // namespace
