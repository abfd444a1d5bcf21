// The child of the crash-safety test: writes the two generations of one
// file in turn, forever, telling its parent of every finished write with one
// byte on standard output, until it is killed.
//   calvoro_crash_writer definition|table|memotable|registry FILE
#include "TCrashWriters.h"

#include "platform/components/Exception.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    TCrashWriters::TKind Kind;
    if (argc != 3 || !TCrashWriters::KindFromName(QString::fromLocal8Bit(argv[1]), Kind)) {
        std::fprintf(stderr, "usage: calvoro_crash_writer definition|table|memotable|registry FILE\n");
        return 2;
    }
    const QString Path = QString::fromLocal8Bit(argv[2]);
    try {
        for (int Gen = 1;; Gen = 1 - Gen) {
            TCrashWriters::Write(Kind, Path, Gen);
            if (write(1, "w", 1) != 1)
                return 1;
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", qPrintable(E.Message()));
        return 1;
    }
}
