#pragma once
// The checks of the grading parameters dialog: keeping each base value
// within its range while the user picks values, and the check of base and
// range before a rebuild. Indexes are positions in the value lists of the
// set, in the order of CICModelLadderon::Index.

#include <QString>

class CICLadderon;

// Messages of the check.
enum : unsigned {
    IDS_GRADING_NO_SET = 3077,
    IDS_BASE_ABOVE_MAX = 3105,
    IDS_BASE_BELOW_MIN = 3106,
    IDS_BASE_NOT_IN_TABLES = 3107,
};

// A maximum below the base is raised to it; a minimum above the base is
// lowered to it when a base is chosen (base >= 0).
void KeepBaseInRange(int base, int& minimum, int& maximum);

// The check of base and range for one set: the six tests against the
// bounds (only the last failing one gives its message), then the base trio
// must be graded by some table with the flags (the set's size signs then
// hold its values). Empty when it passes, else the message to show.
QString CheckBaseAndRange(CICLadderon& set, const QString& setName, const int indexes[9], int flags);
