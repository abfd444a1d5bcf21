#include "tools/calvoro/Commands.h"

#include "runner/THeadlessRun.h"

int CmdRun(const QStringList& Args) { return RunReportHeadless(Args); }
