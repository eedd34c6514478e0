// Damaged algorithm documents opened as the program opens a file: each is
// refused with the reader's message, and the document already open keeps
// its rows and its unsaved change. The tree's own samples are opened, and
// every one the shared samples folder holds when it lies beside the tree,
// so that a new sample is covered as soon as it is put there.

#include "shelltestkit.h"

#include "interpreter/algorithm.h"
#include "model/model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace kvtest;

QStringList DamagedFiles()
{
    QStringList files;
    for (const QString& folder : {QStringLiteral(KV_TEST_DATA_DIR "/damaged"), QStringLiteral(KV_SHARED_DAMAGED_DIR)}) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.cnstr"), QStringLiteral("*.asalg")},
                                                       QDir::Files, QDir::Name))
            files << info.absoluteFilePath();
    }
    return files;
}

class DamagedFilesTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartLoggedIn());
        m_doc = m_app->NewDocument();
        ASSERT_NE(m_doc, nullptr);
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                     {1111, QStringLiteral("A - 10 20")},
                                     {0, QString()}});
        m_doc->SetModifiedFlag(1);
    }

    CVuredaruzazDoc* m_doc = nullptr;
};

TEST_F(DamagedFilesTest, EveryDamagedDocumentIsRefusedWithItsMessage)
{
    const QStringList files = DamagedFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Where the program opens algorithms, writable as a user's file is.
        const QString path = AlgPath(QFileInfo(file).fileName());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(file, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        for (int time = 0; time < 2; ++time) {
            kv::CurrentRecordingService()->Clear();
            EXPECT_EQ(m_app->OpenDocument(path), nullptr);
            const QStringList shown = Shown();
            ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(shown.front().isEmpty());
            EXPECT_EQ(m_app->Documents(), QList<CVuredaruzazDoc*>{m_doc});
            EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(1), QStringLiteral("A - 10 20"));
            EXPECT_TRUE(m_doc->IsModified());
        }
    }
}

// The sample cut short at places from its first bytes to its last: opened,
// each cut file is refused with one message and the open document stays
// as it was; taken over by a model import row, a cut inside its model names
// the end of the file, and the row stays where it was.
TEST_F(DamagedFilesTest, ACutShortSampleIsRefusedWherever)
{
    QFile sample(AlgPath(CVuredaruzazApp::SampleFileName()));
    const QByteArray bytes = sample.open(QIODevice::ReadOnly) ? sample.readAll()
                                                              : CVuredaruzazDoc::SampleFileBytes(QStringLiteral("Иванова"));
    ASSERT_GT(bytes.size(), 1000);
    // A second document takes the cut file's model over by an import row.
    CVuredaruzazDoc* importing = m_app->NewDocument();
    ASSERT_NE(importing, nullptr);
    SetRows(importing->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                     {1116, QLatin1Char('"') + AlgPath(QStringLiteral("обрезанный.cnstr"))
                                                + QStringLiteral("\" 10 Л2 т л 0")},
                                     {0, QString()}});
    const QList<CVuredaruzazDoc*> before = m_app->Documents();
    int cutInModel = 0;
    const QString path = AlgPath(QStringLiteral("обрезанный.cnstr"));
    for (const qsizetype length : {qsizetype(40), bytes.size() / 64, bytes.size() / 32, bytes.size() / 16,
                                   bytes.size() / 8, bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4, bytes.size() * 9 / 10,
                                   bytes.size() * 97 / 100, bytes.size() - 40, bytes.size() - 8, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(bytes.left(length));
        cut.close();
        for (int time = 0; time < 2; ++time) {
            kv::CurrentRecordingService()->Clear();
            EXPECT_EQ(m_app->OpenDocument(path), nullptr);
            const QStringList shown = Shown();
            EXPECT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(m_app->Documents(), before);
            EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(1), QStringLiteral("A - 10 20"));

            kv::CurrentRecordingService()->Clear();
            importing->m_algorithm.SetCurrentLine(0);
            ASSERT_EQ(m_app->GetActiveDoc(), importing);
            m_app->RunActive();
            EXPECT_FALSE(Shown().isEmpty());
            // Cut inside its model: the end of the file named; cut after it:
            // the model has no trios, as every document's.
            const QString said = Shown().join(QLatin1Char('\n'));
            cutInModel += said.contains(QStringLiteral("Неожиданный конец файла")) ? 1 : 0;
            EXPECT_TRUE(said.contains(QStringLiteral("Неожиданный конец файла"))
                        || said.contains(QStringLiteral("еще не создана"))) << said.toStdString();
            EXPECT_EQ(importing->m_algorithm.GetCurrentLine(), 1);
            EXPECT_EQ(importing->m_model.GetTrioCount(), 0);
        }
    }
    EXPECT_GE(cutInModel, 2);
}

} // namespace
