#pragma once
// The answers and checks of the new-algorithm wizards, apart from their
// pages: the new file's path and its test, the first sheet's size, the
// first point's place and the operands and summary made from them.

#include <QString>

// The display unit of the wizard: internal 0.1 mm units per display unit,
// its caption and decimals.
struct CICWizardUnits
{
    double factor = 1.0;
    QString caption;
    int decimals = 0;
    static CICWizardUnits ForCode(int units);
};

namespace WizardRules {
enum : unsigned {
    IDS_EMPTY_NEW_NAME = 10015,
    IDS_CANNOT_CREATE = 10016,
    IDS_EXISTS = 10017,
    IDS_EMPTY_SHEET_NAME = 16727,
    IDS_BAD_WIDTH = 16728,
    IDS_BAD_HEIGHT = 16729,
    IDS_EMPTY_POINT_NAME = 16730,
    IDS_EMPTY_OLD_NAME = 16732,
    IDS_POSITION_FIRST = 16718,
    IDS_SUMMARY_WITH_SET = 16717,
    IDS_SUMMARY_WITHOUT_SET = 16731,
    IDS_SUMMARY_FROM = 16733,
};
// The field a refused answer puts the focus on.
enum Field { FieldNone, FieldName, FieldWidth, FieldHeight };

// folder, "/", name, ".cnstr".
QString NewFilePath(const QString& folder, const QString& name);
// The file page's Next: empty name 10015; an existing file 10017; a file
// that cannot be made 10016 with the system's error. A test file is made
// and deleted at once. Empty text when the page may move on.
QString CheckNewFile(const QString& folder, const QString& name, Field* focus);

// The sheet page: 1200 mm at start, at least 10 mm (equal is accepted).
double InitialSheetSize(const CICWizardUnits& units);
double MinimumSheetSize(const CICWizardUnits& units);
QString CheckSheet(const QString& name, double width, double height, const CICWizardUnits& units, Field* focus);
// The first-point page.
QString CheckPointName(const QString& name, Field* focus);

// Coordinates of the first point for position 0-8 on a W x H sheet.
void FirstPointPosition(int index, double width, double height, double* x, double* y);
QString PositionText(int index);
// "%s %.*f %.*f" and "%s - %.*f %.*f".
QString SheetOperand(const QString& name, double width, double height, int decimals);
QString FirstPointOperand(const QString& name, double x, double y, int decimals);

// The final page's texts.
struct NewSummary
{
    QString name, folder;
    QString setName;   // empty: no set
    QString paramNames[3], paramValues[3];
    QString sheetName;
    double width = 0, height = 0;
    QString pointName;
    int position = 0;
};
QString SummaryNew(const NewSummary& s, const CICWizardUnits& units);
QString SummaryFrom(const QString& name, const QString& folder, const QString& oldPath);
}
