#pragma once
// The settings sheets. CICPropSheetDrawParams holds the four drawing pages
// (graphic and three inscription pages); CICPropSheetVuredaruzaz adds the
// construction program's five environment pages. The sheet remembers, per
// user, the page open at its end and the chosen draw-parameter set.
//
// OK stores every page, then the settings write their registry values and
// their archive (and the possible-values file once the masters page was
// shown). Apply stores the pages into the settings in memory, so that the
// windows show them, and writes nothing: Cancel reads the settings back,
// dropping every change made while the sheet was open, applied or not.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CICParamsCommon;
class CICParamsVuredaruzaz;
class CICPropPage;
class CICPropPageAnnotation;
class CICPropPageGraphic;
class CICPropPagePattern;
class QPushButton;
class QTabWidget;

class CICPropSheetDrawParams : public QDialog
{
    Q_OBJECT
public:
    static constexpr unsigned IDS_CAPTION = 4293;

    CICPropSheetDrawParams(CICParamsCommon& params, int fixedSet, const QString& registryName, unsigned captionId,
                           QWidget* parent = nullptr, int initialPage = 0);
    ~CICPropSheetDrawParams() override;

    QTabWidget* Tabs() const { return m_tabs; }
    int GetPageCount() const { return int(m_pages.size()); }
    CICPropPage* GetPage(int index) const { return m_pages[size_t(index)]; }
    int GetActivePageIndex() const { return m_nActivePage; }
    QPushButton* ApplyButton() const { return m_apply; }
    CICPropPageGraphic* GraphicPage() const { return m_graphic; }
    CICPropPageAnnotation* AnnotationPage(int block) const { return m_annotations[block]; }

    // Builds the window state: the stored page (0 when out of range) shown.
    void OnInitDialog();
    int exec() override;
    void done(int result) override;
    // Stores every page into the settings; the sheet stays open.
    bool OnApply();

signals:
    // After Apply: the program redraws its views.
    void applied();

protected:
    void AddPage(CICPropPage* page, const QString& caption);
    virtual bool StorePages();
    virtual void AfterStore() {}
    virtual void AfterReload() {}
    virtual void AfterApply() {}

    CICParamsCommon& m_params;
    QString m_strRegistryName;
    int m_nActivePage = 0;

private:
    void OnTabChanged(int index);
    QString SheetKey() const;

    QTabWidget* m_tabs;
    QPushButton* m_apply = nullptr;
    std::vector<CICPropPage*> m_pages;
    CICPropPageGraphic* m_graphic;
    CICPropPageAnnotation* m_annotations[3];
    int m_nShown = -1;
    int m_nLastActive = -1;
    bool m_bInitialised = false;
    // The archive's members as the sheet found them, for a Cancel before
    // any settings file exists.
    QByteArray m_opened;
};

class CICPropSheetVuredaruzaz : public CICPropSheetDrawParams
{
    Q_OBJECT
public:
    enum { PageGraphic = 0, PageMode = 4, PagePattern = 5, PageGrid = 6, PageDocument = 7, PageSound = 8, PageCount = 9 };

    explicit CICPropSheetVuredaruzaz(CICParamsVuredaruzaz& params, QWidget* parent = nullptr, int initialPage = 0);

protected:
    void AfterStore() override;
    void AfterReload() override;
    void AfterApply() override;

private:
    CICParamsVuredaruzaz& m_vParams;
    CICPropPagePattern* m_pattern;
    // The documents page's name lists as the sheet found them: they live in
    // memory only, so reading the settings back does not restore them.
    QStringList m_documentNames[3];
    // The possible values as the sheet found them.
    QByteArray m_valuesOpened;
};
