/*
 * Passes each event of a data set to the registered listeners in handle order, then to
 * OnDataChange or OnStateChange. SetDataSet keeps both ends of the link in step and reports the
 * switch as a DataSetChange.
 */
#include "platform/db/TDataSource.h"

#include "platform/components/TPropertyDefs.h"

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource()
{
    const QMap<int, TListener> Listeners = FListeners;
    for (const TListener& L : Listeners)
        L(TDataEvent::SourceFreed, nullptr);
    if (FDataSet)
        FDataSet->DetachDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* ADataSet)
{
    if (ADataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->DetachDataSource(this);
    FDataSet = ADataSet;
    if (FDataSet)
        FDataSet->AttachDataSource(this);
    Notify(TDataEvent::DataSetChange, nullptr);
}

int TDataSource::AddListener(TListener AListener)
{
    const int H = FNextHandle++;
    FListeners.insert(H, std::move(AListener));
    return H;
}

void TDataSource::RemoveListener(int AHandle) { FListeners.remove(AHandle); }

void TDataSource::Notify(TDataEvent AEvent, TField* AField)
{
    // Events that arrive while disabled are dropped, not queued, and enabling again does not
    // replay them.
    if (!FEnabled)
        return;
    // A listener may remove itself (or another) while it is called.
    if (!FListeners.isEmpty()) {
        // Each handle is looked up again, so a listener removed during the walk is skipped and one
        // added hears only later events. The function is copied before the call, since removing
        // itself would otherwise destroy it while it runs.
        const QList<int> Handles = FListeners.keys();
        for (int H : Handles) {
            auto It = FListeners.constFind(H);
            if (It != FListeners.constEnd()) {
                const TListener L = It.value();
                L(AEvent, AField);
            }
        }
    }
    if (AEvent == TDataEvent::StateChange) {
        if (OnStateChange)
            OnStateChange(this);
    } else if (OnDataChange)
        OnDataChange(this, AField);
}

void TDataSource::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    Defs.Reference(
        "DataSet", [this]() -> TComponent* { return FDataSet; },
        [this](TComponent* C) {
            // A null reference is accepted and clears the link; a component of another kind is
            // refused.
            if (C && !dynamic_cast<TDataSet*>(C))
                return false;
            SetDataSet(static_cast<TDataSet*>(C));
            return true;
        });
    Defs.Boolean("Enabled", FEnabled, true);
}
