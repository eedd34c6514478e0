#pragma once
// The small dialogs that ask for one, two or three values or for a choice
// from a list of strings. The draft-sign variants apply their value at once
// (through the hook their caller gives) so that the draft follows.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// Two arrow buttons beside an edit box.
class CICUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit CICUpDown(QWidget* parent = nullptr);
signals:
    // +1 up, -1 down.
    void spun(int direction);
};

class CICDlgStrValue : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgStrValue(QWidget* parent = nullptr);
    CICDlgStrValue(const QString& prompt, const QString& caption, const QString& value, QWidget* parent = nullptr);

    void SetPrompt(const QString& prompt) { m_strPrompt = prompt; }
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    void SetInitialValue(const QString& value) { m_strValue = value; }
    QString GetValue() const { return m_strValue; }

    // The opening steps; run before the dialog is first shown.
    void Initialise();
    int exec() override;
    void accept() override;

    virtual void Apply() {}
    // The up-down: the value as an integer +- 1.
    virtual void Spin(int direction, bool shift);

    QLineEdit* Edit() const { return m_edit; }
    QPushButton* ApplyButton() const { return m_apply; }
    CICUpDown* UpDown() const { return m_upDown; }

    bool m_bApply = false;
    bool m_bSpin = false;

protected:
    void showEvent(QShowEvent* event) override;

    QString m_strValue, m_strPrompt, m_strCaption;
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    CICUpDown* m_upDown = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_bInitialised = false;
};

// The value behind a sign on the draft: the spins step by 10 (100 with
// Shift) divided by the scale of the length unit, and every change is
// applied at once.
class CICDlgStrValueDraftObjSign : public CICDlgStrValue
{
    Q_OBJECT
public:
    explicit CICDlgStrValueDraftObjSign(QWidget* parent = nullptr);
    void Spin(int direction, bool shift) override;
    void Apply() override;

    int m_nScale = 1;
    // Writes the value into its formula row or algorithm line and runs the
    // algorithm again (the document's part).
    std::function<void(const QString&)> m_apply;
};

// Two values, each row with its label, edit, up-down and pick button; OK
// takes the texts and applies them.
class CICDlgStr2Value : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgStr2Value(QWidget* parent = nullptr);

    // The opening steps; run before the dialog is first shown.
    void Initialise();
    int exec() override;
    void accept() override;

    virtual void Apply() {}
    virtual void PickFirst() {}
    virtual void PickSecond() {}
    // The up-downs: the value as an integer +- 1.
    virtual void SpinFirst(int direction, bool shift);
    virtual void SpinSecond(int direction, bool shift);

    QLineEdit* Edit(int i) const { return m_edit[i]; }
    CICUpDown* UpDown(int i) const { return m_upDown[i]; }
    QPushButton* PickButton(int i) const { return m_pick[i]; }
    QPushButton* ApplyButton() const { return m_apply; }

    QString m_strValue[2];
    QString m_strPrompt[2];
    QString m_strCaption;
    bool m_bApply = false;
    bool m_bPick = false;
    bool m_bSpin = false;
    bool m_bFirstRow = true;
    bool m_bSecondRow = true;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void OnInitDialog() {}

    QLabel* m_label[2] = {};
    QLineEdit* m_edit[2] = {};
    CICUpDown* m_upDown[2] = {};
    QPushButton* m_pick[2] = {};
    QPushButton* m_apply = nullptr;
    bool m_bInitialised = false;
};

// Up to three numbers; Enter and Esc do not close it.
class CICDlgStr3Value : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgStr3Value(QWidget* parent = nullptr);
    void Initialise();
    int exec() override;

    QString m_strCaption;
    QString m_strPrompt[3];
    QString m_strValue[3];
    double m_dStep = 0.0;

    QLineEdit* Edit(int i) const { return m_edit[i]; }
    CICUpDown* UpDown(int i) const { return m_upDown[i]; }
    // A box that lost the focus.
    void Reformat(int i);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label[3] = {};
    QLineEdit* m_edit[3] = {};
    CICUpDown* m_upDown[3] = {};
    bool m_bInitialised = false;
};

// A choice from a list of strings.
class CICDlgStrListValue : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgStrListValue(QWidget* parent = nullptr);
    CICDlgStrListValue(unsigned promptId, unsigned captionId, const QStringList& choices, QWidget* parent = nullptr);

    void SetCaption(const QString& caption) { m_strCaption = caption; }
    void SetPrompt(const QString& prompt) { m_strPrompt = prompt; }
    virtual void AppendChoices(const QStringList& choices) { m_arChoices += choices; }

    void Initialise();
    int exec() override;
    void accept() override;
    QListWidget* List() const { return m_list; }

    QStringList m_arChoices;
    QString m_strPrompt, m_strCaption;
    int m_nExtraWidth = 0;
    int m_nExtraHeight = 0;
    int m_nHelpContext = -1;
    QString m_strResult;
    int m_nResult = -1;

protected:
    virtual void OnInitDialog() {}
    QLabel* m_label = nullptr;
    QListWidget* m_list = nullptr;
    bool m_bInitialised = false;
};

// Several choices: one flag per choice, in and out.
class CICDlgStrListValueMultiSelect : public CICDlgStrListValue
{
    Q_OBJECT
public:
    explicit CICDlgStrListValueMultiSelect(QWidget* parent = nullptr);
    void AppendChoices(const QStringList& choices) override;
    void accept() override;

    std::vector<int> m_arFlags;

protected:
    void OnInitDialog() override;
};
