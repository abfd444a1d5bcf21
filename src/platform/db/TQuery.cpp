#include "platform/db/TQuery.h"

#include "platform/components/Exception.h"
#include "platform/components/TBoundedQueue.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TSqlConnection.h"

#include "platform/components/TPropertyDefs.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <optional>
#include <stop_token>
#include <thread>

namespace {

// Binds each parameter a statement names to the query's parameter of that
// name, which must exist and have a data type.
template <typename TStatement> void BindParams(TStatement& AStmt, const TParams& AParams)
{
    const QStringList& Names = AStmt.ParamNames();
    for (int I = 0; I < Names.size(); ++I) {
        const TParam* P = AParams.FindParam(Names[I]);
        if (!P)
            throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(Names[I]));
        if (P->DataType() == ftUnknown)
            throw EDatabaseError(QStringLiteral("Parameter '%1' has no data type").arg(Names[I]));
        AStmt.Bind(I, *P);
    }
}

EDatabaseError TooMuchMemory(qint64 AMegabytes)
{
    return EDatabaseError(QStringLiteral("Statement stopped: it needs more than %1 MB of memory").arg(AMegabytes));
}

} // namespace

// Steps the statement to its end on a thread of its own and makes the rows
// into values on another, handing the values over in batches. The statement
// belongs to the stepping thread until it ends (the connection's lock is
// taken for each row); making values needs neither.
class TQuery::TReader {
public:
    // AHeld: the bytes the query holds already; ALimitMB: what it may hold
    // (0: no limit).
    TReader(TSqlStatement& AStmt, qint64 AHeld, qint64 ALimitMB)
        : FStmt(AStmt), FHeld(AHeld), FLimitMB(ALimitMB), FStepper([this](std::stop_token Stop) { Step(Stop); }),
          FMaker([this](std::stop_token Stop) { Make(Stop); })
    {
    }

    // Both threads are asked to stop before either is joined (the members'
    // destructors join).
    ~TReader()
    {
        FStepper.request_stop();
        FMaker.request_stop();
    }

    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // Waits for rows or the end; moves the blocks made to ARows.
    // False at the end with nothing left; raises the statement's failure
    // there once.
    bool Take(TQueryRows& ARows)
    {
        std::deque<TQueryRows::TBlock> Made = FReady.PopAll();
        if (!Made.empty()) {
            for (TQueryRows::TBlock& B : Made)
                ARows.Append(std::move(B));
            return true;
        }
        if (FFailure) {
            const std::exception_ptr Failure = FFailure;
            FFailure = nullptr;
            std::rethrow_exception(Failure);
        }
        return false;
    }

private:
    // Rows stepped ahead of the values made, at most: the raw rows are a
    // passing stage, not a second copy of the result.
    static constexpr size_t MaxRawBatches = 8;

    void Step(std::stop_token Stop)
    {
        // Small batches first, so the first records are there soon; larger
        // ones after, so the hand-over costs little.
        size_t Rows = 64;
        for (bool Ended = false; !Ended;) {
            TSqlStatement::TRawRows Batch;
            try {
                Ended = FStmt.StepRaw(Batch, Rows) < Rows;
            } catch (...) {
                FStepFailure = std::current_exception();
                Ended = true;
            }
            // Refused once a stop is asked for, or when the values made are
            // over the limit (the rest is not stepped then).
            if (!Batch.Empty() && !FRaw.Push(std::move(Batch), Stop))
                break;
            Rows = std::min<size_t>(Rows * 2, 2048);
        }
        FRaw.Close(); // FStepFailure is the maker's once it sees this
    }

    void Make(std::stop_token Stop)
    {
        while (std::optional<TSqlStatement::TRawRows> Raw = FRaw.Pop(Stop)) {
            std::vector<TQueryRows::TBlock> Blocks;
            FHeld += FStmt.PackRows(*Raw, Blocks);
            const bool Over = FLimitMB > 0 && FHeld > FLimitMB * 1024 * 1024;
            for (TQueryRows::TBlock& B : Blocks)
                FReady.Push(std::move(B), Stop);
            if (Over) {
                // The rest is not stepped: the query fails there.
                FFailure = std::make_exception_ptr(TooMuchMemory(FLimitMB));
                FRaw.Close();
                FReady.Close();
                return;
            }
        }
        if (!Stop.stop_requested())
            FFailure = FStepFailure;
        FReady.Close(); // FFailure is the taker's once it sees this
    }

    TSqlStatement& FStmt;
    qint64 FHeld;                     // bytes of the values made (the maker's)
    const qint64 FLimitMB;
    std::exception_ptr FStepFailure;  // where the stepping stopped (the stepper's until FRaw closes)
    std::exception_ptr FFailure;      // what the taker raises at the end (the maker's until FReady closes)
    TBoundedQueue<TSqlStatement::TRawRows> FRaw{MaxRawBatches}; // stepped, not yet made into values
    TBoundedQueue<TQueryRows::TBlock> FReady{TBoundedQueue<TQueryRows::TBlock>::Unbounded}; // made, not yet taken
    std::jthread FStepper; // last: they start once the rest is made, and stop and join first
    std::jthread FMaker;
};

TQuery::TQuery(TComponent* AOwner) : TDBDataSet(AOwner) {}

TQuery::~TQuery() { Close(); }

void TQuery::SetSQL(const QStringList& ALines)
{
    Close();
    FSQL = ALines;
    SqlChanged();
}

void TQuery::AddSQL(const QString& ALine)
{
    Close();
    FSQL.append(ALine);
    SqlChanged();
}

void TQuery::SqlChanged()
{
    if (!FParamCheck)
        return;
    TParams Fresh;
    // A statement that does not tokenize (an open quote) has no parameters
    // yet; Open reports it.
    QStringList Names;
    try {
        Names = TParams::ParseNames(FSQL.join(QLatin1Char('\n')));
    } catch (const EDatabaseError&) {
    }
    for (const QString& N : Names) {
        if (const TParam* Old = FParams.FindParam(N)) {
            TParam P = *Old;
            P.SetName(N);
            Fresh.AddParam(P);
        } else
            Fresh.CreateParam(ftUnknown, N, ptUnknown);
    }
    FParams = Fresh;
}

void TQuery::InternalOpen()
{
    TDatabase& Db = OpenDatabase();
    if (Db.IsServer()) {
        OpenOnServer(Db);
        return;
    }
    try {
        FConnection = &Db.SqlConnection();
        std::unique_ptr<TSqlStatement> Stmt = Db.SqlConnection().Prepare(FSQL.join(QLatin1Char('\n')));
        BindParams(*Stmt, FParams);
        FSqliteText = Stmt->SqliteText();
        FStmt = std::move(Stmt);
        FColumnCount = FStmt->ColumnCount();
        ClearRows();
        FetchOne(); // settles the kinds of computed columns
        if (FStmt) {
            SetColumns(FStmt->Columns());
            if (FPrefetch && FColumnCount > 0)
                FReader = std::make_unique<TReader>(*FStmt, FHeld, FConnection.load()->MemoryLimit());
        }
    } catch (...) {
        FReader.reset();
        FStmt.reset();
        FConnection = nullptr;
        ReleaseDatabase();
        throw;
    }
}

void TQuery::Interrupt()
{
    if (TSqlConnection* C = FConnection.load())
        C->Interrupt();
    if (TPgConnection* S = FServer.load())
        S->Interrupt();
}

void TQuery::OpenOnServer(TDatabase& ADb)
{
    try {
        FServer = &ADb.ServerConnection();
        std::unique_ptr<TPgStatement> Stmt = FServer.load()->Prepare(FSQL.join(QLatin1Char('\n')));
        BindParams(*Stmt, FParams);
        FSqliteText = Stmt->ServerText();
        ClearRows();
        Stmt->Start(FPrefetch);
        FServerStmt = std::move(Stmt);
        FColumnCount = FServerStmt->ColumnCount();
        SetColumns(FServerStmt->Columns());
        TakeFromServer();
    } catch (...) {
        FServerStmt.reset();
        FServer = nullptr;
        ReleaseDatabase();
        throw;
    }
}

bool TQuery::TakeFromServer()
{
    if (!FServerStmt)
        return false;
    std::vector<std::vector<QVariant>> Batches;
    bool More = false;
    try {
        More = FServerStmt->Take(Batches);
    } catch (...) {
        FServerStmt.reset();
        throw;
    }
    if (!More) {
        FServerStmt.reset();
        return false;
    }
    std::vector<TQueryRows::TBlock> Blocks;
    for (const std::vector<QVariant>& B : Batches)
        TQueryRows::MakeBlocks(B, FColumnCount, Blocks);
    for (TQueryRows::TBlock& B : Blocks)
        FRows.Append(std::move(B));
    return true;
}

bool TQuery::FetchOne()
{
    if (FServerStmt)
        return TakeFromServer();
    if (FReader)
        return TakeFetched();
    if (!FStmt)
        return false;
    if (!FStmt->Step()) {
        EndStatement();
        return false;
    }
    std::vector<QVariant> Row;
    Row.reserve(size_t(FColumnCount));
    for (int C = 0; C < FColumnCount; ++C)
        Row.push_back(FStmt->Value(C));
    // Rows fetched one by one fill blocks of a fixed size.
    FRows.AddRow(Row.data(), FColumnCount, 1024);
    // What the records hold counts against the connection's memory limit.
    for (const QVariant& V : Row)
        FHeld += TQueryRows::HeldBytes(V);
    if (const qint64 Limit = FConnection.load()->MemoryLimit(); Limit > 0 && FHeld > Limit * 1024 * 1024) {
        EndStatement();
        throw TooMuchMemory(Limit);
    }
    return true;
}

void TQuery::ClearRows()
{
    FHeld = 0;
    FRows.Clear();
}

bool TQuery::TakeFetched()
{
    bool More = false;
    try {
        More = FReader->Take(FRows);
    } catch (...) {
        FReader.reset();
        EndStatement();
        throw;
    }
    if (!More) {
        FReader.reset();
        EndStatement();
        return false;
    }
    return true;
}

void TQuery::EndStatement()
{
    // Keep the column list before the statement goes.
    SetColumns(FStmt->Columns());
    FStmt.reset();
}

void TQuery::InternalClose()
{
    FServerStmt.reset();
    FServer = nullptr;
    FConnection = nullptr;
    FReader.reset();
    FStmt.reset();
    ClearRows();
    ReleaseDatabase();
}

bool TQuery::InternalHasRecord(int ARow)
{
    while (ARow >= FRows.Count() && FetchOne()) {
    }
    return ARow >= 0 && ARow < FRows.Count();
}

int TQuery::InternalRecordCount()
{
    while (FetchOne()) {
    }
    return FRows.Count();
}

QVariant TQuery::InternalValue(int ARow, int AColumn) const
{
    if (ARow < 0 || ARow >= FRows.Count() || AColumn < 0 || AColumn >= FColumnCount)
        return {};
    return FRows.Value(ARow, AColumn);
}

namespace {

// A parameter's value as a component text holds it, and back.
TStreamValue ParamValueToStream(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return TStreamValue::Integer(V.toLongLong());
    case QMetaType::Double:
        return TStreamValue::FloatValue(V.toDouble());
    case QMetaType::Bool:
        return TStreamValue::Boolean(V.toBool());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // Days since 30/12/1899, the time of day as the fraction.
        const QDateTime Dt = V.typeId() == QMetaType::QDate ? QDateTime(V.toDate(), QTime(0, 0)) : V.toDateTime();
        const double Days = double(QDate(1899, 12, 30).daysTo(Dt.date())) + Dt.time().msecsSinceStartOfDay() / 86400000.0;
        return TStreamValue::FloatValue(Days, TValueKind::Date);
    }
    case QMetaType::QTime:
        return TStreamValue::FloatValue(V.toTime().msecsSinceStartOfDay() / 86400000.0, TValueKind::Date);
    default:
        return TStreamValue::String(V.toString());
    }
}

// A date value is read as the parameter's type asks: a time parameter's
// value is the time of day alone, so midnight ("0d") is a time and not the
// day 30/12/1899.
QVariant ParamValueFromStream(const TStreamValue& S, TFieldType AType)
{
    switch (S.Kind) {
    case TValueKind::Integer:
        return QVariant(S.Int);
    case TValueKind::Date: {
        // 01/01/0001 to the end of 31/12/9999, as days since 30/12/1899.
        if (!(S.Float >= -693593.0 && S.Float < 2958466.0))
            throw EConvertError(QStringLiteral("a date from 01/01/0001 to 31/12/9999 expected"));
        const qint64 Days = qint64(std::floor(S.Float));
        const int Ms = int(std::llround((S.Float - double(Days)) * 86400000.0));
        const QDateTime Dt(QDate(1899, 12, 30).addDays(Days), QTime(0, 0).addMSecs(Ms));
        if (AType == ftTime)
            return QVariant(Dt.time());
        return Dt.time() == QTime(0, 0) ? QVariant(Dt.date()) : QVariant(Dt);
    }
    case TValueKind::Extended:
    case TValueKind::Single:
    case TValueKind::Currency:
        return QVariant(S.Float);
    case TValueKind::Ident:
        if (S.IsIdent("True") || S.IsIdent("False"))
            return QVariant(S.IsIdent("True"));
        if (S.IsIdent("Null"))
            return {};
        return QVariant(S.Text);
    default:
        return QVariant(S.Text);
    }
}

} // namespace

void TQuery::DefineProperties(TPropertyDefs& Defs)
{
    TDBDataSet::DefineProperties(Defs);
    Defs.Boolean("ParamCheck", FParamCheck, true);
    Defs.Strings("SQL", FSQL);
    Defs.Collection(
        "ParamData", [this] { return FParams.Count(); },
        [this](int Count) {
            FParams.Clear();
            for (int I = 0; I < Count; ++I)
                FParams.CreateParam(ftUnknown, QString(), ptUnknown);
        },
        [this](int Index, TPropertyDefs& D) {
            TParam* P = &FParams[Index];
            D.Enum(
                "DataType", [P] { return int(P->DataType()); }, [P](int V) { P->SetDataType(TFieldType(V)); },
                FieldTypeNames())
                .Always();
            D.String("Name", [P] { return P->Name(); }, [P](const QString& V) { P->SetName(V); });
            D.Enum(
                "ParamType", [P] { return int(P->ParamType()); }, [P](int V) { P->SetParamType(TParamType(V)); },
                ParamTypeNames())
                .Always();
            D.Value(
                 "Value", [P] { return ParamValueToStream(P->Value()); },
                 [P](const TStreamValue& V) { P->SetValue(ParamValueFromStream(V, P->DataType())); })
                .Stored([P] { return !P->IsNull(); });
        })
        .Stored([this] { return FParams.Count() > 0; });
}

void TQuery::Loaded()
{
    TDBDataSet::Loaded();
    SqlChanged();
}
