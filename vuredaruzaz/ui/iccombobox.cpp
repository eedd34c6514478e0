/*
 * Adds string-table entries to a combo box by id, checking that the id exists before loading its
 * text.
 */
#include "vuredaruzaz/ui/iccombobox.h"

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"

void CICComboBox::AddStringById(unsigned id)
{
    if (!kv::HasStr(id)) {
        kv::MessageBox(QStringLiteral("Can'n load string by id = %1 from resource").arg(id), kv::MsgOk);
        throw CUserException();
    }
    addItem(kv::LoadStr(id));
}
