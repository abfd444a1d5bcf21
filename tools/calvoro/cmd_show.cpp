#include "tools/calvoro/Commands.h"

int CmdShow(const QStringList&)
{
    return CommandError(QStringLiteral("'show' is not available in this build"));
}
