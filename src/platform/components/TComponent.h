#pragma once
// TPersistent and TComponent: the base of everything that is streamed or
// owned. A component has a name and an owner; the owner frees the components
// it owns when it is freed (the last inserted first), and a component freed
// first takes itself out of its owner's list.
//
// Published properties are declared by DefineProperties, in streaming order;
// the streaming layer (TPropertyDefs and the text form) is built on that hook.
#include <QList>
#include <QString>

class TPropertyDefs;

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
    // Called once after the component was read from a stream.
    virtual void Loaded() {}

private:
    QString FName;
    TComponent* FOwner = nullptr;
    QList<TComponent*> FComponents;
};
