/*
 * Steps, applies or picks up to two draft values: an arrow rewrites its edit and at once hands the
 * enabled rows' texts to the caller's hook, while a pick records its row and both texts and
 * closes.
 */
#include "vuredaruzaz/ui/signvaluesdlg.h"

#include "vuredaruzaz/dialogrules.h"

#include <QLineEdit>

CICDlgStr2ValueDraftObjSign::CICDlgStr2ValueDraftObjSign(QWidget* parent) : CICDlgStr2Value(parent)
{
    m_bApply = true;
    m_bPick = true;
    m_bSpin = true;
    for (int i = 0; i < 2; ++i)
        m_edit[i]->setText(ValueRules::DraftSignInitialText());
}

void CICDlgStr2ValueDraftObjSign::OnInitDialog()
{
    // The edits already hold the caller's texts here.
    if (m_bApplyOnOpening)
        Apply();
}

QStringList CICDlgStr2ValueDraftObjSign::GetValues() const
{
    // The list is packed: with only the second row on, its text is element 0.
    QStringList values;
    if (m_bFirstRow)
        values << m_edit[0]->text();
    if (m_bSecondRow)
        values << m_edit[1]->text();
    return values;
}

void CICDlgStr2ValueDraftObjSign::Apply()
{
    if (m_apply)
        m_apply(GetValues());
}

void CICDlgStr2ValueDraftObjSign::Spin(int row, int direction, bool shift)
{
    m_edit[row]->setText(ValueRules::DraftSignSpin(m_edit[row]->text(), direction, shift, m_nScale));
    Apply();
}

void CICDlgStr2ValueDraftObjSign::SpinFirst(int direction, bool shift)
{
    Spin(0, direction, shift);
}

void CICDlgStr2ValueDraftObjSign::SpinSecond(int direction, bool shift)
{
    Spin(1, direction, shift);
}

void CICDlgStr2ValueDraftObjSign::Pick(int result)
{
    // Closed with OK without applying: the caller lets the user point at
    // the draft with the texts as they stand.
    m_nResult = result;
    for (int i = 0; i < 2; ++i)
        m_strValue[i] = m_edit[i]->text();
    // CICDlgStr2Value::accept would call Apply first, so the base close is called directly.
    QDialog::accept();
}

void CICDlgStr2ValueDraftObjSign::PickFirst()
{
    Pick(1);
}

void CICDlgStr2ValueDraftObjSign::PickSecond()
{
    Pick(2);
}
