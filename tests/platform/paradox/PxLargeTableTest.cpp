// A table too large to be read at once is read a few blocks at a time: its
// records come back as written wherever they are asked for, plain or
// protected, and a file changed while it is read is reported, never read
// in part.
#include "PxTestUtil.h"

#include "platform/components/Exception.h"

#include "support/ExpectError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

constexpr int Count = 20000; // of about 260 bytes each: past what is read at once

TPxTableInfo LargeTable(quint32 Encryption)
{
    TPxTableInfo Info = PxTable({PxField(QStringLiteral("Nr"), TPxFieldType::Long),
                                 PxField(QStringLiteral("Nume"), TPxFieldType::Alpha, 255)},
                                1);
    Info.FileVersion = 70;
    Info.Encryption = Encryption;
    return Info;
}

QList<TPxRecord> LargeRecords()
{
    QList<TPxRecord> Records;
    for (int I = 1; I <= Count; ++I)
        Records.append({I, QStringLiteral("Client %1, Braşov").arg(I)});
    return Records;
}

class PxLargeTable : public ::testing::TestWithParam<quint32> {
protected:
    void SetUp() override
    {
        FPath = FDir.filePath(QStringLiteral("Mare.DB"));
        PxWriteTable(FPath, LargeTable(GetParam()), LargeRecords());
        ASSERT_GT(QFileInfo(FPath).size(), qint64(4) << 20);
    }
    QTemporaryDir FDir;
    QString FPath;
};

TEST_P(PxLargeTable, GivesEveryRecordWhereverAskedFor)
{
    TPxReader Reader(FPath);
    EXPECT_EQ(Reader.ReadAll(), LargeRecords());
    const TPxRecords Records = Reader.RecordViews();
    ASSERT_EQ(Records.size(), size_t(Count));
    const auto Expect = [&](size_t Row) {
        const TPxRecordView V = Records[Row];
        ASSERT_EQ(V.AsInt(0), int(Row) + 1);
        ASSERT_EQ(V.AsString(1), QStringLiteral("Client %1, Braşov").arg(Row + 1));
    };
    // Backwards, and two places far apart in turns (two statements reading
    // one table), then at random.
    for (size_t Row = Count; Row-- > 0;)
        Expect(Row);
    for (size_t Row = 0; Row < Count / 2; ++Row) {
        Expect(Row);
        Expect(Count - 1 - Row);
    }
    for (size_t I = 0; I < 3000; ++I)
        Expect(size_t((quint64(I) * 2654435761u) % Count));
}

// A way of changing the file once the reader has opened it.
struct TChange {
    const char* Label;
    std::function<void(const QString& APath)> Apply;
};

void PrintTo(const TChange& C, std::ostream* Os) { *Os << C.Label; }

// Changes a byte near the end (in a block read late) and sets the time.
void ChangeByte(const QString& APath, int AOffsetFromEnd, bool KeepTime)
{
    const QByteArray Name = QFile::encodeName(APath);
    struct stat Before;
    ASSERT_EQ(::stat(Name.constData(), &Before), 0);
    {
        QFile F(APath);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        const qint64 At = F.size() - AOffsetFromEnd;
        ASSERT_TRUE(F.seek(At));
        const char Old = F.read(1).at(0);
        ASSERT_TRUE(F.seek(At));
        ASSERT_EQ(F.write(QByteArray(1, char(Old ^ 0x5A))), 1);
    }
    struct timespec Times[2] = {Before.st_atim, Before.st_mtim};
    if (!KeepTime)
        Times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, Name.constData(), Times, 0), 0);
}

const TChange Changes[] = {
    {"CutShort", [](const QString& P) { ASSERT_TRUE(QFile::resize(P, 4096)); }},
    // A record's byte, the time telling.
    {"RecordRewritten", [](const QString& P) { ChangeByte(P, 100, false); }},
    // A block's record count, the time kept: the block's header tells.
    {"BlockHeaderRewrittenInTheSameTime", [](const QString& P) { ChangeByte(P, 4096 - 4, true); }},
};

class PxChangedLargeTable : public ::testing::TestWithParam<TChange> {};

TEST_P(PxChangedLargeTable, IsReportedWhereItIsReadNext)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Mare.DB"));
    PxWriteTable(Path, LargeTable(0), LargeRecords());
    TPxReader Reader(Path);
    const TPxRecords Records = Reader.RecordViews();
    EXPECT_EQ(Records[0].AsInt(0), 1);
    GetParam().Apply(Path);
    EXPECT_ERROR(Records[Count - 1], EDatabaseError, QDir::toNativeSeparators(Path) + " changed while it was read");
}

INSTANTIATE_TEST_SUITE_P(PxCodec, PxLargeTable, ::testing::Values(0u, 0x0A25E09Au),
                         [](const ::testing::TestParamInfo<quint32>& I) { return I.param ? "Protected" : "Plain"; });
INSTANTIATE_TEST_SUITE_P(PxCodec, PxChangedLargeTable, ::testing::ValuesIn(Changes),
                         [](const ::testing::TestParamInfo<TChange>& I) { return std::string(I.param.Label); });

} // namespace
