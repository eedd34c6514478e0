// The table report file of a measurement document: placeholders, one band
// per fullness, the name and height columns, a row per reported
// measurement, and the one-dimensional form with its own folder.

#include "output/measuretablereport.h"

#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The output after its byte-order mark.
QString ReadUtf16(const QString& path)
{
    // A file that can't be opened gives the text "<missing>", so a comparison shows the cause
    // instead of an empty string.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    const QByteArray bytes = file.readAll();
    QString text;
    // Each pair of bytes is joined low byte first: 2E 04 gives 0x2E | 0x0400 = 0x042E, the letter
    // Ю. The casts to uchar keep bytes from 0x80 up from turning negative and spoiling the high
    // half. An odd byte at the end is dropped.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return text;
}

class MeasureTableReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The message record is shared by the whole process, so messages of an earlier test would
        // otherwise be counted in this one.
        kv::CurrentRecordingService()->Clear();
        CICModelLadderon& ref = m_model.GetMainLadderon();
        ref.GetLadderon().Reset();
        FillSampleSet(ref.GetLadderon());   // sizes 88 92 96, heights 164 170, fullnesses 1 2
        ref.m_bOwnCopy = 1;
        // The upper limits are indexes from zero, so 1 stops the sizes at 92. The sample's 96 gets
        // no column in the expected tables, while both heights and both fullnesses stay in.
        ref.SetIndex(CICModelLadderon::maxSize, 1);
        ref.SetIndex(CICModelLadderon::maxHeight, 1);
        ref.SetIndex(CICModelLadderon::maxFullness, 1);
        m_model.SetName(QStringLiteral("Юбка"));
        m_model.m_strAuthor = QStringLiteral("Иванова");
        // The fixture keeps this pointer for later calls and never deletes it.
        m_doc = m_model.AddDocument(nullptr);
        m_doc->SetName(QStringLiteral("Табель мер"));
        m_doc->AppendRow(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("x"));
        m_doc->AppendRow(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("x"));
        // Records count from zero here, so this is the second row, "Ширина". The comment is set
        // between Edit and Post, and the tables expect it on that measurement only.
        m_doc->GotoRecord(1);
        m_doc->Edit();
        m_doc->GetField(CICMeasureReport::fldComment)->SetAsString(QStringLiteral("сзади"));
        m_doc->Post();
        m_settings.documentFolder = m_dir.path();
        // Stored values are divided by 10 and shown with one decimal: 250.0 becomes 25.0 and
        // 1234.0 becomes 123.4.
        m_settings.table.unitFactor = 10.0;
        m_settings.table.decimals = 1;
    }
    // The trio gets one value for each of the two measurements that SetUp appended. Only the first
    // varies between calls; the second is fixed, so the "Ширина" row shows 123.4 wherever a trio
    // exists.
    void AddTrio(const char* s, const char* h, const char* f, double first)
    {
        auto trio = std::make_unique<CICModelTrio>();
        trio->SetTrioDef(CICModelTrioDef(QString::fromUtf8(s), QString::fromUtf8(h), QString::fromUtf8(f)));
        trio->AddValuesArray(2);
        trio->SetValue(0, 0, first);
        trio->SetValue(1, 0, 1234.0);
        m_model.AddTrio(std::move(trio));
    }
    // The template folder <documents>\Table\ with a head part, a head band
    // and the output folder of the display name.
    void MakeTemplates(const QString& display)
    {
        QDir root(m_dir.path());
        // This makes Table and the output folder inside it in one call. The head part lies next to
        // that folder, not in it, and both carry the display name.
        root.mkpath(QStringLiteral("Table/") + display);
        QFile head(root.filePath(QStringLiteral("Table/") + display + QStringLiteral(".head")));
        ASSERT_TRUE(head.open(QIODevice::WriteOnly));
        // Part files are UTF-16 with a byte-order mark.
        const QString text = QStringLiteral("\uFEFFМодель $name$ ($author$), $parm1$/$parm2$\n");
        // The length is doubled because size() counts 16-bit units and write() counts bytes.
        head.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    QString Output(const QString& display, const QString& file)
    {
        return ReadUtf16(QDir(m_dir.path()).filePath(QStringLiteral("Table/") + display + u'/' + file));
    }

    QTemporaryDir m_dir;
    CICModel m_model;
    CICMeasureReportWithRealValues* m_doc = nullptr;
    CICMeasureTableReportSettings m_settings;
};

TEST_F(MeasureTableReportTest, NothingIsWrittenBeforeTheModelIsBuilt)
{
    MakeTemplates(QStringLiteral("Табель мер"));
    // The templates are in place and no trio has been added, so the empty model is what has to
    // stop the report. It must return 0, show message 3040 once and leave no file.
    EXPECT_EQ(WriteMeasureTableReport(m_model, 0, m_settings, false), 0);
    // This has to be an ASSERT, since the next line reads the first message of the list.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, kv::LoadStr(3040));
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("Table/Табель мер/Юбка.txt"))));
}

TEST_F(MeasureTableReportTest, TwoDimensionalBandsPerFullness)
{
    MakeTemplates(QStringLiteral("Табель мер"));
    AddTrio("88", "164", "1", 250.0);
    // The trio 92-170 exists but its first value is -1000001.0, which is shown as "*". Its second
    // value is an ordinary number and still prints as 123.4.
    AddTrio("92", "170", "1", -1000001.0);
    AddTrio("88", "164", "2", 300.0);
    ASSERT_EQ(WriteMeasureTableReport(m_model, 0, m_settings, false), 1);
    const QString text = Output(QStringLiteral("Табель мер"), QStringLiteral("Юбка.txt"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 10) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Модель Юбка (Иванова), Размер/Рост"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Полнота = 1"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Полнота = 2")));
    // Fullness 1: a missing trio "***", a value without one "*".
    const qsizetype band1 = lines.indexOf(QStringLiteral("Полнота = 1"));
    const qsizetype band2 = lines.indexOf(QStringLiteral("Полнота = 2"));
    ASSERT_LT(band1, band2);
    // The slice runs from one band title up to the next, so the comparison also proves that no
    // extra line stands between the last rule and the title of fullness 2.
    const QStringList first = lines.mid(band1, band2 - band1);
    // Each measurement takes one line per height, with its name and comment on the first line
    // only. The trios fill the diagonal 88-164 and 92-170, so the other two cells of each
    // measurement hold "***".
    const QStringList expected = {
        QStringLiteral("Полнота = 1"),
        QString(),
        QStringLiteral("-------------------------------------------------"),
        QStringLiteral("|            |Рост   |88     |92     |Прим.     |"),
        QStringLiteral("-------------------------------------------------"),
        QStringLiteral("|Длина       |164    |25.0    ***               |"),
        QStringLiteral("|            |170    |***     *                 |"),
        QStringLiteral("-------------------------------------------------"),
        QStringLiteral("|Ширина      |164    |123.4   ***     сзади     |"),
        QStringLiteral("|            |170    |***     123.4             |"),
        QStringLiteral("-------------------------------------------------"),
    };
    EXPECT_EQ(first, expected) << text.toStdString();
    // Five lines come before the first row of a band: title, blank line, rule, column heads and
    // rule. The only trio of fullness 2 holds 300.0, printed as 30.0.
    EXPECT_EQ(lines[band2 + 5], QStringLiteral("|Длина       |164    |30.0    ***               |"));
}

TEST_F(MeasureTableReportTest, OneDimensionalFormHasAColumnPerTrioOfTheBand)
{
    // With this form the folder and the template name end in an underscore. The addType setting
    // also puts the display name before the model's name in the file name.
    m_settings.table.oneDimensional = true;
    m_settings.addType = true;
    MakeTemplates(QStringLiteral("Табель мер_"));
    AddTrio("88", "164", "1", 250.0);
    AddTrio("92", "170", "1", 260.0);
    AddTrio("88", "164", "2", 300.0);
    ASSERT_EQ(WriteMeasureTableReport(m_model, 0, m_settings, false), 1);
    // The document works out the path by itself, with both options passed as true, and it has to
    // lead to the file the writer has just made.
    const QString path = m_doc->GetTextExportPath(m_dir.path(), true, true);
    EXPECT_TRUE(QFile::exists(kv::LocalPath(path))) << path.toStdString();
    const QString text = Output(QStringLiteral("Табель мер_"), QStringLiteral("Табель мер_ Юбка.txt"));
    // Each band has the columns of its own trios.
    EXPECT_TRUE(text.contains(QStringLiteral("|            |88-164 |92-170 |Прим.     |\n"))) << text.toStdString();
    // Size and height share one column head here, so a measurement needs a single line. Fullness 1
    // has two trios and two columns; fullness 2 has one of each.
    EXPECT_TRUE(text.contains(QStringLiteral("|Длина       |25.0    26.0              |\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("|            |88-164 |Прим.     |\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("|Ширина      |123.4   сзади     |\n")));
}

TEST(MeasureTableReportSettingsTest, TakenFromTheProgramSettings)
{
    CICParamsVuredaruzaz params;
    // FromAppParams takes no argument and still has to see the values set on this object, so the
    // object must stay alive until that call is done.
    params.m_strDocumentPath = QStringLiteral("D:\\Docs");
    params.m_nDocumentUnits = 1;   // millimetres
    params.SetOneDimensionalTable(1);
    params.SetAddDocumentTypeToName(1);
    const CICMeasureTableReportSettings settings = CICMeasureTableReportSettings::FromAppParams();
    EXPECT_EQ(settings.documentFolder, QStringLiteral("D:\\Docs"));
    EXPECT_TRUE(settings.table.oneDimensional);
    EXPECT_TRUE(settings.addType);
    double factor = 0;
    QString caption;
    int decimals = -1;
    // The expected factor and decimals are asked for unit 1, the number set above, so the test
    // follows the units table instead of repeating its figures.
    CICParamsCommon::GetUnitsInfo(1, &factor, &caption, &decimals);
    EXPECT_EQ(settings.table.unitFactor, factor);
    EXPECT_EQ(settings.table.decimals, decimals);
}

} // namespace
