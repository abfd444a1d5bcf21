/*
 * Writes known Paradox tables into two temporary folders before a test and opens one database on
 * each, so that queries and catalogue code run against real files. SetUp builds the tables through
 * PxField and WritePx first and opens the databases only afterwards; TearDown lets the databases
 * go again. Query and TemplateTable bind their components to those databases by name and leave
 * opening or creating to the caller, and Rows turns a result into lines of text for comparison.
 */
#include "DbFixture.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

#include <QDate>
#include <QDir>

TPxFieldDef PxField(const QString& AName, TPxFieldType AType, int ASize)
{
    TPxFieldDef F;
    F.Name = AName;
    F.Type = AType;
    // ASize counts for Alpha and Memo alone; the other types have a fixed width. A Money field
    // gets 8 whatever is passed, Long and Date fall to the default 4, and an Alpha without a size
    // would get 0.
    switch (AType) {
    case TPxFieldType::Alpha: F.Size = ASize; break;
    case TPxFieldType::Short: F.Size = 2; break;
    case TPxFieldType::Logical: F.Size = 1; break;
    case TPxFieldType::Money:
    case TPxFieldType::Number:
    case TPxFieldType::Timestamp: F.Size = 8; break;
    case TPxFieldType::Memo: F.Size = ASize ? ASize : 11; break;
    default: F.Size = 4; break;
    }
    return F;
}

void WritePx(const QString& APath, const QList<TPxFieldDef>& AFields, const QList<TPxRecord>& ARecords, int AKeyFields)
{
    TPxTableInfo Info;
    Info.Fields = AFields;
    Info.KeyFieldCount = AKeyFields;
    // Code page 1250 holds the Romanian letters of the rows in their cedilla forms (ş, ţ) but not
    // the comma-below ones, so new test texts must use the cedilla.
    Info.CodePage = 1250;
    PxWriteTable(APath, Info, ARecords);
}

QStringList Rows(TQuery& AQuery)
{
    QStringList Out;
    // First rewinds, so the same open query can be listed again; afterwards it stands at its end.
    for (AQuery.First(); !AQuery.Eof(); AQuery.Next()) {
        QStringList Line;
        for (int I = 0; I < AQuery.FieldCount(); ++I)
            Line.append(AQuery.Fields()[I]->AsString());
        Out.append(Line.join(QLatin1Char('|')));
    }
    return Out;
}

void DbFixture::SetUp()
{
    // A failed assertion leaves SetUp before anything is written, and GoogleTest then skips the
    // test body but still calls TearDown.
    ASSERT_TRUE(FData.isValid());
    ASSERT_TRUE(FCatalogue.isValid());
    const QString C = Catalogue();
    // Written without a key, so the repeated Facturi/Data row can be stored: eight records, seven
    // of them distinct. The two tables' rows are mixed, so a sorted result must come from the
    // query.
    WritePx(C + "/KVL_CST_REP.DB",
            {PxField("TableName", TPxFieldType::Alpha, 50), PxField("FromTable", TPxFieldType::Alpha, 50),
             PxField("FieldName", TPxFieldType::Alpha, 50), PxField("DataType", TPxFieldType::Alpha, 1)},
            {
                {"Facturi", "Facturi", "Total", "$"},
                {"Clienti", "\"Clienti.DB\" Clienti", "Nume", "A"},
                {"Clienti", "\"Clienti.DB\" Clienti", "Cod", "I"},
                {"Facturi", "Facturi", "Data", "D"},
                {"Clienti", "\"Clienti.DB\" Clienti", "Oras", "A"},
                {"Facturi", "Facturi", "CodClient", "I"},
                {"Facturi", "Facturi", "Platita", "L"},
                {"Facturi", "Facturi", "Data", "D"}, // a duplicate row: DISTINCT keeps one
            });
    // The same join stands under both orders of the pair, so either table may come first in a
    // lookup.
    WritePx(C + "/KV_Link.DB",
            {PxField("Src_Dest_Def", TPxFieldType::Alpha, 100), PxField("JoinField", TPxFieldType::Alpha, 50),
             PxField("JoinStr", TPxFieldType::Alpha, 200)},
            {
                {"Clienti WITH Facturi", "Cod client", "(Clienti.Cod = Facturi.CodClient)"},
                {"Facturi WITH Clienti", "Cod client", "(Facturi.CodClient = Clienti.Cod)"},
            });
    const QString D = Data();
    // Names mix case and accented letters: by plain character codes "alfa mic" comes after "Beta
    // Trans", without regard to case before it. Client 5 has a null city.
    WritePx(D + "/Clienti.DB",
            {PxField("Cod", TPxFieldType::Long), PxField("Nume", TPxFieldType::Alpha, 40),
             PxField("Oras", TPxFieldType::Alpha, 30)},
            {
                {1, "Ştefan SRL", "Iaşi"},
                {2, "Alfa Construct", "Bucureşti"},
                {3, "ăla bun", "Braşov"},
                {4, "Beta Trans", "Bucureşti"},
                {5, "alfa mic", QVariant()},
            },
            1);
    // Client 2 has two invoices (1500.5 + 200.0 = 1700.5) and client 5 none, so an inner join
    // drops that client. Invoice 105 has a null Platita and a leap day as its date.
    WritePx(D + "/Facturi.DB",
            {PxField("Numar", TPxFieldType::Long), PxField("CodClient", TPxFieldType::Long),
             PxField("Data", TPxFieldType::Date), PxField("Total", TPxFieldType::Money),
             PxField("Platita", TPxFieldType::Logical)},
            {
                {101, 2, QDate(2024, 3, 1), 1500.5, true},
                {102, 2, QDate(2024, 3, 15), 200.0, false},
                {103, 1, QDate(2024, 4, 2), 99.99, true},
                {104, 4, QDate(2024, 1, 20), 3000.0, false},
                {105, 3, QDate(2024, 2, 29), 10.0, QVariant()},
            },
            1);
    WritePx(D + "/FIRM.DB", {PxField("Field", TPxFieldType::Alpha, 10), PxField("Data", TPxFieldType::Alpha, 40)},
            {{"Denumire", "Firma Demo SRL"}, {"Adresa", "Str. Lungă 1, Cluj"}, {"TelefonFax", "0264-123456"}});

    FCustom = std::make_unique<TDatabase>();
    FCustom->SetDatabaseName("CustomRepDB");
    FCustom->Params().append("PATH=" + D);
    FCustom->Open();
    FBuilder = std::make_unique<TDatabase>();
    FBuilder->SetDatabaseName("BuilderDB");
    FBuilder->Params().append("PATH=" + C);
    FBuilder->Open();
}

void DbFixture::TearDown()
{
    // The folders are members of the fixture and outlive this call, so the databases are released
    // while their files still exist. After a failed SetUp both pointers are null and reset does
    // nothing.
    FCustom.reset();
    FBuilder.reset();
}

std::unique_ptr<TQuery> DbFixture::Query(const QString& ADatabase, const QStringList& ALines)
{
    auto Q = std::make_unique<TQuery>();
    Q->SetDatabaseName(ADatabase);
    Q->SetSQL(ALines);
    return Q;
}

std::unique_ptr<TTable> DbFixture::TemplateTable()
{
    auto T = std::make_unique<TTable>();
    T->SetDatabaseName("BuilderDB");
    T->SetTableName("KVL_CST_TPL.DB");
    T->SetStoreDefs(true);
    TFieldDefs& F = T->FieldDefs();
    F.Add("ORD", ftAutoInc);
    F.Add("FieldStr", ftString, 50);
    F.Add("FieldName", ftString, 50);
    F.Add("TableName", ftString, 50);
    F.Add("TableStr", ftString, 50);
    F.Add("FieldAs", ftString, 50);
    F.Add("DataType", ftString, 1);
    F.Add("DataSize", ftSmallint);
    F.Add("Width", ftSmallint);
    T->IndexDefs().Add("TableTemplateIndex1", "ORD", ixPrimary | ixUnique);
    // FieldStr is defined as unique without regard to case; SetIndexFieldNames below browses by
    // this same field.
    T->IndexDefs().Add("Cols", "FieldStr", ixUnique | ixCaseInsensitive);
    T->SetIndexFieldNames("FieldStr");
    return T;
}

QVariantList DbFixture::TemplateRow(const QString& AFieldStr, const QString& ACaption, int AWidth)
{
    const QString Category = AFieldStr.section('.', 0, 0);
    const QString Field = AFieldStr.section('.', 1);
    const QString From = Category == "Clienti" ? "\"Clienti.DB\" Clienti" : Category;
    // The values follow the order of TemplateTable's field definitions, with a null for the
    // auto-increment ORD. "Clienti.Nume" gives the field Nume and the category Clienti;
    // "Facturi.Total" keeps plain Facturi as its source. Type "A" and size 35 are the same for
    // every row.
    return {QVariant(), AFieldStr, Field, From, Category, ACaption.isEmpty() ? Field : ACaption, "A", 35, AWidth};
}
