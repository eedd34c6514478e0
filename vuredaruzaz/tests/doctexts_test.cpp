// What accompanies an algorithm: the description saved with it, the eight
// places of its picture and their deletion, and the transliteration.

#include "vuredaruzaz/doctexts.h"

#include "vuredaruzaz/tests/docfixture.h"

#include "model/stdformulasfile.h"
#include "platform/messages.h"
#include "settings/paramscommon.h"
#include "settings/operatorcatalogue.h"
#include "vuredaruzaz/docexports.h"
#include "vuredaruzaz/tests/quietoutputhost.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Plays the user's part: what a test puts in answer and standardSet decides whether a dialog
// counts as accepted or cancelled.
class DocTextsHost : public QuietOutputHost
{
public:
    bool EditText(const QString& caption, QString* text) override
    {
        this->caption = caption;
        // A null QString stands for Cancel and leaves *text untouched; a text that is empty but
        // not null would count as accepted.
        if (answer.isNull())
            return false;
        *text = answer;
        return true;
    }
    bool ChooseStandardFormulas(QString* path) override
    {
        *path = standardSet;
        return !standardSet.isEmpty();
    }
    void SendCommand(unsigned id) override { sent << id; }
    QString caption;
    QString answer;
    QString standardSet;
    QList<unsigned> sent;
};

class DocTextsTest : public DocSettingsTest
{
protected:
    // Creates an empty file, or truncates an existing one, and closes it on return. A failed
    // ASSERT leaves just this helper, not the calling test.
    static void Touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(DocTextsTest, DescriptionIsEditedAndSavedWithTheDocument)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag(0);
    DocTextsHost cancel;
    DocTexts::Description(doc, cancel);
    EXPECT_EQ(cancel.caption, QStringLiteral("Описание алгоритма"));
    EXPECT_FALSE(doc.IsModified());

    DocTextsHost host;
    host.answer = QStringLiteral("Юбка прямая\r\nдва шва");
    DocTexts::Description(doc, host);
    EXPECT_TRUE(doc.IsModified());
    const QString path = Path("alg/Юбка.cnstr");
    ASSERT_TRUE(doc.SaveAs(path));
    // A second document reads the file, so the text compared cannot come from the memory of the
    // first one.
    CVuredaruzazDoc read;
    ASSERT_TRUE(read.OnOpenDocument(path));
    EXPECT_EQ(read.m_strDescription, host.answer);
}

TEST_F(DocTextsTest, PictureIsLookedForInItsEightPlacesAndDeleted)
{
    const QString alg = Path("alg/Юбка.cnstr");
    const QString pictures = Path("pic");
    QDir().mkpath(pictures);
    // The folder ranks above the extension: all four extensions beside the algorithm come first,
    // then the same four in the pictures folder.
    const QStringList candidates = DocTexts::PictureCandidates(alg, pictures);
    const QStringList expected = {Path("alg/Юбка.jpg"), Path("alg/Юбка.bmp"), Path("alg/Юбка.jpeg"),
                                  Path("alg/Юбка.png"), Path("pic/Юбка.jpg"), Path("pic/Юбка.bmp"),
                                  Path("pic/Юбка.jpeg"), Path("pic/Юбка.png")};
    EXPECT_EQ(candidates, expected);
    // Never saved: only the pictures folder.
    EXPECT_EQ(DocTexts::PictureCandidates(QString(), pictures), expected.mid(4).replaceInStrings(u"Юбка", u""));

    // The one beside the algorithm comes before the pictures folder's.
    Touch(Path("alg/Юбка.png"));
    // Within one folder .jpg ranks above .png, but here it is candidate 4 against candidate 3 for
    // the .png beside the algorithm, counting from 0.
    Touch(Path("pic/Юбка.jpg"));
    const auto first = std::find_if(candidates.begin(), candidates.end(), [](const QString& c) {
        return QFileInfo(c).isFile();
    });
    EXPECT_EQ(*first, Path("alg/Юбка.png"));
}

TEST_F(DocTextsTest, DeletePictureAsksFirst)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const QString alg = Path("alg/Юбка.cnstr");
    // The name in the question and in the picture paths comes from the saved file, so the document
    // gets its path first.
    ASSERT_TRUE(doc.SaveAs(alg));
    // The pictures folder of the settings is empty here: "./<name>.*" would
    // be its candidates, so only the ones beside the algorithm are made.
    Touch(Path("alg/Юбка.png"));
    // Two extensions of one name exist at once: the deletion has to take both, not stop at the
    // first candidate found.
    Touch(Path("alg/Юбка.jpg"));
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    DocTexts::DeletePicture(doc);
    // One question covers both files. The ASSERT also guards the index used next.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1u);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text,
              QStringLiteral("Вы    уверены, что хотите удалить рисунок \"Юбка\"?"));
    EXPECT_TRUE(QFileInfo::exists(Path("alg/Юбка.png")));
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    DocTexts::DeletePicture(doc);
    EXPECT_FALSE(QFileInfo::exists(Path("alg/Юбка.png")));
    EXPECT_FALSE(QFileInfo::exists(Path("alg/Юбка.jpg")));
}

TEST_F(DocTextsTest, Transliteration)
{
    // 66 is the 33 Russian letters in two cases.
    EXPECT_EQ(DocTexts::TransliterationTable().size(), 66);
    struct Case
    {
        const char* from;
        const char* to;
    } cases[] = {
        {"Обхват груди", "Obxvat grudi"},
        {"Щ", "SC"},
        {"ь", "kk"},
        {"Ёлка Йод Цех Чай Шов Ъ Ы Ь Эх Юг Яма", "JOlka IYod CEex CHaiy SHov QQ UU KK IEx JUg JAma"},
        {"Ширина 12.5", "SHirina 12.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocTexts::Transliterate(QString::fromUtf8(c.from)), QString::fromUtf8(c.to)) << c.from;
    // The operand marks go first, so ",т\" becomes ",o\", not ",t\".
    const QString operand = QStringLiteral("А1,т\\,О\\,о\\,Т\\");
    EXPECT_EQ(DocTexts::Transliterate(DocTexts::ReplaceOperandMarks(operand)), QStringLiteral("A1,o\\,A\\,a\\,O\\"));
}

TEST_F(DocTextsTest, StandardFormulasGoInAfterTheSizeSignsAndAskBeforeReplacing)
{
    CICParamsCommon params;
    params.m_strSizeSignPath = Path("signs");
    QDir().mkpath(params.m_strSizeSignPath);
    // Declared after params and before the document, so it runs once the document is destroyed and
    // while params still exists. The application's settings pointer is therefore put back before
    // its object goes, even when an ASSERT ends the test early.
    struct Restore
    {
        CICParamsCommon* previous;
        ~Restore() { SetAppParams(previous); }
    } restore{SetAppParams(&params)};
    {
        // Against the document below the set holds three cases: Шс exists there with another
        // formula, Дл is new, and Ог is a size sign. The inner block destroys these objects, so
        // the set can reach the document through the file alone.
        CICFormulas standard;
        CICModelLadderon set;
        standard.RecreateData(0);
        standard.AppendFormula(QStringLiteral("Ширина спинки"), QStringLiteral("Шс"), QStringLiteral("Ог/4+1,5"));
        standard.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Дл"), QStringLiteral("50"));
        standard.AppendFormula(QStringLiteral("Обхват груди"), QStringLiteral("Ог"), QStringLiteral("90"), QStringLiteral("s"));
        SaveStandardFormulas(standard, set, StandardFormulasPath(params.m_strSizeSignPath, QStringLiteral("Платья")));
    }

    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CICFormulas& table = doc.m_formulas;
    table.RecreateData(0);
    table.AppendFormula(QStringLiteral("Обхват груди"), QStringLiteral("Ог"), QStringLiteral("88"), QStringLiteral("s"));
    table.AppendFormula(QStringLiteral("Ширина спинки"), QStringLiteral("Шс"), QStringLiteral("Ог/4"));
    table.GotoRecord(0);
    const auto designations = [&table] {
        QStringList list;
        for (int row = 0; row < table.GetNumRecords(); ++row)
            list << table.GetText(row, CICFormulas::fldDef);
        return list;
    };

    DocTextsHost host;
    DocTexts::StandardFormulas(doc, host);   // cancelled
    EXPECT_EQ(designations(), (QStringList{QStringLiteral("Ог"), QStringLiteral("Шс")}));

    // "No" keeps the own Шс; the new Дл goes in past the size signs; the
    // set's size sign is never copied.
    host.standardSet = Path("signs/Платья.stdfrm");
    // One answer is enough: Дл has no namesake in the table, and Ог is passed over without a
    // question.
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    DocTexts::StandardFormulas(doc, host);
    EXPECT_EQ(designations(), (QStringList{QStringLiteral("Ог"), QStringLiteral("Дл"), QStringLiteral("Шс")}));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Формула Шс Ог/4 Ширина спинки\nуже существует.")))
        << Shown()[0].toStdString();
    // The own Шс moved from row 1 to row 2 when Дл went in at row 1, and kept its formula.
    EXPECT_EQ(table.GetText(2, CICFormulas::fldFormula), QStringLiteral("Ог/4"));
    // One id after two runs: the cancelled one sent nothing.
    EXPECT_EQ(host.sent, QList<unsigned>{DocTexts::ID_RECALCULATE});

    // "Yes" replaces: Шс below the insertion point, and Дл, which is the
    // insertion-point row itself, each left once with the set's formula.
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes, kv::AnsYes};
    // Row 0 is a size sign, so insertion starts at row 1, where Дл now stands.
    table.GotoRecord(0);
    DocTexts::StandardFormulas(doc, host);
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_EQ(designations(), (QStringList{QStringLiteral("Ог"), QStringLiteral("Шс"), QStringLiteral("Дл")}));
    // The replaced rows follow the set's order, Шс at row 1 and Дл at row 2, not the order the
    // table had before.
    EXPECT_EQ(table.GetText(1, CICFormulas::fldFormula), QStringLiteral("Ог/4+1,5"));
    EXPECT_EQ(table.GetText(2, CICFormulas::fldFormula), QStringLiteral("50"));
}

} // namespace
