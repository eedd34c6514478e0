/*
 * Runs the model view against two in-memory models and checks what it draws, which commands it
 * offers and what its bar shows. A test builds a model, puts a view on it, calls OnInitialUpdate
 * and then drives the view through OnCommand or key events. The view asks the model for trios,
 * pieces and extents, and the results are read back from the view, its bar and the fields where
 * the models record calls. The model is declared before the view, so it outlives the view that
 * points to it. Settings changed through CICViewSettings::Current() are set back at the end of a
 * test, because that object is shared.
 */
#include "viewstestdoc.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "geometry/drawparams.h"
#include "geometry/environment.h"
#include "views/ui/modelview.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QPushButton>
#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A model double: two pieces in three trios, of which two are enabled.
class TestModel : public CICModelViewSource
{
public:
    // Builds one segment per trio and piece, all starting at the origin, so that each trio gives a
    // line of its own length and the number of drawn lines tells how many trios were used.
    TestModel()
    {
        const char* names[] = {"Перед", "Спинка"};
        for (int trio = 0; trio < 3; ++trio)
            for (int i = 0; i < 2; ++i) {
                // Each trio is 50 units larger than the one before: trio 2 adds 100, so its first
                // piece ends at (1100, 2100) and its second at (1100, 2600), the extents that
                // GetPieceExtent reports.
                const double grow = trio * 50.0;
                auto object = std::make_unique<CICDraftGeomObject>(
                    std::make_unique<CICGeomSegment>(0, 0, 1000 + grow, 2000 + i * 500 + grow));
                // The map owns the objects under trio and name; GetPieces looks them up by the
                // same pair.
                pieces[{trio, QString::fromUtf8(names[i])}] = std::move(object);
            }
    }
    QStringList GetPieceNames() const override { return {QStringLiteral("Перед"), QStringLiteral("Спинка")}; }
    void AlignPieces(CICDrawVector*) override {}
    CICEnvironment* GetEnvironment() override { return &environment; }
    int GetTrioCount() const override { return 3; }
    // Trio 1 is the one switched off. SetTrioEnabled does nothing here, so trios 0 and 2 stay on
    // whatever the view asks for.
    int IsTrioEnabled(int trio) const override { return trio != 1; }
    uint32_t GetTrioColour(int trio) const override { return trio == 0 ? 0x0000FF : 0x00FF00; }
    // Hands out a plain pointer into the map, so a returned piece is valid only while the model
    // lives. An unknown trio or name gives an empty list.
    std::vector<Piece> GetPieces(int trio, const QString& name) const override
    {
        auto it = pieces.find({trio, name});
        if (it == pieces.end())
            return {};
        return {Piece{it->second.get(), nullptr}};
    }
    // The extent covers the largest trio, not just the enabled ones asked about; here that is trio
    // 2, which is enabled. It must hold all the drawn segments or the fit check on the image would
    // fail.
    bool GetPieceExtent(const QString& name, double& x1, double& x2, double& y1, double& y2) const override
    {
        x1 = 0;
        y1 = 0;
        x2 = 1100;
        y2 = name == QStringLiteral("Перед") ? 2100 : 2600;
        return true;
    }
    int IsIndividual() const override { return individual; }
    // Keeps the context number so that the F1 check can compare it.
    void ShowHelp(unsigned context) override { helps << int(context); }
    // One size-sign set of no signs, nothing to choose, export or type to.
    void GetTrioSigns(int, QString& size, QString& height, QString& fullness) const override
    {
        size.clear();
        height.clear();
        fullness.clear();
    }
    QStringList GetSignOrder(int) const override { return {}; }
    int GetCurrentTrio() const override { return 0; }
    void SetTrioEnabled(int, int) override {}
    bool IsShownByAnotherView(const CICModelView*) const override { return false; }
    void SetTrioColour(int, uint32_t) override {}
    int IsFaceDown() const override { return 0; }
    QString GetFileName() const override { return QString(); }
    void SetFileName(const QString&) override {}
    bool ChooseTrios() override { return false; }
    bool ChoosePieceFromList(QString&) override { return false; }
    QString GetDosModelPath() const override { return QString(); }
    void ExportDosModel(const QString&, const QString&) override {}
    bool ChoosePrintGroup(QStringList&) override { return false; }
    int HasMaster() const override { return 0; }
    void PassCharToInputLine(const QString&) override {}
    void PassKeyToInputLine(int, Qt::KeyboardModifiers) override {}

    std::map<std::pair<int, QString>, std::unique_ptr<CICDraftObject>> pieces;
    // Read anew at each IsIndividual call, so a test can change it while the view exists.
    int individual = 0;
    QList<int> helps;
    CICEnvironment environment;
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
    // Grabbing paints the view at once without showing it on screen; the drawn count below belongs
    // to this painting.
    const QImage image = view.grab().toImage();
    // One piece in trios 0 and 2 makes two drawn objects.
    EXPECT_EQ(view.GetDrawnCount(), 2);
    // Fitted: the extent with its margin lies inside the window.
    const QRect drawn = kvtest::DrawnExtent(image, 0xFFFFFF);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_GE(drawn.top(), 0);
    EXPECT_LE(drawn.bottom(), 599);
    // The extent is 1100 by 2100 in a window of 800 by 600: 600/2100 is about 0.29 and 800/1100
    // about 0.73, so the smaller factor, that of the height, sets the scale and the drawing nearly
    // fills the 600 rows.
    EXPECT_GT(drawn.height(), 550);   // the height limits the fit

    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_PREV_PIECE));
    ASSERT_TRUE(view.OnCommand(ID_MODEL_NEXT_PIECE));
    EXPECT_EQ(view.GetCurrentName(), QStringLiteral("Спинка"));
    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_NEXT_PIECE));
    // At the last piece the command reports false and the index stays at 1; it does not wrap round
    // to the first piece.
    EXPECT_FALSE(view.OnCommand(ID_MODEL_NEXT_PIECE));
    EXPECT_EQ(view.GetCurrentPiece(), 1);
    EXPECT_TRUE(view.IsCommandEnabled(ID_MODEL_PREV_PIECE));

    // Zooming clears the fitted flag; fitting sets it again.
    const double scale = view.GetScale();
    // This command enlarges the scale by a tenth, which the check below compares with the scale
    // saved before it.
    view.OnCommand(32785);
    EXPECT_FALSE(view.IsFitted());
    EXPECT_DOUBLE_EQ(view.GetScale(), scale * 1.1);
    view.OnCommand(32787);
    EXPECT_TRUE(view.IsFitted());
    EXPECT_DOUBLE_EQ(view.GetScale(), scale);

    // "Сетка" is not offered for an individual model.
    EXPECT_TRUE(view.IsCommandEnabled(ID_MODEL_GRID));
    // The view is not updated in between: the command state has to come from the model at the
    // moment it is asked.
    model.individual = 1;
    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_GRID));

    // The event is sent straight to the view, so the test needs neither focus nor an active
    // window.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&view, &f1);
    EXPECT_EQ(model.helps, QList<int>{10002});
}

namespace {

// A model of pattern pieces: "Полочка" in four trios, each a square of its
// own side with a class and counts.
class PieceModel : public CICModelViewSource
{
public:
    // Makes four squares with sides 1000, 1100, 1200 and 1300, so that an area in the bar tells
    // which trio it was taken from.
    PieceModel()
    {
        // The sizes are out of order by trio on purpose of the range check: sorted by trio, the
        // range of trios 0, 2 and 3 would read 100-92 and not 92-100.
        const char* sizes[] = {"100", "88", "96", "92"};
        for (int trio = 0; trio < 4; ++trio) {
            auto piece = std::make_unique<CICDetalModel>();
            piece->SetName(QStringLiteral("Полочка"));
            auto border = std::make_unique<CICDetalContourModel>();
            CICDetalKindBorder kind;
            border->SetKind(&kind);
            const double side = 1000.0 + trio * 100.0;
            const double pts[4][2] = {{0, 0}, {0, side}, {side, side}, {side, 0}};
            // The index of the end point wraps round, so the fourth line runs from point 3 back to
            // point 0 and closes the contour.
            for (int i = 0; i < 4; ++i)
                border->AddLine(std::make_unique<CICGeomSegment>(pts[i][0], pts[i][1], pts[(i + 1) % 4][0],
                                                                 pts[(i + 1) % 4][1]));
            piece->AddObject(std::move(border));
            piece->GetInfo().m_strClass = QStringLiteral("Верх");
            piece->GetInfo().m_nMainCount = 2;
            piece->GetInfo().m_nMirroredCount = 1;
            pieces.push_back(std::move(piece));
            // The height is the same in all trios and the fullness differs only in trio 3, which
            // gives the bar one sign with a single value and two with a range.
            signs.push_back({QString::fromUtf8(sizes[trio]), QStringLiteral("170"), trio == 3 ? "2" : "1"});
        }
    }
    QStringList GetPieceNames() const override { return {QStringLiteral("Полочка"), QStringLiteral("Спинка")}; }
    int GetTrioCount() const override { return 4; }
    int IsTrioEnabled(int trio) const override { return enabled[size_t(trio)]; }
    uint32_t GetTrioColour(int) const override { return 0x0000FF; }
    std::vector<Piece> GetPieces(int trio, const QString& name) const override
    {
        // The second name is listed by GetPieceNames but has no pieces, which lets a test reach a
        // current piece with nothing to measure.
        if (name != QStringLiteral("Полочка"))
            return {};
        Piece p;
        p.detal = pieces[size_t(trio)].get();
        return {p};
    }
    // The square of the largest trio, side 1300, holds all the others.
    bool GetPieceExtent(const QString&, double& x1, double& x2, double& y1, double& y2) const override
    {
        x1 = y1 = 0;
        x2 = y2 = 1300;
        return true;
    }
    void GetTrioSigns(int trio, QString& size, QString& height, QString& fullness) const override
    {
        size = signs[size_t(trio)][0];
        height = signs[size_t(trio)][1];
        fullness = signs[size_t(trio)][2];
    }
    // Sign 0, the size, has an order of its own; for the other signs the list is empty.
    QStringList GetSignOrder(int sign) const override
    {
        return sign == 0 ? QStringList{QStringLiteral("88"), QStringLiteral("92"), QStringLiteral("96"),
                                       QStringLiteral("100")}
                         : QStringList();
    }
    // Trio 1 has size 88 and side 1100, the values the bar shows after the first update.
    int GetCurrentTrio() const override { return 1; }
    void SetTrioEnabled(int trio, int on) override { enabled[size_t(trio)] = on; }
    bool IsShownByAnotherView(const CICModelView*) const override { return false; }
    void SetTrioColour(int trio, uint32_t colour) override { colours[size_t(trio)] = colour; }
    void AlignPieces(CICDrawVector*) override { ++aligned; }
    int IsIndividual() const override { return 0; }
    void ShowHelp(unsigned) override {}
    int HasMaster() const override { return 0; }
    void PassCharToInputLine(const QString&) override {}
    void PassKeyToInputLine(int, Qt::KeyboardModifiers) override {}
    CICEnvironment* GetEnvironment() override { return &environment; }
    int IsFaceDown() const override { return 1; }
    QString GetFileName() const override { return fileName; }
    void SetFileName(const QString& name) override { fileName = name; }
    // Acts as a confirmed choice: the prepared set replaces the enabled one as a whole, even when
    // it is empty.
    bool ChooseTrios() override
    {
        enabled = chosen;
        return true;
    }
    // An empty group stands for Cancel; the names are assigned in either case, and the result
    // tells the caller whether to use them.
    bool ChoosePrintGroup(QStringList& names) override
    {
        names = group;
        return !group.isEmpty();
    }
    bool ChoosePieceFromList(QString& name) override
    {
        name = QStringLiteral("Спинка");
        return true;
    }
    QString GetDosModelPath() const override { return QStringLiteral("/data/Models"); }
    // Each export adds two entries, the path and then the file name, so two exports make four.
    void ExportDosModel(const QString& path, const QString& file) override { exported << path << file; }

    std::vector<std::unique_ptr<CICDetalModel>> pieces;
    std::vector<std::array<QString, 3>> signs;
    std::array<int, 4> enabled{1, 1, 1, 1};
    std::array<int, 4> chosen{};
    std::array<uint32_t, 4> colours{};
    int aligned = 0;
    CICEnvironment environment;
    QString fileName = QStringLiteral("coat.mdl");
    QStringList exported;
    QStringList group;
};

// A view whose printer and path question are answered by the test, and which records the piece
// that is current each time printing of a piece begins.
class ExportingView : public CICModelView
{
public:
    using CICModelView::CICModelView;
    QString answer;
    QString askedFolder;
    QString pdf;
    int printers = 0;
    QStringList printed;

protected:
    // Returns a plain pointer while the member keeps the printer alive. Another call replaces the
    // member, so a pointer from an earlier call must not be used after it.
    QPrinter* MakePrinter(bool) override
    {
        ++printers;
        printer = kvtest::PdfPrinter(pdf);
        return printer.get();
    }
    std::unique_ptr<QPrinter> printer;
    void OnBeginPrinting() override { printed << GetCurrentName(); }
    // Records the proposed folder before answering, so it can be checked after a cancelled
    // question too. An empty answer means Cancel.
    bool AskExportPath(const QString& folder, QString& path) override
    {
        askedFolder = folder;
        path = answer;
        return !answer.isEmpty();
    }
};

} // namespace

TEST(ModelView, BarShowsThePieceTheTriosAndTheArea)
{
    PieceModel model;
    CICViewSettings& s = CICViewSettings::Current();
    ExportingView view(&model);
    view.resize(600, 600);
    view.OnInitialUpdate();
    // Only the trio of the current definition is shown, in red.
    EXPECT_EQ(model.enabled, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(model.colours[1], 0x0000FFu);
    // The first update asks the model once to align its pieces; the counter would show a repeated
    // call.
    EXPECT_EQ(model.aligned, 1);
    CICModelViewBar1* bar = view.GetBar();
    view.grab();
    EXPECT_EQ(view.GetDrawnCount(), 1);
    EXPECT_EQ(bar->GetText(IDC_BAR_PIECE_NAME), QStringLiteral("Полочка"));
    EXPECT_EQ(bar->GetText(IDC_BAR_FACE), QStringLiteral("Лицом вниз"));
    EXPECT_EQ(bar->GetText(IDC_BAR_CLASS), QStringLiteral("Верх"));
    EXPECT_EQ(bar->GetText(IDC_BAR_COUNT), QStringLiteral("2"));
    EXPECT_EQ(bar->GetText(IDC_BAR_COUNT_MIRRORED), QStringLiteral("1"));
    EXPECT_EQ(bar->GetText(IDC_BAR_FILE), QStringLiteral("coat.mdl"));
    EXPECT_EQ(bar->GetText(IDC_BAR_SIZE), QStringLiteral("88"));
    // 1100 x 1100 units of 0.1 mm in mm (factor 10, one decimal): 12100.0.
    EXPECT_EQ(bar->GetText(IDC_BAR_AREA), QStringLiteral("12100.0"));
    EXPECT_FALSE(bar->GetButton(ID_MODEL_PREV_PIECE)->isEnabled());
    EXPECT_TRUE(bar->GetButton(ID_MODEL_NEXT_PIECE)->isEnabled());

    // Several trios: the first and the last size in the set's order; equal
    // heights stay one value.
    model.chosen = {1, 0, 1, 1};
    // Trios 0, 2 and 3 have sizes 100, 96 and 92. The view puts them in the order 88, 92, 96, 100
    // and shows the two ends, 92-100.
    ASSERT_TRUE(view.OnCommand(ID_MODEL_GRID));
    EXPECT_EQ(bar->GetText(IDC_BAR_SIZE), QStringLiteral("92-100"));
    EXPECT_EQ(bar->GetText(IDC_BAR_HEIGHT), QStringLiteral("170"));
    EXPECT_EQ(bar->GetText(IDC_BAR_FULLNESS), QStringLiteral("1-2"));
    // This is the area of trio 0: its side of 1000 units gives 10000.0 by the same rule that
    // turned 1100 into 12100.0. Trio 1, the model's current one, is now off.
    EXPECT_EQ(bar->GetText(IDC_BAR_AREA), QStringLiteral("10000.0"));
    view.grab();
    EXPECT_EQ(view.GetDrawnCount(), 3);
    // A choice of none keeps the current trio.
    model.chosen = {0, 0, 0, 0};
    // The model has switched all trios off by the time ChooseTrios returns, so the view must
    // switch trio 1 on again itself.
    view.OnCommand(ID_MODEL_GRID);
    EXPECT_EQ(model.enabled, (std::array<int, 4>{0, 1, 0, 0}));

    // The piece list makes the chosen piece current.
    ASSERT_TRUE(view.OnCommand(ID_MODEL_PIECE_LIST));
    EXPECT_EQ(view.GetCurrentName(), QStringLiteral("Спинка"));
    EXPECT_EQ(bar->GetText(IDC_BAR_PIECE_NAME), QStringLiteral("Спинка"));
    // This piece has no contour in any trio, so the field is emptied and does not keep the area of
    // the piece before it.
    EXPECT_EQ(bar->GetText(IDC_BAR_AREA), QString());

    // The basting lines follow the check box.
    CICDrawParams params;
    // The settings hold a pointer to a local object here, not a copy.
    s.drawParams[1] = &params;
    view.OnInitialUpdate();
    bar->GetBastingBox()->setChecked(false);
    EXPECT_FALSE(params.IsKindDrawn(5));
    bar->GetBastingBox()->setChecked(true);
    EXPECT_TRUE(params.IsKindDrawn(5));
    // The params object dies with this test while the settings live on, so the pointer has to be
    // taken out first.
    s.drawParams[1] = nullptr;
}

// The two multiplicity numbers read as one value beside their label, not as
// a lone number on a line of its own.
TEST(ModelView, BarShowsBothMultiplicitiesOnTheLabelsLine)
{
    PieceModel model;
    ExportingView view(&model);
    view.resize(600, 600);
    view.OnInitialUpdate();
    CICModelViewBar1* bar = view.GetBar();
    bar->show();
    // The bar's labels carry their control number as the object name, which is how they are found
    // without an accessor.
    auto* main = bar->findChild<QLabel*>(QString::number(IDC_BAR_COUNT));
    auto* mirrored = bar->findChild<QLabel*>(QString::number(IDC_BAR_COUNT_MIRRORED));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(mirrored, nullptr);
    // Both rectangles are mapped into the bar's coordinates, because the labels' own positions are
    // relative to their parents and could not be compared if those differ.
    const QRect a(main->mapTo(bar, QPoint()), main->size());
    const QRect b(mirrored->mapTo(bar, QPoint()), mirrored->size());
    EXPECT_EQ(a.center().y(), b.center().y());
    // Measures from the width of the text and not the label's right edge: the second number may
    // not cover the first one's digits.
    EXPECT_GE(b.left(), a.left() + main->fontMetrics().horizontalAdvance(main->text()));
}

TEST(ModelView, ExportFollowsTheSetting)
{
    PieceModel model;
    CICViewSettings& s = CICViewSettings::Current();
    ExportingView view(&model);
    view.resize(400, 400);
    view.OnInitialUpdate();
    EXPECT_FALSE(view.IsCommandEnabled(ID_MODEL_EXPORT));
    // The command is offered as soon as the setting is on; the view needs no new update.
    s.exportDxf = 1;
    // In the DOS model folder (case and a trailing separator aside) the bar
    // shows the file name; elsewhere the whole path.
    view.answer = QStringLiteral("/DATA/models/new.mdl");
    // The answer's folder differs from the model's only in case, so the bar shortens it to
    // new.mdl.
    ASSERT_TRUE(view.OnCommand(ID_MODEL_EXPORT));
    EXPECT_EQ(view.askedFolder, QStringLiteral("/data/Models"));
    EXPECT_EQ(view.GetBar()->GetText(IDC_BAR_FILE), QStringLiteral("new.mdl"));
    EXPECT_EQ(model.fileName, QStringLiteral("new.mdl"));
    view.answer = QStringLiteral("/tmp/out/old.mdl");
    view.OnCommand(ID_MODEL_EXPORT);
    EXPECT_EQ(view.GetBar()->GetText(IDC_BAR_FILE), QStringLiteral("/tmp/out/old.mdl"));
    // The model remembers the folder chosen, for the next build's export.
    EXPECT_EQ(model.fileName, QStringLiteral("/tmp/out/old.mdl"));
    EXPECT_EQ(model.exported, (QStringList{QStringLiteral("/DATA/models/new.mdl"), QStringLiteral("new.mdl"),
                                           QStringLiteral("/tmp/out/old.mdl"), QStringLiteral("old.mdl")}));
    // An empty answer cancels the question, and the list keeps its four entries from the two
    // exports.
    view.answer.clear();
    view.OnCommand(ID_MODEL_EXPORT);
    EXPECT_EQ(model.exported.size(), 4);
    s.exportDxf = 0;
}

TEST(ModelView, PrintsAGroupOfPiecesInNameOrder)
{
    PieceModel model;
    ExportingView view(&model);
    view.resize(400, 400);
    view.OnInitialUpdate();
    QTemporaryDir dir;
    view.pdf = dir.filePath(QStringLiteral("group.pdf"));
    // The group is given in the reverse of the model's order, so the check on the printed names
    // shows that the view sorts it.
    model.group = {QStringLiteral("Спинка"), QStringLiteral("Полочка")};
    ASSERT_TRUE(view.OnCommand(ID_MODEL_PRINT_GROUP));
    // One printer serves the whole group, so both pieces land in one document.
    EXPECT_EQ(view.printers, 1);
    EXPECT_EQ(view.printed, model.GetPieceNames());
    EXPECT_GT(QFileInfo(view.pdf).size(), 0);
    // The last piece printed stays current; before the command it was the first one.
    EXPECT_EQ(view.GetCurrentName(), QStringLiteral("Спинка"));
    EXPECT_FALSE(view.IsPrinting());
    // Cancel prints nothing.
    model.group.clear();
    // The printer count is still 1: with an empty group no printer is made at all.
    view.OnCommand(ID_MODEL_PRINT_GROUP);
    EXPECT_EQ(view.printers, 1);
}
