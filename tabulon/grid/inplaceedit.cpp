/*
 * Runs the editors that open over a grid cell: a text box, a combo box with or without an edit
 * part, and a password line. Each is placed and given its first key by its constructor, and lives
 * until EndEdit, reached by a closing key, by loss of focus or through GridKillInPlaceEdit.
 * EndEdit raises m_bEnded before it closes anything, because handing the focus back calls it
 * again. The grid then gets the text and the last key through OnInPlaceNotify. Cancelling takes
 * the same road, with the starting text put back (the password line emptied) and VK_ESCAPE as the
 * key.
 */
#include "tabulon/grid/inplaceedit.h"

#include "platform/ui/keyboardkeys.h"
#include "tabulon/grid/gridctrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <algorithm>
#include <functional>
#include <memory>

KV_IMPLEMENT_DYNAMIC(CInPlaceEdit, CObject)
KV_IMPLEMENT_DYNAMIC(CInPlaceList, CObject)
KV_IMPLEMENT_DYNAMIC(CComboEdit, CObject)
KV_IMPLEMENT_DYNAMIC(CInPlaceMasked, CObject)

namespace {

// An editor that ends while it has the keyboard hands it back to its grid,
// so the keys after Enter go on to the grid and not to the window's next
// field. One that lost the keyboard to a click elsewhere leaves it there.
void ReturnFocusToGrid(QWidget* editor, QWidget* grid)
{
    QWidget* focus = QApplication::focusWidget();
    // The ancestor test covers a combo box whose edit part holds the keyboard.
    if (grid != nullptr && focus != nullptr && (focus == editor || editor->isAncestorOf(focus)))
        grid->setFocus(Qt::OtherFocusReason);
}

// The keyboard went into the list's own drop-down (its button was
// pressed): the edit goes on.
bool FocusInOwnList(const QComboBox* list, const QFocusEvent* event)
{
    if (event->reason() == Qt::PopupFocusReason)
        return true;
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* popup = list->view() != nullptr ? list->view()->window() : nullptr;
    // A view that still sits in the list's own window has no window of its own to compare with.
    // Without the popup != list->window() test, focus on any field of that window would count as
    // being in the list.
    return focus != nullptr && popup != nullptr && popup != list->window() && focus->window() == popup;
}

// Packs an editor's message for the grid, with the last key in lParam. Without an owner nothing is
// sent. Row and column are the cell's, except for GVN_EDIT_GROWN, where Grow passes the new width
// and height in them.
void Notify(CGridCtrl* owner, int code, int row, int col, const QString& text, unsigned lastKey)
{
    if (owner == nullptr)
        return;
    _GV_ITEM item;
    item.row = row;
    item.col = col;
    item.mask = GVIF_TEXT | GVIF_PARAM;
    item.szText = text;
    item.lParam = intptr_t(lastKey);
    owner->OnInPlaceNotify(code, item);
}

// Relies on the virtual key codes being consecutive: Page Up, Page Down, End, Home, then the four
// arrows.
bool IsNavigationKey(unsigned key)
{
    return key >= VK_PRIOR && key <= VK_DOWN;
}

unsigned KeyOf(const QKeyEvent* event)
{
    return VirtualKeyOf(event->key());
}

// A Ctrl letter of another layout as the Latin letter of its key, so that
// the editors keep their own keys on every layout (Ctrl+Ф selects all as
// Ctrl+A does); null for every other key.
std::unique_ptr<QKeyEvent> AsLatinKey(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return nullptr;
    const int latin = kv::PhysicalKey(event);
    if (latin == event->key() || latin < Qt::Key_A || latin > Qt::Key_Z)
        return nullptr;
    auto key = std::make_unique<QKeyEvent>(event->type(), latin, event->modifiers(), event->nativeScanCode(),
                                           event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                                           event->isAutoRepeat(), ushort(event->count()));
    // A new event starts out accepted. Clearing that lets the callers tell from isAccepted()
    // whether the editor made use of the key.
    key->ignore();
    return key;
}

// Alt (or the logo key) with a character: a key of the window, which the
// window may have no use for now; the cell never gets its character.
bool IsWindowCharKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl rules the key out because Windows reports AltGr as Ctrl+Alt, and AltGr characters
    // belong in the cell. Alt with an arrow has no text and isn't caught either.
    return (modifiers & (Qt::AltModifier | Qt::MetaModifier)) && !(modifiers & Qt::ControlModifier)
        && !event->text().isEmpty() && event->text().front().isPrint();
}

// A window's key (above) is ignored by the editor, which leaves it to the
// window; true when so.
bool LeftToTheWindow(QKeyEvent* event)
{
    if (!IsWindowCharKey(event))
        return false;
    event->ignore();
    return true;
}

// Whether the editor takes the key for itself before the window's
// shortcuts see it, judged by the key pressed. A key the editor keeps never
// reaches the table's commands: what is typed stays in the cell.
bool KeepsShortcutKey(QEvent* event, const std::function<void(QKeyEvent*)>& editorEvent)
{
    // The cast needs a key event, which a ShortcutOverride is. The Latin copy keeps that type, so
    // the editor is asked whether it wants the key; accepting the original makes Qt deliver it as
    // a key press instead of a shortcut.
    auto latin = AsLatinKey(static_cast<QKeyEvent*>(event));
    if (latin == nullptr)
        return false;
    editorEvent(latin.get());
    if (!latin->isAccepted())
        return false;
    event->accept();
    return true;
}

// The editor keeps its own Ctrl keys of any layout (base: the editor's
// own event handling), and Tab reaches its key handler rather than moving
// the focus. True when the event was taken.
bool TakeEditorEvent(QEvent* event, const std::function<void(QKeyEvent*)>& base,
                     const std::function<void(QKeyEvent*)>& keyPress)
{
    if (event->type() == QEvent::ShortcutOverride && KeepsShortcutKey(event, base))
        return true;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget's event handling would use Tab and Shift+Tab to move the focus before
        // keyPressEvent saw them, so they are passed straight to the handler.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPress(key);
            return true;
        }
    }
    return false;
}

// An editor whose edit ended hands the keyboard back, tells its grid the
// final text and the key that ended it, and goes.
void CloseEditor(QWidget* editor, CGridCtrl* owner, int row, int col, const QString& text, unsigned lastKey)
{
    // The focus moves first, because hiding a focused widget makes Qt pass the focus on by itself.
    // The editor's own key or focus handler may still be running, so it is released with
    // deleteLater and not deleted here.
    ReturnFocusToGrid(editor, owner);
    editor->hide();
    Notify(owner, GVN_ENDLABELEDIT, row, col, text, lastKey);
    editor->deleteLater();
}

} // namespace

// ---------------------------------------------------------------- text editor

CInPlaceEdit::CInPlaceEdit(CGridCtrl* owner, const QRect& rect, unsigned style, unsigned id, int row, int col,
                           const QString& initText, unsigned firstChar)
    : QPlainTextEdit(owner != nullptr ? owner->viewport() : nullptr)
    , m_pOwner(owner), m_nRow(row), m_nColumn(col), m_sInitText(initText), m_Rect(rect), m_nStyle(style)
{
    // The widget is placed, filled and shown before the caret is set, as finding the caret needs
    // the text laid out. The first key then decides where the caret goes and whether a character
    // is typed.
    setObjectName(QStringLiteral("inplace%1").arg(id));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only a multi-line editor wraps; a single-line one keeps its text on one line and widens in
    // Grow.
    setLineWrapMode((style & ES_MULTILINE) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    document()->setDocumentMargin(1);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    document()->setDefaultTextOption(option);
    if (owner != nullptr)
        setFont(owner->GetGridFont());
    // The widget is one pixel larger than m_Rect to the right and below. Grow keeps to the same
    // rule.
    setGeometry(rect.adjusted(0, 0, 1, 1));
    setPlainText(initText);
    show();
    setFocus(Qt::OtherFocusReason);

    const int index = CharFromGridPoint();
    QTextCursor cursor = textCursor();
    switch (firstChar) {
    case 1:
    case VK_RETURN:
        // Enter and 1 use the caret place kept by the grid, but a place at the very start counts
        // as none and the caret goes to the end.
        cursor.setPosition(index > 0 ? index : int(initText.size()));
        setTextCursor(cursor);
        break;
    case VK_BACK:
        // Backspace opens the cell with its last character already removed, wherever the kept
        // caret was.
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
        TypeChar(VK_BACK);
        break;
    // These keys only carried the edit over from another cell: the caret is placed and nothing is
    // typed.
    case VK_TAB: case VK_SPACE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        cursor.setPosition(index);
        setTextCursor(cursor);
        break;
    default:
        cursor.setPosition(index);
        setTextCursor(cursor);
        if (firstChar != 0)
            TypeChar(firstChar & ~kTypedCharFlag);
        break;
    }
    ensureCursorVisible();
}

// Turns the caret point kept by the grid into a text position in this editor. The end of the
// starting text is used when there is no owner or the point is (-1, -1). The point is in the
// parent's coordinates: an x of 130 in an editor starting at 100 is looked up at 31.
int CInPlaceEdit::CharFromGridPoint() const
{
    if (m_pOwner == nullptr)
        return int(m_sInitText.size());
    const QPoint point = m_pOwner->GetLastCaretPoint();
    if (point == QPoint(-1, -1))
        return int(m_sInitText.size());
    const QPoint local = mapFrom(parentWidget(), point) + QPoint(1, 0);
    return cursorForPosition(local).position();
}

// Keeps the caret in the parent's coordinates and not as a text index, so that an editor opened
// over another cell can put its caret at the same place on the screen.
void CInPlaceEdit::StoreCaretPoint()
{
    if (m_pOwner == nullptr)
        return;
    const QRect caret = cursorRect();
    m_pOwner->SetLastCaretPoint(mapTo(parentWidget(), caret.topLeft()));
}

// Changes the document directly, without a key event, so it has to call Grow itself.
void CInPlaceEdit::TypeChar(unsigned ch)
{
    if (ch == VK_BACK)
        textCursor().deletePreviousChar();
    else
        textCursor().insertText(QString(QChar(char16_t(ch))));
    Grow();
}

// Enlarges the editor to fit its text and never shrinks it. Two spaces are added to the measured
// text to leave room for typing.
void CInPlaceEdit::Grow()
{
    const QString text = toPlainText() + QStringLiteral("  ");
    const QFontMetrics fm(font());
    QWidget* area = parentWidget();
    if (!(m_nStyle & ES_MULTILINE)) {
        const int width = fm.horizontalAdvance(text);
        if (width > m_Rect.width()) {
            int right = m_Rect.left() + width;
            if (area != nullptr)
                right = std::min(right, area->width() - 1);
            // The parent's edge limits the growth but never pulls the right side in. From 100 with
            // a text 150 wide the edge would be 250; in a parent 240 wide it stops at 239.
            m_Rect.setRight(std::max(right, m_Rect.right()));
            setGeometry(m_Rect.adjusted(0, 0, 1, 1));
        }
        return;
    }
    const int space = fm.horizontalAdvance(QLatin1Char(' '));
    // The height is practically unlimited, so the wrapped text reports what it needs. At least one
    // pixel of width is kept for a box narrower than a space.
    QRect bounds = fm.boundingRect(QRect(0, 0, std::max(1, m_Rect.width() - space), 1 << 20), Qt::TextWordWrap, text);
    bounds.setWidth(bounds.width() + space);
    bounds.setHeight(bounds.height() + 2 * space);
    bool grew = false;
    // The extra 1 is the pixel by which the widget is taller than m_Rect.
    if (m_Rect.height() + 1 < bounds.height()) {
        m_Rect.setBottom(m_Rect.top() + bounds.height() + 1);
        grew = true;
    }
    // Text wraps at words, so the width grows only when a single word doesn't fit the box.
    if (m_Rect.width() < bounds.width()) {
        m_Rect.setRight(m_Rect.left() + bounds.width());
        grew = true;
    }
    if (grew) {
        setGeometry(m_Rect.adjusted(0, 0, 1, 1));
        Notify(m_pOwner, GVN_EDIT_GROWN, m_Rect.width(), m_Rect.height(), text, m_nLastChar);
    }
}

bool CInPlaceEdit::event(QEvent* event)
{
    if (TakeEditorEvent(event, [this](QKeyEvent* key) { QPlainTextEdit::event(key); },
                        [this](QKeyEvent* key) { keyPressEvent(key); }))
        return true;
    return QPlainTextEdit::event(event);
}

void CInPlaceEdit::CancelEdit()
{
    if (m_bEnded)
        return;
    // EndEdit reports whatever the box holds, so the starting text must be back before it runs.
    setPlainText(m_sInitText);
    m_nLastChar = VK_ESCAPE;
    EndEdit();
}

// The order matters: keys of the window go first, then Ctrl letters of other layouts, then the
// keys that end the edit. What is left is ordinary typing for QPlainTextEdit.
void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    if (LeftToTheWindow(event))
        return;
    if (auto latin = AsLatinKey(event)) {
        QPlainTextEdit::keyPressEvent(latin.get());
        if (latin->isAccepted())
            return;
    }
    const unsigned key = KeyOf(event);
    if (key == VK_ESCAPE) {
        // A disabled editor can't be cancelled, but Escape is still consumed.
        if (isEnabled())
            CancelEdit();
        return;
    }
    if (key == VK_TAB || key == VK_RETURN) {
        m_nLastChar = key;
        EndEdit();
        return;
    }
    // Ctrl with an arrow or a Page key ends the edit and keeps the caret's place for the next
    // cell. Ctrl+Home and Ctrl+End stay with the text.
    if (IsNavigationKey(key) && key != VK_HOME && key != VK_END && (event->modifiers() & Qt::ControlModifier)) {
        m_nLastChar = key;
        StoreCaretPoint();
        EndEdit();
        return;
    }
    if (key == VK_SPACE && (event->modifiers() & Qt::ControlModifier)) {
        textCursor().insertText(QStringLiteral(" "));
        // Remembers that Ctrl was down when Space was pressed; keyReleaseEvent does the rest.
        m_bSelectListKey = true;
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    if (!event->text().isEmpty() && !IsNavigationKey(key))
        Grow();
}

void CInPlaceEdit::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    // Ctrl may go up before Space does: the press decides.
    const bool selectList = m_bSelectListKey || (event->modifiers() & Qt::ControlModifier);
    // Releases made by auto-repeat leave the mark standing until the key really goes up.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_bSelectListKey = false;
    if (event->key() == Qt::Key_Space && selectList) {
        QString text = toPlainText();
        // Takes off all white space at the end, and with it the space that Ctrl+Space typed there.
        // The grid gets the trimmed text, and the edit stays open.
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        setPlainText(text);
        // setPlainText puts the caret at the start, so it is moved back to the end.
        moveCursor(QTextCursor::End);
        Notify(m_pOwner, GVN_SELECT_LIST, m_nRow, m_nColumn, text, m_nLastChar);
    }
}

// Asks for the list without the key, passing the text as it stands. Once the edit has ended it
// does nothing.
void CInPlaceEdit::RequestSelectList()
{
    if (!m_bEnded)
        Notify(m_pOwner, GVN_SELECT_LIST, m_nRow, m_nColumn, toPlainText(), m_nLastChar);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    // Reached when closing the editor moves the focus. Returning here keeps the caret point as it
    // was, so Enter or Tab doesn't store a new one.
    if (m_bEnded) {
        QPlainTextEdit::focusOutEvent(event);
        return;
    }
    StoreCaretPoint();
    QPlainTextEdit::focusOutEvent(event);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    if (m_bEnded)
        return;
    // Set before CloseEditor, whose change of focus runs focusOutEvent at once; a later mark would
    // report the edit twice.
    m_bEnded = true;
    CloseEditor(this, m_pOwner, m_nRow, m_nColumn, toPlainText(), m_nLastChar);
}

// ---------------------------------------------------------------- list

CInPlaceList::CInPlaceList(CGridCtrl* owner, const QRect& rect, unsigned style, unsigned id, int row, int col,
                           const QStringList& items, const QString& initText, unsigned firstChar)
    : QComboBox(owner != nullptr ? owner->viewport() : nullptr)
    , m_sInitText(initText), m_nRow(row), m_nCol(col), m_pOwner(owner)
{
    setObjectName(QStringLiteral("inplace%1").arg(id));
    // The low two bits of the style hold the kind of combo box. CBS_DROPDOWNLIST allows no typing,
    // and m_edit then stays null.
    const bool dropDownList = (style & 3u) == CBS_DROPDOWNLIST;
    setEditable(!dropDownList);
    // Enter in the edit part must not add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(m_nNumLines);
    if (owner != nullptr)
        setFont(owner->GetGridFont());
    // Shown sorted, as a sorted list box does.
    QStringList sorted = items;
    // Case is ignored, and the stable sort keeps items that differ only in case in the order they
    // were given.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    addItems(sorted);
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString& item : sorted)
        width = std::max(width, fm.horizontalAdvance(item));
    // Room for the longest item, a scroll bar and two spaces: 120 + 16 + 2 * 4 gives 144. The box
    // is widened to this but never narrowed, and the drop-down gets it as its minimum.
    width += QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    QRect r = rect.adjusted(0, 0, 1, 1);
    if (r.width() < width)
        r.setWidth(width);
    setGeometry(r);
    view()->setMinimumWidth(width);
    if (!dropDownList) {
        m_edit = new CComboEdit;
        setLineEdit(m_edit);
    }
    // Text that isn't among the items leaves no current item. The edit part then shows it all the
    // same, and it is set after setCurrentIndex, which would clear it. A list without an edit part
    // starts empty.
    const int found = findText(initText, Qt::MatchExactly);
    setCurrentIndex(found);
    if (found < 0 && m_edit != nullptr)
        m_edit->setText(initText);
    show();
    setFocus(Qt::OtherFocusReason);
    // Without an edit part there is nothing to type into, so the opening key is dropped.
    if (m_edit == nullptr)
        return;
    switch (firstChar) {
    case 1:
    case VK_RETURN:
    case 0:
        m_edit->setCursorPosition(int(m_edit->text().size()));
        break;
    case VK_BACK:
        m_edit->setCursorPosition(int(m_edit->text().size()));
        m_edit->backspace();
        break;
    // Tab and the keys that carry an edit on from the cell before keep the
    // text; none of them is a character of the cell.
    case VK_TAB: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN:
        m_edit->selectAll();
        break;
    default:
        // A typed character replaces the whole text here, whereas the text editor inserts it at
        // the caret.
        m_edit->selectAll();
        m_edit->insert(QString(QChar(char16_t(firstChar & ~kTypedCharFlag))));
        break;
    }
}

QStringList CInPlaceList::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

// Handles keys for the list itself and for its edit part, which forwards the closing keys. Tab,
// Enter and Ctrl with an arrow or a Page key end the edit with that key noted, and Escape cancels
// it.
void CInPlaceList::HandleKey(QKeyEvent* event)
{
    const unsigned key = KeyOf(event);
    if (key == VK_TAB || key == VK_RETURN) {
        m_nLastChar = key;
        EndEdit();
    } else if (key == VK_ESCAPE) {
        CancelEdit();
    } else if (IsNavigationKey(key) && key != VK_HOME && key != VK_END && (event->modifiers() & Qt::ControlModifier)) {
        m_nLastChar = key;
        EndEdit();
    } else if ((key == VK_UP || key == VK_DOWN) && (event->modifiers() & Qt::AltModifier)) {
        // The list opens with the keyboard only through its own button.
    } else {
        QComboBox::keyPressEvent(event);
    }
}

void CInPlaceList::keyPressEvent(QKeyEvent* event)
{
    HandleKey(event);
}

void CInPlaceList::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Opening the drop-down takes the focus away too, and that must not end the edit.
    if (!FocusInOwnList(this, event))
        EndEdit();
}

void CInPlaceList::CancelEdit()
{
    if (m_bEnded)
        return;
    if (m_edit != nullptr)
        m_edit->setText(m_sInitText);
    else
        setCurrentIndex(findText(m_sInitText, Qt::MatchExactly));
    m_nLastChar = VK_ESCAPE;
    EndEdit();
}

void CInPlaceList::EndEdit()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    CloseEditor(this, m_pOwner, m_nRow, m_nCol, currentText(), m_nLastChar);
}

bool CComboEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride
        && KeepsShortcutKey(event, [this](QKeyEvent* key) { QLineEdit::event(key); }))
        return true;
    return QLineEdit::event(event);
}

void CComboEdit::keyPressEvent(QKeyEvent* event)
{
    if (LeftToTheWindow(event))
        return;
    if (auto latin = AsLatinKey(event)) {
        QLineEdit::keyPressEvent(latin.get());
        if (latin->isAccepted())
            return;
    }
    // setLineEdit makes the list the parent of this edit part, and the list holds the state of the
    // edit.
    auto* list = qobject_cast<CInPlaceList*>(parentWidget());
    const unsigned key = KeyOf(event);
    // The keys that end or cancel the edit go to the list, as EndEdit and the last key are there.
    if (list != nullptr
        && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE
            || (IsNavigationKey(key) && key != VK_HOME && key != VK_END && (event->modifiers() & Qt::ControlModifier)))) {
        list->HandleKey(event);
        return;
    }
    // With the drop-down closed, plain Up and Down are consumed without effect; with it open they
    // go on to QLineEdit.
    if (list != nullptr && (key == VK_UP || key == VK_DOWN) && !(event->modifiers() & Qt::AltModifier)
        && !list->view()->isVisible())
        return;
    QLineEdit::keyPressEvent(event);
}

// The list and its edit part can both see the same loss of focus. Either may end the edit, and
// m_bEnded turns the second call into nothing.
void CComboEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    auto* list = qobject_cast<CInPlaceList*>(parentWidget());
    if (list == nullptr)
        list = qobject_cast<CInPlaceList*>(parent());
    if (list != nullptr && !FocusInOwnList(list, event))
        list->EndEdit();
}

// ---------------------------------------------------------------- masked line

CInPlaceMasked::CInPlaceMasked(CGridCtrl* owner, const QRect& rect, unsigned id, int row, int col, unsigned firstChar)
    : QLineEdit(owner != nullptr ? owner->viewport() : nullptr), m_pOwner(owner), m_nRow(row), m_nCol(col)
{
    setObjectName(QStringLiteral("inplace%1").arg(id));
    setEchoMode(QLineEdit::Password);
    setFrame(true);
    if (owner != nullptr)
        setFont(owner->GetGridFont());
    setGeometry(rect.adjusted(0, 0, 1, 1));
    show();
    setFocus(Qt::OtherFocusReason);
    // The key that opened the line is its first character; Enter, the mouse
    // and the keys that carry an edit on open it empty.
    const unsigned ch = firstChar & ~kTypedCharFlag;
    // Codes up to VK_DOWN (40) are taken as keys unless flagged, Space excepted. 'A' (65) is
    // inserted, Enter (13) is not, and 37 is inserted only with the flag, as '%'.
    if ((firstChar & kTypedCharFlag) || ch == VK_SPACE || ch > VK_DOWN)
        insert(QString(QChar(char16_t(ch))));
}

bool CInPlaceMasked::event(QEvent* event)
{
    if (TakeEditorEvent(event, [this](QKeyEvent* key) { QLineEdit::event(key); },
                        [this](QKeyEvent* key) { keyPressEvent(key); }))
        return true;
    return QLineEdit::event(event);
}

// Ctrl with an arrow doesn't end this edit, unlike in the other editors; it goes on to QLineEdit.
void CInPlaceMasked::keyPressEvent(QKeyEvent* event)
{
    if (LeftToTheWindow(event))
        return;
    const unsigned key = KeyOf(event);
    if (key == VK_ESCAPE) {
        CancelEdit();
        return;
    }
    if (key == VK_TAB || key == VK_RETURN) {
        m_nLastChar = key;
        EndEdit();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceMasked::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Any loss of focus ends the edit, whatever its reason.
    EndEdit();
}

void CInPlaceMasked::CancelEdit()
{
    if (m_bEnded)
        return;
    // The line was never given the cell's value, so there is nothing to put back. The grid gets an
    // empty text, and VK_ESCAPE marks it as cancelled.
    clear();
    m_nLastChar = VK_ESCAPE;
    EndEdit();
}

void CInPlaceMasked::EndEdit()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    // The text is copied before the line is cleared, since CloseEditor has to report it.
    const QString text = this->text();
    // The secret leaves no copy in the line that is about to go.
    clear();
    CloseEditor(this, m_pOwner, m_nRow, m_nCol, text, m_nLastChar);
}

// Ends the edit that has the keyboard, if there is one, and gives the focus to the grid around it.
// An open editor without the focus is left alone.
void GridKillInPlaceEdit()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return;
    QWidget* control = nullptr;
    if (qobject_cast<CInPlaceEdit*>(focus) != nullptr || qobject_cast<CInPlaceList*>(focus) != nullptr
        || qobject_cast<CInPlaceMasked*>(focus) != nullptr)
        control = focus;
    else if (qobject_cast<CComboEdit*>(focus) != nullptr)
        control = focus->parentWidget();   // the list that owns the edit part
    if (control == nullptr)
        return;
    // The call goes by name, so one line serves all three editor classes; EndEdit must stay known
    // to Qt's meta-object system in each. It has finished on return, and the editor still exists
    // because CloseEditor only schedules its deletion.
    QMetaObject::invokeMethod(control, "EndEdit", Qt::DirectConnection);
    // The editor's parent is the grid's viewport and not the grid, so the search climbs until it
    // meets one.
    for (QWidget* w = control->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* grid = qobject_cast<CGridCtrl*>(w)) {
            grid->setFocus(Qt::OtherFocusReason);
            break;
        }
}
