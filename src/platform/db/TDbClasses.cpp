/*
 * Ties the class names used in component texts to the C++ types created for them, in one flat list
 * that keeps no state of its own.
 */
#include "platform/db/TDbClasses.h"

#include "platform/components/TClassRegistry.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

void RegisterDbClasses()
{
    RegisterClass<TDatabase>("TDatabase");
    RegisterClass<TDataSource>("TDataSource");
    RegisterClass<TQuery>("TQuery");
    RegisterClass<TTable>("TTable");
    // For the field kinds each string equals what the class returns from ClassName(), so a name
    // written out finds its class again. A new field kind needs a line here as well as a case in
    // TField::Create. Plain TField, which Create falls back to, has no entry in this list.
    RegisterClass<TStringField>("TStringField");
    RegisterClass<TSmallintField>("TSmallintField");
    RegisterClass<TIntegerField>("TIntegerField");
    RegisterClass<TWordField>("TWordField");
    RegisterClass<TAutoIncField>("TAutoIncField");
    RegisterClass<TLargeintField>("TLargeintField");
    RegisterClass<TFloatField>("TFloatField");
    RegisterClass<TCurrencyField>("TCurrencyField");
    RegisterClass<TBCDField>("TBCDField");
    RegisterClass<TBooleanField>("TBooleanField");
    RegisterClass<TDateField>("TDateField");
    RegisterClass<TTimeField>("TTimeField");
    RegisterClass<TDateTimeField>("TDateTimeField");
    RegisterClass<TMemoField>("TMemoField");
    RegisterClass<TBlobField>("TBlobField");
    RegisterClass<TGraphicField>("TGraphicField");
    RegisterClass<TBytesField>("TBytesField");
}
