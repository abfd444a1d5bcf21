// Files and statements from elsewhere: each bad one is refused with a clear
// message, through the product's own readers and through the command line,
// and every file on disk is left as it was.
#include "platform/db/paradox/TPxHeader_p.h"
#include "THardeningInputs.h"

#include "platform/components/Exception.h"
#include "platform/components/TComponent.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TDbClasses.h"
#include "platform/db/TQuery.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/registry/ERegistryException.h"
#include "platform/registry/TRegistry.h"
#include "storage/TPersistenceManager.h"

#include "support/ExpectError.h"
#include "support/QtPrinters.h"
#include "support/TBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The suites put a damaged or hostile input in a temporary folder, take a digest of the folder,
// run the readers on it and compare the digest again. The digest has to come after the input is
// written and before the first reader runs. Tables and definitions go through the library and then
// through the built command line, whose error must carry the expected text; registry files and
// statements go through the library alone. Each table of cases pairs a label, which becomes the
// test's name, with the input and the exact message expected.
struct TRun {
    // The exit code of a normal exit, -2 after a crash, and -1 when the program did not start or
    // did not finish in time.
    int Status = -1;
    QString Err;
};

// The command line as a user runs it.
TRun Calvoro(const QStringList& Args)
{
    QProcess P;
    // CALVORO_BINARY_DIR has to be a string literal set by the build, since it is joined to the
    // rest of the path at compile time.
    P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), Args);
    TRun R;
    // Waits up to 60 seconds. On a timeout the QProcess destructor kills the program, so a hang
    // fails the test instead of blocking the run.
    if (!P.waitForFinished(60000))
        return R;
    R.Status = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -2;
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

// ---------------------------------------------------------------- tables

// 40 records of 250 bytes, 16 to a 4 KiB block: a 2 KiB header and three
// blocks.
constexpr int HeaderSize = 2048;
// The 40 records fill blocks of 16, 16 and 8, which makes a file of 2048 + 3 * 4096 = 14336 bytes.
constexpr int BlockSize = 4096;

struct TTableFault {
    const char* Label;
    // Gets the whole file and changes it in place; it may also change its length, as the
    // truncating case does.
    std::function<void(QByteArray&)> Damage;
    const char* Fault; // after the table's path
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it a failure would print the struct as raw bytes.
void PrintTo(const TTableFault& C, std::ostream* Os) { *Os << C.Label; }

class BadTable : public testing::TestWithParam<TTableFault> {};

// The same message from a query (what the runner shows) and from the
// command line; the table is not changed by either.
TEST_P(BadTable, IsRefusedByQueryAndCommandLineAndLeftAsItWas)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Stricat.DB"));
    TPxTableInfo Info;
    // 4 + 246 bytes give the 250-byte record on which the layout above and the expected messages
    // depend.
    Info.Fields = {{QStringLiteral("Nr"), TPxFieldType::Long, 4}, {QStringLiteral("Text"), TPxFieldType::Alpha, 246}};
    QList<TPxRecord> Records;
    for (int I = 0; I < 40; ++I)
        Records.append({I + 1, QStringLiteral("rând %1").arg(I)});
    PxWriteTable(Path, Info, Records);
    QByteArray Bytes = ReadBytes(Path);
    // The damage is done at fixed offsets, so a table laid out differently would be hit in the
    // wrong place; the test stops here in that case.
    ASSERT_EQ(Bytes.size(), HeaderSize + 3 * BlockSize);
    GetParam().Damage(Bytes);
    WriteBytes(Path, Bytes);
    const QByteArray Before = THardeningInputs::DirDigest(Dir.path());
    // One text for both readers: the query raises it as it is, and the command line puts its own
    // name in front.
    const QString Message = QDir::toNativeSeparators(Path) + QString::fromUtf8(GetParam().Fault);

    TDatabase Db;
    Db.SetDatabaseName(QStringLiteral("HardeningDB"));
    // The query reaches the temporary folder through the database name that both objects share;
    // PATH is what ties that name to the folder.
    Db.Params().append(QStringLiteral("PATH=") + Dir.path());
    Db.Open();
    TQuery Q;
    Q.SetDatabaseName(QStringLiteral("HardeningDB"));
    Q.SetSQLText(QStringLiteral("SELECT * FROM \"Stricat.DB\""));
    EXPECT_ERROR(Q.Open(), EDatabaseError, Message);
    Db.Close();

    // Runs after Db.Close(), so the command line opens the table on its own.
    const TRun R = Calvoro({QStringLiteral("table"), Path, QStringLiteral("--csv")});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err, QStringLiteral("calvoro: ") + Message + QLatin1Char('\n'));
    EXPECT_EQ(THardeningInputs::DirDigest(Dir.path()), Before);
}

// Block links sit at the start of each block. Writing 1 at 2048 + 4096 makes block 2 point back to
// block 1, so the chain runs 1, 2, 1; writing 40000 at 2048 sends block 1 outside the file. The
// truncated file keeps 5096 bytes after the header, while 40 records of 250 bytes need 10000.
// Filling with 0xA5 makes the file type byte 165, and 0xFFFF reads as header size 65535.
INSTANTIATE_TEST_SUITE_P(
    Paradox, BadTable,
    testing::Values(
        TTableFault{"TruncatedInTheMiddle", [](QByteArray& B) { B.truncate(HeaderSize + BlockSize + 1000); },
                    " is corrupt: the header's record count 40 is more than the file can hold"},
        TTableFault{"ImpossibleHeaderSize", [](QByteArray& B) { Put16(B, PxHeader::HeaderSize, 0xFFFF); },
                    " is corrupt: impossible header size 65535"},
        TTableFault{"BlockChainLoops", [](QByteArray& B) { Put16(B, HeaderSize + BlockSize, 1); },
                    " is corrupt: the block chain loops at block 1"},
        TTableFault{"BlockChainLeavesTheFile", [](QByteArray& B) { Put16(B, HeaderSize, 40000); },
                    " is corrupt: the block chain leaves the file at block 40000"},
        TTableFault{"ImpossibleBlockSize", [](QByteArray& B) { B[PxHeader::BlockSizeKiB] = 0; },
                    " is corrupt: impossible block size (0 KiB)"},
        TTableFault{"RecordSizeDoesNotMatchItsFields", [](QByteArray& B) { Put16(B, PxHeader::RecordSize, 5000); },
                    " is corrupt: the record size 5000 does not match its fields (250 bytes)"},
        TTableFault{"HugeRecordCount", [](QByteArray& B) { Put32(B, PxHeader::RecordCount, 2000000000); },
                    " is corrupt: the header's record count 2000000000 is more than the file can hold"},
        TTableFault{"Garbage", [](QByteArray& B) { B.fill('\xA5'); }, " is not a Paradox data table (file type 165)"}),
    [](const testing::TestParamInfo<TTableFault>& I) { return std::string(I.param.Label); });

// -------------------------------------------------------------- registry

struct TRegistryFault {
    // Becomes part of the test's name, so it must be unique in its list and hold only letters and
    // digits.
    const char* Label;
    // A QByteArray rather than a C string, because the Garbage case has NUL bytes inside and gives
    // its length, 16, explicitly.
    QByteArray Text;
    const char* Fault; // after "Registry file '<path>', "
};

void PrintTo(const TRegistryFault& C, std::ostream* Os) { *Os << C.Label; }

class BadRegistry : public testing::TestWithParam<TRegistryFault> {};

// Reading and writing both raise; the file is never overwritten.
TEST_P(BadRegistry, IsRefusedAndNeverOverwritten)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("registry.reg"));
    WriteBytes(Path, GetParam().Text);
    const QByteArray Before = THardeningInputs::DirDigest(Dir.path());
    const QString Message = QStringLiteral("Registry file '%1', %2").arg(Path, QString::fromUtf8(GetParam().Fault));
    // Constructed outside the checks below: the error is expected from using the keys, not from
    // naming the file.
    TRegistry Reg(Path);
    const auto Read = [&] { Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro\\Rapoarte"), false); };
    // Asks for a key to be created and a value stored, the path on which a careless writer would
    // replace the unreadable file with a new one. Either call may be the one that raises.
    const auto Write = [&] {
        Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro\\Rapoarte\\Nou"), true);
        Reg.WriteString(QStringLiteral("ReportDef"), QStringLiteral("/tmp/x.rpt"));
    };
    EXPECT_ERROR(Read(), ERegistryException, Message);
    EXPECT_ERROR(Write(), ERegistryException, Message);
    EXPECT_EQ(THardeningInputs::DirDigest(Dir.path()), Before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadRegistry,
    testing::Values(
        TRegistryFault{"Garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "line 1: the text is not UTF-8"},
        TRegistryFault{"TextThatIsNoRegistry", "Hello, world\r\n", "line 1: expected \"Windows Registry Editor Version 5.00\""},
        TRegistryFault{"TruncatedValueLine",
                       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro\\Rapoarte\\Clienti]\r\n"
                       "\"ReportDef\"=\"C:\\\\Rapoarte\\\\Cli",
                       "line 4: unterminated string"},
        TRegistryFault{"TruncatedKeyLine",
                       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvo",
                       "line 3: expected a key name in brackets"},
        TRegistryFault{"TruncatedHexContinuation",
                       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"B\"=hex:01,02,\\",
                       "line 4: the value continues past the end of the file"}),
    [](const testing::TestParamInfo<TRegistryFault>& I) { return std::string(I.param.Label); });

// The empty lock files a writer killed at the wrong moment leaves (its own,
// and QLockFile's ".rmlock" files) do not keep later writers out.
TEST(RegistryLocks, EmptyLocksOfADeadWriterAreTakenOver)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("registry.reg"));
    for (const char* Suffix : {".lock", ".lock.rmlock", ".lock.rmlock.rmlock"}) {
        QFile Lock(Path + QLatin1String(Suffix));
        ASSERT_TRUE(Lock.open(QIODevice::WriteOnly));
        // Dated five seconds back, so the locks look left behind and not just created by a writer
        // at work.
        ASSERT_TRUE(Lock.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }
    TRegistry Reg(Path);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro\\Rapoarte\\R"), true));
    Reg.WriteString(QStringLiteral("ReportDef"), QStringLiteral("/date/R.rpt"));
    EXPECT_EQ(Reg.ReadString(QStringLiteral("ReportDef")), QStringLiteral("/date/R.rpt"));
    // Hidden files are listed too. Only the registry file may remain, so the stale locks and the
    // writer's own must all be gone.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.reg")});
}

// A string value is what was written, also when it ends in NUL or starts
// with U+FEFF, and also after another write has rewritten the file.
TEST(RegistryValues, ControlCharactersSurviveARewrite)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("registry.reg"));
    // The NULs are added as QChar because they belong to the value, not to its end. The third
    // value also has a line break inside, which a line-based file has to encode.
    const QString Values[] = {QStringLiteral("a") + QChar(0), QChar(0xFEFF) + QStringLiteral("b"),
                              QStringLiteral("c\r\nd") + QChar(0) + QChar(0)};
    TRegistry Reg(Path);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro\\V"), true));
    for (int I = 0; I < 3; ++I)
        Reg.WriteString(QStringLiteral("V%1").arg(I), Values[I]);
    // One more write after the three values are stored, so each of them has been through at least
    // one rewrite before it is compared.
    Reg.WriteString(QStringLiteral("Other"), QStringLiteral("x"));
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Reg.ReadString(QStringLiteral("V%1").arg(I)), Values[I]);
}

// ----------------------------------------------------------- definitions

QByteArray Section(const QByteArray& AName, const QByteArray& AText)
{
    return "TORVANE RESOURCE START\r\n" + AName + "\r\n" + AText + "TORVANE RESOURCE END\r\n";
}

QByteArray QueryText(const QString& AStatement)
{
    // Quotes are doubled, as the text form writes them inside a string: 'x' becomes ''x''. The
    // statement must be a single line, since it is put into one quoted string.
    QString Quoted = AStatement;
    Quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "object QueryData: TQuery\r\n  DatabaseName = 'CustomRepDB'\r\n  SQL.Strings = (\r\n    '" + Quoted.toUtf8()
           + "')\r\nend\r\n";
}

QByteArray Nested(int ADepth)
{
    // Every object opened is also closed, so the depth is the only thing wrong with the text.
    QByteArray T;
    for (int I = 0; I < ADepth; ++I)
        T += "object B" + QByteArray::number(I) + ": TQRBand\r\n";
    for (int I = 0; I < ADepth; ++I)
        T += "end\r\n";
    return T;
}

QByteArray Garbage()
{
    QByteArray B;
    // The fixed start value gives the same bytes on every run, so the expected messages can be
    // exact. The unsigned arithmetic wraps, and the top byte is taken because the low bits of such
    // a generator repeat after short periods.
    quint32 X = 12345;
    for (int I = 0; I < 4096; ++I) {
        X = X * 1103515245u + 12345u;
        B += char(X >> 24);
    }
    return B;
}

struct TDefinitionFault {
    const char* Label;
    // A function, so that large contents such as the ten-megabyte string are built when their test
    // runs and not kept in the list of cases.
    std::function<QByteArray()> File;
    const char* Message;  // GetObject("TheQuery")'s error, at a line of the file; empty when it reads
    const char* Class;    // the class GetObject gives when it reads; empty when the section is missing
    const char* ShowError; // what "calvoro show" says after "calvoro: "; empty when it succeeds
};

void PrintTo(const TDefinitionFault& C, std::ostream* Os) { *Os << C.Label; }

class BadDefinition : public testing::TestWithParam<TDefinitionFault> {};

// The runner's way in: the manager reads the file, GetObject hands out the
// section's component or raises; the manager is then dropped without Close
// (a failed load writes nothing back). The command line shows the same.
TEST_P(BadDefinition, IsRefusedOrReadAndLeftAsItWas)
{
    const TDefinitionFault& C = GetParam();
    RegisterDbClasses(); // as the add-on and the tool do at start-up
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Raport.rpt"));
    WriteBytes(Path, C.File());
    const QByteArray Before = THardeningInputs::DirDigest(Dir.path());
    // Both stay empty when the section is missing, which tells that outcome apart from an error
    // (Message set) and from a component read (Class set).
    QString Message, Class;
    try {
        // Inside the try because the constructor may raise as well as GetObject.
        TPersistenceManager M(Path);
        TComponent* Got = nullptr;
        if (M.GetObject(QStringLiteral("TheQuery"), Got)) {
            // GetObject hands the component over to the caller, who has to delete it.
            std::unique_ptr<TComponent> Owned(Got);
            Class = Got->ClassName();
            // A section of another class is no query: the caller finds out.
            EXPECT_EQ(dynamic_cast<TQuery*>(Got) != nullptr, Class == QLatin1String("TQuery"));
        }
    } catch (const Exception& E) {
        Message = E.Message();
    }
    // replace() and not arg(), since many expected texts have no %1 and arg() would warn about
    // them.
    EXPECT_EQ(Message, QString::fromUtf8(C.Message).replace(QStringLiteral("%1"), Path));
    EXPECT_EQ(Class, QString::fromUtf8(C.Class));
    EXPECT_EQ(THardeningInputs::DirDigest(Dir.path()), Before);

    const TRun R = Calvoro({QStringLiteral("show"), Path});
    const QString Show = QString::fromUtf8(C.ShowError).replace(QStringLiteral("%1"), Path);
    // An empty ShowError means success: status 0 and nothing on the error output.
    EXPECT_EQ(R.Status, Show.isEmpty() ? 0 : 1);
    EXPECT_EQ(R.Err, Show.isEmpty() ? QString() : QStringLiteral("calvoro: ") + Show + QLatin1Char('\n'));
    EXPECT_EQ(THardeningInputs::DirDigest(Dir.path()), Before);
}

// GetObject reports lines of the file and show reports lines of the section's text, two fewer: 6
// against 4, 204 against 202, 3 against 1. The cut at 60 bytes falls two characters into the
// text's third line, as the first two take 26 and 32 bytes. An unregistered class or a value of
// the wrong kind stops GetObject but not show. A lost end marker alone does no harm, and a file
// without any section reads as one where the name is missing.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDefinition,
    testing::Values(
        TDefinitionFault{"MissingEndMarker",
                         [] { return Section("TheQuery", QueryText(QStringLiteral("SELECT 1"))).replace("TORVANE RESOURCE END\r\n", ""); },
                         "", "TQuery", ""},
        TDefinitionFault{"MissingEndMarkerAndCutShort",
                         [] { return QueryText(QStringLiteral("SELECT 1")).left(60).prepend("TORVANE RESOURCE START\r\nTheQuery\r\n"); },
                         "TheQuery, line 6: 'end' expected", "", "section 'TheQuery': Line 4: 'end' expected"},
        TDefinitionFault{"SectionOfTheWrongClass",
                         [] { return Section("TheQuery", "object QuickRepTmpl: TQuickRep\r\n  ReportTitle = 'T'\r\nend\r\n"); },
                         "", "TQuickRep", ""},
        TDefinitionFault{"ClassNotRegistered", [] { return Section("TheQuery", "object Q: TNoSuchQuery\r\nend\r\n"); },
                         "TheQuery, line 3: class 'TNoSuchQuery' is not registered", "", ""},
        TDefinitionFault{"PropertyOfTheWrongKind",
                         [] { return Section("TheQuery", "object Q: TQuery\r\n  SQL.Strings = 12\r\nend\r\n"); },
                         "TheQuery, line 4: invalid value for property 'SQL.Strings': list of strings expected", "", ""},
        TDefinitionFault{"TenMegabyteString",
                         [] {
                             // 10 << 20 is 10485760 characters in one string, long but still under
                             // the file size limit.
                             return Section("TheQuery", "object Q: TQuery\r\n  DatabaseName = '" + QByteArray(10 << 20, 'x')
                                                            + "'\r\nend\r\n");
                         },
                         "", "TQuery", ""},
        TDefinitionFault{"DeepNesting", [] { return Section("TheQuery", Nested(100000)); }, "TheQuery, line 204: objects nested too deeply", "",
                         "section 'TheQuery': Line 202: objects nested too deeply"},
        TDefinitionFault{"BinaryGarbage", [] { return Section("TheQuery", Garbage() + "\r\n"); }, "TheQuery, line 3: 'object' expected", "",
                         "section 'TheQuery': Line 1: 'object' expected"},
        TDefinitionFault{"BinaryGarbageFile", [] { return Garbage(); }, "", "", ""},
        TDefinitionFault{"EmptyFile", [] { return QByteArray(); }, "", "", ""}),
    [](const testing::TestParamInfo<TDefinitionFault>& I) { return std::string(I.param.Label); });

// Larger than a definition can be: refused before it is read.
TEST(DefinitionLimit, FileOverSixtyFourMegabytesIsRefused)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Mare.rpt"));
    {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        // The file starts with a section that reads well, so its size is the only reason to refuse
        // it.
        F.write(Section("TheQuery", QueryText(QStringLiteral("SELECT 1"))));
        // One byte over the limit, the smallest size that must be refused.
        ASSERT_TRUE(F.resize(TPersistenceManager::MaxFileSize + 1)); // sparse: costs no disk
    }
    const QString Message = QStringLiteral("Cannot read file '%1': the file is larger than 64 MB").arg(Path);
    EXPECT_ERROR(TPersistenceManager M(Path), EInOutError, Message);
    // The size is compared instead of a digest, which would have to read the whole file.
    EXPECT_EQ(QFileInfo(Path).size(), TPersistenceManager::MaxFileSize + 1);
    const TRun R = Calvoro({QStringLiteral("show"), Path});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err, QStringLiteral("calvoro: ") + Message + QLatin1Char('\n'));
}

// ----------------------------------------------- statements in definitions

struct TStatementFault {
    const char* Label;
    const char* Statement; // %1: the data directory
    // Expected in full from the query's Open; %1 stands for the data directory here too.
    const char* Message;
};

void PrintTo(const TStatementFault& C, std::ostream* Os) { *Os << C.Label; }

class StatementInDefinition : public testing::TestWithParam<TStatementFault> {};

// A definition's query may only read: anything else is refused when the
// query opens, and neither the tables, nor the folder, nor the definition
// change.
TEST_P(StatementInDefinition, IsRefusedAndNothingIsWritten)
{
    const TStatementFault& C = GetParam();
    RegisterDbClasses();
    // Tables and definition are kept in separate folders, so a failed comparison shows which side
    // was written to.
    QTemporaryDir Data, Defs;
    THardeningInputs::MakeSqlTables(Data.path());
    const QString Statement = QString::fromUtf8(C.Statement).replace(QStringLiteral("%1"), Data.path());
    const QString Path = Defs.filePath(QStringLiteral("Raport.rpt"));
    WriteBytes(Path, Section("TheQuery", QueryText(Statement)));
    const QByteArray DataBefore = THardeningInputs::DirDigest(Data.path());
    const QByteArray DefsBefore = THardeningInputs::DirDigest(Defs.path());

    TDatabase Db;
    // Must be the name QueryText puts into DatabaseName, or the query would not find this
    // database.
    Db.SetDatabaseName(QStringLiteral("CustomRepDB"));
    Db.Params().append(QStringLiteral("PATH=") + Data.path());
    Db.Open();
    {
        TPersistenceManager M(Path);
        TComponent* Got = nullptr;
        ASSERT_TRUE(M.GetObject(QStringLiteral("TheQuery"), Got));
        // Takes ownership before the checks, so the component is freed even when an assertion
        // leaves the test early.
        std::unique_ptr<TComponent> Owned(Got);
        TQuery* Q = dynamic_cast<TQuery*>(Got);
        ASSERT_NE(Q, nullptr);
        // The statement must come back exactly as given, with the doubled quotes undone; otherwise
        // the refusal below might be about some other text.
        EXPECT_EQ(Q->SQL().join(QLatin1Char('\n')), Statement);
        // Loading the definition has succeeded by now; the refusal belongs to opening the query.
        EXPECT_ERROR(Q->Open(), EDatabaseError, QString::fromUtf8(C.Message).replace(QStringLiteral("%1"), Data.path()));
    }
    Db.Close();
    EXPECT_EQ(THardeningInputs::DirDigest(Data.path()), DataBefore);
    EXPECT_EQ(THardeningInputs::DirDigest(Defs.path()), DefsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, StatementInDefinition,
    testing::Values(
        TStatementFault{"Insert", "INSERT INTO \"Clienti.DB\" VALUES (9, 'x', 'y', NULL)", "Statement not allowed: INSERT (only statements that read data can be run): not authorized"},
        TStatementFault{"Update", "UPDATE Clienti SET Nume = 'x'", "Statement not allowed: UPDATE (only statements that read data can be run): not authorized"},
        TStatementFault{"Delete", "DELETE FROM \"Facturi.DB\"", "Statement not allowed: DELETE (only statements that read data can be run): not authorized"},
        TStatementFault{"CreateTable", "CREATE TABLE Noua (A)", "Statement not allowed: CREATE (only statements that read data can be run): not authorized"},
        TStatementFault{"Drop", "DROP TABLE Clienti", "Statement not allowed: DROP (only statements that read data can be run)"},
        TStatementFault{"Attach", "ATTACH DATABASE '%1/furat.sqlite' AS f", "Statement not allowed: ATTACH (only statements that read data can be run): not authorized"},
        TStatementFault{"AttachInASelect", "SELECT * FROM Clienti WHERE sqlite_version() IN (SELECT 1); ATTACH '%1/x.sqlite' AS x", "Statement not allowed: more than one statement (only one statement that reads data can be run)"},
        TStatementFault{"Pragma", "PRAGMA writable_schema = 1", "Statement not allowed: PRAGMA writable_schema (only statements that read data can be run): not authorized"},
        TStatementFault{"PragmaFunction", "SELECT * FROM pragma_database_list", "Table does not exist: \"pragma_database_list.DB\" (directory %1)"},
        TStatementFault{"ReadFile", "SELECT readfile('/etc/passwd') FROM Clienti", "Statement not allowed: function readfile (only statements that read data can be run)"},
        TStatementFault{"WriteFile", "SELECT writefile('%1/x.txt', Nume) FROM Clienti", "Statement not allowed: function writefile (only statements that read data can be run)"},
        TStatementFault{"LoadExtension", "SELECT load_extension('%1/x.so')", "Statement not allowed: function load_extension (only statements that read data can be run)"},
        TStatementFault{"VacuumInto", "VACUUM INTO '%1/copie.sqlite'", "Statement not allowed: VACUUM (only statements that read data can be run)"},
        TStatementFault{"SecondStatement", "SELECT Nume FROM Clienti; DELETE FROM Clienti", "Statement not allowed: more than one statement (only one statement that reads data can be run)"}),
    [](const testing::TestParamInfo<TStatementFault>& I) { return std::string(I.param.Label); });

} // namespace
