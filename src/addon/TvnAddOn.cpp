/*
 * Carries out the host's requests on two globals, AddOnKeyPath and FormRepBuilder.
 * TvnAddOnMainForm has to run before TvnAddOnChangeDB, which works on the form made last.
 */
#include "addon/TvnAddOn.h"

#include "addon/KV_MainRepBldr.h"
#include "platform/components/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/registry/AddOnKeyPath.h"

namespace TvnAddOn {

void TvnAddOnDLL(const QString& AKeyPath) { AddOnKeyPath = AKeyPath; }

TMainMenu* TvnAddOnMainForm(TComponent* AOwner)
{
    // An earlier form is not freed here; it stays with its owner, but later directory changes no
    // longer reach it.
    FormRepBuilder = new TFormRepBuilder(AOwner);
    return FormRepBuilder->MenuExt;
}

void TvnAddOnAddTables(int) {}

const char* TvnAddOnGetName() { return "Calvoro"; }

void TvnAddOnChangeDB(const QString& ADirectory)
{
    // Outside the calling contract; said plainly rather than crashing.
    if (!FormRepBuilder)
        throw EDatabaseError(QStringLiteral("The reports menu does not exist yet: the data directory '%1' cannot be used")
                                 .arg(ADirectory));
    TDatabase* Db = FormRepBuilder->DatabaseCustomDB;
    Db->Close();
    Db->SetAliasName(QString());
    Db->SetDatabaseName(QStringLiteral("CustomRepDB"));
    // Clearing first keeps a single entry: after "/a" and then "/b" the list holds just "PATH=/b".
    Db->Params().clear();
    Db->Params() << QStringLiteral("PATH=") + ADirectory;
    Db->SetDriverName(QStringLiteral("STANDARD"));
    Db->Open();
}

} // namespace TvnAddOn
