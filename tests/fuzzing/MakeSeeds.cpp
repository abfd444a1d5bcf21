// Writes the fuzz seeds of the Paradox target into a folder: small tables of
// every written file version, keyed and not, with memos kept in the record
// and in the .MB file, plain and password-protected, each as one input (.DB,
// separator, .MB).
//   fuzz_make_seeds DIR
#include "THardeningInputs.h"

#include "platform/db/paradox/TParadox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Tables are described in main, written by PxWriteTable into a temporary folder, and joined by
// Seed into single input files in the output folder. One TPxTableInfo often serves several seeds
// with a few members changed in between, so the order of assignments and Seed calls decides what
// each seed contains.
QByteArray ReadFile(const QString& APath)
{
    QFile F(APath);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void Seed(const QString& AOut, const QString& AName, const TPxTableInfo& AInfo, const QList<TPxRecord>& ARecords)
{
    QTemporaryDir Tmp;
    const QString Db = Tmp.filePath(QStringLiteral("t.DB"));
    PxWriteTable(Db, AInfo, ARecords);
    QByteArray Input = ReadFile(Db);
    const QString Mb = Tmp.filePath(QStringLiteral("t.MB"));
    // The separator goes in only when the writer produced a memo file; otherwise the input is the
    // bare .DB.
    if (QFile::exists(Mb))
        Input += THardeningInputs::MemoSeparator + ReadFile(Mb);
    QFile F(AOut + QLatin1Char('/') + AName);
    F.open(QIODevice::WriteOnly);
    F.write(Input);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
        return 2;
    }
    const QString Out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(Out);
    TPxTableInfo All;
    All.Fields = {{QStringLiteral("A"), TPxFieldType::Alpha, 8},     {QStringLiteral("D"), TPxFieldType::Date, 4},
                  {QStringLiteral("S"), TPxFieldType::Short, 2},     {QStringLiteral("I"), TPxFieldType::Long, 4},
                  {QStringLiteral("M"), TPxFieldType::Money, 8},     {QStringLiteral("N"), TPxFieldType::Number, 8},
                  {QStringLiteral("L"), TPxFieldType::Logical, 1},   {QStringLiteral("T"), TPxFieldType::Time, 4},
                  {QStringLiteral("TS"), TPxFieldType::Timestamp, 8}, {QStringLiteral("Y"), TPxFieldType::Bytes, 4},
                  {QStringLiteral("B"), TPxFieldType::Bcd, 2}};
    // Values stand in the order of All.Fields. The second record is null in all eleven fields,
    // next to one that fills them all.
    const QList<TPxRecord> AllRecords = {
        {QStringLiteral("ab"), QDate(2024, 2, 29), 7, -5, 1.25, 3.5, true, QTime(10, 11, 12),
         QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3)), QByteArray("\x01\x02", 2), 12.34},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant()}};
    // Gives two seeds, types-v50 and types-v70; version 40 is passed over for this set of fields.
    for (int Version : {40, 50, 70}) {
        TPxTableInfo I = All;
        I.FileVersion = Version;
        if (Version >= 50)
            Seed(Out, QStringLiteral("types-v%1").arg(Version), I, AllRecords);
    }
    // A copy, so that All itself stays unencrypted.
    TPxTableInfo Protected = All;
    Protected.Encryption = 0x12345678u;
    Seed(Out, QStringLiteral("types-v70-protected"), Protected, AllRecords);
    TPxTableInfo Memo;
    Memo.FileVersion = 40;
    Memo.Fields = {{QStringLiteral("K"), TPxFieldType::Long, 4},
                   {QStringLiteral("M"), TPxFieldType::Memo, 15},
                   {QStringLiteral("F"), TPxFieldType::FmtMemo, 12},
                   {QStringLiteral("G"), TPxFieldType::Graphic, 10},
                   {QStringLiteral("O"), TPxFieldType::Blob, 10}};
    Memo.KeyFieldCount = 1;
    // The second record forces data out of the record: 600 characters cannot fit a 15-byte field,
    // nor 5000 bytes a 10-byte one. The third has nothing but its key.
    Seed(Out, QStringLiteral("memo-v40"), Memo,
         {{1, QStringLiteral("short"), QStringLiteral("fmt"), QByteArray("GIF89a"), QByteArray(300, 'x')},
          {2, QString(600, QLatin1Char('m')), QString(70, QLatin1Char('f')), QVariant(), QByteArray(5000, 'y')},
          {3, QVariant(), QVariant(), QVariant(), QVariant()}});
    const QList<TPxRecord> MemoRecords = {
        {1, QStringLiteral("short"), QStringLiteral("fmt"), QByteArray("GIF89a"), QByteArray(300, 'x')},
        {2, QString(600, QLatin1Char('m')), QString(70, QLatin1Char('f')), QVariant(), QByteArray(5000, 'y')},
        {3, QVariant(), QVariant(), QVariant(), QVariant()}};
    // Same fields and records as the seed before, so the two differ by the encryption alone.
    Memo.Encryption = 0x0A25E09Au;
    Seed(Out, QStringLiteral("memo-v40-protected"), Memo, MemoRecords);
    // Memo is reused, and without this reset the next seed would be protected as well.
    Memo.Encryption = 0;
    Memo.FileVersion = 70;
    Seed(Out, QStringLiteral("memo-v70"), Memo, {{9, QString(40, QLatin1Char('z')), QVariant(), QVariant(), QByteArray(20, 'b')}});
    TPxTableInfo Keyed;
    Keyed.FileVersion = 70;
    Keyed.CodePage = 1250;
    Keyed.Fields = {{QStringLiteral("Field"), TPxFieldType::Alpha, 20}, {QStringLiteral("Data"), TPxFieldType::Alpha, 60},
                    {QStringLiteral("N"), TPxFieldType::AutoInc, 4}};
    Keyed.KeyFieldCount = 1;
    QList<TPxRecord> Many;
    // Keys are padded to three digits, k000 to k089, so their text order is also their numeric
    // order; unpadded, k10 would sort before k2. At 20 + 60 + 4 = 84 bytes a record, the 90
    // records take 7560 bytes.
    for (int R = 0; R < 90; ++R)
        Many.append({QStringLiteral("k%1").arg(R, 3, 10, QLatin1Char('0')), QStringLiteral("Strada Ştefan %1").arg(R), QVariant()});
    Seed(Out, QStringLiteral("keyed-blocks-v70"), Keyed, Many);
    // Drops N, so the record below needs two values; the version, code page and key carry over.
    Keyed.Fields.removeLast();
    Seed(Out, QStringLiteral("firm-v70"), Keyed, {{QStringLiteral("Nume"), QStringLiteral("SC Exemplu SRL")}});
    TPxTableInfo Empty;
    Empty.Fields = {{QStringLiteral("X"), TPxFieldType::Alpha, 1}};
    // A table with a field but no record at all.
    Seed(Out, QStringLiteral("empty"), Empty, {});
    return 0;
}
