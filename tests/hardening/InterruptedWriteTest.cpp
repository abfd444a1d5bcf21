// The states a table write with a memo file can be stopped in, made by hand:
// before its renames the old pair is the table; between them the new .DB
// file waits beside the new .MB file, is read from there, and the next write
// finishes it. No pending file is left after a write.
#include "platform/db/paradox/TParadox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

class InterruptedTableWrite : public testing::Test {
protected:
    void SetUp() override
    {
        PxWriteTable(Path(), MemoTable(), Records(QStringLiteral("old")));
        PxWriteTable(New.filePath(QStringLiteral("T.DB")), MemoTable(), Records(QStringLiteral("new")));
    }
    QString Path() const { return Dir.filePath(QStringLiteral("Tabel.DB")); }
    QString PendingDb() const { return Dir.filePath(QStringLiteral(".tabel.db-new")); }
    QString PendingMb() const { return Dir.filePath(QStringLiteral(".tabel.mb-new")); }
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir Dir, New;
};

TEST_F(InterruptedTableWrite, BeforeTheRenamesTheOldTableStands)
{
    Copy(New.filePath(QStringLiteral("T.DB")), PendingDb());
    Copy(New.filePath(QStringLiteral("T.MB")), PendingMb());
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("old")));
    PxWriteTable(Path(), MemoTable(), Records(QStringLiteral("next")));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("next")));
    EXPECT_EQ(Files(), QStringList({QStringLiteral("Tabel.DB"), QStringLiteral("Tabel.MB")}));
}

TEST_F(InterruptedTableWrite, BetweenTheRenamesTheNewTableIsReadAndTheNextWriteFinishesIt)
{
    Copy(New.filePath(QStringLiteral("T.MB")), Dir.filePath(QStringLiteral("Tabel.MB")));
    Copy(New.filePath(QStringLiteral("T.DB")), PendingDb());
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("new")));
    // A write that fails on its values still finishes the interrupted one.
    EXPECT_ANY_THROW(PxWriteTable(Path(), MemoTable(), {{QStringLiteral("not a number"), QVariant()}}));
    EXPECT_EQ(Files(), QStringList({QStringLiteral("Tabel.DB"), QStringLiteral("Tabel.MB")}));
    EXPECT_EQ(TPxReader(Path()).ReadAll(), Records(QStringLiteral("new")));
}

} // namespace
