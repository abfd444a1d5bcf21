// Real form files of the earlier platform: each reads, and writes back as it
// was but for line ends (ours are CR LF), float digits, and the # codes the
// earlier writer used for letters the code page holds (we write the letter).
#include "platform/components/Exception.h"
#include "platform/components/TTextForm.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString CorpusDir()
{
    for (const QString& D : {QStringLiteral(CALVORO_SOURCE_DIR "/../shared/corpus/dfm"), QStringLiteral("/work/shared/corpus/dfm")})
        if (QDir(D).exists())
            return D;
    return QString();
}

QStringList CorpusForms()
{
    QStringList Files;
    const QString Dir = CorpusDir();
    if (Dir.isEmpty())
        return Files;
    QDir Root(Dir);
    for (const QString& Sub : Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& F : QDir(Root.filePath(Sub)).entryList({QStringLiteral("*.dfm")}, QDir::Files))
            Files.append(Root.filePath(Sub + QLatin1Char('/') + F));
    return Files;
}

QByteArray WithoutCr(QByteArray B) { return B.replace("\r", ""); }

TEST(TextFormCorpus, RealFormsWriteBackAsTheyWere)
{
    const QStringList Files = CorpusForms();
    if (Files.isEmpty())
        GTEST_SKIP() << "the corpus of real form files is not present";
    for (const QString& Path : Files) {
        SCOPED_TRACE(Path.toStdString());
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Original = F.readAll();
        TStreamObject Tree;
        try {
            Tree = TTextForm::Read(Original);
        } catch (const Exception& E) {
            FAIL() << E.what();
        }
        const QByteArray Written = TTextForm::Write(Tree);
        // Written text reads back to the same tree and is stable.
        EXPECT_TRUE(TTextForm::Read(Written) == Tree);
        EXPECT_EQ(TTextForm::Write(TTextForm::Read(Written)), Written);
        const QList<QByteArray> A = WithoutCr(Original).split('\n');
        const QList<QByteArray> B = WithoutCr(Written).split('\n');
        ASSERT_EQ(A.size(), B.size());
        for (qsizetype I = 0; I < A.size(); ++I) {
            if (A[I] == B[I])
                continue;
            // A differing line must still hold the same value.
            const QByteArray Line = "object X: T\r\n" + A[I].trimmed() + "\r\nend\r\n";
            const QByteArray Ours = "object X: T\r\n" + B[I].trimmed() + "\r\nend\r\n";
            EXPECT_TRUE(TTextForm::Read(Line) == TTextForm::Read(Ours)) << A[I].constData() << "\n" << B[I].constData();
        }
    }
}

} // namespace
