#pragma once
// The application commands that only open a dialog: the start choice, the
// about box, the settings sheet with its restart of the autosave timer and
// the dictionaries (correspondence tables, standard formulas, fittings,
// basting line styles).

#include "vuredaruzaz/appcommands.h"

#include <QDialog>
#include <QStringList>

class CVuredaruzazApp;
class QPushButton;

// What the start choice needs of the application.
class CICStartChoiceHost
{
public:
    virtual ~CICStartChoiceHost() = default;
    // New algorithm with the wizard (the active documents closed first).
    virtual void NewWithWizard() = 0;
    // Open an algorithm, closing the active document first; run it after.
    virtual void OpenOther(bool run) = 0;
    // The wizard of a new algorithm on the base of an old one: true after
    // Finish with both paths.
    virtual bool RunWizardFrom(QString* oldPath, QString* newPath) = 0;
    virtual void OpenFile(const QString& path) = 0;
};

namespace AppDialogs {
enum : unsigned {
    ID_START = 32948,
    ID_ABOUT = 57664,
    ID_SETTINGS = 32777,
    ID_PUSH_ME = 32798,
    ID_ACCORDANCE = 32960,
    ID_STANDARD_FORMULAS = 32961,
    ID_GEAR_DICTIONARY = 32993,
    ID_LINE_STYLES = 33012,
    ID_PRINT_SETUP = 57606,
    ID_HELP_CONTENTS = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_VIDEO_LESSONS = 33042,
    ID_FORMULA_WINDOW = 32791,
    IDS_FIRST_LINK = 10067,
    IDS_VIDEO_LESSONS = 17007,
};
// The start dialog's choice (1-4; 0 does nothing).
void StartChoice(int action, CICStartChoiceHost& host);
// The application's command handler for the commands above; installed by
// the dialog hooks.
bool OnAppCommand(CVuredaruzazApp& app, unsigned id);
}

class CICDlgAbout : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgAbout(QWidget* parent = nullptr);
    // The addresses of the buttons 1433-1437 (strings 10067-10071).
    static QStringList Links();
    QPushButton* LinkButton(int index) const { return m_links[index]; }

private:
    QPushButton* m_links[5] = {};
};
