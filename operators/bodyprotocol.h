#pragma once
// What every operator body shares: the sheet check of creating bodies, the
// check that operands name different objects, the link mark between an
// object and its moved image, undo steps for the current line, the output
// window, and the installation of bodies into the interpreter.

#include "interpreter/operatorregistry.h"

#include <QString>
#include <functional>

class CICDraftObject;

namespace kv::ops {

// Message ids shared by the bodies.
enum : unsigned {
    IDS_REPEATED_OBJECT = 5207,
    IDS_STOP_AT_LINE = 3087,
};

// 5003 "Не задан ни один лист" when the draft holds no sheet.
void RequireSheet(CICInterpretator& in);

// Operands start + stride, start + 2·stride, ... must not repeat a name of
// an operand before them on the same stride (qualifiers in parentheses cut
// off, case-sensitive); the first repeat raises `id` with the name.
int CheckRepeatedOperands(CICInterpretator& in, int start, int stride, unsigned id);

// With a preview list: a segment from the point of A to the point of B, on
// A's record.
void AddAuxLink(CICInterpretator& in, CICDraftObject* a, CICDraftObject* b, CICPreviewList* list);

// A line in the output window. Without a sink installed the line is
// dropped.
void AddOutputLine(const QString& text);
void SetOutputSink(std::function<void(const QString&)> sink);

// Body families; InstallOperatorBodies installs them all.
void InstallControlFlowBodies();
void InstallSheetAndVariableBodies();
void InstallConstructionBodies();

} // namespace kv::ops

namespace kv {

// Installs the bodies of the operators library into the interpreter's
// registry (once is enough; again replaces them with the same).
void InstallOperatorBodies();

} // namespace kv
