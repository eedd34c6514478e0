#pragma once
// Small input services shared by the model's dialogs: a text, a number or
// a choice from a list. Each has a hook so that window tests answer them
// without a modal loop (a hook returns false for Cancel).

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kvmodelui {

using TextHook = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
using NumberHook = std::function<bool(const QString& caption, const QString& prompt, double& value)>;
using ItemHook = std::function<bool(const QString& caption, const QStringList& items, QString& chosen)>;

TextHook& TextInput();
NumberHook& NumberInput();
ItemHook& ItemInput();

bool AskText(QWidget* parent, const QString& caption, const QString& prompt, QString& value);
bool AskNumber(QWidget* parent, const QString& caption, const QString& prompt, double& value);
bool AskItem(QWidget* parent, const QString& caption, const QStringList& items, QString& chosen);

// The file titles of the files of a folder matching a mask, sorted.
QStringList FileTitles(const QString& folder, const QString& mask);
// The standard-set chooser: a ".grd" name of the size-sign folder.
bool ChooseStandardSet(QWidget* parent, QString& name);

} // namespace kvmodelui
