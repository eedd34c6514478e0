#pragma once
// Pages of the settings sheets: controls found by their dialog ids, values
// copied in when the page is first shown and written back by OnOK, a
// modified mark that enables Apply, and the pickers (colour, folder, file,
// font) that tests replace.

#include <QHash>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractButton;
class CICDrawParams;
class CICParams;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace kv {

struct SettingsPickers
{
    // Each returns true when the user confirmed; the value is in/out.
    std::function<bool(uint32_t& colour)> colour;
    std::function<bool(const QString& title, QString& folder)> folder;
    std::function<bool(const QString& title, const QString& filter, QString& path)> file;
    std::function<bool(QString& face, double& points)> font;
    // The additional drawing parameters of a set and the zoom settings;
    // the program shell installs it (none: the button stays disabled).
    std::function<bool(CICDrawParams& params, double& maxZoom, double& zoomStep)> drawParams;
    // The digitizer settings (tablet width and height, input scale, y
    // correction); the output side installs it (none: "Планшет" stays
    // disabled).
    std::function<bool(int& width, int& height, double& inputScale, double& yCorrection)> digitizer;
    // The program shell's dialogs behind two buttons of the environment
    // page (none: the button stays disabled). The defaults of new
    // algorithms: input units, grain direction, pieces face down, strict
    // inequalities, first contour point as base.
    std::function<bool(int& units, int& grain, int& faceDown, int& strict, int& firstBase)> newAlgorithm;
    // The common graphic parameters of the settings, written on OK (the
    // environment page and the second folder page).
    std::function<bool(CICParams& params)> commonGraphic;
    // The 32 folder colours; true when one of them changed.
    std::function<bool(std::vector<uint32_t>& colours)> folderColours;
};
// The pickers the pages use; the system dialogs until others are installed.
SettingsPickers& CurrentSettingsPickers();
SettingsPickers InstallSettingsPickers(const SettingsPickers& pickers);

// 0x00BBGGRR and the swatch colour.
QString SwatchStyle(uint32_t colour);

// A sheet of pages answers F1 with the topic of the page it shows, wherever
// the focus is (the tab bar after a click, the sheet's buttons, nowhere):
// the sheet calls this each time it shows a page.
void ShowPageHelp(QWidget* sheet, QWidget* page);

} // namespace kv

class CICPropPage : public QWidget
{
    Q_OBJECT
public:
    CICPropPage(unsigned idd, unsigned helpTopic, QWidget* parent = nullptr);

    unsigned GetIDD() const { return m_nIDD; }
    unsigned GetHelpTopic() const { return m_nHelpTopic; }

    // Copies the values in the first time (the page's window is made).
    void EnsureCreated();
    bool IsCreated() const { return m_bCreated; }

    // The page became the shown one; the sheet records it.
    virtual void OnSetActive();
    // The page is left; false keeps it (a malformed field).
    virtual bool OnKillActive() { return true; }
    // Takes the fields and stores them; false keeps the sheet open.
    virtual bool OnOK() { return true; }

    void SetModified(bool modified = true);
    bool IsModified() const { return m_bModified; }

    // A control by its dialog id (null when the page has none).
    QWidget* Item(int id) const { return m_items.value(id); }
    template <class T>
    T* ItemAs(int id) const { return qobject_cast<T*>(Item(id)); }
    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);

signals:
    void modifiedChanged(bool modified);
    void activated(CICPropPage* page);

protected:
    virtual void OnInitDialog() {}

    QWidget* Register(int id, QWidget* widget);
    QLineEdit* AddEdit(QGridLayout* grid, int row, int id, const QString& label, int column = 0);
    QCheckBox* AddCheck(QGridLayout* grid, int row, int id, const QString& label, int column = 0);
    QAbstractButton* AddButton(QGridLayout* grid, int row, int id, const QString& text, int column = 0);
    // "Графические данные" (4694): the common graphic parameters of the
    // settings, written on the dialog's OK, which marks the page modified.
    QAbstractButton* AddCommonGraphicButton(QGridLayout* grid, int row, CICParams& params);
    // A swatch label and its "..." button that picks a colour into *colour
    // (written at once when the page edits the settings directly).
    void AddColour(QGridLayout* grid, int row, int swatchId, int buttonId, const QString& label, uint32_t* colour,
                   int column = 0);
    // The same without a label of its own, beside what names the colour.
    void AddSwatch(QGridLayout* grid, int row, int swatchId, int buttonId, uint32_t* colour, int column);
    void PaintSwatch(int swatchId, uint32_t colour);
    // Reads a number of a field; on a malformed or out-of-range value
    // tells the user and gives false.
    bool TakeInt(int id, int& value, int min, int max);
    bool TakeDouble(int id, double& value, double min, double max);
    void SetText(int id, const QString& text);
    void SetNumber(int id, double value);
    void SetReadOnly(int id, bool readOnly);
    void SetShown(int id, bool shown);
    // The edits of a field, check or button mark the page modified.
    void MarkOnChange(int id);

    // Fields bound to settings members: LoadBound copies the members in,
    // StoreBound checks every number first and then writes them all back.
    QCheckBox* AddFlag(QGridLayout* grid, int row, int id, const QString& label, int* member, bool marks,
                       int column = 0);
    QCheckBox* AddBit(QGridLayout* grid, int row, int id, const QString& label, uint32_t* word, uint32_t mask,
                      bool marks, bool inverted = false, int column = 0);
    QLineEdit* AddInt(QGridLayout* grid, int row, int id, const QString& label, int* member, int min, int max,
                      bool marks, int column = 0);
    QLineEdit* AddDouble(QGridLayout* grid, int row, int id, const QString& label, double* member, double min,
                         double max, bool marks, int column = 0);
    QLineEdit* AddString(QGridLayout* grid, int row, int id, const QString& label, QString* member, bool marks,
                         int column = 0);
    void LoadBound();
    bool StoreBound();

    // Values being copied in: changes do not mark the page.
    bool m_bLoading = false;

private:
    struct Bound
    {
        enum Kind { Flag, Bit, Int, Double, String } kind;
        int id;
        void* member;
        uint32_t mask = 0;
        bool inverted = false;
        double min = 0, max = 0;
    };
    void Bind(const Bound& bound, bool marks);
    std::vector<Bound> m_bound;

    unsigned m_nIDD;
    unsigned m_nHelpTopic;
    bool m_bCreated = false;
    bool m_bModified = false;
    QHash<int, QWidget*> m_items;
};
