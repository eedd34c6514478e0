#pragma once
// "Параметры размножения": which size-sign set a model grades by, its base
// trio and ranges, the allow flags, grading by chosen trios and an
// alternative set. OK ("Перестроить") checks base and range and writes the
// set and the model.

#include "model/model.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgStandart : public QDialog
{
    Q_OBJECT
public:
    enum { kHelpTopic = 10010 };
    // Combo slots: parameter p (0..2) of the main set, kind 0 base, 1
    // minimum, 2 maximum; the alternative set uses slots 9..17.
    explicit CDlgStandart(QWidget* parent = nullptr);

    CICModelLadderon* m_pLadderon = nullptr;
    CICModel* m_pModel = nullptr;
    int m_bChanged = 0;
    int m_bRangesChanged = 0;
    int m_nAlternative = -1;
    std::vector<std::unique_ptr<CICTrio>> m_arTrios;

    void OnInitDialog();
    void accept() override;
    void OnChooseSet();
    void OnChooseAlternative();
    void OnAlternativeToggled();
    void OnGradeByGivenToggled();
    void OnChooseTrios();
    void OnSelection(int slot);
    // Text typed into the combo of a slot.
    void OnTypedText(int slot, const QString& text);
    void UpdateLayout();

    QComboBox* Combo(int slot) const { return m_combo[slot]; }
    QCheckBox* AltBox() const { return m_alt; }
    QCheckBox* InvalidBox() const { return m_invalid; }
    QCheckBox* BeyondBox() const { return m_beyond; }
    QCheckBox* GivenBox() const { return m_given; }
    QPushButton* ChooseTriosButton() const { return m_chooseTriosButton; }
    QLineEdit* NameEdit() const { return m_name; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // fitLists: a parameter whose stored indexes do not all lie in its
    // list shows the set's own base value and the whole list instead.
    void FillCombos(const CICModelLadderon& set, int first, bool fitLists = false);
    void ClearCombos(int first);
    void KeepInRange();
    void ApplyTypedText();
    void Collect(int first, int indexes[9]) const;
    // The alternative's nine selections checked (true with no alternative
    // chosen); StoreAlternative gives them to its set.
    bool CheckAlternative(int indexes[9]);
    void StoreAlternative(const int indexes[9]);
    void BuildTriosFromSet();
    void BuildTriosFromCombos();
    CICModelLadderonAdd* Alternative() const;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_altName = nullptr;
    QCheckBox* m_alt = nullptr;
    QCheckBox* m_invalid = nullptr;
    QCheckBox* m_beyond = nullptr;
    QCheckBox* m_given = nullptr;
    QPushButton* m_chooseTriosButton = nullptr;
    QPushButton* m_rul = nullptr;
    QComboBox* m_combo[18] = {};
    QLabel* m_label[6] = {};
    QWidget* m_altPart = nullptr;
    // The set being set up: the given one, or once another set is chosen a
    // copy read from that set's file, which OK gives to the given one.
    CICModelLadderon* Set() const;
    std::unique_ptr<CICModelLadderon> m_pWorkSet;
    bool m_bInit = false;
    bool m_bFilling = false;
};
