/*
 * Feeds arbitrary bytes to the Paradox, registry and SQL readers, then checks that what they
 * accept survives further use. The expected error class is caught around the first read and
 * returned as text; a broken expectation ends in std::abort. ReadParadox works on files with fixed
 * names, so two runs must not share a directory at the same time. RunSql relies on the tables of
 * MakeSqlTables, whose names and columns its resolver repeats.
 */
#include "THardeningInputs.h"

#include "platform/components/Exception.h"
#include "platform/db/TSqlConnection.h"
#include "platform/db/TSqlDialect.h"
#include "platform/db/TSqlStatement.h"
#include "platform/db/paradox/TParadox.h"
#include "platform/registry/ERegistryException.h"
#include "platform/registry/TRegFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdlib>

namespace THardeningInputs {

// The literal macro takes the length from the array, so both zero bytes count and the separator is
// 16 bytes long. A plain char pointer would end at the first zero.
const QByteArray MemoSeparator = QByteArrayLiteral("\0--CALVORO-MB--\0");

namespace {

void WriteFile(const QString& APath, const QByteArray& ABytes)
{
    QFile F(APath);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(ABytes) != ABytes.size())
        std::abort(); // the harness itself cannot work
}

// Every way a caller reads a table: whole records, and views with the typed
// getters of each field's kind.
void ReadTable(const QString& APath, QList<TPxRecord>* AAll, TPxTableInfo* AInfo)
{
    // Info is taken before the views are walked, because the choice of getter below depends on the
    // field types in it.
    TPxReader R(APath);
    *AInfo = R.Info();
    *AAll = R.ReadAll();
    R.ForEachView([&](const TPxRecordView& V) {
        for (int I = 0; I < V.FieldCount(); ++I) {
            // The results are dropped here: the calls are made to run the decoding of each field,
            // nulls included.
            V.IsNull(I);
            V.AsBytes(I);
            switch (AInfo->Fields[I].Type) {
            case TPxFieldType::Alpha:
            case TPxFieldType::Memo:
            case TPxFieldType::FmtMemo: V.AsString(I); break;
            case TPxFieldType::Date: V.AsDate(I); break;
            case TPxFieldType::Time: V.AsTime(I); break;
            case TPxFieldType::Timestamp: V.AsDateTime(I); break;
            case TPxFieldType::Logical: V.AsBool(I); break;
            case TPxFieldType::Short:
            case TPxFieldType::Long:
            case TPxFieldType::AutoInc: V.AsInt(I); V.AsDouble(I); break;
            case TPxFieldType::Money:
            case TPxFieldType::Number:
            case TPxFieldType::Bcd: V.AsDouble(I); break;
            default: break;
            }
        }
        return true;
    });
}

} // namespace

QString ReadParadox(const QByteArray& AInput, const QString& ADir)
{
    const QString Db = ADir + QStringLiteral("/fuzz.DB");
    const QString Mb = ADir + QStringLiteral("/fuzz.MB");
    const qsizetype Split = AInput.indexOf(MemoSeparator);
    // Removes the memo file of an earlier run; otherwise an input without a separator would be
    // read together with old memos.
    QFile::remove(Mb);
    if (Split < 0) {
        WriteFile(Db, AInput);
    } else {
        WriteFile(Db, AInput.left(Split));
        // The split is at the first separator. With the separator at offset 100, bytes 0 to 99 go
        // to the .DB file and the .MB file starts at byte 116; a later separator stays in the memo
        // data.
        WriteFile(Mb, AInput.mid(Split + MemoSeparator.size()));
    }
    QList<TPxRecord> All;
    TPxTableInfo Info;
    try {
        ReadTable(Db, &All, &Info);
    } catch (const EDatabaseError& E) {
        return E.Message();
    }
    // What was read is a table the add-on could write again (when its
    // definition is one the writer takes).
    const QString Copy = ADir + QStringLiteral("/copy.DB");
    try {
        PxWriteTable(Copy, Info, All);
    } catch (const EDatabaseError& E) {
        // A refusal by the writer gives the empty result, since the input itself was read without
        // an error.
        return QString();
    }
    QList<TPxRecord> Again;
    TPxTableInfo AgainInfo;
    // This read stands outside the try blocks, so an error from it leaves the function instead of
    // passing for an ordinary rejection of the input.
    ReadTable(Copy, &Again, &AgainInfo); // a table we wrote must read back
    if (Again.size() != All.size())
        std::abort();
    return QString();
}

QString ReadRegFile(const QByteArray& AInput)
{
    TRegFile F;
    try {
        F = TRegFile::Parse(AInput, QStringLiteral("fuzz.reg"));
    } catch (const ERegistryException& E) {
        return E.Message();
    }
    // Walks a copy of the list, which costs little because QList shares its data, so calls on F
    // cannot disturb the iteration.
    for (const TRegKey& K : QList<TRegKey>(F.Keys)) {
        // This check has to come before the value loop, which dereferences what FindKey returns.
        if (!F.KeyExists(K.Path) || !F.FindKey(K.Path))
            std::abort();
        F.SubKeyNames(K.Path);
        F.StoredPath(K.Path);
        for (const TRegValue& V : K.Values)
            if (!TRegFile::FindValue(*F.FindKey(K.Path), V.Name))
                std::abort();
    }
    // What we write reads back as the same registry.
    const QByteArray Text = F.Serialize();
    const TRegFile Back = TRegFile::Parse(Text, QStringLiteral("again.reg"));
    // Compares the two written texts, not the text with AInput: the input may be spelled
    // differently, but one write must reach a form that the next repeats.
    if (Back.Serialize() != Text)
        std::abort();
    // Deletion comes last because it changes F, and the guard is needed because first() requires a
    // list that is not empty.
    if (!F.Keys.isEmpty()) {
        F.DeleteTree(F.Keys.first().Path);
        F.Serialize();
    }
    return QString();
}

void MakeSqlTables(const QString& ADir)
{
    TPxTableInfo Clienti;
    Clienti.Fields = {{QStringLiteral("Cod"), TPxFieldType::Long, 4},
                      {QStringLiteral("Nume"), TPxFieldType::Alpha, 30},
                      {QStringLiteral("Oras"), TPxFieldType::Alpha, 20},
                      {QStringLiteral("Data"), TPxFieldType::Date, 4}};
    Clienti.KeyFieldCount = 1;
    // The third row has no city and no date, so statements meet nulls as well as values.
    PxWriteTable(ADir + QStringLiteral("/Clienti.DB"), Clienti,
                 {{1, QStringLiteral("Ionescu"), QStringLiteral("Bucuresti"), QDate(2024, 1, 5)},
                  {2, QStringLiteral("Popescu"), QStringLiteral("Cluj"), QDate(2023, 12, 31)},
                  {3, QStringLiteral("Dumitru"), QVariant(), QVariant()}});
    TPxTableInfo Facturi;
    Facturi.Fields = {{QStringLiteral("Nr"), TPxFieldType::AutoInc, 4},
                      {QStringLiteral("Cod"), TPxFieldType::Long, 4},
                      {QStringLiteral("Suma"), TPxFieldType::Money, 8},
                      {QStringLiteral("Memo"), TPxFieldType::Memo, 11}};
    PxWriteTable(ADir + QStringLiteral("/Facturi.DB"), Facturi,
                 {{QVariant(), 1, 10.5, QStringLiteral("prima")},
                  {QVariant(), 1, 99.0, QString(200, QLatin1Char('m'))},
                  {QVariant(), 2, -3.25, QVariant()}});
}

namespace {

struct TFakeResolver : TSqlDialect::TResolver {
    QString TableFor(const QString& AFileName) override
    {
        // Keeps what stands before the first dot, in lower case: "CLIENTI.DB" gives "clienti".
        // ColumnsOf compares with these lower-case names.
        const QString Base = AFileName.section(QLatin1Char('.'), 0, 0).toLower();
        if (Base == QLatin1String("clienti") || Base == QLatin1String("facturi"))
            return Base;
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(AFileName));
    }
    QStringList ColumnsOf(const QString& ASqlName) override
    {
        if (ASqlName == QLatin1String("clienti"))
            return {QStringLiteral("Cod"), QStringLiteral("Nume"), QStringLiteral("Oras"), QStringLiteral("Data")};
        // Stands for "facturi", the one other name TableFor can return.
        return {QStringLiteral("Nr"), QStringLiteral("Cod"), QStringLiteral("Suma"), QStringLiteral("Memo")};
    }
};

int StopCostly(void* ACount)
{
    // A result other than zero makes SQLite interrupt the statement. With a call about every 1000
    // steps, the 2001st call is the first to do so.
    return ++*static_cast<int*>(ACount) > 2000; // about two million steps of the engine
}

} // namespace

QString RunSql(const QByteArray& AInput, TSqlConnection& AConnection)
{
    // Bytes that are not valid UTF-8 become replacement characters, so any input gives a string to
    // parse.
    const QString Statement = QString::fromUtf8(AInput);
    try {
        const TSqlDialect D(Statement);
        D.TableFiles();
        D.FunctionNames();
        D.FirstKeyword();
        TSqlDialect::ParamNames(Statement);
        TFakeResolver Resolver;
        const TSqlDialect::TResult R = D.Translate(Resolver);
        // Null and empty differ here: an empty translation is accepted, a null one only for a null
        // statement.
        if (R.Sql().isNull() && !Statement.isNull())
            std::abort();
    } catch (const EDatabaseError& E) {
        return E.Message();
    }
    int Count = 0;
    sqlite3_progress_handler(AConnection.Handle(), 1000, StopCostly, &Count);
    QString Message;
    try {
        std::unique_ptr<TSqlStatement> S = AConnection.Prepare(Statement);
        // The row limit is tested before Step, so no 51st row is fetched.
        for (int Row = 0; Row < 50 && S->Step(); ++Row)
            for (int C = 0; C < S->ColumnCount(); ++C)
                S->Value(C);
    } catch (const EDatabaseError& E) {
        Message = E.Message();
    }
    // Count lives on this stack frame while the connection outlives it, so the handler must be
    // gone before the return. The statement has already been destroyed at the end of the try
    // block.
    sqlite3_progress_handler(AConnection.Handle(), 0, nullptr, nullptr);
    return Message;
}

QByteArray DirDigest(const QString& ADir)
{
    QCryptographicHash H(QCryptographicHash::Sha256);
    const QDir D(ADir);
    // Sorting by name keeps the digest independent of the order in which the file system lists the
    // files.
    for (const QString& Name : D.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        H.addData(Name.toUtf8());
        // The zero byte marks the end of the name. Without it a file "a" holding "bc" and a file
        // "ab" holding "c" would both add "abc". The length is given because the text would
        // otherwise count as empty.
        H.addData(QByteArrayView("\0", 1));
        QFile F(D.filePath(Name));
        if (F.open(QIODevice::ReadOnly))
            H.addData(F.readAll());
    }
    return H.result();
}

} // namespace THardeningInputs
