#include "platform/db/TQuery.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSqlConnection.h"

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
    try {
        std::unique_ptr<TSqlStatement> Stmt = Db.SqlConnection().Prepare(FSQL.join(QLatin1Char('\n')));
        const QStringList& Names = Stmt->ParamNames();
        for (int I = 0; I < Names.size(); ++I) {
            const TParam* P = FParams.FindParam(Names[I]);
            if (!P)
                throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(Names[I]));
            if (P->DataType() == ftUnknown)
                throw EDatabaseError(QStringLiteral("Parameter '%1' has no data type").arg(Names[I]));
            Stmt->Bind(I, *P);
        }
        FSqliteText = Stmt->SqliteText();
        FStmt = std::move(Stmt);
        FColumnCount = FStmt->ColumnCount();
        FRows.clear();
        FFetched = 0;
        FetchOne(); // settles the kinds of computed columns
        if (FStmt)
            SetColumns(FStmt->Columns());
    } catch (...) {
        FStmt.reset();
        ReleaseDatabase();
        throw;
    }
}

bool TQuery::FetchOne()
{
    if (!FStmt)
        return false;
    if (!FStmt->Step()) {
        // Keep the column list before the statement goes.
        SetColumns(FStmt->Columns());
        FStmt.reset();
        return false;
    }
    for (int C = 0; C < FColumnCount; ++C)
        FRows.push_back(FStmt->Value(C));
    ++FFetched;
    return true;
}

void TQuery::InternalClose()
{
    FStmt.reset();
    FRows.clear();
    FRows.shrink_to_fit();
    FFetched = 0;
    ReleaseDatabase();
}

bool TQuery::InternalHasRecord(int ARow)
{
    while (ARow >= FFetched && FetchOne()) {
    }
    return ARow >= 0 && ARow < FFetched;
}

int TQuery::InternalRecordCount()
{
    while (FetchOne()) {
    }
    return FFetched;
}

QVariant TQuery::InternalValue(int ARow, int AColumn) const
{
    if (ARow < 0 || ARow >= FFetched || AColumn < 0 || AColumn >= FColumnCount)
        return {};
    return FRows[size_t(ARow) * size_t(FColumnCount) + size_t(AColumn)];
}
