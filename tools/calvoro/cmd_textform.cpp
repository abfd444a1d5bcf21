#include "tools/calvoro/Commands.h"

int CmdTextForm(const QStringList&)
{
    return CommandError(QStringLiteral("'textform' is not available in this build"));
}
