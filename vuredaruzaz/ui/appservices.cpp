// Spoken prompts of the construction program, and the files of an
// algorithm for the support package.

#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include "platform/messages.h"
#include "platform/speech.h"
#include "settings/paramsvuredaruzaz.h"
#include "vuredaruzaz/problemfiles.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

void CVuredaruzazApp::StartVoice()
{
    if (m_bVoice || !m_params.m_bSpeakMessages)
        return;
    if (!kv::CurrentSpeechEngine()->IsAvailable()) {
        kv::MessageBox(QStringLiteral("Voice initialization failed"), kv::MsgOk);
        return;
    }
    m_bVoice = true;
}

void CVuredaruzazApp::ApplyVoiceSettings()
{
    // The voice follows the setting as the settings sheet leaves it: on
    // and off without a restart.
    if (!m_params.m_bSpeakMessages) {
        StopVoice();
        return;
    }
    StartVoice();
    if (!m_bVoice || m_params.m_nSpeechVoice < 0)
        return;
    kv::SpeechEngine* engine = kv::CurrentSpeechEngine();
    engine->SelectVoice(m_params.m_nSpeechVoice + 1);
    engine->SetSpeed((engine->SpeedMax() - engine->SpeedMin()) * m_params.m_nSpeechSpeed / 100 + engine->SpeedMin());
    engine->SetPitch((engine->PitchMax() - engine->PitchMin()) * m_params.m_nSpeechPitch / 100 + engine->PitchMin());
}

void CVuredaruzazApp::Speak(const QString& text)
{
    if (m_bVoice)
        kv::CurrentSpeechEngine()->Speak(text);
}

void CVuredaruzazApp::CollectProblemFiles(CObject* document, QString& command)
{
    if (auto* doc = dynamic_cast<CVuredaruzazDoc*>(document))
        kv::AppendQuotedPaths(command, kv::CollectProblemFiles(*doc, m_params.m_strSizeSignPath));
}
