// Every print and preview of the views goes to the program's one printer,
// on which the print setup and the print dialogs choose: what was chosen
// there holds for the next print as well.

#include "viewstestdoc.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using kvtest::TestDocument;

namespace {

// The first page's width and height in a PDF file, in points.
QSizeF PdfPageSize(const QString& file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return QSizeF();
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf.readAll()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

class ProgramPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        doc.AddSheet(QStringLiteral("Лист1"));
        doc.AddPoint(QStringLiteral("P0"), 0, 0);
        doc.AddSegment(QStringLiteral("L1"), 0, 0, 3000, 1500);
        view = std::make_unique<CICDraftView>(&doc);
        view->resize(400, 300);
        view->SelectSheet(0);
        view->show();
        // What the print setup leaves: a PDF file, landscape.
        QPrinter& printer = CICScrollView::ProgramPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("print.pdf")));
        printer.setPageOrientation(QPageLayout::Landscape);
    }
    void TearDown() override
    {
        view.reset();
        QPrinter& printer = CICScrollView::ProgramPrinter();
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setOutputFormat(QPrinter::NativeFormat);
    }

    QTemporaryDir m_dir;
    TestDocument doc;
    std::unique_ptr<CICDraftView> view;
};

TEST_F(ProgramPrinterTest, PrintAndPreviewStartFromTheChosenPrinter)
{
    const QString pdf = m_dir.filePath(QStringLiteral("print.pdf"));
    view->m_bDirectPrint = 1;
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        QFile::remove(pdf);
        EXPECT_TRUE(view->OnCommand(ID_FILE_PRINT));
        const QSizeF page = PdfPageSize(pdf);
        ASSERT_FALSE(page.isEmpty());
        EXPECT_GT(page.width(), page.height());

        QPageLayout::Orientation previewed = QPageLayout::Portrait;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            shown = true;
            previewed = preview->printer()->pageLayout().orientation();
            preview->reject();
        });
        EXPECT_TRUE(view->OnCommand(ID_FILE_PRINT_PREVIEW));
        EXPECT_TRUE(shown);
        EXPECT_EQ(previewed, QPageLayout::Landscape);
    }
}

} // namespace
