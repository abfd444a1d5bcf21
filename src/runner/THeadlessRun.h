#pragma once
// A report run without windows ("calvoro run"): the definition goes through
// the same TFormCommRep::LoadReport as a run from the menu, the -p values
// answer its prompts (THeadlessInteraction), and the report is made through
// the same engine into the output file (by its extension: .pdf, .png, .qrp
// our page file, or the extension of a registered export filter such as
// .html and .csv), on a printer, or, with --preview, into the preview
// window (shown through the interaction service that was current before
// the run; it returns when the window is closed). Afterwards the definition is written back
// (it keeps the orientation and the parameter values of this run) unless
// --no-write-back was given, which keeps the definition from being opened
// for writing at all. A definition that would lose something by being
// rewritten is left as it was, with a warning (see TFormCommRep). An output
// that is, after following links, the definition itself or a table file of
// the data folder is refused before anything is read or written.
//
// Messages go to stderr, "calvoro: " first; the written files are named on
// stdout. Exit status: 0 when the output was made, 1 when the run failed
// (the runner's own message, or the error, said why), 2 for bad arguments.
// Needs a QGuiApplication (offscreen will do).
#include <QStringList>
#include <QTextStream>

#include <functional>

// On stdout and stderr.
int RunReportHeadless(const QStringList& Args);
int RunReportHeadless(const QStringList& Args, QTextStream& Out, QTextStream& Err);
// As above; after a run that made its output, with the output files closed,
// the definition written back and both streams flushed, but before anything
// the run built is freed, AtDone is called with the exit status 0. A process
// about to end may leave there (freeing a big result costs time and gives
// nothing back); when AtDone returns, the run frees all and returns as usual.
int RunReportHeadless(const QStringList& Args, QTextStream& Out, QTextStream& Err,
                      const std::function<void(int)>& AtDone);
