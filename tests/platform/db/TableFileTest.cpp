// What lies in the data folder under a table's name is read only when it is
// a regular file: a link to a device or to a /proc file, or a FIFO, fails
// with a clear message through every way a table is read, without waiting
// on it; a table cut short while a statement reads it gives no signal (a
// large one, read a few blocks at a time, fails the step that reads past
// what is left).
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/TTable.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>

namespace {

// A special file put where a table's file would be.
struct TSpecialFile {
    const char* Label;
    std::function<bool(const QString& APath)> Make;
    const char* TableFault; // after "<path>" when it stands for the .DB file
    const char* MemoFault;  // after "<path>" when it stands for the .MB file
    bool LeadsOut;          // a link out of the data folder, which statements refuse before opening it
};

void PrintTo(const TSpecialFile& C, std::ostream* Os) { *Os << C.Label; }

const TSpecialFile SpecialFiles[] = {
    // Endless bytes and a size of 0.
    {"LinkToDevZero", [](const QString& P) { return QFile::link("/dev/zero", P); }, " is not a regular file",
     " is not a regular file", true},
    // A file of the kernel's, whose size says 0 though reading it gives bytes.
    {"LinkToProcFile", [](const QString& P) { return QFile::link("/proc/self/status", P); }, " is not a regular file",
     " is not a regular file", true},
    // Opening it for reading would wait for a writer.
    {"Fifo", [](const QString& P) { return ::mkfifo(QFile::encodeName(P).constData(), 0600) == 0; },
     " is not a regular file", " is not a regular file", false},
};

class TableFiles : public DbFixture {
public:
    void RunQuery(const char* AStatement)
    {
        auto Q = Query("CustomRepDB", {AStatement});
        Q->Open();
        Rows(*Q);
    }
    // "Mare.DB", keyed by Cod, with ACount records ("Rând <n>" in an alpha
    // field of ANameSize): a statement over it stepped to its first record,
    // then the file cut to its header.
    std::unique_ptr<TSqlStatement> ScanThenCut(int ACount, int ANameSize)
    {
        QList<TPxRecord> Records;
        for (int I = 1; I <= ACount; ++I)
            Records.append({I, QStringLiteral("Rând %1").arg(I)});
        WritePx(MarePath(), {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, ANameSize)},
                Records, 1);
        auto Stmt = FCustom->SqlConnection().Prepare("SELECT Cod, Nume FROM Mare");
        EXPECT_TRUE(Stmt->Step());
        EXPECT_EQ(Stmt->Value(0).toInt(), 1);
        EXPECT_TRUE(QFile::resize(MarePath(), 2048)); // the header only
        return Stmt;
    }
    QString MarePath() const { return Data() + "/Mare.DB"; }
};

// One way of reading a table, by the name it is asked for.
struct TTableRead {
    const char* Label;
    const char* FileName; // the name the special file lies under
    std::function<void(TableFiles& F)> Read;
    bool Statement = false; // read through a statement
};

void PrintTo(const TTableRead& C, std::ostream* Os) { *Os << C.Label; }

void OpenTable(const char* AName)
{
    TTable T;
    T.SetDatabaseName("CustomRepDB");
    T.SetTableName(AName);
    T.Open();
}

const TTableRead TableReads[] = {
    {"Table", "Note.DB", [](TableFiles&) { OpenTable("Note.DB"); }},
    // Found by a name in another case: the folder is listed.
    {"TableOtherCase", "NOTE.db", [](TableFiles&) { OpenTable("Note.DB"); }},
    // One table read once: its file is scanned.
    {"Scan", "Note.DB", [](TableFiles& F) { F.RunQuery("SELECT Nota FROM Note"); }, true},
    {"ScanOtherCase", "note.DB", [](TableFiles& F) { F.RunQuery("SELECT Nota FROM Note"); }, true},
    // Read twice: the table is loaded.
    {"Loaded", "Note.DB",
     [](TableFiles& F) { F.RunQuery("SELECT A.Nota FROM Note A, Note B WHERE B.Cod = A.Cod"); }, true},
};

const QString Outside = QStringLiteral("Statement not allowed: table outside the data folder");

class SpecialTableFiles : public TableFiles,
                          public ::testing::WithParamInterface<std::tuple<TSpecialFile, TTableRead>> {};

TEST_P(SpecialTableFiles, AreRefusedWithoutWaiting)
{
    const auto& [Special, Read] = GetParam();
    const QString Path = Data() + "/" + Read.FileName;
    ASSERT_TRUE(Special.Make(Path));
    EXPECT_ERROR(Read.Read(*this), EDatabaseError,
                 Special.LeadsOut && Read.Statement ? Outside : QDir::toNativeSeparators(Path) + Special.TableFault);
}

TEST_P(SpecialTableFiles, StandingForTheMemoFileAreRefusedWithoutWaiting)
{
    const auto& [Special, Read] = GetParam();
    const QString Path = Data() + "/" + Read.FileName;
    WritePx(Path, {PxField("Cod", TPxFieldType::Long), PxField("Nota", TPxFieldType::Memo, 11)},
            {{1, QString(3000, QLatin1Char('x'))}}, 1);
    const QString MemoPath = Path.left(Path.size() - 3) + ".MB";
    ASSERT_TRUE(QFile::remove(MemoPath));
    ASSERT_TRUE(Special.Make(MemoPath));
    EXPECT_ERROR(Read.Read(*this), EDatabaseError,
                 Special.LeadsOut && Read.Statement ? Outside
                                                    : QDir::toNativeSeparators(MemoPath) + Special.MemoFault);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfReading, SpecialTableFiles,
                         ::testing::Combine(::testing::ValuesIn(SpecialFiles), ::testing::ValuesIn(TableReads)),
                         [](const ::testing::TestParamInfo<std::tuple<TSpecialFile, TTableRead>>& I) {
                             return std::string(std::get<0>(I.param).Label) + "_" + std::get<1>(I.param).Label;
                         });

// A statement scanning a table whose file another program cuts short
// between two of its steps goes on with the records as they were when it
// started; a memo file cut short fails the step that reads a memo gone.
TEST_F(TableFiles, ATableCutShortWhileScannedGivesTheRecordsAsTheyWere)
{
    constexpr int Count = 3000;
    auto Stmt = ScanThenCut(Count, 40);
    int Seen = 1;
    while (Stmt->Step()) {
        ++Seen;
        ASSERT_EQ(Stmt->Value(0).toInt(), Seen);
        ASSERT_EQ(Stmt->Value(1).toString(), QStringLiteral("Rând %1").arg(Seen));
    }
    EXPECT_EQ(Seen, Count);
}

TEST_F(TableFiles, ALargeTableCutShortWhileScannedFailsTheStepThatReadsPastIt)
{
    auto Stmt = ScanThenCut(20000, 250); // past what is read at once
    const auto StepToTheEnd = [&] {
        while (Stmt->Step()) {
        }
    };
    EXPECT_ERROR(StepToTheEnd(), EDatabaseError, QDir::toNativeSeparators(MarePath()) + " changed while it was read");
}

TEST_F(TableFiles, AMemoFileCutShortWhileScannedFailsTheStepThatReadsIt)
{
    const QString Path = Data() + "/Note.DB";
    WritePx(Path, {PxField("Cod", TPxFieldType::Long), PxField("Nota", TPxFieldType::Memo, 11)},
            {{1, QString(5000, QLatin1Char('a'))}, {2, QString(5000, QLatin1Char('b'))}}, 1);
    const QString MemoPath = Data() + "/Note.MB";
    auto Stmt = FCustom->SqlConnection().Prepare("SELECT Nota FROM Note");
    ASSERT_TRUE(Stmt->Step());
    EXPECT_EQ(Stmt->Value(0).toString(), QString(5000, QLatin1Char('a')));
    ASSERT_TRUE(QFile::resize(MemoPath, 4096)); // its first block only
    EXPECT_ERROR(Stmt->Step(), EDatabaseError, QDir::toNativeSeparators(MemoPath) + " changed while it was read");
}

} // namespace
