// Tables: create from definitions, empty, append, edit, post, delete; unique
// indexes; browse order; events; every change on disk at once.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <QDir>
#include <QFile>

namespace {

// Gives each test a freshly created, empty, open table in browse state. The tests check results
// through this instance, through a second TTable on the same file, or through a bare TPxReader, so
// a change that lives only in memory is caught.
class TemplateTable : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        Table = MakeTable();
        Table->CreateTable();
        Table->Open();
    }
    // The qualifier is required: inside this class the bare name TemplateTable means the class
    // itself and hides the inherited function. Each call gives a separate instance, which has to
    // be opened on its own.
    static std::unique_ptr<TTable> MakeTable() { return DbFixture::TemplateTable(); }
    static QVariantList Row(const QString& AFieldStr, const QString& ACaption = QString())
    {
        return TemplateRow(AFieldStr, ACaption);
    }
    // Walks the records in browse order and returns one field of each as text. The cursor ends at
    // Eof, so a test that depends on the current record must position again afterwards.
    QStringList Column(const char* AName)
    {
        QStringList Out;
        for (Table->First(); !Table->Eof(); Table->Next())
            Out.append(Table->FieldByName(AName)->AsString());
        return Out;
    }
    // Reads the count from the file through a new reader while Table may still be open, so it
    // passes only if the change was written at once, not held back until Close.
    int RecordsOnDisk()
    {
        TPxReader R(Catalogue() + "/KVL_CST_TPL.DB");
        return int(R.Info().RecordCount);
    }
    std::unique_ptr<TTable> Table;
};

TEST_F(TemplateTable, CreatedWithItsDefinition)
{
    TPxReader R(Catalogue() + "/KVL_CST_TPL.DB");
    // ASSERT rather than EXPECT, since the lines below index up to field 8 and would run past a
    // shorter list.
    ASSERT_EQ(R.Info().Fields.size(), 9);
    EXPECT_EQ(R.Info().Fields[0].Type, TPxFieldType::AutoInc);
    EXPECT_EQ(R.Info().Fields[1].Size, 50);
    EXPECT_EQ(R.Info().Fields[8].Type, TPxFieldType::Short);
    EXPECT_EQ(R.Info().KeyFieldCount, 1);
    EXPECT_TRUE(Table->Exists());
    EXPECT_TRUE(Table->IsEmpty());
    EXPECT_EQ(Table->FieldByName("ORD")->ClassName(), "TAutoIncField");
    EXPECT_EQ(Table->FieldByName("Width")->ClassName(), "TSmallintField");
}

TEST_F(TemplateTable, AppendRecordNumbersAndBrowsesInIndexOrder)
{
    Table->AppendRecord(Row("Facturi.Total"));
    Table->AppendRecord(Row("Clienti.Nume"));
    Table->AppendRecord(Row("Clienti.Cod"));
    // The appends number the records Total 1, Nume 2, Cod 3, while browsing sorts by FieldStr.
    // That is why ORD reads 3, 2, 1: numbers follow the order of appending, not the place in the
    // index.
    EXPECT_EQ(Column("FieldStr"), QStringList({"Clienti.Cod", "Clienti.Nume", "Facturi.Total"}));
    EXPECT_EQ(Column("ORD"), QStringList({"3", "2", "1"}));
    EXPECT_EQ(RecordsOnDisk(), 3);
}

TEST_F(TemplateTable, UniqueCaseInsensitiveIndexRefusesADuplicate)
{
    Table->AppendRecord(Row("Clienti.Nume"));
    // The two texts differ only in case. The message quotes the refused text, not the stored one.
    EXPECT_ERROR(Table->AppendRecord(Row("CLIENTI.nume")), EDatabaseError,
                 "Key violation in table \"KVL_CST_TPL.DB\": index Cols already holds 'CLIENTI.nume'");
    // A failed AppendRecord drops its new record and returns to browsing, whereas a failed Post
    // after Edit stays in dsEdit, as a later test shows.
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(RecordsOnDisk(), 1);
    // The same field of another category is another column.
    Table->AppendRecord(Row("Facturi.Nume"));
    EXPECT_EQ(Table->RecordCount(), 2);
}

// A unique index compares texts as the file holds them: two texts the
// table's code page writes alike are the same key, and a posted record
// reads as a fresh open of the table would give it.
struct TStoredAlike {
    const char* Label;
    // Stored first, and must be accepted.
    const char* First;
    // Appended second under another Cod, so only the index on Nume can refuse it.
    const char* Second;
    const char* Held; // the key the message names, as the file holds it
};

void PrintTo(const TStoredAlike& C, std::ostream* Os) { *Os << C.Label; }

class StoredAlike : public DbFixture, public ::testing::WithParamInterface<TStoredAlike> {};

TEST_P(StoredAlike, AreOneKeyOfAUniqueIndex)
{
    // Code page 1250: ş and ţ with a cedilla, no Greek letters.
    WritePx(Data() + "/Coduri.DB", {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 12)}, {});
    TTable T;
    T.SetDatabaseName("CustomRepDB");
    T.SetTableName("Coduri.DB");
    // The index is defined on this instance before Open. Fresh adds no definition of its own and
    // serves only to read the file back.
    T.IndexDefs().Add("Nume", "Nume", ixUnique | ixCaseInsensitive);
    T.Open();
    T.AppendRecord({1, QString::fromUtf8(GetParam().First)});
    TTable Fresh;
    Fresh.SetDatabaseName("CustomRepDB");
    Fresh.SetTableName("Coduri.DB");
    Fresh.Open();
    // After the post, T must already show the converted text: "Ștefan" with a comma below reads
    // back as "Ştefan" with a cedilla from both instances.
    EXPECT_EQ(T.FieldByName("Nume")->AsString(), Fresh.FieldByName("Nume")->AsString());
    // The key is quoted after conversion but in the case of the second text: "Σmega" is reported
    // as "?mega", and "ŢARĂ" stays in capitals although "ţară" is what is stored.
    EXPECT_ERROR(T.AppendRecord({2, QString::fromUtf8(GetParam().Second)}), EDatabaseError,
                 QString::fromUtf8("Key violation in table \"Coduri.DB\": index Nume already holds '%1'")
                     .arg(QString::fromUtf8(GetParam().Held)));
    EXPECT_EQ(T.RecordCount(), 1);
    EXPECT_EQ(TPxReader(Data() + "/Coduri.DB").Info().RecordCount, 1);
}

// In the last case Ω and Σ are different letters, yet both become '?', so the second "?mega"
// collides with the first. The second case needs both rules at once: conversion to the cedilla and
// comparison without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredAlike,
    ::testing::Values(
        // s with comma below is written as s with cedilla.
        TStoredAlike{"CommaBelowAndCedilla", "Ștefan", "Ştefan", "Ştefan"},
        // The same, in other cases.
        TStoredAlike{"CommaBelowInOtherCase", "țară", "ŢARĂ", "ŢARĂ"},
        // A letter the page lacks is written as '?'.
        TStoredAlike{"MissingLetterAndQuestionMark", "Ωmega", "?mega", "?mega"},
        TStoredAlike{"TwoMissingLetters", "Ωmega", "Σmega", "?mega"}),
    [](const ::testing::TestParamInfo<TStoredAlike>& I) { return std::string(I.param.Label); });

TEST_F(TemplateTable, EditingIntoADuplicateStaysInEditAndLeavesTheFile)
{
    Table->AppendRecord(Row("Clienti.Nume"));
    Table->AppendRecord(Row("Clienti.Oras"));
    // In index order the last record is Clienti.Oras, so the edit below turns it into a duplicate
    // of the first one.
    Table->Last();
    Table->Edit();
    Table->FieldByName("FieldStr")->SetAsString("clienti.nume");
    // The refused Post keeps the edit open so that the user can correct the value; Cancel is what
    // gives it up.
    EXPECT_THROW(Table->Post(), EDatabaseError);
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Cancel();
    EXPECT_EQ(Column("FieldStr"), QStringList({"Clienti.Nume", "Clienti.Oras"}));
    auto Other = MakeTable();
    Other->Open();
    EXPECT_EQ(Other->RecordCount(), 2);
}

TEST_F(TemplateTable, BeforePostRunsForAppendsAndEdits)
{
    int Posts = 0;
    // AppendRecord posts by itself, so it reaches the handler without a call to Post.
    Table->BeforePost = [&](TDataSet*) { ++Posts; };
    Table->AppendRecord(Row("Clienti.Nume"));
    EXPECT_EQ(Posts, 1);
    Table->Edit();
    Table->Post(); // posts even when nothing changed
    EXPECT_EQ(Posts, 2);
    Table->Edit();
    Table->FieldByName("FieldAs")->SetAsString("Client");
    Table->Post();
    EXPECT_EQ(Posts, 3);
    auto Other = MakeTable();
    Other->Open();
    EXPECT_EQ(Other->FieldByName("FieldAs")->AsString(), "Client");
}

TEST_F(TemplateTable, BeforePostRaisingStopsThePost)
{
    // The handler runs before anything is stored, so its exception reaches the caller and the
    // append leaves no trace in memory or on disk.
    Table->BeforePost = [](TDataSet*) { throw EAbort(); };
    EXPECT_THROW(Table->AppendRecord(Row("Clienti.Nume")), EAbort);
    EXPECT_TRUE(Table->IsEmpty());
    EXPECT_EQ(RecordsOnDisk(), 0);
}

TEST_F(TemplateTable, CancelRestoresTheStoredValues)
{
    Table->AppendRecord(Row("Clienti.Nume", "Client"));
    Table->Edit();
    Table->FieldByName("FieldAs")->SetAsString("Alt nume");
    Table->FieldByName("Width")->SetAsString("80");
    // The new width can be read before Post, which shows that Cancel has a real change to undo: 80
    // goes back to 100.
    EXPECT_EQ(Table->FieldByName("Width")->AsInteger(), 80);
    Table->Cancel();
    EXPECT_EQ(Table->FieldByName("FieldAs")->AsString(), "Client");
    EXPECT_EQ(Table->FieldByName("Width")->AsInteger(), 100);
}

TEST_F(TemplateTable, DeleteRemovesTheCurrentRecordOnDisk)
{
    Table->AppendRecord(Row("Clienti.Nume"));
    Table->AppendRecord(Row("Clienti.Oras"));
    Table->First();
    int Scrolls = 0;
    // Attached after First, so the count covers just the move that Delete makes to the following
    // record.
    Table->AfterScroll = [&](TDataSet*) { ++Scrolls; };
    Table->Delete();
    EXPECT_EQ(Scrolls, 1);
    EXPECT_EQ(Column("FieldStr"), QStringList({"Clienti.Oras"}));
    EXPECT_EQ(RecordsOnDisk(), 1);
}

TEST_F(TemplateTable, EmptyTableKeepsTheDefinition)
{
    Table->AppendRecord(Row("Clienti.Nume"));
    // The first instance is closed before another one empties the file beneath it.
    Table->Close();
    auto Again = MakeTable();
    ASSERT_TRUE(Again->Exists());
    Again->EmptyTable();
    Again->Open();
    EXPECT_TRUE(Again->IsEmpty());
    EXPECT_EQ(Again->FieldCount(), 9);
    Again->AppendRecord(Row("Clienti.Nume")); // the unique index starts afresh
    EXPECT_EQ(Again->RecordCount(), 1);
}

TEST_F(TemplateTable, WidthThatIsNotASmallIntegerIsRefused)
{
    Table->AppendRecord(Row("Clienti.Nume"));
    Table->Edit();
    TField* Width = Table->FieldByName("Width");
    // Both values fail on assignment, before Post. "12a" is no integer at all and raises
    // EConvertError; 70000 is an integer but exceeds 16 bits, so the field raises EDatabaseError.
    // The old 100 survives both.
    EXPECT_ERROR(Width->SetAsString("12a"), EConvertError, "'12a' is not a valid integer value");
    EXPECT_ERROR(Width->SetAsString("70000"), EDatabaseError,
                 "70000 is not a valid value for field 'Width'. The allowed range is -32768 to 32767");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Width->AsInteger(), 100);
}

TEST_F(TemplateTable, AppendAfterTheLastAutoIncrementValueIsRefused)
{
    // A table whose counter stands at the highest number it can hold.
    const QString Path = Catalogue() + "/KVL_CST_TPL.DB";
    // Closed while the file is replaced, then opened again so that the table takes in the new
    // record and counter.
    Table->Close();
    QVariantList Last = Row("Clienti.Cod");
    // The highest 32-bit signed number. Storing it in ORD moves the counter past the range, so the
    // next append has no number to take.
    Last[0] = 2147483647;
    PxWriteTable(Path, TPxReader(Path).Info(), {Last});
    Table->Open();
    EXPECT_ERROR(Table->AppendRecord(Row("Clienti.Nume")), EDatabaseError,
                 "Cannot write table " + QDir::toNativeSeparators(Path) + ": the autoincrement values are exhausted");
    EXPECT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(RecordsOnDisk(), 1);
}

TEST_F(TemplateTable, CaptionLongerThanItsFieldIsCut)
{
    Table->AppendRecord(Row("Clienti.Nume"));
    Table->Edit();
    // Sixty characters go into a field of fifty: the first fifty are kept and no error is raised.
    Table->FieldByName("FieldAs")->SetAsString(QString(60, 'x'));
    Table->Post();
    EXPECT_EQ(Table->FieldByName("FieldAs")->AsString(), QString(50, 'x'));
}

TEST_F(DbFixture, MissingTableNamesItself)
{
    TTable T;
    T.SetDatabaseName("CustomRepDB");
    T.SetTableName("Lipsa.DB");
    // Exists answers false for a missing file, while Open raises and names both the table and the
    // directory searched.
    EXPECT_FALSE(T.Exists());
    EXPECT_ERROR(T.Open(), EDatabaseError,
                 QString("Table does not exist: \"Lipsa.DB\" (directory %1)").arg(QDir::toNativeSeparators(Data())));
}

TEST_F(DbFixture, UnknownDatabaseIsAnError)
{
    TTable T;
    // An unknown name is accepted here and reported only by Open.
    T.SetDatabaseName("NoSuchDB");
    T.SetTableName("Firm.DB");
    EXPECT_ERROR(T.Open(), EDatabaseError, "Database 'NoSuchDB' not found");
}

} // namespace
