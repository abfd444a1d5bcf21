// calvoro catalogue, run as an administrator's script runs it, on a
// registry file of its own and the demo reports the build makes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Status stays -1 when the tool could not be started or did not finish in time, which none of the
// expected exit codes matches.
struct TRun {
    int Status = -1;
    QString Out, Err;
};

class CatalogueTool : public ::testing::Test {
protected:
    // Runs one catalogue command to its end and collects its exit code and both output streams.
    // The registry option goes after the caller's arguments, so each call in a test works on the
    // same temporary registry and sees what earlier calls left there.
    TRun Calvoro(QStringList AArgs)
    {
        AArgs << QStringLiteral("--registry") << Registry;
        QProcess P;
        P.start(QStringLiteral(CALVORO_BINARY_DIR "/bin/calvoro"), QStringList{QStringLiteral("catalogue")} + AArgs);
        TRun R;
        if (!P.waitForFinished(30000))
            return R;
        R.Status = P.exitCode();
        R.Out = QString::fromUtf8(P.readAllStandardOutput());
        R.Err = QString::fromUtf8(P.readAllStandardError());
        return R;
    }
    QString Demo(const char* AFile) const
    {
        return QDir(QStringLiteral(CALVORO_BINARY_DIR "/examples/reports")).absoluteFilePath(QLatin1String(AFile));
    }

    QTemporaryDir Dir;
    // Built from Dir, so it must stay declared after it: members are initialised in declaration
    // order.
    QString Registry = Dir.filePath(QStringLiteral("registry.reg"));
};

TEST_F(CatalogueTool, AddListRemove)
{
    const QString Clienti = Demo("Lista_Clienti.rpt");
    const QString Facturi = Demo("Facturi_Judet_Perioada.rpt");
    ASSERT_TRUE(QFile::exists(Clienti) && QFile::exists(Facturi));
    // Clienti is given twice, yet the list below shows it once.
    TRun R = Calvoro({QStringLiteral("add"), Clienti, Facturi, Clienti});
    EXPECT_EQ(R.Status, 0) << R.Err.toStdString();

    R = Calvoro({QStringLiteral("list")});
    EXPECT_EQ(R.Status, 0);
    // Each line is title, tab, path. Facturile comes before Lista although it was added second, so
    // the order is not that of adding.
    EXPECT_EQ(R.Out, QStringLiteral("Facturile clientilor unui judet intr-o perioada\t%1\nLista clientilor\t%2\n")
                         .arg(Facturi, Clienti));

    R = Calvoro({QStringLiteral("remove"), QStringLiteral("Lista clientilor")});
    EXPECT_EQ(R.Status, 0);
    // Removing takes the entry out of the catalogue and leaves the report file on disk.
    EXPECT_TRUE(QFile::exists(Clienti));
    R = Calvoro({QStringLiteral("list")});
    EXPECT_EQ(R.Out, QStringLiteral("Facturile clientilor unui judet intr-o perioada\t%1\n").arg(Facturi));
}

TEST_F(CatalogueTool, RefusalsExitOne)
{
    const QString NotADefinition = Dir.filePath(QStringLiteral("notes.txt"));
    QFile F(NotADefinition);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("notes\n");
    F.close();
    const struct {
        QStringList Args;
        QString Err;
    } Cases[] = {
        // a file without a report: skipped, the others added
        {{QStringLiteral("add"), NotADefinition, Demo("Lista_Clienti.rpt")},
         QStringLiteral("calvoro: %1: Raport Neautorizat!\n").arg(NotADefinition)},
        {{QStringLiteral("remove"), QStringLiteral("Nu exista")}, QStringLiteral("calvoro: no report named 'Nu exista' in the catalogue\n")},
        {{QStringLiteral("add")}, QStringLiteral("calvoro: catalogue: 'add' wants one or more files (see 'calvoro catalogue --help')\n")},
        {{QStringLiteral("sterge")}, QStringLiteral("calvoro: catalogue: unknown command 'sterge': say list, add or remove\n")},
    };
    // The cases share one registry, and the first one adds Lista_Clienti.rpt although it exits
    // with 1; the list after the loop relies on that.
    for (const auto& C : Cases) {
        const TRun R = Calvoro(C.Args);
        EXPECT_EQ(R.Status, 1) << C.Args.join(' ').toStdString();
        EXPECT_TRUE(R.Err.endsWith(C.Err)) << R.Err.toStdString();
    }
    EXPECT_EQ(Calvoro({QStringLiteral("list")}).Out,
              QStringLiteral("Lista clientilor\t%1\n").arg(Demo("Lista_Clienti.rpt")));
    EXPECT_EQ(QFile(NotADefinition).size(), 6); // left as it was
}

} // namespace
