#pragma once
// The output bar at the bottom of the main window: a log of the last lines
// the program wrote and an input line that shows the running master's
// question (the prompt, which cannot be erased) and takes the typed answer.

#include <QDockWidget>
#include <QLineEdit>
#include <functional>

class QPlainTextEdit;

// The input line: the prompt stays in front of the typed text.
class CICOutputEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CICOutputEdit(QWidget* parent = nullptr);

    void SetPrompt(const QString& prompt);
    const QString& GetPrompt() const { return m_strPrompt; }
    QString GetTypedText() const;
    void ClearInput();

    // Enter with the text after the prompt; Escape; Ctrl+Backspace.
    std::function<void(const QString&)> onEnter;
    std::function<void()> onEscape;
    std::function<void()> onStepBack;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void KeepPrompt();

    QString m_strPrompt;
    QString m_strLastValid;   // the text as it last began with the prompt
};

class CICOutputBar : public QDockWidget
{
    Q_OBJECT
public:
    static constexpr int LINE_LIMIT = 10;

    explicit CICOutputBar(QWidget* parent = nullptr);

    void AddLine(const QString& text);
    void SetPrompt(const QString& text) { m_pInput->SetPrompt(text); }
    QString GetPrompt() const { return m_pInput->GetPrompt(); }
    QString GetTypedText() const { return m_pInput->GetTypedText(); }
    void AppendToInput(const QString& text);
    // The active master takes the text; without one it goes to the log.
    void OnInputLine(const QString& text);
    QString GetLastLine() const;
    QStringList GetLines() const { return m_lines; }
    void SetInputReadOnly(bool readOnly) { m_pInput->setReadOnly(readOnly); }
    CICOutputEdit* Input() const { return m_pInput; }
    QPlainTextEdit* Log() const { return m_pLog; }

    // Installed by the application: true when a running master took the
    // text (it then keeps its prompt).
    std::function<bool(const QString&)> masterInput;
    std::function<bool()> masterRunning;
    std::function<void()> cancelMaster;
    std::function<void()> masterStepBack;

private:
    QPlainTextEdit* m_pLog;
    CICOutputEdit* m_pInput;
    QStringList m_lines;
};
