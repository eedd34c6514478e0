#pragma once
// Small dialogs about an algorithm document as a whole: its properties and
// additional construction properties, the algorithm password, the start-up
// choice of what to do, the question whether to stop building a model and
// the choice between the two exports for older versions.

#include "vuredaruzaz/dialogrules.h"

#include <QDialog>
#include <functional>

class CVuredaruzazDoc;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CICDlgDocPropertiesCreatorAdd : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgDocPropertiesCreatorAdd(CVuredaruzazDoc* document, QWidget* parent = nullptr);
    void Initialise();
    int exec() override;
    void accept() override;
    // The five values the dialog starts with, and those it ends with.
    void SetValues(const CICDocAddProperties& values);
    CICDocAddProperties GetValues() const;
    // Button 1348: every name template of the current draft is emptied.
    void ClearTemplates();
    QPushButton* ClearButton() const { return m_clear; }
    QButtonGroup* UnitsGroup() const { return m_units; }
    QButtonGroup* GrainGroup() const { return m_grain; }

    int m_nUnits = -1;
    int m_nGrainDirection = -1;
    int m_bFaceDown = 0;
    int m_bStrictInequalities = 0;
    int m_bFirstPointBase = 0;

private:
    CVuredaruzazDoc* m_pDocument = nullptr;
    QButtonGroup* m_units = nullptr;
    QButtonGroup* m_grain = nullptr;
    QCheckBox* m_faceDown = nullptr;
    QCheckBox* m_strict = nullptr;
    QCheckBox* m_firstBase = nullptr;
    QPushButton* m_clear = nullptr;
};

class CDlgDocPropertiesCreator : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { IDS_READY = 2139 };
    explicit CDlgDocPropertiesCreator(CVuredaruzazDoc* document, QWidget* parent = nullptr);
    void accept() override;
    // "Дополнительно": the additional properties; a changed grain direction
    // or face-down setting closes the model windows and clears the model.
    virtual void ShowAdditionalProperties();
    std::function<void()> m_closeModelWindows;

    QString m_strFolder, m_strName, m_strSize, m_strCreated, m_strSaved, m_strAuthor;
    QCheckBox* LockBox() const { return m_lock; }
    QCheckBox* ReadyBox() const { return m_ready; }

private:
    CVuredaruzazDoc* m_pDocument;
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_ready = nullptr;
};

class CICDlgCreatorLaunch : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 10029 };
    explicit CICDlgCreatorLaunch(QWidget* parent = nullptr);
    // 1 new from scratch, 2 continue, 3 change, 4 new on the base of an old
    // one; 0 after "Отмена" or the close box.
    int m_nAction = 0;
    QPushButton* ActionButton(int action) const { return m_buttons[action - 1]; }

private:
    QPushButton* m_buttons[4] = {};
};

class CICDlgStopModelCreation : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgStopModelCreation(QWidget* parent = nullptr);
    void accept() override;
    void reject() override;
    QCheckBox* DontAskBox() const { return m_box; }
    int m_bDontAskAgain = 0;

private:
    QCheckBox* m_box = nullptr;
};

class CDlgAlgPassword : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 98441 };
    explicit CDlgAlgPassword(QWidget* parent = nullptr);
    void SetPassword(const QString& text);
    void accept() override;
    QLineEdit* Edit() const { return m_edit; }
    QString m_strPassword;

private:
    QLineEdit* m_edit = nullptr;
};

class CICDlgExportAlgoritm212 : public QDialog
{
    Q_OBJECT
public:
    enum : unsigned { IDS_EXPLANATION = 19039 };
    explicit CICDlgExportAlgoritm212(QWidget* parent = nullptr);
    // 0 none, 1 with the password, 2 without.
    int m_nChoice = 0;
    QPushButton* ChoiceButton(int choice) const { return m_buttons[choice - 1]; }
    QString ExplanationText() const;

private:
    QPushButton* m_buttons[2] = {};
    class QPlainTextEdit* m_text = nullptr;
};
