#pragma once
// The in-place editors the grid lays over a cell while it is edited: a text
// editor and a drop-down list with its edit part. Each reports to its owner
// grid when editing ends and deletes itself.

#include "platform/cobject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class CGridCtrl;

// Editor styles as the grid passes them.
enum : unsigned {
    ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4,
    CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3,
};

// Added to a first key that was typed as a character whose code is also a
// navigation key's ("(" is the Down arrow's code): it is typed, not obeyed.
constexpr unsigned kTypedCharFlag = 0x10000;

class CInPlaceEdit : public QPlainTextEdit, public CObject
{
    Q_OBJECT
    KV_DECLARE_DYNAMIC(CInPlaceEdit)

public:
    // Opens over rect (the grid's client coordinates) with the focus.
    CInPlaceEdit(CGridCtrl* owner, const QRect& rect, unsigned style, unsigned id, int row, int col,
                 const QString& initText, unsigned firstChar);

    QString GetWindowText() const { return toPlainText(); }
    void SelectAll() { selectAll(); }
    unsigned GetLastChar() const { return m_nLastChar; }
    const QRect& GetRect() const { return m_Rect; }

    // The owner grid's selection list for the text typed (as Ctrl+Space
    // asks for it), the typing going on.
    void RequestSelectList();

public slots:
    // Reports the text and the last key (-176) and closes; once only.
    void EndEdit();
    // Ends as Esc does.
    void CancelEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void TypeChar(unsigned ch);
    void Grow();
    void StoreCaretPoint();
    int CharFromGridPoint() const;

    CGridCtrl* m_pOwner;
    int m_nRow;
    int m_nColumn;
    QString m_sInitText;
    unsigned m_nLastChar = 0;
    QRect m_Rect;
    unsigned m_nStyle;
    bool m_bExitOnArrows = false;
    bool m_bEnded = false;
    // Space went down with Ctrl: its release asks for the selection list.
    bool m_bSelectListKey = false;
};

class CComboEdit : public QLineEdit, public CObject
{
    Q_OBJECT
    KV_DECLARE_DYNAMIC(CComboEdit)

public:
    CComboEdit() = default;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class CInPlaceList : public QComboBox, public CObject
{
    Q_OBJECT
    KV_DECLARE_DYNAMIC(CInPlaceList)

public:
    CInPlaceList(CGridCtrl* owner, const QRect& rect, unsigned style, unsigned id, int row, int col,
                 const QStringList& items, const QString& initText, unsigned firstChar);

    QStringList Items() const;
    unsigned GetLastChar() const { return m_nLastChar; }
    // A key the edit part hands on to the list.
    void HandleKey(QKeyEvent* event);

public slots:
    void EndEdit();
    void CancelEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CComboEdit* m_edit = nullptr;
    int m_nNumLines = 4;
    QString m_sInitText;
    int m_nRow;
    int m_nCol;
    unsigned m_nLastChar = 0;
    CGridCtrl* m_pOwner;
    bool m_bEnded = false;
};

// A masked line over a cell for a secret (a password): it starts empty but
// for the key that opened it and shows every character as a mask. The grid
// hands what was typed to its owner, never to the cell.
class CInPlaceMasked : public QLineEdit, public CObject
{
    Q_OBJECT
    KV_DECLARE_DYNAMIC(CInPlaceMasked)

public:
    CInPlaceMasked(CGridCtrl* owner, const QRect& rect, unsigned id, int row, int col, unsigned firstChar);

public slots:
    void EndEdit();
    void CancelEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    CGridCtrl* m_pOwner;
    int m_nRow;
    int m_nCol;
    unsigned m_nLastChar = 0;
    bool m_bEnded = false;
};

// Ends any in-place edit in progress: an editor or list with the keyboard
// focus hands the focus to its grid, which ends its edit. Any other focus
// window is left alone.
void GridKillInPlaceEdit();
