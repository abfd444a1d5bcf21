// Where the time of a QPdfWriter goes for a table of five text columns:
// one drawText per cell, cached QStaticText per distinct text, and cached
// QGlyphRun per distinct text drawn with drawGlyphRun. Prints seconds.
#include <QElapsedTimer>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QStaticText>
#include <QTextLayout>
#include <cstdio>

// Columns differ in how often a text repeats, which decides what the caches in Run can gain. Over
// 10000 rows the running number and the amount are new in each row, while there are only 997
// names, 301 addresses and 84 dates (12 and 28 first coincide after 84 rows). Row 0 gives "1",
// "Client 0", "Str. Lunga nr. 0", "0,50" and "2024-01-01".
static QString Cell(int Row, int Col)
{
    switch (Col) {
    case 0: return QString::number(Row + 1);
    case 1: return QStringLiteral("Client %1").arg(Row % 997);
    case 2: return QStringLiteral("Str. Lunga nr. %1").arg(Row % 301);
    case 3: return QString::number((Row * 37) % 10000) + QStringLiteral(",50");
    default: return QStringLiteral("2024-%1-%2").arg(1 + Row % 12, 2, 10, QChar('0')).arg(1 + Row % 28, 2, 10, QChar('0'));
    }
}

// Writes one PDF and times it from opening the writer to P.end(). Mode picks how the text is
// drawn; the cell strings and grid lines are made in each mode, so mode 3 is the base to subtract
// from the others.
static double Run(int Rows, int Mode, const QString& Path)
{
    QElapsedTimer T;
    T.start();
    QPdfWriter W(Path);
    W.setResolution(254);
    QPainter P(&W);
    QFont F(QStringLiteral("Liberation Sans"));
    F.setPixelSize(35);
    P.setFont(F);
    // Local to the call, so each run starts with empty caches and pays for filling them.
    QHash<QString, QStaticText> Static;
    QHash<QString, QGlyphRun> Runs;
    const int PerPage = 56;
    for (int R = 0; R < Rows; ++R) {
        if (R > 0 && R % PerPage == 0)
            W.newPage();
        // Row 57 has R % 56 = 1 and so lands at 245 on the second page.
        const int Y = 200 + (R % PerPage) * 45;
        for (int C = 0; C < 5; ++C) {
            const QString S = Cell(R, C);
            const QPointF Pt(100 + C * 380, Y + 35);
            if (Mode == 3)
                ;
            else if (Mode == 0)
                P.drawText(Pt, S);
            else if (Mode == 1) {
                auto It = Static.find(S);
                if (It == Static.end()) {
                    QStaticText St(S);
                    // Laid out now for the painter's transform and font, so later draws of the
                    // same text can skip that work.
                    St.prepare(P.transform(), F);
                    It = Static.insert(S, St);
                }
                // drawStaticText takes the top left corner where drawText takes the baseline,
                // hence the 35 taken off again.
                P.drawStaticText(Pt - QPointF(0, 35), *It);
            } else {
                auto It = Runs.find(S);
                if (It == Runs.end()) {
                    QTextLayout L(S, F);
                    L.beginLayout();
                    L.createLine();
                    L.endLayout();
                    It = Runs.insert(S, L.glyphRuns().value(0));
                }
                P.drawGlyphRun(Pt, *It);
            }
            P.drawLine(QPointF(100 + C * 380, Y), QPointF(480 + C * 380, Y));
        }
    }
    P.end();
    return T.nsecsElapsed() / 1e9;
}

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    const int Rows = argc > 1 ? atoi(argv[1]) : 10000;
    const char* Names[] = {"drawText per cell", "cached QStaticText", "cached QGlyphRun", "grid lines only"};
    // M serves both as the mode and as the index into Names, so the two orders must agree.
    for (int M = 0; M < 4; ++M)
        std::printf("%-20s %d rows: %.3f s\n", Names[M], Rows, Run(Rows, M, QStringLiteral("/tmp/probe%1.pdf").arg(M)));
}
