#pragma once
// The answer of a modal window or a message box: which button closed it.
// mrNone means "still open" (a form's ModalResult while it runs).

enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
};

// "mrOk", "mrCancel", ...: for test messages and diagnostics.
const char* ModalResultName(TModalResult AResult);
