/*
 * Builds a column of buttons and ties each position to a command id through one table, which the
 * click handler and both lookups share. A click emits the position first and the command second,
 * so a receiver may use either.
 */
#include "views/ui/draftgradatebar.h"

#include "platform/exceptions.h"
#include "platform/ui/helpwindow.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed by Button, so the order must match that enum and the captions in the constructor. The
// ids do not rise with the position: 2 gives 4644 and 3 gives 1352.
const unsigned kGradateBarCommands[CICDraftGradateBar::BUTTON_COUNT] = {
    ID_GRADATE_GRID, ID_GRADATE_CLEAR, ID_GRADATE_SHOW_ALL, ID_GRADATE_FIXED_POINT};

} // namespace

CICDraftGradateBar::CICDraftGradateBar(QWidget* parent)
    : QWidget(parent)
{
    kv::SetHelpContext(this, HELP_CONTEXT);
    static const char* const captions[BUTTON_COUNT] = {"Сетка", "Очистить", "Показать все", "Неподвижная точка"};
    // Docked at the frame's right: the buttons one under the other.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        layout->addWidget(m_buttons[i]);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] {
            emit buttonClicked(i);
            emit commandClicked(kGradateBarCommands[i]);
        });
    }
    layout->addStretch(1);
}

QPushButton* CICDraftGradateBar::GetButton(int button) const
{
    if (button < 0 || button >= BUTTON_COUNT)
        throw CInvalidArgException();
    return m_buttons[button];
}

QPushButton* CICDraftGradateBar::GetCommandButton(unsigned id) const
{
    for (int i = 0; i < BUTTON_COUNT; ++i)
        if (kGradateBarCommands[i] == id)
            return m_buttons[i];
    return nullptr;
}

unsigned CICDraftGradateBar::GetCommandId(int button)
{
    if (button < 0 || button >= BUTTON_COUNT)
        throw CInvalidArgException();
    return kGradateBarCommands[button];
}
