// The records a query holds: every kind of value comes back as it was stored
// (type, null-ness, content), wherever its row is.
#include "platform/db/TQueryRows.h"

#include "support/QtPrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

void ExpectSame(const QVariant& AGot, const QVariant& AStored)
{
    ASSERT_EQ(AGot.typeId(), AStored.typeId());
    EXPECT_EQ(AGot.isValid(), AStored.isValid());
    EXPECT_EQ(AGot.isNull(), AStored.isNull());
    switch (AStored.typeId()) {
    case QMetaType::Double: {
        const double A = AGot.toDouble(), B = AStored.toDouble();
        EXPECT_EQ(std::memcmp(&A, &B, sizeof(double)), 0) << A << " " << B;
        break;
    }
    case QMetaType::QString:
        EXPECT_EQ(AGot.toString().isNull(), AStored.toString().isNull());
        EXPECT_EQ(AGot.toString(), AStored.toString());
        break;
    case QMetaType::QByteArray:
        EXPECT_EQ(AGot.toByteArray().isNull(), AStored.toByteArray().isNull());
        EXPECT_EQ(AGot.toByteArray(), AStored.toByteArray());
        break;
    default:
        EXPECT_EQ(AGot, AStored);
    }
}

class StoredValues : public ::testing::TestWithParam<QVariant> {};

TEST_P(StoredValues, ComeBackAsTheyWere)
{
    // The value between two others, so that reading it steps past a value
    // and the one after it starts where it ends.
    const std::vector<QVariant> Row{QVariant(7), GetParam(), QVariant(QStringLiteral("după"))};
    TQueryRows Rows;
    Rows.AddRow(Row.data(), 3, 16);
    ASSERT_EQ(Rows.Count(), 1);
    for (int C = 0; C < 3; ++C)
        ExpectSame(Rows.Value(0, C), Row[size_t(C)]);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, StoredValues,
    ::testing::Values(QVariant(),                                     // null
                      QVariant(QMetaType::fromType<int>()),           // a typed null
                      QVariant(false), QVariant(true),
                      QVariant(0), QVariant(INT_MIN), QVariant(INT_MAX),
                      QVariant(qint64(1) << 40), QVariant(qint64(-1)), // 64-bit, also one that would fit in 32
                      QVariant(1234.56), QVariant(-0.0), QVariant(std::nan("")),
                      QVariant(QDate(2024, 2, 29)), QVariant(QDate(1, 1, 1)),
                      QVariant(QDate()),                              // an invalid date
                      QVariant(QTime(0, 0)), QVariant(QTime(23, 59, 59, 999)), QVariant(QTime()),
                      QVariant(QDateTime(QDate(2020, 5, 1), QTime(8, 30))),
                      QVariant(QString()),                            // a null text
                      QVariant(QString(QLatin1String(""))),           // an empty one
                      QVariant(QStringLiteral("SC Ardeleana Construcții SRL")),
                      QVariant(QStringLiteral("emoji \U0001F600 pair")),
                      QVariant(QString(QChar(0xD800)) + QStringLiteral("lone")), // a lone surrogate
                      QVariant(QString(QLatin1String("a\0b", 3))),              // an embedded NUL
                      QVariant(QString(200, QChar(0x0219))),                    // a length past one byte
                      QVariant(QString(5000, QLatin1Char('x'))),                // a long text
                      QVariant(QByteArray()), QVariant(QByteArray("")),
                      QVariant(QByteArray("\0\1\2", 3)), QVariant(QByteArray(9000, '\xFF')),
                      QVariant(QStringList{QStringLiteral("other kind")})));

// Rows in blocks of both makings, read in order, backwards and at random.
TEST(QueryRows, GiveEveryRowFromItsBlock)
{
    constexpr int Columns = 3;
    const auto RowOf = [](int I) {
        return std::vector<QVariant>{QVariant(I), I % 3 ? QVariant(QStringLiteral("Rând %1").arg(I)) : QVariant(),
                                     QVariant(QDate(2020, 1, 1).addDays(I))};
    };
    TQueryRows Rows;
    int Made = 0;
    // One by one, 100 to a block.
    for (; Made < 250; ++Made)
        Rows.AddRow(RowOf(Made).data(), Columns, 100);
    // A batch of 5000 rows, cut into blocks.
    std::vector<QVariant> Batch;
    for (int I = 0; I < 5000; ++I, ++Made)
        for (const QVariant& V : RowOf(Made))
            Batch.push_back(V);
    std::vector<TQueryRows::TBlock> Blocks;
    TQueryRows::MakeBlocks(Batch, Columns, Blocks);
    EXPECT_GT(Blocks.size(), size_t(1));
    for (TQueryRows::TBlock& B : Blocks)
        Rows.Append(std::move(B));
    ASSERT_EQ(Rows.Count(), Made);

    std::vector<int> Order;
    for (int I = 0; I < Made; ++I)
        Order.push_back(I);
    for (int I = Made - 1; I >= 0; --I)
        Order.push_back(I);
    for (int I = 0; I < 2000; ++I)
        Order.push_back(int((quint64(I) * 2654435761u) % quint64(Made)));
    for (const int I : Order) {
        const std::vector<QVariant> Want = RowOf(I);
        for (int C = 0; C < Columns; ++C)
            ASSERT_EQ(Rows.Value(I, C), Want[size_t(C)]) << "row " << I << " column " << C;
    }
    Rows.Clear();
    EXPECT_EQ(Rows.Count(), 0);
}

// A column whose texts repeat hands each back as it was, also beside texts
// of the same length that share their first and last bytes, and texts of
// the other kind whose bytes are the same.
TEST(QueryRows, RepeatedTextsComeBackAsTheyWere)
{
    const QList<QVariant> Texts = {
        QVariant(QStringLiteral("Cluj")),
        QVariant(QStringLiteral("Bucuresti, strada Alba nr. 1")),
        QVariant(QStringLiteral("Bucuresti, strada Olt_ nr. 1")),
        QVariant(QString(QChar(0x0219))),              // ș: UTF-16 bytes 19 02
        QVariant(QString(QLatin1String("\x19\x02", 2))), // the same two bytes as Latin-1
        QVariant(QString::fromUtf8("Iaşi")),
        QVariant(QStringLiteral("Iasi")),
        QVariant(QString(QLatin1String(""))),
        QVariant(QString()),
        QVariant(QStringLiteral("Cluj ")),
    };
    TQueryRows Rows;
    constexpr int Count = 500;
    for (int I = 0; I < Count; ++I) {
        const std::vector<QVariant> Row{Texts[(I * 7) % Texts.size()], Texts[I % Texts.size()], QVariant(I)};
        Rows.AddRow(Row.data(), 3, 64);
    }
    for (int Pass = 0; Pass < 2; ++Pass)
        for (int K = 0; K < Count; ++K) {
            const int I = Pass == 0 ? K : int((quint64(K) * 2654435761u) % Count);
            ExpectSame(Rows.Value(I, 0), Texts[(I * 7) % Texts.size()]);
            ExpectSame(Rows.Value(I, 1), Texts[I % Texts.size()]);
        }
}

} // namespace
