#pragma once
// Helpers of the bodies that change, rename or delete objects already in
// the draft: records found again by pointer, renamed or deleted through the
// draft's data set so that the row's rollback restores them.

#include "operators/opgeometry.h"

#include <QString>

class CICDraftObject;

namespace kv::ops {

enum : unsigned {
    IDS_BELONGS_TO_PIECE = 5021,
    IDS_NOT_SHEET_NOR_PIECE = 5038,
    IDS_ORIENT_CIRCLE = 5083,
    IDS_LINKED_TO_SIGN = 16824,
    IDS_POINT_BY_LINE = 16927,
    IDS_LINE_BY_POINT = 16928,
    IDS_POINT_BY_ITSELF = 17058,
    IDS_LINE_BY_ITSELF = 17059,
    IDS_OBJECT_BY_ITSELF = 17060,
};

// The row of a record now in the draft, -1 when it left.
int RowOfRecord(CICDraft& draft, const BYTE* record);

// Deletes the object's record and then the record of its name label
// ("___" + name), unless a piece or an inscription refers to the object
// now; a record that already left the draft is passed over.
void RemoveDraftObject(CICDraft& draft, BYTE* record);

// Gives the record a new name within Edit/Post; an exception cancels the
// edit and passes on.
void RenameRecord(CICDraft& draft, BYTE* record, const QString& name);

// Edits the record, lets change work on its object and posts; an exception
// cancels the edit and passes on.
void EditRecord(CICDraft& draft, BYTE* record, const std::function<void(CICDraftObject&)>& change);

// The record of the current sheet, where previews put their marks; null
// without one.
BYTE* CurrentSheetRecord(CICInterpretator& in);

// The label's name for an object name.
inline QString LabelName(const QString& name) { return QStringLiteral("___") + name; }

void InstallLineEditingBodies();
void InstallRenameBodies();
void InstallEqualizeBodies();
void InstallTransformBodies();
void InstallBendBodies();
void InstallPolylineBodies();
void InstallCorrectionBodies();

} // namespace kv::ops

namespace kv {
// Installs the line editing, renaming and equalizing bodies.
void InstallEditingBodies();
} // namespace kv
