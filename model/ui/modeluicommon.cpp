#include "model/ui/modeluicommon.h"

#include "model/model.h"

#include <QDir>
#include <QInputDialog>

namespace kvmodelui {

TextHook& TextInput()
{
    static TextHook hook;
    return hook;
}

NumberHook& NumberInput()
{
    static NumberHook hook;
    return hook;
}

ItemHook& ItemInput()
{
    static ItemHook hook;
    return hook;
}

bool AskText(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    if (TextInput())
        return TextInput()(caption, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

bool AskNumber(QWidget* parent, const QString& caption, const QString& prompt, double& value)
{
    if (NumberInput())
        return NumberInput()(caption, prompt, value);
    bool ok = false;
    const double number = QInputDialog::getDouble(parent, caption, prompt, value, -1e9, 1e9, 4, &ok);
    if (ok)
        value = number;
    return ok;
}

bool AskItem(QWidget* parent, const QString& caption, const QStringList& items, QString& chosen)
{
    if (ItemInput())
        return ItemInput()(caption, items, chosen);
    if (items.isEmpty())
        return false;
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, caption, caption, items, 0, false, &ok);
    if (ok)
        chosen = item;
    return ok;
}

QStringList FileTitles(const QString& folder, const QString& mask)
{
    QStringList titles;
    if (folder.isEmpty())
        return titles;
    const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        titles << file.completeBaseName();
    return titles;
}

bool ChooseStandardSet(QWidget* parent, QString& name)
{
    return AskItem(parent, QStringLiteral("Типовые наборы размерных признаков"),
                   FileTitles(CICModelLadderon::GetFolder(), QStringLiteral("*.grd")), name);
}

} // namespace kvmodelui
