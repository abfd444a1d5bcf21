/*
 * Builds the demo's main window and merges a foreign menu bar into its own. Menus are placed by a
 * number kept in each action's GroupIndex property, which the constructor sets on the host's menus
 * and MergeMenu compares. Picking a folder changes nothing here by itself: it goes to the
 * OnChangeDataDirectory callback, whose owner calls SetDataDirectory to update the label.
 */
#include "THostWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

THostWindow::THostWindow()
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Calvoro host"));
    resize(720, 420);

    QMenu* File = menuBar()->addMenu(QStringLiteral("&File"));
    File->menuAction()->setProperty("GroupIndex", 0);
    QAction* Change = File->addAction(QStringLiteral("&Data directory..."));
    connect(Change, &QAction::triggered, this, [this] {
        const QString Dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Data directory"));
        // The folder name is empty when the user cancels, and the callback may not be set yet.
        if (!Dir.isEmpty() && OnChangeDataDirectory)
            OnChangeDataDirectory(Dir);
    });
    File->addSeparator();
    QAction* Exit = File->addAction(QStringLiteral("E&xit"));
    Exit->setObjectName(QStringLiteral("ActionExit"));
    connect(Exit, &QAction::triggered, this, &QWidget::close);

    QMenu* Help = menuBar()->addMenu(QStringLiteral("&Help"));
    Help->menuAction()->setProperty("GroupIndex", 9);
    connect(Help->addAction(QStringLiteral("&About")), &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("Calvoro host"),
                           QStringLiteral("A demo host application for the Calvoro reports add-on."));
    });

    auto* Central = new QLabel(QStringLiteral("The add-on's commands are in the \"Rapoarte\" menu."), this);
    Central->setAlignment(Qt::AlignCenter);
    setCentralWidget(Central);
    FDataLabel = new QLabel(this);
    FDataLabel->setObjectName(QStringLiteral("LabelDataDirectory"));
    statusBar()->addWidget(FDataLabel);
}

// An action without the property yields 0, the same group as the File menu.
int THostWindow::GroupIndex(const QAction* AAction) { return AAction->property("GroupIndex").toInt(); }

void THostWindow::MergeMenu(QMenuBar* AAddOnMenu)
{
    if (!AAddOnMenu)
        return;
    QMenuBar* Bar = menuBar();
    for (QAction* Item : AAddOnMenu->actions()) {
        const int Group = GroupIndex(Item);
        // Add-on items inserted in earlier rounds are spared, so two of them may share a group.
        // Only the host's own menus give way.
        for (QAction* Mine : Bar->actions())
            if (GroupIndex(Mine) == Group && Mine->parent() != AAddOnMenu && !AAddOnMenu->actions().contains(Mine))
                Bar->removeAction(Mine);
        // The item goes before the first menu of a higher group: with File at 0 and Help at 9, a
        // group 5 item lands between them. If no group is higher, Before stays null and the item
        // is appended. Inserting does not transfer ownership, so the add-on's side still owns the
        // action.
        QAction* Before = nullptr;
        for (QAction* Mine : Bar->actions())
            if (GroupIndex(Mine) > Group) {
                Before = Mine;
                break;
            }
        Bar->insertAction(Before, Item);
    }
}

void THostWindow::SetDataDirectory(const QString& ADirectory)
{
    FDataLabel->setText(QStringLiteral("Data: %1").arg(QDir::toNativeSeparators(ADirectory)));
}
