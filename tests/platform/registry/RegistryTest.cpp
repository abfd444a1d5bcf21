/*
 * Tests a registry kept as a .reg text file: how keys and values behave, the exact bytes written,
 * several writers on one file, and the refusal of files that are corrupt or not regular. The
 * table-driven tests give each row its own temporary folder, while the RegistryFile tests take a
 * folder and a path from their fixture. Many act through one TRegistry and then check through
 * ReadAll or a second TRegistry on the same path, so that the answer comes from disk.
 * ConcurrentProcessesKeepEveryEntry starts this same program again, with variables that turn
 * RegistryWriterChild from a skipped test into a writer.
 */
#include "platform/registry/ERegistryException.h"
#include "platform/registry/TRegistry.h"
#include "platform/registry/TRegistryStore_p.h"

#include "support/ExpectError.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected content fails on a
// missing file as well.
QByteArray ReadAll(const QString& AFileName)
{
    QFile F(AFileName);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves this function alone: the test is
// marked failed but its caller goes on. The bytes reach the disk when F closes at the end of the
// scope.
void WriteAll(const QString& AFileName, const QByteArray& ABytes)
{
    QFile F(AFileName);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(ABytes);
}

// Converts to UTF-8 in a std::string, which gtest prints as readable text when a comparison fails.
std::string Text(const QString& S) { return S.toStdString(); }

class RegistryFile : public ::testing::Test {
protected:
    // Must stay above File, whose initialiser uses it: members are initialised in the order they
    // are declared.
    QTemporaryDir Dir;
    // Just a path. No file exists there until a test writes one or the registry makes it.
    QString File = Dir.filePath(QStringLiteral("registry.reg"));
};

// --- semantics, one fresh store per case -----------------------------------

struct TSemanticsCase {
    // Also becomes the end of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* Name;
    std::function<void(TRegistry&)> Run; // asserts inside
};

class RegistrySemantics : public ::testing::TestWithParam<TSemanticsCase> {};

// An ASSERT that fails inside a case returns from its lambda and not from this body, so nothing
// that depends on the case's success may follow the Run call.
TEST_P(RegistrySemantics, Holds)
{
    QTemporaryDir Dir;
    TRegistry Reg(Dir.filePath(QStringLiteral("r.reg")));
    EXPECT_EQ(Reg.RootKey(), HKEY_LOCAL_MACHINE);
    GetParam().Run(Reg);
}

// Relative to HKEY_LOCAL_MACHINE, the root a new TRegistry starts with. It ends in a backslash so
// that a name can be appended directly; used bare, it relies on a trailing separator being
// ignored.
const QString Catalogue = QStringLiteral("SOFTWARE\\Calvoro\\Rapoarte\\");

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrySemantics,
    ::testing::Values(
        TSemanticsCase{"KeyNamesCompareCaseInsensitively",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(Catalogue + "Clienti", true));
                           // With the key closed, the next path starts at the root again instead
                           // of below Clienti.
                           R.CloseKey();
                           EXPECT_TRUE(R.OpenKey(QStringLiteral("software\\CALVORO\\rapoarte\\clienti"), false));
                           // The lookup ignores case, but the path comes back as the key was first
                           // spelled, not as it was asked for.
                           EXPECT_EQ(Text(R.CurrentPath()), "SOFTWARE\\Calvoro\\Rapoarte\\Clienti");
                       }},
        TSemanticsCase{"KeyNamesKeepTheirCase",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(Catalogue + "Clienti", true));
                           // made below through another spelling: the existing keys keep theirs
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("\\software\\calvoro\\RAPOARTE\\Facturi"), true));
                           // The new key Facturi keeps the spelling it was made with, while its
                           // three parents keep theirs; a second SOFTWARE branch in other letters
                           // would show as a different path.
                           EXPECT_EQ(Text(R.CurrentPath()), "SOFTWARE\\Calvoro\\Rapoarte\\Facturi");
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro\\Rapoarte"), false));
                           EXPECT_EQ(R.GetKeyNames(), QStringList({QStringLiteral("Clienti"), QStringLiteral("Facturi")}));
                       }},
        // the catalogue writes AddOnKeyPath + "\" + name, AddOnKeyPath ending in "\"
        TSemanticsCase{"BackslashRunIsOneSeparator",
                       [](TRegistry& R) {
                           // Catalogue already ends in a backslash, so this path holds two in a
                           // row.
                           ASSERT_TRUE(R.OpenKey(Catalogue + "\\" + "Clienti", true));
                           R.WriteString(QStringLiteral("ReportDef"), QStringLiteral("/r/clienti.rpt"));
                           R.CloseKey();
                           // Three in a row and one at the end must lead to the same key.
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("SOFTWARE\\\\\\Calvoro\\Rapoarte\\Clienti\\"), false));
                           EXPECT_EQ(Text(R.ReadString(QStringLiteral("ReportDef"))), "/r/clienti.rpt");
                           R.CloseKey();
                           ASSERT_TRUE(R.OpenKey(Catalogue, false));
                           // A single child proves that no key with an empty name was made between
                           // the separators.
                           EXPECT_EQ(R.GetKeyNames(), QStringList(QStringLiteral("Clienti")));
                       }},
        TSemanticsCase{"SubkeysInCaseInsensitiveOrder",
                       [](TRegistry& R) {
                           // Made out of order on purpose. Sorted by plain character codes, the
                           // capitals would come first: Alpha, Delta, alpha2, beta, gamma.
                           // Ignoring case, Delta falls between beta and gamma.
                           for (const char* Name : {"beta", "Alpha", "gamma", "Delta", "alpha2"})
                               ASSERT_TRUE(R.OpenKey(QStringLiteral("\\") + Catalogue + "\\" + Name, true));
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("\\") + Catalogue, false));
                           EXPECT_EQ(R.GetKeyNames(), QStringList({"Alpha", "alpha2", "beta", "Delta", "gamma"}));
                       }},
        TSemanticsCase{"DeleteKeyTakesEverythingUnderIt",
                       [](TRegistry& R) {
                           // Creating a path makes the keys on the way too, so A and A\B now exist
                           // as well.
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("A\\B\\C"), true));
                           R.WriteString(QStringLiteral("v"), QStringLiteral("1"));
                           // B2 starts with the same letters as B, so a deletion that matched
                           // paths as plain text, without minding the separator, would take it
                           // along.
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("\\A\\B2"), true));
                           R.CloseKey();
                           EXPECT_TRUE(R.DeleteKey(QStringLiteral("a\\b")));
                           EXPECT_FALSE(R.KeyExists(QStringLiteral("A\\B")));
                           EXPECT_FALSE(R.KeyExists(QStringLiteral("A\\B\\C")));
                           EXPECT_TRUE(R.KeyExists(QStringLiteral("A\\B2")));
                           // Deleting a key that is no longer there reports false and does not
                           // throw.
                           EXPECT_FALSE(R.DeleteKey(QStringLiteral("A\\B")));
                       }},
        TSemanticsCase{"MissingValueReadsEmpty",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(Catalogue, true));
                           // ReadString does not throw for a missing value, so ValueExists is the
                           // way to tell it from a stored empty text.
                           EXPECT_FALSE(R.ValueExists(QStringLiteral("ReportDef")));
                           EXPECT_EQ(Text(R.ReadString(QStringLiteral("ReportDef"))), "");
                       }},
        TSemanticsCase{"ValueNamesCompareCaseInsensitively",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(Catalogue, true));
                           R.WriteString(QStringLiteral("Database Lovation"), QStringLiteral("/a"));
                           // Another spelling of the same name replaces the value. Had it been
                           // added beside the first, one would be left after the single
                           // DeleteValue below.
                           R.WriteString(QStringLiteral("DATABASE LOVATION"), QStringLiteral("/b"));
                           EXPECT_TRUE(R.ValueExists(QStringLiteral("database lovation")));
                           EXPECT_EQ(Text(R.ReadString(QStringLiteral("Database Lovation"))), "/b");
                           EXPECT_TRUE(R.DeleteValue(QStringLiteral("database LOVATION")));
                           EXPECT_FALSE(R.ValueExists(QStringLiteral("Database Lovation")));
                       }},
        TSemanticsCase{"MissingKeyIsNotMadeWithoutCanCreate",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("SOFTWARE"), true));
                           // A failed open must leave the key opened before as the current one,
                           // since callers go on using relative paths.
                           EXPECT_FALSE(R.OpenKey(QStringLiteral("Nimic"), false));
                           EXPECT_EQ(Text(R.CurrentPath()), "SOFTWARE"); // still open
                           EXPECT_FALSE(R.KeyExists(QStringLiteral("\\SOFTWARE\\Nimic")));
                       }},
        TSemanticsCase{"RelativePathsStartAtTheOpenKey",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("SOFTWARE"), true));
                           // Without a leading backslash the path continues from the open key;
                           // with one, as further down, it starts at the root.
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("Calvoro"), true));
                           EXPECT_EQ(Text(R.CurrentPath()), "SOFTWARE\\Calvoro");
                           EXPECT_TRUE(R.KeyExists(QStringLiteral("\\SOFTWARE\\Calvoro")));
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("\\SOFTWARE"), false));
                           EXPECT_EQ(Text(R.CurrentPath()), "SOFTWARE");
                       }},
        TSemanticsCase{"ReadOnlyKeyRefusesWrites",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(Catalogue, true));
                           // The key is first made through a writable open, so the refusal below
                           // comes from how it is opened and not from its absence.
                           R.CloseKey();
                           ASSERT_TRUE(R.OpenKeyReadOnly(Catalogue));
                           EXPECT_ERROR(R.WriteString(QStringLiteral("ReportDef"), QStringLiteral("x")),
                                        ERegistryException, "Failed to set data for 'ReportDef'");
                       }},
        TSemanticsCase{"TextsRoundTrip",
                       [](TRegistry& R) {
                           ASSERT_TRUE(R.OpenKey(QStringLiteral("SOFTWARE\\Rapoarte județene"), true));
                           // Each text strains the file format in its own way: backslashes and
                           // quotes need escaping, letters beyond ASCII need the encoding, a line
                           // break sits inside a format made of lines, and the last one is empty.
                           const QStringList Values = {QStringLiteral("C:\\Rap\\\"Facturi\".rpt"), QStringLiteral("Țară, șir, ăîâ"),
                                                       QStringLiteral("linia 1\r\nlinia 2"), QString()};
                           for (int I = 0; I < Values.size(); ++I)
                               R.WriteString(QStringLiteral("v%1").arg(I), Values[I]);
                           // A second object on the same file has to load it, so the texts really
                           // pass through writing and parsing.
                           TRegistry Other(R.FileName());
                           // Swaps the case of the key name, with ț against Ț, so folding has to
                           // reach beyond ASCII.
                           ASSERT_TRUE(Other.OpenKey(QStringLiteral("software\\rapoarte JUDEȚENE"), false));
                           // The null QString written last compares equal to the empty text read
                           // back.
                           for (int I = 0; I < Values.size(); ++I)
                               EXPECT_EQ(Other.ReadString(QStringLiteral("v%1").arg(I)), Values[I]) << I;
                       }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- the file -----------------------------------------------------------------

TEST_F(RegistryFile, WrittenAsRegeditExportsIt)
{
    TRegistry Reg(File);
    ASSERT_TRUE(Reg.OpenKey(Catalogue + "Clienti", true));
    Reg.WriteString(QStringLiteral("ReportDef"), QStringLiteral("C:\\Rap\\\"a\".rpt"));
    // An empty name stands for the key's default value, which the file shows as @.
    Reg.WriteString(QString(), QStringLiteral("implicit"));
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro"), false));
    Reg.WriteString(QStringLiteral("Nume"), QStringLiteral("Firmă"));
    // Sections follow the order of the paths, not of creation, so Calvoro comes first though its
    // value was written last. SOFTWARE and Rapoarte hold no values and have children, and get no
    // section of their own. Values keep the order of writing. In the text each backslash is
    // doubled and each quote gets one in front, and ă is stored as the two UTF-8 bytes C4 83.
    EXPECT_EQ(ReadAll(File), QByteArray("Windows Registry Editor Version 5.00\r\n"
                                        "\r\n"
                                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro]\r\n"
                                        "\"Nume\"=\"Firm\xC4\x83\"\r\n"
                                        "\r\n"
                                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro\\Rapoarte\\Clienti]\r\n"
                                        "\"ReportDef\"=\"C:\\\\Rap\\\\\\\"a\\\".rpt\"\r\n"
                                        "@=\"implicit\"\r\n"));
}

TEST_F(RegistryFile, ReadsWhatRegeditWritesAndKeepsOtherValueTypes)
{
    // The input has what the store does not write itself: a byte order mark, bare line feeds, a
    // comment line and a hex value continued on a second line. The reader must take them all.
    WriteAll(File, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
                   "\n"
                   "; exported\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro\\Rapoarte\\Facturi]\n"
                   "\"ReportDef\"=\"D:\\\\rap\\\\facturi.rpt\"\n"
                   "\"Count\"=dword:0000002a\n"
                   "\"Blob\"=hex:01,02,\\\n"
                   "  03,04\n"
                   "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n");
    TRegistry Reg(File);
    ASSERT_TRUE(Reg.OpenKey(Catalogue + "Facturi", false));
    EXPECT_EQ(Text(Reg.ReadString(QStringLiteral("ReportDef"))), "D:\\rap\\facturi.rpt");
    // hex(2) holds UTF-16 text, low byte first: 25 00, 41 00, 25 00 read as %A%, and the closing
    // 00 00 is dropped. The percent signs stay, as nothing is expanded.
    EXPECT_EQ(Text(Reg.ReadString(QStringLiteral("Expand"))), "%A%");
    // A number is refused as a text rather than converted, so a caller cannot take "42" for
    // something that was stored as a string.
    EXPECT_ERROR(Reg.ReadString(QStringLiteral("Count")), ERegistryException, "Invalid data type for 'Count'");
    // One write saves the whole file again, which puts the values of other types to the test.
    Reg.WriteString(QStringLiteral("Titlu"), QStringLiteral("Facturi"));
    const QByteArray After = ReadAll(File);
    EXPECT_TRUE(After.contains("\"Count\"=dword:0000002a\r\n"));
    // The continued value comes back as one line with the same bytes; its old line break is not
    // kept.
    EXPECT_TRUE(After.contains("\"Blob\"=hex:01,02,03,04\r\n"));
}

TEST_F(RegistryFile, PathComesFromTheSetting)
{
    // The variable is read when a TRegistry is made without a path, so it has to be set before
    // that line.
    qputenv("CALVORO_REGISTRY", File.toUtf8());
    EXPECT_EQ(TRegistry().FileName(), File);
    qunsetenv("CALVORO_REGISTRY");
    // The first variable is unset by now, so that the default path rests on the configuration
    // folder alone. Both are cleared in the end because the environment is shared by the tests of
    // this process.
    qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
    EXPECT_EQ(TRegistry::DefaultFileName(), Dir.path() + QStringLiteral("/calvoro/registry.reg"));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryFile, MissingFileIsAnEmptyRegistryAndFolderIsMade)
{
    TRegistry Reg(Dir.filePath(QStringLiteral("sub/dir/r.reg")));
    // Reading must work with neither the file nor its folders there, and gives no keys instead of
    // an error.
    EXPECT_FALSE(Reg.KeyExists(Catalogue));
    EXPECT_TRUE(Reg.GetKeyNames().isEmpty());
    ASSERT_TRUE(Reg.OpenKey(Catalogue, true));
    // Creating a key saves at once, even with no value in it, and makes both missing folders on
    // the way.
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("sub/dir/r.reg"))));
}

TEST_F(RegistryFile, FailedWriteLeavesTheOldFileWhole)
{
    TRegistry Reg(File);
    ASSERT_TRUE(Reg.OpenKey(Catalogue, true));
    Reg.WriteString(QStringLiteral("a"), QStringLiteral("1"));
    const QByteArray Before = ReadAll(File);
    // The hook runs before the new content takes the place of the old file. Throwing from it
    // stands in for a full disk, which a test cannot easily bring about.
    RegistryStore::BeforeCommit = [] { throw ERegistryException(QStringLiteral("No space left on device")); };
    EXPECT_ERROR(Reg.WriteString(QStringLiteral("b"), QStringLiteral("2")), ERegistryException,
                 "No space left on device");
    // The hook is static and would make each later write in this process throw, so it is cleared
    // before the checks.
    RegistryStore::BeforeCommit = nullptr;
    EXPECT_EQ(ReadAll(File), Before);
    // nothing left beside it but the lock file's place
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList(QStringLiteral("registry.reg")));
    // The value that failed to reach the disk must not linger in the open registry either, or this
    // object and the file would disagree.
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("b")));
}

TEST_F(RegistryFile, UnwritableFolderIsAnErrorNamingTheFile)
{
    // A plain file where a folder is needed makes the write fail for root too, whom mere
    // permission bits would not stop.
    WriteAll(Dir.filePath(QStringLiteral("plain")), "not a folder");
    const QString Inside = Dir.filePath(QStringLiteral("plain/r.reg"));
    TRegistry Reg(Inside);
    EXPECT_ERROR(Reg.OpenKey(Catalogue, true), ERegistryException,
                 QStringLiteral("Cannot write the registry file '%1': cannot make its folder").arg(Inside));
}

TEST_F(RegistryFile, TwoWritersKeepEachOthersEntries)
{
    // Both objects exist before either writes, so neither may trust what it saw at the start: each
    // write has to take in what the other saved in the meantime.
    TRegistry First(File), Second(File);
    ASSERT_TRUE(First.OpenKey(Catalogue + "Clienti", true));
    ASSERT_TRUE(Second.OpenKey(Catalogue + "Facturi", true));
    // By now Second has saved Facturi. If First wrote back its own older picture, that key would
    // be lost.
    First.WriteString(QStringLiteral("ReportDef"), QStringLiteral("/c.rpt"));
    Second.WriteString(QStringLiteral("ReportDef"), QStringLiteral("/f.rpt"));
    TRegistry Reader(File);
    ASSERT_TRUE(Reader.OpenKey(Catalogue, false));
    EXPECT_EQ(Reader.GetKeyNames(), QStringList({QStringLiteral("Clienti"), QStringLiteral("Facturi")}));
}

// Child side of the test below: writes its entries when started by it.
TEST(RegistryWriterChild, WritesItsEntries)
{
    const QByteArray Role = qgetenv("CALVORO_REGISTRY_CHILD");
    // In a normal run the variable is not set and the test skips itself, so it does nothing to the
    // user's own registry.
    if (Role.isEmpty())
        GTEST_SKIP() << "run by ConcurrentProcessesKeepEveryEntry";
    TRegistry Reg; // CALVORO_REGISTRY
    for (int I = 0; I < 15; ++I) {
        // The leading backslash returns to the root, as the key of the round before is still open.
        // Role and index make the name unique, for example W2_7 for the eighth key of child 2.
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\SOFTWARE\\Calvoro\\W%1_%2").arg(QString::fromLatin1(Role)).arg(I), true));
        Reg.WriteString(QStringLiteral("ReportDef"), QStringLiteral("%1").arg(I));
    }
}

TEST_F(RegistryFile, ConcurrentProcessesKeepEveryEntry)
{
    QList<QProcess*> Children;
    for (int C = 0; C < 4; ++C) {
        // Every child is started before the first is waited for, so that their writes overlap.
        auto* P = new QProcess;
        // Starts from this process's own environment, as the child needs the usual variables
        // besides the two added here.
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("CALVORO_REGISTRY"), File);
        Env.insert(QStringLiteral("CALVORO_REGISTRY_CHILD"), QString::number(C));
        P->setProcessEnvironment(Env);
        // The link /proc/self/exe names the running test program, so the child is this same
        // binary, and the filter limits it to the one writer test.
        P->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 {QStringLiteral("--gtest_filter=RegistryWriterChild.WritesItsEntries")});
        Children << P;
    }
    for (QProcess* P : Children) {
        EXPECT_TRUE(P->waitForFinished(60000));
        // gtest exits with a code other than 0 when a check fails, so a failed write in the child
        // shows here, along with its output.
        EXPECT_EQ(P->exitCode(), 0) << P->readAllStandardOutput().toStdString();
        delete P;
    }
    TRegistry Reader(File);
    ASSERT_TRUE(Reader.OpenKey(QStringLiteral("SOFTWARE\\Calvoro"), false));
    // Four children with 15 keys each make 60. A child that overwrote another's work would leave
    // fewer.
    EXPECT_EQ(Reader.GetKeyNames().size(), 60);
}

TEST_F(RegistryFile, ReadsThroughALinkToTheStore)
{
    const QString Real = Dir.filePath(QStringLiteral("real.reg"));
    WriteAll(Real, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro]\r\n\"Nume\"=\"Firma\"\r\n");
    // The path given to the registry is the link itself. It may be followed because it ends at a
    // regular file; links to other things are refused in SpecialRegistryFile.
    ASSERT_TRUE(QFile::link(Real, File));
    TRegistry Reg(File);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("SOFTWARE\\Calvoro"), false));
    EXPECT_EQ(Text(Reg.ReadString(QStringLiteral("Nume"))), "Firma");
}

TEST_F(RegistryFile, StorePastItsBoundIsRefusedUnread)
{
    QFile Big(File);
    ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
    // One byte past 64 MB, the smallest size that must be refused.
    ASSERT_TRUE(Big.resize(qint64(64) * 1024 * 1024 + 1)); // sparse: nothing written
    Big.close();
    TRegistry Reg(File);
    EXPECT_ERROR(Reg.KeyExists(Catalogue), ERegistryException,
                 QStringLiteral("Cannot read file '%1': the file is larger than 64 MB").arg(File));
}

// --- a large store ------------------------------------------------------------

// Each letter in the other case, one UTF-16 unit at a time.
QString SwappedCase(const QString& AText)
{
    QString Result = AText;
    // Surrogate halves have no case of their own, so the Deseret letters pass through unchanged,
    // and so does ß, which has no single-unit capital here. Such letters are looked up as they
    // were stored.
    for (QChar& C : Result)
        C = C.isUpper() ? C.toLower() : C.toUpper();
    return Result;
}

QString Escaped(const QString& AText)
{
    // Backslashes go first. The other way round, the ones put before quotes would be doubled as
    // well: a"b has to become a\"b, not a\\"b. The copy is needed because replace changes the
    // string it is called on.
    return QString(AText).replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("\""), QStringLiteral("\\\""));
}

// The store is built as text in shuffled order, read, searched in the other case, and rewritten by
// a small change. The result is compared with a second text put together in the expected order, so
// reader, lookup, sorting and writer are all checked at once.
TEST_F(RegistryFile, LargeStoreReadsBackEveryKeyAndValueInOrder)
{
    // Stems that fold beyond ASCII: Romanian and Greek letters (final sigma
    // too), sharp s (not the same as "ss"), a title-case digraph and letters
    // beyond the Basic Multilingual Plane (Deseret).
    const QStringList Stems = {QStringLiteral("raport"), QStringLiteral("Raport"), QStringLiteral("RAPORT b"),
                               QStringLiteral("ăla"), QStringLiteral("Ălb"), QStringLiteral("șir"), QStringLiteral("Șist"),
                               QStringLiteral("σίγμας"), QStringLiteral("ΣΊΓΜΑ"), QStringLiteral("straße"),
                               QStringLiteral("STRASSE"), QStringLiteral("ǅemal"), QStringLiteral("ǆ"),
                               QString::fromUtf8("\xF0\x90\x90\xA8x"), QString::fromUtf8("\xF0\x90\x90\x80y"),
                               QStringLiteral("Zebra"), QStringLiteral("_sub"), QStringLiteral("[x]")};
    constexpr int Count = 20000;
    QStringList Names;
    // The 18 stems repeat, and the number at the end keeps the names distinct even where stems are
    // equal but for case: "raport 0" and "Raport 1". The stem [x] puts brackets inside a section
    // header.
    for (int I = 0; I < Count; ++I)
        Names << QStringLiteral("%1 %2").arg(Stems[I % Stems.size()]).arg(I);
    // Hides the constant of the same name above: this one starts with the root, as section headers
    // do. Where a path for OpenKey is needed, mid(19) cuts off the 18 letters of the root and its
    // backslash.
    const QString Catalogue = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro\\Rapoarte\\");
    // The value is derived from the key's name, so a value that ended up under the wrong key is
    // noticed. It also holds backslashes and quotes to escape.
    auto Def = [](const QString& AName) { return QStringLiteral("C:\\Rap\\\"%1\".rpt").arg(AName); };
    auto Section = [&](const QString& AName) {
        return QStringLiteral("\r\n[%1%2]\r\n\"ReportDef\"=\"%3\"\r\n").arg(Catalogue, AName, Escaped(Def(AName)));
    };
    // A key of many values, one named twice: the later wins, at the earlier place.
    QString Settings = QStringLiteral("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro]\r\n");
    // Settings is what goes into the file and SettingsWritten what should come out.
    QString SettingsWritten = Settings;
    for (int I = 0; I < 50; ++I) {
        Settings += QStringLiteral("\"v%1\"=\"%1\"\r\n").arg(I);
        // The eighth line takes the later entry's spelling and text, V7 and again, but stays
        // between v6 and v8.
        SettingsWritten += I == 7 ? QStringLiteral("\"V7\"=\"again\"\r\n") : QStringLiteral("\"v%1\"=\"%1\"\r\n").arg(I);
    }
    Settings += QStringLiteral("\"V7\"=\"again\"\r\n");

    std::vector<int> Shuffled(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Shuffled[size_t(I)] = I;
    // The fixed seed gives the same order on each run, so a failure can be repeated.
    std::shuffle(Shuffled.begin(), Shuffled.end(), std::mt19937(7));
    QString Stored = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    for (int I = 0; I < Count; ++I) {
        Stored += Section(Names[Shuffled[size_t(I)]]);
        // The section of the parent key lands in the middle of its children's, so the reader may
        // not count on parents coming first.
        if (I == Count / 2)
            Stored += Settings;
    }
    WriteAll(File, Stored.toUtf8());

    QStringList Sorted = Names;
    // The expected order is Qt's case-insensitive one. The numbers leave no two names equal under
    // it, so the result does not depend on how the sort treats ties.
    std::sort(Sorted.begin(), Sorted.end(), [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });

    TRegistry Reg(File);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("software\\CALVORO\\rapoarte"), false));
    EXPECT_EQ(Reg.GetKeyNames(), Sorted);
    ASSERT_TRUE(Reg.OpenKey(QStringLiteral("\\Software\\Calvoro"), false));
    EXPECT_EQ(Text(Reg.ReadString(QStringLiteral("v7"))), "again");
    EXPECT_EQ(Text(Reg.ReadString(QStringLiteral("v49"))), "49");

    // Every key, looked up in the other case, keeps its own and its value.
    TRegFile Read = RegistryStore::Load(File);
    for (const QString& Name : Names) {
        // The whole path is swapped, the root name included, so each part has to be matched
        // without regard to case.
        TRegKey* Key = Read.FindKey(TRegFile::SplitPath(SwappedCase(Catalogue + Name)));
        ASSERT_TRUE(Key) << Text(Name);
        // Finding the key in another spelling must not change the one it keeps.
        EXPECT_EQ(Key->Path.join(QLatin1Char('\\')), Catalogue + Name);
        const TRegValue* Value = TRegFile::FindValue(*Key, QStringLiteral("reportdef"));
        ASSERT_TRUE(Value) << Text(Name);
        EXPECT_EQ(Value->Data, Def(Name));
    }

    // Written back: every key in case-insensitive order, nothing else changed.
    ASSERT_TRUE(Reg.OpenKey(QLatin1Char('\\') + Catalogue.mid(19) + Names[123], false));
    // Writing a value and deleting it again forces the file to be saved twice while its content
    // ends as it began.
    Reg.WriteString(QStringLiteral("Titlu"), QStringLiteral("x"));
    EXPECT_TRUE(Reg.DeleteValue(QStringLiteral("Titlu")));
    // The parent's path is shorter than its children's and sorts before them, so its section moves
    // from the middle to the front.
    QString Written = QStringLiteral("Windows Registry Editor Version 5.00\r\n") + SettingsWritten;
    for (const QString& Name : Sorted)
        Written += Section(Name);
    // Compared as a plain bool, because a failing EXPECT_EQ would print both texts of 20000
    // sections.
    EXPECT_TRUE(ReadAll(File) == Written.toUtf8());
}

// --- files that are not a store ---------------------------------------------------

struct TSpecialCase {
    const char* Name;
    std::function<bool(const QString&)> Make; // makes the thing at the store's path
};

class SpecialRegistryFile : public ::testing::TestWithParam<TSpecialCase> {};

// Whatever stands at the path, reading must fail with a clear error instead of hanging, and
// writing must not put a store in its place.
TEST_P(SpecialRegistryFile, IsNotARegularFileAndIsLeftAlone)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("registry.reg"));
    // Make reports whether the thing could be made; without it the rest would test a missing file.
    ASSERT_TRUE(GetParam().Make(Path));
    struct stat Before {};
    // lstat looks at the link and not at its target, so a link replaced by a regular file would be
    // noticed.
    ASSERT_EQ(::lstat(QFile::encodeName(Path).constData(), &Before), 0);
    const std::string Expected = Text(Path) + " is not a regular file";
    TRegistry Reg(Path);
    // No key can be opened here, so ReadString and WriteString run without one. The complaint
    // about the file has to come before any about the missing key.
    const std::vector<std::pair<const char*, std::function<void()>>> Uses = {
        {"KeyExists", [&] { Reg.KeyExists(Catalogue); }},
        {"OpenKey", [&] { Reg.OpenKey(Catalogue, false); }},
        {"OpenKey creating", [&] { Reg.OpenKey(Catalogue, true); }},
        {"GetKeyNames", [&] { Reg.GetKeyNames(); }},
        {"ReadString", [&] { Reg.ReadString(QStringLiteral("ReportDef")); }},
        {"WriteString", [&] { Reg.WriteString(QStringLiteral("ReportDef"), QStringLiteral("x")); }},
    };
    for (const auto& [Use, Run] : Uses)
        EXPECT_ERROR(Run(), ERegistryException, Expected) << Use;
    struct stat After {};
    ASSERT_EQ(::lstat(QFile::encodeName(Path).constData(), &After), 0);
    // The same inode and mode mean that the entry was neither replaced by a new file nor turned
    // into something else.
    EXPECT_EQ(After.st_ino, Before.st_ino);
    EXPECT_EQ(After.st_mode, Before.st_mode);
}

// What counts is the thing at the end of a link: a link to a regular file is accepted in
// ReadsThroughALinkToTheStore.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialRegistryFile,
    ::testing::Values(
        // endless: a plain read of it never ends
        TSpecialCase{"LinkToDevZero", [](const QString& P) { return QFile::link(QStringLiteral("/dev/zero"), P); }},
        // an open for reading waits for a writer that never comes
        TSpecialCase{"Fifo", [](const QString& P) { return ::mkfifo(QFile::encodeName(P).constData(), 0600) == 0; }},
        // its size is 0 on stat, yet it reads as text
        TSpecialCase{"LinkToProcFile", [](const QString& P) { return QFile::link(QStringLiteral("/proc/self/status"), P); }},
        TSpecialCase{"Folder", [](const QString& P) { return QDir().mkdir(P); }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// --- corrupt files --------------------------------------------------------------

struct TCorruptCase {
    const char* Name;
    // Taken as a C string both when written and when compared, so a case cannot hold a zero byte.
    const char* Text;
    const char* Error; // after "Registry file '<file>', "
};

class CorruptRegistryFile : public ::testing::TestWithParam<TCorruptCase> {};

// Reading and opening for creation must give the same error, and the file must keep its bytes. If
// a corrupt file passed for an empty registry, the new key would be saved over whatever could
// still be rescued from it.
TEST_P(CorruptRegistryFile, IsRefusedAndNeverOverwritten)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("r.reg"));
    WriteAll(File, GetParam().Text);
    const QString Expected = QStringLiteral("Registry file '%1', %2").arg(File, QString::fromUtf8(GetParam().Error));
    TRegistry Reg(File);
    EXPECT_ERROR(Reg.KeyExists(Catalogue), ERegistryException, Expected) << "reading";
    EXPECT_ERROR(Reg.OpenKey(Catalogue, true), ERegistryException, Expected) << "writing";
    EXPECT_EQ(ReadAll(File), QByteArray(GetParam().Text));
}

#define HEADER "Windows Registry Editor Version 5.00\r\n\r\n"
#define KEY "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Calvoro]\r\n"

// The first literal is split after \x7F because the E that follows is a hex digit and would be
// read into the escape. In NotUtf8, E9 opens a sequence of three bytes in UTF-8, and the t after
// it cannot continue it. The last row ends right after the backslash that promises another line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptRegistryFile,
    ::testing::Values(
        TCorruptCase{"Garbage", "\x7F" "ELF\x02\x01", "line 1: expected \"Windows Registry Editor Version 5.00\""},
        TCorruptCase{"NoHeader", KEY, "line 1: expected \"Windows Registry Editor Version 5.00\""},
        TCorruptCase{"ValueBeforeKey", HEADER "\"a\"=\"b\"\r\n", "line 3: a value before the first key"},
        TCorruptCase{"TruncatedString", HEADER KEY "\"ReportDef\"=\"C:\\\\rap", "line 4: unterminated string"},
        TCorruptCase{"UnknownRoot", HEADER "[HKEY_NOWHERE\\X]\r\n", "line 3: unknown root key 'HKEY_NOWHERE'"},
        TCorruptCase{"UnclosedKey", HEADER "[HKEY_LOCAL_MACHINE\\X\r\n", "line 3: expected a key name in brackets"},
        TCorruptCase{"StrayLine", HEADER KEY "ReportDef=x\r\n", "line 4: expected \"name\"=\"value\" or [key]"},
        TCorruptCase{"MissingValue", HEADER KEY "\"a\"=\r\n", "line 4: expected a value after '='"},
        TCorruptCase{"BadDword", HEADER KEY "\"a\"=dword:xyz\r\n", "line 4: bad dword value 'xyz'"},
        TCorruptCase{"TextAfterValue", HEADER KEY "\"a\"=\"b\" c\r\n", "line 4: unexpected text after the value"},
        TCorruptCase{"NotUtf8", HEADER KEY "\"a\"=\"\xE9t\xE9\"\r\n", "line 4: the text is not UTF-8"},
        TCorruptCase{"HexRunsOffTheEnd", HEADER KEY "\"a\"=hex:01,\\", "line 4: the value continues past the end of the file"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
