#pragma once
// The per-user runtime folder that Qt's GUI applications look up
// (XDG_RUNTIME_DIR). A desktop login sets it; a console, ssh or container
// session often does not, and Qt then falls back to <temp>/runtime-<user>
// with a warning on stderr that a user of the command line cannot act on.
//
// EnsureRuntimeDirectory, called before the Q(Gui)Application is made: when
// XDG_RUNTIME_DIR is unset or empty, it makes that same fallback folder
// (mode 0700) if it is missing and sets XDG_RUNTIME_DIR to it. A folder of
// that name that is not a folder of ours is left alone and the variable
// stays unset (Qt then says what is wrong). Nothing is removed. Does
// nothing on Windows.
void EnsureRuntimeDirectory();
