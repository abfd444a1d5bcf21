/*
 * Writes a component tree as generic objects and builds components back from them. Writing walks
 * GetChildren recursively and merges declared values with the extras kept from reading. Reading
 * takes three passes: Create makes each object and sets its plain values, Resolve joins references
 * by name once the whole tree exists, and Loaded runs last. References have to wait because they
 * may name an object that comes later in the stream.
 */
#include "platform/components/TComponentStream.h"

#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TComponent.h"
#include "platform/components/TPropertyDefs.h"
#include "platform/components/TTextForm.h"

#include <QHash>

#include <memory>

namespace {

// Declared properties in declaration order, each followed by the kept
// extras that were read after it; extras read first lead.
void WriteProperties(TComponent& C, std::vector<TStreamProperty>& Out)
{
    TPropertyDefs Defs;
    C.DefineProperties(Defs);
    const std::vector<TStreamExtra>& Extras = C.StreamExtras();
    if (Defs.Items().empty()) { // a generic component: everything as read
        for (const TStreamExtra& E : Extras)
            Out.push_back(E.Property);
        return;
    }
    // The values are fetched before any output, since a declaration without a value must leave an
    // extra of the same name in place.
    std::vector<std::optional<TStreamValue>> Values;
    Values.reserve(Defs.Items().size());
    for (const TPropertyDef& D : Defs.Items())
        Values.push_back(D.ValueToWrite());
    // An extra that a declaration now writes (a reference kept unresolved,
    // then set) gives way to it.
    std::vector<bool> Done(Extras.size(), false);
    for (size_t I = 0; I < Extras.size(); ++I)
        for (size_t J = 0; J < Values.size() && !Done[I]; ++J)
            if (Values[J] && Defs.Items()[J].Name.compare(Extras[I].Property.Name, Qt::CaseInsensitive) == 0)
                Done[I] = true;
    // An extra read right after another extra follows that one; otherwise
    // it follows the declared property it was read after.
    auto FollowsExtra = [&](size_t I) {
        return I > 0 && Extras[I - 1].Property.Name.compare(Extras[I].After, Qt::CaseInsensitive) == 0;
    };
    // Writes a run of extras read in sequence. With X read after Left and Y after X,
    // EmitAfter("Left") starts at X, and Y follows because its After names the extra before it:
    // Left, X, Y.
    auto EmitChain = [&](size_t I) {
        for (; I < Extras.size(); ++I) {
            if (Done[I])
                break;
            Done[I] = true;
            Out.push_back(Extras[I].Property);
            if (I + 1 >= Extras.size() || !FollowsExtra(I + 1))
                break;
        }
    };
    auto EmitAfter = [&](const QString& Name) {
        for (size_t I = 0; I < Extras.size(); ++I)
            if (!Done[I] && !FollowsExtra(I) && Extras[I].After.compare(Name, Qt::CaseInsensitive) == 0)
                EmitChain(I);
    };
    EmitAfter(QString());
    for (size_t J = 0; J < Values.size(); ++J) {
        const TPropertyDef& D = Defs.Items()[J];
        if (Values[J])
            Out.push_back(TStreamProperty{D.Name, std::move(*Values[J]), 0});
        // Also runs when the declaration wrote nothing, so extras keep their place behind a
        // property that is now left out.
        if (!Extras.empty())
            EmitAfter(D.Name);
    }
    // What remains followed an extra that gave way or a name no longer declared; it goes last so
    // that nothing read is lost.
    for (size_t I = 0; I < Extras.size(); ++I)
        if (!Done[I])
            Out.push_back(Extras[I].Property);
}

// A reference property set aside until Resolve. Def points into the declarations held by Created
// and Property into the tree given to FromObject, so both must outlive it.
struct TFixup {
    TComponent* Object;
    const TPropertyDef* Def;
    QString After;
    const TStreamProperty* Property;
};

// Declarations by lower-case name, per class: every object of a class
// declares the same names in the same order.
const QHash<QString, int>& DefIndex(const QString& ClassName, const TPropertyDefs& Defs)
{
    static QHash<QString, QHash<QString, int>> Cache;
    auto It = Cache.find(ClassName);
    // A different count shows that this object declares another set, so the index is rebuilt. An
    // equal count with other names passes here and is caught by the name check in Find.
    if (It == Cache.end() || It->size() != qsizetype(Defs.Items().size())) {
        QHash<QString, int> Index;
        for (size_t I = 0; I < Defs.Items().size(); ++I)
            Index.insert(Defs.Items()[I].Name.toLower(), int(I));
        It = Cache.insert(ClassName, Index);
    }
    return *It;
}

const TPropertyDef* Find(const TPropertyDefs& Defs, const QHash<QString, int>& Index, const QString& Name)
{
    if (Defs.Items().empty())
        return nullptr;
    const int I = Index.value(Name.toLower(), -1);
    if (I >= 0 && Defs.Items()[size_t(I)].Name.compare(Name, Qt::CaseInsensitive) == 0)
        return &Defs.Items()[size_t(I)];
    return Defs.Find(Name); // declarations that vary by object
}

class TTreeReader {
public:
    // Parents stand before their children. The declarations sit behind unique_ptr so that the
    // pointers in Fixups stay valid as the vector grows.
    std::vector<std::pair<TComponent*, std::unique_ptr<TPropertyDefs>>> Created;
    std::vector<TFixup> Fixups;
    TComponent* Root = nullptr;

    TComponent* Create(const TStreamObject& O, TComponent* Owner)
    {
        const TRegisteredClass* Class = FindClass(O.ClassName);
        if (!Class)
            throw EReadError(QStringLiteral("Line %1: class '%2' is not registered").arg(O.Line).arg(O.ClassName));
        // Only the first object goes to the caller's owner; later ones are created with Root as
        // owner. Root is set before the properties are read, so that FromObject can free a
        // half-read tree.
        TComponent* C = Class->Create(Root ? Root : Owner);
        if (!Root)
            Root = C;
        C->SetName(O.Name);
        auto Defs = std::make_unique<TPropertyDefs>();
        C->DefineProperties(*Defs);
        const QHash<QString, int>& Index = DefIndex(O.ClassName, *Defs);
        QString After;
        for (const TStreamProperty& P : O.Properties) {
            const TPropertyDef* D = Find(*Defs, Index, P.Name);
            if (!D || (!D->Set && !D->IsReference)) {
                C->StreamExtras().push_back(TStreamExtra{After, P});
            } else if (D->IsReference) {
                if (P.Value.Kind != TValueKind::Ident)
                    throw EReadError(QStringLiteral("Line %1: invalid value for property '%2': component name expected")
                                         .arg(P.Line)
                                         .arg(P.Name));
                Fixups.push_back(TFixup{C, D, After, &P});
            } else {
                try {
                    D->Set(P.Value);
                } catch (const EConvertError& E) {
                    throw EReadError(QStringLiteral("Line %1: invalid value for property '%2': %3")
                                         .arg(P.Line)
                                         .arg(P.Name, E.Message()));
                }
            }
            // Set for extras too, which is what lets a run of them be chained on writing.
            After = P.Name;
        }
        Created.emplace_back(C, std::move(Defs));
        // A child reaches ReadChild with its plain properties set and its own children read, but
        // its references still open.
        for (const TStreamObject& Child : O.Children)
            C->ReadChild(Create(Child, Owner));
        return C;
    }

    void Resolve()
    {
        QHash<QString, TComponent*> Names;
        // Walking backwards lets the earliest object win a duplicate name, since each insert
        // replaces the one before.
        for (auto It = Created.rbegin(); It != Created.rend(); ++It)
            if (!It->first->Name().isEmpty())
                Names.insert(It->first->Name().toLower(), It->first);
        for (const TFixup& F : Fixups) {
            const QString& Target = F.Property->Value.Text;
            bool Set = false;
            if (F.Property->Value.IsIdent("nil"))
                Set = F.Def->SetReference(nullptr);
            else if (TComponent* C = Names.value(Target.toLower()))
                Set = F.Def->SetReference(C);
            // A name outside the tree (another form's component) is kept as read.
            if (!Set)
                F.Object->StreamExtras().push_back(TStreamExtra{F.After, *F.Property});
        }
    }
};

} // namespace

namespace TComponentStream {

TStreamObject ToObject(const TComponent& Component)
{
    TComponent& C = const_cast<TComponent&>(Component); // declarations bind to the object's storage
    TStreamObject O;
    O.Name = C.Name();
    O.ClassName = C.ClassName();
    WriteProperties(C, O.Properties);
    for (TComponent* Child : C.GetChildren())
        if (Child)
            O.Children.push_back(ToObject(*Child));
    return O;
}

TComponent* FromObject(const TStreamObject& Object, TComponent* Owner)
{
    TTreeReader R;
    try {
        R.Create(Object, Owner);
        R.Resolve();
    } catch (...) {
        // Root is null when the first class lookup failed, and delete then does nothing.
        delete R.Root;
        throw;
    }
    // Creation order, so a parent's Loaded runs before those of its children.
    for (auto& [C, Defs] : R.Created)
        C->Loaded();
    return R.Root;
}

QByteArray ComponentToText(const TComponent& Component) { return TTextForm::Write(ToObject(Component)); }

TComponent* TextToComponent(const QByteArray& Text, TComponent* Owner)
{
    return FromObject(TTextForm::Read(Text), Owner);
}

} // namespace TComponentStream
