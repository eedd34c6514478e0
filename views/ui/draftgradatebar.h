#pragma once
// The bar of the grading tab view: "Сетка", "Очистить", "Показать все" and
// "Неподвижная точка", whose commands the view handles, and context help at
// the bar's own help context. The frame docks it at its right.

#include <QWidget>

class QPushButton;

enum : unsigned {
    ID_GRADATE_GRID = 1350,
    ID_GRADATE_CLEAR = 1351,
    ID_GRADATE_FIXED_POINT = 1352,
    ID_GRADATE_SHOW_ALL = 4644,
};

class CICDraftGradateBar : public QWidget
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 10002 };
    enum Button { ButtonGrid = 0, ButtonClear, ButtonShowAll, ButtonFixedPoint, BUTTON_COUNT };

    explicit CICDraftGradateBar(QWidget* parent = nullptr);

    // The help context of any point of the bar (the application's F1 and
    // Shift+F1 find it as the bar's help context).
    unsigned HelpHitTest() const { return HELP_CONTEXT; }

    // By position; CInvalidArgException outside the four.
    QPushButton* GetButton(int button) const;
    // By command id; null for an id not on the bar.
    QPushButton* GetCommandButton(unsigned id) const;
    // The command of a button; CInvalidArgException outside the four.
    static unsigned GetCommandId(int button);

signals:
    // Both for every click: the button's position and its command.
    void buttonClicked(int button);
    void commandClicked(unsigned id);

private:
    QPushButton* m_buttons[BUTTON_COUNT] = {};
};
