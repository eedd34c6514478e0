#pragma once
// A small scene for the input and measuring masters: the segment s from
// A (0,0) to B (100,0) with C (50,0) on it, D 12 above it and E 12.5 above
// it, the segment t from A up to F (0,100), and helpers to type, click and
// pick for the running master.

#include "mastertestkit.h"

#include "masters/masterexception.h"
#include "masters/masteroperator.h"
#include "platform/messages.h"
#include "platform/strings.h"

namespace kvtest {

class InputMastersTest : public MastersFixture
{
protected:
    enum : int { ROW = 9 };

    void SetUp() override
    {
        MastersFixture::SetUp();
        m_messages = kv::InstallMessageService(std::make_unique<kv::RecordingMessageService>());
        Build({});
    }
    void TearDown() override
    {
        MastersFixture::TearDown();
        kv::InstallMessageService(std::move(m_messages));
    }
    // The scene, the extra rows after it, run; the cursor after them.
    void Build(const kv::test::Rows& extra)
    {
        kv::test::Rows rows = {{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"},   {POINT, "B - 100 0"},
                               {POINT, "C - 50 0"},    {POINT, "D - 50 12"}, {POINT, "E - 50 12.5"},
                               {POINT, "F - 0 100"},   {SEGMENT, "s A B"},   {SEGMENT, "t A F"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        rows.push_back({0, QString()});
        kv::test::FillAlgorithm(alg, rows);
        run.RunToLine(-1);
        alg.SetCurrentLine(int(rows.size()) - 1);
    }
    CICMasterOperator* Start(int id)
    {
        interp.StartOperatorMaster(id);
        return dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
    }
    template <class M>
    M* Active()
    {
        return dynamic_cast<M*>(interp.GetActiveMaster());
    }
    // A click that delivers the mouse position (pick modes 15 to 20).
    void Click(double x, double y, const char* letter = "L")
    {
        if (auto* m = dynamic_cast<CICMasterBase*>(interp.GetActiveMaster()))
            m->SetMousePoint(x, y);
        Enter(QString::fromLatin1(letter) + QString::asprintf("(%lf;%lf)", x, y));
    }
    // A click on an object: its name, with the clicked position kept.
    void Pick(const QString& name, double x, double y)
    {
        if (auto* m = dynamic_cast<CICMasterBase*>(interp.GetActiveMaster()))
            m->SetMousePoint(x, y);
        Enter(name);
    }
    // The texts of the message boxes shown so far.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            texts << entry.text;
        return texts;
    }
    // The last rows the algorithm got, up to the empty one at the end.
    QString RowAt(int row) const
    {
        return QString::number(alg.GetOperatorIdAt(row)) + QLatin1Char(' ') + alg.GetOperandAt(row);
    }

private:
    std::unique_ptr<kv::MessageService> m_messages;
};

} // namespace kvtest
