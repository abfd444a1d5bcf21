#pragma once
// The demo host's main window: a File menu (GroupIndex 0), a Help menu
// (GroupIndex 9), a status bar showing the data directory, and room for the
// add-on's menu, merged in by GroupIndex.
#include <QMainWindow>

#include <functional>

class QLabel;
class QMenuBar;

class THostWindow : public QMainWindow {
    Q_OBJECT
public:
    THostWindow();

    // Adds the top actions of the add-on's menu bar to this window's, in
    // GroupIndex order; an add-on action replaces the host's menus of the
    // same GroupIndex.
    void MergeMenu(QMenuBar* AAddOnMenu);
    void SetDataDirectory(const QString& ADirectory);
    // Called when the user picks another data directory.
    std::function<void(const QString&)> OnChangeDataDirectory;

private:
    static int GroupIndex(const QAction* AAction);
    QLabel* FDataLabel;
};
