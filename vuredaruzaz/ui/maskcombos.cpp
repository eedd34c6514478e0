// The name-mask boxes of the main tool bar.

#include "vuredaruzaz/ui/mainframe.h"

#include "settings/recentstringlist.h"
#include "views/ui/viewaction.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>

CMainFrame::~CMainFrame()
{
    // The document windows go while the panes they write to are still
    // there, also those closed whose deletion is still pending.
    QList<QPointer<QMdiSubWindow>> frames;
    for (QMdiSubWindow* frame : m_mdi->findChildren<QMdiSubWindow*>())
        frames.append(frame);
    for (const QPointer<QMdiSubWindow>& frame : frames)
        delete frame.data();
}

void CMainFrame::CreateMaskCombos(bool onPanel, MaskSource source)
{
    m_maskSource = std::move(source);
    ShowMaskCombos(onPanel);
}

void CMainFrame::ShowMaskCombos(bool onPanel)
{
    QToolBar* bar = ToolBar(IDR_MAINFRAME);
    const int ids[2] = {ID_POINT_MASK, ID_LINE_MASK};
    const QString sections[2] = {QStringLiteral("Point Mask"), QStringLiteral("Line Mask")};
    for (int kind = PointMask; kind <= LineMask; ++kind) {
        if (m_maskHolders[kind] != nullptr) {
            m_maskHolders[kind]->setVisible(onPanel);
            continue;
        }
        QAction* button = Command(ids[kind]);
        if (button == nullptr || bar == nullptr)
            continue;
        if (!onPanel) {
            button->setVisible(false);
            continue;
        }
        m_maskLists[kind] = std::make_unique<CICRecentStringList>(sections[kind], QStringLiteral("Mask%d"), 10);
        m_maskLists[kind]->ReadList();
        auto* box = new QComboBox(bar);
        box->setEditable(true);
        box->setFixedWidth(80);
        // A click puts the keyboard in the box, never Tab or the window's
        // coming to the front: keys meant for a master must not edit a mask.
        box->setFocusPolicy(Qt::ClickFocus);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setObjectName(QStringLiteral("Mask%1").arg(ids[kind]));
        // Templates differing only in case are different templates: the box
        // must not take a listed one for the typed or shown one.
        box->completer()->setCaseSensitivity(Qt::CaseSensitive);
        // The box takes the button's place and its command id.
        QAction* holder = bar->insertWidget(button, box);
        holder->setData(ids[kind]);
        bar->removeAction(button);
        button->deleteLater();
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, kind] { OnMaskEdited(kind); });
        m_maskBoxes[kind] = box;
        m_maskHolders[kind] = holder;
    }
    UpdateMaskCombos(false);
}

void CMainFrame::UpdateMaskCombos(bool force)
{
    for (int kind = PointMask; kind <= LineMask; ++kind) {
        QComboBox* box = m_maskBoxes[kind];
        if (box == nullptr)
            continue;
        const QString current = m_maskSource.current ? m_maskSource.current(kind) : QString();
        QString& shown = m_shownMask[kind];
        if (shown == current && !force)
            continue;
        // The list keeps the masks that were replaced.
        if (!(shown.isEmpty() && box->count() > 0)) {
            CICRecentStringList& list = *m_maskLists[kind];
            list.Add(shown);
            const QSignalBlocker quiet(box);
            box->clear();
            for (int i = 0; i < list.GetSize(); ++i)
                if (!list[i].isEmpty())
                    box->addItem(list[i]);
            list.WriteList();
        }
        shown = current;
        const QSignalBlocker quiet(box);
        box->setEnabled(true);
        // The selected item is the shown template or none: the list opens
        // on it and does not put another one back.
        box->setCurrentIndex(box->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        box->setEditText(current);
        box->lineEdit()->selectAll();
        const QString prefix = m_maskSource.draftPrefix ? m_maskSource.draftPrefix(kind) : QString();
        if (!prefix.isEmpty()) {
            box->setEnabled(false);
            box->setEditText(prefix);
        }
    }
}

void CMainFrame::OnMaskEdited(int kind)
{
    QComboBox* box = MaskBox(kind);
    if (box == nullptr || !box->isEnabled())
        return;
    if (m_maskSource.draftPrefix && !m_maskSource.draftPrefix(kind).isEmpty())
        return;
    QString mask = box->currentText().trimmed();
    mask.remove(QLatin1Char(' '));
    {
        const QSignalBlocker quiet(box);
        box->setEditText(mask);
    }
    if (m_maskSource.store)
        m_maskSource.store(kind, mask);
    UpdateMaskCombos(false);
}
