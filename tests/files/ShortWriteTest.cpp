// Every writer of the add-on under a full disk: the write fails with an
// error and the older file stays as it was. A process file size limit makes
// the disk "full" for whoever runs the test (root included).
#include "platform/components/Exception.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/registry/TRegistry.h"
#include "platform/report/TQRPageFile.h"
#include "platform/reportout/TQRPainter.h"
#include "platform/reportout/TQRPdfWriter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "support/TFileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

TQRPage BusyPage()
{
    TQRPage Page;
    for (int I = 0; I < 400; ++I) {
        TQRPageText T;
        T.Left = 100 + (I % 5) * 300;
        T.Top = 100 + (I / 5) * 30;
        T.Width = 280;
        T.Height = 30;
        T.Text = QStringLiteral("Celula %1 — ăâîșț").arg(I);
        Page.AddText(T);
        Page.AddLine({T.Left, T.Top, T.Left + 280, T.Top, TPen(), 1});
    }
    return Page;
}

struct TWriterCase {
    const char* Name;
    const char* File;
    std::function<void(const QString& Path)> Write;
};

const TWriterCase WriterCases[] = {
    {"ParadoxTable", "T.DB",
     [](const QString& Path) {
         TPxTableInfo Info;
         Info.Fields = {{QStringLiteral("Nume"), TPxFieldType::Alpha, 60}};
         QList<TPxRecord> Records;
         for (int I = 0; I < 40; ++I)
             Records.append(TPxRecord{QStringLiteral("Client %1").arg(I)});
         PxWriteTable(Path, Info, Records);
     }},
    {"Registry", "registry.reg",
     [](const QString& Path) {
         TRegistry Reg(Path);
         ASSERT_TRUE(Reg.OpenKey(QStringLiteral("SOFTWARE\\Calvoro"), true));
         for (int I = 0; I < 40; ++I)
             Reg.WriteString(QStringLiteral("Valoare%1").arg(I), QString(40, QLatin1Char('x')));
         Reg.CloseKey();
     }},
    {"PageFile", "report.qrp",
     [](const QString& Path) { TQRPageFile::Save(Path, {BusyPage()}); }},
    {"Pdf", "report.pdf",
     [](const QString& Path) {
         TQRPdfWriter Pdf(Path);
         for (int I = 0; I < 1; ++I)
             Pdf.AddPage(BusyPage());
         Pdf.Finish();
     }},
    {"Png", "page.png", [](const QString& Path) { TQRPainter::SavePng(BusyPage(), Path, 150); }},
};

class ShortWrite : public ::testing::TestWithParam<TWriterCase> {
protected:
    static void SetUpTestSuite()
    {
        static int Argc = 1;
        static char Name[] = "test_files";
        static char* Argv[] = {Name, nullptr};
        if (!qApp)
            new QApplication(Argc, Argv); // painting needs fonts; kept for the process
    }
};

TEST_P(ShortWrite, FailsAndLeavesTheOlderFileWhole)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QString::fromLatin1(GetParam().File));
    const QByteArray Old("the older file\r\n");
    {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Old);
    }
    bool Raised = false;
    try {
        // Most of these files are smaller than a write buffer: the cut comes at
        // the last flush, where a buffered writer loses it.
        TFileSizeLimit Limit(1024);
        GetParam().Write(Path);
    } catch (const Exception&) {
        Raised = true;
    }
    EXPECT_TRUE(Raised) << "a write cut short by the full disk was reported as success";
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Writers, ShortWrite, ::testing::ValuesIn(WriterCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
