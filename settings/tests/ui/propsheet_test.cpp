// The settings sheet and its pages, offscreen.

#include "geometry/drawparams.h"
#include "geometry/linefont.h"
#include "platform/messages.h"
#include "platform/readaside.h"
#include "platform/regexport.h"
#include "platform/regstore.h"
#include "platform/speech.h"
#include "platform/strings.h"
#include "settings/defaultoperands.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "settings/tests/paramsfixture.h"
#include "settings/tests/ui/gridkeys.h"
#include "settings/tests/ui/modalanswer.h"
#include "settings/tests/ui/sheetcontrols.h"
#include "settings/ui/dlgcommongraphic.h"
#include "settings/ui/dlgdb.h"
#include "settings/ui/dlgdictionary.h"
#include "settings/ui/dlggrid.h"
#include "settings/ui/proppagedrawparams.h"
#include "settings/ui/proppageenv.h"
#include "settings/ui/propsheet.h"
#include "tabulon/field.h"

#include "tabulon/grid/dbgrid.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QTabBar>
#include <QTest>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <array>
#include <functional>
#include <QComboBox>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QGroupBox>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Runs the settings sheet and its pages with nobody at the screen: mouse and key events go to the
// real widgets, while replacements stand behind what would speak, pick or ask. A typical test sets
// up m_params, opens a page or a whole sheet on it, and reads the outcome from m_params, the
// registry, files and the recorded messages. Modal dialogs block inside exec() or inside the click
// that opens them, so their answers are queued beforehand. Pages used alone are activated with
// OnSetActive() and stored with OnOK(); a sheet does both through its tabs and buttons.
class FakeSpeech : public kv::SpeechEngine
{
public:
    // A test clears this to act as a system that has no speech programs.
    bool available = true;
    QStringList voices{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The start values are ones no successful call leaves behind: voices count from 1 and both
    // ranges start at 0, so "never called" can be told from "set to the lowest".
    int selected = 0, pitch = -1, speed = -1;
    QStringList spoken;
    bool IsAvailable() const override { return available; }
    // Voices are numbered from 1: n = 1 gives voices[0], and 0 or 4 gives an empty name. The empty
    // name is how a caller finds the end of the list, as this class has no count to ask for.
    QString VoiceName(int n) const override { return n >= 1 && n <= voices.size() ? voices[n - 1] : QString(); }
    void SelectVoice(int n) override { selected = n; }
    int PitchMin() const override { return 0; }
    // The pitch range is deliberately not 0 to 100, so a slider position passed on without
    // conversion would show: position 50 has to arrive as 100.
    int PitchMax() const override { return 200; }
    int SpeedMin() const override { return 0; }
    int SpeedMax() const override { return 100; }
    void SetPitch(int v) override { pitch = v; }
    void SetSpeed(int v) override { speed = v; }
    bool Speak(const QString& text) override { spoken << text; return true; }
};

// Gives every test settings that are prepared and already saved, a speech engine that records what
// it is told, pickers answering from the members below, and an empty message list. What it
// installs is global to the process, so TearDown() puts the former engine and pickers back before
// the base class cleans up.
class PropSheetTest : public ParamsFolderTest
{
protected:
    void SetUp() override
    {
        ParamsFolderTest::SetUp();
        Prepare(m_params);
        // Cleared after Prepare(), so that messages from the preparation are not counted by tests
        // that expect an exact number.
        kv::CurrentRecordingService()->Clear();
        auto engine = std::make_unique<FakeSpeech>();
        // The engine is owned by whoever installed it from the next line on; this plain pointer is
        // for looking at the calls and is valid until TearDown() swaps the engine out.
        m_speech = engine.get();
        m_oldSpeech = kv::InstallSpeechEngine(std::move(engine));
        m_oldPickers = kv::InstallSettingsPickers(Pickers());
        // Cancel reads the settings back from their file, so there has to be one that matches
        // m_params before a sheet is opened.
        ASSERT_TRUE(m_params.SaveConfig());
    }
    void TearDown() override
    {
        // The fake handed back by this call is not kept and is destroyed here, so m_speech must
        // not be used after this line.
        kv::InstallSpeechEngine(std::move(m_oldSpeech));
        kv::InstallSettingsPickers(m_oldPickers);
        ParamsFolderTest::TearDown();
    }
    // Built by a function rather than once in SetUp(), so a test can take this set, add pickers
    // for further dialogs and install the result.
    kv::SettingsPickers Pickers()
    {
        kv::SettingsPickers p;
        p.colour = [this](uint32_t& c) { c = m_colour; return true; };
        // An empty m_pick stands for a dialog the user cancelled: the picker returns false and the
        // page must change nothing.
        p.folder = [this](const QString&, QString& f) { f = m_pick; return !m_pick.isEmpty(); };
        p.file = [this](const QString&, const QString&, QString& f) { f = m_pick; return !m_pick.isEmpty(); };
        // The size is fractional on purpose; the text page is expected to store 10.5 points as the
        // whole number 10.
        p.font = [this](QString& face, double& points) { face = QStringLiteral("Mono"); points = m_points; return true; };
        return p;
    }
    void WriteUser(const QString& key, const QString& name, uint32_t value)
    {
        CRegistry(kv::RegHive::CurrentUser).WriteDword(key, name, value);
    }
    uint32_t ReadUser(const QString& key, const QString& name)
    {
        // 99 is none of the page numbers the tests expect, so a read that leaves the variable
        // untouched cannot pass for a stored value.
        uint32_t v = 99;
        CRegistry(kv::RegHive::CurrentUser).ReadDword(key, name, v);
        return v;
    }
    // The sheet keeps its own values, such as the last page, in a subkey of the module key, apart
    // from the settings themselves.
    QString SheetKey() const { return m_params.GetModuleKey() + QStringLiteral("\\PropSheetVuredaruzazParams"); }
    // A file that cannot be opened reads as empty, so "no file before and none after" compares as
    // equal.
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // click() needs no visible window, which lets pages be tested without a sheet. On a disabled
    // button it does nothing.
    static void Click(CICPropPage* page, int id) { page->ItemAs<QAbstractButton>(id)->click(); }
    // Replaces the whole text as code would: it also works on read-only and hidden fields and
    // moves no focus, so anything a page does when a field is left does not happen here.
    static void Type(CICPropPage* page, int id, const QString& text) { page->Edit(id)->setText(text); }

    CICParamsVuredaruzaz m_params;
    FakeSpeech* m_speech = nullptr;
    std::unique_ptr<kv::SpeechEngine> m_oldSpeech;
    kv::SettingsPickers m_oldPickers;
    uint32_t m_colour = 0x123456;
    // Empty by default, so the file and folder pickers act as cancelled until a test names a path.
    QString m_pick;
    // The font button of the first annotation page clicked (its tab shown
    // first); the messages it showed.
    static QStringList ClickFontButton(CICPropSheetVuredaruzaz& sheet)
    {
        QTabBar* bar = sheet.Tabs()->tabBar();
        // Tab 0 is the graphic page and the annotation pages follow it, so tab 1 holds
        // AnnotationPage(0) and tab 3 holds AnnotationPage(2).
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        CICPropPage* page = sheet.AnnotationPage(0);
        // Cleared after the tab change and before the click, so the returned list holds the
        // button's messages and none from showing the page.
        kv::CurrentRecordingService()->Clear();
        QTest::mouseClick(page->ItemAs<QAbstractButton>(CICPropPageAnnotation::IDC_FONT_BUTTON), Qt::LeftButton);
        QStringList shown;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            shown << entry.text;
        return shown;
    }
    double m_points = 10.5;
};

// Each stored number is checked by itself. Page 12 opens page 0 and set 10 becomes set 0; page 8
// and set 3 are taken as they are; in the last row page 4 is kept although set 99 falls back to 0.
TEST_F(PropSheetTest, StoredPageAndSetAreCheckedAndTheLastPageIsRemembered)
{
    const struct { uint32_t page; int shown; uint32_t set; int current; } cases[] = {
        {12, 0, 10, 0}, {8, CICPropSheetVuredaruzaz::PageSound, 3, 3}, {4, 4, 99, 0}};
    for (const auto& c : cases) {
        // Written before the sheet is built, because the sheet takes both numbers from the
        // registry and not from what m_params holds.
        WriteUser(SheetKey(), QStringLiteral("ActivePageIndex"), c.page);
        WriteUser(m_params.GetModuleKey(), QStringLiteral("DrawParamsType"), c.set);
        CICPropSheetVuredaruzaz sheet(m_params);
        sheet.OnInitDialog();
        EXPECT_EQ(sheet.Tabs()->currentIndex(), c.shown) << c.page;
        EXPECT_EQ(m_params.m_nDrawParamsType, c.current) << c.set;
        sheet.reject();
        // Closing writes the page really shown, so a bad number such as 12 is replaced by 0 in the
        // registry.
        EXPECT_EQ(ReadUser(SheetKey(), QStringLiteral("ActivePageIndex")), uint32_t(c.shown));
    }
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.OnInitDialog();
    sheet.Tabs()->setCurrentIndex(CICPropSheetVuredaruzaz::PageDocument);
    sheet.reject();   // also after Cancel
    EXPECT_EQ(ReadUser(SheetKey(), QStringLiteral("ActivePageIndex")), uint32_t(CICPropSheetVuredaruzaz::PageDocument));
}

// Follows one set through the graphic page: which fields can be edited in each scale mode, that
// typed values survive a change of tab, and that widths typed in millimetres are stored ten times
// as large.
TEST_F(PropSheetTest, GraphicPageStoresMillimetresAsTenthsAndFollowsTheScaleMode)
{
    m_params.m_nDrawParamsType = 2;   // a set with a scale that is not a pen set
    // The sheet takes the set number from the registry, so setting the member alone would leave
    // the test on another set.
    WriteUser(m_params.GetModuleKey(), QStringLiteral("DrawParamsType"), 2);
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.OnInitDialog();
    sheet.Tabs()->setCurrentIndex(0);
    CICPropPageGraphic* page = sheet.GraphicPage();
    // The chosen set is no pen set, so the pen column carries its other heading and its field is
    // empty and locked.
    EXPECT_EQ(page->ItemAs<QLabel>(CICPropPageGraphic::IDC_PEN_HEADER)->text(), kv::LoadStr(2040));
    EXPECT_TRUE(page->Edit(CICPropPageGraphic::IDC_PEN)->isReadOnly());
    EXPECT_TRUE(page->Edit(CICPropPageGraphic::IDC_PEN)->text().isEmpty());

    // The two scale modes exclude each other: by size opens length and width and locks the scale,
    // fixed does the reverse.
    Click(page, CICPropPageGraphic::IDC_SCALE_BY_SIZE);
    EXPECT_FALSE(page->Edit(CICPropPageGraphic::IDC_LENGTH)->isReadOnly());
    EXPECT_FALSE(page->Edit(CICPropPageGraphic::IDC_WIDTH_MM)->isReadOnly());
    EXPECT_TRUE(page->Edit(CICPropPageGraphic::IDC_SCALE)->isReadOnly());
    Click(page, CICPropPageGraphic::IDC_SCALE_FIXED);
    EXPECT_TRUE(page->Edit(CICPropPageGraphic::IDC_LENGTH)->isReadOnly());
    EXPECT_FALSE(page->Edit(CICPropPageGraphic::IDC_SCALE)->isReadOnly());

    page->SetChecked(CICPropPageGraphic::IDC_LINE_WIDTHS, true);
    // The width fields have consecutive ids, one per kind, so an offset of 3 is the field of the
    // kind read back with GetKind(3).
    Type(page, CICPropPageGraphic::IDC_WIDTH + 3, QStringLiteral("2.5"));
    // Leaving the page and coming back keeps what was typed.
    sheet.Tabs()->setCurrentIndex(CICPropSheetVuredaruzaz::PageMode);
    sheet.Tabs()->setCurrentIndex(0);
    EXPECT_EQ(page->Edit(CICPropPageGraphic::IDC_WIDTH + 3)->text(), QStringLiteral("2.5"));
    Click(page, CICPropPageGraphic::IDC_MONOCHROME);
    // isHidden() tells what the page asked for; isVisible() would be false for any control of a
    // sheet that was never shown.
    EXPECT_TRUE(page->Item(CICPropPageGraphic::IDC_PEN)->isHidden());
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    sheet.accept();
    // 2.5 mm typed is 25 tenths stored.
    EXPECT_DOUBLE_EQ(m_params.GetDrawParams(2)->GetKind(3).m_dLineWidth, 25.0);
    // Mode 0 is the fixed scale, which was the last of the two scale buttons clicked.
    EXPECT_EQ(m_params.GetDrawParams(2)->m_scale.m_nMode, 0);
}

// Calls accept() directly on a sheet that was never shown; the typed version with real key events
// is in the next test.
TEST_F(PropSheetTest, MalformedScaleKeepsTheSheetOpen)
{
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.OnInitDialog();
    sheet.Tabs()->setCurrentIndex(0);
    Type(sheet.GraphicPage(), CICPropPageGraphic::IDC_SCALE, QStringLiteral("150"));
    sheet.accept();
    // The result is 0 for a dialog still open and for a rejected one alike, so the single message
    // below is what shows that the check ran and refused.
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
}

// A number out of its range or malformed, typed and confirmed with OK:
// one message, the sheet stays open and the setting keeps its value; the
// same again, then a sound number closes the sheet.
TEST_F(PropSheetTest, NumbersOutOfRangeKeepTheSheetOpenEachTime)
{
    using S = CICPropSheetVuredaruzaz;
    // Each row pairs a refused text with an accepted one for the same field. The ratio refuses 20,
    // 0.05 and a text with two commas and takes 2, 0.5 and 3; the directions refuse 0 and 101 and
    // take 8 and 100, so 100 itself is still allowed.
    const struct {
        const char* what;
        int page;
        int id;
        QString bad;
        QString good;
        // Reads the stored setting. The scale row leaves it empty, and then the loop checks just
        // the messages and whether the sheet closes.
        std::function<double()> value;
        int enable = 0;   // the button that makes the field editable
    } cases[] = {
        {"scale", S::PageGraphic, CICPropPageGraphic::IDC_SCALE, QStringLiteral("150"), QStringLiteral("50"), {},
         CICPropPageGraphic::IDC_SCALE_FIXED},
        {"window ratio above", S::PageMode, CICPropPageMode::IDC_RATIO, QStringLiteral("20"), QStringLiteral("2"),
         [this] { return m_params.m_dWindowSizeRatio; }},
        {"window ratio below", S::PageMode, CICPropPageMode::IDC_RATIO, QStringLiteral("0.05"), QStringLiteral("0.5"),
         [this] { return m_params.m_dWindowSizeRatio; }},
        {"window ratio malformed", S::PageMode, CICPropPageMode::IDC_RATIO, QStringLiteral("1,2,3"),
         QStringLiteral("3"), [this] { return m_params.m_dWindowSizeRatio; }},
        {"directions 0", S::PagePattern, CICPropPagePattern::IDC_DIRECTIONS, QStringLiteral("0"), QStringLiteral("8"),
         [this] { return double(m_params.m_nLineAngleDirections); }},
        {"directions 101", S::PagePattern, CICPropPagePattern::IDC_DIRECTIONS, QStringLiteral("101"),
         QStringLiteral("100"), [this] { return double(m_params.m_nLineAngleDirections); }},
    };
    for (const auto& c : cases) {
        // An empty function cannot be called, hence the test; the 0 is a filler that is not
        // compared.
        const double before = c.value ? c.value() : 0;
        S sheet(m_params);
        sheet.show();
        sheet.OnInitDialog();
        // Keyboard focus goes to the active window, and offscreen nothing else makes the sheet
        // active; without this the typed keys could miss the field.
        QApplication::setActiveWindow(&sheet);
        QTabBar* tabs = sheet.Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(c.page).center());
        if (c.enable != 0)
            QTest::mouseClick(sheet.GetPage(c.page)->ItemAs<QAbstractButton>(c.enable), Qt::LeftButton);
        QLineEdit* edit = sheet.GetPage(c.page)->Edit(c.id);
        // Keys sent to a read-only field are ignored, and the field's old, valid text would then
        // be confirmed in place of the bad one.
        ASSERT_FALSE(edit->isReadOnly()) << c.what;
        QPushButton* ok = sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        // Types as a user would: Ctrl+A selects the old text so that the first key replaces it,
        // then OK is clicked with the mouse, which also takes the focus path of a real
        // confirmation.
        const auto typeAndConfirm = [&](const QString& text) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
            QTest::mouseClick(ok, Qt::LeftButton);
        };
        // The second round proves that a refused number is checked again and told again, and is
        // not let through because it was already reported once.
        for (int time = 1; time <= 2; ++time) {
            kv::CurrentRecordingService()->Clear();
            typeAndConfirm(c.bad);
            EXPECT_TRUE(sheet.isVisible()) << c.what << " " << time;
            EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1) << c.what << " " << time;
            if (c.value)
                EXPECT_EQ(c.value(), before) << c.what << " " << time;
        }
        // The same sheet is used, so a refusal must not leave it in a state where a sound number
        // can no longer close it.
        typeAndConfirm(c.good);
        EXPECT_FALSE(sheet.isVisible()) << c.what;
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << c.what;
        if (c.value)
            EXPECT_EQ(c.value(), c.good.toDouble()) << c.what;
    }
}

// The text page's columns and column width are brought into range as the
// field is left with Tab, each time, and OK stores what is shown.
TEST_F(PropSheetTest, TextPageFieldsComeIntoRangeWhenLeft)
{
    using S = CICPropSheetVuredaruzaz;
    S sheet(m_params);
    sheet.show();
    sheet.OnInitDialog();
    QApplication::setActiveWindow(&sheet);
    QTabBar* tabs = sheet.Tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(S::PageGrid).center());
    CICPropPage* page = sheet.GetPage(S::PageGrid);
    // Columns stop at 4 from above and the width at 100 from below. Each field is tried twice in a
    // row, so the second typing starts from a value that was corrected before.
    const struct { int id; const char* typed; const char* left; } cases[] = {
        {CICPropPageGrid::IDC_COLUMNS, "7", "4"},          {CICPropPageGrid::IDC_COLUMNS, "9", "4"},
        {CICPropPageGrid::IDC_COLUMN_WIDTH, "50", "100"},  {CICPropPageGrid::IDC_COLUMN_WIDTH, "40", "100"},
    };
    for (const auto& c : cases) {
        QLineEdit* edit = page->Edit(c.id);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        // Leaving the field is what triggers the correction, so Tab is pressed before the text is
        // compared.
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.left)) << c.typed;
    }
    QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The last width typed was 40, so the 100 stored is the corrected value shown in the field and
    // not the typed one.
    EXPECT_EQ(m_params.m_nMainOperatorColumnWidth, 100);
}

// Heights are typed in millimetres and stored as whole tenths; the test pins down the rounding and
// then which page shows the "independent" box.
TEST_F(PropSheetTest, InscriptionHeightsRoundToTenths)
{
    // 4.96 is 49.6 tenths and rounds to 50; 0.04 is 0.4 and rounds to 0; -0.05 is -0.5 and rounds
    // away from zero to -1. Cutting off the fraction would give 49, 0 and 0.
    const struct { const char* shown; int stored; } cases[] = {{"4.96", 50}, {"0.04", 0}, {"-0.05", -1}, {"2", 20}};
    for (const auto& c : cases) {
        CICPropSheetVuredaruzaz sheet(m_params);
        sheet.OnInitDialog();
        sheet.Tabs()->setCurrentIndex(1);
        CICPropPageAnnotation* page = sheet.AnnotationPage(0);
        Type(page, CICPropPageAnnotation::IDC_MAX_HEIGHT, QString::fromLatin1(c.shown));
        Type(page, CICPropPageAnnotation::IDC_RISE, QString::fromLatin1(c.shown));
        sheet.accept();
        // The first annotation page edits the piece annotation block of the current set, so that
        // is where both values must arrive.
        const CICLineFontParams& font = m_params.GetDrawParams(m_params.m_nDrawParamsType)->m_pieceAnnotation.m_fontParams;
        EXPECT_EQ(font.m_nMaxHeight, c.stored) << c.shown;
        EXPECT_EQ(font.m_nRise, c.stored) << c.shown;
    }
    // The second argument picks the block the page edits: 0 is the annotation page of the sheet's
    // tab 1.
    CICPropPageAnnotation inscriptions(m_params, 1), annotation(m_params, 0);
    inscriptions.OnSetActive();
    annotation.OnSetActive();
    // The pages are never shown, so the check asks isHidden(), which reports an explicit hide()
    // even then.
    EXPECT_TRUE(inscriptions.Item(CICPropPageAnnotation::IDC_INDEPENDENT)->isHidden());
    EXPECT_FALSE(annotation.Item(CICPropPageAnnotation::IDC_INDEPENDENT)->isHidden());
}

// A font named on an inscription page and confirmed is the font the
// block draws with from then on, not only its stored name.
TEST_F(PropSheetTest, ConfirmedInscriptionFontIsBoundToTheBlock)
{
    const QString fonts = m_dir.filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    // Fonts are looked for in the "fonts" folder under the program path. The path is moved into
    // the temporary folder first, then the blocks load their fonts from there.
    m_params.m_strProgramPath = m_dir.path();
    m_params.LoadDrawParamsFonts();
    // The smallest font that will do: one glyph with one point, written in the binary form the
    // blocks load.
    CICLineFont made;
    made.AllocateGlyphs(1);
    made.SetGlyphRecord(0, 10, 10);
    made.AddGlyphPoint(0, 1, 2);
    ASSERT_TRUE(made.Store(fonts + QStringLiteral("/Prima.kvfont")));
    CICPropSheetVuredaruzaz sheet(m_params);
    // A timer of 0 ms fires as soon as exec() starts its event loop, so these clicks reach a sheet
    // that is open and modal.
    QTimer::singleShot(0, [&sheet] {
        QTabBar* bar = sheet.Tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        QLineEdit* name = sheet.AnnotationPage(0)->Edit(CICPropPageAnnotation::IDC_FONT);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("Prima"));
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    const CICDrawInscriptionParams& block = m_params.GetDrawParams(m_params.m_nDrawParamsType)->m_pieceAnnotation;
    EXPECT_EQ(block.m_strFontName, QStringLiteral("Prima"));
    // The name alone would be right even if the block still drew with its former font, so the
    // bound font and the file it came from are checked too.
    ASSERT_NE(block.GetFont(), nullptr);
    EXPECT_EQ(QFileInfo(block.GetFont()->GetPath()).fileName(), QStringLiteral("Prima.kvfont"));
}

// A font file of another kind chosen with "..." is told every time it is
// chosen, in the same session too, from the fonts folder or from any other,
// and its name is not taken: the block keeps its font, the page is not
// marked and OK says nothing more.
TEST_F(PropSheetTest, WrongFontFileIsToldAtEveryChoiceAndNotTaken)
{
    const QString fonts = m_dir.filePath(QStringLiteral("fonts"));
    const QString other = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    ASSERT_TRUE(QDir().mkpath(other));
    m_params.m_strProgramPath = m_dir.path();
    m_params.LoadDrawParamsFonts();
    const QString kept = m_params.GetDrawParams(m_params.m_nDrawParamsType)->m_pieceAnnotation.m_strFontName;
    // The same wrong file is tried inside the fonts folder, where nothing needs copying, and
    // outside it, where a choice would normally bring the font in.
    for (const QString& folder : {fonts, other}) {
        m_pick = folder + QStringLiteral("/Bad.kvfont");
        {
            // The inner scope closes the file, so its bytes are on disk before the sheet reads it.
            QFile bad(m_pick);
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write("notfont and more");
        }
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(folder.toStdString() + " " + std::to_string(time));
            // A new sheet for each round on the same m_params: a message remembered as already
            // told would make the second round fail.
            CICPropSheetVuredaruzaz sheet(m_params);
            QStringList atChoice, atEnd;
            // Starts as true, the opposite of what is expected, so a timer function that never ran
            // cannot pass unnoticed.
            bool applyEnabled = true;
            QString field;
            QTimer::singleShot(0, [&] {
                atChoice = ClickFontButton(sheet);
                field = sheet.AnnotationPage(0)->Edit(CICPropPageAnnotation::IDC_FONT)->text();
                // The message from the choice is already in atChoice; cleared here, the log then
                // holds just what OK adds.
                kv::CurrentRecordingService()->Clear();
                applyEnabled = sheet.ApplyButton()->isEnabled();
                QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                for (const auto& entry : kv::CurrentRecordingService()->shown)
                    atEnd << entry.text;
            });
            ASSERT_EQ(sheet.exec(), QDialog::Accepted);
            EXPECT_EQ(atChoice, QStringList{kv::LoadStr(2025)});
            EXPECT_EQ(field, kept);
            // A refused file counts as no change, so Apply must still be off although a file was
            // picked.
            EXPECT_FALSE(applyEnabled);
            EXPECT_EQ(atEnd, QStringList());
            EXPECT_EQ(m_params.GetDrawParams(m_params.m_nDrawParamsType)->m_pieceAnnotation.m_strFontName, kept);
        }
    }
}

// A block whose stored parameters mark it as placed shows its placement
// group; the placement and strip mode clicked there are kept and shown again.
TEST_F(PropSheetTest, PlacedBlockOffersAndKeepsItsPlacement)
{
    CICDrawParams* set = m_params.GetDrawParams(m_params.m_nDrawParamsType);
    set->m_generalAnnotation.m_bPlacementShown = 1;
    using Page = CICPropPageAnnotation;
    // The first pass clicks the placement and closes with OK; the second opens a new sheet, clicks
    // nothing there and must find both buttons checked.
    for (int pass = 0; pass < 2; ++pass) {
        CICPropSheetVuredaruzaz sheet(m_params);
        bool shown = false, pieceHidden = false, kept = false;
        QTimer::singleShot(0, [&] {
            QTabBar* bar = sheet.Tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
            // The sheet is open here, so isVisible() is the right question; the piece annotation
            // was not marked as placed and must not show the group.
            pieceHidden = !sheet.AnnotationPage(0)->Item(Page::IDC_PLACEMENT_GROUP)->isVisible();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(3).center());
            Page* page = sheet.AnnotationPage(2);
            shown = page->Item(Page::IDC_PLACEMENT_GROUP)->isVisible()
                    && page->Item(Page::IDC_STRIP_EACH)->isVisible();
            auto* bottom = qobject_cast<QAbstractButton*>(page->Item(Page::IDC_BOTTOM));
            auto* each = qobject_cast<QAbstractButton*>(page->Item(Page::IDC_STRIP_EACH));
            // Read before the clicks below, so it tells what was restored from the settings: false
            // in the first pass, true in the second.
            kept = bottom && each && bottom->isChecked() && each->isChecked();
            if (pass == 0 && bottom && each) {
                QTest::mouseClick(bottom, Qt::LeftButton, Qt::NoModifier, QPoint(6, bottom->height() / 2));
                QTest::mouseClick(each, Qt::LeftButton, Qt::NoModifier, QPoint(6, each->height() / 2));
            }
            QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        ASSERT_EQ(sheet.exec(), QDialog::Accepted) << pass;
        EXPECT_TRUE(shown) << pass;
        EXPECT_TRUE(pieceHidden) << pass;
        EXPECT_EQ(kept, pass == 1);
        // Fetched again after OK, so the checks do not rest on the set object from before the
        // sheet still being the current one.
        set = m_params.GetDrawParams(m_params.m_nDrawParamsType);
        // These are the numbers of the two buttons clicked: 2 for the bottom placement, 1 for the
        // strip mode of IDC_STRIP_EACH. The second pass must store the same again without a click.
        EXPECT_EQ(set->m_generalAnnotation.m_nPlacement, 2) << pass;
        EXPECT_EQ(set->m_generalAnnotation.m_nStripMode, 1) << pass;
    }
}

// A single page shows many sets in turn, so a change of the chooser has to save the old set's
// fields before the new set's values overwrite them.
TEST_F(PropSheetTest, ChoosingAnotherSetStoresTheShownValuesFirst)
{
    CICPropPageGraphic page(m_params);
    page.OnSetActive();
    const int first = page.GetSetIndex();
    Type(&page, CICPropPageGraphic::IDC_SIZE, QStringLiteral("7.5"));
    // Changing the index in code runs the same handler as a user's choice.
    page.Chooser()->setCurrentIndex(first + 1);
    // Must be stored in the set that was left, as 7.5 mm times ten, without any OnOK().
    EXPECT_DOUBLE_EQ(m_params.GetDrawParams(first)->GetKind(0).m_dSize, 75.0);
    EXPECT_EQ(m_params.m_nDrawParamsType, first + 1);
    // Stored tenths are shown as millimetres in the shortest form, so 75.0 would read "7.5".
    EXPECT_EQ(page.Edit(CICPropPageGraphic::IDC_SIZE)->text(),
              kv::Sprintf(QStringLiteral("%g"), m_params.GetDrawParams(first + 1)->GetKind(0).m_dSize / 10));

    CICPropPageGraphic fixed(m_params);
    // A page tied to one set shows it in the chooser but locks the choice, whatever set the
    // settings name as current.
    fixed.SetFixedSet(4);
    fixed.OnSetActive();
    EXPECT_FALSE(fixed.Chooser()->isEnabled());
    EXPECT_EQ(fixed.Chooser()->currentIndex(), 4);
}

// Picking a font in text form makes a binary font of the same base name in the fonts folder and
// puts that name into the field.
TEST_F(PropSheetTest, FontButtonConvertsATextFontIntoTheFontsFolder)
{
    const QString fonts = m_dir.filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    m_params.m_strProgramPath = m_dir.path();
    CICLineFont font;
    font.AllocateGlyphs(1);
    font.SetGlyphRecord(0, 10, 10);
    font.AddGlyphPoint(0, 1, 2);
    const QString text = m_dir.filePath(QStringLiteral("Arial.kvfonttxt"));
    // Exported outside the fonts folder, so the binary file found there later can only come from
    // the conversion.
    ASSERT_TRUE(font.ExportText(text));
    m_pick = text;
    CICPropPageAnnotation page(m_params, 1);
    page.OnSetActive();
    Click(&page, CICPropPageAnnotation::IDC_FONT_BUTTON);
    EXPECT_TRUE(QFile::exists(fonts + QStringLiteral("/Arial.kvfont")));
    // The field takes the base name alone, without folder and ending.
    EXPECT_EQ(page.Edit(CICPropPageAnnotation::IDC_FONT)->text(), QStringLiteral("Arial"));
    EXPECT_TRUE(page.IsModified());

    // The file is never created, so reading it must fail; the name from the first choice has to
    // stay.
    m_pick = m_dir.filePath(QStringLiteral("broken.shp"));   // cannot be read: nothing changes
    Click(&page, CICPropPageAnnotation::IDC_FONT_BUTTON);
    EXPECT_EQ(page.Edit(CICPropPageAnnotation::IDC_FONT)->text(), QStringLiteral("Arial"));
}

// A file chosen as a shape font that holds no shape is told and leaves the
// fonts folder and the font field as they were; a real one is taken.
TEST_F(PropSheetTest, ShapeFileWithoutShapesIsToldAndNotTaken)
{
    const QString fonts = m_dir.filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    m_params.m_strProgramPath = m_dir.path();
    // A file of other bytes and an empty one must both be refused; the last is a small but
    // complete shape source and shows that the refusal is not general.
    const struct { const char* file; QByteArray content; bool taken; } cases[] = {
        {"Junk.shp", QByteArray("\x01\x9c\xffrandom bytes, no shape header\n"), false},
        {"Empty.shp", QByteArray(), false},
        {"Mini.shp", QByteArray(";; one shape\r\n*0,4,MINI\r\n10,2,0,0\r\n*65,9,a\r\n2,8,(3,0),1,8,(4,5),0\r\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_pick = m_dir.filePath(QString::fromLatin1(c.file));
        {
            QFile file(m_pick);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // The base name serves twice: as the expected file name in the fonts folder and as the
        // expected text of the field.
        const QString title = QFileInfo(m_pick).completeBaseName();
        CICPropSheetVuredaruzaz sheet(m_params);
        QStringList told;
        QString field;
        QTimer::singleShot(0, [&] {
            told = ClickFontButton(sheet);
            CICPropPage* page = sheet.AnnotationPage(0);
            field = page->Edit(CICPropPageAnnotation::IDC_FONT)->text();
            // The sheet is cancelled, yet a font that was taken is expected in the folder
            // afterwards: the conversion happens at the choice, not at OK.
            QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        sheet.exec();
        EXPECT_EQ(told, c.taken ? QStringList() : QStringList{kv::LoadStr(2025)});
        EXPECT_EQ(QFile::exists(fonts + QLatin1Char('/') + title + QStringLiteral(".kvfont")), c.taken);
        EXPECT_EQ(field == title, c.taken);
    }
}

// Calls the corrections directly and then stores the page. Type() does not leave a field, so
// nothing would correct the values by itself.
TEST_F(PropSheetTest, TextPageClampsColumnsAndFontSizes)
{
    CICPropPageGrid page(m_params);
    page.OnSetActive();
    // Columns are held within 1 to 4 and the width within 100 to 300. A text that is no number,
    // such as "x", ends at the lower limit, and values inside the range stay as typed.
    const struct { int id; const char* typed; const char* left; } cases[] = {
        {CICPropPageGrid::IDC_COLUMNS, "7", "4"},        {CICPropPageGrid::IDC_COLUMNS, "0", "1"},
        {CICPropPageGrid::IDC_COLUMNS, "x", "1"},        {CICPropPageGrid::IDC_COLUMNS, "3", "3"},
        {CICPropPageGrid::IDC_COLUMN_WIDTH, "50", "100"}, {CICPropPageGrid::IDC_COLUMN_WIDTH, "400", "300"},
        {CICPropPageGrid::IDC_COLUMN_WIDTH, "150", "150"},
    };
    for (const auto& c : cases) {
        Type(&page, c.id, QString::fromLatin1(c.typed));
        if (c.id == CICPropPageGrid::IDC_COLUMNS)
            page.ClampColumns();
        else
            page.ClampColumnWidth();
        EXPECT_EQ(page.Edit(c.id)->text(), QString::fromLatin1(c.left)) << c.typed;
    }
    Click(&page, CICPropPageGrid::IDC_ALG_FONT_BUTTON);
    // Without the limit the height field is hidden, but it stays part of the page: the 33 typed
    // into it next is still stored by OnOK().
    page.SetChecked(CICPropPageGrid::IDC_LIMIT_HEIGHT, false);
    EXPECT_TRUE(page.Item(CICPropPageGrid::IDC_HEIGHT)->isHidden());
    Type(&page, CICPropPageGrid::IDC_HEIGHT, QStringLiteral("33"));
    Type(&page, CICPropPageGrid::IDC_BRACKETS_ON_DRAFT, QStringLiteral("7"));
    ASSERT_TRUE(page.OnOK());
    EXPECT_EQ(m_params.m_nBracketLevelsOnDraft, 7);
    // The picker answered 10.5 points and the setting is a whole number.
    EXPECT_EQ(m_params.m_nAlgorithmFontSize, 10);
    EXPECT_EQ(m_params.m_strAlgorithmFontName, QStringLiteral("Mono"));
    EXPECT_EQ(m_params.m_nRowHeightLimit, 33);
    EXPECT_EQ(m_params.m_nMainOperatorColumnWidth, 150);
}

// Whatever the sheet changed, on a page or at once through a button, Cancel
// drops: also after Apply, which showed it but wrote nothing. The sheet
// opened again shows the old values.
TEST_F(PropSheetTest, CancelDropsEveryChangeAlsoAfterApply)
{
    using S = CICPropSheetVuredaruzaz;
    // The DXF button is enabled only while old-model exports are allowed, and one of the cases
    // clicks it. The new value is saved at once, as Cancel would read the old one back.
    m_params.m_bAllowOldModelExport = 1;
    ASSERT_TRUE(m_params.SaveConfig());
    CICPropPageMode::SetDxfExportDialog([](std::array<int, 13>& values, QWidget*) {
        // Flips the first flag between 0 and 1, so the dialog makes a real change whatever the
        // flag was before.
        values[0] = values[0] != 0 ? 0 : 1;
        return true;
    });
    // Near the left end: a check box takes clicks on its box and text only.
    const auto click = [](CICPropPage* page, int id) {
        auto* button = page->ItemAs<QAbstractButton>(id);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    };
    // One change made through the page's own controls, and the setting it ends up in, read as text
    // so that numbers, colours and strings compare alike.
    struct Case
    {
        const char* what;
        int page;
        std::function<void(CICPropPage*)> change;
        std::function<QString()> value;
    };
    // The rows cover different ways a value is kept: in the settings file, in the registry, and
    // written the moment a button is clicked. Cancel has to undo all of these.
    const Case cases[] = {
        {"colour \"Показ\", written at once", S::PageMode,
         [&](CICPropPage* page) { click(page, CICPropPageMode::IDC_SHOW_COLOUR_BUTTON); },
         [this] { return QString::number(m_params.m_crShowColour); }},
        {"\"Ограничить высоту строки \"", S::PageGrid,
         [&](CICPropPage* page) { click(page, CICPropPageGrid::IDC_LIMIT_HEIGHT); },
         [this] { return QString::number(m_params.m_dwOptions1 & kv::opt::LIMIT_ROW_HEIGHT); }},
        {"template of new points", S::PagePattern,
         [](CICPropPage* page) {
             page->Edit(1072)->setFocus();
             QTest::keyClicks(page->Edit(1072), QStringLiteral("z"));
         },
         [this] { return m_params.m_strPointPrefix; }},
        {"DXF export values (registry)", S::PageMode,
         [&](CICPropPage* page) { click(page, CICPropPageMode::IDC_DXF); },
         [this] { return QString::number(m_params.m_arDxfFlags[CICParamsVuredaruzaz::DxfDivideByLek]); }},
        {"dispatcher password (registry, at once)", S::PageMode,
         [&](CICPropPage* page) {
             // The password dialog is modal and blocks the click below, so its answer is queued
             // first.
             AnswerNextDialog<CICDlgDB>([](CICDlgDB& dialog) {
                 dialog.PasswordEdit()->setText(QStringLiteral("new-secret"));
                 dialog.accept();
             });
             click(page, CICPropPageMode::IDC_DISPATCHER);
         },
         [this] { return m_params.m_strDBPassword; }},
        {"colour \"Приложить\" (profile, at once)", S::PageGrid, [&](CICPropPage* page) { click(page, 4458); },
         [this] { return QString::number(m_params.m_crColorForAttached); }},
    };
    const QString config = m_params.GetConfigFilePath();
    for (const Case& c : cases)
        for (const bool apply : {false, true}) {
            const QString before = c.value();
            // The raw bytes of the settings file, to show that Apply changes the settings in
            // memory and leaves the file alone.
            const QByteArray stored = ReadFile(config);
            S sheet(m_params);
            sheet.show();
            sheet.OnInitDialog();
            QTabBar* tabs = sheet.Tabs()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(c.page).center());
            c.change(sheet.GetPage(c.page));
            if (apply) {
                QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
                // Without this check a change that never took effect would pass as one that Cancel
                // undid.
                EXPECT_NE(c.value(), before) << c.what << ": applied";
                EXPECT_EQ(ReadFile(config), stored) << c.what << ": Apply writes nothing";
            }
            QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            EXPECT_EQ(c.value(), before) << c.what << (apply ? ": Apply, Cancel" : ": Cancel");
        }
    // The dialog function belongs to the class, not to a page, so it would stay installed for
    // later tests.
    CICPropPageMode::SetDxfExportDialog(nullptr);

    // Apply, then OK keeps what was applied and writes it.
    const uint32_t limit = m_params.m_dwOptions1 & kv::opt::LIMIT_ROW_HEIGHT;
    {
        S sheet(m_params);
        sheet.OnInitDialog();
        sheet.Tabs()->setCurrentIndex(S::PageGrid);
        click(sheet.GetPage(S::PageGrid), CICPropPageGrid::IDC_LIMIT_HEIGHT);
        QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
        sheet.accept();
    }
    EXPECT_NE(m_params.m_dwOptions1 & kv::opt::LIMIT_ROW_HEIGHT, limit);
    // A second settings object knows only what was written, so equality with it proves that OK
    // saved the value Apply had already put in place.
    CICParamsVuredaruzaz reread;
    Prepare(reread);
    ASSERT_EQ(reread.LoadConfig(), CICConfigResult::Loaded);
    EXPECT_EQ(reread.m_dwOptions1 & kv::opt::LIMIT_ROW_HEIGHT, m_params.m_dwOptions1 & kv::opt::LIMIT_ROW_HEIGHT);
}

// Every page changed in every control, applied, then cancelled: the sheet
// opened again shows what it showed before, and the settings hold what
// they held (their registry values and archive, written aside to compare).
// The documents page's name lists, which live in memory only, are among
// them.
TEST_F(PropSheetTest, ApplyThenCancelLeavesEverySettingAsItWas)
{
    using S = CICPropSheetVuredaruzaz;
    // Every dialog behind a button changes what it edits.
    kv::SettingsPickers pickers = Pickers();
    // Like the other pickers here it moves every value on from where it is, so each call is a
    // change, even after earlier calls.
    pickers.drawParams = [](CICDrawParams& set, double& maxZoom, double& zoomStep) {
        set.m_dCommonLineWidth += 0.5;
        maxZoom += 1.0;
        zoomStep += 0.5;
        return true;
    };
    pickers.digitizer = [](int& width, int& height, double& scale, double& y) {
        width += 1;
        height += 1;
        scale += 0.5;
        y += 0.5;
        return true;
    };
    // Units run through 0 to 4 and the grain through 0 and 1: the remainder keeps them in range,
    // as 4 becomes 0, yet they always differ from before.
    pickers.newAlgorithm = [](int& units, int& grain, int& faceDown, int& strict, int& firstBase) {
        units = (units + 1) % 5;
        grain = (grain + 1) % 2;
        faceDown = !faceDown;
        strict = !strict;
        firstBase = !firstBase;
        return true;
    };
    // This dialog gets the settings themselves and changes them at once, so Cancel must restore
    // values the page never held.
    pickers.commonGraphic = [](CICParams& params) {
        params.m_dScaleCorrection += 0.25;
        params.m_bDosModelFaceDown = !params.m_bDosModelFaceDown;
        return true;
    };
    // Inverts the middle byte of each colour, which can never give the same colour back. An empty
    // list counts as a cancelled dialog.
    pickers.folderColours = [](std::vector<uint32_t>& colours) {
        for (uint32_t& colour : colours)
            colour ^= 0x00FF00;
        return !colours.empty();
    };
    kv::InstallSettingsPickers(pickers);
    CICPropPageMode::SetDxfExportDialog([](std::array<int, 13>& values, QWidget*) {
        values[0] = values[0] != 0 ? 0 : 1;
        return true;
    });
    m_params.m_bAllowOldModelExport = 1;
    // The lists get known contents here because they are in no file: stored() cannot see them, and
    // the test compares one by name.
    m_params.m_arTableNames = {QStringLiteral("Контроль")};
    m_params.m_arSpecNames = {QStringLiteral("Спец")};
    m_params.m_arNormNames = {QStringLiteral("Нормы")};
    // Takes a picture of all that would be saved, without touching the real files: both hives and
    // the settings path are pointed at a temporary folder, the settings are saved there, and the
    // paths are set back before the bytes are returned.
    const auto stored = [this] {
        // The values as OK would write them, into files of their own.
        QTemporaryDir aside;
        const QString hives[2] = {kv::RegStore::HiveFile(kv::RegHive::CurrentUser),
                                  kv::RegStore::HiveFile(kv::RegHive::LocalMachine)};
        const kv::RegHive which[2] = {kv::RegHive::CurrentUser, kv::RegHive::LocalMachine};
        QByteArray all;
        for (int h = 0; h < 2; ++h) {
            // Saving starts from a copy of the real hive, so entries that the settings do not
            // write are in the picture too.
            const QString copy = aside.filePath(QString::number(h));
            QFile::copy(hives[h], copy);
            kv::RegStore::SetHiveFile(which[h], copy);
        }
        m_params.SaveToRegistry();
        // The path is itself a member of the settings, so it is changed after the registry values
        // were saved and restored straight after SaveConfig().
        const QString cfg = m_params.m_strCfgPath;
        m_params.m_strCfgPath = aside.path();
        m_params.SaveConfig();
        m_params.m_strCfgPath = cfg;
        for (int h = 0; h < 2; ++h) {
            kv::RegStore::SetHiveFile(which[h], hives[h]);
            all += ReadFile(aside.filePath(QString::number(h)));
        }
        all += ReadFile(aside.filePath(QFileInfo(m_params.GetConfigFilePath()).fileName()));
        return all;
    };
    // With the settings file there, and as on a first start, before any
    // settings file was written: Cancel has nothing to read back then.
    for (const bool withFiles : {true, false}) {
        SCOPED_TRACE(withFiles ? "settings files there" : "no settings files yet");
        if (!withFiles) {
            // Both files are removed, as either one could give Cancel something to read back.
            QFile::remove(m_params.GetConfigFilePath());
            QFile::remove(m_params.GetDefaultBehaviourPath());
        }
        // A sheet opened on every page and cancelled first: the settings as the
        // program reads them, and the sheet's own values (its last page).
        {
            S sheet(m_params);
            sheet.show();
            sheet.OnInitDialog();
            // Going through every tab activates every page, so values that a page corrects when
            // shown are already corrected in the picture taken next.
            for (int index = 0; index < sheet.GetPageCount(); ++index)
                sheet.Tabs()->setCurrentIndex(index);
            sheet.reject();
        }
        const QByteArray before = stored();
        QStringList shown;
        // Apply, then plain Cancel, then Apply again: the later rounds start from what the earlier
        // Cancel left, so a leftover shows up there.
        for (const bool apply : {true, false, true}) {
            S sheet(m_params);
            sheet.show();
            sheet.OnInitDialog();
            QTabBar* tabs = sheet.Tabs()->tabBar();
            for (int index = 0; index < sheet.GetPageCount(); ++index) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
                // A click that missed its tab would leave a page inactive and its controls
                // unchanged.
                ASSERT_EQ(sheet.Tabs()->currentIndex(), index);
            }
            QList<QWidget*> pages;
            for (int index = 0; index < sheet.GetPageCount(); ++index)
                pages << sheet.GetPage(index);
            const QStringList opened = ShownValues(pages);
            // The first opening sets the reference that the later rounds are compared with.
            if (shown.isEmpty())
                shown = opened;
            // Stops at the shorter list, so a missing control does not lead to reading past the
            // end; the difference in length is reported by the check after the loop.
            for (qsizetype i = 0; i < std::min(opened.size(), shown.size()); ++i)
                EXPECT_EQ(opened[i], shown[i]) << apply;
            EXPECT_EQ(opened.size(), shown.size());
            // Taken before the controls are changed, to show below that the common graphic dialog
            // changed it without waiting for Apply.
            const double scale = m_params.m_dScaleCorrection;
            for (int index = 0; index < sheet.GetPageCount(); ++index) {
                QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
                // The drawing parameter set chosen stays chosen, after Cancel
                // too: it picks what the drawing pages show, it is no setting.
                ChangeEveryControl(sheet.GetPage(index), [](QWidget* w) {
                    return w->objectName() == QString::number(CICPropPageDrawParams::IDC_SET_CHOOSER);
                });
            }
            // Proves that the controls really show something else now; otherwise the comparison
            // after Cancel would mean nothing.
            ASSERT_NE(ShownValues(pages), shown);
            kv::CurrentRecordingService()->Clear();
            if (apply) {
                QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
                // Apply goes off when the changes were taken; still enabled means that a page
                // refused, and the loop below then reports the messages it gave.
                EXPECT_FALSE(sheet.ApplyButton()->isEnabled()) << "Apply refused";
                for (const auto& message : kv::CurrentRecordingService()->shown)
                    ADD_FAILURE() << message.text.toStdString();
                // Compared as a plain yes or no, so that a failure does not print the contents of
                // whole files.
                EXPECT_FALSE(stored() == before);
                EXPECT_NE(m_params.m_arSpecNames, QStringList{QStringLiteral("Спец")});
            }
            // "Графические данные" writes at once.
            EXPECT_NE(m_params.m_dScaleCorrection, scale);
            QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            EXPECT_TRUE(stored() == before) << apply;
            // The name list is kept in memory only, so it needs a check of its own beside
            // stored().
            EXPECT_EQ(m_params.m_arSpecNames, QStringList{QStringLiteral("Спец")}) << apply;
            // In the round without files Cancel must put the values back from memory and not
            // create a settings file on the way.
            EXPECT_FALSE(QFileInfo::exists(m_params.GetConfigFilePath()) && !withFiles) << "Cancel wrote the settings";
        }
    }
    CICPropPageMode::SetDxfExportDialog(nullptr);
}

// "Экспорт в dxf" opens its dialog only while the program's exports are
// allowed ("Возможность экспорта в модель старого формата").
TEST_F(PropSheetTest, DxfButtonFollowsTheExportSetting)
{
    CICPropPageMode::SetDxfExportDialog([](std::array<int, 13>&, QWidget*) { return true; });
    for (const int allowed : {0, 1}) {
        m_params.m_bAllowOldModelExport = allowed;
        // A new page for each value: the state of the button and of the box comes from the
        // settings when the page is activated.
        CICPropPageMode page(m_params);
        page.OnSetActive();
        EXPECT_EQ(page.Item(CICPropPageMode::IDC_DXF)->isEnabled(), allowed != 0);
        EXPECT_EQ(page.IsChecked(CICPropPageMode::IDC_OLD_MODEL_EXPORT), allowed != 0);
    }
    CICPropPageMode::SetDxfExportDialog(nullptr);
}

// Apply leaves the sheet open: "Экспорт в dxf" follows the export switch
// ticked and applied at once, both ways, and again after a second Apply.
TEST_F(PropSheetTest, DxfButtonFollowsTheExportSwitchAtApply)
{
    CICPropPageMode::SetDxfExportDialog([](std::array<int, 13>&, QWidget*) { return true; });
    // Starts with the exports off, so that the three clicks below give on, off and on in turn.
    m_params.m_bAllowOldModelExport = 0;
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.show();
    sheet.OnInitDialog();
    QTabBar* tabs = sheet.Tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(CICPropSheetVuredaruzaz::PageMode).center());
    CICPropPage* page = sheet.GetPage(CICPropSheetVuredaruzaz::PageMode);
    auto* allow = page->ItemAs<QAbstractButton>(CICPropPageMode::IDC_OLD_MODEL_EXPORT);
    ASSERT_FALSE(page->Item(CICPropPageMode::IDC_DXF)->isEnabled());
    for (const bool on : {true, false, true}) {
        QTest::mouseClick(allow, Qt::LeftButton, Qt::NoModifier, QPoint(6, allow->height() / 2));
        // The switch marks nothing by itself; another change enables Apply.
        page->SetModified();
        // Apply stores the switch and leaves the page open, so the page itself has to bring the
        // DXF button up to date.
        QTest::mouseClick(sheet.ApplyButton(), Qt::LeftButton);
        EXPECT_EQ(m_params.m_bAllowOldModelExport != 0, on);
        EXPECT_EQ(page->Item(CICPropPageMode::IDC_DXF)->isEnabled(), on) << on;
    }
    sheet.reject();
    CICPropPageMode::SetDxfExportDialog(nullptr);
}

// "Дециметры" is stored at OK without marking the page: clicked after
// another unit it leaves Apply off; the other units mark it.
TEST_F(PropSheetTest, DecimetresAreStoredAtOkWithoutMarkingThePage)
{
    // Starts from a unit that is neither of the two clicked, so each click is a real change: 1 to
    // 5 in the first round, 5 to 2 in the second.
    m_params.m_nOutputUnits = 1;
    for (const int units : {5, 2}) {
        CICPropSheetVuredaruzaz sheet(m_params);
        sheet.show();
        sheet.OnInitDialog();
        QTabBar* tabs = sheet.Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                          tabs->tabRect(CICPropSheetVuredaruzaz::PageMode).center());
        CICPropPage* page = sheet.GetPage(CICPropSheetVuredaruzaz::PageMode);
        auto* radio = page->ItemAs<QAbstractButton>(CICPropPageMode::UnitsButton(units));
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
        // A click that missed the radio button would also leave Apply off, and the round for 5
        // would pass without testing anything.
        ASSERT_TRUE(radio->isChecked()) << units;
        EXPECT_EQ(sheet.ApplyButton()->isEnabled(), units != 5) << units;
        EXPECT_EQ(page->IsModified(), units != 5) << units;
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // OK stores the page even when it is not marked; for 5 this is the one thing that saves
        // the choice.
        EXPECT_EQ(m_params.m_nOutputUnits, units);
    }
}

// Uses the page without a sheet: one control warns at the click, others are stored at OnOK(), and
// a bad number makes OnOK() return false.
TEST_F(PropSheetTest, EnvironmentPageBitsUnitsAndRestartMessage)
{
    CICPropPageMode page(m_params);
    page.OnSetActive();
    Click(&page, CICPropPageMode::IDC_SINGLE_WINDOW);
    // The restart message comes with the click itself, before anything is stored.
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, kv::LoadStr(CICPropPageMode::IDS_RESTART));
    EXPECT_TRUE(page.IsModified());
    Click(&page, CICPropPageMode::UnitsButton(5));
    page.SetChecked(CICPropPageMode::IDC_AUTOSAVE, false);
    // Switching autosave off locks the period but does not clear it. Type() still gets 77 in, and
    // OnOK() stores it beside the switched-off state.
    EXPECT_TRUE(page.Edit(CICPropPageMode::IDC_AUTOSAVE_PERIOD)->isReadOnly());
    Type(&page, CICPropPageMode::IDC_AUTOSAVE_PERIOD, QStringLiteral("77"));
    ASSERT_TRUE(page.OnOK());
    EXPECT_EQ(m_params.m_nOutputUnits, 5);
    EXPECT_EQ(m_params.m_nAutosavePeriod, 77);
    EXPECT_EQ(m_params.m_bAutosaveEnabled, 0);
    EXPECT_EQ(m_params.GetSingleWindow(), 1);

    // 20 is above the range of the window ratio. Returning false is how a page tells the sheet to
    // stay open.
    Type(&page, CICPropPageMode::IDC_RATIO, QStringLiteral("20"));
    EXPECT_FALSE(page.OnOK());
}

// Controls of equal labels stand in the groups that say what they are: the
// environment page's two "Вставка"/"Идентификация" pairs, the text page's
// two "Имя"/"Размер" pairs, the masters page's sizes, the documents page's
// two page widths; and so do the colours.
TEST_F(PropSheetTest, PageGroupsNameTheirControls)
{
    // Checks one page against pairs of control id and group title. A failed ASSERT leaves just
    // this function, so the other pages are still checked.
    const auto expectGroups = [](const CICPropPage& page, std::initializer_list<std::pair<int, const char*>> cases) {
        for (const auto& [id, group] : cases) {
            QWidget* item = page.Item(id);
            ASSERT_NE(item, nullptr) << id;
            // The group box must be the direct parent: a control placed in a further widget inside
            // the group would fail here.
            auto* box = qobject_cast<QGroupBox*>(item->parentWidget());
            ASSERT_NE(box, nullptr) << id;
            EXPECT_EQ(box->title(), QString::fromUtf8(group)) << id;
        }
    };
    // The page is a temporary that lives until the call ends, and it is never activated: its
    // groups are there once it is built.
    expectGroups(CICPropPageMode(m_params), {
        {1009, "Режим по умолчанию"}, {1010, "Режим по умолчанию"},
        {1012, "Сброс при выполнении"}, {1011, "Сброс при выполнении"},
        {CICPropPageMode::IDC_SHOW_COLOUR, "Цвет"}, {CICPropPageMode::IDC_SHOW_TEXT_BUTTON, "Цвет"},
        {CICPropPageMode::IDC_IMPORT, "Цвет"}, {CICPropPageMode::IDC_INPUT_UNITS, "Новый алгоритм"},
        {CICPropPageMode::IDC_GRAIN, "Новый алгоритм"}, {CICPropPageMode::IDC_NEW_ALGORITHM, "Новый алгоритм"},
    });
    expectGroups(CICPropPageGrid(m_params), {
        {CICPropPageGrid::IDC_ALG_FONT, "Окно алгоритма"}, {CICPropPageGrid::IDC_ALG_SIZE, "Окно алгоритма"},
        {1112, "Окно алгоритма"}, {CICPropPageGrid::IDC_OUT_FONT, "Окно вывода"},
        {CICPropPageGrid::IDC_OUT_SIZE, "Окно вывода"}, {CICPropPageGrid::IDC_BACK, "Цвет"}, {1124, "Цвет"},
    });
    expectGroups(CICPropPagePattern(m_params), {
        {1072, "Шаблоны"}, {1075, "Шаблоны"},
        {CICPropPagePattern::IDC_ANGLE_RADIUS, "Стрелка угла"}, {CICPropPagePattern::IDC_ANGLE_WIDTH, "Стрелка угла"},
        {CICPropPagePattern::IDC_ARROW_LENGTH, "Стрелка направления"},
        {CICPropPagePattern::IDC_ARROW_WIDTH, "Стрелка направления"},
        {CICPropPagePattern::IDC_STAR_RADIUS, "Звездочка"}, {CICPropPagePattern::IDC_STAR_RAYS, "Звездочка"},
        {4422, "Цвет"}, {1359, "Цвет"},
    });
    expectGroups(CICPropPageDocument(m_params), {
        {CICPropPageDocument::IDC_WIDTH, "Контрольные измерения"},
        {CICPropPageDocument::IDC_ONE_DIMENSIONAL, "Спецификации"}, {CICPropPageDocument::IDC_ADD_TYPE, "Спецификации"},
        {CICPropPageDocument::IDC_NORM_WIDTH, "Экспорт норм"},
    });
}

// Shows that the sheet's smallest size does not grow with its tallest page, and that a control far
// down can be scrolled fully into view.
TEST_F(PropSheetTest, TallEnvironmentPageScrollsWithinTheSheet)
{
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.OnInitDialog();
    sheet.Tabs()->setCurrentIndex(CICPropSheetVuredaruzaz::PageMode);
    CICPropPage* page = sheet.GetPage(CICPropSheetVuredaruzaz::PageMode);
    page->adjustSize();
    // If the page ever becomes short enough to fit, the scroll checks below would prove nothing,
    // so the test stops here.
    ASSERT_GT(page->sizeHint().height(), 1000) << "the page is taller than a screen";
    // The sheet itself can be smaller than the page: the page scrolls.
    EXPECT_LT(sheet.minimumSizeHint().height(), 600);
    // The tab holds a scroll area and the page sits inside it, so Tabs()->widget() and GetPage()
    // give different widgets for the same index.
    auto* scroll = qobject_cast<QScrollArea*>(sheet.Tabs()->widget(CICPropSheetVuredaruzaz::PageMode));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), page);
    sheet.resize(900, 700);
    sheet.show();
    QAbstractButton* dxf = page->ItemAs<QAbstractButton>(CICPropPageMode::IDC_DXF);
    ASSERT_NE(dxf, nullptr);
    scroll->ensureWidgetVisible(dxf);
    // The position is measured from the visible part of the scroll area: at least 0 at the top,
    // and the lower edge no deeper than the height of that part, so the whole button is in view.
    const QPoint at = dxf->mapTo(scroll->viewport(), QPoint(0, 0));
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.y() + dxf->height(), scroll->viewport()->height());
    sheet.reject();
}

// The dialog works on copies held by the page: its four values reach the settings at OnOK() and
// not before.
TEST_F(PropSheetTest, TabletButtonEditsTheFourValuesUntilOk)
{
    // Without the output side's dialog the button stays disabled.
    {
        CICPropPageMode page(m_params);
        page.OnSetActive();
        EXPECT_FALSE(page.ItemAs<QAbstractButton>(1422)->isEnabled());
    }
    kv::SettingsPickers pickers = Pickers();
    pickers.digitizer = [](int& w, int& h, double& scale, double& y) {
        // The dialog must be handed the present width, not a blank one; 100 is what the settings
        // hold at this point.
        EXPECT_EQ(w, 100);
        w = 420;
        h = 297;
        scale = 2.0;
        y = 1.01;
        return true;
    };
    kv::InstallSettingsPickers(pickers);
    // Built after the picker is installed, since the first page above had no such picker and kept
    // its button disabled.
    CICPropPageMode page(m_params);
    page.OnSetActive();
    Click(&page, 1422);
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(m_params.m_nTabletWidth, 100);   // only OK stores
    ASSERT_TRUE(page.OnOK());
    EXPECT_EQ(m_params.m_nTabletWidth, 420);
    EXPECT_EQ(m_params.m_nTabletHeight, 297);
    EXPECT_EQ(m_params.m_dTabletInputScale, 2.0);
    EXPECT_EQ(m_params.m_dTabletYCorrection, 1.01);
}

// Small sizes are raised to their least allowed value when stored, and one check box shows the
// opposite of the bit behind it.
TEST_F(PropSheetTest, MastersPageRaisesSizesAndInvertsThePostponeBit)
{
    // The bit says "without line" and the box says "with line", so a cleared bit must show as a
    // ticked box.
    m_params.m_dwOptions1 &= ~kv::opt::POSTPONE_MASTER_WITHOUT_LINE;
    CICPropPagePattern page(m_params);
    page.OnSetActive();
    EXPECT_TRUE(page.IsChecked(CICPropPagePattern::IDC_POSTPONE_WITH_LINE));
    Type(&page, CICPropPagePattern::IDC_STAR_RAYS, QStringLiteral("2"));
    Type(&page, CICPropPagePattern::IDC_ANGLE_RADIUS, QStringLiteral("0"));
    Type(&page, CICPropPagePattern::IDC_ARROW_WIDTH, QStringLiteral("-4"));
    Type(&page, CICPropPagePattern::IDC_STAR_RADIUS, QStringLiteral("9"));
    Click(&page, CICPropPagePattern::IDC_POSTPONE_WITH_LINE);
    ASSERT_TRUE(page.OnOK());
    using M = CICParamsVuredaruzaz;
    // At least 3 rays are stored, so the 2 typed becomes 3.
    EXPECT_EQ(m_params.m_arMarkerSizes[M::MarkerStarRays], 3);
    // The other sizes start at 1: both 0 and -4 are raised to 1, while the 9 typed for the star
    // radius is kept.
    EXPECT_EQ(m_params.m_arMarkerSizes[M::MarkerAngleRadius], 1);
    EXPECT_EQ(m_params.m_arMarkerSizes[M::MarkerArrowWidth], 1);
    EXPECT_EQ(m_params.m_arMarkerSizes[M::MarkerStarRadius], 9);
    // The click took the tick out of the box, which sets the bit.
    EXPECT_NE(m_params.m_dwOptions1 & kv::opt::POSTPONE_MASTER_WITHOUT_LINE, 0u);
    // Storing sizes does not count as an edit of the possible values, and OnOK() of the page alone
    // writes no file for them.
    EXPECT_FALSE(page.DefaultValuesEdited());
    EXPECT_FALSE(QFile::exists(m_params.GetDefaultValuesPath()));
}

// The masters page's OK writes "DefaultValues.dff", its table edited or not
// (the program adds piece names to it); a sheet closed without the page
// shown, or cancelled, writes nothing.
TEST_F(PropSheetTest, MastersPageOkWritesThePossibleValuesFile)
{
    const QString file = m_params.GetDefaultValuesPath();
    // Added in memory and not saved, so the name can be found in the file later only if the sheet
    // wrote it.
    m_params.m_defaultValues.AddPieceNames({QStringLiteral("Кокетка")});
    // The four rows show that two things are needed, the page shown and OK: OK alone writes
    // nothing, an edited table with Cancel writes nothing, and with both the file is written
    // whether or not the table was opened.
    const struct { bool shown, edited, ok; } cases[] = {
        {false, false, true}, {true, true, false}, {true, false, true}, {true, true, true}};
    for (const auto& c : cases) {
        // Removed in every round, so a file found afterwards was written by this sheet.
        QFile::remove(file);
        CICPropSheetVuredaruzaz sheet(m_params);
        sheet.OnInitDialog();
        if (c.shown)
            sheet.Tabs()->setCurrentIndex(CICPropSheetVuredaruzaz::PagePattern);
        if (c.edited) {
            AnswerNextDialog<CDlgGrid>([](CDlgGrid& grid) { grid.accept(); });
            Click(sheet.GetPage(CICPropSheetVuredaruzaz::PagePattern), CICPropPagePattern::IDC_POSSIBLE_VALUES);
        }
        if (c.ok)
            sheet.accept();
        else
            sheet.reject();
        const bool written = c.shown && c.ok;
        EXPECT_EQ(QFile::exists(file), written) << c.shown << c.edited << c.ok;
        if (written) {
            CICParamsVuredaruzaz reread;
            Prepare(reread);
            ASSERT_TRUE(reread.LoadDefaultValues());
            // AddPieceNames() gives the number of names added; 0 means the name was already in the
            // table read from the file.
            EXPECT_EQ(reread.m_defaultValues.AddPieceNames({QStringLiteral("Кокетка")}), 0);   // there already
        }
    }
}

// The grid edits the table inside m_params directly, so its Cancel has to undo changes that are
// already in the settings.
TEST_F(PropSheetTest, CancellingThePossibleValuesGridReadsTheTableBack)
{
    m_params.m_defaultValues.AddPieceNames({QStringLiteral("Перед")});
    ASSERT_TRUE(m_params.SaveDefaultValues());
    ASSERT_TRUE(m_params.LoadDefaultValues());   // the file keeps no empty rows
    // Counted after the table went through its file, since a count taken earlier could include
    // rows that reading back would not restore.
    const int rows = m_params.m_defaultValues.GetNumRecords();
    CICPropPagePattern page(m_params);
    page.OnSetActive();
    // The click on the button does not return until the grid closes, so the answer waits in a
    // timer that the grid's own event loop runs.
    QTimer::singleShot(0, [] {
        auto* grid = qobject_cast<CDlgGrid*>(QApplication::activeModalWidget());
        ASSERT_NE(grid, nullptr);
        // Confirms that the grid works on the possible values themselves, so the row added next is
        // a change Cancel must remove.
        auto* values = dynamic_cast<CICDataSetDefaultOperandValues*>(grid->GetDataSet());
        ASSERT_NE(values, nullptr);
        values->AddPieceNames({QStringLiteral("Спинка")});
        grid->reject();
    });
    Click(&page, CICPropPagePattern::IDC_POSSIBLE_VALUES);
    EXPECT_EQ(m_params.m_defaultValues.GetNumRecords(), rows);
    // A cancelled grid leaves neither the page nor its table marked, so a following OK has nothing
    // to take from it.
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(page.DefaultValuesEdited());
}

// A cell typed into a grid of the masters page and ended with Enter goes
// when the grid is cancelled, or kept by its OK until the sheet is
// cancelled: the possible values are read back from their file (before the
// first save there is none: they go back as they were), the
// auto-substitution table goes back as it was.
TEST_F(PropSheetTest, MastersPageGridsDropWhatTheirCancelEnds)
{
    using P = CICPropPagePattern;
    // The possible values are tried with and without their file, because the way back differs. The
    // last row and the third keep the edit at the grid's OK and leave the undoing to the sheet's
    // Cancel.
    const struct { int button; bool file; bool gridOk; } cases[] = {
        {P::IDC_POSSIBLE_VALUES, true, false},   {P::IDC_POSSIBLE_VALUES, false, false},
        {P::IDC_POSSIBLE_VALUES, false, true},   {P::IDC_AUTO_SUBSTITUTION, true, false},
        {P::IDC_AUTO_SUBSTITUTION, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("button %1, file %2, grid OK %3").arg(c.button).arg(c.file).arg(c.gridOk).toStdString());
        const bool values = c.button == P::IDC_POSSIBLE_VALUES;
        // The two tables have different types; the cast to the common base lets one body of checks
        // serve both.
        CICDataSet& table = values ? static_cast<CICDataSet&>(m_params.m_defaultValues) : m_params.m_defaultBehaviour;
        const int column = values ? int(CICDataSetDefaultOperandValues::colValue)
                                  : int(CICDataSetDefaultOperandBehavior::colDefValue);
        if (c.file)
            ASSERT_TRUE(m_params.SaveDefaultValues());
        else
            QFile::remove(m_params.GetDefaultValuesPath());
        // A snapshot covers the whole table, so a lost or added row would show as well as the cell
        // that is typed.
        const QByteArray before = kv::StoreSnapshot(table);
        CICPropSheetVuredaruzaz sheet(m_params);
        sheet.show();
        sheet.OnInitDialog();
        QTabBar* tabs = sheet.Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(CICPropSheetVuredaruzaz::PagePattern).center());
        int shown = 0;
        AnswerNextDialog<CDlgGrid>(
            [&](CDlgGrid& dialog) {
                CICDbGrid* grid = dialog.Grid();
                kvtest::ShowActive(dialog, grid);
                kvtest::Retype(grid, 0, column, QStringLiteral("Кокетка"));
                // Enter ends the typing and puts the value into the table. The check that follows
                // makes sure there is something for Cancel to undo.
                kvtest::Press(grid, Qt::Key_Return);
                EXPECT_EQ(table.GetField(column)->GetAsString(table.GetRecordPtr(0)), QStringLiteral("Кокетка"));
                const auto button = c.gridOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
                QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(button), Qt::LeftButton);
            },
            &shown);
        Click(sheet.GetPage(CICPropSheetVuredaruzaz::PagePattern), c.button);
        // The checks inside the answer run only if the dialog opened, so the count shows that they
        // did run once.
        EXPECT_EQ(shown, 1);
        // After the grid's Cancel the table is already as it was; after its OK the change is still
        // there and the page is marked.
        EXPECT_EQ(kv::StoreSnapshot(table) == before, !c.gridOk);
        EXPECT_EQ(sheet.GetPage(CICPropSheetVuredaruzaz::PagePattern)->IsModified(), c.gridOk);
        QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        // Whichever way the grid was closed, the sheet's Cancel must end with the table from the
        // start.
        EXPECT_TRUE(kv::StoreSnapshot(table) == before);
    }
}

// A switch typed as a text the yes/no list lacks is refused with the
// library's message; the cell shows the stored "Нет" again and the next
// cell takes "Да", each time.
TEST_F(PropSheetTest, AutoSubstitutionSwitchRefusesAnUnknownText)
{
    using P = CICPropPagePattern;
    using B = CICDataSetDefaultOperandBehavior;
    B& table = m_params.m_defaultBehaviour;
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.show();
    sheet.OnInitDialog();
    QTabBar* tabs = sheet.Tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(CICPropSheetVuredaruzaz::PagePattern).center());
    auto* messages = kv::CurrentRecordingService();
    ASSERT_NE(messages, nullptr);
    AnswerNextDialog<CDlgGrid>([&](CDlgGrid& dialog) {
        CICDbGrid* grid = dialog.Grid();
        kvtest::ShowActive(dialog, grid);
        // Ctrl+A adds a row to the grid, and the test works on that row, whose switches start as
        // "Нет".
        kvtest::Press(grid, Qt::Key_A, Qt::ControlModifier);
        const int record = table.GetCurRecord();
        CICField* field = table.GetField(B::colFirstSwitch);
        // The second pass shows that the first refusal left the cell usable and that the message
        // comes every time.
        for (int pass = 0; pass < 2; ++pass) {
            messages->Clear();
            kvtest::Retype(grid, record, B::colFirstSwitch, QStringLiteral("zz"));
            kvtest::Press(grid, Qt::Key_Return);
            ASSERT_EQ(messages->shown.size(), 1) << pass;
            EXPECT_EQ(messages->shown[0].text, QStringLiteral("Master display string not found!"));
            // The table and the cell are checked apart: the refused text must not be stored, and
            // it must not be left standing on the screen either.
            EXPECT_EQ(field->GetMasterString(table.GetRecordPtr(record)), QStringLiteral("Нет")) << pass;
            EXPECT_EQ(grid->GetItemText(grid->GetFocusCell().row, grid->GetFocusCell().col), QStringLiteral("Нет"))
                << pass;
            // A record still in editing would carry the refused entry into the next cell.
            EXPECT_NE(table.GetState(), dsEdit) << pass;
        }
        // The same cell then takes a text that is in the list, so the refusal did not block it.
        kvtest::Retype(grid, record, B::colFirstSwitch, QStringLiteral("Да"));
        kvtest::Press(grid, Qt::Key_Return);
        EXPECT_EQ(field->GetMasterString(table.GetRecordPtr(record)), QStringLiteral("Да"));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    Click(sheet.GetPage(CICPropSheetVuredaruzaz::PagePattern), P::IDC_AUTO_SUBSTITUTION);
    QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// A row added to the auto-substitution grid with Ctrl+A shows its switches
// off ("Нет", as it is stored), the second one too.
TEST_F(PropSheetTest, AddedAutoSubstitutionRowsShowTheirSwitchesOff)
{
    using P = CICPropPagePattern;
    using B = CICDataSetDefaultOperandBehavior;
    B& table = m_params.m_defaultBehaviour;
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.show();
    sheet.OnInitDialog();
    QTabBar* tabs = sheet.Tabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(CICPropSheetVuredaruzaz::PagePattern).center());
    AnswerNextDialog<CDlgGrid>([&](CDlgGrid& dialog) {
        CICDbGrid* grid = dialog.Grid();
        kvtest::ShowActive(dialog, grid);
        // Counted before adding, because the table may already have rows of its own.
        const int rows = table.GetNumRecords();
        // The second row is added while the first new one is current, which must not change what
        // its switches start with.
        for (int added = 1; added <= 2; ++added) {
            kvtest::Press(grid, Qt::Key_A, Qt::ControlModifier);
            ASSERT_EQ(table.GetNumRecords(), rows + added);
            BYTE* record = table.GetRecordPtr(table.GetCurRecord());
            // Goes over the whole range of switch columns, so a switch whose start value is not
            // set for display is named in the failure.
            for (int column = B::colFirstSwitch; column <= B::colLastSwitch; ++column)
                EXPECT_EQ(table.GetField(column)->GetMasterString(record), QStringLiteral("Нет")) << column << " " << added;
        }
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    Click(sheet.GetPage(CICPropSheetVuredaruzaz::PagePattern), P::IDC_AUTO_SUBSTITUTION);
    QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// The page edits copies of the three name lists in tables of its own, and OnOK() writes all three
// back. Group 0 is the table names, 1 the specifications and 2 the norms.
TEST_F(PropSheetTest, DocumentsPageWritesBackAllThreeLists)
{
    m_params.m_arTableNames = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
    m_params.m_arSpecNames = {QStringLiteral("s1")};
    m_params.m_arNormNames = {QStringLiteral("n1")};
    CICPropPageDocument page(m_params);
    page.OnSetActive();
    EXPECT_EQ(page.Names(0).GetNumRecords(), 3);
    EXPECT_EQ(page.Names(0).GetField(0)->GetAsString(page.Names(0).GetRecordPtr(1)), QStringLiteral("t2"));
    // The second and third lists are edited and the first is left alone, so a page that stored
    // just one of them would be noticed.
    for (int group : {1, 2}) {
        CICDataSetOneString& names = page.Names(group);
        names.GotoRecord(0);
        names.Edit();
        names.GetField(0)->SetAsString(QStringLiteral("edited"));
        // Post() ends the edit; the value becomes part of the record here and OnOK() can collect
        // it.
        names.Post();
    }
    Click(&page, CICPropPageDocument::UnitsButton(0, 5));
    ASSERT_TRUE(page.OnOK());
    EXPECT_EQ(m_params.m_arSpecNames, QStringList{QStringLiteral("edited")});
    EXPECT_EQ(m_params.m_arNormNames, QStringList{QStringLiteral("edited")});
    // The untouched list must come back whole and not be emptied by the write.
    EXPECT_EQ(m_params.m_arTableNames.size(), 3);
    EXPECT_EQ(m_params.m_nDocumentUnits, 5);
}

// Opened on its tab, each names grid gives its width to the names: the row
// marker column keeps its own narrow width.
TEST_F(PropSheetTest, DocumentsPageGridsGiveTheirWidthToTheNames)
{
    m_params.m_arTableNames = {QStringLiteral("t1")};
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.OnInitDialog();
    CICPropPage* page = sheet.GetPage(CICPropSheetVuredaruzaz::PageDocument);
    auto* grid = page->ItemAs<CICDbGrid>(CICPropPageDocument::IDC_GRID_TABLE);
    ASSERT_NE(grid, nullptr);
    sheet.resize(1100, 700);
    sheet.show();
    // Column widths come from the real layout, so the window has to be on screen before they can
    // be measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The tab is chosen after the sheet got its size, so the grid is laid out while its page is
    // being shown.
    sheet.Tabs()->setCurrentIndex(CICPropSheetVuredaruzaz::PageDocument);
    // Lets the event loop run for a moment, as layout changes are delivered as events.
    QTest::qWait(20);
    ASSERT_EQ(grid->GetColumnCount(), 2);
    EXPECT_LE(grid->GetColumnWidth(0), 40);
    // Together the two columns fill the visible width exactly: no gap is left beside the names and
    // nothing needs scrolling sideways.
    EXPECT_EQ(grid->GetColumnWidth(0) + grid->GetColumnWidth(1), grid->viewport()->width());
    sheet.reject();
}

// The settings count voices from 0 and the engine from 1, and the sliders run in percent of the
// engine's range; the test checks both conversions, then the page with speech switched off.
TEST_F(PropSheetTest, SoundPageClampsTheVoiceAndConvertsSliderPositions)
{
    m_params.m_bSpeakMessages = 1;
    // The fake has three voices, so 5 is beyond the end and falls to the last index, 2. The
    // setting is corrected at once, and the engine is asked for voice 3.
    m_params.m_nSpeechVoice = 5;
    CICPropPageSound page(m_params);
    page.OnSetActive();
    EXPECT_EQ(page.ItemAs<QComboBox>(CICPropPageSound::IDC_VOICE)->currentIndex(), 2);
    EXPECT_EQ(m_params.m_nSpeechVoice, 2);
    EXPECT_EQ(m_speech->selected, 3);
    EXPECT_TRUE(page.Item(CICPropPageSound::IDC_UNAVAILABLE)->isHidden());
    page.Slider(CICPropPageSound::IDC_PITCH)->setValue(50);
    // Half of the range 0 to 200 is 100 for the engine, while the setting keeps the slider's own
    // 50.
    EXPECT_EQ(m_speech->pitch, 100);
    EXPECT_EQ(m_params.m_nSpeechPitch, 50);
    // The text begins with a dash, as an option would, and must still reach the engine unchanged.
    Type(&page, CICPropPageSound::IDC_TEST, QStringLiteral("-x"));
    Click(&page, CICPropPageSound::IDC_SPEAK);
    EXPECT_EQ(m_speech->spoken, QStringList{QStringLiteral("-x")});

    // With spoken messages off the page does not fill the voice list, and moving a slider must not
    // change the settings.
    m_params.m_bSpeakMessages = 0;
    CICPropPageSound off(m_params);
    off.OnSetActive();
    EXPECT_EQ(off.ItemAs<QComboBox>(CICPropPageSound::IDC_VOICE)->count(), 0);
    off.Slider(CICPropPageSound::IDC_SPEED)->setValue(80);
    EXPECT_EQ(m_params.m_nSpeechSpeed, 100);   // unchanged while voice is off
}

TEST_F(PropSheetTest, WithoutSpeechProgramsThePageSaysSoAndTheSheetWorks)
{
    // The engine is the one already installed, so the sheet built below meets it as unavailable
    // from the start.
    m_speech->available = false;
    m_params.m_bSpeakMessages = 1;
    // Opens the sheet directly on the sound page, so the page is set up without speech before
    // anything else is shown.
    WriteUser(SheetKey(), QStringLiteral("ActivePageIndex"), CICPropSheetVuredaruzaz::PageSound);
    CICPropSheetVuredaruzaz sheet(m_params);
    sheet.OnInitDialog();
    CICPropPage* page = sheet.GetPage(CICPropSheetVuredaruzaz::PageSound);
    EXPECT_FALSE(page->Item(CICPropPageSound::IDC_UNAVAILABLE)->isHidden());
    EXPECT_EQ(page->ItemAs<QLabel>(CICPropPageSound::IDC_UNAVAILABLE)->text(), kv::LoadStr(CICPropPageSound::IDS_NO_SPEECH));
    // Two empty texts would also compare as equal above, so the message must be shown to exist.
    EXPECT_FALSE(kv::LoadStr(CICPropPageSound::IDS_NO_SPEECH).isEmpty());
    EXPECT_FALSE(page->Item(CICPropPageSound::IDC_SPEAK)->isEnabled());
    // A sound page that cannot speak must not hold up OK.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// Sets a password through the dialog, then checks both sides: the registry has to hold it and an
// export of the same key must not.
TEST_F(PropSheetTest, DispatcherPasswordSetOnTheEnvironmentPageStaysOutOfExports)
{
    const QString secret = QStringLiteral("Zx9-secret");
    {
        CICPropSheetVuredaruzaz sheet(m_params);
        sheet.OnInitDialog();
        sheet.Tabs()->setCurrentIndex(CICPropSheetVuredaruzaz::PageMode);
        QTimer::singleShot(0, [secret] {
            auto* dialog = qobject_cast<CICDlgDB*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // What the field displays must differ from what it contains, so the password is not
            // readable on the screen.
            EXPECT_NE(dialog->PasswordEdit()->displayText(), dialog->PasswordEdit()->text());
            dialog->PasswordEdit()->setText(secret);
            dialog->accept();
        });
        Click(sheet.GetPage(CICPropSheetVuredaruzaz::PageMode), CICPropPageMode::IDC_DISPATCHER);
        EXPECT_TRUE(sheet.GetPage(CICPropSheetVuredaruzaz::PageMode)->IsModified());
        sheet.accept();
    }
    EXPECT_EQ(m_params.m_strDBPassword, secret);
    // The hive holds it (the program needs it); its export does not.
    CRegistryValue stored;
    // Checked first, because a password missing from the export would prove nothing if it had
    // never been stored.
    ASSERT_TRUE(CRegistry(kv::RegHive::LocalMachine).ReadValue(m_params.GetCommonKey(), QStringLiteral("DBPassword"), stored));
    const QString file = m_dir.filePath(QStringLiteral("export.reg"));
    kv::ExportRegEdit4(kv::RegHive::LocalMachine, m_params.GetCommonKey(), file);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    // Another value of the same key is in the file, so the export did write the key and left out
    // just the password.
    EXPECT_TRUE(bytes.contains("DBUser"));
    EXPECT_FALSE(bytes.contains(secret.toLatin1()));
    // The name of the value is left out as well as its contents.
    EXPECT_FALSE(bytes.contains("DBPassword"));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// Covers the command lines for two speech programs and the reading of their voice lists, as plain
// text without starting either.
TEST(SpeechArguments, TextIsOneArgumentAfterTheOptions)
{
    const QStringList spd = kv::SpdSayArguments(QStringLiteral("v"), 10, -5, QStringLiteral("-h; rm"));
    EXPECT_EQ(spd.last(), QStringLiteral("-h; rm"));
    // The "--" ends the options, so the text after it is read as words to speak even when it
    // starts with a dash.
    EXPECT_EQ(spd[spd.size() - 2], QStringLiteral("--"));
    const QStringList es = kv::EspeakArguments(QString(), 50, 175, QStringLiteral("текст"));
    // An empty voice name adds no voice option, which leaves the pitch, the speed and the text.
    EXPECT_EQ(es, (QStringList{"-p", "50", "-s", "175", "--", "текст"}));
    // The heading line is skipped and the language column is taken, "af" and "ru", not the long
    // voice names.
    EXPECT_EQ(kv::ParseEspeakVoices("Pty Language Age/Gender VoiceName\n 5  af  --/M  Afrikaans  gmw/af\n 5  ru  --/M  Russian  zle/ru\n"),
              (QStringList{"af", "ru"}));
    // Here the name stands in the first column, so the result is "irina" and not the language.
    EXPECT_EQ(kv::ParseSpdVoices("NAME LANGUAGE VARIANT\nirina ru none\n"), QStringList{"irina"});
}

// The dialog works on the caller's three strings but writes to them only when accepted, and then
// leaves the path as it was.
TEST(DlgDB, PasswordStaysMaskedAndOnlyUserAndPasswordGoBack)
{
    QString path = QStringLiteral("srv:/db.gdb"), password = QStringLiteral("secret"), user = QStringLiteral("SYSDBA");
    {
        CICDlgDB dialog(path, password, user);
        EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_NE(dialog.PasswordEdit()->displayText(), password);
        EXPECT_FALSE(dialog.PathEdit()->isEnabled());
        // A disabled field can still be set from code, so this makes the path differ and shows
        // that it is not handed back.
        dialog.PathEdit()->setText(QStringLiteral("other"));
        dialog.UserEdit()->setText(QStringLiteral("u2"));
        dialog.PasswordEdit()->setText(QStringLiteral("p2"));
        dialog.reject();
    }
    // After reject() the caller's strings are unchanged although all three fields were.
    EXPECT_EQ(user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(password, QStringLiteral("secret"));
    CICDlgDB dialog(path, password, user);
    dialog.PathEdit()->setText(QStringLiteral("other"));
    dialog.UserEdit()->setText(QStringLiteral("u2"));
    dialog.PasswordEdit()->setText(QStringLiteral("p2"));
    dialog.accept();
    // The path stays even after accept(); it is there to be looked at.
    EXPECT_EQ(path, QStringLiteral("srv:/db.gdb"));
    EXPECT_EQ(user, QStringLiteral("u2"));
    EXPECT_EQ(password, QStringLiteral("p2"));
}

// Checks the calibration dialog, then its calculation by itself, then how the common parameters
// take the result over.
TEST(CommonGraphicDialog, CalibrationAndItsUseByTheCommonParameters)
{
    struct Case { const char* should; const char* measured; double factor; };
    // The factor is the intended length over the measured one, 100 / 98. A measured 0.005 is too
    // small to divide by and a pair of zeros says nothing, so both leave the factor at 1.
    const Case cases[] = {{"100", "98", 100.0 / 98.0}, {"100", "0.005", 1.0}, {"0", "0", 1.0}};
    for (const Case& c : cases) {
        CDlgScale1to1Calibration dialog;
        EXPECT_EQ(dialog.ShouldEdit()->text(), QStringLiteral("0"));
        dialog.ShouldEdit()->setText(QString::fromLatin1(c.should));
        dialog.MeasuredEdit()->setText(QString::fromLatin1(c.measured));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.measured;
        // The dialog accepts in all three cases, so it is the factor that shows whether the
        // lengths were used.
        EXPECT_NEAR(dialog.m_dFactor, c.factor, 1e-9) << c.measured;
    }
    EXPECT_NEAR(CDlgScale1to1Calibration::CalibratedFactor(1.0, 100, 98), 1.0204, 1e-4);
    EXPECT_DOUBLE_EQ(CDlgScale1to1Calibration::CalibratedFactor(1.0, 100, 0.005), 1.0);
    // With an intended length of 0 the factor passed in comes back as it was, 1.3, and is not
    // reset to 1.
    EXPECT_DOUBLE_EQ(CDlgScale1to1Calibration::CalibratedFactor(1.3, 0, 98), 1.3);

    // "Расчет" puts the new factor into its box; only OK stores the values.
    CICDlgCommonGraphicParams params;
    params.m_dScaleCorrection = 1.0;
    params.m_bOpenGL = 1;
    // Called after the members are set, because it fills the dialog's fields from them.
    params.Initialise();
    // Queued before Calculate(), which opens the calibration dialog and waits for it.
    AnswerNextDialog<CDlgScale1to1Calibration>([](CDlgScale1to1Calibration& calibration) {
        EXPECT_DOUBLE_EQ(calibration.m_dFactor, 1.0);
        calibration.ShouldEdit()->setText(QStringLiteral("100"));
        calibration.MeasuredEdit()->setText(QStringLiteral("98"));
        calibration.accept();
    });
    params.Calculate(0);
    EXPECT_EQ(params.CorrectionEdit(0)->text(), QStringLiteral("1.02041"));
    // The box already shows the new factor, but the stored value has to wait for OK.
    EXPECT_DOUBLE_EQ(params.m_dScaleCorrection, 1.0);
    params.accept();
    // The value is read back from the box, so it is 1.02041 with the digits shown and not the full
    // quotient 1.020408...; the narrow tolerance tells the two apart.
    EXPECT_NEAR(params.m_dScaleCorrection, 1.02041, 1e-9);
    EXPECT_EQ(params.m_bOpenGL, 1);
}


} // namespace
