#pragma once
// Helpers of the printing suites: fake printers installed as the printer
// object, PrintOptions put back to its initial values, widget helpers.
#include "printing/Qprndlg.h"
#include "printing/TSpinEdit.h"

#include "platform/printer/TPrinter.h"
#include "platform/ui/TScriptedInteraction.h"

#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// A 300 dpi A4 printer without unprintable strips and with one device font
// of 17 characters per inch.
inline TPrinterDescription PlainPrinter(const QString& AName = QStringLiteral("Laser"))
{
    TPrinterDescription D;
    D.Name = AName;
    D.Driver = QStringLiteral("PCL");
    D.Port = QStringLiteral("LPT1:");
    D.DpiX = D.DpiY = 300;
    D.PaperCode = 9;
    D.Fonts = {{QStringLiteral("Roman 10cpi"), DEVICE_FONTTYPE, 30, 0, true},
               {QStringLiteral("Arial"), TRUETYPE_FONTTYPE, 18, 0, false},
               {QStringLiteral("Draft 17cpi"), DEVICE_FONTTYPE, 18, 0, true}};
    return D;
}

// The same with unequal strips (portrait, millimetres): left 6.35 (75 px),
// top 4.233 (50 px), right 2.54 (30 px), bottom 8.467 (100 px); whole
// millimetres 7, 5, 3, 9 portrait and 5, 3, 9, 7 landscape.
inline TPrinterDescription StripPrinter(const QString& AName = QStringLiteral("Strips"))
{
    TPrinterDescription D = PlainPrinter(AName);
    D.LeftMM = 6.35;
    D.TopMM = 4.233;
    D.RightMM = 2.54;
    D.BottomMM = 8.467;
    return D;
}

// Installs the printers as the printer object for the test's life, and
// starts PrintOptions afresh.
class TFakePrinters {
public:
    explicit TFakePrinters(QList<TPrinterDescription> APrinters)
    {
        FOld = SetPrinterObject(std::make_unique<TPrinter>(std::move(APrinters)));
        PrintOptions = TPrintOptions();
    }
    explicit TFakePrinters(const TPrinterDescription& APrinter) : TFakePrinters(QList<TPrinterDescription>{APrinter}) {}
    ~TFakePrinters()
    {
        SetPrinterObject(std::move(FOld));
        PrintOptions = TPrintOptions();
    }
    TFakePrinters(const TFakePrinters&) = delete;
    TFakePrinters& operator=(const TFakePrinters&) = delete;

private:
    std::unique_ptr<TPrinter> FOld;
};

inline TScriptedInteraction::TFailureHandler ReportFailures()
{
    return [](const QString& Failure) { ADD_FAILURE() << Failure.toStdString(); };
}

// Makes the window active, so that focus moves as a user sees it.
inline void Activate(QWidget& AWindow)
{
    AWindow.show();
    QApplication::setActiveWindow(&AWindow);
}

// Replaces the text of a spin edit as typed, key by key.
inline void TypeInto(TSpinEdit* AEdit, const QString& AText)
{
    auto* Line = AEdit->findChild<QLineEdit*>();
    Line->selectAll();
    QTest::keyClick(Line, Qt::Key_Delete);
    QTest::keyClicks(Line, AText);
}

inline void Click(QAbstractButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }
