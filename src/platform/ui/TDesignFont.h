#pragma once
// The design font of the add-on's forms. The forms are laid out at fixed
// sizes in "MS Sans Serif", a Windows font that is not installed here;
// fontconfig would draw it in its default sans font (DejaVu Sans), whose
// wider letters overflow the fixed labels and cut their text
// ("pecificati data:"). MapDesignFont makes Qt draw "MS Sans Serif", at the
// size the form asks for, in an installed font whose widths fit those
// layouts: Liberation Sans (Arial's widths), else the next of
// DesignFontFamilies() that is installed.
//
// TForm calls it when a form is made, so every window of the add-on (and
// whatever else in the process names that font) gets it; calling it again
// does nothing. Needs a QGuiApplication.
//
// It reads the font database, which takes a while the first time; one who
// has that read on another thread defers the mapping meanwhile (forms made
// then do not wait for it) and calls MapDesignFont itself once the database
// is read, before any text is measured or drawn.
#include <QString>
#include <QStringList>

// The name the forms give their font.
QString DesignFontName();
// The installed fonts drawn for it, best first.
QStringList DesignFontFamilies();
void MapDesignFont();
void SetDesignFontDeferred(bool ADeferred);
