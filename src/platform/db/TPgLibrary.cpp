// The PostgreSQL client library, loaded the first time a connection is made.
//
// Most runs read Paradox files and never talk to a server; linking libpq
// would have every start map it and the twenty libraries it needs (TLS,
// Kerberos, LDAP) and resolve their symbols, a few milliseconds that a small
// report feels. The functions the connection and the copy call are defined
// here instead, each one forwarding to libpq's own, looked up once.
//
// A libpq that cannot be loaded makes the call that needed it throw
// EDatabaseError with the loader's reason; the first call of every flow is
// PQconnectdb or PQconninfoParse, so nothing runs half-connected. Lookups
// are thread-safe (a cancel may come from a watchdog thread).
#include "platform/components/Exception.h"
#include "platform/components/TLoadedLibrary.h"

#include <libpq-fe.h>

#include <type_traits>

namespace {

[[noreturn]] void LoadFailed(const char* ALibrary, const QString& AReason)
{
    throw EDatabaseError(QStringLiteral("Cannot load the PostgreSQL client library %1: %2").arg(QLatin1String(ALibrary), AReason));
}

constinit const TLoadedLibrary Library("libpq.so.5", LoadFailed);

} // namespace

// Each entry point keeps libpq's declaration (libpq-fe.h) and calls the
// library's function of the same name.
#define CALVORO_PQ_FORWARD(Ret, Name, Params, Args)                                                              \
    extern "C" Ret Name Params                                                                                 \
    {                                                                                                          \
        static auto* const Target = Library.Function<std::remove_pointer_t<decltype(&::Name)>>(#Name);           \
        return Target Args;                                                                                    \
    }

CALVORO_PQ_FORWARD(PGconn*, PQconnectdb, (const char* conninfo), (conninfo))
CALVORO_PQ_FORWARD(void, PQfinish, (PGconn * conn), (conn))
CALVORO_PQ_FORWARD(ConnStatusType, PQstatus, (const PGconn* conn), (conn))
CALVORO_PQ_FORWARD(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn))
CALVORO_PQ_FORWARD(char*, PQerrorMessage, (const PGconn* conn), (conn))
CALVORO_PQ_FORWARD(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void* arg),
                   (conn, proc, arg))
CALVORO_PQ_FORWARD(PQconninfoOption*, PQconninfoParse, (const char* conninfo, char** errmsg), (conninfo, errmsg))
CALVORO_PQ_FORWARD(void, PQconninfoFree, (PQconninfoOption * connOptions), (connOptions))
CALVORO_PQ_FORWARD(void, PQfreemem, (void* ptr), (ptr))
CALVORO_PQ_FORWARD(PGcancel*, PQgetCancel, (PGconn * conn), (conn))
CALVORO_PQ_FORWARD(void, PQfreeCancel, (PGcancel * cancel), (cancel))
CALVORO_PQ_FORWARD(int, PQcancel, (PGcancel * cancel, char* errbuf, int errbufsize), (cancel, errbuf, errbufsize))
CALVORO_PQ_FORWARD(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query))
CALVORO_PQ_FORWARD(PGresult*, PQexecParams,
                   (PGconn * conn, const char* command, int nParams, const Oid* paramTypes,
                    const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat),
                   (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
CALVORO_PQ_FORWARD(PGresult*, PQprepare,
                   (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
                   (conn, stmtName, query, nParams, paramTypes))
CALVORO_PQ_FORWARD(PGresult*, PQdescribePrepared, (PGconn * conn, const char* stmt), (conn, stmt))
CALVORO_PQ_FORWARD(PGresult*, PQgetResult, (PGconn * conn), (conn))
CALVORO_PQ_FORWARD(int, PQputCopyData, (PGconn * conn, const char* buffer, int nbytes), (conn, buffer, nbytes))
CALVORO_PQ_FORWARD(int, PQputCopyEnd, (PGconn * conn, const char* errormsg), (conn, errormsg))
CALVORO_PQ_FORWARD(void, PQclear, (PGresult * res), (res))
CALVORO_PQ_FORWARD(ExecStatusType, PQresultStatus, (const PGresult* res), (res))
CALVORO_PQ_FORWARD(char*, PQresultErrorMessage, (const PGresult* res), (res))
CALVORO_PQ_FORWARD(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode))
CALVORO_PQ_FORWARD(int, PQntuples, (const PGresult* res), (res))
CALVORO_PQ_FORWARD(int, PQnfields, (const PGresult* res), (res))
CALVORO_PQ_FORWARD(char*, PQfname, (const PGresult* res, int field_num), (res, field_num))
CALVORO_PQ_FORWARD(Oid, PQftable, (const PGresult* res, int field_num), (res, field_num))
CALVORO_PQ_FORWARD(int, PQftablecol, (const PGresult* res, int field_num), (res, field_num))
CALVORO_PQ_FORWARD(Oid, PQftype, (const PGresult* res, int field_num), (res, field_num))
CALVORO_PQ_FORWARD(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
CALVORO_PQ_FORWARD(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
CALVORO_PQ_FORWARD(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num))
