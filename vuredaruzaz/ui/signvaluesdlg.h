#pragma once
// The one or two values behind a sign of the draft: each with its label,
// its text, an up-down that steps it by the length unit's scale and a
// button to show the new position of its point with the mouse instead.
// Every change is applied at once (through the hook the caller gives), so
// that the draft follows.

#include "vuredaruzaz/ui/valuedialogs.h"

#include <QStringList>
#include <functional>

class CICDlgStr2ValueDraftObjSign : public CICDlgStr2Value
{
    Q_OBJECT
public:
    explicit CICDlgStr2ValueDraftObjSign(QWidget* parent = nullptr);

    void Apply() override;
    void PickFirst() override;
    void PickSecond() override;
    // Value +- 10 (100 with Shift) / scale, then applied.
    void SpinFirst(int direction, bool shift) override;
    void SpinSecond(int direction, bool shift) override;

    // The texts of the rows shown.
    QStringList GetValues() const;
    // What closed the dialog with OK: 0 the OK button, 1 or 2 the pick
    // button of the first or the second value.
    int GetResult() const { return m_nResult; }

    // The scale of the document's length unit: 1, 10 or 100.
    int m_nScale = 1;
    bool m_bApplyOnOpening = false;
    // Writes the values of the rows shown and runs the algorithm again.
    std::function<void(const QStringList&)> m_apply;

protected:
    void OnInitDialog() override;

private:
    void Spin(int row, int direction, bool shift);
    void Pick(int result);

    int m_nResult = 0;
};
