// The data sets' text export reaches the system clipboard as 8-bit text.

#include "platform/codepage.h"
#include "tabulon/dataset.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/tabulon.h"
#include "tabulon/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

TEST(ClipboardTest, CopyPutsWindows1251TextOnTheClipboard)
{
    // Routes the exported text to the system clipboard, so it has to come before the copy.
    tabulon::InstallTabulonClipboard();
    CICDataSet ds;
    auto* name = static_cast<CICFieldVarChar*>(ds.AddField(new CICFieldVarChar(&ds, QStringLiteral("Имя"))));
    ds.Append();
    name->SetAsString(QStringLiteral("ёлка"));
    ds.Post();
    ds.CopyAsTextToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The raw bytes are found under the charset's own type, while text() below gives the same text
    // as Unicode. With one column there are no tabs.
    EXPECT_EQ(data->data(QStringLiteral("text/plain;charset=windows-1251")), kv::ToCp1251(QStringLiteral("Имя\nёлка")));
    EXPECT_EQ(data->text(), QStringLiteral("Имя\nёлка"));
    // The writer is global: left installed, it would serve later tests in the same process.
    tabulon::SetClipboardWriter(nullptr);
}

} // namespace
