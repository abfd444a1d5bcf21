#pragma once
// The subcommands of the calvoro tool. Each takes its own arguments (after
// the subcommand's name), writes results to stdout and errors to stderr, and
// returns the exit status.
#include <QStringList>

int CmdTable(const QStringList& Args);    // calvoro table FILE.DB [--csv]
int CmdSql(const QStringList& Args);      // calvoro sql --data DIR [-p NAME=VALUE]... "SELECT ..."
int CmdTextForm(const QStringList& Args); // calvoro textform FILE
int CmdShow(const QStringList& Args);     // calvoro show FILE.rpt
int CmdRun(const QStringList& Args);      // calvoro run FILE.rpt --data DIR ...
int CmdCatalogue(const QStringList& Args); // calvoro catalogue list | add FILE.rpt... | remove NAME
int CmdCatalogueMake(const QStringList& Args); // calvoro catalogue-make --data DIR --catalog DIR [--force]
int CmdCopyToServer(const QStringList& Args); // calvoro copy-to-server --data DIR --server URL [TABLE...] [--replace]

// Shared by the commands: prints "calvoro: <message>" to stderr and returns 1.
int CommandError(const QString& Message);
// A number as the CSV of the commands gives it: in fixed notation, the
// shortest text that reads back as the same double ("1543.5", "200",
// "19.68503937007874").
QString CsvNumber(double D);
