#pragma once
// An algorithm file of the given signature and version that holds only a
// model: one individual trio with the given pieces, written as the
// document writes it (the set in the model section before version 16).

#include "draft/detalmodel.h"
#include "interpreter/algorithmmodule.h"
#include "model/model.h"
#include "platform/archive.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>
#include <vector>

inline QByteArray StoredModelFile(const char* signature, int version,
                                  std::vector<std::unique_ptr<CICDetalModel>> pieces)
{
    CICModel model;
    model.GetMainLadderon().m_bOwnCopy = 1;
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")));
    for (auto& piece : pieces)
        trio->AddDetal(std::move(piece));
    model.AddTrio(std::move(trio));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        CICModuleFileHeader header;
        header.version = version;
        header.designation = QStringLiteral("Юбка");
        header.Write(ar);
        model.m_bUnicode = version >= 19 ? 1 : 0;
        model.Serialize(ar);
        if (version < 16)
            model.GetMainLadderon().Serialize(ar);
        CICLadderon& grading = model.GetMainLadderon().GetLadderon();
        grading.SetUnicode(1);
        grading.Serialize(ar);
        ar.Flush();
    }
    QByteArray bytes = buffer.data();
    bytes.replace(0, 5, QByteArray(signature));
    return bytes;
}
