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
    void AppendText(const QString& text);
    // Counts what the program (not the typist) did to the line: a new
    // prompt, a clearing, text put after the prompt.
    int GetRevision() const { return m_nRevision; }

    // Enter with the text after the prompt; Escape; Ctrl+Backspace;
    // Ctrl+Space (on release) with the text after the prompt, trailing
    // blanks trimmed; the right button released, with the Ctrl state.
    std::function<void(const QString&)> onEnter;
    std::function<void()> onEscape;
    std::function<void()> onStepBack;
    std::function<void(const QString&)> onDesignation;
    std::function<void(bool ctrl)> onRightRelease;
    // Whether the right button's release acts (an answer or a repeat): then
    // no edit menu takes the click.
    std::function<bool(bool ctrl)> rightButtonActs;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void KeepPrompt();

    QString m_strPrompt;
    QString m_strLastValid;   // the text as it last began with the prompt
    int m_nRevision = 0;
};

class CICOutputBar : public QDockWidget
{
    Q_OBJECT
public:
    static constexpr int LINE_LIMIT = 10;
    // Help contexts of the log and of the input line.
    enum : unsigned { HELP_LOG = 10020, HELP_INPUT = 10019 };

    explicit CICOutputBar(QWidget* parent = nullptr);

    void AddLine(const QString& text);
    void SetPrompt(const QString& text) { m_pInput->SetPrompt(text); }
    QString GetPrompt() const { return m_pInput->GetPrompt(); }
    QString GetTypedText() const { return m_pInput->GetTypedText(); }
    void AppendToInput(const QString& text);
    // A key pressed elsewhere for the running master: the input line takes
    // the keyboard and the key, as if pressed there.
    void PassKey(int key, Qt::KeyboardModifiers modifiers, const QString& text = QString());
    // The active master takes the text; without one it goes to the log.
    // An answer the master accepted leaves the line unless the master put
    // something there itself; a refused one stays to be corrected.
    void OnInputLine(const QString& text);
    QString GetLastLine() const;
    QStringList GetLines() const { return m_lines; }
    void SetInputReadOnly(bool readOnly) { m_pInput->setReadOnly(readOnly); }
    CICOutputEdit* Input() const { return m_pInput; }
    QPlainTextEdit* Log() const { return m_pLog; }

    // What became of a typed answer: no master ran, the master took it,
    // or it refused it (its message was shown).
    enum class MasterAnswer { NoMaster, Accepted, Refused };
    // Installed by the application: the running master gets the text.
    std::function<MasterAnswer(const QString&)> masterInput;
    std::function<bool()> masterRunning;
    std::function<void()> cancelMaster;
    std::function<void()> masterStepBack;
    // Ctrl+Space under a running master: the designation sub-master with
    // the typed text. Ctrl with the right button without a master: the
    // command that repeats the last operator.
    std::function<void(const QString&)> startDesignation;
    std::function<void()> repeatOperator;

    // The clipboard and undo commands while the input line has the focus:
    // copy 57634, cut 57635, paste 57637, undo 57643, redo 57644 (always
    // disabled here). False for any other command.
    enum : int { ID_COPY = 57634, ID_CUT = 57635, ID_PASTE = 57637, ID_UNDO = 57643, ID_REDO = 57644,
                 ID_REPEAT_OPERATOR = 32969 };
    bool OnInputCommand(int id);
    bool IsInputCommandEnabled(int id, bool* handled) const;
    // The log's font (the settings' output window font).
    void SetLogFont(const QString& name, int size);

protected:
    // The log passes typed characters and the master keys on to the input
    // line while a master runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_pLog;
    CICOutputEdit* m_pInput;
    QStringList m_lines;
};
