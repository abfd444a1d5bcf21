// A statement reads the tables of its database's folder only: a name that
// resolves outside it is refused before anything is opened.
#include "support/DbFixture.h"
#include "support/ExpectError.h"

#include "platform/components/Exception.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlConnection.h"

#include <QDir>
#include <QFile>

namespace {

// The folders: the database's, with links into the one beside it ("Afara"),
// which holds a table and its memo file.
class DataFolder : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        ASSERT_TRUE(FOutside.isValid());
        WritePx(Outside("Afara.DB"), {PxField("Cod", TPxFieldType::Long), PxField("Nota", TPxFieldType::Memo, 11)},
                {{7, QString(300, QLatin1Char('m'))}});
        ASSERT_TRUE(QFile::exists(Outside("Afara.MB")));
        ASSERT_TRUE(QFile::link(Outside("Afara.DB"), Data() + "/Legat.DB"));
        ASSERT_TRUE(QFile::link(FOutside.path(), Data() + "/Dosar"));
        // A table of the folder whose memo file is a link out.
        ASSERT_TRUE(QFile::copy(Outside("Afara.DB"), Data() + "/Nota.DB"));
        ASSERT_TRUE(QFile::link(Outside("Afara.MB"), Data() + "/Nota.MB"));
        // Links that stay inside are tables like any other.
        ASSERT_TRUE(QFile::link(Data() + "/Clienti.DB", Data() + "/Alias.DB"));
        ASSERT_TRUE(QDir(Data()).mkdir("Sub"));
        ASSERT_TRUE(QFile::link("../Facturi.DB", Data() + "/Sub/Inapoi.DB"));
    }
    QString Outside(const QString& AName) const { return FOutside.path() + "/" + AName; }
    // %A: the outside table's absolute path; %R: the same from the data
    // folder through ".."; %M: a file outside that is no table.
    QString Fill(QString AText) const
    {
        const QString Relative = QDir(Data()).relativeFilePath(Outside("Afara.DB"));
        return AText.replace("%A", Outside("Afara.DB")).replace("%R", Relative).replace("%M", Outside("Lipsa.DB"));
    }
    QTemporaryDir FOutside;
};

class TablesOutside : public DataFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(TablesOutside, AreRefusedBeforeAnythingIsOpened)
{
    auto Q = Query("CustomRepDB", {Fill(QString::fromUtf8(GetParam()))});
    EXPECT_ERROR(Q->Open(), EDatabaseError, "Statement not allowed: table outside the data folder");
    EXPECT_FALSE(Q->Active());
    EXPECT_EQ(FCustom->SqlConnection().LoadCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, TablesOutside,
    ::testing::Values("SELECT Cod FROM \"%A\"",                      // an absolute path
                      "SELECT Cod FROM '%R'",                        // up through ".."
                      "SELECT Cod FROM \"../Afara\"",                // ".." without the extension
                      "SELECT Cod FROM \"Sub/../../x/Afara.DB\"",    // ".." past a folder of its own
                      "SELECT Cod FROM \"%M\"",                      // a file outside that does not exist
                      "SELECT Cod FROM \"/etc/ld.so.conf\"",         // a file outside that is no table
                      "SELECT Cod FROM Legat",                       // a link to a table outside
                      "SELECT Cod FROM LEGAT.db",                    // the same, in another case
                      "SELECT Cod FROM \"Dosar/Afara.DB\"",          // through a linked folder
                      "SELECT Cod FROM Nota",                        // its memo file is a link out
                      "SELECT Nume FROM Clienti, \"%A\" A",          // second in a join, the first not opened
                      "SELECT \"%A\".Cod FROM Clienti",              // an absolute path as a qualifier
                      "SELECT \"%R\".Cod FROM Clienti",              // ".." as a qualifier
                      "SELECT \"Legat.DB\".Cod FROM Clienti",        // a link out as a qualifier
                      "SELECT Cod FROM Clienti WHERE Cod IN (SELECT Cod FROM \"%A\")")); // in a subquery

TEST_F(DataFolder, LinksThatStayInsideAreRead)
{
    auto Q = Query("CustomRepDB", {"SELECT A.Nume, I.Numar FROM Alias A, \"Sub/Inapoi.DB\" I "
                                   "WHERE A.Cod = I.CodClient AND I.Numar = 101"});
    Q->Open();
    EXPECT_EQ(Rows(*Q), QStringList{"Alfa Construct|101"});
}

} // namespace
