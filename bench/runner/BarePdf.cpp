// The peer of the report-to-PDF figures of bench_runner: a bare program that
// runs a statement on an SQLite file with libsqlite3 and paints its rows as
// a table with QPdfWriter, a line a row, a new page when one is full, the
// page number at the foot.
//
//   bench_bare_pdf DB.sqlite STATEMENT OUT.pdf
#include <sqlite3.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_bare_pdf DB.sqlite STATEMENT OUT.pdf\n");
        return 2;
    }
    sqlite3* Db = nullptr;
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_open_v2(argv[1], &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(Db, argv[2], -1, &Stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(Db));
        return 1;
    }
    QPdfWriter Writer(QString::fromLocal8Bit(argv[3]));
    Writer.setPageSize(QPageSize(QPageSize::A4));
    Writer.setResolution(72);
    QPainter Painter(&Writer);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(8);
    Painter.setFont(Font);
    const int Columns = sqlite3_column_count(Stmt);
    const int Width = Writer.width(), Height = Writer.height();
    const int Line = 12, Top = 20, Bottom = Height - 30;
    const int ColumnWidth = Columns > 0 ? (Width - 40) / Columns : Width;
    int Y = Top, Page = 1;
    while (sqlite3_step(Stmt) == SQLITE_ROW) {
        if (Y + Line > Bottom) {
            Painter.drawText(Width / 2, Height - 15, QString::number(Page));
            Writer.newPage();
            ++Page;
            Y = Top;
        }
        for (int C = 0; C < Columns; ++C) {
            const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, C));
            Painter.drawText(QRect(20 + C * ColumnWidth, Y, ColumnWidth - 4, Line), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromUtf8(Text ? Text : ""));
        }
        Painter.drawLine(20, Y + Line, Width - 20, Y + Line);
        Y += Line;
    }
    Painter.drawText(Width / 2, Height - 15, QString::number(Page));
    Painter.end();
    sqlite3_finalize(Stmt);
    sqlite3_close(Db);
    return 0;
}
