#pragma once
// How a report is printed: copies, duplex, the page range (FirstPage and
// LastPage both 0: all pages), the paper bin and the printer (an index into
// the printer object's list; -1 for its current printer).
#include <QString>

enum class TQRBin { First, Upper, Lower, Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat,
              LargeFormat, LargeCapacity, Cassette, Last };
QString BinName(TQRBin ABin);
bool BinFromName(const QString& AName, TQRBin& ABin);

struct TQRPrinterSettings {
    int Copies = 1;
    bool Duplex = false;
    int FirstPage = 0;
    int LastPage = 0;
    TQRBin OutputBin = TQRBin::First;
    int PrinterIndex = -1;
    bool operator==(const TQRPrinterSettings&) const = default;
};
