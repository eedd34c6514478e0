// The name-mask boxes of the main tool bar: a typed mask loses its spaces
// and becomes the settings' mask, the masks it replaced stay in the list,
// and a draft with its own prefix shows that prefix in a disabled box.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "platform/profile.h"
#include "platform/regstore.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace kvtest;

QStringList MaskBoxItems(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

TEST_F(ShellTest, MaskBoxesKeepTheReplacedMasksAndFollowTheDraft)
{
    kv::RegStore::DeleteTree(kv::RegHive::CurrentUser, kv::ProfileKeyPath() + QStringLiteral("\\Point Mask"));
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    // A typed mask saves the settings: the configuration is put back after.
    struct KeepConfig
    {
        QString path;
        bool existed = false;
        QByteArray bytes;
        ~KeepConfig()
        {
            QFile file(path);
            if (!existed) {
                file.remove();
            } else if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
            }
        }
    } keep{m_params->GetConfigFilePath(), false, {}};
    if (QFile file(keep.path); file.open(QIODevice::ReadOnly)) {
        keep.existed = true;
        keep.bytes = file.readAll();
    }
    CMainFrame* frame = m_app->MainFrame();
    QComboBox* box = frame->MaskBox(CMainFrame::PointMask);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(frame->MaskBox(CMainFrame::LineMask), nullptr);
    EXPECT_NE(frame->Command(CMainFrame::ID_POINT_MASK), nullptr);
    const QString first = m_params->m_strPointPrefix;
    EXPECT_EQ(box->currentText(), first);

    box->lineEdit()->setText(QStringLiteral(" Т 1 а "));
    frame->OnMaskEdited(CMainFrame::PointMask);
    EXPECT_EQ(m_params->m_strPointPrefix, QStringLiteral("Т1а"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Т1а"));
    box->lineEdit()->setText(QStringLiteral("Б"));
    frame->OnMaskEdited(CMainFrame::PointMask);
    EXPECT_EQ(m_params->m_strPointPrefix, QStringLiteral("Б"));
    QStringList expected{QStringLiteral("Т1а")};
    if (!first.isEmpty())
        expected.append(first);
    EXPECT_EQ(MaskBoxItems(box), expected);

    // A draft with its own prefix: shown disabled, typing changes nothing.
    CVuredaruzazDoc* doc = m_app->NewDocument();
    doc->m_draft.SetPointNamePrefix(QStringLiteral("П"));
    frame->UpdateMaskCombos(true);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->currentText(), QStringLiteral("П"));
    frame->OnMaskEdited(CMainFrame::PointMask);
    EXPECT_EQ(m_params->m_strPointPrefix, QStringLiteral("Б"));
    doc->m_draft.SetPointNamePrefix(QString());
    frame->UpdateMaskCombos(true);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(box->currentText(), QStringLiteral("Б"));
}

TEST(MainFrameMasks, WithoutBoxesTheirButtonsAreHidden)
{
    CMainFrame frame;
    frame.CreateMaskCombos(false, {});
    EXPECT_EQ(frame.MaskBox(CMainFrame::PointMask), nullptr);
    ASSERT_NE(frame.Command(CMainFrame::ID_LINE_MASK), nullptr);
    EXPECT_FALSE(frame.Command(CMainFrame::ID_LINE_MASK)->isVisible());
}

} // namespace
