// Objects renamed by pairs, by a name template or by a leading mask,
// coloured, and name labels set beside objects.

#include "operators/opediting.h"

#include "draft/detaldraft.h"
#include "tabulon/field.h"

#include "platform/exceptions.h"

#include <vector>

namespace kv::ops {

namespace {

// Changes the names, colours and labels of objects already in the draft. Each body picks its
// objects, from the operands or by walking all records, and skips empty ones. Under a preview it
// copies them there and leaves the draft alone, except that labelling the whole sheet has no
// preview. Where the whole draft is walked, record pointers are gathered first and the row of each
// is looked up again just before use, because renaming or adding labels can move rows.
void ShowRenamed(const CICDraftObject* object, CICPreviewList* preview)
{
    if (preview == nullptr || object == nullptr)
        return;
    if (object->GetGeom() != nullptr)
        object->AddCopyTo(preview);
    if (object->IsDetal())
        object->AddCopyTo(preview);
}

int BuildRename(CICInterpretator& in, CICPreviewList* preview)
{
    // Old names stand at 0, 2, 4 and new ones at 1, 3, 5, and each column is checked by itself.
    // The row A, X, B, X is refused, as two objects would get the name X.
    CheckRepeatedOperands(in, 0, 2, IDS_REPEATED_OBJECT);
    CheckRepeatedOperands(in, 1, 2, IDS_REPEATED_OBJECT);
    // An old name is shown before its new name is given.
    for (int k = 0; k < Count(in); k += 2) {
        CICDraftObject* object = Op(in, k).m_pObject;
        if (object == nullptr)
            continue;
        // An old name at the end of the row without a partner is shown in a preview and otherwise
        // left as it is.
        if (preview != nullptr)
            ShowRenamed(object, preview);
        else if (k + 1 < Count(in))
            RenameRecord(*in.GetDraft(), object->GetRecord(), Text(in, k + 1));
    }
    return 1;
}

int BuildRenameByTemplate(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 2)
        return 0;
    const QString pattern = Text(in, 0);
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    CICDraft& draft = *in.GetDraft();
    for (int i = 1; i < Count(in); ++i) {
        CICDraftObject* object = Op(in, i).m_pObject;
        if (object == nullptr)
            continue;
        if (preview != nullptr) {
            ShowRenamed(object, preview);
            continue;
        }
        EditRecord(draft, object->GetRecord(), [&](CICDraftObject&) {
            QString name;
            // The name is derived from the record that EditRecord has made current, so this must
            // run inside the edit. The number counts operands from 0 and includes skipped ones: if
            // the second of three is empty, the others get 0 and 2.
            draft.MakeDerivedNameFromCurrent(name, pattern, i - 1);
            draft.SetCurrentName(name);
        });
    }
    return 1;
}

int BuildRenameByMask(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    const QString oldMask = Text(in, 0);
    const bool hasNew = Count(in) > 1;
    const QString newMask = hasNew ? Text(in, 1) : QString();
    CICDraft& draft = *in.GetDraft();
    // Records are taken first: renaming may reorder the name index.
    std::vector<BYTE*> matching;
    for (int row = 0; row < draft.GetNumRecords(); ++row)
        if (CICDraft::HasPrefix(draft.GetNameAt(row), oldMask))
            matching.push_back(draft.GetRecordPtr(row));
    for (BYTE* record : matching) {
        // A record that no longer has a row gives a negative number and is passed over.
        const int row = RowOfRecord(draft, record);
        if (row < 0)
            continue;
        if (preview != nullptr) {
            ShowRenamed(draft.GetObjectAt(row), preview);
            continue;
        }
        // With the old mask alone there is nothing to rename to; such a row serves just to show
        // the matches in a preview.
        if (!hasNew)
            continue;
        // The result is compared with the present name below, because a name left unchanged is
        // held by this very record and would otherwise count as taken.
        QString name = CICDraft::ReplaceNamePrefix(oldMask, newMask, draft.GetNameAt(row));
        // A name another object holds is refused as the draft refuses it
        // for new objects.
        if (name != draft.GetNameAt(row))
            draft.MakeNameUnique(name);
        RenameRecord(draft, record, name);
    }
    return 1;
}

// "5:10" gives x 5 and y 10, "7" both 7, an empty text 0.
void LabelOffsets(CICInterpretator& in, const QString& text, double* dx, double* dy)
{
    // An empty part never reaches the calculator, so ":10" leaves x at 0 and "5:" leaves y at 0.
    // Just the first colon divides the text.
    auto value = [&](const QString& part) { return part.isEmpty() ? 0.0 : in.Calculator().CalculateScaled(part); };
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *dx = *dy = value(text);
        return;
    }
    *dx = value(text.left(colon));
    *dy = value(text.mid(colon + 1));
}

// The caller owns the label. PutLabel releases it to the draft, while the preview in
// BuildDesignate copies it and lets it go.
std::unique_ptr<CICDraftObjectSign> MakeLabel(CICDraft& draft, BYTE* anchor, double dx, double dy)
{
    auto label = std::make_unique<CICDraftObjectSign>();
    label->m_dOffsetX = dx;
    label->m_dOffsetY = dy;
    label->m_dAngle = 0.0;
    label->SetAnchor(&draft, anchor);
    return label;
}

// Sets the label of the object beside it, replacing one of the same name.
void PutLabel(CICDraft& draft, CICDraftObject* object, const QString& objectName, double dx, double dy)
{
    const QString name = LabelName(objectName);
    BYTE* anchor = object->GetRecord();
    // The row test leaves out an object found by name that has no record in this draft, such as
    // one from its base draft. There is then nothing here to edit or delete.
    if (CICDraftObject* old = draft.FindObject(name); old != nullptr && RowOfRecord(draft, old->GetRecord()) >= 0) {
        // An existing label keeps its record and gets new offsets and anchor. An object of another
        // class under that name is deleted, and a fresh label takes the name.
        if (dynamic_cast<CICDraftObjectSign*>(old) != nullptr) {
            EditRecord(draft, old->GetRecord(), [&](CICDraftObject& current) {
                auto& sign = dynamic_cast<CICDraftObjectSign&>(current);
                sign.m_dOffsetX = dx;
                sign.m_dOffsetY = dy;
                sign.m_dAngle = 0.0;
                sign.SetAnchor(&draft, anchor);
            });
            return;
        }
        draft.GotoRecord(RowOfRecord(draft, old->GetRecord()));
        draft.Delete();
    }
    draft.AddDraftObject(MakeLabel(draft, anchor, dx, dy).release(), name, 0);
}

int BuildDesignate(CICInterpretator& in, CICPreviewList* preview)
{
    CheckRepeatedOperands(in, 0, 1, IDS_REPEATED_OBJECT);
    CICDraft& draft = *in.GetDraft();
    for (int k = 0; k < Count(in); ++k) {
        CICDraftObject* object = Op(in, k).m_pObject;
        if (object == nullptr)
            continue;
        double dx = 0.0, dy = 0.0;
        // The offsets come from the operand's own qualifier, so objects in one row can have their
        // labels at different distances.
        LabelOffsets(in, Op(in, k).m_strQualifier, &dx, &dy);
        if (preview != nullptr) {
            object->AddCopyTo(preview);
            MakeLabel(draft, object->GetRecord(), dx, dy)->AddCopyTo(preview);
            continue;
        }
        PutLabel(draft, object, Text(in, k), dx, dy);
    }
    return 1;
}

int BuildDesignateAll(CICInterpretator& in, CICPreviewList* preview)
{
    if (preview != nullptr || Count(in) < 2)
        return 0;
    const double dx = Num(in, 0);
    const double dy = Num(in, 1);
    CICDraft& draft = *in.GetDraft();
    const CICSheet* current = draft.GetCurrentSheet();
    // PutLabel adds and deletes records while the loop below runs. A list made beforehand keeps
    // the new labels out of the walk, and a deleted record fails the row test.
    std::vector<BYTE*> records;
    for (int row = 0; row < draft.GetNumRecords(); ++row)
        records.push_back(draft.GetRecordPtr(row));
    for (BYTE* record : records) {
        const int row = RowOfRecord(draft, record);
        CICDraftObject* object = row >= 0 ? draft.GetObjectAt(row) : nullptr;
        if (object == nullptr || object->GetGeom() == nullptr || !(object->IsPoint() || object->IsLine()))
            continue;
        // Objects of other sheets are left alone. With no current sheet nothing is labelled,
        // though the row still returns 1.
        if (current == nullptr || draft.GetSheetObject(record) != current)
            continue;
        PutLabel(draft, object, draft.GetNameAt(row), dx, dy);
    }
    return 1;
}

// The colour goes into the record's "Color" field and the object draws in
// it; "-" keeps the stored value but draws with the kind's pen again.
int BuildColour(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    // -1 is the value that stands for "-"; the objects to colour follow from operand 1.
    const int colour = Op(in, 0).m_nValue;
    CICDraft& draft = *in.GetDraft();
    for (int k = 1; k < Count(in); ++k) {
        CICDraftObject* object = Op(in, k).m_pObject;
        if (object == nullptr)
            continue;
        if (preview != nullptr) {
            object->AddCopyTo(preview);
            continue;
        }
        EditRecord(draft, object->GetRecord(), [&](CICDraftObject& target) {
            if (colour != -1) {
                uint32_t value = uint32_t(colour);
                draft.GetField(CICDraft::COL_COLOR)->SetAsPointer(&value);
                // The field keeps the colour with the record and this call sets it on the object
                // being edited, so both must get the same value.
                target.ApplyColour(value);
            } else {
                target.ClearColour();
            }
            // Comes after both branches because a piece passes on the colour its object has just
            // ended up with, whether set or cleared.
            if (auto* piece = dynamic_cast<CICDetalDraft*>(&target))
                piece->GetDetal().SetColour(target.GetColour(), 1, 0);
        });
    }
    return 1;
}

} // namespace

void InstallRenameBodies()
{
    InstallOperatorBody(1054, {.build = BuildRename});
    InstallOperatorBody(1055, {.build = BuildRenameByTemplate});
    InstallOperatorBody(1056, {.build = BuildRenameByMask});
    InstallOperatorBody(1114, {.build = BuildDesignate});
    InstallOperatorBody(1115, {.build = BuildDesignateAll});
    InstallOperatorBody(1087, {.build = BuildColour});
}

} // namespace kv::ops
