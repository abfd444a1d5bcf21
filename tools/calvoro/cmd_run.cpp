#include "tools/calvoro/Commands.h"

int CmdRun(const QStringList&)
{
    return CommandError(QStringLiteral("'run' is not available in this build"));
}
