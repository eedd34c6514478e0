/*
 * Lays out a row of push buttons and turns each click into one signal carrying the button's index;
 * help requests leave by a second signal.
 */
#include "draft/ui/draftgradatebar.h"

#include "platform/exceptions.h"

#include <QHBoxLayout>
#include <QPushButton>

CICDraftGradateBar::CICDraftGradateBar(QWidget* parent)
    : QWidget(parent)
{
    // Same order as the Button enum: the loop index is both the array slot and the number emitted.
    static const char* const captions[BUTTON_COUNT] = {"Сетка", "Очистить", "Показать все", "Неподвижная точка"};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        m_buttons[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        layout->addWidget(m_buttons[i]);
        // i is captured by value, as the lambda outlives the loop.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { emit buttonClicked(i); });
    }
    layout->addStretch(1);
}

unsigned CICDraftGradateBar::OnCommandHelp(unsigned context)
{
    const unsigned target = context != 0 ? context : unsigned(HELP_CONTEXT);
    emit helpRequested(target);
    return target;
}

QPushButton* CICDraftGradateBar::GetButton(int button) const
{
    if (button < 0 || button >= BUTTON_COUNT)
        throw CInvalidArgException();
    return m_buttons[button];
}
