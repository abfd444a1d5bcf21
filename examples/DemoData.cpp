// calvoro_demodata: writes the demo data of a small Romanian firm with the
// Paradox codec: the host data directory (Firm.DB, Clienti.DB, Produse.DB,
// Facturi.DB, Linii_Factura.DB) and the designer's catalogue directory
// (KVL_CST_REP.DB, KV_Link.DB). The data are the same on every run (a fixed
// seed). Tables and fields are described in README.md.
#include "platform/components/Exception.h"
#include "platform/db/paradox/TParadox.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cmath>
#include <random>

namespace {

// Goes to stdout for --help and after the error text on stderr otherwise. The row counts it quotes
// are literals here and again in main, where Sizes is set, so a change to either place needs the
// other.
const char* const Usage =
    "usage: calvoro_demodata --data DIR --catalog DIR [--size small|bench] [--customers N]\n"
    "\n"
    "Writes the demo tables of a small Romanian firm into DIR (host data) and\n"
    "the designer's catalogue into the --catalog DIR. --size small (the\n"
    "default) gives 40 customers and 300 invoices; --size bench gives 100000\n"
    "customers and 500000 invoices. --customers N writes N customers instead\n"
    "(the invoices as the size gives them).\n";

// Filled by position in main, so the order of the fields matters. Customers and MaxLines must be
// at least 1, because both are passed to Pick as its bound.
struct TSize {
    int Customers;
    int Invoices;
    int MaxLines; // lines per invoice: 1 to MaxLines
};

// Size is passed for the Alpha and Memo fields below; the other types leave it at 0. Names are
// read as Latin-1, which is enough for the plain ASCII field names, whereas the texts with
// diacritics go through TGenerator::Text.
TPxFieldDef Field(const char* Name, TPxFieldType Type, int Size = 0)
{
    TPxFieldDef F;
    F.Name = QString::fromLatin1(Name);
    F.Type = Type;
    F.Size = Size;
    return F;
}

// KeyFields counts from the front of the list, as Paradox keys are the leading fields of a table.
// With 2, LiniiInfo is keyed on Nr_Factura and Nr_Linie together; with 0 the table has no key.
// Moving a field to the front of a keyed table therefore changes its key.
TPxTableInfo Table(const QList<TPxFieldDef>& Fields, int KeyFields)
{
    TPxTableInfo Info;
    Info.FileVersion = 70;
    Info.CodePage = 1250;
    Info.Fields = Fields;
    Info.KeyFieldCount = KeyFields;
    return Info;
}

// Rounds to two decimals, halves away from zero: 3.125 becomes 312.5, then 313, then 3.13.
double Round2(double V) { return std::round(V * 100.0) / 100.0; }

// Each county needs all three towns, since WriteCustomers picks one with Pick(3); a shorter list
// would leave a null pointer within its reach. A county with one town repeats it, as București
// does.
struct TCounty {
    const char* Judet;
    const char* Localitati[3];
};

// Each of the 20 counties is equally likely, so about 5,000 of the 100,000 bench customers fall in
// any one of them. Both benchmark programs filter their join on Judet = 'Cluj', so that spelling
// has to stay for their queries to find rows. Adding or removing an entry changes what every later
// draw gives.
const TCounty Counties[] = {
    {"Alba", {"Alba Iulia", "Sebeș", "Blaj"}},
    {"Arad", {"Arad", "Lipova", "Ineu"}},
    {"Argeș", {"Pitești", "Câmpulung", "Curtea de Argeș"}},
    {"Bacău", {"Bacău", "Onești", "Moinești"}},
    {"Bihor", {"Oradea", "Salonta", "Beiuș"}},
    {"Brașov", {"Brașov", "Făgăraș", "Săcele"}},
    {"București", {"București", "București", "București"}},
    {"Cluj", {"Cluj-Napoca", "Turda", "Dej"}},
    {"Constanța", {"Constanța", "Mangalia", "Medgidia"}},
    {"Dolj", {"Craiova", "Băilești", "Calafat"}},
    {"Galați", {"Galați", "Tecuci", "Târgu Bujor"}},
    {"Iași", {"Iași", "Pașcani", "Hârlău"}},
    {"Maramureș", {"Baia Mare", "Sighetu Marmației", "Borșa"}},
    {"Mureș", {"Târgu Mureș", "Sighișoara", "Reghin"}},
    {"Neamț", {"Piatra Neamț", "Roman", "Târgu Neamț"}},
    {"Prahova", {"Ploiești", "Câmpina", "Sinaia"}},
    {"Sibiu", {"Sibiu", "Mediaș", "Cisnădie"}},
    {"Suceava", {"Suceava", "Fălticeni", "Rădăuți"}},
    {"Timiș", {"Timișoara", "Lugoj", "Sânnicolau Mare"}},
    {"Vâlcea", {"Râmnicu Vâlcea", "Drăgășani", "Călimănești"}},
};

// With the 20 words of NameSecond and the ending SRL or SA there are at most 800 different names,
// so customers of the bench size share them. Only Cod_Client tells two customers apart.
const char* const NameFirst[] = {"Agromec", "Brutăria", "Carpați", "Construcții", "Dacia", "Electrica", "Fructus",
                                 "Grădina", "Horticola", "Izvorul", "Lactate", "Mobila", "Oțelul", "Panificația",
                                 "Pădurea", "Românița", "Șantierul", "Țesătoria", "Transilvania", "Vinăria"};
const char* const NameSecond[] = {"Nord", "Sud", "Bârsei", "Someșului", "Mureșului", "Oltului", "Siretului",
                                  "Moldovei", "Câmpiei", "Munteniei", "Dunării", "Argeșului", "Crișului", "Bucegi",
                                  "Ceahlău", "Făgăraș", "Apuseni", "Retezat", "Ciucaș", "Vrancei"};
const char* const Streets[] = {"Str. Republicii", "Bd. Eroilor", "Str. Mihai Viteazul", "Calea Victoriei",
                               "Str. Ștefan cel Mare", "Str. Avram Iancu", "Bd. Independenței", "Str. Câmpului",
                               "Str. Gării", "Aleea Teilor"};

// Vat is a fraction, not a percentage: WriteInvoices multiplies the line's net value by it, so
// 0.09 adds nine hundredths. Unit must fit the five characters of the UM field, which "cutie"
// fills exactly.
struct TProduct {
    const char* Name;
    const char* Unit;
    double Price;
    double Vat;
};

// A product's code is its position here plus one. WriteProducts numbers the rows that way and
// WriteInvoices works the code out again from the index, so reordering the list renumbers the
// products in both tables alike.
const TProduct Products[] = {
    {"Făină albă tip 000", "kg", 3.20, 0.09},      {"Ulei de floarea-soarelui", "l", 8.50, 0.09},
    {"Zahăr tos", "kg", 4.10, 0.09},               {"Cașcaval de vacă", "kg", 32.00, 0.09},
    {"Brânză telemea", "kg", 24.50, 0.09},         {"Pâine albă feliată", "buc", 3.00, 0.09},
    {"Mălai extra", "kg", 3.60, 0.09},             {"Țuică de prune", "l", 45.00, 0.19},
    {"Vin roșu sec", "l", 18.00, 0.19},            {"Apă minerală carbogazoasă", "l", 2.40, 0.09},
    {"Ciment în saci de 40 kg", "sac", 28.00, 0.19}, {"Cărămidă plină", "buc", 1.25, 0.19},
    {"Oțel-beton PC52", "kg", 4.55, 0.19},         {"Vopsea lavabilă albă", "l", 22.00, 0.19},
    {"Șuruburi pentru lemn", "cutie", 12.90, 0.19}, {"Țiglă ceramică", "buc", 3.80, 0.19},
    {"Scândură de brad", "m", 9.75, 0.19},         {"Gresie pentru exterior", "m2", 54.00, 0.19},
    {"Încălțăminte de protecție", "per", 149.00, 0.19}, {"Mănuși de lucru", "per", 7.50, 0.19},
    {"Detergent lichid", "l", 11.30, 0.19},        {"Hârtie A4", "top", 23.00, 0.19},
    {"Toner imprimantă", "buc", 310.00, 0.19},     {"Cafea măcinată", "kg", 58.00, 0.09},
    {"Ceai de mentă", "cutie", 6.40, 0.09},
};

// Makes the rows in memory, table by table, and hands each list to PxWriteTable together with the
// matching layout below. All random values come from the single engine FRandom, so each table
// depends on the draws made before it. Codes run from 1 without gaps, which lets the invoices
// refer to customers and products without reading the written files back.
class TGenerator {
public:
    explicit TGenerator(const TSize& Size) : FSize(Size) {}

    // The order is part of the result: WriteCustomers, WriteProducts and WriteInvoices draw from
    // the same sequence, so swapping or leaving out one of them changes the tables that follow.
    // WriteFirm draws nothing.
    void WriteData(const QString& Dir)
    {
        WriteFirm(Dir);
        WriteCustomers(Dir);
        WriteProducts(Dir);
        WriteInvoices(Dir);
    }
    // Draws no random numbers and needs no data files, only the table layouts, so it can run
    // without WriteData.
    void WriteCatalogue(const QString& Dir);

private:
    // Gives 0 to N - 1, both included, so the result can index an array of N entries directly. N
    // must be at least 1; the distribution is undefined when its upper bound is below the lower
    // one.
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    double Uniform(double A, double B) { return std::uniform_real_distribution<double>(A, B)(FRandom); }
    // The string literals with diacritics are taken as UTF-8, so this file has to be saved and
    // compiled in that encoding.
    static QString Text(const char* Utf8) { return QString::fromUtf8(Utf8); }

    void WriteFirm(const QString& Dir);
    void WriteCustomers(const QString& Dir);
    void WriteProducts(const QString& Dir);
    void WriteInvoices(const QString& Dir);

    TSize FSize;
    // The fixed seed starts the same sequence in every run. One extra or missing Pick shifts all
    // values drawn after it, so --customers changes the contents of the products and invoices too,
    // though not the number of invoices.
    std::mt19937 FRandom{20240501u};
};

// Unkeyed: the rows stay in the order the header reads them.
const TPxTableInfo FirmInfo = Table({Field("Field", TPxFieldType::Alpha, 10), Field("Data", TPxFieldType::Alpha, 40)}, 0);

// The records in WriteCustomers list their values in exactly this order, so a field added or moved
// here must be added or moved there as well. WriteCatalogue reads the same layout, and the
// benchmark statements use several of these names.
const TPxTableInfo ClientiInfo = Table({Field("Cod_Client", TPxFieldType::Long),
                                        Field("Denumire", TPxFieldType::Alpha, 50),
                                        Field("Cod_Fiscal", TPxFieldType::Alpha, 12),
                                        Field("Judet", TPxFieldType::Alpha, 20),
                                        Field("Localitate", TPxFieldType::Alpha, 30),
                                        Field("Adresa", TPxFieldType::Alpha, 50),
                                        Field("Telefon", TPxFieldType::Alpha, 15),
                                        Field("Data_Inreg", TPxFieldType::Date),
                                        Field("Plafon_Credit", TPxFieldType::Money),
                                        Field("Discount", TPxFieldType::Number),
                                        Field("Activ", TPxFieldType::Logical),
                                        Field("Observatii", TPxFieldType::Memo, 40)},
                                       1);

// Cota_TVA holds the fraction from TProduct, such as 0.19.
const TPxTableInfo ProduseInfo = Table({Field("Cod_Produs", TPxFieldType::Long),
                                        Field("Denumire", TPxFieldType::Alpha, 50),
                                        Field("UM", TPxFieldType::Alpha, 5),
                                        Field("Pret_Unitar", TPxFieldType::Money),
                                        Field("Cota_TVA", TPxFieldType::Number),
                                        Field("Stoc", TPxFieldType::Number),
                                        Field("Activ", TPxFieldType::Logical)},
                                       1);

// Valoare, TVA and Total are stored sums of the invoice's rows in Linii_Factura. WriteInvoices
// computes both tables in one pass, so they agree.
const TPxTableInfo FacturiInfo = Table({Field("Nr_Factura", TPxFieldType::Long),
                                        Field("Serie", TPxFieldType::Alpha, 5),
                                        Field("Cod_Client", TPxFieldType::Long),
                                        Field("Data", TPxFieldType::Date),
                                        Field("Ora", TPxFieldType::Time),
                                        Field("Scadenta", TPxFieldType::Date),
                                        Field("Valoare", TPxFieldType::Money),
                                        Field("TVA", TPxFieldType::Money),
                                        Field("Total", TPxFieldType::Money),
                                        Field("Achitat", TPxFieldType::Logical)},
                                       1);

// The key is the invoice number followed by the line number, which starts again at 1 on each
// invoice. Pret_Unitar is the product's price copied into the line.
const TPxTableInfo LiniiInfo = Table({Field("Nr_Factura", TPxFieldType::Long),
                                      Field("Nr_Linie", TPxFieldType::Short),
                                      Field("Cod_Produs", TPxFieldType::Long),
                                      Field("Cantitate", TPxFieldType::Number),
                                      Field("Pret_Unitar", TPxFieldType::Money),
                                      Field("Valoare", TPxFieldType::Money),
                                      Field("TVA", TPxFieldType::Money)},
                                     2);

// One row per item, its name in the first column and its text in the second, which holds at most
// 40 characters.
void TGenerator::WriteFirm(const QString& Dir)
{
    PxWriteTable(Dir + QStringLiteral("/Firm.DB"), FirmInfo,
                 {{QStringLiteral("Denumire"), Text("SC Carpați Distribuție SRL")},
                  {QStringLiteral("Adresa"), Text("Str. Republicii nr. 14, Brașov")},
                  {QStringLiteral("TelefonFax"), Text("0268 412 345 / 0268 412 346")}});
}

void TGenerator::WriteCustomers(const QString& Dir)
{
    QList<TPxRecord> Records;
    Records.reserve(FSize.Customers);
    const int NCounties = int(std::size(Counties));
    for (int I = 1; I <= FSize.Customers; ++I) {
        const TCounty& C = Counties[Pick(NCounties)];
        const QString Kind = I % 7 == 0 ? QStringLiteral("SA") : QStringLiteral("SRL");
        const QString Name = QStringLiteral("SC %1 %2 %3")
                                 .arg(Text(NameFirst[Pick(int(std::size(NameFirst)))]),
                                      Text(NameSecond[Pick(int(std::size(NameSecond)))]), Kind);
        // Stays null for customers matched by neither test. Multiples of 5 are tested first, so
        // customer 55 gets the short note although 11 divides it too. The long note exceeds the
        // field's size of 40, the short one does not.
        QVariant Note;
        if (I % 5 == 0)
            Note = Text("Plată la 30 de zile.");
        else if (I % 11 == 0)
            Note = Text("Client vechi, livrările se fac la depozitul din zona industrială; "
                        "facturile se trimit și prin poștă. Persoană de contact: dl. Ștefan Mărgineanu.");
        // The braces evaluate their values from left to right, so the draws happen in field order.
        // The fiscal code is computed as 10000000 + ((I * 37) % 89999999): customer 1 gets
        // RO10000037 and customer 100000 gets RO13700000. The discount is 5, 10 or 15 for every
        // fourth customer and null for the others, and every thirteenth customer is inactive.
        Records.append({I,
                        Name,
                        QStringLiteral("RO%1").arg(10000000 + I * 37 % 89999999),
                        Text(C.Judet),
                        Text(C.Localitati[Pick(3)]),
                        QStringLiteral("%1 nr. %2").arg(Text(Streets[Pick(int(std::size(Streets)))])).arg(1 + Pick(120)),
                        QStringLiteral("07%1").arg(20000000 + Pick(79999999)),
                        QDate(2015, 1, 1).addDays(Pick(3000)),
                        Round2(1000.0 * (1 + Pick(50))),
                        I % 4 == 0 ? QVariant(double(5 * (1 + Pick(3)))) : QVariant(),
                        I % 13 != 0,
                        Note});
    }
    PxWriteTable(Dir + QStringLiteral("/Clienti.DB"), ClientiInfo, Records);
}

// Writes the whole Products list whatever the size asked for.
void TGenerator::WriteProducts(const QString& Dir)
{
    QList<TPxRecord> Records;
    int Code = 1;
    for (const TProduct& P : Products) {
        // The stock is a multiple of 10 from 0 to 1990, with a half added about every second time.
        // Codes 9 and 18 are marked inactive, yet WriteInvoices picks from all products, so they
        // appear on invoices too.
        Records.append({Code, Text(P.Name), Text(P.Unit), P.Price, P.Vat, double(10 * Pick(200)) + 0.5 * Pick(2), Code % 9 != 0});
        ++Code;
    }
    PxWriteTable(Dir + QStringLiteral("/Produse.DB"), ProduseInfo, Records);
}

// Builds the invoices and their lines together, since the totals of an invoice are known only
// after its lines are drawn. Both lists stay in memory until the end, which at the bench size
// means 500,000 invoices and about a million lines.
void TGenerator::WriteInvoices(const QString& Dir)
{
    QList<TPxRecord> Invoices;
    QList<TPxRecord> Lines;
    Invoices.reserve(FSize.Invoices);
    // The average number of lines is (1 + MaxLines) / 2, so the bench size reserves 500000 * 4 / 2
    // = 1,000,000 places. This is an estimate only; the list grows if the draws give more.
    Lines.reserve(qsizetype(FSize.Invoices) * (FSize.MaxLines + 1) / 2);
    const QDate First(2023, 1, 1);
    const int NProducts = int(std::size(Products));
    // The integer division spreads the invoices over 730 days from 2023-01-01 without ever going
    // back a day. Of 300 invoices, the first gets day 0 and the last gets 299 * 730 / 300 = 727,
    // which is 2024-12-28.
    for (int I = 1; I <= FSize.Invoices; ++I) {
        // Invoices are numbered in date order, as a firm issues them.
        const QDate Date = First.addDays(int(qint64(I - 1) * 730 / FSize.Invoices));
        double Net = 0;
        double Vat = 0;
        const int NLines = 1 + Pick(FSize.MaxLines);
        for (int L = 1; L <= NLines; ++L) {
            const int P = Pick(NProducts);
            // A whole number from 1 to 40, halved about one time in four, so quantities run from
            // 0.5 to 40 in steps of a half.
            const double Quantity = double(1 + Pick(40)) * (Pick(4) == 0 ? 0.5 : 1.0);
            // Each line is rounded before it is added up, and its VAT is taken from the rounded
            // net value. For 2.5 pieces at 1.25 with a rate of 0.19, the net 3.125 becomes 3.13
            // and the VAT 0.5947 becomes 0.59.
            const double LineNet = Round2(Quantity * Products[P].Price);
            const double LineVat = Round2(LineNet * Products[P].Vat);
            Net += LineNet;
            Vat += LineVat;
            Lines.append({I, L, P + 1, Quantity, Products[P].Price, LineNet, LineVat});
        }
        // The sums are rounded again to drop the tiny binary errors of adding doubles, so Valoare
        // equals the sum of the stored line values. The customer is any code from 1 to
        // FSize.Customers, the time lies between 08:00:00 and 17:59:59, payment is due after 30
        // days, and about seven invoices in ten are marked paid.
        Invoices.append({I,
                         QStringLiteral("CDB"),
                         1 + Pick(FSize.Customers),
                         Date,
                         QTime(8, 0).addSecs(Pick(10 * 3600)),
                         Date.addDays(30),
                         Round2(Net),
                         Round2(Vat),
                         Round2(Net + Vat),
                         Pick(10) < 7});
    }
    PxWriteTable(Dir + QStringLiteral("/Facturi.DB"), FacturiInfo, Invoices);
    PxWriteTable(Dir + QStringLiteral("/Linii_Factura.DB"), LiniiInfo, Lines);
}

// The catalogue names a field's type by the letters the designer maps to
// parameter types: money is a number (N) and an autoincrement an integer (I).
QString TypeLetter(TPxFieldType Type)
{
    // Each answer must be a single letter, because the DataType column of KVL_CST_REP.DB is one
    // character wide. Types without a case of their own become B.
    switch (Type) {
    case TPxFieldType::Alpha: return QStringLiteral("A");
    case TPxFieldType::Date: return QStringLiteral("D");
    case TPxFieldType::Short: return QStringLiteral("S");
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: return QStringLiteral("I");
    case TPxFieldType::Money:
    case TPxFieldType::Number:
    case TPxFieldType::Bcd: return QStringLiteral("N");
    case TPxFieldType::Logical: return QStringLiteral("L");
    case TPxFieldType::Memo:
    case TPxFieldType::FmtMemo: return QStringLiteral("M");
    case TPxFieldType::Graphic: return QStringLiteral("G");
    case TPxFieldType::Time: return QStringLiteral("T");
    default: return QStringLiteral("B");
    }
}

void TGenerator::WriteCatalogue(const QString& Dir)
{
    struct TCategory {
        const char* Name;
        const char* File;
        const TPxTableInfo* Info;
    };
    // Points at the layouts the data tables are written with, so the catalogue follows a change of
    // fields by itself. Firm.DB is not listed and so does not appear in the catalogue.
    const TCategory Categories[] = {{"Clienti", "Clienti.DB", &ClientiInfo},
                                    {"Facturi", "Facturi.DB", &FacturiInfo},
                                    {"Linii_Factura", "Linii_Factura.DB", &LiniiInfo},
                                    {"Produse", "Produse.DB", &ProduseInfo}};
    QList<TPxRecord> Rep;
    for (const TCategory& C : Categories) {
        // Gives a piece ready for a FROM clause, the quoted file name followed by its alias:
        // "Clienti.DB" Clienti.
        const QString From = QStringLiteral("\"%1\" %2").arg(QLatin1String(C.File), QLatin1String(C.Name));
        for (const TPxFieldDef& F : C.Info->Fields)
            Rep.append({QLatin1String(C.Name), From, F.Name, TypeLetter(F.Type)});
    }
    PxWriteTable(Dir + QStringLiteral("/KVL_CST_REP.DB"),
                 Table({Field("TableName", TPxFieldType::Alpha, 50), Field("FromTable", TPxFieldType::Alpha, 50),
                        Field("FieldName", TPxFieldType::Alpha, 50), Field("DataType", TPxFieldType::Alpha, 1)},
                       0),
                 Rep);

    // Field must carry the same name in both tables, since the join text puts it on either side of
    // the equals sign.
    struct TLink {
        const char* A;
        const char* B;
        const char* Field;
    };
    const TLink Links[] = {{"Clienti", "Facturi", "Cod_Client"},
                           {"Facturi", "Linii_Factura", "Nr_Factura"},
                           {"Produse", "Linii_Factura", "Cod_Produs"}};
    QList<TPxRecord> Rows;
    for (const TLink& L : Links) {
        // Writes each link in both directions, so a pair can be looked up whichever table comes
        // first. The first link gives "Clienti WITH Facturi" with (Clienti.Cod_Client =
        // Facturi.Cod_Client), then "Facturi WITH Clienti" with the two sides swapped; three links
        // make six rows.
        for (int Order = 0; Order < 2; ++Order) {
            const QLatin1String First(Order ? L.B : L.A);
            const QLatin1String Second(Order ? L.A : L.B);
            Rows.append({QStringLiteral("%1 WITH %2").arg(First, Second), QLatin1String(L.Field),
                         QStringLiteral("(%1.%3 = %2.%3)").arg(First, Second, QLatin1String(L.Field))});
        }
    }
    PxWriteTable(Dir + QStringLiteral("/KV_Link.DB"),
                 Table({Field("Src_Dest_Def", TPxFieldType::Alpha, 80), Field("JoinField", TPxFieldType::Alpha, 40),
                        Field("JoinStr", TPxFieldType::Alpha, 160)},
                       0),
                 Rows);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments();
    Args.removeFirst();
    QString Data, Catalogue, Size = QStringLiteral("small");
    // 0 means the option was not given; the parser refuses values below 1, so the two cannot be
    // confused.
    int Customers = 0;
    QTextStream Err(stderr);
    for (int I = 0; I < Args.size(); ++I) {
        const QString& A = Args[I];
        if (A == QLatin1String("--help") || A == QLatin1String("-h")) {
            QTextStream(stdout) << Usage;
            return 0;
        }
        // An option that comes last without its value fails every test below and is reported as an
        // unexpected argument. When an option is repeated, the last value counts.
        const bool HasValue = I + 1 < Args.size();
        if (A == QLatin1String("--data") && HasValue)
            Data = Args[++I];
        else if (A == QLatin1String("--catalog") && HasValue)
            Catalogue = Args[++I];
        else if (A == QLatin1String("--size") && HasValue)
            Size = Args[++I];
        else if (A == QLatin1String("--customers") && HasValue) {
            bool Ok = false;
            Customers = Args[++I].toInt(&Ok);
            if (!Ok || Customers < 1) {
                Err << "calvoro_demodata: --customers needs a number of at least 1\n" << Usage;
                return 1;
            }
        } else {
            Err << "calvoro_demodata: unexpected argument '" << A << "'\n" << Usage;
            return 1;
        }
    }
    // One of the two directories is enough, and only that part is then written.
    if ((Data.isEmpty() && Catalogue.isEmpty()) || (Size != QLatin1String("small") && Size != QLatin1String("bench"))) {
        Err << Usage;
        return 1;
    }
    // The fields are customers, invoices and most lines per invoice. The --customers value
    // replaces the first alone, so --size small --customers 1000 spreads the same 300 invoices
    // over 1000 customers.
    TSize Sizes = Size == QLatin1String("bench") ? TSize{100000, 500000, 3} : TSize{40, 300, 4};
    if (Customers > 0)
        Sizes.Customers = Customers;
    try {
        TGenerator Generator(Sizes);
        if (!Data.isEmpty()) {
            // mkpath also succeeds when the directory is already there, so a repeated run gets
            // past this point. The exception it throws otherwise is caught below and ends the
            // program with status 1, the value the benchmark programs take as a failure.
            if (!QDir().mkpath(Data))
                throw Exception(QStringLiteral("cannot create the directory %1").arg(Data));
            Generator.WriteData(Data);
        }
        if (!Catalogue.isEmpty()) {
            if (!QDir().mkpath(Catalogue))
                throw Exception(QStringLiteral("cannot create the directory %1").arg(Catalogue));
            Generator.WriteCatalogue(Catalogue);
        }
    } catch (const Exception& E) {
        Err << "calvoro_demodata: " << E.Message() << '\n';
        return 1;
    }
    return 0;
}
