#pragma once
// A draft, an interpreter with the operators' bodies and an algorithm whose
// rows a test runs; helpers to look at the draft afterwards.

#include "operators/bodyprotocol.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomline.h"
#include "geometry/geomsplain.h"
#include "interpreter/algorithm.h"
#include "interpreter/operatorregistry.h"
#include "interpreter/runcontrol.h"
#include "interpreter/tests/algorithmrows.h"
#include "interpreter/tests/quietdocument.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace kv::test {

// Ids of the operators most row tests use.
namespace opid {
enum : int {
    SHEET = 1000, SEGMENT = 1002, SMOOTH = 1004, PIECE = 1026, PARAMETERS = 1029, RETURN = 1030, ARC3 = 1061,
    POINT = 1111, VARIABLE = 1167,
};
} // namespace opid

// The operators' bodies behind the catalogue, an empty "main.cnstr" and a
// draft with the standard variables, and the interpreter set to run them at
// unit scale; false when the operators do not register.
inline bool PrepareRun(CICOperatorDefinitions& catalogue, CICAlgorithm& algorithm, CICDraft& draft,
                       CICInterpreterDocument& document, CICInterpretator& interp)
{
    kv::InstallOperatorBodies();
    catalogue.Build();
    if (!kv::RegisterOperators(catalogue))
        return false;
    algorithm.CreateFields(&catalogue);
    algorithm.m_strName = QStringLiteral("main.cnstr");
    draft.CreateFields();
    draft.AppendStandardVariables();
    interp.SetDocument(&document);
    interp.SetCatalogue(&catalogue);
    interp.PushAlgorithm(&algorithm);
    interp.SetDraft(&draft);
    interp.SetFormulas(nullptr);
    interp.Calculator().SetUnitFactor(1.0);
    return true;
}

class RowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::CurrentRecordingService()->Clear();
        ASSERT_TRUE(PrepareRun(m_catalogue, m_alg, m_draft, m_doc, m_interp));
    }

    static void Fill(CICAlgorithm& algorithm, const Rows& rows) { FillAlgorithm(algorithm, rows); }
    // The algorithm holds these rows and its empty input row; line 0.
    void LoadRows(const Rows& rows)
    {
        Rows all = rows;
        all.push_back({0, QString()});
        Fill(m_alg, all);
    }
    // Runs the rows from a fresh draft; the error text, empty when none.
    QString RunRows(const Rows& rows)
    {
        LoadRows(rows);
        try {
            m_run.RunToLine(-1);
        } catch (const CICException& e) {
            return e.GetText();
        }
        return QString();
    }

    CICDraftObject* Find(const char* name) { return m_draft.FindObject(QString::fromUtf8(name)); }
    template <class T>
    const T* Geom(const char* name)
    {
        CICDraftObject* object = Find(name);
        return object != nullptr ? dynamic_cast<const T*>(object->GetGeom()) : nullptr;
    }
    void ExpectPoint(const char* name, double x, double y)
    {
        const auto* p = Geom<CICGeomPoint>(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_NEAR(p->x, x, 1e-6) << name;
        EXPECT_NEAR(p->y, y, 1e-6) << name;
    }
    void ExpectLine(const char* name, double x1, double y1, double x2, double y2)
    {
        const auto* l = Geom<CICGeomLine>(name);
        ASSERT_NE(l, nullptr) << name;
        CICGeomPoint a, b;
        l->GetStartPoint(&a);
        l->GetEndPoint(&b);
        EXPECT_NEAR(a.x, x1, 1e-6) << name;
        EXPECT_NEAR(a.y, y1, 1e-6) << name;
        EXPECT_NEAR(b.x, x2, 1e-6) << name;
        EXPECT_NEAR(b.y, y2, 1e-6) << name;
    }
    // Whether the spline has a node at (x, y).
    static bool HasNode(const CICGeomSplain* s, double x, double y)
    {
        for (int i = 0; i < s->GetNodeCount(); ++i) {
            CICGeomPoint p;
            s->GetNode(i, &p, nullptr, nullptr);
            if (std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6)
                return true;
        }
        return false;
    }
    // How far the point lies from the named line; 1e9 without one.
    double DistanceToLine(const char* name, double x, double y)
    {
        const auto* line = Geom<CICGeomLine>(name);
        if (line == nullptr)
            return 1e9;
        const CICGeomPoint p(x, y);
        CICGeomPoint foot;
        double t = 0.0;
        line->Project(&p, &foot, &t);
        return p.DistanceTo(foot);
    }
    // Every record's name and the points of its geometry; with describe,
    // the geometry's description too.
    QStringList Snapshot(bool describe = false)
    {
        QStringList out;
        for (int row = 0; row < m_draft.GetNumRecords(); ++row) {
            CICDraftObject* object = m_draft.GetObjectAt(row);
            QString line = m_draft.GetNameAt(row);
            if (object != nullptr && object->GetGeom() != nullptr) {
                if (describe)
                    line += QLatin1Char(' ') + object->GetGeom()->GetDescription();
                if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom()))
                    line += QString::asprintf(" %.6f %.6f", p->x, p->y);
                if (const auto* l = dynamic_cast<const CICGeomLine*>(object->GetGeom())) {
                    CICGeomPoint a, b;
                    l->GetStartPoint(&a);
                    l->GetEndPoint(&b);
                    line += QString::asprintf(" %.6f %.6f %.6f %.6f", a.x, a.y, b.x, b.y);
                }
            }
            out.append(line);
        }
        return out;
    }
    // Enters the row word by word as a master would: every preview the
    // grammar lets through leaves the draft as before (a Snapshot(true)),
    // and the whole row shows something.
    void ExpectPreviewsStoreNothing(int id, const QString& text, const QStringList& before)
    {
        CICOperatorDefinition* definition = m_interp.FindOperatorDefinition(id);
        ASSERT_NE(definition, nullptr) << id;
        const CICOperatorBody* body = kv::FindOperatorBody(id);
        ASSERT_TRUE(body != nullptr && body->build) << id;
        const QStringList words = text.split(QLatin1Char(' '));
        for (int n = 1; n <= words.size(); ++n) {
            const QString part = QStringList(words.mid(0, n)).join(QLatin1Char(' '));
            CICPreviewList list;
            try {
                m_interp.ExecuteOperatorLine(definition, part, 0);
            } catch (const CICException& e) {
                // The grammar wants the rest of the row first.
                EXPECT_LT(n, words.size()) << id << " " << part.toStdString() << ": " << e.GetErrorMessage().toStdString();
                continue;
            }
            try {
                body->build(m_interp, &list);
            } catch (const CICException& e) {
                ADD_FAILURE() << id << " " << part.toStdString() << ": " << e.GetErrorMessage().toStdString();
            }
            EXPECT_EQ(Snapshot(true), before) << id << " " << part.toStdString();
            if (n == words.size()) {
                EXPECT_FALSE(list.empty()) << id << " " << part.toStdString();
            }
        }
    }
    // Whether the error starts with the message's text up to its first
    // formatted field.
    static bool Starts(const QString& error, unsigned id)
    {
        const QString text = kv::LoadStr(id).section(QLatin1Char('%'), 0, 0);
        return !text.isEmpty() && error.startsWith(text);
    }

    CICOperatorDefinitions m_catalogue;
    CICAlgorithm m_alg;
    CICDraft m_draft;
    QuietDocument m_doc;
    CICInterpretator m_interp;
    CICRunControl m_run {m_interp};
};

} // namespace kv::test
