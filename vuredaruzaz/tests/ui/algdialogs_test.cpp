#include "vuredaruzaz/ui/algdialogs.h"

#include "settings/operatorcatalogue.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AlgDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
        m_doc = std::make_unique<CVuredaruzazDoc>();
        for (const char* path : {"/alg/Карман.cnstr", "/ALG/sub/Пояс.cnstr", "/other/Рукав.cnstr"}) {
            auto module = std::make_unique<CICAlgorithmModule>();
            module->m_strName = QString::fromUtf8(path);
            m_doc->m_arModules.push_back(std::move(module));
        }
        m_doc->SetModifiedFlag(0);
    }
    void TearDown() override
    {
        m_doc.reset();
        CVuredaruzazDoc::Settings().catalogue = nullptr;
    }

    CICOperatorDefinitions m_catalogue;
    std::unique_ptr<CVuredaruzazDoc> m_doc;
};

TEST_F(AlgDialogsTest, CalledModulesAreShownRemovedAndExported)
{
    const QStringList texts = CICDlgStrListValueModules::ModuleTexts(*m_doc, QStringLiteral("/alg/"));
    EXPECT_EQ(texts, (QStringList {"Карман.cnstr", "sub/Пояс.cnstr", "/other/Рукав.cnstr"}));

    CICDlgStrListValueModules dialog(m_doc.get());
    dialog.AppendChoices(texts);
    dialog.Initialise();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Имя модуля"));
    EXPECT_TRUE(dialog.Button(2)->isHidden());

    QStringList exported;
    dialog.m_chooseFolder = [] { return QStringLiteral("C:\\export\\"); };
    dialog.m_exportModule = [&exported](int index, const QString& folder) {
        exported << QString::number(index) + QLatin1Char('>') + folder;
    };
    dialog.Button(4644)->click();
    dialog.ExportSelected();
    EXPECT_EQ(exported, (QStringList {"0>C:\\export", "1>C:\\export", "2>C:\\export"}));

    m_doc->SetModifiedFlag(0);
    dialog.Button(1364)->click();
    dialog.List()->item(0)->setSelected(true);
    dialog.List()->item(2)->setSelected(true);
    dialog.Button(1085)->click();
    ASSERT_EQ(m_doc->m_arModules.size(), 1u);
    EXPECT_EQ(m_doc->m_arModules[0]->GetFileName(), QStringLiteral("/ALG/sub/Пояс.cnstr"));
    EXPECT_TRUE(m_doc->IsModified());
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("sub/Пояс.cnstr"));
}

TEST_F(AlgDialogsTest, OperatorPropertiesMacrosAndTextInsertion)
{
    CICDlgOperatorProperties properties;
    properties.m_bMain = 1;
    properties.m_nColour = 0x0000FF;
    properties.Initialise();
    EXPECT_FALSE(properties.Sample()->isVisibleTo(&properties));
    properties.HighlightBox()->setChecked(true);   // shows the sample at once
    EXPECT_TRUE(properties.ColourButton()->isVisibleTo(&properties));
    const uint32_t green = 0x00FF00;
    properties.PickColour(&green);
    properties.accept();
    EXPECT_EQ(properties.m_bHighlight, 1);
    EXPECT_EQ(properties.m_nColour, 0x00FF00u);
    EXPECT_EQ(properties.m_bMain, 1);

    CICDlgMacros macros;
    macros.SetPictureFolder(QStringLiteral("/no/such/Pic/"));
    EXPECT_TRUE(macros.Button(0)->icon().isNull());
    EXPECT_EQ(macros.m_nChoice, -1);
    macros.Button(10)->click();
    EXPECT_EQ(macros.m_nChoice, 10);
    EXPECT_EQ(macros.result(), QDialog::Accepted);

    CDlgInsertString insert;
    insert.m_bLeadingBlankInitial = 1;
    insert.Initialise();
    EXPECT_TRUE(insert.BlankBox()->isChecked());
    insert.Edit()->setText(QStringLiteral("Б+2"));
    insert.accept();
    EXPECT_EQ(insert.Appended(), QStringLiteral(" Б+2"));
}

} // namespace
