#pragma once
// The bar of the grading tab view: four buttons whose commands the view
// handles, and context help at the bar's own help context.

#include <QWidget>

class QPushButton;

class CICDraftGradateBar : public QWidget
{
    Q_OBJECT
public:
    enum : unsigned { HELP_CONTEXT = 10002 };
    enum Button { ButtonGrid = 0, ButtonClear, ButtonShowAll, ButtonFixedPoint, BUTTON_COUNT };

    explicit CICDraftGradateBar(QWidget* parent = nullptr);

    // The help context of any point of the bar.
    unsigned HelpHitTest() const { return HELP_CONTEXT; }
    // A command-help request: the context given, else the bar's own; the
    // application's help opens there (helpRequested).
    unsigned OnCommandHelp(unsigned context);

    QPushButton* GetButton(int button) const;

signals:
    void buttonClicked(int button);
    void helpRequested(unsigned context);

private:
    QPushButton* m_buttons[BUTTON_COUNT] = {};
};
