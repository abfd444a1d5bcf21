#pragma once
// Registers the report classes with the component class registry, so that
// stored definitions naming them are read back as report components:
// TQuickRep, TQRBand, TQRChildBand, TQRGroup, TQRSubDetail, TQRLabel,
// TQRSysData, TQRExpr, TQRDBText, TQRDBCalc, TQRShape, TQRMemo, TQRImage and
// TQRPrintableGrid. Idempotent; the add-on and the tool call it at start.
void RegisterReportClasses();
