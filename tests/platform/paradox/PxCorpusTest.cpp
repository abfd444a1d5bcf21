// Tables written by other programs, checked against what pxlib printed for
// them (the .pxdump.txt beside each table). Where pxlib is known to be wrong
// the dump is not followed: it reads an empty long integer, time or date as
// -2147483648 (or a date of year 0 or -1), an empty number as 0, a formatted
// memo as its raw bytes, BCD digits beyond the significant ones as they are,
// and it reads the records in the order of the blocks in the file where we
// follow the block chain (the two agree on every table here). Protected
// tables read like the others: their code is in the header.
#include "PxTestUtil.h"

#include "platform/components/Exception.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

QString PxCorpusDir()
{
    for (const QString& D : {QStringLiteral(CALVORO_SOURCE_DIR "/../shared/corpus/paradox"), QStringLiteral("/work/shared/corpus/paradox")})
        if (QDir(D).exists())
            return D;
    return QString();
}

namespace {

struct TDump {
    QMap<QString, QString> Meta;
    QStringList FieldNames;
    QList<int> FieldCodes;
    QList<QMap<QString, QString>> Records;
};

// The last section of a dump: the one with the blob file, where a build of
// pxlib crashed on it in the first.
TDump ParseDump(const QString& Path)
{
    TDump D;
    QString Text = QString::fromUtf8(ReadBytes(Path));
    Text = Text.mid(Text.lastIndexOf(QStringLiteral("## reader")));
    QMap<QString, QString>* Current = nullptr;
    for (const QString& Line : Text.split(QLatin1Char('\n'))) {
        if (Line.startsWith(QLatin1String("# record "))) {
            D.Records.append(QMap<QString, QString>());
            Current = &D.Records.last();
        } else if (Line.startsWith(QLatin1String("field "))) {
            const QStringList Parts = Line.split(QLatin1Char('\t'));
            if (Parts.size() >= 4) {
                D.FieldNames << Parts[1];
                D.FieldCodes << Parts[3].toInt(nullptr, 16);
            }
        } else if (Current && !Line.startsWith(QLatin1Char('#')) && Line.contains(QLatin1String(" = "))) {
            const qsizetype At = Line.indexOf(QLatin1String(" = "));
            Current->insert(Line.left(At), Line.mid(At + 3));
        } else if (!Current && Line.contains(QLatin1String(": "))) {
            const qsizetype At = Line.indexOf(QLatin1String(": "));
            if (!D.Meta.contains(Line.left(At)))
                D.Meta.insert(Line.left(At), Line.mid(At + 2));
        }
    }
    return D;
}

// Whether our value agrees with pxlib's text for it, but for pxlib's faults.
bool Agrees(const QVariant& Ours, TPxFieldType Type, const QString& Dump, QString& Why)
{
    static const QRegularExpression RawDate(QStringLiteral("^(-?\\d+-\\d\\d-\\d\\d) \\(raw (-?\\d+)\\)$"));
    static const QRegularExpression RawTime(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d) \\(raw (-?\\d+) ms\\)$"));
    static const QRegularExpression Blob(QStringLiteral("^([0-9a-f]*)(\\.\\.\\.)? ?\\((\\d+) bytes\\)$"));
    Why = QStringLiteral("ours %1, pxlib %2").arg(Ours.toString(), Dump);
    if (Dump == QLatin1String("NULL"))
        return Ours.isNull();
    if (Dump == QLatin1String("-2147483648") || Dump.contains(QLatin1String("(raw -2147483648"))
        || Dump.startsWith(QLatin1String("-001-12-31")))
        return Ours.isNull(); // pxlib's reading of an empty field
    switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Memo: {
        if (!Dump.startsWith(QLatin1Char('"')))
            return false;
        const qsizetype Cut = Dump.lastIndexOf(QLatin1String("\"..."));
        QString Text = Dump.mid(1, (Cut > 0 ? Cut : Dump.size() - 1) - 1);
        Text.replace(QLatin1String("\\r"), QLatin1String("\r")).replace(QLatin1String("\\n"), QLatin1String("\n"))
            .replace(QLatin1String("\\t"), QLatin1String("\t")).replace(QLatin1String("\\\""), QLatin1String("\""));
        if (Text.contains(QChar(0xFFFD)))
            return true; // pxlib printed bytes its conversion could not take
        if (Text.isEmpty())
            return Ours.isNull();
        return Cut > 0 ? Ours.toString().startsWith(Text) : Ours.toString() == Text;
    }
    case TPxFieldType::Date: {
        const auto M = RawDate.match(Dump);
        return M.hasMatch() && Ours.toDate().toString(Qt::ISODate) == M.captured(1);
    }
    case TPxFieldType::Time: {
        const auto M = RawTime.match(Dump);
        return M.hasMatch() && Ours.toTime().msecsSinceStartOfDay() == M.captured(2).toInt();
    }
    case TPxFieldType::Timestamp:
        return Ours.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) == Dump.left(19);
    case TPxFieldType::Logical:
        return Ours.toBool() == (Dump == QLatin1String("true"));
    case TPxFieldType::Money:
    case TPxFieldType::Number:
        if (Ours.isNull())
            return Dump == QLatin1String("0"); // pxlib prints an empty number as 0
        return qAbs(Ours.toDouble() - Dump.toDouble()) <= 1e-9 * qMax(1.0, qAbs(Dump.toDouble()));
    case TPxFieldType::Bcd: {
        QString Digits = Dump.mid(1, Dump.size() - 2);
        // pxlib copies non-decimal nibbles as characters; the value ends before them
        const qsizetype Bad = Digits.indexOf(QRegularExpression(QStringLiteral("[^-0-9.]")));
        if (Bad >= 0)
            Digits.truncate(Bad);
        return qAbs(Ours.toDouble() - Digits.toDouble()) <= 1e-9 * qMax(1.0, qAbs(Digits.toDouble()));
    }
    case TPxFieldType::FmtMemo:
        return true; // pxlib gives the raw structure, we give its text
    case TPxFieldType::Blob:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
    case TPxFieldType::Bytes: {
        const auto M = Blob.match(Dump);
        const QByteArray Hex = Ours.toByteArray().toHex();
        return M.hasMatch() && Hex.startsWith(M.captured(1).toLatin1()) && Ours.toByteArray().size() == M.captured(3).toInt();
    }
    default:
        return Ours.toString() == Dump;
    }
}

TEST(PxCorpus, EveryTableReadsAsPxlibDumpedIt)
{
    const QString Corpus = PxCorpusDir();
    if (Corpus.isEmpty())
        GTEST_SKIP() << "the corpus of Paradox tables is not on this machine";
    int Tables = 0;
    int Encrypted = 0;
    QDirIterator It(Corpus, {QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString DumpPath = Path + QStringLiteral(".pxdump.txt");
        if (!QFile::exists(DumpPath))
            continue;
        SCOPED_TRACE(Path.toStdString());
        ++Tables;
        const TDump Dump = ParseDump(DumpPath);
        TPxReader Reader(Path);
        const TPxTableInfo& Info = Reader.Info();
        EXPECT_EQ(QStringLiteral("0x%1").arg(Info.Encryption, 8, 16, QLatin1Char('0')),
                  Dump.Meta.value(QStringLiteral("encryption")));
        if (Info.Encryption != 0)
            ++Encrypted;
        EXPECT_EQ(QString::number(Info.FileVersion / 10) + QLatin1Char('.') + QString::number(Info.FileVersion % 10),
                  Dump.Meta.value(QStringLiteral("file version")));
        EXPECT_EQ(Info.RecordCount, Dump.Meta.value(QStringLiteral("records")).toLongLong());
        EXPECT_EQ(Info.RecordSize, Dump.Meta.value(QStringLiteral("record size")).toInt());
        ASSERT_EQ(Info.Fields.size(), Dump.FieldNames.size());
        for (int I = 0; I < Info.Fields.size(); ++I) {
            if (!Dump.FieldNames[I].contains(QChar(0xFFFD))) {
                EXPECT_EQ(Info.Fields[I].Name, Dump.FieldNames[I]);
            }
            EXPECT_EQ(int(Info.Fields[I].Type), Dump.FieldCodes[I]);
        }
        const QList<TPxRecord> Records = Reader.ReadAll();
        ASSERT_EQ(Records.size(), Info.RecordCount);
        for (int R = 0; R < Dump.Records.size() && R < Records.size(); ++R) {
            for (int F = 0; F < Info.Fields.size(); ++F) {
                const QString Name = Info.Fields[F].Name;
                if (!Dump.Records[R].contains(Name))
                    continue;
                QString Why;
                EXPECT_TRUE(Agrees(Records[R][F], Info.Fields[F].Type, Dump.Records[R].value(Name), Why))
                    << "record " << R << " field " << Name.toStdString() << ": " << Why.toStdString();
            }
        }
    }
    EXPECT_GE(Tables, 60);
    EXPECT_EQ(Encrypted, 3);
}

// Spot checks where the dump alone does not settle the value.
TEST(PxCorpus, ValuesCheckedAgainstTheBytes)
{
    const QString Corpus = PxCorpusDir();
    if (Corpus.isEmpty())
        GTEST_SKIP() << "the corpus of Paradox tables is not on this machine";
    const QString Fields = Corpus + QStringLiteral("/leonhad__paradoxdriver/src__test__resources__fields/");
    {
        // 32 decimals; the digits after 0.12299999999999999800 are not decimal
        TPxReader Bcd(Fields + QStringLiteral("bcd.db"));
        const QList<TPxRecord> R = Bcd.ReadAll();
        ASSERT_EQ(R.size(), 3);
        EXPECT_DOUBLE_EQ(R[0][0].toDouble(), 1.23);
        EXPECT_DOUBLE_EQ(R[1][0].toDouble(), -1.23);
        EXPECT_DOUBLE_EQ(R[0][2].toDouble(), 0.123);
        EXPECT_DOUBLE_EQ(R[1][2].toDouble(), -0.123);
        EXPECT_TRUE(R[2][1].isNull());
    }
    {
        // the text inside the formatted memo's style structure
        TPxReader Fmemo(Fields + QStringLiteral("fmemo.db"));
        EXPECT_EQ(Fmemo.ReadAll().value(0).value(1).toString(), QStringLiteral("123"));
    }
    {
        // the graphic's 8-byte prefix is not part of the picture
        TPxReader Graphic(Fields + QStringLiteral("graphic.db"));
        EXPECT_TRUE(Graphic.ReadAll().value(0).value(1).toByteArray().startsWith("BM"));
    }
    {
        // a protected table's records past the three its first dump shows,
        // and the whole of the memos the dump cuts short
        const QString Protected = Corpus + QStringLiteral("/leonhad__paradoxdriver/src__test__resources__encrypt/");
        const QList<TPxRecord> R = TPxReader(Protected + QStringLiteral("encrypted.db")).ReadAll();
        ASSERT_EQ(R.size(), 4);
        EXPECT_EQ(R[3], (TPxRecord{4, QStringLiteral("Last one")}));
        const QList<TPxRecord> Memo = TPxReader(Protected + QStringLiteral("encryptedmemo.db")).ReadAll();
        ASSERT_EQ(Memo.size(), 2);
        EXPECT_EQ(Memo[0][0].toString().toUtf8().size(), 55855);
        EXPECT_EQ(Memo[1][0].toString().toUtf8().size(), 494832);
    }
    {
        // an empty money field of a 3.0 table is empty, not 0
        TPxReader Amount(Corpus + QStringLiteral("/leonhad__paradoxdriver/src__test__resources__mtdemo/AMOUNT.DB"));
        const QList<TPxRecord> R = Amount.ReadAll();
        EXPECT_TRUE(R.value(2).value(6).isNull());
        EXPECT_EQ(R.value(0).value(7), QVariant(0.0));
    }
}

} // namespace
