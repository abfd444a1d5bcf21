/*
 * Holds the current interaction service and the routines that pack their arguments into a request
 * for it. With no service installed, calls go to a Qt one made on first use.
 */
#include "platform/ui/TInteraction.h"

#include "platform/ui/TQtInteraction.h"

namespace {
TInteraction* CurrentService = nullptr;

TInteraction& QtService()
{
    static TQtInteraction Service;
    return Service;
}
} // namespace

TInteraction& Interaction() { return CurrentService ? *CurrentService : QtService(); }

TInteraction* SetInteraction(TInteraction* AService)
{
    // Taken before the change; it is the Qt service, not nullptr, when none was installed.
    TInteraction* Previous = &Interaction();
    CurrentService = AService;
    return Previous;
}

void ShowMessage(const QString& AText) { MessageDlg(AText, mtCustom, mbOK); }

TModalResult MessageDlg(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons, const QString& ACaption)
{
    TMessageRequest Request;
    Request.Type = AType;
    Request.Caption = ACaption;
    Request.Text = AText;
    Request.Buttons = AButtons;
    return Interaction().MessageBox(Request);
}

bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue)
{
    // The request holds a copy, so AValue is untouched when the user cancels.
    TInputRequest Request{ACaption, APrompt, AValue};
    if (!Interaction().InputQuery(Request))
        return false;
    AValue = Request.Value;
    return true;
}

QStringList QtFileFilters(const QString& AFilter)
{
    QStringList Result;
    const QStringList Parts = AFilter.split(QLatin1Char('|'));
    // Steps over description and pattern pairs: "A|*.a;*.b|B" gives "A (*.a *.b)", and the
    // unpaired B is dropped. An empty filter gives an empty list.
    for (int I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Patterns = Parts[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& P : Patterns)
            P = P.trimmed();
        Result << QStringLiteral("%1 (%2)").arg(Parts[I].trimmed(), Patterns.join(QLatin1Char(' ')));
    }
    return Result;
}

QString DescribeMessage(const TMessageRequest& ARequest)
{
    // Indexed by TMsgDlgType, so the order must follow that enum.
    static const char* const Types[] = {"warning", "error", "information", "confirmation", "message"};
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(Types[ARequest.Type]), ARequest.Text);
}
