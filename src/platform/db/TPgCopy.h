#pragma once
// Copies Paradox tables of a directory to a PostgreSQL server, for reports
// run on the server (TPgConnection): each table is created with column types
// that keep the field's kind and its primary key, and its records are copied
// with COPY, in one transaction per table.
//
// Types: alpha varchar(n) and memo text with the collation calvoro_alpha
// (ICU Romanian, made when missing), short smallint, long integer, number
// double precision, BCD numeric(32,n), logical boolean, date, time,
// timestamp, blobs bytea; money, autoincrement, formatted memo, graphic, OLE
// and bytes fields take domains of those types (calvoro_money, ...) so that
// the server's columns read back as the same kinds. Texts are stored with ş
// and ţ (cedilla) for ș and ț, as the files hold them.
//
// A table already on the server (its name in any case) is refused unless
// replacing is asked for, when it is dropped and made again in the same
// transaction. Messages never show the connection string's password.
#include <QString>
#include <QStringList>

#include <functional>

struct TPgCopyOptions {
    QString Directory;
    QString ConnInfo;
    QStringList Tables; // file names or names without ".DB"; empty: every table of the directory
    bool Replace = false;
};

// Copies the tables; AProgress is told each table copied ("Clienti: 120
// records"). Raises EDatabaseError at the first failure (the tables copied
// before it stay).
void PgCopyTables(const TPgCopyOptions& AOptions, const std::function<void(const QString&)>& AProgress = {});
