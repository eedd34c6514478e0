#pragma once
// Speech output: speech-dispatcher (spd-say) or espeak-ng, started with an
// argument list. Without either program the engine says it is unavailable
// and speaking does nothing. Tests install their own engine.

#include <QString>
#include <QStringList>
#include <memory>

namespace kv {

class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    virtual bool IsAvailable() const = 0;
    // Voice names numbered from 1; empty past the last voice.
    virtual QString VoiceName(int number) const = 0;
    virtual void SelectVoice(int number) = 0;
    virtual int PitchMin() const = 0;
    virtual int PitchMax() const = 0;
    virtual int SpeedMin() const = 0;
    virtual int SpeedMax() const = 0;
    virtual void SetPitch(int value) = 0;
    virtual void SetSpeed(int value) = 0;
    // Starts speaking and returns at once; false when nothing could start.
    virtual bool Speak(const QString& text) = 0;
};

// The engine of the programs found in PATH (speech-dispatcher first).
std::unique_ptr<SpeechEngine> MakeSystemSpeechEngine();
// The current engine; the system one until another is installed.
SpeechEngine* CurrentSpeechEngine();
// Returns the engine it replaces (null the first time).
std::unique_ptr<SpeechEngine> InstallSpeechEngine(std::unique_ptr<SpeechEngine> engine);

// The argument lists the two programs are started with.
QStringList SpdSayArguments(const QString& voice, int pitch, int speed, const QString& text);
QStringList EspeakArguments(const QString& voice, int pitch, int speed, const QString& text);
// Voice names out of "espeak-ng --voices" and "spd-say -L" listings.
QStringList ParseEspeakVoices(const QByteArray& listing);
QStringList ParseSpdVoices(const QByteArray& listing);

} // namespace kv
