#include "viewstestdoc.h"

#include "views/ui/modelview.h"
#include "views/ui/viewsettings.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A model double: two pieces in three trios, of which two are enabled.
class TestModel : public CICModelViewSource
{
public:
    TestModel()
    {
        const char* names[] = {"Перед", "Спинка"};
        for (int trio = 0; trio < 3; ++trio)
            for (int i = 0; i < 2; ++i) {
                const double grow = trio * 50.0;
                auto object = std::make_unique<CICDraftGeomObject>(
                    std::make_unique<CICGeomSegment>(0, 0, 1000 + grow, 2000 + i * 500 + grow));
                pieces[{trio, QString::fromUtf8(names[i])}] = std::move(object);
            }
    }
    QStringList GetPieceNames() const override { return {QStringLiteral("Перед"), QStringLiteral("Спинка")}; }
    int GetTrioCount() const override { return 3; }
    int IsTrioEnabled(int trio) const override { return trio != 1; }
    uint32_t GetTrioColour(int trio) const override { return trio == 0 ? 0x0000FF : 0x00FF00; }
    std::vector<Piece> GetPieces(int trio, const QString& name) const override
    {
        auto it = pieces.find({trio, name});
        if (it == pieces.end())
            return {};
        return {Piece{it->second.get(), nullptr}};
    }
    bool GetPieceExtent(const QString& name, double& x1, double& x2, double& y1, double& y2) const override
    {
        x1 = 0;
        y1 = 0;
        x2 = 1100;
        y2 = name == QStringLiteral("Перед") ? 2100 : 2600;
        return true;
    }
    int IsIndividual() const override { return individual; }

    std::map<std::pair<int, QString>, std::unique_ptr<CICDraftObject>> pieces;
    int individual = 0;
};

} // namespace

TEST(ModelView, DrawsThePieceOncePerEnabledTrioAndNavigatesWithinTheEnds)
{
    TestModel model;
    CICModelView view(&model);
    view.resize(800, 600);
    view.OnInitialUpdate();
    EXPECT_EQ(view.GetCurrentName(), QStringLiteral("Перед"));
    EXPECT_TRUE(view.IsFitted());
    const QImage image = view.grab().toImage();
    EXPECT_EQ(view.GetDrawnCount(), 2);
    // Fitted: the extent with its margin lies inside the window.
    const QRect drawn = kvtest::DrawnExtent(image, 0xFFFFFF);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_GE(drawn.top(), 0);
    EXPECT_LE(drawn.bottom(), 599);
    EXPECT_GT(drawn.height(), 550);   // the height limits the fit

    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_PREV_PIECE));
    ASSERT_TRUE(view.OnCommand(ID_MODEL_NEXT_PIECE));
    EXPECT_EQ(view.GetCurrentName(), QStringLiteral("Спинка"));
    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_NEXT_PIECE));
    EXPECT_FALSE(view.OnCommand(ID_MODEL_NEXT_PIECE));
    EXPECT_EQ(view.GetCurrentPiece(), 1);
    EXPECT_TRUE(view.IsCommandEnabled(ID_MODEL_PREV_PIECE));

    // Zooming clears the fitted flag; fitting sets it again.
    const double scale = view.GetScale();
    view.OnCommand(32785);
    EXPECT_FALSE(view.IsFitted());
    EXPECT_DOUBLE_EQ(view.GetScale(), scale * 1.1);
    view.OnCommand(32787);
    EXPECT_TRUE(view.IsFitted());
    EXPECT_DOUBLE_EQ(view.GetScale(), scale);

    // "Сетка" is not offered for an individual model.
    EXPECT_TRUE(view.IsCommandEnabled(ID_MODEL_GRID));
    model.individual = 1;
    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_GRID));
}
