#include "geometry/black.h"

#include "geometry/textfunctions.h"
#include "platform/archive.h"
#include "platform/codepage.h"

#include <ctime>

KV_IMPLEMENT_SERIAL(CICBlack, CObject, 1)

namespace {

// The 8-bit scramble works on the Windows-1251 bytes of a text; every byte
// has a character there, so the scrambled bytes survive as a text.
QString Scramble8(int k, const QString& text)
{
    QByteArray bytes = kv::ToCp1251(text);
    ComplementChars(k, bytes);
    return kv::FromCp1251(bytes);
}

QString Scramble16(int k, QString text)
{
    ComplementWideChars(k, text);
    return text;
}

} // namespace

int32_t CICBlack::CurrentTime()
{
    return int32_t(uint32_t(uint64_t(std::time(nullptr))));
}

void CICBlack::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const bool unicode = m_bUnicode != 0;
        ar << (unsigned short)(unicode ? 2 : 1);
        ar << int(m_nTime);
        // The scrambled forms are copies: the entry keeps its plain texts
        // (also the characters that the 8-bit form lacks).
        for (const QString* t : {&m_strProgram, &m_strUser, &m_strText[0], &m_strText[1], &m_strText[2]}) {
            if (unicode)
                ar.WriteStringW(Scramble16(m_nCode16, *t));
            else
                ar.WriteStringA(Scramble8(m_nCode8, *t));
        }
        return;
    }

    unsigned short word = 0;
    int time = 0;
    ar >> word >> time;
    const short version = short(word);
    QString texts[5];
    for (QString& t : texts) {
        t = ar.ReadString();
        if (version == 1)
            t = Scramble8(m_nCode8, t);
        else if (version >= 2)
            t = Scramble16(m_nCode16, t);
    }
    m_nTime = time;
    m_strProgram = texts[0];
    m_strUser = texts[1];
    for (int i = 0; i < 3; ++i)
        m_strText[i] = texts[2 + i];
    m_strExtra[0].clear();
    m_strExtra[1].clear();
    m_bUnicode = version >= 2 ? 1 : 0;
}
