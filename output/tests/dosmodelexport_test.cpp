// The model written for the marker module of the DOS version, checked
// field by field and read back by the DOS model reader.

#include "output/dosmodel.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "model/model.h"
#include "model/modelimport.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

template <class Kind>
void SetExportKind(CICDetalObject& element)
{
    Kind kind;
    element.SetKind(&kind);
}

// A piece: a rectangle border (x0, y0)-(x0 + w, y0 + h), a fixed point at
// its corner, a base line up its left side, a cross in the middle and an
// inscription along its bottom.
std::unique_ptr<CICDetalModel> ExportPiece(const QString& name, double x0, double y0, double w, double h, int main = 1)
{
    auto piece = std::make_unique<CICDetalModel>();
    piece->SetName(name);
    auto border = std::make_unique<CICDetalContourModel>();
    SetExportKind<CICDetalKindBorder>(*border);
    const double xs[] = {x0, x0, x0 + w, x0 + w};
    const double ys[] = {y0, y0 + h, y0 + h, y0};
    for (int i = 0; i < 4; ++i)
        border->AddLine(std::make_unique<CICGeomSegment>(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]));
    border->AddNotchPoint(std::make_unique<CICGeomPoint>(x0, y0 + h / 2));
    piece->AddObject(std::move(border));
    auto fixed = std::make_unique<CICDetalPointModel>();
    SetExportKind<CICDetalKindFixedPoint>(*fixed);
    const CICGeomPoint corner(x0 + 1, y0 + 1);
    fixed->SetPoint(&corner);
    piece->AddObject(std::move(fixed));
    auto grain = std::make_unique<CICDetalVectorModel>();
    SetExportKind<CICDetalKindBaseLine>(*grain);
    grain->SetStart(x0 + 10, y0 + 10);
    grain->SetEnd(x0 + 10, y0 + h - 10);
    piece->AddObject(std::move(grain));
    auto cross = std::make_unique<CICDetalPointModel>();
    SetExportKind<CICDetalKindCross>(*cross);
    const CICGeomPoint centre(x0 + w / 2, y0 + h / 2);
    cross->SetPoint(&centre);
    piece->AddObject(std::move(cross));
    auto text = std::make_unique<CICDetalVectorModel>();
    CICDetalKindInscription inscription;
    inscription.SetText(QStringLiteral("Перед"));
    inscription.m_bFlag = 1;
    text->SetKind(&inscription);
    text->SetStart(x0 + 5, y0 + 5);
    text->SetEnd(x0 + 50, y0 + 5);
    piece->AddObject(std::move(text));
    piece->GetInfo().m_strClass = QStringLiteral("ЮБ1");
    piece->GetInfo().m_nMainCount = main;
    piece->GetInfo().m_nMirroredCount = main > 0 ? 1 : 0;
    piece->GetInfo().m_dWarp = 1.5;
    piece->GetInfo().m_dDeviation = 0.05;
    return piece;
}

void AddExportTrio(CICModel& model, const char* size, const char* height, const char* fullness, double grow,
             int main = 1)
{
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QString::fromLatin1(size), QString::fromLatin1(height),
                                     QString::fromLatin1(fullness)));
    trio->AddDetal(ExportPiece(QStringLiteral("Перед юбки"), 0, 0, 300 + grow, 500, main));
    trio->AddDetal(ExportPiece(QStringLiteral("Пояс"), 1000, 0, 100, 50, 0));   // no copies: not cut
    model.AddTrio(std::move(trio));
}

// A set of two sizes and one height; the model's trios 44 and 46 at 170,
// and 46 once more in another fullness.
class DosModelExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        CICLadderon& grading = m_set.GetLadderon();
        grading.SetSizeCount(2);
        grading.SetHeightCount(1);
        grading.SetFullnessCount(2);
        grading.SetParam1Value(0, QStringLiteral("44"));
        grading.SetParam1Value(1, QStringLiteral("46"));
        grading.SetParam2Value(0, QStringLiteral("170"));
        m_model.SetBaseTrio(CICModelTrioDef(QStringLiteral("44"), QStringLiteral("170"), QStringLiteral("1")));
        AddExportTrio(m_model, "44", "170", "1", 0);
        AddExportTrio(m_model, "46", "170", "1", 20);
        AddExportTrio(m_model, "46", "170", "2", 40);
        AddExportTrio(m_model, "48", "170", "1", 60);   // not in the set: left out
        m_path = m_dir.filePath(QStringLiteral("skirt.mod"));
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts.append(e.text);
        return texts;
    }
    QByteArray Written() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    CICModel m_model;
    CICModelLadderon m_set;
    QString m_path;
};

int ExportWordAt(const QByteArray& b, int at)
{
    return int16_t(uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8));
}

TEST_F(DosModelExportTest, HeaderAndGrid)
{
    ASSERT_TRUE(m_model.ExportDosModel(m_path, QStringLiteral("skirt.mod"), m_dir.path(), m_set,
                                       QStringLiteral("Иванова")));
    EXPECT_EQ(Shown(), QStringList {kv::FormatStr(2019, m_path)});
    const QByteArray b = Written();
    ASSERT_GT(b.size(), 200);
    EXPECT_EQ(b.left(18), QByteArray("MODVERSION20010401"));
    EXPECT_EQ(ExportWordAt(b, 18), 1);
    // The user in code page 866, padded with NUL bytes.
    EXPECT_EQ(b.mid(20, 16), kv::ToCp866(QStringLiteral("Иванова")) + QByteArray(9, '\0'));
    EXPECT_EQ(b.mid(36, 10), QByteArray("44") + QByteArray(8, '\0'));
    EXPECT_EQ(b.mid(46, 3), QByteArray("170"));
    EXPECT_EQ(ExportWordAt(b, 66), 2);   // sizes
    EXPECT_EQ(b.mid(78, 2), QByteArray("46"));
    EXPECT_EQ(ExportWordAt(b, 88), 1);   // heights
    // The grid: 44 is trio 1; the two trios of 46 share a cell, the later
    // number stays; 48 is not in the grid.
    EXPECT_EQ(ExportWordAt(b, 100), 1);
    EXPECT_EQ(ExportWordAt(b, 102), 3);
    EXPECT_EQ(ExportWordAt(b, 104), 3);   // forms
    EXPECT_EQ(ExportWordAt(b, 106), 1);   // pieces with copies
    EXPECT_EQ(b.mid(108, 30), QByteArray("skirt.mod") + QByteArray(20, ' ') + QByteArray(1, '\0'));
    // The piece record: class, counts, name, angles, cutting values.
    EXPECT_EQ(b.mid(138, 6), kv::ToCp866(QStringLiteral("ЮБ1")) + QByteArray("  ") + QByteArray(1, '\0'));
    EXPECT_EQ(ExportWordAt(b, 144), 1);
    EXPECT_EQ(ExportWordAt(b, 146), 1);
    EXPECT_EQ(ExportWordAt(b, 148), 38);
    EXPECT_EQ(b.mid(150, 11), kv::ToCp866(QStringLiteral("Перед юбки")) + QByteArray(" "));
    EXPECT_EQ(b.at(187), '\0');
    EXPECT_EQ(ExportWordAt(b, 188), 0);     // no second base line
    EXPECT_EQ(ExportWordAt(b, 190), 0);     // nor a third
    EXPECT_EQ(ExportWordAt(b, 192), -500);  // deviation 0.05
    EXPECT_EQ(ExportWordAt(b, 194), 150);   // warp
    EXPECT_EQ(ExportWordAt(b, 204), 2);     // base line points
    EXPECT_EQ(b.mid(206, 64), QByteArray(64, '\0'));
    EXPECT_EQ(ExportWordAt(b, 270), 32);
    EXPECT_EQ(ExportWordAt(b, 272), 1);
    EXPECT_EQ(b.mid(274, 5), kv::ToCp866(QStringLiteral("Перед")));
    // The history file holds the title.
    QFile history(m_dir.filePath(QStringLiteral("model.hst")));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), QByteArray("skirt.mod\r\n"));
}

// A 40-character name keeps 37 characters and its NUL, in code page 866
// with Latin letters and digits as they are; the class field of six bytes
// keeps three characters, two blanks and the NUL (the format's width);
// written twice over the same file.
TEST_F(DosModelExportTest, LongNamesAreCutToTheirFields)
{
    const QString name = QStringLiteral("Перед юбки AB12 ") + QString(24, QChar(u'ж'));
    ASSERT_EQ(name.size(), 40);
    for (int i = 0; i < m_model.GetTrioCount(); ++i)
        dynamic_cast<CICDetalModel*>(m_model.GetTrio(i)->GetDetal(0))->SetName(name);
    for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(m_model.ExportDosModel(m_path, QStringLiteral("skirt.mod"), m_dir.path(), m_set,
                                           QStringLiteral("Иванова")));
        const QByteArray b = Written();
        EXPECT_EQ(b.mid(150, 38), kv::ToCp866(name.left(37)) + QByteArray(1, '\0')) << time;
        EXPECT_EQ(b.mid(138, 6), kv::ToCp866(QStringLiteral("ЮБ1")) + QByteArray("  ") + QByteArray(1, '\0'));
        EXPECT_EQ(ExportWordAt(b, 188), 0) << time;
    }
}

// A base fullness of twelve characters is written with its first nine and
// a NUL; a history file that cannot be made (a folder holds its name) is
// left out without a word, and the export still succeeds, twice.
TEST_F(DosModelExportTest, LongValueIsCutAndAnUnwritableHistoryIsSkipped)
{
    m_model.SetBaseTrio(CICModelTrioDef(QStringLiteral("44"), QStringLiteral("170"), QStringLiteral("1234567890AB")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("model.hst")));
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        kv::CurrentRecordingService()->Clear();
        ASSERT_TRUE(m_model.ExportDosModel(m_path, QStringLiteral("skirt.mod"), m_dir.path(), m_set, QString()));
        EXPECT_EQ(Shown(), QStringList {kv::FormatStr(2019, m_path)});
        const QByteArray b = Written();
        EXPECT_EQ(b.mid(56, 10), QByteArray("123456789") + QByteArray(1, '\0'));
        EXPECT_EQ(b.mid(66 + 2, 2), QByteArray("44"));
        EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("model.hst"))).isDir());
    }
}

// With no history folder set the history file is still made, at the root
// of the drive (made when missing), and replaced by the next export.
TEST_F(DosModelExportTest, WithoutAHistoryFolderTheHistoryLiesAtTheDriveRoot)
{
    QTemporaryDir drives;
    const QString root = QDir(drives.path()).filePath(QStringLiteral("c"));
    kv::SetDriveRoot(u'c', root);
    for (const QString& title : {QStringLiteral("skirt.mod"), QStringLiteral("юбка.mod")}) {
        ASSERT_TRUE(m_model.ExportDosModel(m_path, title, QString(), m_set, QString()));
        QFile history(QDir(root).filePath(QStringLiteral("model.hst")));
        ASSERT_TRUE(history.open(QIODevice::ReadOnly)) << title.toStdString();
        EXPECT_EQ(history.readAll(), kv::ToCp1251(title) + "\r\n");
    }
    kv::SetDriveRoot(u'c', QString());
}

TEST_F(DosModelExportTest, ReadBackByTheDosModelReader)
{
    ASSERT_TRUE(m_model.ExportDosModel(m_path, QStringLiteral("skirt.mod"), QString(), m_set, QStringLiteral("Иванова")));
    CICDosModel dos;
    ASSERT_EQ(dos.Read(m_path, QStringLiteral("skirt")), 0);
    EXPECT_EQ(dos.m_nLayout, 1);
    EXPECT_EQ(dos.m_strName, QStringLiteral("Иванова"));
    EXPECT_EQ(dos.m_nBaseSize, 44);
    EXPECT_EQ(dos.m_nBaseHeight, 170);
    EXPECT_EQ(dos.m_nSizeCount, 2);
    EXPECT_EQ(dos.GetFormNumber(46, 170), 3);
    ASSERT_EQ(dos.m_arPieces.size(), 1u);
    const auto* piece = dynamic_cast<const CICDosPackLek*>(dos.m_arPieces[0]);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->m_strCode.trimmed(), QStringLiteral("ЮБ1"));   // fields are padded with blanks
    EXPECT_EQ(piece->m_strName.trimmed(), QStringLiteral("Перед юбки"));
    EXPECT_EQ(piece->m_nMainCount, 1);
    EXPECT_EQ(piece->m_nMirrorCount, 1);
    EXPECT_EQ(piece->m_nFixX, 1);
    // Form 44/170 and the later of the two forms of 46/170.
    ASSERT_EQ(piece->m_arForms.size(), 2u);
    const CGradForm* small = piece->FindForm(44, 170);
    const CGradForm* wide = piece->FindForm(46, 170);
    ASSERT_TRUE(small && wide);
    // Outline: the four corners and the first again.
    ASSERT_EQ(small->m_arContours[0].size(), 5u);
    EXPECT_EQ(small->m_arContours[0][2].x, 300);
    EXPECT_EQ(small->m_arContours[0][2].y, 500);
    EXPECT_EQ(wide->m_arContours[0][2].x, 340);
    EXPECT_EQ(small->m_arContours[0][4].x, 0);
    EXPECT_EQ(small->m_arContours[0][4].type, 2);
    // Base line: its start first, as the reader builds it.
    ASSERT_EQ(small->m_arContours[1].size(), 2u);
    EXPECT_EQ(small->m_arContours[1][0].y, 10);
    EXPECT_EQ(small->m_arContours[1][1].y, 490);
    // The cross, then the notch and the inscription.
    EXPECT_EQ(small->m_arDescs[2].kind, DOS_CONTOUR_CROSSES);
    EXPECT_EQ(small->m_arContours[2][0].x, 150);
    ASSERT_EQ(small->m_arDescs.size(), 5u);
    EXPECT_EQ(small->m_arDescs[3].subKind, 10);
    EXPECT_EQ(small->m_arContours[3][0].y, 250);
    EXPECT_EQ(small->m_arDescs[4].subKind, 7);
    EXPECT_EQ(small->m_arContours[4][0].x, 5);   // the inscription's start first
}

// The nodes of every line of a contour, each line's last left out.
std::vector<std::pair<long, long>> ExportedNodes(const CICDetalContour& contour)
{
    std::vector<std::pair<long, long>> nodes;
    for (int i = 0; i < contour.GetLineCount(); ++i) {
        const CICGeomLine* line = contour.GetLine(i);
        if (const auto* spline = dynamic_cast<const CICGeomSplain*>(line)) {
            for (int k = 0; k + 1 < spline->GetNodeCount(); ++k) {
                double x = 0, y = 0;
                spline->GetNodeXY(k, &x, &y);
                nodes.emplace_back(std::lround(x), std::lround(y));
            }
        } else {
            CICGeomPoint p;
            line->GetStartPoint(&p);
            nodes.emplace_back(std::lround(p.x), std::lround(p.y));
        }
    }
    return nodes;
}

// Two-point lines come back running the way they were written: the grain
// line, an annotation and a matching.
TEST_F(DosModelExportTest, ImportedBackWithTheSameGeometry)
{
    for (int t = 0; t < m_model.GetTrioCount(); ++t) {
        auto* source = dynamic_cast<CICDetalModel*>(m_model.GetTrio(t)->GetDetal(0));
        ASSERT_NE(source, nullptr);
        auto note = std::make_unique<CICDetalVectorModel>();
        SetExportKind<CICDetalKindAnnotation>(*note);
        note->SetStart(200, 100);
        note->SetEnd(120, 60);
        source->AddObject(std::move(note));
        auto match = std::make_unique<CICDetalVectorModel>();
        CICDetalKindMatching matching;
        matching.m_nNumber = 12;
        match->SetKind(&matching);
        match->SetStart(30, 400);
        match->SetEnd(20, 300);
        source->AddObject(std::move(match));
        auto* border = dynamic_cast<CICDetalContourModel*>(source->GetObjectAt(0));
        ASSERT_NE(border, nullptr);
        border->AddObliqueNotchPoint(std::make_unique<CICGeomPoint>(0, 100));
        border->AddObliqueNotchEnd(std::make_unique<CICGeomPoint>(-15, 110));
        auto second = std::make_unique<CICDetalVectorModel>();
        SetExportKind<CICDetalKindBaseLine>(*second);
        second->SetStart(100, 20);
        second->SetEnd(200, 20);
        source->AddObject(std::move(second));
    }
    ASSERT_TRUE(m_model.ExportDosModel(m_path, QStringLiteral("skirt.mod"), QString(), m_set, QString()));
    kv::SetDosModelImporter(kv::ImportDosModel);
    CICModel back;
    ASSERT_EQ(kv::ImportModelFile(back, m_path, nullptr), 1);
    kv::SetDosModelImporter(nullptr);
    // The two sizes of the grid at 170; the piece without copies stays out.
    ASSERT_EQ(back.GetTrioCount(), 2);
    for (int t = 0; t < 2; ++t) {
        const CICModelTrio* trio = back.GetTrio(t);
        // A grid cell holds the last trio of its size and height.
        const CICModelTrio* original = nullptr;
        for (int k = 0; k < m_model.GetTrioCount(); ++k)
            if (m_model.GetTrio(k)->m_TrioDef.GetValue(0) == trio->m_TrioDef.GetValue(0)
                && m_model.GetTrio(k)->m_TrioDef.GetValue(1) == trio->m_TrioDef.GetValue(1))
                original = m_model.GetTrio(k);
        ASSERT_NE(original, nullptr) << t;
        ASSERT_EQ(trio->GetDetalCount(), 1);
        const auto* piece = dynamic_cast<const CICDetalModel*>(trio->GetDetal(0));
        const auto* source = dynamic_cast<const CICDetalModel*>(original->GetDetal(0));
        ASSERT_TRUE(piece && source);
        EXPECT_EQ(piece->GetName(), source->GetName());
        ASSERT_NE(piece->GetBorder(), nullptr);
        EXPECT_EQ(ExportedNodes(*piece->GetBorder()), ExportedNodes(*source->GetBorder()));
        ASSERT_EQ(piece->GetBorder()->GetNotchPointCount(), 1);
        EXPECT_EQ(piece->GetBorder()->GetNotchPoint(0)->y, source->GetBorder()->GetNotchPoint(0)->y);
        // Both base lines, each running as it did.
        const auto* second =
            dynamic_cast<const CICDetalVector*>(piece->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 1));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetStart()->x, 100);
        EXPECT_EQ(second->GetEnd()->x, 200);
        // The slant notch comes back as one, not as a marked line.
        ASSERT_EQ(piece->GetBorder()->GetObliqueNotchCount(), 1);
        EXPECT_EQ(piece->GetBorder()->GetObliqueNotchPoint(0)->y, 100);
        EXPECT_EQ(piece->GetBorder()->GetObliqueNotchEnd(0)->x, -15);
        EXPECT_EQ(piece->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindMark), 0), nullptr);
        const auto* cross = dynamic_cast<const CICDetalPoint*>(piece->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindCross), 0));
        const auto* sourceCross =
            dynamic_cast<const CICDetalPoint*>(source->FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindCross), 0));
        ASSERT_TRUE(cross && sourceCross);
        EXPECT_EQ(cross->GetPoint()->x, sourceCross->GetPoint()->x);
        // Each two-point line from its start to its end, as it was.
        for (const CRuntimeClass* kind : {KV_RUNTIME_CLASS(CICDetalKindBaseLine), KV_RUNTIME_CLASS(CICDetalKindAnnotation),
                                          KV_RUNTIME_CLASS(CICDetalKindMatching)}) {
            const auto* line = dynamic_cast<const CICDetalVector*>(piece->FindObjectOfKind(kind, 0));
            const auto* sourceLine = dynamic_cast<const CICDetalVector*>(source->FindObjectOfKind(kind, 0));
            ASSERT_TRUE(line && sourceLine) << kind->m_lpszClassName;
            const auto xy = [](const CICGeomPoint* p) { return std::make_pair(p->x, p->y); };
            EXPECT_EQ(xy(line->GetStart()), xy(sourceLine->GetStart())) << kind->m_lpszClassName;
            EXPECT_EQ(xy(line->GetEnd()), xy(sourceLine->GetEnd())) << kind->m_lpszClassName;
        }
        EXPECT_EQ(piece->GetInfo().m_nMainCount, source->GetInfo().m_nMainCount);
        EXPECT_EQ(piece->GetInfo().m_strClass, source->GetInfo().m_strClass);
    }
}

TEST_F(DosModelExportTest, IndividualModelHasOneForm)
{
    m_model.m_bIndividual = 1;
    ASSERT_TRUE(m_model.ExportDosModel(m_path, QStringLiteral("one"), QString(), m_set, QString()));
    const QByteArray b = Written();
    EXPECT_EQ(ExportWordAt(b, 66), 1);
    EXPECT_EQ(b.mid(68, 2), QByteArray("44"));
    EXPECT_EQ(ExportWordAt(b, 78), 1);
    EXPECT_EQ(b.mid(80, 3), QByteArray("170"));
    EXPECT_EQ(ExportWordAt(b, 90), 1);   // the grid
    EXPECT_EQ(ExportWordAt(b, 92), 1);   // one form
}

TEST_F(DosModelExportTest, RefusalsLeaveNoFile)
{
    // Too many heights for the marker module.
    CICModelLadderon tall;
    tall.GetLadderon().SetSizeCount(1);
    tall.GetLadderon().SetHeightCount(21);
    EXPECT_FALSE(m_model.ExportDosModel(m_path, QStringLiteral("t"), QString(), tall, QString()));
    EXPECT_EQ(Shown(), (QStringList {kv::FormatStr(2009, m_path, 21), kv::FormatStr(2006, m_path)}));
    EXPECT_FALSE(QFile::exists(m_path));
    // No piece with copies.
    CICModel none;
    AddExportTrio(none, "44", "170", "1", 0, 0);
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(none.ExportDosModel(m_path, QStringLiteral("t"), QString(), m_set, QString()));
    EXPECT_EQ(Shown(), (QStringList {kv::LoadStr(2005), kv::FormatStr(2006, m_path)}));
    EXPECT_FALSE(QFile::exists(m_path));
    // A model without trios is no model.
    EXPECT_THROW(CICModel().ExportDosModel(m_path, QStringLiteral("t"), QString(), m_set, QString()),
                 CInvalidArgException);
}

} // namespace
