#pragma once
// TPersistent and TComponent: the base of everything that is streamed or
// owned. A component has a name and an owner; the owner frees the components
// it owns when it is freed (the last inserted first), and a component freed
// first takes itself out of its owner's list.
//
// Published properties are declared by DefineProperties, in streaming order;
// the streaming layer (TPropertyDefs, TComponentStream, TTextForm) is built on
// that hook.
//
// Reading a stream creates every object of the tree owned by the tree's top
// object (the top one by the owner the caller gives), then hands each object
// to the one it was read inside through ReadChild, sets the properties, and
// calls Loaded on every object once all references are resolved.
#include "platform/components/TStreamObject.h"

#include <QList>
#include <QString>

#include <vector>

class TPropertyDefs;

// A property read from a stream that no declaration of the class named.
struct TStreamExtra {
    QString After;             // the property read just before it; empty when it came first
    TStreamProperty Property;
};

class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual QString ClassName() const = 0;
    // Declares the published properties, in the order they are streamed.
    // Overrides call their base class first. The default declares none.
    virtual void DefineProperties(TPropertyDefs& Defs);
};

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    QString ClassName() const override { return QStringLiteral("TComponent"); }

    const QString& Name() const { return FName; }
    virtual void SetName(const QString& AName);

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(Index); }
    // The owned component of that name, compared case-insensitively; nullptr when none.
    TComponent* FindComponent(const QString& AName) const;
    // Takes ownership of AComponent (leaving its previous owner).
    void InsertComponent(TComponent* AComponent);
    // Gives up ownership of AComponent without freeing it.
    void RemoveComponent(TComponent* AComponent);

    // The components this one hands to streaming as its children (the bands
    // of a report, the printables of a band). None by default.
    virtual QList<TComponent*> GetChildren() const { return {}; }
    // Called when Child was read inside this component's object block (a
    // printable inside a band). Child is owned by the top object read; the
    // default keeps no link.
    virtual void ReadChild(TComponent* Child) { (void)Child; }
    // Called once after the component was read from a stream.
    virtual void Loaded() {}

    // Properties read from a stream that no declaration named, in the order
    // read; written back unchanged after the property they followed.
    std::vector<TStreamExtra>& StreamExtras() { return FStreamExtras; }
    const std::vector<TStreamExtra>& StreamExtras() const { return FStreamExtras; }

private:
    QString FName;
    TComponent* FOwner = nullptr;
    QList<TComponent*> FComponents;
    std::vector<TStreamExtra> FStreamExtras;
};
