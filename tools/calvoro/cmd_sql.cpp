#include "tools/calvoro/Commands.h"

int CmdSql(const QStringList&)
{
    return CommandError(QStringLiteral("'sql' is not available in this build"));
}
