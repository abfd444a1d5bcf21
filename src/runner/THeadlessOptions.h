#pragma once
// The options of a headless report run ("calvoro run"):
//   FILE.rpt --data DIR [-p NAME=VALUE]...
//   (-o OUT.pdf|.html|.csv|.xlsx|.png|.<page file> | --print [--printer NAME] [--copies N] | --preview)
//   [--portrait|--landscape] [--no-write-back] [--timeout SECONDS]
// Parsing checks the shape of the arguments only; whether the files exist and
// the output kind is known is found out by the run.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct THeadlessOptions {
    QString DefinitionFile;
    QString DataDir;
    QList<QPair<QString, QString>> Params; // -p NAME=VALUE, in the order given
    QString OutputFile;                    // -o; empty with --print
    bool Print = false;
    bool Preview = false;                  // --preview: the preview window instead of a file or a printer
    QString PrinterName;                   // empty: the current printer
    int Copies = 1;
    int Orientation = -1;                  // -1: the definition's; 0 portrait, 1 landscape
    bool WriteBack = true;
    int Timeout = 0;                       // --timeout: seconds a statement may run; 0: the setting

    // The value given for a parameter (the last -p of that name wins);
    // false when none was given. Names compare exactly.
    bool FindParam(const QString& Name, QString& Value) const;

    // Raises Exception with a message naming the bad or missing argument.
    static THeadlessOptions Parse(const QStringList& Args);
    static QString Usage();
};
