// calvoro show FILE.rpt: the sections of a report definition in file order.
// Queries are shown from the generic object tree, so the listing does not
// depend on which classes are modelled.
#include "tools/calvoro/Commands.h"

#include "platform/components/Exception.h"
#include "platform/components/TCodePage.h"
#include "platform/components/TTextForm.h"
#include "storage/TPersistenceManager.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// Strings and identifiers are given as their bare text, so SQL lines and parameter names read as
// written; other kinds, such as numbers, go through the text form's own notation.
QString ValueText(const TStreamValue& V)
{
    if (V.IsString() || V.Kind == TValueKind::Ident)
        return V.Text;
    return QString::fromLatin1(TTextForm::ValueToText(V));
}

// Both headings are printed even when the query lacks the property or holds it as another kind;
// the part below the heading then stays empty.
void ShowQuery(QTextStream& Out, const TStreamObject& O)
{
    Out << "  SQL:\n";
    if (const TStreamProperty* Sql = O.FindProperty(QStringLiteral("SQL.Strings")); Sql && Sql->Value.Kind == TValueKind::List)
        for (const TStreamValue& L : Sql->Value.Items)
            Out << "    " << ValueText(L) << "\n";
    Out << "  Params:\n";
    const TStreamProperty* Params = O.FindProperty(QStringLiteral("ParamData"));
    if (!Params || Params->Value.Kind != TValueKind::Collection)
        return;
    for (const TStreamItem& Item : Params->Value.CollectionItems) {
        // Delphi streaming omits properties that have their default value, so these are the
        // fallbacks: without a DataType the parameter shows ftUnknown, and without a ParamType the
        // brackets are left out. A full one reads "Cod: ftInteger (ptInput)".
        QString Name, Type = QStringLiteral("ftUnknown"), Kind;
        for (const TStreamProperty& P : Item.Properties) {
            if (P.Name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                Name = ValueText(P.Value);
            else if (P.Name.compare(QLatin1String("DataType"), Qt::CaseInsensitive) == 0)
                Type = ValueText(P.Value);
            else if (P.Name.compare(QLatin1String("ParamType"), Qt::CaseInsensitive) == 0)
                Kind = ValueText(P.Value);
        }
        Out << "    " << Name << ": " << Type;
        if (!Kind.isEmpty())
            Out << " (" << Kind << ")";
        Out << "\n";
    }
}

} // namespace

// Returns 1 when the file is missing or a section cannot be read, though the readable sections are
// still listed.
int CmdShow(const QStringList& Args)
{
    if (Args.size() == 1 && (Args[0] == QLatin1String("--help") || Args[0] == QLatin1String("-h"))) {
        QTextStream(stdout) << "usage: calvoro show FILE.rpt\n\n"
                               "Lists the sections of a report definition in file order: name and class,\n"
                               "and for a query its SQL lines and its parameters with their types.\n";
        return 0;
    }
    if (Args.size() != 1)
        return CommandError(QStringLiteral("usage: calvoro show FILE.rpt"));
    // The manager creates a missing file; showing must not.
    if (!QFileInfo(Args[0]).isFile())
        return CommandError(QStringLiteral("'%1' does not exist").arg(Args[0]));
    QTextStream Out(stdout);
    int Status = 0;
    try {
        TPersistenceManager Manager(Args[0]);
        for (const ObjectHolder& H : Manager.Holders()) {
            // This inner try keeps one damaged section from ending the listing: it shows as "name:
            // ?" and the loop goes on. Errors other than EReadError reach the outer handler and
            // stop the command.
            try {
                // Parsed before anything is printed, so a section that fails here leaves no
                // half-written entry.
                const TStreamObject O = TTextForm::Read(Manager.SectionText(H.Name));
                Out << H.Name << ": " << O.ClassName << "\n";
                if (O.ClassName.compare(QLatin1String("TQuery"), Qt::CaseInsensitive) == 0)
                    ShowQuery(Out, O);
            } catch (const EReadError& E) {
                Out << H.Name << ": ?\n";
                // Out is buffered; the flush puts the "?" line ahead of its message on stderr when
                // both go to a terminal.
                Out.flush();
                CommandError(QStringLiteral("section '%1': %2").arg(H.Name, E.Message()));
                Status = 1;
            }
        }
    } catch (const Exception& E) {
        return CommandError(E.Message());
    }
    return Status;
}
