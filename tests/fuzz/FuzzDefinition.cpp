// A definition file of any bytes: the manager reads it, hands out and takes
// back every section, rewrites it, and the rewritten file reads back to the
// same sections.
#include "platform/components/Exception.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "storage/TPersistenceManager.h"

#include <QFile>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Each input is stored in a file of its own process, opened by one TPersistenceManager that reads,
// replaces and closes, and then by a second one whose sections must match. A broken expectation
// ends in abort(), which the fuzzer records as a crash. An EReadError from a section's first read
// counts as a proper refusal and passes.
QString TempPath() { return QStringLiteral("/tmp/calvoro-fuzz-%1.rpt").arg(getpid()); }

bool SameSections(const ObjectHolderArray& A, const ObjectHolderArray& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I)
        if (A[I].Name != B[I].Name || A[I].Lines != B[I].Lines)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString Path = TempPath();
    {
        QFile F(Path);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        F.write(reinterpret_cast<const char*>(Data), qint64(Size));
    }
    ObjectHolderArray Held;
    {
        TPersistenceManager M(Path);
        // The loop walks its own copy of the list, so PutObject can change the manager's sections
        // meanwhile.
        const ObjectHolderArray Sections = M.Holders();
        for (const ObjectHolder& H : Sections) {
            TComponent* C = nullptr;
            try {
                if (!M.GetObject(H.Name, C))
                    std::abort();
            } catch (const EReadError&) {
                continue;
            }
            std::unique_ptr<TComponent> Owned(C);
            const QByteArray Text = TComponentStream::ComponentToText(*C);
            M.PutObject(H.Name, *C);
            TComponent* Back = nullptr;
            // This second read stands outside the try: text the component itself produced has to
            // be readable.
            if (!M.GetObject(H.Name, Back))
                std::abort();
            std::unique_ptr<TComponent> BackOwned(Back);
            if (TComponentStream::ComponentToText(*Back) != Text)
                std::abort();
        }
        M.Close();
        // Taken after Close, to be compared with what a new manager reads from disk.
        Held = M.Holders();
    }
    TPersistenceManager Again(Path);
    if (!SameSections(Held, Again.Holders()))
        std::abort();
    QFile::remove(Path);
    return 0;
}
