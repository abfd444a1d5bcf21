#pragma once
// CalvoroLibraryInit: the library-wide initialisation: the registrations of
// report classes and export filters, the initial print options. Idempotent;
// run by the add-on before its first entry point does anything and by the
// calvoro tool at start. Static initialisers are not used for this: the
// linker drops them from static libraries when nothing refers to them.
void CalvoroLibraryInit();
