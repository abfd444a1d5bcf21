#pragma once
// What a write through QSaveFile leaves behind when its process dies between
// naming its temporary file and renaming it over the target: a file named
// after the target plus "." and six letters or digits ("Raport.rpt.a1B2c3").
// The next successful write of the same file removes them, so a user never
// finds them beside the file. Called by the one writer of a file (or under
// the file's lock), since a live writer's temporary matches too.
#include <QString>

void RemoveStaleSaveFiles(const QString& ATarget);
