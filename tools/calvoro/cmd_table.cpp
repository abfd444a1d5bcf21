#include "tools/calvoro/Commands.h"

int CmdTable(const QStringList&)
{
    return CommandError(QStringLiteral("'table' is not available in this build"));
}
