/*
 * Shows a log above a one-line input whose fixed prompt the user cannot remove. The input line
 * turns keys and right clicks into callbacks, and the bar joins these to the functions its owner
 * sets, asking masterRunning each time whether a master is active. An entered line goes to
 * masterInput first and becomes a log line only if no master takes it. A revision counter, raised
 * whenever the program sets the line, tells the bar whether the master has already renewed it.
 * Keys typed in the log while a master runs are passed down to the input.
 */
#include "vuredaruzaz/ui/outputbar.h"

#include "platform/ui/helpwindow.h"
#include "views/ui/scrollview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

CICOutputEdit::CICOutputEdit(QWidget* parent)
    : QLineEdit(parent)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12.5);
    setFont(font);
    // Whatever edits the text, the prompt comes back in front.
    connect(this, &QLineEdit::textEdited, this, [this] { KeepPrompt(); });
}

// The prompt is also stored as the last valid text, so that KeepPrompt has something to return to
// before the user types.
void CICOutputEdit::SetPrompt(const QString& prompt)
{
    ++m_nRevision;
    m_strPrompt = prompt;
    m_strLastValid = prompt;
    setText(prompt);
    setCursorPosition(int(text().size()));
}

// With the prompt "Length: " and the text "Length: 25" the result is "25". An empty prompt gives
// the whole text.
QString CICOutputEdit::GetTypedText() const
{
    const QString all = text();
    return all.startsWith(m_strPrompt) ? all.mid(m_strPrompt.size()) : all;
}

// The prompt is dropped along with the text; from then on KeepPrompt accepts anything, since every
// string starts with an empty one.
void CICOutputEdit::ClearInput()
{
    ++m_nRevision;
    m_strPrompt.clear();
    m_strLastValid.clear();
    clear();
}

// An empty text does not raise the revision, so it does not count as a change of the line.
void CICOutputEdit::AppendText(const QString& text)
{
    if (text.isEmpty())
        return;
    ++m_nRevision;
    setText(this->text() + text);
    setCursorPosition(int(this->text().size()));
}

// Runs after the edit and repairs it. With the prompt "A=" and "A=12" typed, selecting everything
// and pressing 7 leaves "7", which is replaced by "A=12". The setText here does not call this
// again, because textEdited is sent for user edits only.
void CICOutputEdit::KeepPrompt()
{
    if (text().startsWith(m_strPrompt)) {
        m_strLastValid = text();
        return;
    }
    // The edit reached into the prompt: take it back.
    setText(m_strLastValid.startsWith(m_strPrompt) ? m_strLastValid : m_strPrompt);
    setCursorPosition(int(text().size()));
}

void CICOutputEdit::keyPressEvent(QKeyEvent* event)
{
    const int promptEnd = int(m_strPrompt.size());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is used up here and does not reach QLineEdit, so the line sends no returnPressed.
        if (onEnter)
            onEnter(GetTypedText());
        return;
    case Qt::Key_Escape:
        if (onEscape)
            onEscape();
        return;
    case Qt::Key_Backspace:
        // Ctrl+Backspace steps the master back instead of erasing a word as QLineEdit would.
        if (event->modifiers() & Qt::ControlModifier) {
            if (onStepBack)
                onStepBack();
            return;
        }
        // Backspace removes the character before the cursor, so it is already refused right behind
        // the prompt: with a prompt of 8 characters, at 8 but not at 9. A selection is let
        // through, and KeepPrompt restores the prompt if it was hit.
        if (cursorPosition() <= promptEnd && !hasSelectedText())
            return;   // the prompt cannot be erased
        break;
    case Qt::Key_Delete:
        // Delete removes the character after the cursor, so right behind the prompt it is allowed;
        // hence "less than" here, unlike Backspace.
        if (cursorPosition() < promptEnd)
            return;
        break;
    default:
        break;
    }
    // Alt with a character is a key of the window (one it may have no use
    // for now), never typed into the answer.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl is excluded because AltGr can arrive as Ctrl+Alt, and characters typed with it belong
    // in the answer.
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) && !(modifiers & Qt::ControlModifier)
        && !event->text().isEmpty() && event->text().front().isPrint()) {
        // An ignored key event goes on to the parent widget, which is how the window gets it.
        event->ignore();
        return;
    }
    // A character typed with the cursor inside the prompt is added at the end of the line instead.
    if (!event->text().isEmpty() && cursorPosition() < promptEnd)
        setCursorPosition(int(text().size()));
    QLineEdit::keyPressEvent(event);
    KeepPrompt();
}

void CICOutputEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        // The designation is typed without its trailing blanks.
        QString all = text();
        // The length test stops the loop at the prompt, whose own trailing blank must stay: "Name:
        // ab  " becomes "Name: ab", but a bare "Name: " is not shortened.
        while (all.size() > m_strPrompt.size() && all.endsWith(QLatin1Char(' ')))
            all.chop(1);
        setText(all);
        if (onDesignation)
            onDesignation(GetTypedText());
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CICOutputEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && onRightRelease)
        onRightRelease((event->modifiers() & Qt::ControlModifier) != 0);
    QLineEdit::mouseReleaseEvent(event);
}

void CICOutputEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Only asks whether the right button has a use, and if so suppresses the menu; the action
    // itself belongs to mouseReleaseEvent. A menu requested from the keyboard still opens.
    if (event->reason() == QContextMenuEvent::Mouse && rightButtonActs
        && rightButtonActs((event->modifiers() & Qt::ControlModifier) != 0)) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}

CICOutputBar::CICOutputBar(QWidget* parent)
    : QDockWidget(parent), m_pLog(new QPlainTextEdit), m_pInput(new CICOutputEdit)
{
    setObjectName(QStringLiteral("OutputBar"));
    setFeatures(QDockWidget::NoDockWidgetFeatures);   // no close or float buttons
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    m_pLog->setReadOnly(true);
    m_pLog->setObjectName(QStringLiteral("OutputLog"));
    m_pLog->setFont(QFont(QStringLiteral("Arial"), 12));
    m_pInput->setObjectName(QStringLiteral("OutputInput"));
    kv::SetHelpContext(m_pLog, HELP_LOG);
    kv::SetHelpContext(m_pInput, HELP_INPUT);
    // The line starts read-only and this class does not unlock it here. Enter and Escape work all
    // the same, as they are handled before QLineEdit.
    m_pInput->setReadOnly(true);
    m_pLog->installEventFilter(this);
    layout->addWidget(m_pLog, 1);
    layout->addWidget(m_pInput);
    setWidget(body);

    m_pInput->onEnter = [this](const QString& text) { OnInputLine(text); };
    m_pInput->onEscape = [this] {
        if (cancelMaster && masterRunning && masterRunning())
            cancelMaster();
    };
    m_pInput->onStepBack = [this] {
        if (masterStepBack && masterRunning && masterRunning())
            masterStepBack();
    };
    m_pInput->onDesignation = [this](const QString& text) {
        if (startDesignation && masterRunning && masterRunning())
            startDesignation(text);
    };
    // This condition must match the one in onRightRelease below; if they differ, a click could
    // both act and open the menu, or do neither.
    m_pInput->rightButtonActs = [this](bool ctrl) {
        return (masterRunning && masterRunning()) || (ctrl && repeatOperator);
    };
    m_pInput->onRightRelease = [this](bool ctrl) {
        // During a master a right click equals Enter with the text typed so far; otherwise only
        // Ctrl with the right button does something, repeating the operator.
        if (masterRunning && masterRunning()) {
            m_pInput->onEnter(m_pInput->GetTypedText());
        } else if (ctrl && repeatOperator) {
            repeatOperator();
        }
    };
}

bool CICOutputBar::IsInputCommandEnabled(int id, bool* handled) const
{
    *handled = true;
    switch (id) {
    case ID_COPY:
        return m_pInput->hasSelectedText();
    case ID_CUT:
        return m_pInput->hasSelectedText() && !m_pInput->isReadOnly();
    case ID_PASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data != nullptr && data->hasText() && !m_pInput->isReadOnly();
    }
    case ID_UNDO:
        return m_pInput->isUndoAvailable();
    // Redo is claimed but kept disabled, so OnInputCommand swallows it.
    case ID_REDO:
        return false;
    default:
        *handled = false;
        return false;
    }
}

bool CICOutputBar::OnInputCommand(int id)
{
    bool handled = false;
    const bool enabled = IsInputCommandEnabled(id, &handled);
    if (!handled)
        return false;
    // A disabled command still counts as handled, so the caller does not take it for a command of
    // someone else.
    if (!enabled)
        return true;
    switch (id) {
    case ID_COPY:
        QApplication::clipboard()->setText(m_pInput->selectedText());
        break;
    case ID_CUT:
        m_pInput->cut();
        break;
    case ID_PASTE:
        m_pInput->paste();
        break;
    case ID_UNDO:
        m_pInput->undo();
        break;
    default:
        break;
    }
    return true;
}

void CICOutputBar::SetLogFont(const QString& name, int size)
{
    QFont font(name.isEmpty() ? QStringLiteral("Arial") : name);
    // The size is in pixels; zero or less keeps the font's default size.
    if (size > 0)
        font.setPixelSize(size);
    m_pLog->setFont(font);
    // The input line is 1.6 times as high as a line of that font.
    const QFontMetrics metrics(font);
    // The product is cut to a whole number: a height of 18 and a leading of 1 give 30.4, so 30
    // pixels.
    m_pInput->setFixedHeight(int((metrics.height() + metrics.leading()) * 1.6));
}

void CICOutputBar::AddLine(const QString& text)
{
    // The oldest lines go first, making room before the new one is added, so the log does not grow
    // past LINE_LIMIT.
    while (m_lines.size() >= LINE_LIMIT)
        m_lines.removeFirst();
    m_lines.append(text);
    m_pLog->setPlainText(m_lines.join(QLatin1Char('\n')));
    // Replacing the whole text resets the view, so it is moved back to the newest line.
    m_pLog->verticalScrollBar()->setValue(m_pLog->verticalScrollBar()->maximum());
    // This removes the prompt too, so a prompt meant to stay must be set after the log line is
    // added.
    m_pInput->ClearInput();
}

void CICOutputBar::AppendToInput(const QString& text)
{
    m_pInput->AppendText(text);
}

void CICOutputBar::PassKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // A hidden line is given the key without the keyboard, which stays in
    // the window that passed it.
    if (isVisible())
        m_pInput->setFocus();
    // Both halves of the stroke are sent because the line acts on both: Enter at the press,
    // Ctrl+Space at the release. sendEvent returns only after delivery, so events on the stack
    // will do.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(m_pInput, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(m_pInput, &release);
}

bool CICOutputBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pLog && event->type() == QEvent::KeyPress && masterRunning && masterRunning()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (CICScrollView::IsTypedCharacter(key) || CICScrollView::IsMasterKey(key)) {
            PassKey(key->key(), key->modifiers(), key->text());
            // True keeps the log from handling the key as well; other keys, and all keys while no
            // master runs, stay with the log.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void CICOutputBar::OnInputLine(const QString& text)
{
    // Must be read before masterInput, which may set a new prompt. If it was 7 and is still 7
    // after an accepted answer, the prompt is set again to drop the old text; at 8 the master's
    // own line stays. An answer that was not accepted remains for correction.
    const int revision = m_pInput->GetRevision();
    const MasterAnswer answer = masterInput ? masterInput(text) : MasterAnswer::NoMaster;
    if (answer == MasterAnswer::NoMaster) {
        AddLine(text);
        return;
    }
    // The master ended with this answer, so its prompt must not linger in the line.
    if (!masterRunning || !masterRunning()) {
        m_pInput->ClearInput();
        return;
    }
    // A master that took the answer without touching the line would have
    // it taken again as the next answer.
    if (answer == MasterAnswer::Accepted && m_pInput->GetRevision() == revision)
        m_pInput->SetPrompt(m_pInput->GetPrompt());
}

QString CICOutputBar::GetLastLine() const
{
    return m_lines.isEmpty() ? QString() : m_lines.last();
}
