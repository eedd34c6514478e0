#pragma once
// The length units of the user interface. A displayed value is the internal
// value (0.1 mm) divided by the unit's factor.

#include <QString>

// Codes: 0 "дмм", 1 "мм", 2 "см", 3 "м", 4 "inch", 5 "дм"; any other code
// gives the entry of code 0. Every output may be null.
void GetUnitInfo(int unit, double* factor, QString* name, int* decimals);

// The value in the unit with its decimals and name: "12.3 см".
QString FormatLengthInUnit(int unit, double value);
