#pragma once
// The additional size-sign sets of a model: the list that edits the
// model's sets in place ("Альтернативные параметры размножения") and the
// naming of one set with its correspondence table ("Альтернативные
// обмеры").

#include "model/modeldialogrules.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

class CICDlgAltModelLadderon : public QDialog
{
    Q_OBJECT
public:
    enum { kHelpContext = 0x200C4 };
    explicit CICDlgAltModelLadderon(QWidget* parent = nullptr);

    QString m_strName;
    QString m_strAccordanceName;

    void OnChooseSet();
    void OnChooseAccordance();
    void UpdateData();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_accordance = nullptr;
};

class CICDlgAltModelLadderonList : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgAltModelLadderonList(QWidget* parent = nullptr);

    // Set before the dialog runs: the model's list, changed in place.
    CICAltSetList::List* m_pList = nullptr;
    int m_nChosen = -1;

    void OnInitDialog();
    void OnAdd();
    void OnRemove();
    void OnChange();
    void OnUp();
    void OnDown();
    void accept() override;
    void reject() override;

    QListWidget* List() const { return m_listBox; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool AskSet(QString& name, QString& accordance);
    // The row of the selected entry, -1 without one.
    int SelectedRow() const;
    QListWidget* m_listBox = nullptr;
    bool m_bInit = false;
};
