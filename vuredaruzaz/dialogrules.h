#pragma once
// The rules of the small dialogs of the construction program, apart from
// their windows: the spins and number boxes of the value dialogs, the
// document's properties and additional properties, and the small settings
// dialogs (seam corners, lengths in tenths of a mm).

#include <QString>
#include <cstdint>
#include <functional>

class CVuredaruzazDoc;

namespace ValueRules {
// Draft-sign spin: value +- (100 with Shift, else 10) / scale, written with
// 0, 1 or 2 decimals for scale 1, 10 or 100; another scale leaves the text.
QString DraftSignSpin(const QString& text, int direction, bool shift, int scale);
// Integer spin: the text read as an integer +- 1, written with "%d".
QString IntegerSpin(const QString& text, int direction);
// A number box that lost the focus: ',' becomes '.', and a non-empty text
// is written again with the fewest decimals (at most 5).
QString ReformatDecimalBox(const QString& text);
// An up-down of a number box: the value +- step, written the same way.
QString StepDecimalBox(const QString& text, double step, int direction);
// The text of 0 with two decimals that the draft-sign boxes start with.
QString DraftSignInitialText();
}

// The document values that the additional properties dialog edits.
struct CICDocAddProperties
{
    int units = -1;            // 0-5, -1 none
    int grainDirection = -1;   // 0 up, 1 right, 2 down, 3 left; -1 none
    int faceDown = 0;
    int strictInequalities = 0;
    int firstPointBase = 0;
};

namespace DocPropertyRules {
CICDocAddProperties Read(const CVuredaruzazDoc& doc);
// Writes back each changed value and marks the document modified. A new
// grain direction or face-down setting closes the model windows (the
// callback) and clears the model. Returns whether the model was cleared.
bool Apply(CVuredaruzazDoc& doc, const CICDocAddProperties& before, const CICDocAddProperties& after,
           const std::function<void()>& closeModelWindows);

// "Папка" (drive and folder with the trailing separator) and "Имя" (without
// folder and extension) of a document path; both separators count.
QString PathFolder(const QString& path);
QString PathTitle(const QString& path);
// "%d bytes".
QString SizeText(long long bytes);
// Local time "%d/%m/%Y   %H:%M:%S"; empty for a time that cannot be shown.
QString TimeText(long long time);
}

namespace SettingsRules {
// The seam corner type of a picture button 1148-1174: id - 1147.
inline int SeamCornerType(int buttonId) { return buttonId - 1147; }
// Lengths shown in mm and stored in tenths of a mm.
inline int StoredLength(double mm, double lengthFactor = 10.0) { return int(mm * lengthFactor + (mm >= 0 ? 0.5 : -0.5)); }
inline double ShownLength(int stored, double lengthFactor = 10.0) { return stored / lengthFactor; }
}
