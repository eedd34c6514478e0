/*
 * Checks the DOS model reader: CICDosModel::Read must load each fixture layout and turn damaged or
 * oversized input into a CICException with a known resource id. Fixtures come from the test data
 * folder, either directly or as bytes altered and written to a temporary folder. A file that names
 * a size set also needs the model's two set paths filled before Read, while tagged and "0000"
 * files are read without them. Messages shown along the way land in a recording service shared by
 * the whole process, so tests that count them clear it first.
 */
#include "output/dosmodel.h"

#include "geometry/exception.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Data(const QString& name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/dosmodel/") + name;
}

QByteArray Bytes(const QString& name)
{
    // A file that cannot be opened only marks the test failed and yields an empty array; a
    // function returning a value cannot use the ASSERT macros. Callers that index into the result
    // must check it themselves.
    QFile f(Data(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // Opening for writing truncates, so tests may reuse one name for many variants. The destructor
    // closes the file on return, which flushes the bytes before Read opens the path. The parent
    // folder must already exist.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

void UseFixtureSets(CICDosModel& m)
{
    m.m_strDosSetPath = Data(QStringLiteral("dosset"));
    m.m_strKroveta2Path = Data(QStringLiteral("kroveta2"));
}

// The resource id of the exception Read throws, 0 when it does not throw.
unsigned ReadError(CICDosModel& m, const QString& path, const QString& title, QString* text = nullptr)
{
    // Only CICException is turned into an id. Any other exception passes through and fails the
    // calling test, so a result of 0 really means that Read returned normally.
    try {
        m.Read(path, title);
    } catch (const CICException& e) {
        if (text)
            *text = e.GetErrorMessage();
        return e.GetResourceId();
    }
    return 0;
}

std::vector<int> Xs(const std::vector<CMPoint>& c)
{
    std::vector<int> r;
    for (const CMPoint& p : c)
        r.push_back(p.x);
    return r;
}

TEST(DosModelTest, ConstructorDefaults)
{
    CICDosModel m;
    EXPECT_EQ(m.m_nSizeStep, 4);
    EXPECT_EQ(m.m_nHeightStep, 6);
    EXPECT_EQ(m.m_tag20000810, QByteArray("MODVERSION20000810"));
    EXPECT_EQ(m.m_tag20010401, QByteArray("MODVERSION20010401"));
    EXPECT_TRUE(m.m_arPieces.empty());
    // With no grid loaded a lookup gives -1, the same answer as for a size the grid does not list.
    EXPECT_EQ(m.GetFormNumber(44, 170), -1);
}

TEST(DosModelTest, Tagged0401WholeForms)
{
    CICDosModel m;
    ASSERT_EQ(m.Read(Data(QStringLiteral("tagged0401.mod")), QStringLiteral("tagged0401")), 0);
    EXPECT_EQ(m.m_nLayout, 1);
    EXPECT_EQ(m.m_strName, QStringLiteral("Юбка"));
    EXPECT_EQ(m.m_nBaseSize, 44);
    EXPECT_EQ(m.m_nBaseHeight, 170);
    EXPECT_EQ(m.m_nBaseFullness, 2);
    EXPECT_EQ(m.m_nSizeCount, 2);
    EXPECT_EQ(m.m_arHeights[0], QStringLiteral("170"));   // blanks cut
    EXPECT_EQ(m.m_nMinSize, 44);
    EXPECT_EQ(m.m_nMaxSize, 46);
    EXPECT_TRUE(m.m_strSetCode.isEmpty());
    EXPECT_EQ(m.GetFormNumber(46, 170), 2);
    ASSERT_EQ(m.m_arPieces.size(), 1u);

    const auto* piece = dynamic_cast<const CICDosPackLek*>(m.m_arPieces[0]);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->m_pModel, &m);
    EXPECT_EQ(piece->m_strCode, QStringLiteral("ЮБ1"));
    EXPECT_EQ(piece->m_strName, QStringLiteral("Перед юбки"));
    EXPECT_EQ(piece->m_nMainCount, 1);
    EXPECT_EQ(piece->m_nMirrorCount, 1);
    EXPECT_DOUBLE_EQ(piece->m_dAngle1, 90);
    EXPECT_DOUBLE_EQ(piece->m_dCut6, 5);   // stored -500
    EXPECT_DOUBLE_EQ(piece->m_dCut5, 150); // taken as stored
    EXPECT_DOUBLE_EQ(piece->m_dCut2, 25);
    EXPECT_EQ(piece->m_nCut1, 100);
    EXPECT_EQ(piece->m_nFixX, 6);          // the last form's
    ASSERT_EQ(piece->m_arForms.size(), 2u);

    // Contours and their descriptions are parallel arrays: the kind at index i tells how to take
    // contour i, so the outline, base line, crosses and inner contour checks below all depend on
    // the order in which Read stores them.
    const CGradForm* f = piece->FindForm(46, 170);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->m_arContours.size(), 4u);
    EXPECT_EQ(f->m_arDescs[0].kind, DOS_CONTOUR_OUTLINE);
    EXPECT_EQ(f->m_arDescs[1].kind, DOS_CONTOUR_BASELINE);
    EXPECT_EQ(f->m_arDescs[2].kind, DOS_CONTOUR_CROSSES);
    EXPECT_EQ(f->m_arDescs[3].kind, DOS_CONTOUR_INNER);
    EXPECT_EQ(f->m_arDescs[3].subKind, 10);
    EXPECT_EQ(Xs(f->m_arContours[0]), (std::vector<int>{0, 310, 310}));
    EXPECT_EQ(f->m_arContours[0][1].type, 1);
    EXPECT_EQ(f->m_arContours[1][1].y, 510);
    EXPECT_EQ(f->m_arContours[1][1].type, 2);
    EXPECT_EQ(piece->GetPointCount(0, 46, 170), 3);
    EXPECT_EQ(piece->GetPointCount(0, 48, 170), 0);

    // f was fetched before the scaling and still shows the new values, so forms are changed in
    // place and not replaced. The factors are separate for x and y: x 310 becomes 620, while y is
    // halved to 200.
    m.ScalePieces(2.0, 0.5);
    EXPECT_EQ(Xs(f->m_arContours[0]), (std::vector<int>{0, 620, 620}));
    EXPECT_EQ(f->m_arContours[0][2].y, 200);
}

TEST(DosModelTest, Tagged0810RepeatedAndUnplacedForms)
{
    auto* rec = kv::CurrentRecordingService();
    ASSERT_NE(rec, nullptr);
    // The recorder outlives a single test; without this the count of one message below could
    // include messages from earlier tests.
    rec->Clear();
    CICDosModel m;
    ASSERT_EQ(m.Read(Data(QStringLiteral("tagged0810.mod")), QStringLiteral("x")), 0);
    EXPECT_EQ(m.m_nLayout, 1);
    EXPECT_EQ(m.m_strName, QStringLiteral("Брюки"));
    ASSERT_EQ(m.m_arPieces.size(), 1u);
    const auto* piece = m.m_arPieces[0];
    EXPECT_EQ(piece->m_strName, QStringLiteral("Брюки перед"));   // 12-byte field
    // Form 2 repeats 44/170 and is dropped after the message; form 3 has
    // no cell and is read past.
    ASSERT_EQ(piece->m_arForms.size(), 1u);
    // The outline of the first 44/170 form survives: a repeated form does not overwrite the one
    // already stored.
    EXPECT_EQ(piece->m_arForms[0]->m_arContours[0][1].x, 300);
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_EQ(rec->shown[0].text, QStringLiteral("Форма для размера 44 и роста 170 уже существует."));
}

TEST(DosModelTest, Flag0WithSet0000StandardAndVectorPieces)
{
    CICDosModel m;
    ASSERT_EQ(m.Read(Data(QStringLiteral("flag0.mod")), QStringLiteral("flag0")), 0);
    EXPECT_EQ(m.m_nLayout, 0);
    EXPECT_EQ(m.m_strSetCode, QStringLiteral("0000"));
    ASSERT_EQ(m.m_nSizeCount, 5);
    // No set paths are given here, as set "0000" takes its texts from the model file itself. The
    // five sizes rise by 4: 88 + 4 * 4 = 104. The slot after the count stays empty.
    EXPECT_EQ((QStringList{m.m_arSizes[0], m.m_arSizes[1], m.m_arSizes[2], m.m_arSizes[3], m.m_arSizes[4]}),
              (QStringList{"88", "92", "96", "100", "104"}));
    EXPECT_TRUE(m.m_arSizes[5].isEmpty());
    ASSERT_EQ(m.m_nHeightCount, 3);
    EXPECT_EQ(m.m_arHeights[2], QStringLiteral("170"));
    EXPECT_EQ(m.m_nMinSize, 88);   // the header's, kept for "0000"
    EXPECT_EQ(m.GetFormNumber(100, 164), 1);
    EXPECT_EQ(m.GetFormNumber(101, 164), -1);
    EXPECT_EQ(m.m_nFormsInUseCount, 3);
    EXPECT_TRUE(m.m_strName.isEmpty());
    ASSERT_EQ(m.m_arPieces.size(), 2u);

    auto* st = dynamic_cast<CICDosStdLek*>(m.m_arPieces[0]);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->m_strName, QStringLiteral("Спинка"));   // length word
    // The standard piece divides by 100 and drops the fraction: 1250 / 100 gives 12, not 12.5. The
    // two values below do keep their fractions.
    EXPECT_DOUBLE_EQ(st->m_dCut6, 12);                     // stored -1250
    EXPECT_DOUBLE_EQ(st->m_dCut5, 1.5);
    EXPECT_DOUBLE_EQ(st->m_dCut2, 0.25);
    EXPECT_EQ(st->m_nCut1, 3);
    ASSERT_EQ(st->m_arContours.size(), 2u);
    EXPECT_EQ(st->m_arIncrements[0][3][1], 8);

    auto* vk = dynamic_cast<CICDosVekLek*>(m.m_arPieces[1]);
    ASSERT_NE(vk, nullptr);
    EXPECT_EQ(vk->m_nIndex, 1);
    EXPECT_DOUBLE_EQ(vk->m_dCut6, 1250);
    EXPECT_EQ(vk->m_nSteps, 3);
    // Outline, three base lines, crosses, one inner contour.
    ASSERT_EQ(vk->m_arDescs.size(), 6u);
    EXPECT_EQ(vk->m_arDescs[4].kind, DOS_CONTOUR_CROSSES);
    EXPECT_EQ(vk->m_arDescs[5].subKind, 5);
    const auto& out = vk->m_arIncrements[0];
    // Point p, step g at p * 3 + g; the type-1 point has none.
    EXPECT_EQ(out[0], (std::vector<int>{1, 2, 3, 0, 0, 0, 10, 20, 30}));
    EXPECT_EQ(out[1], (std::vector<int>{-1, -2, -3, 0, 0, 0, 20, 40, 60}));
    EXPECT_EQ(vk->m_arIncrements[5][1], (std::vector<int>{200, 201, 202}));
    EXPECT_EQ(vk->m_arIncrements[4][0], (std::vector<int>{300, 301, 302}));

    // Increments are scaled along with the points, each row by its own axis. Index 8 is point 2,
    // step 2 (2 * 3 + 2): its x increment goes from 30 to 60, while the y increment, already 60,
    // stays as the y factor is 1.
    vk->Scale(2.0, 1.0);
    EXPECT_EQ(vk->m_arIncrements[0][0][8], 60);
    EXPECT_EQ(vk->m_arIncrements[0][1][8], 60);
    EXPECT_EQ(vk->m_arContours[0][2].x, 40);
}

TEST(DosModelTest, UntaggedWithDosSetFile)
{
    CICDosModel m;
    UseFixtureSets(m);
    // The title in the other letter case; the file's own text ends at a zero.
    ASSERT_EQ(m.Read(Data(QStringLiteral("KURTKA.MOD")), QStringLiteral("KURTKA")), 0);
    EXPECT_EQ(m.m_nLayout, 0);
    EXPECT_EQ(m.m_tag, QByteArray("MODVERSION20000810"));
    EXPECT_EQ(m.m_strSetCode, QStringLiteral("S01"));
    EXPECT_EQ(m.m_strName, QStringLiteral("Модель"));   // complemented bytes restored
    {
        // A stored 0x3F is 0xC0, the letter А; zero bytes stay zero.
        QTemporaryDir dir;
        QByteArray bytes = Bytes(QStringLiteral("KURTKA.MOD"));
        // The length is given so that exactly these six bytes are searched for. They are the
        // stored, complemented form of the name checked above.
        const qsizetype at = bytes.indexOf(QByteArray("\x73\x51\x5b\x5a\x54\x13", 6));
        // Must stop the test here: indexOf gives -1 when the bytes are absent, and the write below
        // would then fall outside the array.
        ASSERT_GT(at, 0);
        bytes[at] = char(0x3F);
        CICDosModel patched;
        UseFixtureSets(patched);
        ASSERT_EQ(patched.Read(WriteTemp(dir, QStringLiteral("KURTKA.MOD"), bytes), QStringLiteral("KURTKA")), 0);
        // The first letter is put in by code point, so the expected text does not depend on which
        // of the look-alike Latin and Cyrillic letters the literal holds.
        EXPECT_EQ(patched.m_strName, QStringLiteral("Aодель").replace(0, 1, QChar(0x0410)));
    }
    EXPECT_EQ(m.m_arHeights[0], QStringLiteral("158-164"));
    EXPECT_EQ(m.m_nSizeCount, 4);
    // Form 4 (size 100) is not in the forms-in-use list: invalid, and it
    // does not widen the range.
    EXPECT_EQ(m.GetFormNumber(100, 170), 0);
    EXPECT_EQ(m.m_nMinSize, 88);
    EXPECT_EQ(m.m_nMaxSize, 96);
    EXPECT_EQ(m.m_nMinHeight, 158);
    EXPECT_EQ(m.m_nMaxHeight, 170);
    EXPECT_EQ(m.m_nBaseForm, 2);   // base height 164 matches "158-164"
    // A height range is found by its upper number: 164 matches "158-164" but 158 does not. The
    // minimum height above still takes the first number, 158.
    EXPECT_EQ(m.FindHeightIndex(164), 0);
    EXPECT_EQ(m.FindHeightIndex(158), -1);
    EXPECT_EQ(m.FindSizeIndex(96), 2);
    // The index counts only forms in use. Form 3 has index 2 and form 5 has index 3, because the
    // absent form 4 takes up no place.
    EXPECT_EQ(m.GetStepIndex(5), 3);
    EXPECT_EQ(m.GetStepIndex(3), 2);
    EXPECT_EQ(m.GetStepIndex(0), -1);

    ASSERT_EQ(m.m_arPieces.size(), 1u);
    auto* p = dynamic_cast<CICDosStdLek*>(m.m_arPieces[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strCode, QStringLiteral("ПЛ1"));
    EXPECT_EQ(p->m_strName, QStringLiteral("Полочка"));
    EXPECT_EQ(p->m_nMainCount, 2);
    // Outline, two base lines, the kept line, crosses, one inner contour.
    ASSERT_EQ(p->m_arDescs.size(), 6u);
    EXPECT_EQ(p->m_arDescs[3].kind, DOS_CONTOUR_KEPT);
    EXPECT_EQ(p->m_arContours[3][0].x, 7);
    EXPECT_EQ(p->m_arContours[3][1].type, 2);
    EXPECT_EQ(p->m_arContours[4][0].y, 60);
    EXPECT_EQ(p->m_arIncrements[4][2][0], 13);
    EXPECT_EQ(p->m_arDescs[5].subKind, 7);
    EXPECT_EQ(p->m_arContours[5][1].type, 1);
    EXPECT_EQ(p->m_arIncrements[5][3][1], 28);
    EXPECT_EQ(p->m_arIncrements[0][1][2], -2);

    p->Scale(1.5, 2.0);
    EXPECT_EQ(p->m_arContours[0][1].x, 150);
    EXPECT_EQ(p->m_arIncrements[0][0][2], -2);   // -1.5 away from zero
    EXPECT_EQ(p->m_arIncrements[0][1][2], -4);
    EXPECT_THROW(p->SetPoint(CMPoint{}, 0, 3), CInvalidArgException);
    // Six contours have indexes 0 to 5. One past the end gives a null pointer here, unlike
    // SetPoint, which throws.
    EXPECT_EQ(p->GetContour(6), nullptr);
}

TEST(DosModelTest, SetFromSetsDatAndSetNotFound)
{
    QTemporaryDir dir;
    QByteArray bytes = Bytes(QStringLiteral("KURTKA.MOD"));
    // The set code is a five-byte field at offset 13, so each literal passed in spells out its
    // padding zeros. All calls write the same path: a new variant replaces the file of the one
    // before.
    auto withCode = [&](const char* code) {
        QByteArray b = bytes;
        b.replace(13, 5, QByteArray(code, 5));
        return WriteTemp(dir, QStringLiteral("kurtka.mod"), b);
    };
    CICDosModel m;
    UseFixtureSets(m);
    ASSERT_EQ(m.Read(withCode("S02\0\0"), QStringLiteral("Kurtka")), 0);
    EXPECT_EQ(m.m_nHeightCount, 2);
    EXPECT_EQ(m.m_arHeights[0], QStringLiteral("164"));
    EXPECT_EQ(m.m_arSizes[1], QStringLiteral("92"));
    EXPECT_EQ(m.m_nBaseForm, 2);
    EXPECT_EQ(m.GetFormNumber(88, 170), 3);

    auto* rec = kv::CurrentRecordingService();
    const QString sets = Data(QStringLiteral("kroveta2/sets.dat"));
    // Unknown codes, and a code that tries to leave the set folder.
    for (const char* code : {"S77\0\0", "..\0\0\0"}) {
        rec->Clear();
        QString text;
        EXPECT_EQ(ReadError(m, withCode(code), QStringLiteral("kurtka"), &text), 10044u) << code;
        // The two texts differ on purpose: the exception carries the path of the shared set file,
        // while the recorded message carries the code that was looked for.
        EXPECT_EQ(text, QStringLiteral("Не найден сет \"%1\".").arg(sets));
        ASSERT_EQ(rec->shown.size(), 1);
        EXPECT_EQ(rec->shown[0].text, QStringLiteral("Не найден сет \"%1\".").arg(QString::fromLatin1(code)));
    }
    EXPECT_EQ(m.m_arSizes[1], QStringLiteral("92"));   // unchanged by the failures

    rec->Clear();
    m.m_strKroveta2Path = dir.filePath(QStringLiteral("none"));
    EXPECT_EQ(ReadError(m, withCode("S77\0\0"), QStringLiteral("kurtka")), 10044u);
    EXPECT_EQ(rec->shown.size(), 2);   // the code, then the path

    // No set folders (the settings of a first start): a "sets.dat" in the
    // current folder is not the shared file.
    const QString model = withCode("S02\0\0");
    ASSERT_TRUE(QFile::copy(sets, dir.filePath(QStringLiteral("sets.dat"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    m.m_strDosSetPath.clear();
    m.m_strKroveta2Path.clear();
    rec->Clear();
    const unsigned refused = ReadError(m, model, QStringLiteral("kurtka"));
    // The folder is restored before anything is asserted, so a failed check cannot leave later
    // tests running inside a temporary folder that is about to be deleted.
    QDir::setCurrent(before);
    EXPECT_EQ(refused, 10044u);
    ASSERT_EQ(rec->shown.size(), 2);
    EXPECT_EQ(rec->shown[0].text, QStringLiteral("Не найден сет \"S02\"."));
}

// A DOS set file with more heights and sizes than a model holds: the
// extra texts and table cells are read past, the rest stays aligned.
TEST(DosModelTest, OversizedSetFileIsClamped)
{
    QTemporaryDir dir;
    // Appends a 16-bit number low byte first, the order in which the reader takes its words.
    auto word = [](QByteArray& b, int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    auto text = [](QByteArray& b, const QString& t) { b.append(t.toLatin1().leftJustified(10, '\0')); };
    // The leading 30 bytes are filler, not zeros, so a reader that took any meaning from them
    // would be likely to show it.
    QByteArray set(30, '\xee');
    const int heights = 22, sizes = 101;
    word(set, heights);
    for (int h = 0; h < heights; ++h)
        text(set, QString::number(164 + 6 * h));
    word(set, sizes);
    for (int s = 0; s < sizes; ++s)
        text(set, QString::number(88 + 4 * s));
    // Cells run height by height. The surplus column 100 holds 5, so a reader that skipped nothing
    // after 100 sizes would start the second row one cell early and find 0 instead of 3 at size
    // 96, height 170.
    for (int h = 0; h < heights; ++h)
        for (int s = 0; s < sizes; ++s)
            word(set, h == 1 && s == 2 ? 3 : (h == 0 && s < 2 ? s + 1 : (s == 100 ? 5 : 0)));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sets"))));
    WriteTemp(dir, QStringLiteral("sets/S01"), set);

    CICDosModel m;
    m.m_strDosSetPath = dir.filePath(QStringLiteral("sets"));
    ASSERT_EQ(m.Read(Data(QStringLiteral("KURTKA.MOD")), QStringLiteral("kurtka")), 0);
    EXPECT_EQ(m.m_nHeightCount, 20);
    EXPECT_EQ(m.m_nSizeCount, 100);
    EXPECT_EQ(m.m_arSizes[99], QStringLiteral("484"));
    EXPECT_EQ(m.GetFormNumber(92, 164), 2);
    EXPECT_EQ(m.GetFormNumber(96, 170), 3);
    EXPECT_EQ(m.m_nBaseForm, 2);
    // Only cells with a form in use widen the range. Form 5 is in use in this model, so keeping
    // the surplus column would have raised the maximum to 88 + 4 * 100 = 488.
    EXPECT_EQ(m.m_nMaxSize, 96);
}

TEST(DosModelTest, RejectedFiles)
{
    QTemporaryDir dir;
    const QByteArray kurtka = Bytes(QStringLiteral("KURTKA.MOD"));
    struct Case {
        const char* what;
        QByteArray bytes;
        QString title;
        unsigned error;
    };
    // An untagged file opens with its own title, compared without regard to case over ten
    // characters. "ABCDEFGHIJKL" therefore matches "abcdefghij", while "kurtka7890123" already
    // differs within its first ten. An error of 0 marks a file that must load.
    const Case cases[] = {
        {"unknown tag", QByteArray("MODVERSION19990101") + QByteArray(40, '\0'), "any", 2239},
        {"title differs", kurtka, "palto", 2239},
        {"title too long", kurtka, "kurtka7890123", 2239},
        {"title cut to ten", QByteArray("abcdefghij") + kurtka.mid(10), "ABCDEFGHIJKL", 0},
    };
    for (const Case& c : cases) {
        CICDosModel m;
        UseFixtureSets(m);
        QString text;
        EXPECT_EQ(ReadError(m, WriteTemp(dir, QStringLiteral("f.mod"), c.bytes), c.title, &text), c.error)
            << c.what;
        if (c.error == 2239) {
            EXPECT_EQ(text, QStringLiteral("Файл \"%1\" запорчен или не является файлом модели").arg(c.title));
        }
    }
    CICDosModel m;
    // A file that cannot be found has its own id, distinct from the 2239 for damaged content.
    EXPECT_EQ(ReadError(m, dir.filePath(QStringLiteral("missing.mod")), QStringLiteral("missing")), 2022u);
}

// Every cut of every fixture is refused with the corrupt-file message and
// leaves the model as the last good read left it.
TEST(DosModelTest, TruncatedFilesKeepTheModel)
{
    QTemporaryDir dir;
    auto* rec = kv::CurrentRecordingService();
    for (const char* name : {"tagged0401.mod", "tagged0810.mod", "flag0.mod", "KURTKA.MOD"}) {
        const QByteArray bytes = Bytes(QString::fromLatin1(name));
        CICDosModel m;
        UseFixtureSets(m);
        ASSERT_EQ(m.Read(Data(QStringLiteral("flag0.mod")), QStringLiteral("flag0")), 0);
        // Keeping the address lets the test see that failed reads left the old piece object in
        // place, not an equal copy of it.
        CICDosLek* before = m.m_arPieces[0];
        // Cuts start just past the 18-byte tag, in the middle of the flag word, and end one byte
        // short of the whole file. Even the loss of the last byte must be noticed.
        for (qsizetype n = 19; n < bytes.size(); ++n) {
            // Name and title are "kurtka" so that the untagged fixture passes its title check and
            // is refused for the missing bytes alone.
            const QString path = WriteTemp(dir, QStringLiteral("kurtka"), bytes.left(n));
            EXPECT_EQ(ReadError(m, path, QStringLiteral("kurtka")), 2239u) << name << " cut at " << n;
        }
        EXPECT_EQ(m.m_arPieces[0], before);
        EXPECT_EQ(m.m_strSetCode, QStringLiteral("0000"));
        EXPECT_EQ(m.m_nSizeCount, 5);
    }
    rec->Clear();
}

TEST(DosModelTest, CountsBeyondCapacityAreRefused)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* file;
        int offset;
        QByteArray word;
    };
    // Offsets add up field widths. 20 is the tag of 18 bytes and the flag word; 16 is the name and
    // 30 three base texts of ten, giving 66 for the size count. In flag0.mod the piece count
    // follows the forms-in-use count by 2 + 6 bytes, its own word and three form numbers. Words
    // are low byte first: 65 00 is 101, one above the 100 sizes a model holds, and ff ff is -1
    // when signed.
    const Case cases[] = {
        // 20010401 layout 1: size count after the tag, flag, name and bases.
        {"101 sizes", "tagged0401.mod", 20 + 16 + 30, QByteArray("\x65\x00", 2)},
        {"negative size count", "tagged0401.mod", 20 + 16 + 30, QByteArray("\xff\xff", 2)},
        // layout 2: forms-in-use count after code, bases and steps.
        {"141 forms in use", "flag0.mod", 20 + 5 + 30 + 14 + 4 + 4 + 2, QByteArray("\x8d\x00", 2)},
        {"size step 0 with set 0000", "flag0.mod", 20 + 5 + 30 + 14 + 4, QByteArray("\x00\x00", 2)},
        {"huge piece count", "flag0.mod", 20 + 5 + 30 + 14 + 4 + 4 + 2 + 2 + 6, QByteArray("\xff\x7f", 2)},
    };
    for (const Case& c : cases) {
        QByteArray b = Bytes(QString::fromLatin1(c.file));
        // Two bytes replace two, so all later fields keep their offsets and the altered word is
        // the only difference from a good file.
        b.replace(c.offset, 2, c.word);
        CICDosModel m;
        EXPECT_EQ(ReadError(m, WriteTemp(dir, QStringLiteral("f.mod"), b), QStringLiteral("f")), 2239u)
            << c.what;
        EXPECT_TRUE(m.m_arPieces.empty());
    }
}

TEST(DosModelTest, DosTextToInt)
{
    // Blanks are skipped, a sign is accepted and digits are taken up to the first other character,
    // so "158-164" gives 158 and text without a leading number gives 0. Values too large for 32
    // bits stop at the maximum and do not wrap.
    EXPECT_EQ(DosTextToInt(QStringLiteral("  44  ")), 44);
    EXPECT_EQ(DosTextToInt(QStringLiteral("-12x")), -12);
    EXPECT_EQ(DosTextToInt(QStringLiteral("+7")), 7);
    EXPECT_EQ(DosTextToInt(QStringLiteral("abc")), 0);
    EXPECT_EQ(DosTextToInt(QStringLiteral("158-164")), 158);
    EXPECT_EQ(DosTextToInt(QStringLiteral("99999999999")), INT32_MAX);
}

} // namespace
