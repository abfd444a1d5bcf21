// Every kept fuzz input (tests/data/hardening/<target>/) and every seed goes
// through the same entry point as its fuzz target: each is read without a
// crash, and a statement never changes a table file.
#include "THardeningInputs.h"

#include "platform/db/TSqlConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TInput {
    QString Target;
    QString Path;
};

std::ostream& operator<<(std::ostream& S, const TInput& I) { return S << qPrintable(I.Path); }

// Runs while the tests are being registered, so a new input file becomes a test without a rebuild.
// Subfolders are not searched, and a folder that does not exist adds nothing.
QList<TInput> Inputs()
{
    QList<TInput> List;
    const QString Root = QStringLiteral(CALVORO_TEST_DATA "/hardening");
    for (const QString& Target : {QStringLiteral("paradox"), QStringLiteral("regfile"), QStringLiteral("sqldialect")})
        for (const QString& Sub : {Root + QLatin1Char('/') + Target, Root + QStringLiteral("/seeds/") + Target})
            for (const QFileInfo& F : QDir(Sub).entryInfoList(QDir::Files, QDir::Name))
                List.append({Target, F.absoluteFilePath()});
    return List;
}

QByteArray ReadAll(const QString& APath)
{
    QFile F(APath);
    // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed open the
    // test is marked failed but goes on with empty bytes.
    EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << qPrintable(APath);
    return F.readAll();
}

class ReplayTest : public testing::TestWithParam<TInput> {};

TEST_P(ReplayTest, InputIsReadWithoutFault)
{
    const TInput& I = GetParam();
    const QByteArray Bytes = ReadAll(I.Path);
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    if (I.Target == QLatin1String("paradox")) {
        THardeningInputs::ReadParadox(Bytes, Dir.path());
    } else if (I.Target == QLatin1String("regfile")) {
        THardeningInputs::ReadRegFile(Bytes);
    } else {
        THardeningInputs::MakeSqlTables(Dir.path());
        // Taken after the tables are made but before the connection opens, so a change made by
        // opening it counts as well as one made by a statement.
        const QByteArray Before = THardeningInputs::DirDigest(Dir.path());
        TSqlConnection Connection(Dir.path());
        THardeningInputs::RunSql(Bytes, Connection);
        EXPECT_EQ(THardeningInputs::DirDigest(Dir.path()), Before);
    }
}

INSTANTIATE_TEST_SUITE_P(Kept, ReplayTest, testing::ValuesIn(Inputs()), [](const testing::TestParamInfo<TInput>& I) {
    // Turns seeds/regfile/a-b.reg into seed_regfile_a_b_reg; the prefix keeps a seed apart from a
    // kept input of the same name. File names within one folder must differ in more than
    // punctuation, since GoogleTest refuses duplicate test names.
    QString N = I.param.Target + QLatin1Char('_') + QFileInfo(I.param.Path).fileName();
    if (I.param.Path.contains(QLatin1String("/seeds/")))
        N.prepend(QStringLiteral("seed_"));
    for (QChar& C : N)
        if (!C.isLetterOrNumber())
            C = QLatin1Char('_');
    return N.toStdString();
});

} // namespace
