// Every kept input of the component fuzz target goes through the target's
// own check: refused with EReadError, or read, written, read back and
// written the same. In the sanitizer build a report ends the run.
#include "TFuzzedComponents.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList KeptInputs()
{
    QStringList Paths;
    const QDir Dir(QStringLiteral(CALVORO_TEST_DATA "/fuzz/components"));
    for (const QFileInfo& F : Dir.entryInfoList(QDir::Files, QDir::Name))
        Paths.append(F.absoluteFilePath());
    return Paths;
}

class ComponentFuzzInput : public testing::TestWithParam<QString> {};

TEST_P(ComponentFuzzInput, ReadsOrIsRefusedAndWritesBackStable)
{
    TFuzzedComponents::Register();
    QFile F(GetParam());
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(TFuzzedComponents::Check(F.readAll()).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Kept, ComponentFuzzInput, testing::ValuesIn(KeptInputs()),
                         [](const testing::TestParamInfo<QString>& I) {
                             QString N = QFileInfo(I.param).completeBaseName();
                             for (QChar& C : N)
                                 if (!C.isLetterOrNumber())
                                     C = QLatin1Char('_');
                             return N.toStdString();
                         });

} // namespace
