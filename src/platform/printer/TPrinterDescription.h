#pragma once
// What the printer object knows of one printer: names, resolution, the
// unprintable strips, its papers, its settings block and its device fonts.
// The Qt backend fills it from CUPS; a fake printer is one written by a test
// or read from a description file (TPrinterDescriptionFile.h).
#include <QList>
#include <QString>

// Font type flags of an enumerated font, as the font enumeration reports them.
constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;

struct TPrinterFontInfo {
    QString FaceName;
    int FontType = DEVICE_FONTTYPE; // or-ed *_FONTTYPE flags
    int AveCharWidth = 0;           // device pixels
    int Height = 0;                 // device pixels; 0 lets the printer object derive it
    bool FixedPitch = true;
};

struct TPrinterPaperInfo {
    int Code = 9;                   // Windows paper code
    double WidthMM = 210, HeightMM = 297; // portrait
};

// What Kind of device the printer's pages go to when printed.
enum class TPrinterKind { Cups, Pdf, Fake };

struct TPrinterDescription {
    QString Name;
    QString Driver = QStringLiteral("winspool");
    QString Port;
    TPrinterKind Kind = TPrinterKind::Fake;
    int DpiX = 300, DpiY = 300;
    // Unprintable strips of the portrait page, millimetres. In landscape the
    // paper turns a quarter counter-clockwise: the portrait right strip
    // becomes the top one, top becomes left, left becomes bottom and bottom
    // becomes right.
    double LeftMM = 0, TopMM = 0, RightMM = 0, BottomMM = 0;
    bool HasSettings = true;        // false: the printer object holds no settings block
    int PaperCode = 9;              // paper code of its settings block at start
    bool Landscape = false;         // orientation at start
    // Papers besides the standard codes; a paper code that is neither here
    // nor standard prints on the first paper listed here, else on A4.
    QList<TPrinterPaperInfo> Papers;
    QList<TPrinterFontInfo> Fonts;  // in enumeration order
    QString OutputFile;             // Pdf and Fake: where printed pages go (PDF); empty asks nobody and prints nothing
};
