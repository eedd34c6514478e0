#pragma once
// The construction program's environment pages of the settings sheet:
// environment ("Среда"), masters ("Мастера"), text ("Текст"), documents
// ("Документы") and sound ("Звук"). Each copies its values from the
// settings object when it is first shown and writes them back in OnOK;
// colours are written into the settings at once (the sheet's Cancel
// reloads the settings and so undoes them).

#include "settings/ui/proppage.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CICDataSetOneString;
class CICDbGrid;
class CICParamsVuredaruzaz;
class QComboBox;
class QSlider;

class CICPropPageMode : public CICPropPage
{
    Q_OBJECT
public:
    enum {
        IDD = 131, IDC_SHOW_COLOUR = 1013, IDC_SHOW_COLOUR_BUTTON = 1008, IDC_SHOW_TEXT = 1054,
        IDC_SHOW_TEXT_BUTTON = 1055, IDC_IMPORT = 1295, IDC_IMPORT_BUTTON = 1297, IDC_UNITS_FIRST = 1029,
        IDC_UNITS_DM = 4716, IDC_INPUT_UNITS = 1318, IDC_GRAIN = 1319, IDC_AUTOSAVE = 1231, IDC_AUTOSAVE_PERIOD = 1232,
        IDC_RATIO = 1078, IDC_FORMULA_FOLDERS = 1397, IDC_SINGLE_WINDOW = 1417, IDC_OPERATORS = 1384,
        IDC_DXF = 1414, IDC_DISPATCHER = 1369, IDC_TRANSLATION = 4787, IDC_NEW_ALGORITHM = 1321,
        IDC_COMMON_GRAPHIC = 4694, IDC_FOLDER_COLOURS = 1401, IDC_OLD_MODEL_EXPORT = 1294,
        IDC_TABLE_FORMULAS = 1432, IDC_TABLE_FORMULA_COLOUR = 1450, IDC_TABLE_FORMULA_COLOUR_BUTTON = 1451,
    };
    static constexpr unsigned IDS_RESTART = 16929;

    explicit CICPropPageMode(CICParamsVuredaruzaz& params, QWidget* parent = nullptr);
    bool OnOK() override;
    // The units radio button of a units code (0 to 5).
    static int UnitsButton(int units) { return units == 5 ? IDC_UNITS_DM : IDC_UNITS_FIRST + units; }

    // The DXF export parameters dialog of the library that owns it (above
    // this one): the thirteen values in and out; false when cancelled.
    // The button "Экспорт в dxf" opens it while the program's exports are
    // allowed (1294), as the settings stood when the page was made.
    using DxfExportDialog = std::function<bool(std::array<int, 13>& values, QWidget* parent)>;
    static void SetDxfExportDialog(DxfExportDialog dialog);
    const std::array<int, 13>& DxfValues() const { return m_dxfValues; }

protected:
    void OnInitDialog() override;

private:
    // The two read-only texts of the new-algorithm defaults.
    void ShowNewAlgorithm();
    void EditNewAlgorithm();
    void EnableDxfExport();

    CICParamsVuredaruzaz& m_params;
    // The input units and grain direction of new algorithms until OK.
    int m_nInputUnits = 0, m_nGrainDirection = 0;
    std::array<int, 13> m_dxfValues{};
    // The tablet values of the page until OK.
    int m_nTabletWidth = 0, m_nTabletHeight = 0;
    double m_dTabletInputScale = 0, m_dTabletYCorrection = 0;
};

class CICPropPagePattern : public CICPropPage
{
    Q_OBJECT
public:
    enum {
        IDD = 146, IDC_ANGLE_RADIUS = 1180, IDC_ANGLE_WIDTH = 1181, IDC_ARROW_LENGTH = 1182, IDC_ARROW_WIDTH = 1183,
        IDC_STAR_RADIUS = 1184, IDC_STAR_RAYS = 1185, IDC_STAR_RADIUS2 = 1186, IDC_POSTPONE_WITH_LINE = 1424,
        IDC_POSSIBLE_VALUES = 1377, IDC_AUTO_SUBSTITUTION = 1378, IDC_DIRECTIONS = 1361,
    };

    explicit CICPropPagePattern(CICParamsVuredaruzaz& params, QWidget* parent = nullptr);
    bool OnOK() override;
    // The possible-values table was confirmed in its grid: the sheet's
    // Cancel reads it back from its file.
    bool DefaultValuesEdited() const { return m_bDefaultValuesEdited; }
    // The possible values as their file holds them; `before` (the table's
    // snapshot) when there is no file to read.
    void ReadDefaultValuesBack(const QByteArray& before);

protected:
    void OnInitDialog() override;

private:
    CICParamsVuredaruzaz& m_params;
    int m_sizes[7] = {};
    bool m_bDefaultValuesEdited = false;
};

class CICPropPageGrid : public CICPropPage
{
    Q_OBJECT
public:
    enum {
        IDD = 152, IDC_ALG_FONT = 4373, IDC_ALG_FONT_BUTTON = 1108, IDC_ALG_SIZE = 1106, IDC_OUT_FONT = 1116,
        IDC_OUT_FONT_BUTTON = 1118, IDC_OUT_SIZE = 1117, IDC_LIMIT_HEIGHT = 1385, IDC_HEIGHT = 1386, IDC_BRACKETS_ON_DRAFT = 1514,
        IDC_HEIGHT_UNIT = 1388, IDC_COLUMNS = 1447, IDC_COLUMN_WIDTH = 1448, IDC_BACK = 1101, IDC_BACK_BUTTON = 1103,
    };

    explicit CICPropPageGrid(CICParamsVuredaruzaz& params, QWidget* parent = nullptr);
    bool OnOK() override;
    // What leaving the two fields of the main operators window does.
    void ClampColumns();
    void ClampColumnWidth();

protected:
    void OnInitDialog() override;

private:
    CICParamsVuredaruzaz& m_params;
};

class CICPropPageDocument : public CICPropPage
{
    Q_OBJECT
public:
    enum {
        IDD = 158, IDC_GRID_TABLE = 1127, IDC_GRID_SPEC = 1129, IDC_GRID_NORM = 1130, IDC_WIDTH = 1128,
        IDC_NORM_WIDTH = 1131, IDC_UNITS_TABLE = 1034, IDC_UNITS_SPEC = 1029, IDC_UNITS_NORM = 1039,
        IDC_UNITS_TABLE_DM = 4717, IDC_UNITS_SPEC_DM = 4716, IDC_UNITS_NORM_DM = 4718, IDC_ONE_DIMENSIONAL = 4759,
        IDC_ADD_TYPE = 4760,
    };

    explicit CICPropPageDocument(CICParamsVuredaruzaz& params, QWidget* parent = nullptr);
    ~CICPropPageDocument() override;
    bool OnOK() override;
    CICDataSetOneString& Names(int group) const { return *m_names[group]; }
    CICDbGrid* Grid(int group) const { return m_grids[group]; }
    // The radio button of a units code in a group (0 to 2).
    static int UnitsButton(int group, int units);

protected:
    void OnInitDialog() override;

private:
    CICParamsVuredaruzaz& m_params;
    std::array<std::unique_ptr<CICDataSetOneString>, 3> m_names;
    std::array<CICDbGrid*, 3> m_grids = {};
};

class CICPropPageSound : public CICPropPage
{
    Q_OBJECT
public:
    // No topic of its own: the context of its dialog.
    enum : unsigned { HELP_TOPIC = 0x20000 + 179 };
    enum { IDD = 179, IDC_VOICE_ON = 1234, IDC_VOICE = 1238, IDC_PITCH = 1236, IDC_SPEED = 1235, IDC_TEST = 1239,
           IDC_SPEAK = 1240, IDC_UNAVAILABLE = 1241 };
    static constexpr unsigned IDS_NO_SPEECH = 61820;

    explicit CICPropPageSound(CICParamsVuredaruzaz& params, QWidget* parent = nullptr);
    bool OnOK() override;
    // A slider position turned into the engine's range.
    static int Convert(int position, int min, int max) { return position * (max - min) / 100 + min; }
    QSlider* Slider(int id) const;

protected:
    void OnInitDialog() override;

private:
    void Refresh();
    void OnSlider(int id, int position);

    CICParamsVuredaruzaz& m_params;
};
