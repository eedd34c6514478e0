/*
 * Runs a tabbed settings dialog whose pages edit one shared settings object. The constructor adds
 * the pages and takes snapshots, OnInitDialog shows the starting page, and OnTabChanged lets the
 * page being left refuse the switch. OK and Apply both pass through StorePages, but only OK goes
 * on to save; Cancel reloads the settings. The derived sheet adds its own pages and uses the
 * AfterStore, AfterApply and AfterReload hooks for data that the common settings calls do not
 * cover. The position of a page in m_pages must equal its tab index, because the tab handling uses
 * one number for both.
 */
#include "settings/ui/propsheet.h"

#include "platform/readaside.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "settings/ui/proppage.h"
#include "settings/ui/proppagedrawparams.h"
#include "settings/ui/proppageenv.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

CICPropSheetDrawParams::CICPropSheetDrawParams(CICParamsCommon& params, int fixedSet, const QString& registryName,
                                               unsigned captionId, QWidget* parent, int initialPage)
    : QDialog(parent), m_params(params), m_strRegistryName(registryName), m_nActivePage(initialPage),
      m_tabs(new QTabWidget(this))
{
    setWindowTitle(kv::LoadStr(captionId));
    const CRegistry registry(kv::RegHive::CurrentUser);
    uint32_t number = 0;
    // A missing or out-of-range set number becomes 0. The comparison is unsigned, so a stored
    // 0xFFFFFFFF also counts as too large and never becomes a negative index.
    if (!registry.ReadDword(m_params.GetModuleKey(), QStringLiteral("DrawParamsType"), number)
        || number >= uint32_t(m_params.GetDrawParamsCount()))
        number = 0;
    m_params.m_nDrawParamsType = int(number);
    number = 0;
    if (!registry.ReadDword(SheetKey(), QStringLiteral("ActivePageIndex"), number))
        number = 0;
    // The page number cannot be checked yet, because a derived constructor may still add pages;
    // OnInitDialog checks it.
    m_nActivePage = int(number);

    m_graphic = new CICPropPageGraphic(params);
    for (int block = 0; block < 3; ++block)
        m_annotations[block] = new CICPropPageAnnotation(params, block);
    // A set number of 0 or more ties all four drawing pages to that set. The construction
    // program's sheet passes -1 and skips this.
    if (fixedSet >= 0) {
        m_graphic->SetFixedSet(fixedSet);
        for (CICPropPageAnnotation* page : m_annotations)
            page->SetFixedSet(fixedSet);
    }
    AddPage(m_graphic, QStringLiteral("Графика"));
    for (int block = 0; block < 3; ++block)
        AddPage(m_annotations[block], kv::LoadStr(4370 + unsigned(block)));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_apply = buttons->button(QDialogButtonBox::Apply);
    m_apply->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &CICPropSheetDrawParams::OnApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // Taken before any page is shown, so the snapshot holds no edits made in this sheet.
    m_opened = m_params.ConfigSnapshot();
}

CICPropSheetDrawParams::~CICPropSheetDrawParams() = default;

QString CICPropSheetDrawParams::SheetKey() const
{
    return m_params.GetModuleKey() + QLatin1Char('\\') + m_strRegistryName;
}

namespace {

// Asks for the whole page, so that a page that fits is shown unscrolled.
class CICPageScroll : public QScrollArea
{
public:
    // QScrollArea limits its own hint by the font size, which would make large pages scroll
    // needlessly. With a page of 400 by 300, a scroll bar 16 wide and no frame, this asks for 416
    // by 300.
    QSize sizeHint() const override
    {
        if (widget() == nullptr)
            return QScrollArea::sizeHint();
        return widget()->sizeHint()
               + QSize(verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 2 * frameWidth());
    }
};

} // namespace

void CICPropSheetDrawParams::AddPage(CICPropPage* page, const QString& caption)
{
    m_pages.push_back(page);
    // A page taller than the screen (the environment page) scrolls, so that
    // its last buttons and the sheet's own stay within reach.
    auto* scroll = new CICPageScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the page and the tab widget that of the scroll area, so
    // m_pages holds plain pointers and deletes nothing.
    scroll->setWidget(page);
    m_tabs->addTab(scroll, caption);
    // A page that becomes unmodified does not disable Apply, since another page may still hold
    // changes; OnApply disables it once all are stored.
    connect(page, &CICPropPage::modifiedChanged, this, [this](bool modified) {
        if (modified)
            m_apply->setEnabled(true);
    });
    CICPropPage* p = page;
    connect(page, &CICPropPage::activated, this, [this, p] {
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i] == p)
                m_nLastActive = int(i);
    });
}

// Both exec and done call this, so the flag makes the second call do nothing.
void CICPropSheetDrawParams::OnInitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    m_nLastActive = -1;
    // A stored 0xFFFFFFFF has become -1 here and, like an index past the last page, falls back to
    // 0.
    if (m_nActivePage < 0 || m_nActivePage >= GetPageCount())
        m_nActivePage = 0;
    {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_nActivePage);
    }
    m_nShown = m_nActivePage;
    m_pages[size_t(m_nShown)]->OnSetActive();
    kv::ShowPageHelp(this, m_pages[size_t(m_nShown)]);
    // Connected last, so that neither adding the tabs nor choosing the first one runs
    // OnTabChanged; the starting page was activated by hand above.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CICPropSheetDrawParams::OnTabChanged);
}

void CICPropSheetDrawParams::OnTabChanged(int index)
{
    if (index < 0 || index == m_nShown)
        return;
    // The tab widget has already switched when this runs. If page 0 refuses to give way to page 4,
    // index 0 is set again with signals blocked, so that the handler is not entered a second time.
    if (m_nShown >= 0 && !m_pages[size_t(m_nShown)]->OnKillActive()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_nShown);
        return;
    }
    m_nShown = index;
    m_pages[size_t(index)]->OnSetActive();
    kv::ShowPageHelp(this, m_pages[size_t(index)]);
}

int CICPropSheetDrawParams::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Pages never shown are skipped, as they have nothing to store. The first refusal stops the loop,
// but the pages before it have already written their values into the settings.
bool CICPropSheetDrawParams::StorePages()
{
    for (CICPropPage* page : m_pages)
        if (page->IsCreated() && !page->OnOK()) {
            m_tabs->setCurrentWidget(page);
            return false;
        }
    return true;
}

bool CICPropSheetDrawParams::OnApply()
{
    if (!StorePages())
        return false;
    // The marks are cleared only after every page was stored, so a refused Apply keeps them all.
    for (CICPropPage* page : m_pages)
        page->SetModified(false);
    m_apply->setEnabled(false);
    AfterApply();
    emit applied();
    return true;
}

// Accept and reject both end here. Returning before QDialog::done keeps the sheet open when a page
// refuses its values.
void CICPropSheetDrawParams::done(int result)
{
    OnInitDialog();
    if (result == QDialog::Accepted) {
        if (!StorePages())
            return;
        m_params.SaveToRegistry();
        m_params.SaveConfig();
        AfterStore();
    } else {
        m_params.ReloadSettings(m_opened);
        AfterReload();
    }
    // The set and page numbers are written after Cancel too, as they record where the user was.
    // Without any activated page the index is 0.
    m_nActivePage = m_nLastActive >= 0 ? m_nLastActive : 0;
    const CRegistry registry(kv::RegHive::CurrentUser);
    registry.WriteDword(m_params.GetModuleKey(), QStringLiteral("DrawParamsType"), uint32_t(m_params.m_nDrawParamsType));
    registry.WriteDword(SheetKey(), QStringLiteral("ActivePageIndex"), uint32_t(m_nActivePage));
    QDialog::done(result);
}

CICPropSheetVuredaruzaz::CICPropSheetVuredaruzaz(CICParamsVuredaruzaz& params, QWidget* parent, int initialPage)
    : CICPropSheetDrawParams(params, -1, QStringLiteral("PropSheetVuredaruzazParams"), IDS_CAPTION, parent, initialPage),
      m_vParams(params), m_pattern(new CICPropPagePattern(params))
{
    // The base constructor has added pages 0 to 3, so these become 4 to 8 and must keep the order
    // of the Page enum.
    AddPage(new CICPropPageMode(params), QStringLiteral("Среда"));
    AddPage(m_pattern, QStringLiteral("Мастера"));
    AddPage(new CICPropPageGrid(params), QStringLiteral("Текст"));
    AddPage(new CICPropPageDocument(params), QStringLiteral("Документы"));
    AddPage(new CICPropPageSound(params), QStringLiteral("Звук"));
    m_valuesOpened = kv::StoreSnapshot(params.m_defaultValues);
    m_documentNames[0] = params.m_arTableNames;
    m_documentNames[1] = params.m_arSpecNames;
    m_documentNames[2] = params.m_arNormNames;
}

void CICPropSheetVuredaruzaz::AfterStore()
{
    // The masters page's OK writes the possible-values table, edited in its
    // grid or not (the program adds piece names to it meanwhile).
    if (m_pattern->IsCreated())
        m_vParams.SaveDefaultValues();
    m_vParams.ApplyOperatorSettings();
}

void CICPropSheetVuredaruzaz::AfterApply()
{
    m_vParams.ApplyOperatorSettings();
}

void CICPropSheetVuredaruzaz::AfterReload()
{
    // Without a confirmed grid edit the table is left alone, which keeps any names the program
    // added meanwhile.
    if (m_pattern->DefaultValuesEdited())
        m_pattern->ReadDefaultValuesBack(m_valuesOpened);
    m_vParams.m_arTableNames = m_documentNames[0];
    m_vParams.m_arSpecNames = m_documentNames[1];
    m_vParams.m_arNormNames = m_documentNames[2];
    // The operators drop what the lists and tables held while the sheet
    // was open.
    m_vParams.ApplyOperatorSettings();
}
