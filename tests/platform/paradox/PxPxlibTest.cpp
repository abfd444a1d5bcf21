// Tables we write, plain and protected, read by another Paradox reader:
// pxlib (Debian pxlib-dev).
// pxlib is only a test peer here, never part of the product.
#include "PxTestUtil.h"

#include <QTemporaryDir>

extern "C" {
#include <paradox.h>
}

#include <gtest/gtest.h>

namespace {

class TPxlibDoc {
public:
    explicit TPxlibDoc(const QString& Path) : FDoc(PX_new())
    {
        FOpen = FDoc && PX_open_file(FDoc, Path.toLocal8Bit().constData()) == 0;
        if (FOpen)
            PX_set_targetencoding(FDoc, "UTF-8");
    }
    ~TPxlibDoc()
    {
        if (FDoc) {
            if (FOpen)
                PX_close(FDoc);
            PX_delete(FDoc);
        }
    }
    TPxlibDoc(const TPxlibDoc&) = delete;
    TPxlibDoc& operator=(const TPxlibDoc&) = delete;
    bool Open() const { return FOpen; }
    pxdoc_t* Doc() const { return FDoc; }

    // Values of one record as text, "NULL" for an empty one.
    QStringList Record(int RecNo) const
    {
        QStringList Out;
        pxval_t** Values = PX_retrieve_record(FDoc, RecNo);
        if (!Values)
            return Out;
        const int N = PX_get_num_fields(FDoc);
        for (int I = 0; I < N; ++I) {
            pxval_t* V = Values[I];
            if (V->isnull)
                Out << QStringLiteral("NULL");
            else
                switch (V->type) {
                case pxfAlpha:
                case pxfMemoBLOb:
                case pxfBCD:
                    Out << QString::fromUtf8(V->value.str.val, V->value.str.len);
                    break;
                case pxfCurrency:
                case pxfNumber:
                case pxfTimestamp:
                    Out << QString::number(V->value.dval, 'g', 15);
                    break;
                default:
                    Out << QString::number(V->value.lval);
                }
            if ((V->type == pxfAlpha || V->type == pxfMemoBLOb || V->type == pxfBCD) && !V->isnull)
                FDoc->free(FDoc, V->value.str.val);
            FDoc->free(FDoc, V);
        }
        FDoc->free(FDoc, Values);
        return Out;
    }

private:
    pxdoc_t* FDoc;
    bool FOpen = false;
};

// The file version, and the code of a protected table (0 for a plain one).
class PxPxlib : public ::testing::TestWithParam<std::tuple<int, quint32>> {};

TEST_P(PxPxlib, ReadsWhatWeWrite)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("Produse.DB"));
    TPxTableInfo Info = PxTable({PxField(QStringLiteral("Cod"), TPxFieldType::AutoInc),
                                       PxField(QStringLiteral("Denumire"), TPxFieldType::Alpha, 40),
                                       PxField(QStringLiteral("Stoc"), TPxFieldType::Short),
                                       PxField(QStringLiteral("Cantitate"), TPxFieldType::Long),
                                       PxField(QStringLiteral("Pret"), TPxFieldType::Money),
                                       PxField(QStringLiteral("TVA"), TPxFieldType::Number),
                                       PxField(QStringLiteral("Data"), TPxFieldType::Date),
                                       PxField(QStringLiteral("Ora"), TPxFieldType::Time),
                                       PxField(QStringLiteral("Activ"), TPxFieldType::Logical),
                                       PxField(QStringLiteral("Nota"), TPxFieldType::Memo, 60)},
                                      1);
    const auto [Version, Encryption] = GetParam();
    Info.FileVersion = Version;
    Info.Encryption = Encryption;
    QList<TPxRecord> Records;
    for (int I = 1; I <= 300; ++I)
        Records.append({I, QStringLiteral("Pâine şi ţuică %1").arg(I), -I, I * 1000, I * 2.5, 0.19, QDate(2024, 1, 1).addDays(I),
                        QTime(8, 0).addSecs(I), I % 3 == 0, QStringLiteral("nota scurta %1").arg(I)});
    Records.append({301, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    PxWriteTable(Path, Info, Records);

    EXPECT_EQ(TPxReader(Path).Info().FileVersion, Version);
    EXPECT_EQ(TPxReader(Path).ReadAll(), Records);

    TPxlibDoc Px(Path);
    ASSERT_TRUE(Px.Open());
    EXPECT_EQ(Px.Doc()->px_head->px_fileversion, Version);
    EXPECT_EQ(quint32(Px.Doc()->px_head->px_encryption), Encryption);
    EXPECT_EQ(PX_get_num_records(Px.Doc()), 301);
    ASSERT_EQ(PX_get_num_fields(Px.Doc()), 10);
    pxfield_t* Fields = PX_get_fields(Px.Doc());
    for (int I = 0; I < 10; ++I) {
        EXPECT_EQ(QString::fromLatin1(Fields[I].px_fname), Info.Fields[I].Name);
        EXPECT_EQ(int(uchar(Fields[I].px_ftype)), int(Info.Fields[I].Type));
    }
    EXPECT_EQ(Px.Doc()->px_head->px_primarykeyfields, 1);
    EXPECT_EQ(Px.Doc()->px_head->px_doscodepage, 1250);
    // dates as days since 1 January of year 1, times as milliseconds
    EXPECT_EQ(Px.Record(0), (QStringList{QStringLiteral("1"), QStringLiteral("Pâine şi ţuică 1"), QStringLiteral("-1"), QStringLiteral("1000"),
                                         QStringLiteral("2.5"), QStringLiteral("0.19"),
                                         QString::number(QDate(2024, 1, 2).toJulianDay() - 1721425),
                                         QString::number(QTime(8, 0, 1).msecsSinceStartOfDay()), QStringLiteral("0"),
                                         QStringLiteral("nota scurta 1")}));
    EXPECT_EQ(Px.Record(299).value(1), QStringLiteral("Pâine şi ţuică 300"));
    EXPECT_EQ(Px.Record(299).value(8), QStringLiteral("1"));
    // The empty fields come out as pxlib gives empty fields of the tables
    // in the corpus: null for alpha, short, logical and memo, -2147483648
    // for long integer, date and time, 0 for numbers.
    EXPECT_EQ(Px.Record(300), (QStringList{QStringLiteral("301"), QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("-2147483648"),
                                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("-2147483648"), QStringLiteral("-2147483648"),
                                           QStringLiteral("NULL"), QStringLiteral("NULL")}));
}

INSTANTIATE_TEST_SUITE_P(PxCodec, PxPxlib, ::testing::Combine(::testing::Values(40, 50, 70), ::testing::Values(0u, 0x0A25E09Au)),
                         [](const ::testing::TestParamInfo<std::tuple<int, quint32>>& I) {
                             return "Version" + std::to_string(std::get<0>(I.param)) + (std::get<1>(I.param) ? "Protected" : "");
                         });

} // namespace
