#pragma once
// TOpenDialog and TSaveDialog: the file dialogs as components of a form.
// Set Title, Filter ("Rapoarte|*.rpt|Toate fisierele|*.*"), FilterIndex,
// DefaultExt, FileName, InitialDir and Options, then Execute(): true when the
// user chose, FileName and Files then hold the choice. Both pass through the
// interaction service.
#include "platform/components/TComponent.h"
#include "platform/ui/TInteraction.h"

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TOpenDialog"); }

    TFileRequest Request; // the settings, and the answer after Execute

    QString& Title() { return Request.Title; }
    QString& Filter() { return Request.Filter; }
    QString& DefaultExt() { return Request.DefaultExt; }
    QString& FileName() { return Request.FileName; }
    QString& InitialDir() { return Request.InitialDir; }
    TOpenOptions& Options() { return Request.Options; }
    int& FilterIndex() { return Request.FilterIndex; }
    const QStringList& Files() const { return Request.Files; }

    bool Execute()
    {
        Request.Kind = Kind();
        return Interaction().FileDialog(Request);
    }

protected:
    virtual TFileRequest::TKind Kind() const { return TFileRequest::Open; }
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    QString ClassName() const override { return QStringLiteral("TSaveDialog"); }

protected:
    TFileRequest::TKind Kind() const override { return TFileRequest::Save; }
};
