// The states a table write with a memo file can be stopped in, made by
// stopping a real write where a kill could fall: before its renames the old
// pair is the table; between them the new .DB file waits beside the new .MB
// file, is read from there, and the next write finishes it. Pending files
// that are not a whole write of ours are never taken for the table and are
// left as they are.
#include "platform/db/paradox/TParadox.h"
#include "platform/db/paradox/TPxPendingWrite_p.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TPxTableInfo MemoTable()
{
    TPxTableInfo Info;
    Info.Fields = {{QStringLiteral("Nr"), TPxFieldType::Long, 4}, {QStringLiteral("Nota"), TPxFieldType::Memo, 11}};
    return Info;
}

QList<TPxRecord> Records(const QString& AText)
{
    return {{1, AText.repeated(300)}, {2, AText.repeated(50)}};
}

void Copy(const QString& AFrom, const QString& ATo)
{
    QFile::remove(ATo);
    ASSERT_TRUE(QFile::copy(AFrom, ATo)) << qPrintable(AFrom);
}

struct TStopped : std::runtime_error {
    TStopped() : std::runtime_error("stopped") {}
};

class InterruptedTableWrite : public testing::Test {
protected:
    void SetUp() override
    {
        PxWriteTable(Path(), MemoTable(), Records(QStringLiteral("old")));
        PxWriteTable(New.filePath(QStringLiteral("T.DB")), MemoTable(), Records(QStringLiteral("new")));
    }
    void TearDown() override { PxFormat::BeforeRename = nullptr; }
    // Writes the "new" records and stops the write before rename AStep
    // (0: the .MB file's, 1: the .DB file's), as a kill there would.
    void StopNewWriteAt(int AStep)
    {
        PxFormat::BeforeRename = [AStep](int Step) {
            if (Step == AStep)
                throw TStopped();
        };
        EXPECT_THROW(PxWriteTable(Path(), MemoTable(), Records(QStringLiteral("new"))), TStopped);
        PxFormat::BeforeRename = nullptr;
    }
    QString Path() const { return Dir.filePath(QStringLiteral("Tabel.DB")); }
    QString Marker() const { return Dir.filePath(QStringLiteral(".tabel.px-commit")); }
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString Pending(const char* ATarget) const
    {
        const QStringList Names = QDir(Dir.path()).entryList({QStringLiteral(".%1.~calvoro-*").arg(QLatin1String(ATarget))}, QDir::Files | QDir::Hidden);
        return Names.size() == 1 ? Dir.filePath(Names.first()) : QString();
    }
    QTemporaryDir Dir, New;
};

TEST_F(InterruptedTableWrite, BeforeTheRenamesTheOldTableStands)
{
    StopNewWriteAt(0);
    ASSERT_TRUE(QFile::exists(Marker()));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("old")));
    PxWriteTable(Path(), MemoTable(), Records(QStringLiteral("next")));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("next")));
    EXPECT_EQ(Files(), QStringList({QStringLiteral("Tabel.DB"), QStringLiteral("Tabel.MB")}));
}

TEST_F(InterruptedTableWrite, BetweenTheRenamesTheNewTableIsReadAndTheNextWriteFinishesIt)
{
    StopNewWriteAt(1);
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("new")));
    // A write that fails on its values still finishes the interrupted one.
    EXPECT_ANY_THROW(PxWriteTable(Path(), MemoTable(), {{QStringLiteral("not a number"), QVariant()}}));
    EXPECT_EQ(Files(), QStringList({QStringLiteral("Tabel.DB"), QStringLiteral("Tabel.MB")}));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("new")));
}

// Our own pending pair, but a file of it is not the size the marker says:
// the write is not finished, the old pair is read.
TEST_F(InterruptedTableWrite, AWriteOfOursCutShortIsNotTakenForTheTable)
{
    StopNewWriteAt(0);
    for (const char* Target : {"Tabel.DB", "Tabel.MB"}) {
        const QString File = Pending(Target);
        ASSERT_FALSE(File.isEmpty()) << Target;
        ASSERT_TRUE(QFile::resize(File, QFileInfo(File).size() - 1));
    }
    const QStringList Left = Files();
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("old")));
    EXPECT_EQ(Files(), Left);
    // A write that fails on its values does not finish it either.
    EXPECT_ANY_THROW(PxWriteTable(Path(), MemoTable(), {{QStringLiteral("not a number"), QVariant()}}));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("old")));
    EXPECT_EQ(Files(), Left);
}

struct TStray {
    const char* Label;
    QStringList Names; // copies of another table's .DB file put beside ours
};

void PrintTo(const TStray& S, std::ostream* Os) { *Os << S.Label; }

class StrayPendingFiles : public InterruptedTableWrite, public testing::WithParamInterface<TStray> {};

// Files that look pending but are no whole write of ours: the table is read
// as it is, a write replaces it as usual, and the files stay (but for a
// marker, which the write replaces with its own).
TEST_P(StrayPendingFiles, AreNeitherReadNorRemoved)
{
    for (const QString& Name : GetParam().Names)
        Copy(New.filePath(QStringLiteral("T.DB")), Dir.filePath(Name));
    if (GetParam().Names.contains(QStringLiteral("marker-for-another-table"))) {
        QFile::remove(Dir.filePath(QStringLiteral("marker-for-another-table")));
        PxFormat::TPendingWrite W;
        W.Table = QStringLiteral("Altul.DB");
        W.DbTemp = QStringLiteral(".Altul.DB.~calvoro-1-ab.tmp");
        W.Mb = QStringLiteral("Altul.MB");
        W.MbTemp = QStringLiteral(".Altul.MB.~calvoro-1-cd.tmp");
        QFile F(Marker());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(PxFormat::CommitMarkerText(W));
    }
    QStringList Before = Files();
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("old")));
    EXPECT_EQ(Files(), Before);
    PxWriteTable(Path(), MemoTable(), Records(QStringLiteral("next")));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("next")));
    // A marker is our own file: the next memo write puts its own there.
    Before.removeOne(QStringLiteral(".tabel.px-commit"));
    EXPECT_EQ(Files(), Before);
}

INSTANTIATE_TEST_SUITE_P(
    InterruptedTableWrite, StrayPendingFiles,
    testing::Values(
        // the hidden names an earlier version wrote pending files under
        TStray{"OldPendingNames", {QStringLiteral(".tabel.db-new")}},
        // a look-alike of our temporary, with no marker naming it
        TStray{"TemporaryWithoutMarker", {QStringLiteral(".Tabel.DB.~calvoro-x-1.tmp")}},
        // a marker of ours, but for another table, with that table's files
        TStray{"MarkerOfAnotherTable",
               {QStringLiteral("marker-for-another-table"), QStringLiteral(".Altul.DB.~calvoro-1-ab.tmp")}}),
    [](const testing::TestParamInfo<TStray>& I) { return std::string(I.param.Label); });

} // namespace
