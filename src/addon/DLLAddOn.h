#pragma once
// DLLAddOn: the hand-over of the host's application and screen objects.
//
// InitAddOnDLL puts the current (the add-on's own) application and screen
// objects aside and makes the host's ones current: from then on the
// add-on's windows belong to the host's application and its cursor changes
// act on the host's screen. ClearAddOnDLL makes the objects put aside
// current again. A second InitAddOnDLL before ClearAddOnDLL makes its
// objects current and keeps the add-on's own ones put aside; the objects
// passed stay the caller's.
class TApplication;
class TScreen;

namespace DLLAddOn {
void InitAddOnDLL(TScreen* AScreen, TApplication* AApplication);
void ClearAddOnDLL();
} // namespace DLLAddOn
